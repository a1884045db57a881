#pragma once

// Employees' bank accounts and the company's transfer settings, as the company database keeps
// them, with the checks every entry path (the editor, the CSV import, the command line) shares.

#include "core/util/status.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orv
{

// 預金種目 of an employee's account: 1 普通, 2 当座, 4 貯蓄.
bool isAccountType(int type);
// 預金種目 of the company's account in the header: 1 普通 or 2 当座 (the only kinds a payroll
// account is held as; the header's 9 その他 is not offered).
bool isCompanyAccountType(int type);
// "普通", "当座", "貯蓄", "その他"; empty for anything else.
std::string accountTypeName(int type);

struct BankAccount {
    std::string bank;   // 4 digits
    std::string branch; // 3 digits
    int type = 1;
    std::string number; // 7 digits
    std::string holder; // 名義カナ, full-width katakana as entered (UTF-8)
    // The first account: a fixed amount, the rest going to the second; nullopt "all". The
    // second account always takes the rest.
    std::optional<std::int64_t> fixed;
};

// An employee's accounts in rank order (1, then 2), at most two.
using EmployeeAccounts = std::vector<BankAccount>;
// By UniqueKey.
using AccountBook = std::map<std::string, EmployeeAccounts>;

// One account's fields; the message names the field (銀行コード, 支店コード, 預金種目, 口座番号,
// 名義カナ, 固定額) and what is wrong with it. The holder must convert to bank characters and fit
// the file's 30 places.
Status checkAccount(const BankAccount &a);
// The accounts of one employee: one or two, a fixed amount only on the first and only with a
// second to take the rest, the second only after a first with a fixed amount.
Status checkAccounts(const EmployeeAccounts &accounts);

struct TransferSettings {
    std::string code;   // 委託者コード, 10 digits (bank-assigned)
    std::string name;   // 委託者名, kana (UTF-8), 40 places in the file
    std::string bank;   // the company's bank, branch, account type and number
    std::string branch;
    int type = 1;
    std::string number;
    bool crlf = false; // the bank wants CR LF after each record
    bool sogo = false; // the bank contract is 総合振込: the file is 種別 21 with its own records
};

// Each field; the message names it ("委託者コード", "委託者名", "銀行コード", …).
Status checkTransferSettings(const TransferSettings &s);
// 7 digits, not all zeros; the message names the field (口座番号).
Status checkAccountNumber(const std::string &number);

} // namespace orv
