#include "settings/datasets/backup.h"
#include "settings/datasets/backuplayout.h"
#include "settings/companydb/companydb.h"
#include "settings/datasets/corpsets.h"
#include "settings/datasets/datafiles.h"

#include "core/yearfile/yearfile.h"
#include "settings/inifile.h"
#include "settings_fixture.h"

#include <csignal>
#include <functional>
#include <map>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orv::test
{
namespace
{

namespace fs = std::filesystem;
using namespace orv::datasets;

// Every entry under `root`: files with their bytes, folders as "<dir>", links as "-> target".
std::map<std::string, std::string> snapshot(const fs::path &root)
{
    std::map<std::string, std::string> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::end(it); ++it) {
        const auto rel = fs::relative(it->path(), root).string();
        if (it->is_symlink())
            out[rel] = "-> " + fs::read_symlink(it->path()).string();
        else if (it->is_directory())
            out[rel] = "<dir>";
        else {
            std::ifstream in(it->path(), std::ios::binary);
            out[rel] = std::string(std::istreambuf_iterator<char>(in), {});
        }
    }
    return out;
}

class DataSetsTest : public SettingsDir
{
protected:
    std::string base() const { return m_dir.string() + "/base/"; }
    std::string sysIni() const { return base() + "Orvane.ini"; }
    void put(const std::string &rel, const std::string &bytes) const
    {
        fs::create_directories((fs::path(base()) / rel).parent_path());
        std::ofstream(fs::path(base()) / rel, std::ios::binary) << bytes;
    }
    void writeList(const std::string &entriesIni) const
    {
        fs::create_directories(base());
        writeSjis("base/Orvane.ini", "[CorpData]\r\n" + entriesIni);
    }
};

TEST_F(DataSetsTest, EntriesAreReadStrictlyAndTheDefaultIsTheOneWithoutSuffix)
{
    const std::string pad(44, ' ');
    writeList("Count=6\r\nData1=二号店" + std::string(54, ' ') +
              "_b\r\n"
              "Data2=オリジナルデータ\r\nData3=手で足した会社\r\nData4=大文字" +
              std::string(54, ' ') + "_B\r\nData5=重複" + std::string(56, ' ') +
              "_b\r\nData6=短い _c\r\n");
    struct Case {
        const char *name;
        const char *suffix;
        bool valid;
    } cases[] = {
        {"二号店", "_b", true},
        {"オリジナルデータ", "", true}, // the default set, though not first
        {"手で足した会社", "", false},  // a second entry without suffix opens nothing
        {"大文字", "_B", false},
        {"重複", "_b", false},
        {"短い", "_c", true}, // padding lost to hand editing
    };
    auto entries = readCorpData(sysIni());
    ASSERT_EQ(entries.size(), std::size(cases));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(entries[i].valid, cases[i].valid);
        if (cases[i].valid) {
            EXPECT_EQ(entries[i].name, cases[i].name);
            EXPECT_EQ(entries[i].suffix, cases[i].suffix);
        }
    }
    // Written back, an invalid entry keeps its text.
    ASSERT_TRUE(writeCorpData(sysIni(), entries));
    EXPECT_EQ(IniFile::load(sysIni()).readString("CorpData", "Data3"), "手で足した会社");
    EXPECT_EQ(IniFile::load(sysIni()).readString("CorpData", "Data4"),
              "大文字" + std::string(54, ' ') + "_B");
}

TEST_F(DataSetsTest, SuffixesAreReusedOnlyWhenNothingOfTheOldSetIsLeft)
{
    fs::create_directories(base());
    auto a = addCorpSet(base(), sysIni(), std::nullopt);
    auto b = addCorpSet(base(), sysIni(), std::nullopt);
    ASSERT_TRUE(a && b) << a.message() << b.message();
    EXPECT_EQ(a->entry.suffix, "_a");
    EXPECT_EQ(b->entry.suffix, "_b");
    EXPECT_EQ(b->count, 3);
    auto list = readCorpData(sysIni());
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].name, "オリジナルデータ");
    EXPECT_EQ(list[1].name, "新しい会社データ");

    std::vector<std::string> notRemoved;
    ASSERT_TRUE(deleteCorpSet(base(), sysIni(), 1, notRemoved));
    EXPECT_TRUE(notRemoved.empty());
    put("Data2_c/令和08年給与･賞与.dat", "orphan"); // left by a set deleted by hand
    auto again = addCorpSet(base(), sysIni(), std::nullopt);
    auto next = addCorpSet(base(), sysIni(), std::nullopt);
    ASSERT_TRUE(again && next);
    EXPECT_EQ(again->entry.suffix, "_a");
    EXPECT_EQ(next->entry.suffix, "_d");
}

TEST_F(DataSetsTest, DeletingRemovesTheSetsFilesButNeverTheDefaultOrAnInvalidEntrysFiles)
{
    writeList("Count=3\r\nData1=本社\r\nData2=支店" + std::string(56, ' ') +
              "_a\r\nData3=手書き\r\n");
    put("Data2/令和08年給与･賞与.dat", "default");
    put("Data2_a/令和08年給与･賞与.dat", "a");
    put("Data2_a/keep/x.txt", "not ours");
    put("Orvane_a.ini", "[Option]\r\n");
    const auto before = snapshot(base() + "Data2");

    std::vector<std::string> notRemoved;
    EXPECT_EQ(deleteCorpSet(base(), sysIni(), 0, notRemoved).message(),
              "オリジナルデータは削除できません。");
    EXPECT_EQ(deleteCorpSet(base(), sysIni(), 2, notRemoved).message(), kInvalidEntryMessage);
    EXPECT_EQ(snapshot(base() + "Data2"), before);

    ASSERT_TRUE(deleteCorpSet(base(), sysIni(), 1, notRemoved));
    EXPECT_FALSE(fs::exists(base() + "Orvane_a.ini"));
    EXPECT_FALSE(fs::exists(base() + "Data2_a/令和08年給与･賞与.dat"));
    ASSERT_EQ(notRemoved.size(), 2u); // the foreign sub-folder, and so the folder
    EXPECT_EQ(notRemoved[0], base() + "Data2_a/keep");
    EXPECT_EQ(readCorpData(sysIni()).size(), 2u);
}

TEST_F(DataSetsTest, RenameCutsByCharactersAndRefusesBlankNames)
{
    CorpDataEntry e{"旧名", "_a"};
    EXPECT_EQ(renameCorpEntry(e, "  　").message(), kNoNameMessage);
    ASSERT_TRUE(renameCorpEntry(e, "a" + std::string(60, 'x')));
    EXPECT_EQ(e.name.size(), 52u);
    ASSERT_TRUE(renameCorpEntry(
        e, "a" + std::string("あいうえおかきくけこさしすせそたちつてとなにぬねのは")));
    EXPECT_EQ(*utf8ToSjis(e.name),
              *utf8ToSjis("aあいうえおかきくけこさしすせそたちつてとなにぬねの"));
}

TEST_F(DataSetsTest, AddingByReferenceCopiesEverythingOrNothing)
{
    fs::create_directories(base());
    const fs::path other = m_dir / "other";
    fs::create_directories(other / "Data2");
    std::ofstream(other / "Orvane.ini") << "[Option]\r\n";
    std::ofstream(other / "Data2/令和08年給与･賞与.dat") << "year";
    std::ofstream(other / "Data2/メモ.txt") << "not copied";

    EXPECT_EQ(addCorpSet(base(), sysIni(), (other / "Data2x").string()).message(),
              kPickData2Message);
    EXPECT_EQ(addCorpSet(base(), sysIni(), base()).message(), kPickData2Message);
    fs::create_directories(m_dir / "empty/DATA2");
    EXPECT_EQ(addCorpSet(base(), sysIni(), (m_dir / "empty/DATA2").string()).message(),
              kNoDataThereMessage);

    auto added = addCorpSet(base(), sysIni(), (other / "Data2/").string());
    ASSERT_TRUE(added) << added.message();
    EXPECT_EQ(added->entry.name, "参照した会社データ");
    EXPECT_EQ(readBytes(base() + "Data2_a/令和08年給与･賞与.dat"), "year");
    EXPECT_FALSE(fs::exists(base() + "Data2_a/メモ.txt"));
    EXPECT_EQ(readBytes(base() + "Orvane_a.ini"), "[Option]\r\n");
    struct stat st;
    ASSERT_EQ(::stat((base() + "Data2_a").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat((base() + "Data2_a/令和08年給与･賞与.dat").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A copy that fails (here a settings file that is a folder) leaves nothing behind and
    // names the file.
    const fs::path broken = m_dir / "broken";
    fs::create_directories(broken / "Orvane.ini");
    fs::create_directories(broken / "Data2");
    std::ofstream(broken / "Data2/令和08年給与･賞与.dat") << "year";
    const auto before = snapshot(base());
    auto failed = addCorpSet(base(), sysIni(), (broken / "Data2").string());
    ASSERT_FALSE(failed);
    EXPECT_NE(failed.message().find((broken / "Orvane.ini").string()), std::string::npos)
        << failed.message();
    EXPECT_EQ(snapshot(base()), before);
}

class BackupTest : public DataSetsTest
{
protected:
    void SetUp() override
    {
        DataSetsTest::SetUp();
        year = std::string(kYearFileSize, '\0');
        year[0] = 'Y';
        put("Orvane.ini", "[CorpData]\r\nCount=2\r\n");
        put("Orvane_a.ini", "[Option]\r\nA=1\r\n");
        put("Orvane2.lock", "123 orvane2-cli\n");
        put("Data2/令和08年給与･賞与.dat", year);
        put("Data2/システムログ.dat", "log\r\n");
        put("Data2/yubinno.dat", "postal");
        put("Data2/令和08年給与･賞与.dat.4242-abcdef.tmp", "temp");
        put("Data2_a/令和07年給与･賞与.dat", year);
        put("Data/old.dat", "old format");
    }
    std::string target() const { return m_dir.string() + "/backup"; }
    // The data without the restores' kept states.
    std::map<std::string, std::string> data() const
    {
        auto all = snapshot(base());
        std::erase_if(all, [](const auto &kv) { return kv.first.rfind(kBeforeRestoreFolder, 0) == 0; });
        return all;
    }
    // A backup's files without its list.
    std::map<std::string, std::string> backupFiles(const std::string &dir) const
    {
        auto all = snapshot(dir);
        EXPECT_EQ(all.count(kBackupManifest), 1u) << dir;
        all.erase(kBackupManifest);
        return all;
    }
    std::string year;
};

TEST_F(BackupTest, BackupHoldsTheLayoutAndReplacesOnlyWhatItWrote)
{
    ASSERT_TRUE(backupData(base(), target()));
    std::map<std::string, std::string> expected = {
        {"令和08年給与･賞与.dat", year},
        {"システムログ.dat", "log\r\n"},
        {"Data2_a", "<dir>"},
        {"Data2_a/令和07年給与･賞与.dat", year},
        {"Orvane.ini", "[CorpData]\r\nCount=2\r\n"},
        {"Orvane_a.ini", "[Option]\r\nA=1\r\n"},
    };
    EXPECT_EQ(backupFiles(target()), expected);
    auto listed = readManifest(target() + "/" + kBackupManifest);
    ASSERT_TRUE(listed) << listed.message();
    EXPECT_EQ(listed->size(), 5u);

    // A set deleted since leaves the next backup too; a file of the user's stays.
    fs::remove_all(base() + "Data2_a");
    fs::remove(base() + "Orvane_a.ini");
    std::ofstream(target() + "/メモ.txt") << "mine";
    ASSERT_TRUE(backupData(base(), target()));
    expected.erase("Data2_a");
    expected.erase("Data2_a/令和07年給与･賞与.dat");
    expected.erase("Orvane_a.ini");
    expected["メモ.txt"] = "mine";
    EXPECT_EQ(backupFiles(target()), expected);

    // A backup that fails while copying leaves the previous one as it was; so does one whose
    // data folder cannot be listed.
    const auto previous = snapshot(target());
    // Without the settings file there is nothing to back up: said as that, not as a disk error.
    fs::remove(base() + "Orvane.ini");
    Status s = backupData(base(), target());
    EXPECT_EQ(s.message().rfind(kNothingToBackUpMessage, 0), 0u) << s.message();
    EXPECT_EQ(snapshot(target()), previous);
    put("Orvane.ini", "[CorpData]\r\nCount=2\r\n");
    fs::rename(base() + "Data2", base() + "Data2.moved");
    put("Data2", "a file where the folder should be");
    s = backupData(base(), target());
    EXPECT_EQ(s.message().rfind(kBackupFailedMessage, 0), 0u) << s.message();
    EXPECT_EQ(snapshot(target()), previous);
}

TEST_F(BackupTest, AFolderThatIsNoBackupIsRefusedAndAnOlderBackupIsRecognised)
{
    // The user's own files: nothing of them may go.
    const std::string mine = m_dir.string() + "/mine";
    fs::create_directories(mine + "/Data2_x");
    std::ofstream(mine + "/家計簿.dat") << "mine";
    std::ofstream(mine + "/Orvane_b.ini") << "mine";
    std::ofstream(mine + "/Data2_x/写真.dat") << "mine";
    const auto before = snapshot(mine);
    Status s = backupData(base(), mine);
    EXPECT_EQ(s.message().rfind(kNotABackupMessage, 0), 0u) << s.message();
    EXPECT_NE(s.message().find(mine), std::string::npos) << s.message();
    EXPECT_EQ(snapshot(mine), before);

    // Another installation's settings folder is no backup either.
    const std::string other = m_dir.string() + "/other";
    fs::create_directories(other + "/Data2");
    std::ofstream(other + "/Orvane.ini") << "other";
    EXPECT_EQ(backupData(base(), other).message().rfind(kNotABackupMessage, 0), 0u);

    // A backup written before the list existed: its layout is replaced, the rest stays.
    const std::string older = m_dir.string() + "/older";
    fs::create_directories(older + "/Data2_c");
    std::ofstream(older + "/Orvane.ini") << "old";
    std::ofstream(older + "/令和06年給与･賞与.dat") << year;
    std::ofstream(older + "/Data2_c/令和06年給与･賞与.dat") << year;
    std::ofstream(older + "/メモ.txt") << "mine";
    ASSERT_TRUE(backupData(base(), older));
    auto now = backupFiles(older);
    EXPECT_EQ(now.count("令和06年給与･賞与.dat"), 0u);
    EXPECT_EQ(now.count("Data2_c"), 0u);
    EXPECT_EQ(now["メモ.txt"], "mine");
    EXPECT_EQ(now["Orvane.ini"], "[CorpData]\r\nCount=2\r\n");
}

TEST_F(BackupTest, ABackupInterruptedAtAnyStepIsWhollyThePreviousOrWhollyTheNewOne)
{
    ASSERT_TRUE(backupData(base(), target()));
    const auto previous = snapshot(target());
    // The new backup differs: a set gone, another added, a file changed.
    fs::remove_all(base() + "Data2_a");
    put("Data2_b/令和08年給与･賞与.dat", year);
    put("Data2/システムログ.dat", "log\r\nmore\r\n");
    const std::string fresh = m_dir.string() + "/fresh";
    ASSERT_TRUE(backupData(base(), fresh));
    const auto wanted = snapshot(fresh);

    for (int stop = 1;; ++stop) {
        SCOPED_TRACE(stop);
        fs::remove_all(target());
        fs::create_directories(target());
        for (const auto &[rel, bytes] : previous) {
            if (bytes == "<dir>")
                fs::create_directories(target() + "/" + rel);
            else
                std::ofstream(target() + "/" + rel, std::ios::binary) << bytes;
        }
        bool stopped = false;
        Status s = backupData(base(), target(), [&](int step) {
            stopped = step == stop;
            return !stopped;
        });
        if (!stopped) {
            ASSERT_TRUE(s) << s.message();
            EXPECT_EQ(snapshot(target()), wanted);
            break;
        }
        // A restore that meets the folder finishes the backup before it reads it.
        const std::string probe = m_dir.string() + "/probe";
        fs::remove_all(probe);
        fs::copy(target(), probe, fs::copy_options::recursive);
        auto r = finishInterruptedBackup(probe);
        ASSERT_TRUE(r) << r.message();
        EXPECT_TRUE(*r);
        EXPECT_EQ(snapshot(probe), wanted);
        // So does the next backup.
        ASSERT_TRUE(backupData(base(), target()));
        EXPECT_EQ(snapshot(target()), wanted);
    }
}

TEST_F(BackupTest, TheLiveDataIsRefusedEitherWay)
{
    const auto before = snapshot(m_dir);
    for (const std::string &t :
         {base(), base() + "Data2", base() + "Data2_a/sub", m_dir.string(), base() + "/../base/"}) {
        SCOPED_TRACE(t);
        EXPECT_EQ(backupData(base(), t).message(), kLiveDataMessage);
        EXPECT_EQ(restoreData(base(), t).message(), kLiveDataMessage);
    }
    EXPECT_EQ(snapshot(m_dir), before);
}

TEST_F(BackupTest, RestoreCopiesTheBackupOverTheDataAndKeepsWhatItReplacedAsABackup)
{
    // The company database travels through its own copier (SQLite's backup API in the program).
    int databaseCopies = 0;
    setCompanyDatabaseCopier([&](const std::string &from, const std::string &to) {
        ++databaseCopies;
        return copyPrivateFile(from, to);
    });
    struct Reset {
        ~Reset() { setCompanyDatabaseCopier({}); }
    } reset;
    put("Data2/company.db", "db v1");
    ASSERT_TRUE(backupData(base(), target()));
    EXPECT_EQ(databaseCopies, 1);
    EXPECT_EQ(snapshot(target())["company.db"], "db v1");
    const auto backedUp = data();
    // Changes after the backup: a new set, a changed log and database, a file the backup lacks.
    put("Data2_b/令和08年給与･賞与.dat", year);
    put("Orvane_b.ini", "b");
    put("Data2/システムログ.dat", "log\r\nmore\r\n");
    put("Data2/company.db", "db v2");
    put("Data2/令和09年給与･賞与.dat", year);
    put("Data2/メモ.txt", "note");
    fs::remove(base() + "Data2/令和08年給与･賞与.dat.4242-abcdef.tmp");
    const auto changed = data();

    std::string kept;
    std::vector<std::string> notes;
    ASSERT_TRUE(restoreData(base(), target(), &kept, {}, &notes));
    EXPECT_EQ(kept.rfind(base() + kBeforeRestoreFolder + "_", 0), 0u) << kept;
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0], "会社データベースを復元しました。【Data2/company.db】");
    // 令和09's file stays; the year-end data of its year cannot be taken from a database that
    // is none, which is said and does not stop the restore.
    EXPECT_NE(notes[1].find("引き継げませんでした"), std::string::npos) << notes[1];
    auto expected = changed;
    expected["Data2/システムログ.dat"] = "log\r\n";
    expected["Data2/company.db"] = "db v1";
    EXPECT_EQ(data(), expected);

    // What was replaced is a backup: it restores, giving the changed data back.
    auto keptFiles = backupFiles(kept);
    EXPECT_EQ(keptFiles["システムログ.dat"], "log\r\nmore\r\n");
    EXPECT_EQ(keptFiles["令和09年給与･賞与.dat"], year);
    EXPECT_EQ(keptFiles.count("yubinno.dat"), 0u);
    std::string keptAgain;
    ASSERT_TRUE(restoreData(base(), kept, &keptAgain));
    EXPECT_NE(keptAgain, kept);
    EXPECT_EQ(data(), changed);
    EXPECT_TRUE(fs::exists(kept));
}

TEST_F(BackupTest, RestoringAnOlderBackupTwiceLosesNothing)
{
    // A backup of 2025 alone; then 2026 is worked on.
    fs::remove(base() + "Data2/令和08年給与･賞与.dat");
    put("Data2/令和07年給与･賞与.dat", year);
    ASSERT_TRUE(backupData(base(), target()));
    std::string year26 = year;
    year26[1] = '6';
    put("Data2/令和08年給与･賞与.dat", year26);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(restoreData(base(), target()));
        EXPECT_EQ(data()["Data2/令和08年給与･賞与.dat"], year26);
    }
}

// The company database travels with its data folder: copied by SQLite's backup API, restored as
// one unit, and a backup from before it existed leaves the current one.
TEST_F(BackupTest, CompanyDatabaseIsBackedUpAndRestoredWithItsFolder)
{
    auto declared = [&](const std::string &dir, const std::string &body) {
        auto d = companydb::Database::openFile(dir + "/company.db", true);
        ASSERT_TRUE(d) << d.message();
        ASSERT_TRUE((*d)->putDeclaration("k1", 2026, body, true));
    };
    auto body = [&](const std::string &dir) -> std::string {
        auto d = companydb::Database::openFile(dir + "/company.db", false);
        if (!d)
            return d.message();
        auto decl = (*d)->declaration("k1", 2026);
        return decl && *decl ? (*decl)->Body : "";
    };
    declared(base() + "Data2", "{\"a\":1}");
    declared(base() + "Data2_a", "{\"a\":2}");
    ASSERT_TRUE(backupData(base(), target()));
    EXPECT_EQ(body(target()), "{\"a\":1}");
    EXPECT_EQ(body(target() + "/Data2_a"), "{\"a\":2}");
    struct stat st;
    ASSERT_EQ(::stat((target() + "/company.db").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    declared(base() + "Data2", "{\"a\":3}");
    std::vector<std::string> notes;
    ASSERT_TRUE(restoreData(base(), target(), nullptr, {}, &notes));
    EXPECT_EQ(body(base() + "Data2"), "{\"a\":1}");
    EXPECT_EQ(body(base() + "Data2_a"), "{\"a\":2}");
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_NE(notes[0].find("会社データベースを復元しました"), std::string::npos) << notes[0];

    // A backup made before the database existed (and before backups listed their files): the
    // current database stays, and it is said.
    fs::remove(target() + "/company.db");
    fs::remove(target() + "/Data2_a/company.db");
    fs::remove(target() + "/" + kBackupManifest);
    declared(base() + "Data2", "{\"a\":4}");
    notes.clear();
    ASSERT_TRUE(restoreData(base(), target(), nullptr, {}, &notes));
    EXPECT_EQ(body(base() + "Data2"), "{\"a\":4}");
    EXPECT_EQ(body(base() + "Data2_a"), "{\"a\":2}");
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_NE(notes[0].find("今のものをそのまま使います"), std::string::npos) << notes[0];

    // A company added by reference takes the other installation's database.
    auto added = addCorpSet(base(), sysIni(), base() + "Data2");
    ASSERT_TRUE(added) << added.message();
    EXPECT_EQ(body(base() + "Data2" + added->entry.suffix), "{\"a\":4}");
}

// A restore over a database a crash left with its journal: the backup's database, whole, and no
// journal beside it (played into it, the journal would corrupt it or bring back rows saved after
// the backup); the kept state's database is the one from before the crash.
TEST_F(BackupTest, RestoreNeverCarriesTheLiveJournal)
{
    const std::string live = base() + "Data2/company.db";
    auto declare = [&](const std::string &body) {
        auto d = companydb::Database::openFile(live, true);
        ASSERT_TRUE(d) << d.message();
        ASSERT_TRUE((*d)->begin());
        for (int i = 0; i < 60; ++i)
            ASSERT_TRUE((*d)->putDeclaration("k" + std::to_string(i), 2026, body, true));
        ASSERT_TRUE((*d)->commit());
    };
    auto bodyIn = [&](const std::string &path) -> std::string {
        auto d = companydb::Database::openFile(path, false);
        if (!d)
            return d.message();
        auto decl = (*d)->declaration("k0", 2026);
        return decl && *decl ? (*decl)->Body : "";
    };
    declare("{\"backup\":1}");
    ASSERT_TRUE(backupData(base(), target()));
    declare("{\"later\":2}");
    // A writer killed in the middle of a change that has reached the file.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        sqlite3 *h = nullptr;
        sqlite3_open(live.c_str(), &h);
        sqlite3_exec(h, "PRAGMA cache_size = 2; BEGIN; UPDATE declaration SET Body = "
                        "printf('%.3000c', 'x');",
                     nullptr, nullptr, nullptr);
        ::kill(::getpid(), SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(fs::exists(live + "-journal"));

    std::string kept;
    ASSERT_TRUE(restoreData(base(), target(), &kept));
    EXPECT_FALSE(fs::exists(live + "-journal"));
    EXPECT_EQ(bodyIn(live), "{\"backup\":1}");
    auto d = companydb::Database::openFile(live, false);
    ASSERT_TRUE(d) << d.message();
    auto all = (*d)->declarations(2026);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->size(), 60u);
    // The state kept from before the restore holds the database as it was before the crash.
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(bodyIn(kept + "/company.db"), "{\"later\":2}");
    EXPECT_FALSE(fs::exists(kept + "/company.db-journal"));
}

// An older backup restored over data with a newer yearly file: the file stays (the backup lacks
// it), and so do that year's declarations and settlements, which the backup's database lacks.
TEST_F(BackupTest, RestoreKeepsTheYearEndDataOfAYearItKeeps)
{
    fs::remove(base() + "Data2/令和08年給与･賞与.dat");
    put("Data2/令和07年給与･賞与.dat", year);
    const std::string live = base() + "Data2/company.db";
    {
        auto d = companydb::Database::openFile(live, true);
        ASSERT_TRUE(d);
        ASSERT_TRUE((*d)->putDeclaration("k1", 2025, "{\"y\":2025}", true));
    }
    ASSERT_TRUE(backupData(base(), target()));
    put("Data2/令和08年給与･賞与.dat", year);
    {
        auto d = companydb::Database::openFile(live, true);
        ASSERT_TRUE(d);
        ASSERT_TRUE((*d)->putDeclaration("k1", 2025, "{\"y\":\"2025 later\"}", true));
        ASSERT_TRUE((*d)->putDeclaration("k1", 2026, "{\"y\":2026}", true));
        companydb::Settlement s;
        s.UniqueKey = "k1";
        s.Year = 2026;
        s.Period = 12;
        s.PayFileYear = 2026;
        s.Difference = -120540;
        s.Fingerprint = "f";
        ASSERT_TRUE((*d)->putSettlement(s));
        ASSERT_TRUE((*d)->putEmployeeYear({"k1", 2027, "東京都港区", "131032", std::nullopt}));
    }
    std::vector<std::string> notes;
    ASSERT_TRUE(restoreData(base(), target(), nullptr, {}, &notes));
    auto d = companydb::Database::openFile(live, false);
    ASSERT_TRUE(d) << d.message();
    auto decl25 = (*d)->declaration("k1", 2025);
    ASSERT_TRUE(decl25 && *decl25);
    EXPECT_EQ((*decl25)->Body, "{\"y\":2025}"); // the backup's year is the backup's
    auto decl26 = (*d)->declaration("k1", 2026);
    ASSERT_TRUE(decl26 && *decl26);
    EXPECT_EQ((*decl26)->Body, "{\"y\":2026}");
    auto settled = (*d)->settlements(2026);
    ASSERT_TRUE(settled);
    ASSERT_EQ(settled->size(), 1u);
    EXPECT_EQ(settled->front().Difference, -120540);
    auto address = (*d)->employeeYear("k1", 2027);
    ASSERT_TRUE(address && *address);
    EXPECT_EQ((*address)->Municipality, "131032");
    bool said = false;
    for (const std::string &n : notes)
        said |= n.find("2026年の年末調整のデータ（申告 1件、精算 1件、翌年1月1日の住所等 1件）") !=
                std::string::npos;
    EXPECT_TRUE(said) << ::testing::PrintToString(notes);
}

TEST_F(BackupTest, ASourceThatIsNoWholeBackupChangesNothing)
{
    ASSERT_TRUE(backupData(base(), target()));
    const auto before = snapshot(base());
    const std::string copy = m_dir.string() + "/copy";
    struct Case {
        const char *what;
        std::function<void()> damage;
        const char *named;
    } cases[] = {
        {"no settings file", [&] { fs::remove(copy + "/Orvane.ini"); }, "Orvane.ini"},
        {"a short yearly file",
         [&] { std::ofstream(copy + "/Data2_a/令和09年給与･賞与.dat") << "short"; },
         "令和09年給与･賞与.dat"},
        {"a file cut short",
         [&] { std::ofstream(copy + "/システムログ.dat") << "lo"; }, "システムログ.dat"},
        {"a listed file missing", [&] { fs::remove(copy + "/システムログ.dat"); },
         "システムログ.dat"},
        // Another installation's settings folder: no yearly file where the data has one.
        {"a settings folder",
         [&] {
             fs::remove(copy + "/令和08年給与･賞与.dat");
             fs::remove(copy + "/" + kBackupManifest);
             fs::create_directories(copy + "/Data2");
         },
         "Data2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(copy);
        fs::copy(target(), copy, fs::copy_options::recursive);
        c.damage();
        Status s = restoreData(base(), copy);
        EXPECT_EQ(s.message().rfind(kRestoreFailedMessage, 0), 0u) << s.message();
        EXPECT_NE(s.message().find(c.named), std::string::npos) << s.message();
        EXPECT_EQ(snapshot(base()), before);
    }
}

TEST_F(BackupTest, ADataFolderThatCannotBeListedFailsTheRestore)
{
    ASSERT_TRUE(backupData(base(), target()));
    // The postal table would be lost with a folder that cannot be read.
    fs::rename(base() + "Data2", m_dir.string() + "/Data2.aside");
    put("Data2", "not a folder");
    const auto before = snapshot(base());
    Status s = restoreData(base(), target());
    EXPECT_EQ(s.message().rfind(kRestoreFailedMessage, 0), 0u) << s.message();
    EXPECT_EQ(snapshot(base()), before);
}

TEST_F(BackupTest, ARestoreInterruptedAtAnyStepIsRolledBackAtTheNextStart)
{
    ASSERT_TRUE(backupData(base(), target()));
    put("Data2_c/令和08年給与･賞与.dat", year); // only in the data: stays either way
    put("Data2/システムログ.dat", "changed");
    put("Orvane_a.ini", "changed");
    // Repeated restores: an earlier kept state is never touched.
    ASSERT_TRUE(restoreData(base(), target()));
    put("Data2/システムログ.dat", "changed");
    const auto before = snapshot(base());
    for (int stop = 1;; ++stop) {
        SCOPED_TRACE(stop);
        bool stopped = false;
        Status s = restoreData(base(), target(), nullptr, [&](int moved) {
            stopped = moved == stop;
            return !stopped;
        });
        if (!stopped) {
            ASSERT_TRUE(s) << s.message();
            break;
        }
        EXPECT_TRUE(fs::exists(base() + kRestoreWorkFolder));
        auto r = recoverInterruptedRestore(base());
        ASSERT_TRUE(r) << r.message();
        auto now = snapshot(base());
        if (now != before) {
            // Stopped after the last move: the restore was completed instead.
            EXPECT_EQ(now["Data2/システムログ.dat"], "log\r\n");
            EXPECT_EQ(now["Data2_c/令和08年給与･賞与.dat"], year);
            for (const auto &[k, v] : before) {
                if (k.rfind(kBeforeRestoreFolder, 0) == 0) {
                    EXPECT_EQ(now[k], v) << k;
                }
            }
            break;
        }
    }
    EXPECT_FALSE(fs::exists(base() + kRestoreWorkFolder));
    EXPECT_EQ(recoverInterruptedRestore(base()).value(), false);
}

} // namespace
} // namespace orv::test
