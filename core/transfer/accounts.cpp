/*
 * Validates employees' bank accounts and the company's transfer settings, each check returning the
 * first fault it finds as a Status. checkCodes (bank, branch and account number) is shared by
 * checkAccount and checkTransferSettings. checkKana converts a name to bank characters so that its
 * places can be counted. checkAccounts runs checkAccount on each account and then applies the
 * rules that link the two. Every message from checkAccount begins with its field's name, and the
 * CSV reader matches that prefix to pick a column.
 */
#include "core/transfer/accounts.h"

#include "core/transfer/banktable.h"
#include "core/transfer/zenginkana.h"

namespace orv
{
namespace
{

// The places of a name field in the file.
constexpr std::size_t kHolderPlaces = 30;
constexpr std::size_t kClientNamePlaces = 40;

Status checkCodes(const std::string &bank, const std::string &branch, const std::string &number)
{
    if (!isDigits(bank, 4))
        return Status::error("銀行コード「" + bank + "」は4桁の数字ではありません。");
    if (!isDigits(branch, 3))
        return Status::error("支店コード「" + branch + "」は3桁の数字ではありません。");
    return checkAccountNumber(number);
}

// The limit is checked on the converted text's size, not on the UTF-8 input as entered.
Status checkKana(const std::string &field, const std::string &text, std::size_t places)
{
    if (text.empty())
        return Status::error(field + "がありません。");
    auto kana = zenginKana(text);
    if (!kana)
        return Status::error(field + ": " + kana.message());
    if (kana->size() > places)
        return Status::error(field + "は半角" + std::to_string(places) + "文字までです（" +
                             std::to_string(kana->size()) + "文字）。");
    return Status::ok();
}

} // namespace

Status checkAccountNumber(const std::string &number)
{
    if (!isDigits(number, 7))
        return Status::error("口座番号「" + number + "」は7桁の数字ではありません。");
    // No bank numbers an account 0000000: a zero-filled number is a blank one.
    if (number == "0000000")
        return Status::error("口座番号「" + number + "」は口座番号になりません。");
    return Status::ok();
}

// Employee accounts allow 4 (貯蓄), but the company's account allows only 1 and 2. Type 9 has a name
// in accountTypeName yet passes neither check.
bool isAccountType(int type) { return type == 1 || type == 2 || type == 4; }
bool isCompanyAccountType(int type) { return type == 1 || type == 2; }

std::string accountTypeName(int type)
{
    switch (type) {
    case 1:
        return "普通";
    case 2:
        return "当座";
    case 4:
        return "貯蓄";
    case 9:
        return "その他";
    default:
        return {};
    }
}

Status checkAccount(const BankAccount &a)
{
    if (Status s = checkCodes(a.bank, a.branch, a.number); !s)
        return s;
    if (!isAccountType(a.type))
        return Status::error("預金種目「" + std::to_string(a.type) +
                             "」は1（普通）、2（当座）、4（貯蓄）のどれでもありません。");
    if (Status s = checkKana("名義カナ", a.holder, kHolderPlaces); !s)
        return s;
    // 9999999999 is the largest ten-digit amount. Zero and negative amounts are refused because
    // nullopt already stands for "all".
    if (a.fixed && (*a.fixed <= 0 || *a.fixed > 9999999999))
        return Status::error("固定額「" + std::to_string(*a.fixed) + "」は1〜9999999999円です。");
    return Status::ok();
}

Status checkAccounts(const EmployeeAccounts &accounts)
{
    if (accounts.empty() || accounts.size() > 2)
        return Status::error("口座は1つか2つです。");
    // Each account's message is prefixed with its place, so a fault in the second account reads
    // "口座2: ...".
    for (std::size_t k = 0; k < accounts.size(); ++k)
        if (Status s = checkAccount(accounts[k]); !s)
            return Status::error("口座" + std::to_string(k + 1) + ": " + s.message());
    // Together these three rules leave only two valid shapes: one account with no fixed amount, or
    // two accounts with a fixed amount on the first only.
    if (accounts.size() == 2 && !accounts[0].fixed)
        return Status::error("口座2: 口座1が全額のため使われません（口座1に固定額が要ります）。");
    if (accounts.size() == 1 && accounts[0].fixed)
        return Status::error("口座1: 固定額の残りを受ける口座2がありません。");
    if (accounts.size() == 2 && accounts[1].fixed)
        return Status::error("口座2: 固定額は口座1だけに付けます（口座2は残り全部）。");
    return Status::ok();
}

Status checkTransferSettings(const TransferSettings &s)
{
    if (!isDigits(s.code, 10))
        return Status::error("委託者コード「" + s.code + "」は10桁の数字ではありません。");
    if (Status k = checkKana("委託者名", s.name, kClientNamePlaces); !k)
        return k;
    if (Status c = checkCodes(s.bank, s.branch, s.number); !c)
        return c;
    if (!isCompanyAccountType(s.type))
        return Status::error("預金種目「" + std::to_string(s.type) +
                             "」は1（普通）か2（当座）です。");
    return Status::ok();
}

} // namespace orv
