// tablegen: turns the statutory tables kept as CSV in data/tables/<year>/ into the table files
// the program ships. Writes a complete set into <out>/tables/<year>/ for every year from the
// first data folder to the last, the newest year's set directly into <out>, and the dated
// statutory rates into <out>/tables/法定料率.csv; the bank table from the snapshot in
// data/tables/banks/ into <out>/tables/銀行支店.csv, with its licence notice beside it; the
// national holidays of data/tables/holidays/ into <out>/tables/祝日.csv.
//
// Where a year's file comes from: a data folder that holds a table's CSV files publishes it for
// that year. A data folder without them must say in its carried.csv whether the table is
// unchanged (the earlier year's table is the law for this year too) or provisional (not yet
// published: the earlier year's table stands in, and the folder's provisional.txt says so). A
// year without a data folder continues the year before, file by file.
#include "core/labourinsurance/rates.h"
#include "core/tables/tablefile.h"
#include "core/tables/tablerecords.h"
#include "core/tables/tableset.h"
#include "core/transfer/bankdays.h"
#include "core/transfer/banktable.h"
#include "core/retirement/rules.h"
#include "core/yearend/rules.h"
#include "tools/tablegen/builders.h"
#include "tools/tablegen/csv.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;
using namespace orv;
using namespace orv::tablegen;

namespace
{

std::vector<int> dataYears(const fs::path &data)
{
    std::vector<int> years;
    for (const auto &e : fs::directory_iterator(data)) {
        std::string n = e.path().filename().string();
        if (e.is_directory() && n.size() == 4 &&
            std::all_of(n.begin(), n.end(), [](char c) { return c >= '0' && c <= '9'; }))
            years.push_back(std::stoi(n));
    }
    std::sort(years.begin(), years.end());
    return years;
}

// The date a table file carries: 1 January (noon, local time) of the year whose table it is,
// the day it takes effect, so that the about box shows the table's date, not the build's.
void dateFile(const fs::path &file, int year)
{
    if (year <= 0)
        return;
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mday = 1;
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    const timespec t{std::mktime(&tm), 0};
    const timespec times[2] = {t, t};
    ::utimensat(AT_FDCWD, file.c_str(), times, 0);
}

void dateFile(const fs::path &file, const std::string &date)
{
    std::tm tm{};
    tm.tm_year = std::stoi(date.substr(0, 4)) - 1900;
    tm.tm_mon = std::stoi(date.substr(5, 2)) - 1;
    tm.tm_mday = std::stoi(date.substr(8, 2));
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    const timespec t{std::mktime(&tm), 0};
    const timespec times[2] = {t, t};
    ::utimensat(AT_FDCWD, file.c_str(), times, 0);
}

// Writes through a temporary file and a rename, so that a reader never sees half a table;
// an unchanged file is left alone. Either way the file is dated by `year` (dateFile).
void writeFile(const fs::path &file, const std::string &bytes, int year = 0)
{
    std::ifstream old(file, std::ios::binary);
    if (old) {
        std::string cur((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
        if (cur == bytes) {
            dateFile(file, year);
            return;
        }
    }
    fs::create_directories(file.parent_path());
    fs::path tmp = file;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out)
            throw std::runtime_error(tmp.string() + ": write failed");
    }
    fs::rename(tmp, file);
    dateFile(file, year);
}

struct Source {
    const char *file;
    const char *key; // the table's name in carried.csv
    std::vector<const char *> csvs;
};

const Source kSources[] = {
    {kKyuyoZeiFile, "kyuyo", {"kyuyo_getsugaku.csv", "kyuyo_top.csv", "kyuyo_rules.csv"}},
    {kSyoyoZeiFile, "syoyo", {"syoyo_kou.csv", "syoyo_otsu.csv"}},
    {kKenhoHyoFile, "kenpo_grades", {"kenpo_grades.csv"}},
    {kKenhoRituFile, "kenpo_rates", {"kenpo_rates.csv"}},
};

bool hasAll(const fs::path &dir, const Source &s)
{
    return std::all_of(s.csvs.begin(), s.csvs.end(),
                       [&](const char *c) { return fs::exists(dir / c); });
}

// A year's file: the data folder it is built from, and whether it only stands in.
struct Plan {
    int source = 0;
    bool provisional = false;
    std::string note;
};

struct Carried {
    bool provisional = false;
    std::string note;
};

// carried.csv of a data folder: table key -> how a table the folder lacks carries over.
std::map<std::string, Carried> readCarried(const fs::path &dir)
{
    std::map<std::string, Carried> out;
    if (!fs::exists(dir / "carried.csv"))
        return out;
    const Csv c = Csv::read(dir / "carried.csv");
    for (std::size_t r = 0; r < c.rows(); ++r) {
        const std::string &status = c.cell(r, "status");
        if (status != "unchanged" && status != "provisional")
            throw std::runtime_error(c.file() + ": status " + status +
                                     " is neither unchanged nor provisional");
        out[c.cell(r, "table")] = {status == "provisional", c.cell(r, "note")};
    }
    return out;
}

// Each year's plan for one table, from the first data year to the last.
std::map<int, Plan> planTable(const fs::path &data, const std::vector<int> &years, const Source &s)
{
    std::map<int, Plan> plans;
    for (int y = years.front(); y <= years.back(); ++y) {
        const fs::path dir = data / std::to_string(y);
        const bool folder = std::binary_search(years.begin(), years.end(), y);
        if (folder && hasAll(dir, s)) {
            plans[y] = {y, false, {}};
            continue;
        }
        if (!plans.count(y - 1))
            throw std::runtime_error(dir.string() + ": " + s.csvs.front() +
                                     " is missing and no earlier year has it");
        Plan p = plans[y - 1];
        if (folder) {
            const auto carried = readCarried(dir);
            auto c = carried.find(s.key);
            if (c == carried.end())
                throw std::runtime_error(dir.string() + ": " + s.csvs.front() +
                                         " is missing and carried.csv does not say whether " +
                                         s.key + " is unchanged or provisional");
            if (c->second.provisional)
                p = {p.source, true, c->second.note};
        }
        plans[y] = p;
    }
    return plans;
}

std::string build(const fs::path &dir, int year, const Source &s)
{
    if (s.file == kKyuyoZeiFile)
        return buildSalaryTable(dir, year);
    if (s.file == kSyoyoZeiFile)
        return buildBonusTable(dir);
    if (s.file == kKenhoHyoFile)
        return buildGradeTable(dir);
    return buildRateList(dir);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::cerr << "usage: tablegen DATA_DIR OUT_DIR [STAMP_FILE]\n";
        return 2;
    }
    try {
        const fs::path data = argv[1], out = argv[2];
        const std::vector<int> years = dataYears(data);
        if (years.empty())
            throw std::runtime_error(data.string() + ": no year folders");
        std::map<const char *, std::map<int, Plan>> plans;
        for (const Source &s : kSources)
            plans[s.file] = planTable(data, years, s);
        std::map<std::pair<int, const char *>, std::string> built; // (source year, file)
        for (int y = years.front(); y <= years.back(); ++y) {
            const fs::path dir = out / "tables" / std::to_string(y);
            std::string manifest;
            for (const Source &s : kSources) {
                const Plan &p = plans[s.file].at(y);
                auto key = std::make_pair(p.source, s.file);
                if (!built.count(key))
                    built[key] = build(data / std::to_string(p.source), p.source, s);
                writeFile(dir / utf8Path(s.file), built[key], p.source);
                if (p.provisional)
                    manifest +=
                        std::string(s.file) + "," + std::to_string(p.source) + "," + p.note + "\n";
            }
            // The year-end adjustment's figures exist only for a year whose data folder has
            // them: never carried over from another year.
            const fs::path nencho = data / std::to_string(y) / "nencho.csv";
            if (fs::exists(nencho))
                writeFile(dir / utf8Path(yearend::kRulesFile), buildYearEndRules(nencho, y), y);
            else
                fs::remove(dir / utf8Path(yearend::kRulesFile));
            // The 退職所得 figures likewise: only a year whose folder has taishoku.csv.
            const fs::path taishoku = data / std::to_string(y) / "taishoku.csv";
            if (fs::exists(taishoku))
                writeFile(dir / utf8Path(retirement::kRulesFile),
                          buildRetirementRules(taishoku, y), y);
            else
                fs::remove(dir / utf8Path(retirement::kRulesFile));
            if (manifest.empty())
                fs::remove(dir / kProvisionalManifest);
            else
                writeFile(dir / kProvisionalManifest,
                          "# file,year of the table used,why: tables not yet published for " +
                              std::to_string(y) + "\n" + manifest);
        }
        // The program folder: the newest year's set, as a reader that knows no years uses it.
        for (const Source &s : kSources)
            writeFile(out / utf8Path(s.file),
                      built[std::make_pair(plans[s.file].at(years.back()).source, s.file)],
                      plans[s.file].at(years.back()).source);
        writeFile(out / "tables" / utf8Path(kStatutoryRatesFile), buildStatutoryRates(data));
        writeFile(out / "tables" / utf8Path(kHolidayFile), buildHolidayList(data));
        writeFile(out / "tables" / utf8Path(labour::kRatesFile), buildLabourRates(data));
        // The bank table and the notice its source's licence asks to ship with it, both dated
        // by the snapshot.
        std::string bankDate;
        const std::string banks = buildBankTable(data, bankDate);
        writeFile(out / "tables" / utf8Path(kBankTableFile), banks);
        dateFile(out / "tables" / utf8Path(kBankTableFile), bankDate);
        std::ifstream licence(data / kBankTableFolder / "LICENSE.txt", std::ios::binary);
        if (!licence)
            throw std::runtime_error((data / kBankTableFolder / "LICENSE.txt").string() +
                                     ": cannot be opened");
        writeFile(out / "tables" / utf8Path(kBankTableLicense),
                  std::string((std::istreambuf_iterator<char>(licence)),
                              std::istreambuf_iterator<char>()));
        if (argc > 3)
            std::ofstream(argv[3]) << "tables generated\n";
    } catch (const std::exception &e) {
        std::cerr << "tablegen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
