#pragma once

// The salary and bonus calculations. They change only the image in memory; the bonus
// calculation also reads the saved yearly files for the previous month and earlier bonuses.
// Amounts are whole yen; sums are formed in 64 bits and a result that does not fit its Int32
// field is reported, leaving the employee's records as they were.

#include "core/calc/trace.h"
#include "core/options/option.h"
#include "core/options/slipitems.h"
#include "core/records/payimage.h"
#include "core/tables/tableset.h"
#include "core/util/status.h"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orv {

// The saved periods the bonus calculation looks up (the previous month's salary, the fiscal
// year's earlier bonuses), each read from disk once and kept while the object lives: one run
// over all slots reads every period it needs a single time.
class SavedPeriods {
public:
    // The period as saved; nullptr when the file or the period cannot be read.
    const PayImage *period(const std::string &file, int period);
    // The file's header; nullptr when it cannot be read.
    const THeadRec *head(const std::string &file);

private:
    std::map<std::pair<std::string, int>, std::unique_ptr<PayImage>> m_periods;
    std::map<std::string, std::optional<THeadRec>> m_heads;
};

// Which items exist for a pay form: pay items 1..17, deduction items 1..15, other items 1..3.
struct ItemUse {
    std::array<bool, 31> pay{};
    std::array<bool, 26> deduct{};
    std::array<bool, 4> sonota{};
};

// What a calculation works with besides the image.
struct CalcContext {
    const TOption &opt;     // SysOption, with the rounding of the period's kind
    const SlipItems &items; // slip item lists of the period's kind, derived
    const TableSet &tables; // the tables of the open file's year
    std::string curFile;    // the open yearly file (bonus look-ups read it and the year before)
    bool keisanStop = false; // old data: nothing is computed
    SavedPeriods *saved = nullptr; // look-ups kept for a run; each call reads afresh without
    // The working of KyuyoKeisan or SyoyoKeisan for its slot is appended here; null: none is
    // recorded (the figures are the same either way).
    CalcTrace *trace = nullptr;
    // The items of pay forms 1..3 found once for a run; null: found at each call.
    const std::array<ItemUse, 4> *itemUses = nullptr;
};

ItemUse itemUse(const CalcContext &ctx, int keitai);

// One salary period's employee slot a. An error names the employee and the item that overflowed.
Status KyuyoKeisan(PayImage &img, int a, const CalcContext &ctx);

// Why the bonus tax could not be computed.
enum class TaxException {
    None = 0,
    NoPreviousPay = 1, // no salary was paid in the previous month
    OverTenTimes = 2,  // the bonus after social insurance exceeds ten times the previous pay
};
struct BonusResult {
    TaxException exception = TaxException::None;
    // With an exception: the tax by the monthly table as the law computes it for these cases,
    // which the user may accept or overwrite (the bonus tax itself stays 0 until then).
    std::int64_t proposed = 0;
    std::int64_t previousPay = 0; // the previous month's pay after social insurance used
    bool ok() const { return exception == TaxException::None; }
};
Result<BonusResult> SyoyoKeisan(PayImage &img, int a, const CalcContext &ctx);

// Pay after social insurance of the employee in salary month m as saved on disk (month 0 or
// less: December of the previous year's file); 0 when not found.
std::int64_t ZengetuSyahoGo(const std::string &curFile, int m, std::string_view uniqueKey,
                            SavedPeriods *saved = nullptr);
// Health-insurance standard bonus of this bonus after the fiscal-year cap of 5,730,000 yen.
std::int64_t SyoyoHyojunKen(const PayImage &img, const std::string &curFile, std::int64_t b,
                            std::string_view uniqueKey, SavedPeriods *saved = nullptr);
// Pension standard bonus of this bonus after the monthly cap of 1,500,000 yen: the saved bonuses
// of the same file paid earlier in the same month (on the same day, a lower period) come first.
std::int64_t SyoyoHyojunNen(const PayImage &img, const std::string &curFile, std::int64_t b,
                            std::string_view uniqueKey, SavedPeriods *saved = nullptr);

// 差引支給額: pay total plus the other items in use for the pay form, less the deduction total.
std::int64_t SasihikiSikyu(const PayImage &img, int a, const SlipItems &items);
// Which of the other items 1..3 it adds (index 0 unused).
std::array<bool, 4> sonotaInNetPay(const PayImage &img, int a, const SlipItems &items);

// Recomputation of all 90 slots.
struct ZenKeisanResult {
    std::array<bool, kSlots + 1> ZeiOk{};
    std::vector<int> exceptionSlots;             // bonus: slots whose tax was not computed
    std::vector<TaxException> exceptions;        // the reason, per entry of exceptionSlots
    std::vector<std::int64_t> proposed;          // the law's figure, per entry of exceptionSlots
    std::vector<std::string> errors;             // overflow reports, one per employee
};
ZenKeisanResult ZenKeisan(PayImage &img, const CalcContext &ctx);
// After the user agreed: switches the income tax of the exception slots to entry by hand;
// with enterProposed, each slot's tax becomes the proposed figure (the user may overwrite it).
void switchTaxToManual(PayImage &img, const ZenKeisanResult &r, bool enterProposed = false);
// The same for one slot after the detail screen's question.
void switchTaxToManual(PayImage &img, int a, const BonusResult &r, bool enterProposed);

// The texts of the bonus tax exception question.
extern const char kTaxExceptionWarning[];
extern const char kTaxExceptionAskAll[];
extern const char kTaxExceptionAskOne[];
extern const char kTaxSwitchedAll[];
extern const char kTaxSwitchedOne[];

} // namespace orv
