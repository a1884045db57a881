#pragma once

#include "core/tables/bonustable.h"
#include "core/tables/gradetable.h"
#include "core/tables/ratelist.h"
#include "core/tables/salarytable.h"
#include "core/tables/statutoryrates.h"
#include "core/util/status.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orv
{

// The start check's message when a fixed-layout table could not be read.
inline constexpr const char kTablesMissingMessage[] = "必要な表データファイルが足りません。";

enum class TableKind { Kyuyo = 0, Syoyo = 1, Kenho = 2, KenhoRitu = 3 };
inline constexpr int kTableKinds = 4;

// The manifest of a year folder: which of its files are provisional copies of an earlier
// year's table (that year's table is not yet published). UTF-8 lines "file,year,note";
// docs/formats/tables.md.
inline constexpr const char kProvisionalManifest[] = "provisional.txt";

// Where one table file of a set came from.
struct TableFileInfo {
    std::string name;           // "税額表(給与).dat", ...
    std::filesystem::path path; // the file read; empty when none was found
    int folderYear = 0;         // the tables/<year> folder it was read from, 0 the program folder
    int sourceYear = 0;         // the year whose table it is: first year whose folder holds the
                                // same bytes, or the manifest's year (0 unknown)
    bool provisional = false;   // not published for the year asked for; sourceYear's stands in
    bool substituted = false;   // the same as provisional (its older name)
    std::string note;           // why it is provisional (UTF-8)
    std::string published;      // a downloaded table pack's date (YYYY-MM-DD); empty: shipped
    bool loaded = false;        // read and valid
    Status status;              // why it was refused or is missing
};

// Which year's table a set uses for one file, for messages and the about box.
struct TableUse {
    std::string name;         // "税額表(賞与).dat"
    int year = 0;             // the year whose table it is, 0 unknown
    bool provisional = false; // not published for the set's year
    std::string note;         // why (UTF-8), empty when not provisional
};

// The tables for one Gregorian year. The program folder holds tables/<year>/ sub-folders, each
// a complete set; a file missing from the year's own folder is an error, never taken from
// another year. A folder's provisional files are listed in its manifest. A year after the
// newest folder uses the newest, every file provisional; a year before the oldest has no set.
// Without any year folder the four files beside the program are used. The statutory rates file
// tables/法定料率.csv is loaded with the set and its pension caps attached to the grade table.
// Loading never throws: each file's outcome is in info(), and TableCount() counts the
// fixed-layout tables that were read.
class TableSet
{
public:
    static TableSet load(const std::filesystem::path &progDir, int year);
    // The same with the year folders of downloaded table packs in `downloaded` (the tables
    // folder under the user's data folder): a downloaded year folder whose pack is published on
    // or after the date of the program's own folder for that year is used in its place.
    static TableSet load(const std::filesystem::path &progDir, int year,
                         const std::filesystem::path &downloaded);
    // The four files of one folder, with no year logic (the program folder as it is).
    static TableSet loadFolder(const std::filesystem::path &dir);

    int year() const { return m_year; }       // the year asked for (0 for loadFolder)
    int setYear() const { return m_setYear; } // the folder year used, 0 the program folder

    const SalaryTable *salary() const { return m_salary ? &*m_salary : nullptr; }
    const BonusTable *bonus() const { return m_bonus ? &*m_bonus : nullptr; }
    const GradeTable *grades() const { return m_grades ? &*m_grades : nullptr; }
    const std::vector<RateEntry> *rates() const { return m_rates ? &*m_rates : nullptr; }
    // The statutory rates; nullptr when the file is absent or was refused (statutoryInfo()).
    const StatutoryRates *statutory() const { return m_statutory ? &*m_statutory : nullptr; }
    const TableFileInfo &statutoryInfo() const { return m_statutoryInfo; }

    const TableFileInfo &info(TableKind k) const { return m_info[static_cast<int>(k)]; }
    // For each table file found, in the order of TableKind: whose table it is.
    std::vector<TableUse> uses() const;
    // Number of the three fixed-layout tables that were read and are valid.
    int TableCount() const;
    // Ok with all three tables, else kTablesMissingMessage followed by the set's fault (no set
    // for the year, an unreadable manifest) or each file's fault (not found: name and path).
    Status startCheck() const;
    // Lines that tell which files are provisional (UTF-8), for the table dates and the cli.
    std::vector<std::string> substitutionNotes() const;

private:
    void loadFile(TableKind kind, const std::filesystem::path &path);
    void loadStatutory(const std::filesystem::path &file);

    int m_year = 0;
    int m_setYear = 0;
    Status m_setStatus; // the year has no set, or the folder's manifest is unreadable
    std::array<TableFileInfo, kTableKinds> m_info;
    std::array<bool, kTableKinds> m_listed{}; // named by the folder's manifest
    std::optional<SalaryTable> m_salary;
    std::optional<BonusTable> m_bonus;
    std::optional<GradeTable> m_grades;
    std::optional<std::vector<RateEntry>> m_rates;
    std::optional<StatutoryRates> m_statutory;
    TableFileInfo m_statutoryInfo;
};

// The publication date in a year folder's table-pack stamp ("pack.txt": "published YYYY-MM-DD"),
// empty when it has none.
std::string tableStampDate(const std::filesystem::path &yearFolder);

// The file name of a table kind.
const char *tableKindFile(TableKind kind);

// Whose table each file of a period's calculation is: the withholding tables (salary and bonus)
// from `withholding`, the set of the year the pay is paid in, the others from `set`.
std::vector<TableUse> periodTableUses(const TableSet &set, const TableSet &withholding);

// The table-date lines of the about box: for each file of the set that exists, in the order of
// TableKind, the name padded to 20 Shift-JIS bytes and "  yyyy/mm/dd" (local last-modified date),
// followed by "  (<year>年の表を暫定使用)" when the file is provisional, year its source. UTF-8.
std::vector<std::string> tableDateLines(const TableSet &set);

} // namespace orv
