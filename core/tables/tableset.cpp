#include "core/tables/tableset.h"

#include "core/tables/tablefile.h"
#include "core/util/sjis.h"

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <ctime>
#include <map>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace orv
{
namespace
{

constexpr std::array<TableKind, kTableKinds> kAllKinds = {TableKind::Kyuyo, TableKind::Syoyo,
                                                          TableKind::Kenho, TableKind::KenhoRitu};

// The year folders under <progDir>/tables, ascending.
std::vector<int> yearFolders(const fs::path &root)
{
    std::vector<int> years;
    std::error_code ec;
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_directory(ec))
            continue;
        std::string n = it->path().filename().string();
        if (n.size() == 4 &&
            std::all_of(n.begin(), n.end(), [](char c) { return c >= '0' && c <= '9'; }))
            years.push_back(std::stoi(n));
    }
    std::sort(years.begin(), years.end());
    return years;
}

bool isFile(const fs::path &p)
{
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

bool sameBytes(const fs::path &a, const fs::path &b)
{
    auto x = readTableFile(a, 1 << 20);
    auto y = readTableFile(b, 1 << 20);
    return x && y && *x == *y;
}

std::string pathText(const fs::path &p)
{
    auto u8 = p.u8string();
    return std::string(u8.begin(), u8.end());
}

struct ManifestEntry {
    int year = 0;
    std::string note;
};

// The manifest of a year folder: file name -> the year whose table it is and why. A folder
// without one has no provisional files.
Result<std::map<std::string, ManifestEntry>> readManifest(const fs::path &dir)
{
    std::map<std::string, ManifestEntry> out;
    const fs::path file = dir / kProvisionalManifest;
    if (!isFile(file))
        return out;
    auto bytes = readTableFile(file, 1 << 16);
    if (!bytes)
        return bytes.status();
    std::string_view text = *bytes;
    for (int lineNo = 1; !text.empty(); ++lineNo) {
        const std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        const std::size_t c1 = line.find(','), c2 = line.find(',', c1 + 1);
        const std::string name(line.substr(0, c1));
        const std::string_view year =
            c1 == std::string_view::npos ? std::string_view() : line.substr(c1 + 1, c2 - c1 - 1);
        const bool known = std::any_of(kAllKinds.begin(), kAllKinds.end(),
                                       [&](TableKind k) { return name == tableKindFile(k); });
        if (!known || year.size() != 4 ||
            !std::all_of(year.begin(), year.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return tableError(kProvisionalManifest, "line " + std::to_string(lineNo) +
                                                        " is not \"<table file>,<year>,<note>\"");
        ManifestEntry &e = out[name];
        e.year = std::stoi(std::string(year));
        if (c2 != std::string_view::npos)
            e.note = std::string(line.substr(c2 + 1));
    }
    return out;
}

} // namespace

const char *tableKindFile(TableKind kind)
{
    switch (kind) {
    case TableKind::Kyuyo:
        return kKyuyoZeiFile;
    case TableKind::Syoyo:
        return kSyoyoZeiFile;
    case TableKind::Kenho:
        return kKenhoHyoFile;
    case TableKind::KenhoRitu:
        break;
    }
    return kKenhoRituFile;
}

void TableSet::loadFile(TableKind kind, const fs::path &path)
{
    TableFileInfo &info = m_info[static_cast<int>(kind)];
    info.path = path;
    Status st;
    switch (kind) {
    case TableKind::Kyuyo:
        if (auto t = SalaryTable::load(path))
            m_salary = *t;
        else
            st = t.status();
        break;
    case TableKind::Syoyo:
        if (auto t = BonusTable::load(path))
            m_bonus = *t;
        else
            st = t.status();
        break;
    case TableKind::Kenho:
        if (auto t = GradeTable::load(path))
            m_grades = *t;
        else
            st = t.status();
        break;
    case TableKind::KenhoRitu:
        if (auto t = loadRateList(path))
            m_rates = *t;
        else
            st = t.status();
        break;
    }
    info.loaded = st.isOk();
    info.status = st;
}

TableSet TableSet::loadFolder(const fs::path &dir)
{
    TableSet set;
    for (int k = 0; k < kTableKinds; ++k) {
        auto kind = static_cast<TableKind>(k);
        set.m_info[k].name = tableKindFile(kind);
        fs::path p = dir / utf8Path(tableKindFile(kind));
        if (isFile(p))
            set.loadFile(kind, p);
    }
    return set;
}

void TableSet::loadStatutory(const fs::path &file)
{
    m_statutoryInfo.name = kStatutoryRatesFile;
    if (!isFile(file))
        return;
    m_statutoryInfo.path = file;
    auto r = StatutoryRates::load(file);
    m_statutoryInfo.loaded = r.isOk();
    m_statutoryInfo.status = r.status();
    if (!r)
        return;
    m_statutory = std::move(*r);
    if (m_grades)
        m_grades->setPensionCaps(m_statutory->pensionCaps());
}

std::string tableStampDate(const fs::path &yearFolder)
{
    auto bytes = readTableFile(yearFolder / "pack.txt", 4096);
    if (!bytes)
        return {};
    std::string_view text = trimView(*bytes);
    constexpr std::string_view key = "published ";
    if (text.substr(0, key.size()) != key)
        return {};
    const std::string date(trimView(text.substr(key.size())));
    return date.size() == 10 ? date : std::string();
}

namespace
{

// The local date (YYYY-MM-DD) of the newest table file (".dat") in a folder; empty without one.
std::string folderDate(const fs::path &dir)
{
    std::error_code ec;
    fs::file_time_type newest = fs::file_time_type::min();
    bool any = false;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->path().extension() != ".dat")
            continue;
        const auto t = it->last_write_time(ec);
        if (!ec && (!any || t > newest)) {
            newest = t;
            any = true;
        }
    }
    if (!any)
        return {};
    const std::time_t tt = std::chrono::system_clock::to_time_t(
        std::chrono::file_clock::to_sys(newest));
    std::tm tm{};
    localtime_r(&tt, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    return buf;
}

} // namespace

TableSet TableSet::load(const fs::path &progDir, int year)
{
    return load(progDir, year, fs::path());
}

TableSet TableSet::load(const fs::path &progDir, int year, const fs::path &downloaded)
{
    const fs::path root = progDir / "tables";
    const fs::path statutory = root / utf8Path(kStatutoryRatesFile);
    std::vector<int> years = yearFolders(root);
    // Downloaded year folders that are complete (stamped) and not older than the shipped ones.
    std::map<int, std::string> fromPack;
    std::error_code eq;
    if (!downloaded.empty() && !fs::equivalent(downloaded, root, eq)) {
        for (int y : yearFolders(downloaded)) {
            const std::string date = tableStampDate(downloaded / std::to_string(y));
            if (date.empty() || date < folderDate(root / std::to_string(y)))
                continue;
            fromPack[y] = date;
            if (!std::binary_search(years.begin(), years.end(), y))
                years.insert(std::upper_bound(years.begin(), years.end(), y), y);
        }
    }
    if (years.empty()) {
        TableSet set = loadFolder(progDir);
        set.m_year = year;
        set.loadStatutory(statutory);
        return set;
    }
    TableSet set;
    set.m_year = year;
    for (int k = 0; k < kTableKinds; ++k)
        set.m_info[k].name = tableKindFile(static_cast<TableKind>(k));
    if (year < years.front()) {
        set.m_setStatus = Status::error("no table set for " + std::to_string(year) +
                                        "; the oldest set is " + std::to_string(years.front()));
        set.loadStatutory(statutory);
        return set;
    }
    // The year's own folder; a year without one uses the newest earlier folder, provisionally.
    const int setYear = *(std::upper_bound(years.begin(), years.end(), year) - 1);
    auto folder = [&](int y) {
        return (fromPack.count(y) ? downloaded : root) / std::to_string(y);
    };
    set.m_setYear = setYear;
    const std::string wholeSet = setYear == year ? std::string()
                                                 : "no " + std::to_string(year) + " set; the " +
                                                       std::to_string(setYear) + " set is used";
    auto manifest = readManifest(folder(setYear));
    if (!manifest)
        set.m_setStatus = tableError("tables/" + std::to_string(setYear), manifest.message());

    for (int k = 0; k < kTableKinds; ++k) {
        auto kind = static_cast<TableKind>(k);
        TableFileInfo &info = set.m_info[k];
        const fs::path name = utf8Path(info.name);
        const fs::path used = folder(setYear) / name;
        if (!isFile(used)) {
            info.status = tableError(info.name, "見つかりません (" + pathText(used) + ")");
            continue;
        }
        info.folderYear = setYear;
        if (auto p = fromPack.find(setYear); p != fromPack.end())
            info.published = p->second;
        set.loadFile(kind, used);
        // The first year of the run of identical files that ends at the one used.
        info.sourceYear = setYear;
        for (auto it = std::find(years.begin(), years.end(), setYear); it != years.begin();) {
            --it;
            const fs::path earlier = folder(*it) / name;
            if (!isFile(earlier) || !sameBytes(earlier, used))
                break;
            info.sourceYear = *it;
        }
        if (manifest) {
            if (auto m = manifest->find(info.name); m != manifest->end()) {
                set.m_listed[k] = true;
                info.provisional = true;
                info.sourceYear = m->second.year;
                info.note = m->second.note;
                // A later year that borrows the set: its note speaks of the set's own year.
                if (setYear != year)
                    info.note = "not published for " + std::to_string(year) + "; the " +
                                std::to_string(setYear) + " set's note: " + info.note;
            }
        }
        if (!wholeSet.empty()) {
            info.provisional = true;
            if (info.note.empty())
                info.note = wholeSet;
        }
        info.substituted = info.provisional;
    }
    set.loadStatutory(statutory);
    return set;
}

std::vector<TableUse> TableSet::uses() const
{
    std::vector<TableUse> out;
    for (const TableFileInfo &info : m_info)
        if (!info.path.empty())
            out.push_back({info.name, info.sourceYear ? info.sourceYear : info.folderYear,
                           info.provisional, info.note});
    return out;
}

std::vector<TableUse> periodTableUses(const TableSet &set, const TableSet &withholding)
{
    auto withholdingFile = [](const std::string &name) {
        return name == tableKindFile(TableKind::Kyuyo) || name == tableKindFile(TableKind::Syoyo);
    };
    std::vector<TableUse> out;
    for (const TableUse &u : withholding.uses())
        if (withholdingFile(u.name))
            out.push_back(u);
    for (const TableUse &u : set.uses())
        if (!withholdingFile(u.name))
            out.push_back(u);
    return out;
}

int TableSet::TableCount() const
{
    return (m_salary ? 1 : 0) + (m_bonus ? 1 : 0) + (m_grades ? 1 : 0);
}

Status TableSet::startCheck() const
{
    if (!m_setStatus)
        return Status::error(std::string(kTablesMissingMessage) + "\n" + m_setStatus.message());
    if (TableCount() >= 3)
        return Status::ok();
    std::string msg = kTablesMissingMessage;
    for (int k = 0; k < 3; ++k) {
        const TableFileInfo &info = m_info[k];
        if (info.loaded)
            continue;
        msg += "\n" + (info.status.isOk() ? info.name + ": 見つかりません" : info.status.message());
    }
    return Status::error(msg);
}

std::vector<std::string> TableSet::substitutionNotes() const
{
    std::vector<std::string> notes;
    if (!m_setStatus)
        notes.push_back(m_setStatus.message());
    if (m_setYear != 0 && m_year != 0 && m_year != m_setYear)
        notes.push_back("no " + std::to_string(m_year) + " set; the " + std::to_string(m_setYear) +
                        " set is used");
    // Files the folder itself holds provisionally; the rest are covered by the line above.
    for (int k = 0; k < kTableKinds; ++k) {
        const TableFileInfo &info = m_info[k];
        if (!m_listed[k] || info.path.empty())
            continue;
        std::string line = info.name + ": the " + std::to_string(m_year) + " set has none; the " +
                           std::to_string(info.sourceYear) + " file is used provisionally";
        if (!info.note.empty())
            line += " (" + info.note + ")";
        notes.push_back(line);
    }
    return notes;
}

std::vector<std::string> tableDateLines(const TableSet &set)
{
    std::vector<std::string> lines;
    for (int k = 0; k < kTableKinds; ++k) {
        const TableFileInfo &info = set.info(static_cast<TableKind>(k));
        std::error_code ec;
        if (info.path.empty() || !fs::is_regular_file(info.path, ec))
            continue;
        auto ftime = fs::last_write_time(info.path, ec);
        if (ec)
            continue;
        std::time_t t = std::chrono::system_clock::to_time_t(
            std::chrono::time_point_cast<std::chrono::system_clock::duration>(
                std::chrono::file_clock::to_sys(ftime)));
        std::tm tm{};
        localtime_r(&t, &tm);
        char date[16];
        std::strftime(date, sizeof date, "%Y/%m/%d", &tm);
        // The name is padded by its Shift-JIS width, as the about box lays it out.
        std::string line = info.name;
        std::size_t width = sjis(info.name).size();
        if (width < 20)
            line.append(20 - width, ' ');
        line += "  ";
        line += date;
        if (info.provisional)
            line += "  (" + std::to_string(info.sourceYear ? info.sourceYear : info.folderYear) +
                    "年の表を暫定使用)";
        lines.push_back(line);
    }
    return lines;
}

} // namespace orv
