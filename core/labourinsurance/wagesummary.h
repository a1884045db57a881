#pragma once

// The 賃金集計表 of one insurance year (April to March) from the saved runs: per month and per
// category the wages that count for 労災 and for 雇用, the bonuses by pay date, the totals and
// the headcounts the return asks. Monthly pay belongs to the month of its closing day (賃金締切
// 日), so a March closing paid in April is last year's; a bonus belongs to the month it is paid.
// The stored figures of saved runs are summed, nothing is recomputed; a run that is missing is
// named, never read as zero. 退職金 are not pay of a run, so they never enter.

#include "core/report/yearsnapshot.h"
#include "core/util/dates.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv::labour {

// How an employee's pay is counted on the return.
enum class Category {
    Regular,       // 常用労働者 (and insured part-timers)
    OfficerWorker, // 役員で労働者扱いの人: the worker part of the pay
    Casual,        // 臨時労働者: part-timers who are not insured
    Excluded,      // not a worker: an officer without worker status, the owner's family
};
const char *categoryName(Category c); // "Regular", "OfficerWorker", "Casual", "Excluded"
std::optional<Category> parseCategory(std::string_view name);
const char *categoryCaption(Category c); // 常用 / 役員で労働者扱い / 臨時 / 対象外

// The columns of the 集計表.
enum Column {
    RosaiRegular,  // 労災: 常用労働者
    RosaiOfficer,  // 労災: 役員で労働者扱いの人
    RosaiCasual,   // 労災: 臨時労働者
    KoyouInsured,  // 雇用: 被保険者
    KoyouOfficer,  // 雇用: 役員で労働者扱いの人
    kColumns
};
using Amounts = std::array<std::int64_t, kColumns>;
using Heads = std::array<int, kColumns>;

// An employee's stored choice.
struct EmployeeChoice {
    Category category = Category::Regular;
    std::optional<std::int64_t> workerPart; // OfficerWorker: yen of each month's pay that is
                                            // worker pay; nullopt all but the 役員報酬 item
};

// What of a run's pay is not wages: pay item 2 when the run's item list names it 役員報酬, and
// the allowances that are paid free of tax other than commuting pay (travel expenses, gifts on
// occasions).
struct WageItems {
    // [0 salary, 1 bonus][pay form 1..3]: pay item 2 is 役員報酬.
    std::array<std::array<bool, 4>, 2> officerPay{};
    std::vector<int> notWages;           // pay item numbers (4..6, 13..15)
    std::vector<std::string> notWageNames; // their names, for the note
};

struct SummaryRow {
    std::string label;        // "2026年4月", "賞与 2026-07-10"
    YearMonth month;          // the closing (or pay) month
    bool bonus = false;
    int fileYear = 0, period = 0;
    Date closing;             // salary: the closing day; bonus: zeros
    Date payDate;
    bool saved = false;       // false: the run is missing and counts nothing
    Amounts wages{};
    Heads heads{};            // people paid in the run, by column (salary rows)
};

struct EmployeeLine {
    std::string key;
    std::string name; // UTF-8
    int slot = 0;     // in the latest run of the year holding the employee
    Category category = Category::Regular;
    bool stored = false;      // the category was chosen (else derived)
    std::optional<std::int64_t> workerPart;
    bool officer = false;     // class 役員
    bool insured = false;     // insured for employment insurance in the latest run
    Amounts wages{};
    std::int64_t excluded = 0; // pay of the runs that is not counted (役員報酬, items, category)
};

struct Summary {
    int fiscal = 0;
    int closing = 31;
    std::vector<SummaryRow> rows; // April..March, then the bonuses by pay date
    Amounts totals{};
    std::int64_t rosai = 0, koyou = 0;         // the two wage totals, yen
    std::int64_t rosaiBase = 0, koyouBase = 0; // below 1,000 yen dropped
    int averageWorkers = 0;  // Σ monthly 労災 headcounts ÷ 12, truncated
    int averageInsured = 0;  // Σ monthly 被保険者 (and insured officers) ÷ 12, truncated
    std::vector<EmployeeLine> employees; // by slot
    std::vector<std::string> warnings;   // missing files and runs: the totals are incomplete
    std::vector<std::string> notes;      // how pay was assigned and what was left out
    bool complete() const { return warnings.empty(); }
};

struct SummaryInput {
    int fiscal = 0;
    int closing = 31; // 1..31; 31 (or beyond a month's end) the month end
    // The yearly files of `fiscal` (April..December) and fiscal + 1 (January..March); either may
    // be null (missing).
    std::shared_ptr<const YearSnapshot> first, second;
    std::string firstName, secondName;
    WageItems items;
    std::map<std::string, EmployeeChoice> choices; // by UniqueKey
};

// The category an employee has without a stored choice: an officer (class 役員) insured for
// employment insurance works as a worker, one who is not is left out; anyone else insured is
// 常用, anyone not insured 臨時.
Category defaultCategory(bool officer, bool insured);

Summary summarize(const SummaryInput &in);

// Drops the part below 1,000 yen.
inline std::int64_t dropBelowThousand(std::int64_t yen) { return yen / 1000 * 1000; }

} // namespace orv::labour
