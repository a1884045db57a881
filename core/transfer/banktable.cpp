/*
 * Parses and loads the bank and branch code table, and picks between the shipped copy and a
 * downloaded one. parse reads the text line by line: blank and # lines are skipped, and the first
 * other line must be the format line. After it come one date line and bank lines, each followed by
 * its branch lines, with every code in strictly rising order. load reads the file within a size
 * limit and records its path on success. loadBankTable prefers a downloaded table dated on or
 * after the shipped one.
 */
#include "core/transfer/banktable.h"

#include "core/tables/tablefile.h"

#include <vector>

namespace orv
{
namespace
{

// Splits on every comma with no quoting. "a,,b" gives three fields, and an empty line gives one
// empty field, so f[0] always exists.
std::vector<std::string_view> splitFields(std::string_view line)
{
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = line.find(',', start);
        out.push_back(line.substr(start, comma == std::string_view::npos ? std::string_view::npos
                                                                          : comma - start));
        if (comma == std::string_view::npos)
            return out;
        start = comma + 1;
    }
}

} // namespace

bool isDigits(std::string_view s, std::size_t n)
{
    if (s.size() != n)
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

bool isIsoDate(std::string_view s)
{
    if (s.size() != 10 || s[4] != '-' || s[7] != '-' || !isDigits(s.substr(0, 4), 4) ||
        !isDigits(s.substr(5, 2), 2) || !isDigits(s.substr(8, 2), 2))
        return false;
    // stoi cannot fail here, since each part was already checked as digits.
    const int y = std::stoi(std::string(s.substr(0, 4)));
    const int m = std::stoi(std::string(s.substr(5, 2)));
    const int d = std::stoi(std::string(s.substr(8, 2)));
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12 || d < 1)
        return false;
    // The Gregorian leap rule: 2024-02-29 passes, 1900-02-29 fails (divisible by 100 but not by
    // 400), and 2000-02-29 passes.
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= days[m - 1] + (m == 2 && leap ? 1 : 0);
}

Result<BankTable> BankTable::parse(std::string_view text, const std::string &name)
{
    BankTable t;
    Bank *current = nullptr;
    std::string lastBranch;
    bool format = false;
    int lineNo = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        // Errors name the file and the physical line number, which counts skipped blank and
        // comment lines.
        auto bad = [&](const std::string &why) {
            return tableError(name, "line " + std::to_string(lineNo) + ": " + why);
        };
        if (!format) {
            if (line != kBankTableFormat)
                return bad("the first line is not \"" + std::string(kBankTableFormat) + "\"");
            format = true;
            continue;
        }
        const auto f = splitFields(line);
        if (f[0] == "date") {
            if (f.size() != 2 || !isIsoDate(f[1]) || !t.m_date.empty())
                return bad("a date line must be \"date,YYYY-MM-DD\", once");
            t.m_date = std::string(f[1]);
        } else if (f[0] == "bank") {
            if (f.size() != 4)
                return bad("a bank line has 4 fields");
            if (!isDigits(f[1], 4))
                return bad("bank code \"" + std::string(f[1]) + "\" is not 4 digits");
            // m_banks is ordered by code, so its last key is the previous bank. Requiring a
            // strictly greater code also refuses a repeated bank.
            if (!t.m_banks.empty() && t.m_banks.rbegin()->first >= f[1])
                return bad("bank " + std::string(f[1]) + " out of order");
            if (f[2].empty())
                return bad("bank " + std::string(f[1]) + " has no kana");
            current = &t.m_banks[std::string(f[1])];
            current->kana = std::string(f[2]);
            current->name = std::string(f[3]);
            // Branch order starts over with each bank.
            lastBranch.clear();
        } else if (f[0] == "branch") {
            if (!current)
                return bad("a branch before any bank");
            if (f.size() != 4)
                return bad("a branch line has 4 fields");
            if (!isDigits(f[1], 3))
                return bad("branch code \"" + std::string(f[1]) + "\" is not 3 digits");
            if (!lastBranch.empty() && lastBranch >= f[1])
                return bad("branch " + std::string(f[1]) + " out of order");
            if (f[2].empty())
                return bad("branch " + std::string(f[1]) + " has no kana");
            // A branch attaches to the most recent bank line. current points into the map, whose
            // nodes stay where they are as more banks are added.
            current->branches[std::string(f[1])] = {std::string(f[2]), std::string(f[3])};
            lastBranch = std::string(f[1]);
        } else {
            return bad("unknown line");
        }
    }
    // A file holding only blank or comment lines counts as empty.
    if (!format)
        return tableError(name, "empty file");
    if (t.m_date.empty())
        return tableError(name, "no date line");
    if (t.m_banks.empty())
        return tableError(name, "no bank");
    return t;
}

Result<BankTable> BankTable::load(const std::filesystem::path &file)
{
    auto bytes = readTableFile(file, kBankTableLimit);
    if (!bytes)
        return bytes.status();
    auto t = parse(*bytes, tableFileName(file));
    if (t)
        t->m_path = file;
    return t;
}

const Bank *BankTable::bank(const std::string &code) const
{
    auto it = m_banks.find(code);
    return it == m_banks.end() ? nullptr : &it->second;
}

const BankBranch *BankTable::branch(const std::string &bankCode, const std::string &code) const
{
    const Bank *b = bank(bankCode);
    if (!b)
        return nullptr;
    auto it = b->branches.find(code);
    return it == b->branches.end() ? nullptr : &it->second;
}

std::size_t BankTable::branchCount() const
{
    std::size_t n = 0;
    for (const auto &[code, b] : m_banks)
        n += b.branches.size();
    return n;
}

Result<BankTable> loadBankTable(const std::filesystem::path &programTables,
                                const std::filesystem::path &downloaded)
{
    auto shipped = BankTable::load(programTables / utf8Path(kBankTableFile));
    std::error_code ec;
    const auto mine = downloaded / kBankTableFolder / utf8Path(kBankTableFile);
    // exists with an error_code does not throw; an error reads as absent, and the shipped table is
    // kept.
    if (!downloaded.empty() && std::filesystem::exists(mine, ec)) {
        auto got = BankTable::load(mine);
        // ISO dates compare as text in date order, so a downloaded table of equal date wins. If
        // the shipped load failed, any valid download wins; if the download fails, the shipped
        // result is returned, error included.
        if (got && (!shipped || got->date() >= shipped->date()))
            return got;
    }
    return shipped;
}

} // namespace orv
