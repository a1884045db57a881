// leave: employees' 産前産後休業 and 育児休業等, listed from or merged into the company database.
#include "app/cli/clicommon.h"
#include "app/cli/commands.h"
#include "settings/companydb/leavestore.h"

#include <nlohmann/json.hpp>

#include <iostream>

namespace orv::cli {
namespace {

using Json = nlohmann::ordered_json;

Json leaveJson(const companydb::StoredLeave &l)
{
    return {{"Key", l.UniqueKey},
            {"Kind", leave::kindName(l.leave.kind)},
            {"From", companydb::isoDate(l.leave.from)},
            {"To", companydb::isoDate(l.leave.to)},
            {"Requested", l.leave.requested ? Json(companydb::isoDate(*l.leave.requested))
                                            : Json(nullptr)}};
}

Result<Date> dateField(const Json &o, const char *name, const std::string &where)
{
    if (!o.contains(name) || !o[name].is_string())
        return Status::error(where + name + ": a date \"YYYY-MM-DD\"");
    auto d = companydb::parseIsoDate(o[name].get<std::string>());
    if (!d)
        return Status::error(where + name + ": '" + o[name].get<std::string>() +
                             "' is not a date \"YYYY-MM-DD\"");
    return *d;
}

int leaveList(const Context &ctx, Args &args)
{
    const std::string key = args.value("--key").value_or("");
    if (Status s = args.finish(); !s)
        return fail(kExitUsage, "leave list: " + s.message());
    auto db = companydb::Database::openForReading(dataDir(ctx));
    if (!db)
        return fail(kExitFail, "leave list: " + db.message());
    auto list = companydb::leaves(**db, key);
    if (!list)
        return fail(kExitFail, "leave list: " + list.message());
    Json out = Json::array();
    for (const auto &l : *list)
        out.push_back(leaveJson(l));
    std::cout << out.dump(2) << "\n";
    return kExitOk;
}

// One object of the input merged with the stored leave of the same key and first day: a key
// that is absent keeps the stored value, `Requested` null clears it.
Result<companydb::StoredLeave> mergeLeave(const Json &o, const std::string &where,
                                          const std::vector<companydb::StoredLeave> &stored,
                                          bool forDelete)
{
    static const char *const known[] = {"Key", "Kind", "From", "To", "Requested"};
    if (!o.is_object())
        return Status::error(where + ": an object {Key, Kind, From, To, Requested}");
    for (const auto &[k, v] : o.items())
        if (std::find(std::begin(known), std::end(known), k) == std::end(known))
            return Status::error(where + k + ": not a key of a leave");
    if (!o.contains("Key") || !o["Key"].is_string() || o["Key"].get<std::string>().empty() ||
        o["Key"].get<std::string>().size() > 16)
        return Status::error(where + "Key: the employee's UniqueKey");
    companydb::StoredLeave l;
    l.UniqueKey = o["Key"].get<std::string>();
    auto from = dateField(o, "From", where);
    if (!from)
        return from.status();
    l.leave.from = *from;
    const companydb::StoredLeave *old = nullptr;
    for (const auto &s : stored)
        if (s.UniqueKey == l.UniqueKey && s.leave.from == l.leave.from)
            old = &s;
    if (forDelete) {
        if (!old)
            return Status::error(where + "no leave of " + l.UniqueKey + " starts on " +
                                 companydb::isoDate(l.leave.from));
        return *old;
    }
    if (old)
        l.leave = old->leave;
    if (o.contains("Kind")) {
        const std::string kind = o["Kind"].is_string() ? o["Kind"].get<std::string>() : "";
        if (kind != "Maternity" && kind != "Childcare")
            return Status::error(where + "Kind: \"Maternity\" or \"Childcare\"");
        l.leave.kind = kind == "Maternity" ? leave::LeaveKind::Maternity : leave::LeaveKind::Childcare;
    } else if (!old) {
        return Status::error(where + "Kind: \"Maternity\" or \"Childcare\"");
    }
    if (o.contains("To") || !old) {
        auto to = dateField(o, "To", where);
        if (!to)
            return to.status();
        l.leave.to = *to;
    }
    if (l.leave.to < l.leave.from)
        return Status::error(where + "To: the last day is before the first day");
    if (o.contains("Requested")) {
        if (o["Requested"].is_null()) {
            l.leave.requested.reset();
        } else {
            auto r = dateField(o, "Requested", where);
            if (!r)
                return r.status();
            l.leave.requested = *r;
        }
    }
    return l;
}

int leaveSave(const Context &ctx, Args &args)
{
    const bool remove = args.flag("--delete");
    if (Status s = args.finish(); !s)
        return fail(kExitUsage, "leave save: " + s.message());
    auto text = readStandardInput();
    if (!text)
        return fail(kExitUsage, "leave save: " + text.message());
    Json in = Json::parse(*text, nullptr, false);
    if (in.is_discarded() || !(in.is_object() || in.is_array()))
        return fail(kExitUsage, "leave save: standard input is not a JSON object or array");
    if (in.is_object())
        in = Json::array({in});

    std::optional<SingleInstanceLock> lock;
    if (int rc = lockForWriting(ctx, lock); rc != kExitOk)
        return rc;
    auto db = companydb::Database::openForWriting(dataDir(ctx), *lock);
    if (!db)
        return fail(kExitFail, "leave save: " + db.message());
    auto stored = companydb::leaves(**db);
    if (!stored)
        return fail(kExitFail, "leave save: " + stored.message());
    std::vector<companydb::StoredLeave> merged;
    for (std::size_t i = 0; i < in.size(); ++i) {
        auto l = mergeLeave(in[i], "[" + std::to_string(i) + "].", *stored, remove);
        if (!l)
            return fail(kExitUsage, "leave save: " + l.message());
        merged.push_back(*l);
    }
    if (Status st = (*db)->begin(); !st)
        return fail(kExitFail, "leave save: " + st.message());
    Status st;
    for (const auto &l : merged) {
        if (remove) {
            auto gone = companydb::deleteLeave(**db, l.UniqueKey, l.leave.from);
            st = gone ? Status::ok() : gone.status();
        } else {
            st = companydb::putLeave(**db, l);
        }
        if (!st)
            break;
    }
    if (st)
        st = (*db)->commit();
    else
        (*db)->rollback();
    if (!st)
        return fail(kExitFail, "leave save: " + st.message());
    for (const auto &l : merged)
        std::cout << (remove ? "deleted: " : "saved: ") << l.UniqueKey << " "
                  << leave::kindName(l.leave.kind) << " " << companydb::isoDate(l.leave.from)
                  << " " << companydb::isoDate(l.leave.to) << "\n";
    return kExitOk;
}

} // namespace

int cmdLeave(const Context &ctx)
{
    if (ctx.args.empty())
        return fail(kExitUsage, "leave: list or save (see --help)");
    const std::string sub = ctx.args.front();
    Args args(std::vector<std::string>(ctx.args.begin() + 1, ctx.args.end()));
    if (sub == "list")
        return leaveList(ctx, args);
    if (sub == "save")
        return leaveSave(ctx, args);
    return fail(kExitUsage, "leave: unknown subcommand " + sub);
}

} // namespace orv::cli
