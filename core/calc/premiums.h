#pragma once

// Monthly social-insurance premiums from a grade of the health-insurance grade table, their
// recomputation after a rate change, and the care-insurance age check.

#include "core/records/payimage.h"
#include "core/tables/gradetable.h"
#include "core/util/dates.h"
#include "core/util/prompter.h"
#include "core/util/status.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

// The monthly amounts of a grade, yen.
struct Premiums {
    std::int32_t KenhoRyo = 0;  // health
    std::int32_t KaigoRyo = 0;  // care
    std::int32_t KoseiRyo = 0;  // welfare pension
    std::int32_t Kakekin = 0;   // pension fund
    std::int32_t SienRyo = 0;   // child-support levy
    std::int32_t NenHyojun = 0; // the standard amount pension and fund were taken on
};

// Rates in percent of the employee's share (health, care, pension, pension fund, levy).
struct PremiumRates {
    double KenRitu = 0, KaiRitu = 0, NenRitu = 0, KknRitu = 0, SienRitu = 0;
};

// The health-insurance shares of a standard amount s (monthly or bonus), each the difference of
// two roundings of the combined rate with the 50-sen rule: health r(s x ken); care
// r(s x (ken + kai)) - health; levy r(s x (ken + kai + sien)) - r(s x (ken + kai)) when the
// employee pays care, else r(s x (ken + sien)) - health.
struct HealthShares {
    std::int64_t health = 0, care = 0, levy = 0;
};
HealthShares healthShares(std::int64_t s, const PremiumRates &rates, bool kaigo);

// Premiums for grade g (1..grades.count()); an error for a grade outside the table, or naming
// the premium that does not fit its 32-bit field (a rate far beyond any real one). Care is
// computed whatever the care flag; the flag decides how the levy is rounded (see
// healthShares). The pension standard amount is capped as of premiumMonth (the premium month of
// the period they are deducted in); without a month, by the grade table's own range.
Result<Premiums> TokyuSettei(const GradeTable &grades, int g, const PremiumRates &rates,
                             bool kaigo, const std::optional<YearMonth> &premiumMonth);
PremiumRates ratesOf(const TKihonRec &kihon);

// The months of the period in memory in a file of that Gregorian year: a salary period's from
// its number and SikyuKbn, a bonus period's from its pay month (nullopt while that is unset).
std::optional<PeriodMonths> periodMonths(const PayImage &img, int gregorianYear);

// The levy of an employee's master after its care flag changed: taken again from the grade
// with the image's rates; the master amount is kept when the employee has no valid grade.
void resetLevy(TSyainRec &s, const GradeTable &grades, const PremiumRates &rates,
               const std::optional<YearMonth> &premiumMonth);

// After a rate change in company information: what the screen has to ask and report.
struct RateChangePlan {
    bool anyGrade = false; // some employee in use has a grade: ask whether to set them again
};
RateChangePlan planRateChange(const PayImage &img);
// Sets the four amounts of every employee with a grade from the image's rates; returns the
// names (UTF-8, trimmed) of employees in use without a grade. Grades outside the table are
// reported by name as well and change nothing.
std::vector<std::string> applyRateChange(PayImage &img, const GradeTable &grades,
                                         const std::optional<YearMonth> &premiumMonth);
// The messages of that dialogue.
extern const char kRateChangeInfo[];
extern const char kRateChangeAsk[];
std::string rateChangeUngradedMessage(const std::vector<std::string> &names);

// The size of the withholding-slip program's file of birth dates that holds the 90 employees'
// records: a shorter file does not count, and nothing after them is read.
inline constexpr std::size_t kWithholdingFileSize = 135300;

// The care-insurance age check on opening a salary month: asks, per employee with health
// insurance who is 65 or older and pays care insurance, or 40..64 and does not, whether to
// switch, and applies Yes answers. `withholding` is that file's first kWithholdingFileSize bytes;
// nothing happens when it is shorter (no file). `payDate` is the period's
// pay date. Employees with a birth date in their master are left to ageLimitChanges.
// A changed care flag sets the levy again from the grade when `grades` is given.
void KaigoAgeCheck(PayImage &img, std::string_view withholding, const Date &payDate,
                   Prompter &prompter, const GradeTable *grades = nullptr,
                   const std::optional<YearMonth> &premiumMonth = std::nullopt);

} // namespace orv
