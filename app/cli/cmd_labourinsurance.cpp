// labourinsurance: the yearly labour-insurance return — its settings in the company database,
// the 賃金集計表 of an insurance year and the return's figures.
#include "app/cli/clicommon.h"
#include "app/cli/labourjson.h"
#include "app/cli/reportjob.h"
#include "core/util/numtext.h"
#include "core/util/sjis.h"

#include <iostream>
#include <iterator>

namespace orv::cli {
namespace {

using Json = nlohmann::ordered_json;
using namespace orv::labour;

LabourPaths pathsOf(const Context &ctx)
{
    return {dataDir(ctx), ctx.progDir, corpIni(ctx)};
}

// --fiscal YYYY, else the year whose return is due next.
Result<int> fiscalArg(Args &args)
{
    auto f = args.intValue("--fiscal", 2004, 2037, 0);
    if (!f)
        return f.status();
    return *f ? *f : currentLabourFiscal(systemToday());
}

std::string yen(std::int64_t v) { return trim(FmtKingaku(1, static_cast<double>(v))); }

// Width in columns: a character of more than one UTF-8 byte is two columns wide.
std::size_t columns(const std::string &s)
{
    std::size_t cols = 0;
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        cols += n == 1 ? 1 : 2;
        i += n;
    }
    return cols;
}

// Right-aligned in `width` columns.
std::string pad(const std::string &s, std::size_t width)
{
    const std::size_t cols = columns(s);
    return cols >= width ? s : std::string(width - cols, ' ') + s;
}

// A JSON amount of yen: a whole number not below 0, or null.
Status mergeAmount(const Json &obj, const char *name, std::optional<std::int64_t> &field,
                   const std::string &where)
{
    if (!obj.contains(name))
        return Status::ok();
    const Json &v = obj[name];
    if (v.is_null())
        field.reset();
    else if (v.is_number_integer() && v.get<std::int64_t>() >= 0)
        field = v.get<std::int64_t>();
    else
        return Status::error(where + name + ": a whole number of yen, 0 or more, or null");
    return Status::ok();
}

Status checkKeys(const Json &obj, std::initializer_list<const char *> known, const std::string &where)
{
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        bool ok = false;
        for (const char *k : known)
            ok = ok || it.key() == k;
        if (!ok)
            return Status::error(where + it.key() + ": unknown key");
    }
    return Status::ok();
}

// Merges the JSON into the stored settings: an absent key keeps, null clears.
Status mergeSettings(const Json &in, const LabourBook &book, LabourChanges &out)
{
    if (Status s = checkKeys(in, {"Fiscal", "Number", "Business", "BusinessName", "Kind", "KindStored",
                                  "DeclaredEstimate", "Expected", "Instalments", "Employees"},
                             "");
        !s)
        return s;
    companydb::LabourSettings s = book.settings;
    companydb::LabourYear y = book.year;
    if (in.contains("Fiscal") && in["Fiscal"] != book.fiscal)
        return Status::error("Fiscal: the year is chosen with --fiscal");
    if (in.contains("Number")) {
        const Json &v = in["Number"];
        if (v.is_null())
            s.Number.reset();
        else if (v.is_string() && companydb::isLabourNumber(v.get<std::string>()))
            s.Number = v.get<std::string>();
        else
            return Status::error("Number: the 労働保険番号 as a string of 14 digits, or null");
    }
    if (in.contains("Business")) {
        const Json &v = in["Business"];
        if (v.is_null())
            s.Business.reset();
        else if (!v.is_number_integer())
            return Status::error("Business: the number of the 事業の種類, or null");
        else if (auto r = book.rates.rate(RateKind::Rosai, v.get<int>(), book.fiscal); !r)
            return Status::error("Business: " + r.message());
        else
            s.Business = v.get<int>();
    }
    if (in.contains("Kind")) {
        const Json &v = in["Kind"];
        if (v.is_null())
            s.Kind.reset();
        else if (auto k = v.is_string() ? parseKoyouKind(v.get<std::string>()) : std::nullopt)
            s.Kind = *k;
        else
            return Status::error("Kind: General, AgriSake, Construction or null");
    }
    if (in.contains("Instalments")) {
        if (!in["Instalments"].is_boolean())
            return Status::error("Instalments: true or false");
        s.Instalments = in["Instalments"].get<bool>();
    }
    if (Status st = mergeAmount(in, "DeclaredEstimate", y.DeclaredEstimate, ""); !st)
        return st;
    if (in.contains("Expected")) {
        const Json &e = in["Expected"];
        if (e.is_null()) {
            y.ExpectedRosai.reset();
            y.ExpectedKoyou.reset();
        } else if (!e.is_object()) {
            return Status::error("Expected: {\"Rosai\": yen, \"Koyou\": yen} or null");
        } else {
            if (Status st = checkKeys(e, {"Rosai", "Koyou"}, "Expected."); !st)
                return st;
            if (Status st = mergeAmount(e, "Rosai", y.ExpectedRosai, "Expected."); !st)
                return st;
            if (Status st = mergeAmount(e, "Koyou", y.ExpectedKoyou, "Expected."); !st)
                return st;
        }
    }
    auto &changes = out.choices;
    if (in.contains("Employees")) {
        if (!in["Employees"].is_array())
            return Status::error("Employees: a list");
        for (const Json &e : in["Employees"]) {
            const std::string where = "Employees[" + std::to_string(changes.size()) + "].";
            if (!e.is_object())
                return Status::error(where + " an object");
            std::string key;
            for (const char *k : {"Key", "UniqueKey"})
                if (e.contains(k) && e[k].is_string())
                    key = e[k].get<std::string>();
            const EmployeeLine *line = nullptr;
            for (const EmployeeLine &l : book.summary.employees)
                if (l.key == key)
                    line = &l;
            if (!line)
                return Status::error(where + "Key: no employee '" + key + "' paid in " +
                                     fiscalText(book.fiscal));
            EmployeeChoice c{line->category, line->workerPart};
            bool stored = line->stored;
            if (e.contains("Category")) {
                const Json &v = e["Category"];
                if (v.is_null()) {
                    stored = false;
                } else if (auto cat = v.is_string() ? parseCategory(v.get<std::string>()) : std::nullopt) {
                    c.category = *cat;
                    stored = true;
                } else {
                    return Status::error(where + "Category: Regular, OfficerWorker, Casual, Excluded or null");
                }
            }
            if (Status st = mergeAmount(e, "WorkerPart", c.workerPart, where); !st)
                return st;
            if (e.contains("WorkerPart") && !e["WorkerPart"].is_null() &&
                c.category != Category::OfficerWorker)
                return Status::error(where + "WorkerPart: only for OfficerWorker");
            if (e.contains("WorkerPart") && !e.contains("Category") && !line->stored)
                stored = true;
            changes.emplace_back(key, stored ? std::optional<EmployeeChoice>(c) : std::nullopt);
        }
    }
    out.settings = s;
    out.year = y;
    return Status::ok();
}

int cmdSettings(const Context &ctx, Args &args)
{
    const bool save = args.flag("--save");
    auto fiscal = fiscalArg(args);
    if (!fiscal)
        return fail(kExitUsage, "labourinsurance settings: " + fiscal.message());
    if (Status s = args.finish(); !s)
        return fail(kExitUsage, "labourinsurance settings: " + s.message());
    std::optional<SingleInstanceLock> lock;
    if (save)
        if (int rc = lockForWriting(ctx, lock); rc != kExitOk)
            return rc;
    auto book = loadLabourBook(pathsOf(ctx), *fiscal);
    if (!book)
        return fail(kExitFail, "labourinsurance settings: " + book.message());
    if (!save) {
        std::cout << labourSettingsJson(*book).dump(2) << "\n";
        return kExitOk;
    }
    const std::string text((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    Json in = Json::parse(text, nullptr, false);
    if (in.is_discarded() || !in.is_object())
        return fail(kExitUsage, "labourinsurance settings: standard input is not a JSON object");
    LabourChanges changes;
    if (Status s = mergeSettings(in, *book, changes); !s)
        return fail(kExitUsage, "labourinsurance settings: " + s.message());
    if (Status s = saveLabourChanges(dataDir(ctx), *lock, changes); !s)
        return fail(kExitFail, "labourinsurance settings: " + s.message());
    auto saved = loadLabourBook(pathsOf(ctx), *fiscal);
    if (!saved)
        return fail(kExitFail, "labourinsurance settings: " + saved.message());
    std::cout << labourSettingsJson(*saved).dump(2) << "\n";
    return kExitOk;
}

void printWarnings(const LabourBook &b)
{
    for (const std::string &w : b.summary.warnings)
        std::cerr << "orvane2-cli: " << w << "\n";
}

int cmdSummary(const Context &ctx, Args &args)
{
    const bool json = args.flag("--json");
    auto fiscal = fiscalArg(args);
    if (!fiscal)
        return fail(kExitUsage, "labourinsurance summary: " + fiscal.message());
    if (Status s = args.finish(); !s)
        return fail(kExitUsage, "labourinsurance summary: " + s.message());
    auto book = loadLabourBook(pathsOf(ctx), *fiscal);
    if (!book)
        return fail(kExitFail, "labourinsurance summary: " + book.message());
    printWarnings(*book);
    if (json) {
        std::cout << labourSummaryJson(*book).dump(2) << "\n";
        return kExitOk;
    }
    const Summary &s = book->summary;
    std::cout << fiscalText(s.fiscal) << " 賃金集計表（" << s.fiscal << "年4月〜" << s.fiscal + 1
              << "年3月）\n";
    std::cout << pad("", 16) << pad("常用", 12) << pad("役員", 12) << pad("臨時", 12) << pad("労災計", 12)
              << pad("被保険者", 12) << pad("役員", 12) << pad("雇用計", 12) << "\n";
    auto line = [](const std::string &label, const Amounts &a) {
        std::cout << label << pad("", 16 > columns(label) ? 16 - columns(label) : 0);
        const std::int64_t cells[] = {a[RosaiRegular], a[RosaiOfficer], a[RosaiCasual],
                                      a[RosaiRegular] + a[RosaiOfficer] + a[RosaiCasual],
                                      a[KoyouInsured], a[KoyouOfficer], a[KoyouInsured] + a[KoyouOfficer]};
        for (std::int64_t c : cells)
            std::cout << pad(yen(c), 12);
        std::cout << "\n";
    };
    for (const SummaryRow &r : s.rows)
        line(r.label + (r.saved ? "" : "（未保存）"), r.wages);
    line("合計", s.totals);
    std::cout << "労災保険 算定基礎額 " << yen(s.rosaiBase) << "円（" << yen(s.rosai) << "円）\n"
              << "雇用保険 算定基礎額 " << yen(s.koyouBase) << "円（" << yen(s.koyou) << "円）\n"
              << "常時使用労働者数 " << s.averageWorkers << "人　雇用保険被保険者数 " << s.averageInsured
              << "人\n";
    for (const std::string &n : s.notes)
        std::cout << "注: " << n << "\n";
    return kExitOk;
}

int cmdReturn(const Context &ctx, Args &args)
{
    const bool json = args.flag("--json");
    auto fiscal = fiscalArg(args);
    if (!fiscal)
        return fail(kExitUsage, "labourinsurance return: " + fiscal.message());
    if (Status s = args.finish(); !s)
        return fail(kExitUsage, "labourinsurance return: " + s.message());
    auto book = loadLabourBook(pathsOf(ctx), *fiscal);
    if (!book)
        return fail(kExitFail, "labourinsurance return: " + book.message());
    if (!book->ret)
        return fail(kExitFail, "labourinsurance return: " + book->returnError);
    printWarnings(*book);
    if (json) {
        std::cout << labourReturnJson(*book).dump(2) << "\n";
        return kExitOk;
    }
    const LabourReturn &r = *book->ret;
    auto premiums = [](const char *title, const Premiums &p) {
        std::cout << title << "\n";
        auto row = [](const char *label, const PremiumLine &l) {
            std::cout << "  " << label << " " << yen(l.wages) << "円 × " << permilleText(l.rate.milli)
                      << "‰ = " << yen(l.premium) << "円" << (l.rate.provisional ? "（暫定）" : "") << "\n";
        };
        if (p.combined)
            row("労働保険料（労災＋雇用）", p.both);
        row("労災保険分", p.rosai);
        row("雇用保険分", p.koyou);
        std::cout << "  合計 " << yen(p.total) << "円\n";
    };
    std::cout << fiscalText(r.fiscal) << " 確定保険料・" << fiscalText(r.fiscal + 1) << " 概算保険料\n";
    premiums("確定保険料", r.confirmed);
    std::cout << "一般拠出金 " << yen(r.general.wages) << "円 × " << permilleText(r.general.rate.milli)
              << "‰ = " << yen(r.general.premium) << "円\n";
    premiums("概算保険料", r.estimate);
    std::cout << "申告済概算保険料 " << (r.declared ? yen(*r.declared) + "円" : std::string("未入力")) << "\n"
              << (r.difference >= 0 ? "不足額 " : "充当額 ") << yen(r.difference < 0 ? -r.difference : r.difference)
              << "円\n";
    for (const Instalment &i : r.instalments)
        std::cout << (r.instalments.size() > 1 ? "第" + std::to_string(i.number) + "期" : std::string("全期"))
                  << " " << yen(i.amount) << "円 納期限 " << isoDate(i.due) << "\n";
    for (const std::string &n : r.notes)
        std::cout << "注: " << n << "\n";
    return kExitOk;
}

} // namespace

int cmdLabourInsurance(const Context &ctx)
{
    if (ctx.args.empty())
        return fail(kExitUsage, "labourinsurance: settings, summary or return (see --help)");
    const std::string sub = ctx.args.front();
    Args args(std::vector<std::string>(ctx.args.begin() + 1, ctx.args.end()));
    if (sub == "settings")
        return cmdSettings(ctx, args);
    if (sub == "summary")
        return cmdSummary(ctx, args);
    if (sub == "return")
        return cmdReturn(ctx, args);
    return fail(kExitUsage, "labourinsurance: unknown subcommand " + sub);
}

} // namespace orv::cli
