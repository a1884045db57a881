#pragma once

// Settling the year-end difference: in the last pay of the year (deduction item 23, 年調過不足)
// or separately, outside any run. What orvane2-cli's `yearend settle` and the year-end list
// window both do: choose who is settled in the run and who is refused (with the reason), put
// the differences into the run and compute it, and save the run and the settlement records
// together. Plain C++, no Qt.

#include "core/calc/calc.h"
#include "core/options/option.h"
#include "core/options/slipitems.h"
#include "core/records/payimage.h"
#include "core/syslog/syslog.h"
#include "core/yearend/rules.h"
#include "core/yearend/yearfigures.h"
#include "core/util/status.h"
#include "session/companyplace.h"
#include "settings/companydb/companydb.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orv {

class Session;
class SingleInstanceLock;

// The refusal of a closed run.
inline constexpr char kSettleClosedRefused[] = "締め済みの期間は変更できません。";
// The refusal of settling the period open in the main window while it has unsaved changes.
inline constexpr char kSettleUnsavedRefused[] =
    "データが変更されています。保存してから精算してください。";
// The methods as the list and the command's output name them.
inline constexpr char kSettleMethodNormal[] = "省略しない";
inline constexpr char kSettleMethodOmit[] = "省略する";


struct SettleRequest {
    int year = 0;
    int period = 0;        // the run, 1..15 (0 with `separate`)
    bool omit = false;     // 省略する: the run's own tax is not computed for those settled
    bool separate = false; // outside any run (paid in cash)
    std::string onlyKey;   // one employee; "" everybody
    // The clerk confirms that those missing from the year's later salary runs without a leaving
    // date are still employed: they are settled; without it they are refused, named.
    bool confirmMissing = false;
};

// One employee of the run (or, separately, of the year) and what is settled for them.
struct SettleLine {
    int slot = 0;
    std::string UniqueKey, Simei;
    bool settled = false;
    std::string reason; // why not
    // Settled in a run:
    std::int64_t annualTax = 0, taxWithheld = 0;
    std::int64_t difference = 0; // positive: shortfall collected; negative: refund
    std::int64_t runTax = 0, setAgainstRunTax = 0, refunded = 0, collected = 0, netPay = 0;
};

// Why a settlement cannot be made. `messages` are one line each (several for a calculation
// that overflowed); `own` says they are the settlement's own words (the command line names the
// command before them) rather than a file's, the database's or the calculation's.
struct SettleFault {
    std::vector<std::string> messages;
    bool own = true;
    std::string text() const; // the lines joined by "\n"
};

// What a settlement will do, shown before it is saved.
struct SettlementPlan {
    SettleRequest request;
    bool listPlaced = false; // 年調過不足 is added to the deduction list with the save
    std::vector<SettleLine> employees;
    std::int64_t refunds = 0, shortfalls = 0; // both positive
    std::int64_t runTaxWithheld = 0;          // the run's tax of everybody in it

    // What saving writes.
    std::string yearFile;
    std::unique_ptr<PayImage> image; // the run as settled (null when separate)
    std::vector<companydb::Settlement> records;
    std::vector<std::string> dropped; // settled in this run before and no longer
    SlipKind kind = SlipKind::Kyuyo;
    TOption opt;
    SlipItems storedItems;

    int settledCount() const;
};

// The outcome of planning or saving: the plan, or the fault.
struct SettleResult {
    std::optional<SettlementPlan> plan;
    SettleFault fault;
    explicit operator bool() const { return plan.has_value(); }
};

// Works out the settlement from the saved periods, the company database and the settings, and
// writes nothing: loads the year's rules and yearly files, or takes them loaded.
SettleResult planSettlement(const CompanyPlace &place, const companydb::Database &db,
                            const SettleRequest &request);
SettleResult planSettlement(const CompanyPlace &place, const companydb::Database &db,
                            const yearend::Rules &rules, const yearend::YearFiles &files,
                            const SettleRequest &request);

// Writes a plan: the deduction list (when 年調過不足 was added), the settlement records and the
// run, as one: the records are committed only when the run is saved. `db` is open for writing.
Status saveSettlement(const CompanyPlace &place, companydb::Database &db,
                      const SettlementPlan &plan);
// The system log's line of a saved settlement: the year, the run and method (or 別途精算) and
// how many were settled; nothing when nobody's settlement changed.
Status logSettlement(const CompanyPlace &place, const SettlementPlan &plan, const LogTime &now);

// The saved runs of the year's file paid in the year, in pay-date order (what a settlement can
// go into), and the one a year is normally settled in: the last of them (the December salary
// or the winter bonus, whichever is paid last); 0 when none is saved.
std::vector<yearend::Run> savedRunsOfYear(const std::string &dataDir, int year);
int lastRunOfYear(const std::string &dataDir, int year);

// For the windows: plans through the session's company, refusing the period open in the main
// window while it has unsaved changes (nothing the user typed is lost or overwritten).
SettleResult planSettlement(const Session &session, const SettleRequest &request);
// Plans again under the writers' lock and saves; the period open in the main window, when it is
// the run, is then the saved one (its slip items too). Returns the plan as saved (with a fault
// only when the system log's line could not be written after the save).
SettleResult settle(Session &session, const SettleRequest &request);

} // namespace orv
