#pragma once

// The salary and bonus calculations. They change only the image in memory; the bonus
// calculation also reads the saved yearly files for the previous month and earlier bonuses.
// Amounts are whole yen; sums are formed in 64 bits and a result that does not fit its Int32
// field is reported, leaving the employee's records as they were.

#include "core/calc/leavepremiums.h"
#include "core/calc/trace.h"
#include "core/options/option.h"
#include "core/options/slipitems.h"
#include "core/records/payimage.h"
#include "core/tables/tableset.h"
#include "core/util/status.h"
#include "core/yearfile/yearfile.h"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orv {

// The saved periods the bonus calculation looks up (the previous month's salary, the fiscal
// year's earlier bonuses), each read from disk once and kept while the object lives: one run
// over all slots reads every period it needs a single time.
struct BonusCaps;

struct PreviousMonthPay {
    bool known = false;      // false: a run that may pay it is not saved or its file is missing
    std::int64_t syahoGo = 0; // the employee's pay after social insurance, over the runs found
    int month = 0;            // the calendar month looked at (1..12)
    std::string runs;         // the runs read ("5月分", "前年12月分"), or when unknown the run
                              // that is missing ("前年12月分（作成されていません）")
};

class SavedPeriods {
public:
    // The period as saved; nullptr when the file or the period cannot be read.
    const PayImage *period(const std::string &file, int period);
    // The period as the file stores it (slot i at index i - 1), without building an image;
    // nullptr when it cannot be read.
    const StoredPeriod *stored(const std::string &file, int period);
    // The slot (1..kSlots) of the employee with uniqueKey in the saved period, the first one
    // when several hold it; 0 when none does or the period cannot be read.
    int slotOf(const std::string &file, int period, std::string_view uniqueKey);
    // The file's header; nullptr when it cannot be read.
    const THeadRec *head(const std::string &file);
    // PrevYearFile of file, worked out once.
    const std::string &previousYearFile(const std::string &file);

    // The runs previousMonthPay found for a bonus, kept for the run's next slot: the same for
    // every employee, whose pay is then added from the runs counted.
    struct PaidRuns {
        std::string curFile;
        int payMonth = 0;
        int sikyuKbn = 0;
        PreviousMonthPay pay;                                 // syahoGo 0
        std::vector<std::pair<std::string, int>> counted; // (file, period) paid in the month
    };
    std::optional<PaidRuns> paidRuns;

private:
    struct Saved {
        std::string file;
        int period = 0;
        std::unique_ptr<StoredPeriod> data; // null: not readable
        std::unique_ptr<PayImage> img;      // built when asked for
        // UniqueKey -> the first slot holding it; the keys view the stored records.
        std::unordered_map<std::string_view, int> keySlots;
    };
    Saved &load(const std::string &file, int period);

    // A run looks at a handful of periods: a list is searched faster than a tree of paths.
    std::vector<std::unique_ptr<Saved>> m_periods;
    std::map<std::string, std::optional<THeadRec>> m_heads;
    std::map<std::string, std::string> m_previousYearFiles;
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
    // The withholding tables of the year the period's pay is paid in, where that is not the
    // file's year (a December salary paid in January); used when its year is that year.
    const TableSet *payYearTables = nullptr;
    // Found once by ZenKeisan for all slots of its run (the same for each); null: found at
    // each call.
    const TableSet *runTaxTables = nullptr;
    const BonusCaps *runBonusCaps = nullptr;
    // The company's leaves and resident-tax amounts; null: none recorded (premiums and resident
    // tax as the employee's record has them).
    const CompanyCalcData *company = nullptr;
};

// The year whose withholding tables apply to the period of `img` in the yearly file of
// fileYear: the year its pay is paid in. A December salary paid in the following month
// (SikyuKbn 1) takes the next year's; a bonus is paid in its file's year.
int withholdingYear(const PayImage &img, int fileYear);

// The withholding tables of the period: of its pay year (withholdingYear of the open file's
// year), payYearTables or tables, whichever is that year's. A set loaded for no year in
// particular (TableSet::loadFolder) or a file whose name gives no year takes tables. An error
// names the year when neither set is that year's: the figures would come from another year.
Result<const TableSet *> withholdingTables(const PayImage &img, const CalcContext &ctx);

ItemUse itemUse(const CalcContext &ctx, int keitai);

// One salary period's employee slot a. An error names the employee and the item that overflowed.
Status KyuyoKeisan(PayImage &img, int a, const CalcContext &ctx);

// The salary paid in the month before a bonus's pay month (前月中に支払った給与): the salary runs
// whose pay date falls in that month, each by its own SikyuKbn (period m is paid in month m, or
// in month m + 1 with SikyuKbn 1), so that month's run or the one before it, in the bonus's
// file or, for a bonus paid in January or February, the previous year's file.
// For a bonus paid in payMonth (1..12; another value looks at December) of curFile. An
// employee absent from the runs that were paid is paid nothing (known, 0). sikyuKbn, the
// company's pay rule as the bonus period holds it, names the run that is missing when neither
// run is saved.
PreviousMonthPay previousMonthPay(const std::string &curFile, int payMonth, int sikyuKbn,
                                  std::string_view uniqueKey, SavedPeriods *saved = nullptr);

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
    // Set when the previous month's pay is not known (its run is not saved): no exception is
    // proposed and the tax is not computed; the notice says why (kPreviousPayUnknown…).
    std::string notice;
    bool ok() const { return exception == TaxException::None; }
};
Result<BonusResult> SyoyoKeisan(PayImage &img, int a, const CalcContext &ctx);

// The caps of the standard bonus amount for a bonus paid in a month, from the statutory rates.
struct BonusCaps {
    std::int64_t health = 0;  // per fiscal year, cumulative
    std::int64_t pension = 0; // per month, the month's bonuses added
};
// The caps in force for a bonus of the yearly file `curFile` paid in month `payMonth`; an error
// naming the statutory rates file when it is absent or has no caps for that month.
Result<BonusCaps> bonusCapsFor(const StatutoryRates *law, const std::string &curFile, int payMonth);

// The standard bonus amounts of this bonus, of taxable amount `kazei`: a month's standard bonus
// is the month's bonuses added, less the part below 1,000 yen; bonuses are taken in pay order
// (by pay date, on the same day the lower period first), each getting what its payment adds to
// the month's standard amount. Health insurance: after the fiscal year's cap on the standard
// amounts of the year so far. Welfare pension: after the month's cap.
std::int64_t SyoyoHyojunKen(const PayImage &img, const std::string &curFile, std::int64_t kazei,
                            std::string_view uniqueKey, const BonusCaps &caps,
                            SavedPeriods *saved = nullptr);
std::int64_t SyoyoHyojunNen(const PayImage &img, const std::string &curFile, std::int64_t kazei,
                            std::string_view uniqueKey, const BonusCaps &caps,
                            SavedPeriods *saved = nullptr);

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
    std::vector<std::string> notices;            // bonus: taxes not computed for want of the
                                                 // previous month's pay, one per employee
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
// The notice of a bonus whose previous month's pay is not known: "【name】" + this + the runs.
extern const char kPreviousPayUnknown[];
// The same notice as one line: "【name】前月（6月）に支払った給与が分からないため…（…）".
std::string previousPayUnknownNotice(const PayImage &img, int a, const PreviousMonthPay &p);

} // namespace orv
