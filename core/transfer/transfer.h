#pragma once

// A run's transfers: who is paid how much into which account, and who is left out. The 全銀
// transfer file and the transfer list (振込一覧表) are both written from this one table.

#include "core/options/slipitems.h"
#include "core/records/payimage.h"
#include "core/transfer/accounts.h"
#include "core/transfer/banktable.h"
#include "core/util/status.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orv
{

// 種別コード of the file: salary runs and bonus runs.
inline constexpr int kZenginSalary = 11;
inline constexpr int kZenginBonus = 12;
// A company whose bank contract is 総合振込 sends every run as one.
inline constexpr int kZenginSogo = 21;

struct TransferRow {
    int slot = 0;
    std::string key;  // UniqueKey
    std::string name; // Simei, UTF-8
    int rank = 1;     // 1 or 2
    BankAccount account;
    std::string bankName;   // from the bank table (UTF-8); empty when the code is not in it
    std::string branchName;
    std::int64_t amount = 0;
};

// Why an employee is not in the file.
enum class SkipReason { Cash, Retired, NoNetPay, NoAccount };
std::string skipReasonText(SkipReason r); // 現金支給, 退職者, 差引支給額が0円以下, 口座未登録

struct TransferSkip {
    int slot = 0;
    std::string name;
    SkipReason reason = SkipReason::Cash;
    std::int64_t netPay = 0;
};

struct TransferTable {
    int kind = kZenginSalary;
    std::vector<TransferRow> rows; // employees in the order given, an employee's accounts by rank
    std::vector<TransferSkip> skipped;
    std::int64_t total = 0;      // sum of the rows
    std::int64_t cashTotal = 0;  // net pay of the cash employees (paid in cash, not in the file)
    // Codes not in the bank table, one line each: warned about, never refused.
    std::vector<std::string> warnings;
};

// The transfers of the period in `img`. For each slot of `order` in use: a retired employee
// (IsRetired, whose pay the calculation clears) and a cash one (Genkin) are left out, as is a
// net pay of 0 or less and an employee without accounts. The net pay is SasihikiSikyu with the
// run's slip items, the slip's figure. With two accounts the first takes its fixed amount and the
// second the rest; a net pay not above the fixed amount goes wholly to the first. `banks` may be
// null (no names, no warnings).
TransferTable buildTransferTable(const PayImage &img, const SlipItems &items,
                                 const std::vector<int> &order, const AccountBook &accounts,
                                 const BankTable *banks);

// The 全銀 file: 給与振込 (種別 11, 賞与 12), or 総合振込 (21) when `settings.sogo`; a header
// record, a data record per row (their tails differ: 社員番号 and 所属コード then a dummy for
// 給与振込, 顧客コード, 振込指定区分 and 識別表示 for 総合振込),
// the trailer with the count and sum, the end record; each 120 bytes, followed by CR LF when
// `crlf`. Text in JIS X 0201 bytes (コード区分 0). `month`/`day`: 振込指定日. Every account and
// the settings are checked first; a fault is refused naming the employee (or 振込設定) and the
// field, and nothing is produced.
Result<std::string> zenginFile(const TransferTable &table, const TransferSettings &settings,
                               const BankTable *banks, int month, int day, bool crlf);

inline constexpr std::size_t kZenginRecord = 120;

} // namespace orv
