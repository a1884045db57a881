/*
 * Writes and reads the accounts CSV that carries an AccountBook into and out of the program.
 * accountsCsv writes one line per account in key order, quoting the text fields and converting
 * each line to Shift-JIS. readAccountsCsv decodes the bytes into UTF-8 lines and checks the
 * header. It then checks each line field by field and with checkAccount, gathering accounts per
 * key by rank. Only after every line passes are the rank order and checkAccounts applied per
 * employee and the book returned.
 */
#include "core/transfer/accountscsv.h"

#include "core/util/sjis.h"

#include <array>
#include <charconv>
#include <map>
#include <vector>

namespace orv
{
namespace
{

// The column order of kAccountsCsvHeader; the indexes 0 to 8 here are the column numbers used by
// where() and columnOf().
const std::array<const char *, 9> kColumns = {"UniqueKey", "氏名",   "順位",     "銀行コード",
                                              "支店コード", "預金種目", "口座番号", "名義カナ",
                                              "固定額"};

// Always quotes the field and doubles each embedded quote, so a"b becomes "a""b".
std::string quoted(const std::string &text)
{
    std::string out = "\"";
    for (char c : text) {
        out += c;
        if (c == '"')
            out += '"';
    }
    return out + "\"";
}

// Fields of one line; quoted fields may hold commas and doubled quotes.
std::vector<std::string> splitLine(std::string_view rest)
{
    std::vector<std::string> fields;
    for (;;) {
        std::string f;
        if (!rest.empty() && rest.front() == '"') {
            rest.remove_prefix(1);
            for (;;) {
                auto q = rest.find('"');
                // An unclosed quote takes the rest of the line as the field and ends the line.
                if (q == std::string_view::npos) {
                    f += rest;
                    rest = {};
                    break;
                }
                f += rest.substr(0, q);
                rest.remove_prefix(q + 1);
                if (!rest.empty() && rest.front() == '"') {
                    f += '"';
                    rest.remove_prefix(1);
                    continue;
                }
                break;
            }
            auto c = rest.find(',');
            rest = c == std::string_view::npos ? std::string_view() : rest.substr(c + 1);
            fields.push_back(std::move(f));
            if (c == std::string_view::npos)
                return fields;
        } else {
            // An unquoted field is taken as it is up to the next comma. An empty line gives one
            // empty field, and a trailing comma gives a final empty field, so "a," splits into "a"
            // and "".
            auto c = rest.find(',');
            fields.emplace_back(rest.substr(0, c));
            if (c == std::string_view::npos)
                return fields;
            rest.remove_prefix(c + 1);
        }
    }
}

// Accepts only an integer that fills the whole trimmed text. " 12 " gives 12, while "12円", "1.0"
// or an empty field give nullopt.
std::optional<long long> wholeNumber(const std::string &t)
{
    const std::string s = trim(t);
    long long v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || p != s.data() + s.size())
        return std::nullopt;
    return v;
}

// `line` is already 1-based, and the 0-based column is shown plus one with its header, e.g. (3, 3)
// gives "3行目 4列（銀行コード）: ".
std::string where(int line, int column)
{
    return std::to_string(line) + "行目 " + std::to_string(column + 1) + "列（" +
           kColumns[static_cast<std::size_t>(column)] + "）: ";
}

// Which column a message of checkAccount() is about.
int columnOf(const std::string &message)
{
    // checkAccount's messages begin with the field's name, so a message starting with 口座番号 maps to
    // column 6. Only the columns from 銀行コード onward are tried, with 3 as the fallback.
    for (int c = 3; c < 9; ++c)
        if (message.rfind(kColumns[static_cast<std::size_t>(c)], 0) == 0)
            return c;
    return 3;
}

} // namespace

std::string accountsCsv(const AccountBook &book,
                        const std::function<std::string(const std::string &key)> &nameOf)
{
    // The header is converted to Shift-JIS as well, so the whole file uses one encoding, with CR
    // LF after every line including the last.
    std::string out = sjis(kAccountsCsvHeader) + "\r\n";
    for (const auto &[key, accounts] : book)
        for (std::size_t k = 0; k < accounts.size(); ++k) {
            const BankAccount &a = accounts[k];
            // The rank is written from the account's place in the vector (1 or 2), and an empty
            // 固定額 means no fixed amount.
            const std::string line =
                quoted(key) + "," + quoted(nameOf(key)) + "," + std::to_string(k + 1) + "," +
                a.bank + "," + a.branch + "," + std::to_string(a.type) + "," + a.number + "," +
                quoted(a.holder) + "," + (a.fixed ? std::to_string(*a.fixed) : std::string());
            // Names and kana came from Shift-JIS records or were checked as bank characters.
            out += utf8ToSjis(line).value_or(std::string()) + "\r\n";
        }
    return out;
}

Result<AccountBook> readAccountsCsv(std::string_view bytes,
                                    const std::function<bool(const std::string &key)> &known)
{
    // A UTF-8 byte-order mark selects UTF-8 and is dropped; without one, every line is taken as
    // Shift-JIS and converted.
    const bool utf8 = bytes.substr(0, 3) == "\xEF\xBB\xBF";
    if (utf8)
        bytes.remove_prefix(3);
    std::vector<std::string> lines;
    for (std::string_view rest = bytes; !rest.empty();) {
        // Lines are split on LF with one trailing CR removed, so CR LF and LF files read alike. A
        // final newline adds no empty line.
        auto nl = rest.find('\n');
        std::string_view l = rest.substr(0, nl);
        rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
        if (!l.empty() && l.back() == '\r')
            l.remove_suffix(1);
        lines.push_back(utf8 ? std::string(l) : sjisToUtf8(l));
    }
    if (lines.empty() || lines[0] != kAccountsCsvHeader)
        return Status::error(std::string("1行目: 見出しが「") + kAccountsCsvHeader +
                             "」ではありません。");

    // Each key keeps the line of its first account, used for the per-employee errors raised after
    // all lines are read. Its accounts are keyed by rank, so rank 2 may come before rank 1 in the
    // file.
    struct Entry {
        int line = 0;
        std::map<int, BankAccount> byRank;
    };
    std::map<std::string, Entry> entries;
    for (std::size_t li = 1; li < lines.size(); ++li) {
        const int n = static_cast<int>(li + 1);
        // Blank and all-space lines are skipped but still counted, so the reported line numbers
        // match the file.
        if (trim(lines[li]).empty())
            continue;
        const auto f = splitLine(lines[li]);
        if (f.size() != kColumns.size())
            return Status::error(std::to_string(n) + "行目: 列が" + std::to_string(f.size()) +
                                 "個あります（" + std::to_string(kColumns.size()) + "個のはずです）。");
        const std::string key = trim(f[0]);
        if (key.empty() || !known(key))
            return Status::error(where(n, 0) + "「" + key + "」はこの期間の社員にありません。");
        const auto rank = wholeNumber(f[2]);
        if (!rank || (*rank != 1 && *rank != 2))
            return Status::error(where(n, 2) + "「" + f[2] + "」は1か2です。");
        const auto type = wholeNumber(f[5]);
        if (!type)
            return Status::error(where(n, 5) + "「" + f[5] + "」は数字ではありません。");
        BankAccount a;
        a.bank = trim(f[3]);
        a.branch = trim(f[4]);
        a.type = static_cast<int>(*type);
        a.number = trim(f[6]);
        a.holder = trim(f[7]);
        if (!trim(f[8]).empty()) {
            const auto fixed = wholeNumber(f[8]);
            if (!fixed)
                return Status::error(where(n, 8) + "「" + f[8] + "」は金額ではありません。");
            a.fixed = *fixed;
        }
        // Field faults are reported on the line where they occur, before the lines are grouped by
        // employee.
        if (Status s = checkAccount(a); !s)
            return Status::error(where(n, columnOf(s.message())) + s.message());
        Entry &e = entries[key];
        if (e.line == 0)
            e.line = n;
        // A second line with the same key and rank fails to insert and is refused.
        if (!e.byRank.emplace(static_cast<int>(*rank), a).second)
            return Status::error(where(n, 2) + "順位" + std::to_string(*rank) + "が2行あります。");
    }
    AccountBook book;
    for (auto &[key, e] : entries) {
        EmployeeAccounts accounts;
        for (auto &[rank, a] : e.byRank) {
            // Ranks come out of the map in rising order, so a key with only rank 2 meets 2 where 1
            // is due and is refused.
            if (rank != static_cast<int>(accounts.size()) + 1)
                return Status::error(where(e.line, 2) + "「" + key + "」に順位1の口座がありません。");
            accounts.push_back(a);
        }
        // Rules that span both accounts are reported at the employee's first line.
        if (Status s = checkAccounts(accounts); !s)
            return Status::error(std::to_string(e.line) + "行目（" + key + "）: " + s.message());
        book[key] = std::move(accounts);
    }
    return book;
}

} // namespace orv
