#pragma once

// The standard remuneration determinations: the yearly 定時決定 from the pay of April to June,
// the 随時改定 after a change of fixed pay, and the standard bonus amounts a 賞与支払届 reports.
// They read the saved periods of the yearly files (never a recomputation) and the grade table.

#include "core/records/payimage.h"
#include "core/report/yearsnapshot.h"
#include "core/tables/gradetable.h"
#include "core/util/dates.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orv {

// What the company database knows of an insured employee, by UniqueKey.
struct InsuredInfo {
    std::optional<Date> hired; // 資格取得日
    bool shortTime = false;    // 短時間労働者 (under 3/4 of full-time hours or days)
    bool over70 = false;       // 70歳以上被用者
};

// What the determinations need of the company.
struct InsuranceOffice {
    bool specified = false; // 特定適用事業所 (or 任意特定適用事業所)
    int closing = 31;       // closing day of the pay period, 1..31; 31 (or beyond the month) month end
};

// One saved yearly file: its Gregorian year and its periods.
struct YearData {
    int year = 0;
    std::shared_ptr<const YearSnapshot> snapshot;
};

// One salary payment of an employee as saved.
struct Payment {
    int fileYear = 0; // Gregorian year of the yearly file
    int period = 0;   // 1..12
    int slot = 0;
    YearMonth pay;    // the month it is paid in
    YearMonth work;   // the month it is worked for
    std::int64_t amount = 0; // SyahoSantei: pay counted for social insurance
    int days = 0;            // 支払基礎日数
    const TSyainRec *master = nullptr; // the employee's master in that period
};

// The days of the pay period ending on the closing day of `work` (the month end when the month
// has no such day): with closing day 20, from the 21st of the month before to the 20th.
int coveredDays(const YearMonth &work, int closing);

// 支払基礎日数 of a payment. Monthly pay (Keitai 1): the calendar days of the period the payment
// covers, less the absence days (KekkinNissu) when the pay was reduced for absence (a nonzero
// Kekkin item). Daily and hourly pay: days worked plus paid-leave days (SyukkinNissu +
// YukyuNissu), a part of a day counting as a day. Never more than the period's days.
int paymentBaseDays(const TSyainRec &m, const TKintaiRec &k, const TSikyuRec &s,
                    const YearMonth &work, int closing);

// Every employee's saved salary payments in pay-month order, from the yearly files given (the
// year asked for and, where they exist, the years around it). A payment of nothing counted for
// social insurance has no base days.
class PayHistory {
public:
    PayHistory(std::vector<YearData> years, int closing);
    // UniqueKeys in the order their employee first appears.
    const std::vector<std::string> &keys() const { return m_order; }
    const std::vector<Payment> &payments(const std::string &key) const;
    // The employee's slot and master in the latest saved period of `year` holding them.
    const Payment *latestIn(const std::string &key, int year) const;

private:
    std::vector<YearData> m_years;
    std::vector<std::string> m_order;
    std::map<std::string, std::vector<Payment>> m_payments;
};

// The day thresholds of one employee: 11 for a short-time worker at a 特定適用事業所, else 17;
// the 15-day fallback of the 定時決定 for part-timers (short-time workers elsewhere, and those
// paid by the day or hour).
struct DayRule {
    int threshold = 17;
    bool partTimeFallback = false;
    bool shortTimeWorker = false; // the 11-day rule applies
};
DayRule dayRule(const TSyainRec &m, const InsuredInfo &info, const InsuranceOffice &office);

// The retirement date of a master (TaiYMD holds an era year, month and day), read against the
// Gregorian year of its file; nullopt when not retired or unreadable.
std::optional<Date> retirementDate(const TSyainRec &m, int fileYear);

// Health and pension grade numbers of an amount, with the virtual band beyond each end of the
// tables that the exceptions of the 随時改定 use (grade 0 below, count + 1 above). The pension
// scale is that of a premium month, under its cap.
class GradeScale {
public:
    GradeScale(const GradeTable &grades, bool pension, const YearMonth &premiumMonth);
    int lowest() const { return 1; }
    int highest() const { return m_top - m_bottom + 1; }
    // The grade of an amount, 1..highest().
    int gradeOf(std::int64_t amount) const;
    // The same, 0 below the lower virtual bound and highest()+1 from the upper one.
    int virtualGradeOf(std::int64_t amount) const;
    // The virtual bounds: the lowest grade's lower bound when it is open (the next band's width
    // below its upper bound), the highest grade's lower bound plus the width of the band below.
    std::int64_t lowerBound() const { return m_lowerBound; }
    std::int64_t upperBound() const { return m_upperBound; }
    // Health grade (row of the grade table) of a grade of this scale, and back.
    int row(int grade) const { return grade + m_bottom - 1; }
    int gradeOfRow(int row) const;
    std::int64_t standard(int grade) const;

private:
    const GradeTable &m_grades;
    bool m_pension;
    int m_bottom = 1, m_top = 1;
    std::int64_t m_lowerBound = 0, m_upperBound = 0;
};

struct DeterminationMonth {
    YearMonth month;      // pay month
    std::int64_t pay = 0; // SyahoSantei
    int days = 0;
    bool counted = false;
};

// 定時決定 of one employee.
struct SanteiEntry {
    std::string key;
    int slot = 0;
    const TSyainRec *master = nullptr;
    std::vector<DeterminationMonth> months; // the payments of April, May and June found
    std::int64_t average = 0;               // 0 when no month counted
    int healthGrade = 0, pensionGrade = 0;  // pension in the pension numbering
    std::int64_t healthStandard = 0, pensionStandard = 0;
    int previousHealthGrade = 0, previousPensionGrade = 0;
    std::int64_t previousHealthStandard = 0, previousPensionStandard = 0;
    std::optional<std::string> excluded; // reason, UTF-8
    std::string note;                    // e.g. no month counted: the previous standard kept
    DayRule rule;
    bool fallback15 = false; // the 15-day rule was used
    // The change of fixed pay paid in April to June, for the 昇（降）給 fields: pay month and 1
    // (raise) or 2 (cut); month 0 when none.
    YearMonth raiseMonth;
    int raiseKind = 0;
    YearMonth previousEffective; // when the grade before began, where the history shows it
};

// 随時改定 candidate: one change of fixed pay of one employee.
struct GetsuhenEntry {
    std::string key;
    int slot = 0;
    const TSyainRec *master = nullptr;
    YearMonth changeMonth;                  // pay month of the first payment of the new fixed pay
    std::vector<DeterminationMonth> months; // the payments from the change, at most three
    std::int64_t average = 0;
    int healthGrade = 0, pensionGrade = 0;
    int previousHealthGrade = 0, previousPensionGrade = 0;
    std::int64_t healthStandard = 0, pensionStandard = 0;
    std::int64_t previousHealthStandard = 0, previousPensionStandard = 0;
    bool healthRevise = false, pensionRevise = false;
    bool revise() const { return healthRevise || pensionRevise; }
    YearMonth effective; // premium month of the fourth month
    int direction = 0;   // +1 raise, -1 cut, 0 neither (a change of pay form)
    std::string reason;  // UTF-8
    DayRule rule;
    YearMonth previousEffective; // when the current grade began, where the history shows it
};

// The determinations of `year`. `history` holds that year's file and, for the 随時改定, the
// years around it; `info` the company database's data by UniqueKey.
struct DeterminationInput {
    const PayHistory &history;
    const GradeTable &grades;
    InsuranceOffice office;
    std::map<std::string, InsuredInfo> info;
};

// The 随時改定 candidates whose change was paid in `year` (pay months January to December),
// revised and just missed alike, each with its reason.
std::vector<GetsuhenEntry> getsuhenCandidates(const DeterminationInput &in, int year);

// The 定時決定 of everyone insured on 1 July of `year`, with the excluded and why.
std::vector<SanteiEntry> santeiDetermination(const DeterminationInput &in, int year);

// 賞与支払届 of one bonus: per insured employee, the bonus and its standard amounts.
struct BonusEntry {
    int slot = 0;
    std::string key;
    TSyainRec master{};
    std::int64_t bonus = 0;           // KazeiTotal
    std::int64_t standard = 0;        // floored to 1,000
    std::int64_t healthStandard = 0;  // after the fiscal year's cap
    std::int64_t pensionStandard = 0; // after the month's cap
    Date payDate;
    int firstDayOfMonth = 0; // day of an earlier bonus of the same month, 0 none
};
// The bonus period k (13..15) of the yearly file `curFile` in Gregorian `year`, as saved, with
// the caps of the statutory rates `law`. An error when the period was never saved, its pay date
// is not set or the caps are not known.
Result<std::vector<BonusEntry>> bonusReport(const std::string &curFile, int year, int k,
                                            const StatutoryRates *law);

} // namespace orv
