// yearend slip, totals and payees: the figures of the 源泉徴収票 / 給与支払報告書, the year's totals
// for the 法定調書合計表 and each municipality's 総括表, and the payee data they need.
#include "app/cli/clicommon.h"
#include "app/cli/yearendcommon.h"
#include "core/util/sjis.h"
#include "core/yearend/slip.h"
#include "core/yearend/slipnotes.h"
#include "settings/companydb/slippayee.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <iostream>
#include <iterator>
#include <map>

namespace orv::cli {
namespace {

using nlohmann::ordered_json;
using namespace orv::companydb;
using yearend::EmployeeYearEnd;
using yearend::YearEndBook;
using yearend::YearEndTotals;

// Formats a date as zero-padded year-month-day, so year 2025, month 3, day 7 gives "2025-03-07";
// snprintf keeps the text within the 16-byte buffer, terminator included.
std::string isoDate(const Date &d)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
    return buf;
}

// These three helpers turn an absent optional into JSON null and a present one into its value, so
// every key of the slip JSON is always written, with null for a figure the slip leaves blank.
ordered_json optDate(const std::optional<Date> &d) { return d ? ordered_json(isoDate(*d)) : ordered_json(nullptr); }
ordered_json optAmount(const std::optional<std::int64_t> &v) { return v ? ordered_json(*v) : ordered_json(nullptr); }
ordered_json optText(const std::optional<std::string> &v) { return v ? ordered_json(*v) : ordered_json(nullptr); }

// Maps one slip onto an ordered JSON object whose keys keep the order written here. Optional
// amounts and dates go through the helpers above, while plain counts and amounts are written as
// they are. Dependant and disability counts are grouped into nested objects.
ordered_json slipJson(const yearend::Slip &s)
{
    return {
        {"Slot", s.slot},
        {"UniqueKey", s.UniqueKey},
        {"Adjusted", s.adjusted},
        {"Payment", s.payment},
        {"Unpaid", s.unpaid},
        {"PayIncomeAdjusted", optAmount(s.payIncomeAdjusted)},
        {"DeductionsTotal", optAmount(s.deductionsTotal)},
        {"Tax", s.tax},
        {"SpouseDeduction", optAmount(s.spouseDeduction)},
        {"Social", s.social},
        {"SmallBusiness", s.smallBusiness},
        {"LifeInsurance", optAmount(s.lifeInsurance)},
        {"EarthquakeInsurance", optAmount(s.earthquakeInsurance)},
        {"HousingCredit", optAmount(s.housingCredit)},
        {"BasicDeduction", optAmount(s.basicDeduction)},
        {"IncomeAdjustment", optAmount(s.incomeAdjustment)},
        {"SpecificRelative", optAmount(s.specificRelative)},
        {"Dependants",
         {{"Specific", s.dependantsSpecific},
          {"Elderly", s.dependantsElderly},
          {"ElderlyTogether", s.dependantsElderlyTogether},
          {"Other", s.dependantsOther},
          {"Under16", s.under16},
          {"SpecificRelative", s.specificRelatives}}},
        {"Disabled",
         {{"Special", s.disabledSpecial},
          {"SpecialTogether", s.disabledSpecialTogether},
          {"Other", s.disabledOther}}},
        {"Birth", optDate(s.birth)},
        {"Joined", optDate(s.joined)},
        {"Left", optDate(s.left)},
        {"Municipality", optText(s.municipality)},
        {"Ordinary", optText(s.ordinary)},
        {"Remarks", s.remarks},
        {"SpousePresent", s.spousePresent},
        {"SpouseElderly", s.spouseElderly},
        {"Flags", s.flags},
        {"HousingCreditAvailable", optAmount(s.housingCreditAvailable)},
    };
}

void printSlip(const yearend::Slip &s)
{
    // An absent amount prints as a dash, so a blank box is not shown as an amount.
    auto amount = [](const std::optional<std::int64_t> &v) {
        return v ? yenText(*v) : std::string("—");
    };
    // Prints the slip as a heading and indented lines in the order of the paper's boxes; the
    // adjusted flag picks the heading's note in parentheses.
    std::cout << s.slot << " " << s.Simei << (s.adjusted ? "（年末調整済み）" : "（年末調整なし）")
              << "\n"
              << "  支払金額 " << yenText(s.payment) << "、給与所得控除後の金額 "
              << amount(s.payIncomeAdjusted) << "、所得控除の額の合計額 "
              << amount(s.deductionsTotal) << "、源泉徴収税額 " << yenText(s.tax) << "\n"
              << "  社会保険料等 " << yenText(s.social) << "（内 小規模企業共済等掛金 "
              << yenText(s.smallBusiness) << "）、生命保険料 " << amount(s.lifeInsurance)
              << "、地震保険料 " << amount(s.earthquakeInsurance) << "、住宅借入金等特別控除 "
              << amount(s.housingCredit);
    // The possible housing credit is added in parentheses only when the slip carries it.
    if (s.housingCreditAvailable)
        std::cout << "（可能額 " << yenText(*s.housingCreditAvailable) << "）";
    // The spouse box reads 無 when no spouse is present, 有 when one is, and 有（老人） when that spouse
    // is also elderly. The elderly living-together count is shown inside the elderly count, and
    // the special living-together count inside the special disability count.
    std::cout << "\n  配偶者（特別）控除 " << amount(s.spouseDeduction) << "、特定親族特別控除 "
              << amount(s.specificRelative) << "、基礎控除 " << amount(s.basicDeduction)
              << "、所得金額調整控除 " << amount(s.incomeAdjustment) << "\n"
              << "  控除対象配偶者 " << (s.spousePresent ? (s.spouseElderly ? "有（老人）" : "有") : "無")
              << "、扶養親族 特定 " << s.dependantsSpecific << " 老人 " << s.dependantsElderly
              << "（内 同居 " << s.dependantsElderlyTogether << "） その他 " << s.dependantsOther
              << " 特親 " << s.specificRelatives << "、16歳未満 " << s.under16 << "、障害者 特別 " << s.disabledSpecial << "（内 同居 "
              << s.disabledSpecialTogether << "） その他 " << s.disabledOther << "\n";
    // Flags get a line of their own only when there are any: two leading spaces, then each flag
    // after a space, so {"A","B"} prints as "  A B".
    if (!s.flags.empty()) {
        std::cout << " ";
        for (const std::string &f : s.flags)
            std::cout << " " << f;
        std::cout << "\n";
    }
    // Hire, leaving and birth dates each get a line only when set.
    if (s.joined)
        std::cout << "  就職 " << isoDate(*s.joined) << "\n";
    if (s.left)
        std::cout << "  退職 " << isoDate(*s.left) << "\n";
    if (s.birth)
        std::cout << "  生年月日 " << isoDate(*s.birth) << "\n";
    // An absent municipality prints as 未入力; the 普通徴収 reason is appended in parentheses only when
    // set, otherwise nothing is added.
    std::cout << "  市町村 " << s.municipality.value_or("未入力")
              << (s.ordinary ? "（普通徴収 " + *s.ordinary + "）" : std::string()) << "\n";
    // Remarks get a line only when not empty.
    if (!s.remarks.empty())
        std::cout << "  摘要 " << s.remarks << "\n";
}

// Implements yearend slip. It reads the options, loads the year's inputs, finds the one employee
// chosen by --slot or --key, computes that employee's slips and prints the first as text or JSON.
// Argument errors return kExitUsage (2), data and calculation errors kExitFail (1).
int cmdSlip(const Context &ctx, Args &args)
{
    // --year is read with the bounds 2004 and 2038 passed; a failed read ends the command with its
    // message.
    auto year = args.intValue("--year", 2004, 2038, std::nullopt);
    if (!year)
        return fail(kExitUsage, "yearend slip: " + year.message());
    auto who = EmployeeChoice::read(args);
    if (!who)
        return fail(kExitUsage, "yearend slip: " + who.message());
    const bool json = args.flag("--json");
    // finish is called only after every option of this command has been taken from args.
    if (Status s = args.finish(); !s)
        return fail(kExitUsage, "yearend slip: " + s.message());
    YearEndInputs in;
    // The load prints its own failure, so its code is returned as it is without another message.
    if (int rc = in.load(ctx, *year, "yearend slip", false); rc != kExitOk)
        return rc;
    // The employee is looked up in the loaded figures; not finding them is a working failure (1),
    // not a usage error.
    auto e = who->find(in.figures());
    if (!e)
        return fail(kExitFail, "yearend slip: " + e.message());
    // The employee's key is passed as onlyKey to the computation in slipsOf.
    auto slips = slipsOf(in, (*e)->UniqueKey);
    if (!slips)
        return fail(kExitFail, "yearend slip: " + slips.message());
    // A found employee can still have no slip; that is a failure naming the employee's key.
    if (slips->empty())
        return fail(kExitFail, "yearend slip: no slip for " + (*e)->UniqueKey);
    // Only the first slip of the list is printed, in either form.
    if (json)
        std::cout << slipJson(slips->front()).dump(2) << "\n";
    else
        printSlip(slips->front());
    return kExitOk;
}

// Implements yearend totals. It computes the year's slips, totals them with the municipality names
// and 指定番号 from the database, and prints the warnings to standard error. It then prints the 合計表
// figures and one line per municipality, or one JSON object.
int cmdTotals(const Context &ctx, Args &args)
{
    auto year = args.intValue("--year", 2004, 2038, std::nullopt);
    if (!year)
        return fail(kExitUsage, "yearend totals: " + year.message());
    const bool json = args.flag("--json");
    if (Status s = args.finish(); !s)
        return fail(kExitUsage, "yearend totals: " + s.message());
    YearEndInputs in;
    if (int rc = in.load(ctx, *year, "yearend totals", false); rc != kExitOk)
        return rc;
    // An empty key is passed here, as yearend slips also passes, for the whole year's slips.
    auto slips = slipsOf(in, {});
    if (!slips)
        return fail(kExitFail, "yearend totals: " + slips.message());
    auto munis = in.db->municipalities();
    if (!munis)
        return fail(kExitFail, "yearend totals: " + munis.message());
    // Two lookups from municipality code to name and to 指定番号 for totalSlips; a code listed twice
    // keeps the values of its last entry.
    std::map<std::string, std::string> names;
    std::map<std::string, std::optional<std::string>> designations;
    for (const Municipality &m : *munis) {
        names[m.Code] = m.Name;
        designations[m.Code] = m.Designation;
    }
    const yearend::SlipTotals t = yearend::totalSlips(*slips, names, designations, *in.rules);
    // The payer as the papers print it: the 法人番号 of the company information first.
    auto payer = slipPayerOf(in);
    if (!payer)
        return fail(kExitFail, "yearend totals: " + payer.message());
    // The 法人番号 warning and the totals' warnings are printed but neither stops the command nor
    // changes its exit code.
    if (!payer->houNoWarning.empty())
        std::cerr << "orvane2-cli: " << payer->houNoWarning << "\n";
    for (const std::string &w : t.warnings)
        std::cerr << "orvane2-cli: " << w << "\n";
    // An empty notice means there is nothing to say about e-filing; it is then left out of both
    // outputs.
    const std::string efile = yearend::eFilingNotice(t, *in.rules);
    const std::string noteB = "Ⓑ 源泉徴収票を提出するもの: 給与支払報告書の提出で源泉徴収票の提出と"
                              "みなされる令和9年1月以後の記入方法が確認できないため表示しません。";
    if (json) {
        ordered_json munJson = ordered_json::array();
        for (const yearend::MunicipalityTotals &m : t.municipalities) {
            ordered_json reasons = ordered_json::object();
            // Every code of kOrdinaryCodes gets a key, with 0 when the municipality has nobody for
            // that reason, so each entry has the same reason keys.
            for (const char *code : yearend::kOrdinaryCodes)
                reasons[code] = m.reasons.count(code) ? m.reasons.at(code) : 0;
            // PeriodFrom and PeriodTo span the whole year, for 2025 "2025-01" and "2025-12". Total
            // is the company's whole head count t.people, the same in every municipality's entry.
            munJson.push_back({{"Code", m.code},
                               {"Name", m.name},
                               {"Designation", optText(m.designation)},
                               {"Reported", m.reported},
                               {"Special", m.special},
                               {"Ordinary", m.ordinary},
                               {"Reasons", reasons},
                               {"PeriodFrom", std::to_string(*year) + "-01"},
                               {"PeriodTo", std::to_string(*year) + "-12"},
                               {"Total", t.people}});
        }
        // Notes always hold noteB and add the e-filing notice only when it is not empty. The JSON
        // branch returns right after printing, so the text output below is not printed as well.
        ordered_json out = {
            {"Year", *year},
            {"Payer",
             {{"Name", payer->name},
              {"Address", optText(payer->address)},
              {"Tel", optText(payer->tel)},
              {"HouNo", optText(payer->houNo)},
              {"Owner", optText(payer->owner)},
              {"ContactName", optText(payer->contactName)},
              {"ContactSection", optText(payer->contactSection)},
              {"ContactTel", optText(payer->contactTel)},
              {"Business", optText(payer->business)},
              {"Accountant", optText(payer->accountant)},
              {"AccountantTel", optText(payer->accountantTel)},
              {"Submitted", optText(payer->submitted)}}},
            {"Summary",
             {{"People", t.people},
              {"Payment", t.payment},
              {"Tax", t.tax},
              {"PeopleWithoutTax", t.peopleWithoutTax}}},
            {"Municipalities", munJson},
            {"EFileRequired", t.efileRequired},
            {"Notes", efile.empty() ? ordered_json::array({noteB}) : ordered_json::array({noteB, efile})},
            {"Warnings", t.warnings},
        };
        std::cout << out.dump(2) << "\n";
        return kExitOk;
    }
    std::cout << "給与所得の源泉徴収票合計表 Ⓐ 俸給、給与、賞与等の総額: 人員 " << t.people
              << "人、支払金額 " << yenText(t.payment) << "、源泉徴収税額 " << yenText(t.tax)
              << "、うち源泉徴収税額のない者 " << t.peopleWithoutTax << "人\n"
              << noteB << "\n";
    // Each municipality line lists its reason counts after the special and ordinary counts, in the
    // order m.reasons iterates, then the company's total head count.
    for (const yearend::MunicipalityTotals &m : t.municipalities) {
        std::cout << m.code << " " << m.name << " 指定番号 " << m.designation.value_or("未入力")
                  << ": 報告人員 " << m.reported << "人（特別徴収 " << m.special << "人、普通徴収 "
                  << m.ordinary << "人";
        for (const auto &[code, n] : m.reasons)
            std::cout << "、" << code << " " << n << "人";
        std::cout << "）、受給者総人員 " << t.people << "人\n";
    }
    if (!efile.empty())
        std::cout << efile << "\n";
    return kExitOk;
}

} // namespace

// A thin forward to the company database's slipPayee for the key and year.
Result<yearend::SlipPayee> payeeOf(const companydb::Database &db, const std::string &key, int year)
{
    return companydb::slipPayee(db, key, year);
}

// Computes the year-end book and converts it to slips. Every warning is printed to standard error
// first: book-wide ones, then each employee's, prefixed by the name. A failed computation returns
// its status without slips.
Result<std::vector<yearend::Slip>> slipsOf(YearEndInputs &in, const std::string &onlyKey)
{
    auto book = in.compute(onlyKey, false);
    if (!book)
        return book.status();
    for (const std::string &w : book->figures.warnings)
        std::cerr << "orvane2-cli: " << w << "\n";
    for (const yearend::EmployeeYearEnd &e : book->employees)
        for (const std::string &w : e.warnings)
            std::cerr << "orvane2-cli: " << e.figures.Simei << ": " << w << "\n";
    return in.ws->slipsOf(*book);
}

// The entry points used from outside hand over to the anonymous-namespace commands above.
int cmdYearSlip(const Context &ctx, Args &args) { return cmdSlip(ctx, args); }
int cmdYearTotals(const Context &ctx, Args &args) { return cmdTotals(ctx, args); }

} // namespace orv::cli
