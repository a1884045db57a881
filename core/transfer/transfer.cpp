/*
 * Builds a run's transfer table from the pay image and writes it as a fixed-width 全銀 file.
 * buildTransferTable walks the given slot order once and puts each employee either among the
 * skipped or into one or two rows, summing totals and collecting one warning per missing bank or
 * branch code. zenginFile then checks the settings and each row before appending the header, data,
 * trailer and end records. The padding helpers append fixed-width fields to a record string, so a
 * record's length is the sum of its field widths. Bank kana come from the optional bank table and
 * are left blank without it.
 */
#include "core/transfer/transfer.h"

#include "core/calc/calc.h"
#include "core/transfer/zenginkana.h"
#include "core/util/sjis.h"

#include <set>

namespace orv
{
namespace
{

// An N field: right-aligned, zero-filled.
void putNumber(std::string &rec, std::int64_t value, std::size_t places)
{
    // Example: value 7 in 2 places gives "07". The fill count is places minus the digit count, so
    // callers keep values within their width: zenginFile checks an amount against 10 digits and
    // the sum against 12 before writing them.
    std::string digits = std::to_string(value);
    rec += std::string(places - digits.size(), '0') + digits;
}

// Pads a code already held as digit text, so its own leading zeros are kept as they are.
void putDigits(std::string &rec, const std::string &digits, std::size_t places)
{
    rec += std::string(places - digits.size(), '0') + digits;
}

// A C field: left-aligned, space-filled, cut to its places.
void putText(std::string &rec, const std::string &bytes, std::size_t places)
{
    // Example: "ABC" in 5 places gives "ABC  ", and a 45-byte name in 40 places keeps its first 40
    // bytes. Widths count bytes; zenginKana appends one byte per output character, so a cut falls
    // between characters.
    rec += bytes.substr(0, places);
    rec += std::string(places - std::min(places, bytes.size()), ' ');
}

// A bank or branch name from the table in bank characters; blank when the code is not in it or
// the table's kana has a character banks do not take.
std::string tableKana(const BankTable *banks, const std::string &bank, const std::string &branch)
{
    // A null table gives blank names so the file can still be written; an empty branch asks for
    // the bank's own kana.
    if (!banks)
        return {};
    const std::string *kana = nullptr;
    if (branch.empty()) {
        if (const Bank *b = banks->bank(bank))
            kana = &b->kana;
    } else if (const BankBranch *br = banks->branch(bank, branch)) {
        kana = &br->kana;
    }
    if (!kana)
        return {};
    // A table kana that zenginKana refuses is written as blanks rather than failing the file.
    auto k = zenginKana(*kana);
    return k ? *k : std::string();
}

} // namespace

std::string skipReasonText(SkipReason r)
{
    switch (r) {
    case SkipReason::Cash:
        return "現金支給";
    case SkipReason::Retired:
        return "退職者";
    case SkipReason::NoNetPay:
        return "差引支給額が0円以下";
    case SkipReason::NoAccount:
        return "口座未登録";
    }
    // A value outside the four reasons falls through to an empty text.
    return {};
}

TransferTable buildTransferTable(const PayImage &img, const SlipItems &items,
                                 const std::vector<int> &order, const AccountBook &accounts,
                                 const BankTable *banks)
{
    TransferTable t;
    // 種別 comes from the run; zenginFile writes 21 instead when the settings ask for 総合振込.
    t.kind = img.isBonus() ? kZenginBonus : kZenginSalary;
    // seen drops a slot repeated in order, so nobody is paid twice; warned keeps the bank-branch
    // pairs already reported, so a missing code shared by many employees gives one warning.
    std::set<int> seen;
    std::set<std::pair<std::string, std::string>> warned;
    for (int slot : order) {
        // Slots out of 1..kSlots, not in use or repeated are passed over without a skip entry.
        if (slot < 1 || slot > kSlots || !SlotInUse(img, slot) || !seen.insert(slot).second)
            continue;
        const TSyainRec &rec = img.Syain[slot];
        const std::string name = sjisToUtf8(trimView(rec.Simei.view()));
        const std::string key(trimView(rec.UniqueKey.view()));
        const std::int64_t net = SasihikiSikyu(img, slot, items);
        auto skip = [&](SkipReason r) { t.skipped.push_back({slot, name, r, net}); };
        // The order of the checks decides the reason shown: retired before cash before no net pay
        // before no account, so a retired cash employee is listed as 退職者.
        if (IsRetired(img, slot)) {
            skip(SkipReason::Retired);
            continue;
        }
        if (rec.Genkin) {
            skip(SkipReason::Cash);
            // Only cash skips add to cashTotal.
            t.cashTotal += net;
            continue;
        }
        if (net <= 0) {
            skip(SkipReason::NoNetPay);
            continue;
        }
        auto it = accounts.find(key);
        if (it == accounts.end() || it->second.empty()) {
            skip(SkipReason::NoAccount);
            continue;
        }
        const EmployeeAccounts &acc = it->second;
        // Example: net 300000 and two accounts, the first fixed at 100000: amounts 100000 and
        // 200000. With net 80000 the first takes 80000 and the second's 0 is skipped. With one
        // account or no fixed amount the first takes everything.
        std::int64_t first = net;
        if (acc.size() > 1 && acc[0].fixed && net > *acc[0].fixed)
            first = *acc[0].fixed;
        const std::int64_t amounts[2] = {first, net - first};
        // At most two accounts are used; rank is the position in the employee's list plus one.
        for (std::size_t k = 0; k < acc.size() && k < 2; ++k) {
            if (amounts[k] <= 0)
                continue;
            TransferRow row;
            row.slot = slot;
            row.key = key;
            row.name = name;
            row.rank = static_cast<int>(k) + 1;
            row.account = acc[k];
            row.amount = amounts[k];
            if (banks) {
                const Bank *b = banks->bank(acc[k].bank);
                const BankBranch *br = banks->branch(acc[k].bank, acc[k].branch);
                if (b)
                    row.bankName = b->name;
                if (br)
                    row.branchName = br->name;
                // A missing bank is reported by its bank code alone; a known bank with a missing
                // branch is reported as bank-branch.
                if ((!b || !br) && warned.insert({acc[k].bank, acc[k].branch}).second)
                    t.warnings.push_back(name + ": " +
                                         (b ? "支店コード " + acc[k].bank + "-" + acc[k].branch
                                            : "銀行コード " + acc[k].bank) +
                                         " は銀行支店表（" + banks->date() + "）にありません。");
            }
            // total counts only rows actually added, the same rows zenginFile writes.
            t.total += row.amount;
            t.rows.push_back(std::move(row));
        }
    }
    return t;
}

Result<std::string> zenginFile(const TransferTable &table, const TransferSettings &settings,
                               const BankTable *banks, int month, int day, bool crlf)
{
    // Settings and date are checked before any output, so an error produces no partial file.
    if (Status s = checkTransferSettings(settings); !s)
        return Status::error("振込設定: " + s.message());
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return Status::error("振込指定日が正しくありません。");
    const std::string end = crlf ? "\r\n" : "";
    std::string out;

    // With sogo the 種別 is 21 whatever the run's kind, and the data records take the 総合振込 tail.
    const bool sogo = settings.sogo;
    // Header widths: 1+2+1+10+40+2+2+4+15+3+15+1+7+17 = 120 bytes.
    std::string h = "1";
    putNumber(h, sogo ? kZenginSogo : table.kind, 2);
    h += "0"; // コード区分: JIS
    putDigits(h, settings.code, 10);
    putText(h, *zenginKana(settings.name), 40);
    putNumber(h, month, 2);
    putNumber(h, day, 2);
    putDigits(h, settings.bank, 4);
    putText(h, tableKana(banks, settings.bank, {}), 15);
    putDigits(h, settings.branch, 3);
    putText(h, tableKana(banks, settings.bank, settings.branch), 15);
    putNumber(h, settings.type, 1);
    putDigits(h, settings.number, 7);
    putText(h, {}, 17);
    out += h + end;

    std::int64_t sum = 0;
    for (const TransferRow &r : table.rows) {
        // One bad account refuses the whole file, naming the employee and the account's rank.
        if (Status s = checkAccount(r.account); !s)
            return Status::error(r.name + ": 口座" + std::to_string(r.rank) + ": " + s.message());
        if (r.amount <= 0 || r.amount > 9999999999)
            return Status::error(r.name + ": 振込金額 " + std::to_string(r.amount) +
                                 " 円は書けません。");
        // Data record: 91 bytes up to 新規コード plus a 29-byte tail in either branch (10+10+1+1+7 or
        // 10+10+9), 120 in all.
        std::string d = "2";
        putDigits(d, r.account.bank, 4);
        putText(d, tableKana(banks, r.account.bank, {}), 15);
        putDigits(d, r.account.branch, 3);
        putText(d, tableKana(banks, r.account.bank, r.account.branch), 15);
        putNumber(d, 0, 4); // 手形交換所番号: unused
        putNumber(d, r.account.type, 1);
        putDigits(d, r.account.number, 7);
        putText(d, *zenginKana(r.account.holder), 30);
        putNumber(d, r.amount, 10);
        d += "0"; // 新規コード
        if (sogo) {
            putText(d, {}, 10); // 顧客コード1: not used
            putText(d, {}, 10); // 顧客コード2: not used
            d += "7";           // 振込指定区分: 電信
            d += " ";           // 識別表示
            putText(d, {}, 7);
        } else {
            putNumber(d, 0, 10); // 社員番号: not used
            putNumber(d, 0, 10); // 所属コード: not used
            putText(d, {}, 9);   // ダミー
        }
        out += d + end;
        // The trailer's sum is recomputed here from the rows written, not taken from table.total.
        sum += r.amount;
    }

    // Each amount already fits 10 digits, but many rows can still exceed the 12-digit sum field.
    if (sum > 999999999999)
        return Status::error("合計金額が12桁を超えます。");
    // Trailer 1+6+12+101 and end record 1+119, both 120 bytes; the count is the number of data
    // records.
    std::string tr = "8";
    putNumber(tr, static_cast<std::int64_t>(table.rows.size()), 6);
    putNumber(tr, sum, 12);
    putText(tr, {}, 101);
    out += tr + end;
    out += "9" + std::string(119, ' ') + end;
    return out;
}

} // namespace orv
