// calc: recompute every employee of a period; premium: the four premiums of a grade.
#include "app/cli/clicommon.h"
#include "app/cli/periodjson.h"
#include "core/calc/calc.h"
#include "core/calc/premiums.h"
#include "core/util/dates.h"
#include "core/util/sjis.h"
#include "core/yearfile/yearfile.h"
#include "settings/options.h"
#include "settings/slipitemsio.h"

#include <charconv>
#include <ctime>
#include <iostream>
#include <memory>

namespace orv::cli {
namespace {

Date today() { return localToday(); }

const char *exceptionText(TaxException e)
{
    switch (e) {
    case TaxException::NoPreviousPay:
        return "前月中に給与の支払いが無い";
    case TaxException::OverTenTimes:
        return "今回支給の｢社保控除後計｣の金額が、前月中の給与等の金額(社会保険控除後)の10倍を超えている";
    case TaxException::None:
        break;
    }
    return "";
}

Result<double> parseRate(const std::string &option, const std::string &text)
{
    double v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || p != text.data() + text.size() || !(v >= 0 && v < 100))
        return Status::error(option + ": '" + text + "' is not a rate in percent (0 to 100)");
    return v;
}

} // namespace

int cmdCalc(const Context &ctx)
{
    Args args(ctx.args);
    auto year = args.intValue("--year", 2004, 2038, std::nullopt);
    if (!year)
        return fail(kExitUsage, "calc: " + year.message());
    auto period = args.intValue("--period", 1, 15, std::nullopt);
    if (!period)
        return fail(kExitUsage, "calc: " + period.message());
    bool save = args.flag("--save");
    bool acceptProposed = args.flag("--accept-proposed");
    const bool myNumber = args.flag("--mynumber");
    if (Status s = args.finish(); !s)
        return fail(kExitUsage, "calc: " + s.message());

    // The period as the desktop opens and computes it; its questions are notices on stderr.
    CommandPeriod opened;
    if (int rc = openCommandPeriod(ctx, *year, *period, save, opened); rc != kExitOk)
        return rc;
    Session &session = opened.session;
    const std::string &path = opened.path;
    std::unique_ptr<PayImage> &img = opened.img;
    const SlipItems &items = session.items;
    // Old data is left as saved, before any table is looked for: it has none.
    const bool stop = session.keisanStop();
    if (!stop)
        if (Status s = session.tablesCheck(); !s)
            return fail(kExitFail, s.message());

    if (!session.companyDataProblem.empty())
        return fail(kExitFail, session.companyDataProblem);
    // Computed again here: a closed period is shown as saved when it is opened.
    ZenKeisanResult r = session.recalcAll();
    std::vector<int> accepted;
    if (acceptProposed && img->isBonus() && !r.exceptionSlots.empty()) {
        // The law's figure becomes the typed tax of each exception; then the totals follow it.
        switchTaxToManual(*img, r, true);
        accepted = r.exceptionSlots;
        ZenKeisanResult again = session.recalcAll();
        again.exceptionSlots = r.exceptionSlots;
        again.exceptions = r.exceptions;
        again.proposed = r.proposed;
        r = again;
    }

    auto out = periodToJson(*img);
    // The output is for reading the figures: each 個人番号 only when asked for (period export
    // keeps it, for the round trip).
    if (!myNumber)
        for (auto &employee : out["Syain"])
            employee.erase("MyNo");
    if (img->isBonus() && !r.exceptionSlots.empty()) {
        auto list = nlohmann::ordered_json::array();
        for (std::size_t i = 0; i < r.exceptionSlots.size(); ++i) {
            int a = r.exceptionSlots[i];
            list.push_back({{"slot", a},
                            {"Simei", trim(sjisToUtf8(img->Syain[a].Simei.view()))},
                            {"exception", static_cast<int>(r.exceptions[i])},
                            {"reason", exceptionText(r.exceptions[i])},
                            {"Proposed", r.proposed[i]},
                            {"Accepted", !accepted.empty()}});
        }
        out["TaxExceptions"] = list;
    }
    // 差引支給額 of each employee, as the entry screen and the pay slip show it.
    // With it, where a leave exempts the premiums: the premium month and the rule.
    auto net = nlohmann::ordered_json::array();
    for (int a = 1; a <= kSlots; ++a) {
        if (!SlotInUse(*img, a))
            continue;
        nlohmann::ordered_json entry = {{"slot", a}, {"SasihikiSikyu", SasihikiSikyu(*img, a, items)}};
        if (const auto ex = premiumExemption(*img, a, session.fileYear(), &session.companyData))
            entry["Exempt"] = {{"Month", formatYearMonth(ex->month)},
                               {"Rule", leave::ruleName(ex->exemption.rule)}};
        net.push_back(entry);
    }
    out["NetPay"] = net;
    // Which year's file each table came from, and why when it is not the year's own; the
    // withholding tables are those of the year the pay is paid in. Old data reads none.
    auto used = nlohmann::ordered_json::array();
    for (const TableUse &u : stop ? std::vector<TableUse>{}
                                  : periodTableUses(session.tables, session.withholdingTables()))
        used.push_back({{"file", u.name}, {"year", u.year}, {"provisional", u.provisional},
                        {"note", u.note}});
    out["Tables"] = used;
    std::cout << out.dump(2) << "\n";
    if (!r.errors.empty()) {
        // The opening computed an open period and printed its errors; a closed one it did not.
        if (session.closed())
            for (const std::string &e : r.errors)
                std::cerr << "orvane2-cli: " << e << "\n";
        return kExitFail;
    }
    if (save) {
        SilentPrompter yes(Prompter::Answer::Yes);
        YearFileRun run;
        auto saved = SavePeriod(path, *img, yes, run);
        if (!saved)
            return fail(kExitFail, saved.message());
    }
    return kExitOk;
}

int cmdPremium(const Context &ctx)
{
    Args args(ctx.args);
    auto grade = args.intValue("--grade", 1, 80, std::nullopt);
    if (!grade)
        return fail(kExitUsage, "premium: " + grade.message());
    const Date now = today();
    // 0: not given.
    auto year = args.intValue("--year", 2004, 2038, 0);
    if (!year)
        return fail(kExitUsage, "premium: " + year.message());
    auto month = args.intValue("--month", 1, 12, 0);
    if (!month)
        return fail(kExitUsage, "premium: " + month.message());
    if (*month && !*year)
        return fail(kExitUsage, "premium: --month needs --year");
    const bool monthGiven = *month != 0;
    if (!*year)
        *year = now.year;
    PremiumRates rates;
    struct RateOption {
        const char *name;
        double *target;
        bool required;
    } options[] = {{"--ken", &rates.KenRitu, true},
                   {"--kai", &rates.KaiRitu, true},
                   {"--nen", &rates.NenRitu, true},
                   {"--kkn", &rates.KknRitu, false},
                   {"--sien", &rates.SienRitu, false}};
    for (const RateOption &o : options) {
        auto v = args.value(o.name);
        if (!v) {
            if (o.required)
                return fail(kExitUsage, std::string("premium: ") + o.name + " is required");
            continue;
        }
        auto rate = parseRate(o.name, *v);
        if (!rate)
            return fail(kExitUsage, "premium: " + rate.message());
        *o.target = *rate;
    }
    if (Status s = args.finish(); !s)
        return fail(kExitUsage, "premium: " + s.message());

    // The premium month: the one given, else this month (the pension cap of today).
    const YearMonth premiumMonth =
        monthGiven ? YearMonth{*year, *month} : YearMonth{now.year, now.month};
    TableSet tables = loadTables(ctx, *year);
    if (!tables.grades())
        return fail(kExitFail, "premium: " + tables.info(TableKind::Kenho).status.message());
    // The pension caps by date come with the statutory rates: without them no cap is known.
    if (!tables.statutory())
        return fail(kExitFail, "premium: " + statutoryRatesProblem(tables));
    // A care rate of 0 stands for an employee who pays no care premium.
    auto p = TokyuSettei(*tables.grades(), *grade, rates, rates.KaiRitu > 0, premiumMonth);
    if (!p)
        return fail(kExitUsage, "premium: " + p.message());
    nlohmann::ordered_json j = {{"grade", *grade},
                                {"Hyojun", tables.grades()->grade(*grade).Hyojun},
                                {"KenhoRyo", p->KenhoRyo},
                                {"KaigoRyo", p->KaigoRyo},
                                {"KoseiRyo", p->KoseiRyo},
                                {"Kakekin", p->Kakekin},
                                {"SienRyo", p->SienRyo},
                                {"NenHyojun", p->NenHyojun},
                                {"PremiumMonth", formatYearMonth(premiumMonth)}};
    std::cout << j.dump(2) << "\n";
    return kExitOk;
}

} // namespace orv::cli
