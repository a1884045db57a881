#include "platform/locations.h"

#include "testdir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace orv {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

// An installed copy: a program folder with its shipped settings and old data.
struct InstalledCopy : ::testing::Test {
    TempDir tmp;
    std::string prog = tmp.dir("opt/orvane2");
    std::string user = tmp.dir("home/.local/share/orvane2");

    void SetUp() override
    {
        writeFile(fs::path(prog) / "Orvane.ini", "[CorpData]\r\nCount=1\r\n");
        writeFile(fs::path(prog) / "orvane2.exe", "binary");
        writeFile(fs::path(prog) / "DATA" / "平成30年給与･賞与.dat", "old");
        writeFile(fs::path(prog) / "DATA" / "sub" / "note.txt", "note");
        writeFile(fs::path(prog) / "DATA" / "Orvane2.CHM", "help");
        writeFile(fs::path(prog) / "DATA" / "tool.Exe", "binary");
    }

    LocationOptions options(bool progWritable) const
    {
        LocationOptions o;
        o.progDir = prog;
        o.userDataDir = user;
        o.isWritable = [progWritable, p = fs::path(prog)](const fs::path &d) {
            return progWritable || d != p;
        };
        return o;
    }
};

TEST_F(InstalledCopy, WritableProgramFolderHoldsEverything)
{
    Locations loc = resolveLocations(options(true));
    EXPECT_EQ(loc.ProgDir, prog);
    EXPECT_EQ(loc.BaseDir, prog);
    EXPECT_TRUE(loc.DataInProgramFolder);
    EXPECT_EQ(loc.SysIni, prog + "Orvane.ini");
    EXPECT_FALSE(loc.MigratedToShared);
    EXPECT_FALSE(fs::exists(user));
}

TEST_F(InstalledCopy, ReadOnlyProgramFolderSeedsTheUserFolderOnce)
{
    Locations loc = resolveLocations(options(false));
    EXPECT_EQ(loc.BaseDir, user);
    EXPECT_EQ(loc.SysIni, user + "Orvane.ini");
    EXPECT_TRUE(loc.MigratedToShared);
    EXPECT_EQ(readFile(loc.SysIni), "[CorpData]\r\nCount=1\r\n");
    // The old data folder arrives where the old-format migration looks for it.
    EXPECT_EQ(readFile(fs::path(loc.OldDataDir()) / "平成30年給与･賞与.dat"), "old");
    EXPECT_EQ(readFile(fs::path(loc.OldDataDir()) / "sub" / "note.txt"), "note");
    EXPECT_FALSE(fs::exists(fs::path(loc.OldDataDir()) / "Orvane2.CHM"));
    EXPECT_FALSE(fs::exists(fs::path(loc.OldDataDir()) / "tool.Exe"));

    // Later starts find the settings file and copy nothing again.
    writeFile(loc.SysIni, "changed");
    Locations again = resolveLocations(options(false));
    EXPECT_EQ(again.BaseDir, user);
    EXPECT_FALSE(again.MigratedToShared);
    EXPECT_EQ(readFile(again.SysIni), "changed");
}

TEST_F(InstalledCopy, SeededFoldersAndOldDataAreTheOwnersAlone)
{
    // The shipped files are readable by all, and a usual umask would let the copies be too.
    fs::permissions(fs::path(prog) / "DATA" / "平成30年給与･賞与.dat", fs::perms(0644));
    const mode_t old = ::umask(022);
    Locations loc = resolveLocations(options(false));
    ::umask(old);
    ASSERT_TRUE(loc.MigratedToShared);
    auto mode = [](const std::string &p) {
        struct stat st;
        char text[8] = "missing";
        if (::stat(p.c_str(), &st) == 0)
            std::snprintf(text, sizeof text, "%o", static_cast<unsigned>(st.st_mode & 0777));
        return std::string(text);
    };
    const std::string oldData = loc.OldDataDir();
    struct Case {
        std::string path;
        const char *mode;
    } cases[] = {
        {loc.BaseDir, "700"},
        {oldData, "700"},
        {oldData + "sub", "700"},
        {oldData + "平成30年給与･賞与.dat", "600"},
        {oldData + "sub/note.txt", "600"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(mode(c.path), c.mode);
    }
}

TEST_F(InstalledCopy, OverrideIsUsedAsGiven)
{
    LocationOptions o = options(false);
    o.baseOverride = tmp.dir("elsewhere").substr(0, tmp.dir("elsewhere").size() - 1);
    Locations loc = resolveLocations(o);
    EXPECT_EQ(loc.BaseDir, tmp.dir("elsewhere"));
    EXPECT_EQ(loc.ProgDir, prog);
    EXPECT_FALSE(loc.MigratedToShared);
    EXPECT_FALSE(fs::exists(tmp.dir("elsewhere") + "Orvane.ini"));
}

TEST_F(InstalledCopy, AWritableProgramFolderWithoutDataIsNoDataFolderUnlessPortable)
{
    // A source build: the program folder is writable but holds no data of its own.
    fs::remove(fs::path(prog) / "Orvane.ini");
    fs::remove_all(fs::path(prog) / "DATA");
    Locations loc = resolveLocations(options(true));
    EXPECT_EQ(loc.BaseDir, user);
    EXPECT_FALSE(loc.DataInProgramFolder);
    EXPECT_FALSE(fs::exists(fs::path(prog) / "Orvane.ini"));

    writeFile(fs::path(prog) / kPortableMarker, "");
    Locations portable = resolveLocations(options(true));
    EXPECT_EQ(portable.BaseDir, prog);
    EXPECT_TRUE(portable.DataInProgramFolder);
}

TEST_F(InstalledCopy, ANewUsersDataFolderIsMadeWithItsParentsForTheOwnerAlone)
{
    // A source build on a fresh machine: neither the folder nor ~/.local/share exists yet.
    fs::remove(fs::path(prog) / "Orvane.ini");
    fs::remove_all(fs::path(prog) / "DATA");
    LocationOptions o = options(true);
    const std::string fresh = tmp.dir() + "newhome/.local/share/orvane2/";
    o.userDataDir = fresh;
    const mode_t old = ::umask(022);
    Locations loc = resolveLocations(o);
    ::umask(old);
    EXPECT_EQ(loc.BaseDir, fresh);
    struct stat st {};
    ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_FALSE(loc.MigratedToShared);
}

TEST_F(InstalledCopy, AnInstalledPackagesFolderIsNeverADataFolderAndItsDataMovesOnce)
{
    // Written by root before: the folder is writable for root, and holds data.
    writeFile(fs::path(prog) / kPackageMarker, "");
    writeFile(fs::path(prog) / "Data2" / "令和08年給与･賞与.dat", "year");
    writeFile(fs::path(prog) / "Orvane_a.ini", "a");
    writeFile(fs::path(prog) / kPortableMarker, ""); // not even when asked for
    Locations loc = resolveLocations(options(true));
    EXPECT_EQ(loc.BaseDir, user);
    EXPECT_NE(loc.Notice.find(prog), std::string::npos) << loc.Notice;
    EXPECT_NE(loc.Notice.find(user), std::string::npos) << loc.Notice;
    EXPECT_EQ(readFile(fs::path(user) / "Data2" / "令和08年給与･賞与.dat"), "year");
    EXPECT_EQ(readFile(fs::path(user) / "Orvane_a.ini"), "a");
    EXPECT_EQ(readFile(fs::path(user) / "Orvane.ini"), "[CorpData]\r\nCount=1\r\n");
    EXPECT_FALSE(fs::exists(fs::path(prog) / "Data2"));
    EXPECT_FALSE(fs::exists(fs::path(prog) / "Orvane.ini"));
    EXPECT_TRUE(fs::exists(fs::path(prog) / "orvane2.exe")); // the program's own files stay

    // Once: the next start just uses the user's folder.
    Locations again = resolveLocations(options(true));
    EXPECT_EQ(again.BaseDir, user);
    EXPECT_TRUE(again.Notice.empty());
}

TEST(Locations, CompanyFiles)
{
    Locations loc;
    loc.BaseDir = "/b/";
    loc.SysIni = "/b/Orvane.ini";
    EXPECT_EQ(loc.CorpIni(""), "/b/Orvane.ini");
    EXPECT_EQ(loc.DataDir(""), "/b/Data2/");
    EXPECT_EQ(loc.CorpIni("_a"), "/b/Orvane_a.ini");
    EXPECT_EQ(loc.DataDir("_a"), "/b/Data2_a/");
    EXPECT_EQ(loc.OldDataDir(), "/b/Data/");
    EXPECT_TRUE(isSafeCompanySuffix("_a"));
    EXPECT_FALSE(isSafeCompanySuffix("/x"));
    EXPECT_FALSE(isSafeCompanySuffix(".."));
}

TEST(Locations, ProgramDirIsTheTestBinaryFolder)
{
    std::string dir = programDir();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    EXPECT_EQ(fs::path(dir), fs::canonical(ORV_BIN_DIR) / "");
}

} // namespace
} // namespace orv
