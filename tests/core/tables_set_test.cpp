// Yearly table sets: which folder a year uses, provisional files, missing files, the start check,
// the dates.
#include "core/calc/tax.h"
#include "core/tables/tableset.h"
#include "tests/core/tables_support.h"

#include <gtest/gtest.h>

#include <chrono>

namespace orv
{
namespace
{

using namespace orv::testing;
namespace fs = std::filesystem;

TEST(TableSet, EachYearUsesTheTablesInForce)
{
    struct Case {
        int year, setYear;
        std::int64_t tax105000; // 甲欄, no dependants
        std::int32_t editionYear;
        bool provisional; // a year after the newest set
    } cases[] = {
        {2020, 2020, 1030, 2020, false}, {2025, 2025, 1030, 2020, false},
        {2026, 2026, 170, 2026, false},  {2027, 2027, 0, 2027, false},
        {2031, 2027, 0, 2027, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.year);
        const TableSet set = TableSet::load(binDir(), c.year);
        EXPECT_EQ(set.setYear(), c.setYear);
        EXPECT_EQ(set.TableCount(), 3);
        EXPECT_TRUE(set.startCheck());
        EXPECT_NE(set.rates(), nullptr);
        EXPECT_EQ(KyuyoZei(set, 105000, kKou, 0, 0), c.tax105000);
        EXPECT_EQ(set.salary()->year(), c.editionYear);
        EXPECT_EQ(set.info(TableKind::Kyuyo).sourceYear, c.editionYear);
        EXPECT_EQ(set.info(TableKind::Kyuyo).provisional, c.provisional);
    }
}

TEST(TableSet, EveryYearFolderIsComplete)
{
    for (int year = 2020; year <= 2027; ++year) {
        SCOPED_TRACE(year);
        const fs::path dir = binDir() / "tables" / std::to_string(year);
        for (const char *name : {kKyuyoZeiFile, kSyoyoZeiFile, kKenhoHyoFile, kKenhoRituFile})
            EXPECT_TRUE(fs::is_regular_file(dir / u8(name))) << name;
        // The grade table is unchanged by law: the same bytes in every year.
        EXPECT_EQ(readBytes(dir / u8(kKenhoHyoFile)),
                  readBytes(binDir() / "tables" / "2020" / u8(kKenhoHyoFile)));
        EXPECT_EQ(fs::exists(dir / kProvisionalManifest), year == 2027);
    }
}

TEST(TableSet, UnpublishedTablesOf2027AreProvisionalFrom2026)
{
    const TableSet set = TableSet::load(binDir(), 2027);
    EXPECT_TRUE(set.startCheck());
    const TableFileInfo &bonus = set.info(TableKind::Syoyo);
    EXPECT_TRUE(bonus.loaded);
    EXPECT_TRUE(bonus.provisional);
    EXPECT_TRUE(bonus.substituted);
    EXPECT_EQ(bonus.folderYear, 2027);
    EXPECT_EQ(bonus.sourceYear, 2026);
    EXPECT_EQ(SyoyoZei(set, 300000, 500000, 0, kKou, 0).tax, 30630);

    const std::vector<std::string> notes = {
        "税額表(賞与).dat: the 2027 set has none; the 2026 file is used provisionally "
        "(令和9年分 bonus rate table not yet published)",
        "健康保険料率.dat: the 2027 set has none; the 2026 file is used provisionally "
        "(協会けんぽ 令和9年度 rates not yet published)",
    };
    EXPECT_EQ(set.substitutionNotes(), notes);

    struct Want {
        const char *name;
        int year;
        bool provisional;
    } want[] = {
        {kKyuyoZeiFile, 2027, false},
        {kSyoyoZeiFile, 2026, true},
        {kKenhoHyoFile, 2020, false}, // unchanged since 2020, not provisional
        {kKenhoRituFile, 2026, true},
    };
    const std::vector<TableUse> uses = set.uses();
    ASSERT_EQ(uses.size(), 4u);
    for (std::size_t i = 0; i < uses.size(); ++i) {
        SCOPED_TRACE(want[i].name);
        EXPECT_EQ(uses[i].name, want[i].name);
        EXPECT_EQ(uses[i].year, want[i].year);
        EXPECT_EQ(uses[i].provisional, want[i].provisional);
        EXPECT_EQ(uses[i].note.empty(), !want[i].provisional);
    }
}

TEST(TableSet, YearAfterTheNewestSetIsProvisionalThroughout)
{
    const TableSet set = TableSet::load(binDir(), 2028);
    EXPECT_EQ(set.setYear(), 2027);
    EXPECT_TRUE(set.startCheck());
    const std::vector<std::string> notes = set.substitutionNotes();
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[0], "no 2028 set; the 2027 set is used");
    EXPECT_EQ(notes[1].rfind("税額表(賞与).dat: the 2028 set has none; the 2026 file", 0), 0u)
        << notes[1];
    for (const TableUse &u : set.uses()) {
        SCOPED_TRACE(u.name);
        EXPECT_TRUE(u.provisional);
        EXPECT_FALSE(u.note.empty());
    }
    EXPECT_EQ(set.uses()[0].note, "no 2028 set; the 2027 set is used");
    EXPECT_EQ(set.uses()[0].year, 2027);
    EXPECT_EQ(set.uses()[1].year, 2026);
    EXPECT_EQ(set.info(TableKind::Kyuyo).folderYear, 2027);
}

// A year after the newest set: a file that set holds provisionally says it is not published for
// the year asked, the set's own note (of its year) kept as that set's.
TEST(TableSet, BorrowedSetNotesNameTheYearAsked)
{
    for (int year : {2028, 2029}) {
        const TableSet set = TableSet::load(binDir(), year);
        const std::string y = std::to_string(year);
        EXPECT_EQ(set.info(TableKind::Syoyo).note,
                  "not published for " + y +
                      "; the 2027 set's note: 令和9年分 bonus rate table not yet published");
    }
    EXPECT_EQ(TableSet::load(binDir(), 2027).info(TableKind::Syoyo).note,
              "令和9年分 bonus rate table not yet published");
}

TEST(TableSet, YearBeforeEverySetHasNoTables)
{
    const TableSet set = TableSet::load(binDir(), 2019);
    EXPECT_EQ(set.TableCount(), 0);
    EXPECT_EQ(set.salary(), nullptr);
    EXPECT_EQ(KyuyoZei(set, 300000, kKou, 0, 0), 0);
    const Status s = set.startCheck();
    ASSERT_FALSE(s);
    EXPECT_EQ(s.message(), std::string(kTablesMissingMessage) +
                               "\nno table set for 2019; the oldest set is 2020");
    EXPECT_TRUE(set.uses().empty());
    ASSERT_FALSE(set.substitutionNotes().empty());
    EXPECT_EQ(set.substitutionNotes()[0], "no table set for 2019; the oldest set is 2020");
}

// A file deleted from a year's folder is an error naming it; no earlier year's file stands in
// (the 2020 salary table would give 8,420 yen on 300,000 instead of 2026's 7,930).
TEST(TableSet, FileMissingFromItsYearIsAnErrorNamingIt)
{
    EXPECT_EQ(KyuyoZei(TableSet::load(binDir(), 2026), 300000, kKou, 0, 0), 7930);
    EXPECT_EQ(KyuyoZei(TableSet::load(binDir(), 2025), 300000, kKou, 0, 0), 8420);
    struct Case {
        TableKind kind;
        bool failsStartCheck; // the rate list is not one of the three required tables
    } cases[] = {
        {TableKind::Kyuyo, true},
        {TableKind::Syoyo, true},
        {TableKind::Kenho, true},
        {TableKind::KenhoRitu, false},
    };
    for (const Case &c : cases) {
        const std::string name = tableKindFile(c.kind);
        SCOPED_TRACE(name);
        TempDir tmp("missing");
        copyTables(tmp.path);
        const fs::path gone = tmp.path / "tables" / "2026" / u8(name.c_str());
        fs::remove(gone);
        const TableSet set = TableSet::load(tmp.path, 2026);
        const TableFileInfo &info = set.info(c.kind);
        EXPECT_FALSE(info.loaded);
        EXPECT_TRUE(info.path.empty());
        const auto u8gone = gone.u8string();
        const std::string where =
            name + ": 見つかりません (" + std::string(u8gone.begin(), u8gone.end()) + ")";
        EXPECT_EQ(info.status.message(), where);
        EXPECT_EQ(set.uses().size(), 3u);
        const Status s = set.startCheck();
        EXPECT_EQ(s.isOk(), !c.failsStartCheck);
        if (c.failsStartCheck) {
            EXPECT_EQ(s.message(), std::string(kTablesMissingMessage) + "\n" + where);
        }
        if (c.kind == TableKind::Kyuyo) {
            EXPECT_EQ(KyuyoZei(set, 300000, kKou, 0, 0), 0);
        }
        if (c.kind == TableKind::KenhoRitu) {
            EXPECT_EQ(set.rates(), nullptr);
        }
    }
}

TEST(TableSet, UnreadableManifestFailsTheStartCheck)
{
    TempDir tmp("manifest");
    copyTables(tmp.path);
    writeBytes(tmp.path / "tables" / "2027" / kProvisionalManifest,
               std::string(kSyoyoZeiFile) + ",2026,fine\n税額表(その他).dat,2026,\n");
    const TableSet set = TableSet::load(tmp.path, 2027);
    EXPECT_EQ(set.TableCount(), 3);
    const Status s = set.startCheck();
    ASSERT_FALSE(s);
    EXPECT_NE(s.message().find("provisional.txt: line 2"), std::string::npos) << s.message();
}

TEST(TableSet, StatutoryRatesComeWithTheSet)
{
    const TableSet set = TableSet::load(binDir(), 2027);
    ASSERT_NE(set.statutory(), nullptr) << set.statutoryInfo().status.message();
    EXPECT_EQ(set.statutory()->pensionCap({2027, 9}), 680000);
    EXPECT_TRUE(set.grades()->hasPensionCaps());
    // Absent or damaged: no rates and no caps, but the tables still load.
    for (const char *damage : {"", "format,orvane2-statutory-rates,1\npref,2,x\n"}) {
        SCOPED_TRACE(damage);
        TempDir tmp("statutory");
        copyTables(tmp.path);
        const fs::path file = tmp.path / "tables" / u8(kStatutoryRatesFile);
        if (*damage)
            writeBytes(file, damage);
        else
            fs::remove(file);
        const TableSet t = TableSet::load(tmp.path, 2027);
        EXPECT_TRUE(t.startCheck());
        EXPECT_EQ(t.statutory(), nullptr);
        EXPECT_FALSE(t.grades()->hasPensionCaps());
        EXPECT_EQ(
            t.statutoryInfo().status.message().rfind(*damage ? "法定料率.csv: line 2" : "", 0), 0u)
            << t.statutoryInfo().status.message();
    }
}

TEST(TableSet, ProgramFolderHoldsTheNewestFiles)
{
    EXPECT_EQ(readBytes(binDir() / u8(kKyuyoZeiFile)),
              readBytes(binDir() / "tables" / "2027" / u8(kKyuyoZeiFile)));
    EXPECT_EQ(readBytes(binDir() / u8(kSyoyoZeiFile)),
              readBytes(binDir() / "tables" / "2027" / u8(kSyoyoZeiFile)));
    // Without year folders the program folder's files are the set.
    TempDir tmp("plain");
    for (const char *name : {kKyuyoZeiFile, kSyoyoZeiFile, kKenhoHyoFile, kKenhoRituFile})
        fs::copy_file(binDir() / u8(name), tmp.path / u8(name));
    const TableSet set = TableSet::load(tmp.path, 2026);
    EXPECT_EQ(set.setYear(), 0);
    EXPECT_EQ(set.TableCount(), 3);
    EXPECT_EQ(set.salary()->year(), 2027);
}

TEST(TableSet, StartCheckNamesEveryMissingOrRefusedFile)
{
    TempDir tmp("startcheck");
    fs::copy_file(binDir() / u8(kKenhoHyoFile), tmp.path / u8(kKenhoHyoFile));
    writeBytes(tmp.path / u8(kSyoyoZeiFile), std::string(100, '\0'));
    const TableSet set = TableSet::loadFolder(tmp.path);
    EXPECT_EQ(set.TableCount(), 1);
    const Status s = set.startCheck();
    ASSERT_FALSE(s);
    EXPECT_EQ(s.message().rfind(kTablesMissingMessage, 0), 0u) << s.message();
    EXPECT_NE(s.message().find("税額表(給与).dat: 見つかりません"), std::string::npos);
    EXPECT_NE(s.message().find("税額表(賞与).dat: file is short"), std::string::npos);
    EXPECT_EQ(set.rates(), nullptr); // not counted, not required
    EXPECT_EQ(KyuyoZei(set, 300000, kKou, 0, 0), 0);
}

TEST(TableSet, TableDateLines)
{
    TempDir tmp("dates");
    const fs::path y27 = tmp.path / "tables" / "2027";
    fs::create_directories(y27);
    for (const char *name : {kKyuyoZeiFile, kSyoyoZeiFile, kKenhoHyoFile, kKenhoRituFile})
        fs::copy_file(binDir() / "tables" / "2027" / u8(name), y27 / u8(name));
    fs::copy_file(binDir() / "tables" / "2027" / kProvisionalManifest, y27 / kProvisionalManifest);
    // Noon UTC on 2026-01-05 is that date in every time zone within eleven hours of UTC.
    using namespace std::chrono;
    const sys_seconds noon = sys_days{year{2026} / January / 5} + hours{12};
    for (const auto &e : fs::recursive_directory_iterator(tmp.path))
        if (e.is_regular_file())
            fs::last_write_time(e.path(),
                                time_point_cast<file_clock::duration>(file_clock::from_sys(noon)));
    const TableSet set = TableSet::load(tmp.path, 2027);
    const std::vector<std::string> want = {
        "税額表(給与).dat      2026/01/05", // "%-20s" of the Shift-JIS name, then "  yyyy/mm/dd"
        "税額表(賞与).dat      2026/01/05  (2026年の表を暫定使用)",
        "健康保険料額表.dat    2026/01/05",
        "健康保険料率.dat      2026/01/05  (2026年の表を暫定使用)",
    };
    EXPECT_EQ(tableDateLines(set), want);
}

} // namespace
} // namespace orv
