#pragma once

// The bank and branch codes with their names (全銀 codes), as the program ships them and a table
// pack updates them: a dated snapshot, since branches open, close and merge every month. A code
// missing from the table is warned about, never refused.

#include "core/util/status.h"

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace orv
{

// The file in the program's tables folder and, once a pack installed one, under
// <settings folder>/tables/banks/. docs/formats/banks.md describes it.
inline constexpr const char kBankTableFile[] = "銀行支店.csv";
inline constexpr const char kBankTableLicense[] = "銀行支店-LICENSE.txt";
inline constexpr const char kBankTableFolder[] = "banks";
inline constexpr const char kBankTableFormat[] = "format,orvane2-banks,1";
// Larger than any table file: about 29,000 branches take some 1.2 MB.
inline constexpr std::size_t kBankTableLimit = 8u << 20;

struct BankBranch {
    std::string kana; // full-width katakana, as published
    std::string name; // 東京営業部
};

struct Bank {
    std::string kana;
    std::string name;
    std::map<std::string, BankBranch> branches; // by 3-digit code
};

class BankTable
{
public:
    // The text of a bank table file; faults name the file and line: "<name>: line N: <fault>".
    static Result<BankTable> parse(std::string_view text, const std::string &name);
    static Result<BankTable> load(const std::filesystem::path &file);

    const std::string &date() const { return m_date; } // YYYY-MM-DD of the snapshot
    const std::filesystem::path &path() const { return m_path; }
    const Bank *bank(const std::string &code) const;
    const BankBranch *branch(const std::string &bank, const std::string &branch) const;
    std::size_t bankCount() const { return m_banks.size(); }
    std::size_t branchCount() const;
    const std::map<std::string, Bank> &banks() const { return m_banks; }

private:
    std::string m_date;
    std::filesystem::path m_path;
    std::map<std::string, Bank> m_banks; // by 4-digit code
};

// Whether a text is exactly n ASCII digits.
bool isDigits(std::string_view s, std::size_t n);
// Whether a text is a date YYYY-MM-DD with a month 1..12 and a day the month has.
bool isIsoDate(std::string_view s);

// The table in use: the one a pack installed in `downloaded` (<settings folder>/tables) when its
// date is on or after the shipped one's in `programTables` (<program folder>/tables), else the
// shipped one. An unreadable downloaded table falls back to the shipped one; with neither the
// status says why.
Result<BankTable> loadBankTable(const std::filesystem::path &programTables,
                                const std::filesystem::path &downloaded);

} // namespace orv
