/*
 * Builds the resident-tax book of a data folder and stores changes to it. knownEmployees scans
 * every yearly file for employees of saved periods, keeping the latest entry for each UniqueKey.
 * loadResidentTaxBook joins these with the database's amounts for the levying year and the year
 * before, and with each employee's municipality for the year. saveResidentTaxChanges writes or
 * removes amounts in one transaction. readNoticeCsv checks the keys of an imported notice file
 * against the same known employees.
 */
#include "session/residenttaxbook.h"

#include "core/util/sjis.h"
#include "core/yearfile/yearfile.h"
#include "settings/companydb/leavestore.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <tuple>

namespace orv {

std::map<std::string, KnownEmployee> knownEmployees(const std::string &dataDir)
{
    std::map<std::string, KnownEmployee> out;
    std::vector<std::pair<int, std::string>> files;
    std::error_code ec;
    // A folder that cannot be read sets ec and iterates nothing, so the result is an empty map
    // rather than an error.
    for (const auto &entry : std::filesystem::directory_iterator(dataDir, ec))
        if (auto id = parseYearFileName(entry.path().filename().string()))
            files.emplace_back(id->gregorianYear, entry.path().string());
    // Sorting by Gregorian year, then by path, lets later files overwrite earlier ones in the map
    // below.
    std::sort(files.begin(), files.end());
    // One heap array of kPeriods images is allocated once and reused for every file.
    auto images = std::make_unique<PayImage[]>(kPeriods);
    for (const auto &[year, path] : files) {
        if (!OpenAllPeriods(path, images.get()))
            continue;
        for (int k = 1; k <= kPeriods; ++k) {
            const PayImage &img = images[static_cast<std::size_t>(k - 1)];
            // Period k counts only when the first image's head marks it as saved.
            if (!images[0].Head.Sakusei[k - 1])
                continue;
            for (int a = 1; a <= kSlots; ++a) {
                if (!SlotInUse(img, a))
                    continue;
                KnownEmployee e;
                e.key = std::string(img.Syain[a].UniqueKey.view());
                e.slot = a;
                e.name = trim(sjisToUtf8(img.Syain[a].Simei.view()));
                e.retired = IsRetired(img, a);
                e.fileYear = year;
                e.period = k;
                out[e.key] = std::move(e); // files and periods in order: the latest stays
            }
        }
    }
    return out;
}

namespace {

// The company's name of the latest saved period.
std::string companyName(const std::string &dataDir)
{
    std::string name;
    std::vector<std::pair<int, std::string>> files;
    std::error_code ec;
    for (const auto &entry : std::filesystem::directory_iterator(dataDir, ec))
        if (auto id = parseYearFileName(entry.path().filename().string()))
            files.emplace_back(id->gregorianYear, entry.path().string());
    std::sort(files.begin(), files.end());
    // Searches the newest file first, and within it periods 12 down to 1, until a saved period
    // yields a name. Periods above 12 are not examined, and the name stays empty if none is found.
    for (auto it = files.rbegin(); it != files.rend() && name.empty(); ++it) {
        THeadRec head;
        if (!readYearHead(it->second, head))
            continue;
        for (int k = 12; k >= 1 && name.empty(); --k) {
            if (!head.Sakusei[k - 1])
                continue;
            PayImage img;
            if (OpenPeriod(it->second, k, img))
                name = trim(sjisToUtf8(img.Kihon.Syamei.view()));
        }
    }
    return name;
}

} // namespace

Result<ResidentTaxBook> loadResidentTaxBook(const std::string &dataDir, int year)
{
    ResidentTaxBook book;
    book.year = year;
    book.company = companyName(dataDir);
    auto db = companydb::Database::openForReading(dataDir);
    if (!db)
        return db.status();
    auto next = companydb::residentTaxYear(**db, year);
    if (!next)
        return next.status();
    auto current = companydb::residentTaxYear(**db, year - 1);
    if (!current)
        return current.status();
    auto cities = (*db)->municipalities();
    if (!cities)
        return cities.status();
    for (const auto &[key, e] : knownEmployees(dataDir)) {
        const auto n = next->find(key);
        const auto c = current->find(key);
        // A retired employee is kept only if either year has amounts; everyone else is listed even
        // without amounts.
        if (e.retired && n == next->end() && c == current->end())
            continue;
        ResidentTaxLine line;
        line.key = key;
        line.slot = e.slot;
        line.name = e.name;
        line.retired = e.retired;
        if (n != next->end())
            line.next = n->second;
        if (c != current->end())
            line.current = c->second;
        // Without a year row or a municipality, both municipality fields stay empty. A code
        // missing from the company's list keeps the code but gets no name.
        auto y = (*db)->employeeYear(key, year);
        if (!y)
            return y.status();
        if (*y && (*y)->Municipality) {
            line.municipality = (*y)->Municipality;
            for (const companydb::Municipality &m : *cities)
                if (m.Code == *line.municipality)
                    line.municipalityName = m.Name;
        }
        book.lines.push_back(std::move(line));
    }
    // The key breaks ties between employees who hold the same slot.
    std::sort(book.lines.begin(), book.lines.end(), [](const ResidentTaxLine &a, const ResidentTaxLine &b) {
        return std::tie(a.slot, a.key) < std::tie(b.slot, b.key);
    });
    return book;
}

int defaultResidentTaxYear(const Date &today) { return today.year; }

Status saveResidentTaxChanges(const std::string &dataDir, const SingleInstanceLock &lock,
                              const std::vector<ResidentTaxChange> &changes)
{
    auto db = companydb::Database::openForWriting(dataDir, lock);
    if (!db)
        return db.status();
    if (Status st = (*db)->begin(); !st)
        return st;
    Status st;
    // The first failing put or delete stops the loop, and the rollback below discards every
    // earlier change.
    for (const ResidentTaxChange &c : changes) {
        if (c.amounts)
            st = companydb::putResidentTax(**db, c.key, c.year, *c.amounts);
        else if (auto gone = companydb::deleteResidentTax(**db, c.key, c.year); !gone)
            st = gone.status();
        if (!st)
            break;
    }
    if (st)
        return (*db)->commit();
    (*db)->rollback();
    return st;
}

Result<std::vector<residenttax::NoticeRow>> readNoticeCsv(const std::string &dataDir, std::string_view bytes,
                                                          std::optional<int> onlyYear)
{
    const std::map<std::string, KnownEmployee> known = knownEmployees(dataDir);
    // The parser receives a lookup that accepts only keys found in the yearly files.
    auto rows = residenttax::parseNoticeCsv(
        bytes, [&](const std::string &key) { return known.count(key) != 0; });
    // A parse failure, or a call with no year filter, returns the parser's result unchanged.
    if (!rows || !onlyYear)
        return rows;
    // The first row of another levying year rejects the whole file, with that row's line number in
    // the message.
    for (const residenttax::NoticeRow &r : *rows)
        if (r.year != *onlyYear)
            return Status::error(std::to_string(r.line) + "行目: 年度 " + std::to_string(r.year) +
                                 " は取り込む年度（" + std::to_string(*onlyYear) + "年6月から）と違います。");
    return rows;
}

} // namespace orv
