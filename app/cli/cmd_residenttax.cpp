// residenttax: the 住民税 amounts of each levying year (June to the next May) from the May
// notices, shown, saved or imported; and what the rules require when an employee leaves.
#include "app/cli/clicommon.h"
#include "app/cli/commands.h"
#include "core/residenttax/noticecsv.h"
#include "core/util/fileio.h"
#include "core/util/holidays.h"
#include "settings/companydb/leavestore.h"

#include <nlohmann/json.hpp>

#include "core/yearfile/yearfile.h"

#include <filesystem>
#include <iostream>
#include <set>

namespace orv::cli {
namespace {

using Json = nlohmann::ordered_json;

Result<HolidayCalendar> holidays(const Context &ctx)
{
    // The calendar file lives in the program folder's tables directory. A read failure passes its
    // status up, and the path is handed to parse.
    const std::string path = ctx.progDir + "/tables/" + kHolidayFile;
    auto text = readWholeFile(path);
    if (!text)
        return text.status();
    return HolidayCalendar::parse(*text, path);
}

// Only a JSON integer that is 0 or more passes; a missing item, a fraction, a string or a negative
// value fails. For example, where "[2]." and name "June" give "[2].June: whole yen, 0 or more".
Result<std::int64_t> yenOf(const Json &o, const char *name, const std::string &where)
{
    if (!o.contains(name) || !o[name].is_number_integer() || o[name].get<std::int64_t>() < 0)
        return Status::error(where + name + ": whole yen, 0 or more");
    return o[name].get<std::int64_t>();
}

// The UniqueKeys of every employee in a saved period of any yearly file of the data folder.
std::set<std::string> employeeKeys(const Context &ctx)
{
    std::set<std::string> keys;
    // The fifteen period images are reused for every yearly file, and OpenAllPeriods overwrites
    // them each time.
    std::vector<PayImage> images(15);
    std::error_code ec;
    // The error_code form means a folder that cannot be listed ends the loop at once and leaves
    // the set empty.
    for (const auto &entry : std::filesystem::directory_iterator(dataDir(ctx), ec)) {
        // Files whose names are not yearly-file names, and files that fail to open, are skipped
        // without a message.
        if (!parseYearFileName(entry.path().filename().string()))
            continue;
        if (!OpenAllPeriods(entry.path().string(), images.data()))
            continue;
        // Period k counts only when the first image's Head.Sakusei entry k-1 is set. Within that
        // period, each slot 1..kSlots that SlotInUse accepts adds its UniqueKey.
        for (int k = 1; k <= 15; ++k)
            if (images[0].Head.Sakusei[k - 1])
                for (int a = 1; a <= kSlots; ++a)
                    if (SlotInUse(images[static_cast<std::size_t>(k - 1)], a))
                        keys.insert(std::string(
                            images[static_cast<std::size_t>(k - 1)].Syain[a].UniqueKey.view()));
    }
    return keys;
}

int show(const Context &ctx, Args &args)
{
    // --year is required, from 1989 to 2100, and names the levying year that starts in June.
    auto year = args.intValue("--year", 1989, 2100, std::nullopt);
    if (!year)
        return fail(kExitUsage, "residenttax show: " + year.message());
    if (Status s = args.finish(); !s)
        return fail(kExitUsage, "residenttax show: " + s.message());
    auto db = companydb::Database::openForReading(dataDir(ctx));
    if (!db)
        return fail(kExitFail, "residenttax show: " + db.message());
    // The chosen levying year and the one before it are both read. If either fails the command
    // ends with that failure's message, and with now's message when both fail.
    auto now = companydb::residentTaxYear(**db, *year);
    auto before = companydb::residentTaxYear(**db, *year - 1);
    if (!now || !before)
        return fail(kExitFail, "residenttax show: " + (now ? before.message() : now.message()));
    // The std::set joins the keys of both years in sorted order, so an employee known only from
    // the previous year still gets a line.
    std::set<std::string> keys;
    for (const auto &[k, a] : *now)
        keys.insert(k);
    for (const auto &[k, a] : *before)
        keys.insert(k);
    Json list = Json::array();
    for (const std::string &key : keys) {
        auto y = (*db)->employeeYear(key, *year);
        // Municipality is null when the lookup fails, finds no record for the year, or the record
        // has no municipality.
        Json e = {{"Key", key},
                  {"Municipality", y && *y && (*y)->Municipality ? Json(*(*y)->Municipality)
                                                                  : Json(nullptr)}};
        auto prev = before->find(key);
        // Previous holds the prior year's June and monthly amounts, or null when that year has
        // none.
        e["Previous"] = prev == before->end()
                            ? Json(nullptr)
                            : Json{{"June", prev->second.june}, {"Monthly", prev->second.monthly}};
        auto cur = now->find(key);
        // With no amounts for the chosen year, June, Monthly and Annual are all null rather than
        // missing.
        if (cur == now->end()) {
            e["June"] = nullptr;
            e["Monthly"] = nullptr;
            e["Annual"] = nullptr;
        } else {
            e["June"] = cur->second.june;
            e["Monthly"] = cur->second.monthly;
            e["Annual"] = cur->second.annual();
        }
        list.push_back(e);
    }
    // From and To span June of the year to May of the next, so --year 2024 gives {2024, 6} and
    // {2025, 5}.
    std::cout << Json{{"Year", *year},
                      {"From", formatYearMonth({*year, 6})},
                      {"To", formatYearMonth({*year + 1, 5})},
                      {"Employees", list}}
                     .dump(2)
              << "\n";
    return kExitOk;
}

// One employee's June and monthly amounts for one levying year, as save and import hand them to
// store.
struct Entry {
    std::string key;
    int year = 0;
    residenttax::YearAmounts amounts;
};

// The caller must already hold the write lock, since it is dereferenced here without a check.
int store(const Context &ctx, std::optional<SingleInstanceLock> &lock,
          const std::vector<Entry> &entries, const char *what)
{
    auto db = companydb::Database::openForWriting(dataDir(ctx), *lock);
    if (!db)
        return fail(kExitFail, std::string(what) + ": " + db.message());
    // Every entry is written in a single transaction. The first failing put stops the loop and
    // rolls back, so either all entries are kept or none.
    if (Status st = (*db)->begin(); !st)
        return fail(kExitFail, std::string(what) + ": " + st.message());
    Status st;
    for (const Entry &e : entries)
        if (st = companydb::putResidentTax(**db, e.key, e.year, e.amounts); !st)
            break;
    if (st)
        st = (*db)->commit();
    else
        (*db)->rollback();
    if (!st)
        return fail(kExitFail, std::string(what) + ": " + st.message());
    // The "saved:" lines are printed only after the commit succeeded.
    for (const Entry &e : entries)
        std::cout << "saved: " << e.key << " " << e.year << " 6月分 " << e.amounts.june
                  << " 7月分以降 " << e.amounts.monthly << "\n";
    return kExitOk;
}

int save(const Context &ctx, Args &args)
{
    auto year = args.intValue("--year", 1989, 2100, std::nullopt);
    if (!year)
        return fail(kExitUsage, "residenttax save: " + year.message());
    if (Status s = args.finish(); !s)
        return fail(kExitUsage, "residenttax save: " + s.message());
    // Standard input is read only after the arguments have been checked.
    auto text = readStandardInput();
    if (!text)
        return fail(kExitUsage, "residenttax save: " + text.message());
    // The non-throwing parse marks malformed JSON as discarded instead of throwing.
    Json in = Json::parse(*text, nullptr, false);
    if (in.is_discarded() || !in.is_array())
        return fail(kExitUsage, "residenttax save: standard input is not a JSON array");
    std::vector<Entry> entries;
    // Every element is validated before the lock is taken or anything is written. The first bad
    // element ends the command with a usage error that names its index.
    for (std::size_t i = 0; i < in.size(); ++i) {
        const std::string where = "[" + std::to_string(i) + "].";
        const Json &o = in[i];
        if (!o.is_object() || !o.contains("Key") || !o["Key"].is_string())
            return fail(kExitUsage, "residenttax save: " + where + "Key: the employee's UniqueKey");
        auto june = yenOf(o, "June", where);
        auto monthly = yenOf(o, "Monthly", where);
        if (!june || !monthly)
            return fail(kExitUsage,
                        "residenttax save: " + (june ? monthly.message() : june.message()));
        // Annual is optional. When given, it is passed to checkAmounts together with the June and
        // monthly amounts, but it is never stored.
        std::optional<std::int64_t> annual;
        if (o.contains("Annual")) {
            auto a = yenOf(o, "Annual", where);
            if (!a)
                return fail(kExitUsage, "residenttax save: " + a.message());
            annual = *a;
        }
        const residenttax::YearAmounts amounts{*june, *monthly};
        if (Status s = residenttax::checkAmounts(amounts, annual); !s)
            return fail(kExitUsage, "residenttax save: " + where + " " + s.message());
        // Keys given on standard input are not matched against the company's employees here,
        // unlike import.
        entries.push_back({o["Key"].get<std::string>(), *year, amounts});
    }
    std::optional<SingleInstanceLock> lock;
    // The lock is taken only once all of the input has been accepted.
    if (int rc = lockForWriting(ctx, lock); rc != kExitOk)
        return rc;
    return store(ctx, lock, entries, "residenttax save");
}

int import(const Context &ctx, Args &args)
{
    const bool doSave = args.flag("--save");
    const auto pos = args.positional();
    if (pos.size() != 1)
        return fail(kExitUsage, "residenttax import needs FILE");
    // The second argument to readInputFile is 1 << 20, which is 1,048,576.
    auto bytes = readInputFile(pos[0], 1 << 20);
    if (!bytes)
        return fail(kExitUsage, "residenttax import: " + bytes.message());
    std::optional<SingleInstanceLock> lock;
    // When saving, the lock is taken before the employee keys are gathered, so checking and
    // writing happen under the same lock.
    if (doSave)
        if (int rc = lockForWriting(ctx, lock); rc != kExitOk)
            return rc;
    // The employees the company knows: those of any saved period of the yearly files.
    const std::set<std::string> keys = employeeKeys(ctx);
    // The parser calls this for each row's key to learn whether the company knows that employee.
    auto known = [&](const std::string &key) { return keys.count(key) != 0; };
    auto rows = residenttax::parseNoticeCsv(*bytes, known);
    if (!rows)
        return fail(kExitUsage, "residenttax import: " + pos[0] + ": " + rows.message());
    std::vector<Entry> entries;
    // Each row carries its own levying year. No --year option is read here.
    for (const auto &r : *rows)
        entries.push_back({r.key, r.year, r.amounts});
    if (!doSave) {
        // Without --save, the rows are only checked and echoed, and the database is never opened.
        for (const Entry &e : entries)
            std::cout << "checked: " << e.key << " " << e.year << " 6月分 " << e.amounts.june
                      << " 7月分以降 " << e.amounts.monthly << "\n";
        return kExitOk;
    }
    return store(ctx, lock, entries, "residenttax import");
}

int leaver(const Context &ctx, Args &args)
{
    const auto key = args.value("--key");
    const auto left = args.value("--left");
    const auto lastPay = args.value("--last-pay");
    const auto net = args.value("--net");
    const bool requested = args.flag("--requested");
    const bool json = args.flag("--json");
    if (Status s = args.finish(); !s)
        return fail(kExitUsage, "residenttax leaver: " + s.message());
    // --key and --left are required. --last-pay, --net, --requested and --json are optional.
    if (!key || !left)
        return fail(kExitUsage, "residenttax leaver needs --key K --left YYYY-MM-DD");
    const auto leftDay = companydb::parseIsoDate(*left);
    if (!leftDay)
        return fail(kExitUsage, "residenttax leaver: --left: '" + *left + "' is not YYYY-MM-DD");
    // The last pay month defaults to the month of leaving, so --left 2024-03-31 gives 2024-03
    // unless --last-pay overrides it.
    YearMonth last{leftDay->year, leftDay->month};
    if (lastPay) {
        // "-01" is appended so that a YYYY-MM value parses as a date.
        auto d = companydb::parseIsoDate(*lastPay + "-01");
        if (!d)
            return fail(kExitUsage, "residenttax leaver: --last-pay: '" + *lastPay + "' is not YYYY-MM");
        last = {d->year, d->month};
    }
    std::optional<std::int64_t> netPay;
    if (net) {
        try {
            std::size_t used = 0;
            // Whole-string parsing is enforced through used: "12000" is accepted, while "12000yen"
            // stops after 5 of 8 characters and is rejected. Out-of-range values throw and are
            // rejected too.
            netPay = std::stoll(*net, &used);
            if (used != net->size())
                throw std::invalid_argument(*net);
        } catch (const std::exception &) {
            return fail(kExitUsage, "residenttax leaver: --net: '" + *net + "' is not yen");
        }
    }
    // The holiday calendar is loaded before the database. Missing or bad calendar data is a
    // failure, not a usage error.
    auto cal = holidays(ctx);
    if (!cal)
        return fail(kExitFail, "residenttax leaver: " + cal.message());
    auto db = companydb::Database::openForReading(dataDir(ctx));
    if (!db)
        return fail(kExitFail, "residenttax leaver: " + db.message());
    // The levying year comes from the last pay month, and the plan uses that year's stored
    // amounts.
    const int levy = residenttax::levyYearOfPay(last);
    auto year = companydb::residentTaxYear(**db, levy);
    if (!year)
        return fail(kExitFail, "residenttax leaver: " + year.message());
    auto it = year->find(*key);
    // The message names the levying year and the save command that would supply its amounts.
    if (it == year->end())
        return fail(kExitFail, "residenttax leaver: no resident-tax amounts of " + *key +
                                   " for the year from June " + std::to_string(levy) +
                                   " (residenttax save --year " + std::to_string(levy) + ")");
    // A plan that cannot be made is reported as a usage error.
    auto plan = residenttax::leaverPlan({it->second, *leftDay, last, netPay, requested}, *cal);
    if (!plan)
        return fail(kExitUsage, "residenttax leaver: " + plan.message());
    const auto &p = *plan;
    // RestFrom and RestTo are null in JSON when nothing remains to collect.
    const bool rest = p.remainder > 0;
    if (json) {
        Json out = {{"Key", *key},
                    {"Left", *left},
                    {"Year", p.levyYear},
                    {"Annual", p.annual},
                    {"Deducted", p.deducted},
                    {"Remainder", p.remainder},
                    {"RestFrom", rest ? Json(formatYearMonth(p.restFrom)) : Json(nullptr)},
                    {"RestTo", rest ? Json(formatYearMonth(p.restTo)) : Json(nullptr)},
                    {"Collection", residenttax::collectionName(p.collection)},
                    {"Optional", p.optional},
                    {"LastPay", formatYearMonth(last)},
                    {"LastPayAmount", p.lastPayTotal},
                    {"Lump", p.lump},
                    {"Ordinary", p.ordinary},
                    {"PaymentDue", companydb::isoDate(p.paymentDue)},
                    {"NotifyBy", companydb::isoDate(p.notifyBy)},
                    {"Reason", p.reason}};
        std::cout << out.dump(2) << "\n";
        return kExitOk;
    }
    std::cout << "年税額 " << p.annual << "  徴収済額 " << p.deducted << "  未徴収税額 "
              << p.remainder << "\n";
    // The lump line appears only when some lump sum is collected, and the ordinary line only when
    // some amount is left to ordinary collection. Both can appear together.
    if (p.lump > 0)
        std::cout << "一括徴収 " << formatYearMonth(last) << "〜" << formatYearMonth(p.restTo)
                  << " を " << formatYearMonth(last) << " 支払の給与で " << p.lastPayTotal
                  << "（うち一括 " << p.lump << "）\n";
    if (p.ordinary > 0)
        std::cout << "普通徴収 " << p.ordinary << "（" << formatYearMonth(p.restFrom) << "〜"
                  << formatYearMonth(p.restTo) << "）\n";
    std::cout << "理由 " << p.reason << "\n"
              << "納入期限 " << companydb::isoDate(p.paymentDue) << "  異動届 "
              << companydb::isoDate(p.notifyBy) << " まで\n";
    return kExitOk;
}

} // namespace

int cmdResidentTax(const Context &ctx)
{
    // The first argument chooses the subcommand, and the remaining arguments go to that
    // subcommand's Args.
    if (ctx.args.empty())
        return fail(kExitUsage, "residenttax: show, save, import or leaver (see --help)");
    const std::string sub = ctx.args.front();
    Args args(std::vector<std::string>(ctx.args.begin() + 1, ctx.args.end()));
    if (sub == "show")
        return show(ctx, args);
    if (sub == "save")
        return save(ctx, args);
    if (sub == "import")
        return import(ctx, args);
    if (sub == "leaver")
        return leaver(ctx, args);
    return fail(kExitUsage, "residenttax: unknown subcommand " + sub);
}

} // namespace orv::cli
