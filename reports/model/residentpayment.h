#pragma once

// The month's resident-tax payment by municipality (住民税納付一覧表): for each municipality that
// levies the employees' resident tax, its code, name and 指定番号 (the employer's number there),
// the employees the run deducted tax from and the amount, from what the run deducted (the
// resident-tax list's figures). Printed and written as CSV; the banks' payment files differ by
// bank and are not made.

#include "core/records/payimage.h"
#include "core/util/status.h"
#include "reports/model/ledgertable.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace orv::reports
{

inline constexpr const char kResidentPaymentTitle[] = "住民税納付一覧表";

struct MunicipalityInfo {
    std::string name;
    std::string designation; // 指定番号, may be empty
};

struct ResidentPaymentEntry {
    std::string code;        // 全国地方公共団体コード; empty: employees without one
    std::string name;        // the municipality's name, else the employees' 市町村 text
    std::string designation;
    int count = 0;           // 給与分: the employees the run deducted tax from
    std::int64_t amount = 0;
    int retirementCount = 0; // 退職所得分: the 退職金 paid in the month
    std::int64_t retirementAmount = 0;
};

struct ResidentPaymentList {
    int levyYear = 0;                          // the June–May year the tax is levied for
    std::vector<ResidentPaymentEntry> entries; // by code; the entry without a code last
    int count = 0;
    std::int64_t total = 0;
    int retirementCount = 0;
    std::int64_t retirementTotal = 0;
    // 納期の特例: the pay months the list sums ("2026-06～2026-11") and the payment's due date
    // ("2026-12-10"); empty for a single run's list.
    std::string months;
    std::string due;
};

// The resident tax withheld from a 退職金 paid in the month, for the municipality of the
// employee's address on 1 January of the year of payment (its code of that levying year).
struct RetirementResidentTax {
    std::string key;     // UniqueKey
    std::string code;    // empty: no code stored
    std::string place;   // the employee's 市町村 text, for a code not in the table
    std::int64_t municipal = 0, prefectural = 0;
};

// The levying year a salary run of `payYear`'s file, period `kikanNo` (the month) belongs to:
// June to December of that year, January to May the year before.
int residentLevyYear(int payYear, int kikanNo);

// The list of the salary run in `img`: every employee in use, not retired, whose run deducted
// resident tax (Koujo Juumin not 0), under the municipality code `codeOf` gives for the
// employee's UniqueKey (empty: none). A bonus run is refused with kResidentTaxSalaryOnly.
// `retirements`, the 退職金 paid in the run's pay month, are added as each municipality's
// 退職所得分 (a payment of no resident tax counts nowhere).
Result<ResidentPaymentList>
buildResidentPaymentList(const PayImage &img, int levyYear,
                         const std::map<std::string, std::string> &codeOf,
                         const std::map<std::string, MunicipalityInfo> &municipalities,
                         const std::vector<RetirementResidentTax> &retirements = {});

// The list of several salary runs (納期の特例: the runs paid June to November, or December to
// May): each employee counted once per municipality, the amounts added.
Result<ResidentPaymentList>
buildResidentPaymentList(const std::vector<const PayImage *> &runs, int levyYear,
                         const std::map<std::string, std::string> &codeOf,
                         const std::map<std::string, MunicipalityInfo> &municipalities,
                         const std::vector<RetirementResidentTax> &retirements = {});

// The CSV lines (UTF-8; the caller converts): 市町村コード,市町村名,指定番号,人数,金額, one line
// per entry, then 合計; where a 退職金 was paid 退職所得分人数,退職所得分金額 after 金額; with 納期の特例
// a last line 納入対象,MONTHS,納期限,DUE.
std::vector<std::vector<LedgerCell>> residentPaymentRows(const ResidentPaymentList &list);

} // namespace orv::reports
