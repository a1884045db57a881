#include "core/util/sjis.h"
#include "update/tablepack.h"
#include "update/version.h"
#include "update/versionfile.h"

#include <gtest/gtest.h>

namespace orv
{
namespace
{

TEST(Version, ComparesTheWholeNumberThenTheFractionAsADecimal)
{
    struct Case {
        const char *a, *b;
        int sign;
    } cases[] = {
        {"3.21", "3.20", 1},  {"3.3", "3.21", 1},   {"10.00", "9.00", 1}, {"3.2", "3.20", 0},
        {"3", "3.00", 0},     {"3.09", "3.1", -1},  {"0.00", "3.20", -1}, {" 3.20 ", "3.20", 0},
        {"100.5", "99.99", 1}, {"3.205", "3.21", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        auto a = parseVersion(c.a), b = parseVersion(c.b);
        ASSERT_TRUE(a && b);
        const int r = compareVersions(*a, *b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign);
        EXPECT_EQ(-((r > 0) - (r < 0)), [&] { int q = compareVersions(*b, *a); return (q > 0) - (q < 0); }());
    }
    for (const char *bad : {"", " ", "3.", ".5", "3.2a", "v3", "3.2.0", "-1.0", "1234567890.1"})
        EXPECT_FALSE(parseVersion(bad)) << bad;
}

TEST(Version, ProgVerStrTakesEachComponentWhole)
{
    // The project version is 3.2.0: "3.20", the minor and patch digits after the point.
    EXPECT_EQ(progVerStr(), "3.20");
    EXPECT_EQ(projectVersion(), "3.2.0");
}

TEST(VersionFile, ReadsTheSectionsOfAShiftJisFile)
{
    const std::string text = sjis("; コメント\r\n[Fennik_Data]\r\n令和9年3月1日\r\n最低バージョン=xxxx3.10\r\n"
                                  "[Orvane2]\r\nVersion= 3.21 \r\nUpdater=https://x/upd.exe\r\n"
                                  "Changes=https://x/changes.html\r\n");
    auto info = parseVersionFile(text);
    ASSERT_TRUE(info) << info.message();
    EXPECT_EQ(info->Version, "3.21");
    EXPECT_EQ(info->ChangesUrl, "https://x/changes.html");
    EXPECT_EQ(info->TableDate, "令和9年3月1日");
    // Characters 13 to 16 of the second line.
    EXPECT_EQ(info->TableMinVersion, "3.10");
    EXPECT_FALSE(info->HasLinux);
    EXPECT_EQ(info->publishedVersion(), "3.21");
    EXPECT_EQ(info->releasePage(), "https://x/changes.html");

    auto linux = parseVersionFile("[Orvane2]\nV=9.99\n[Orvane2-Linux]\nTablePack=https://x/p/manifest.txt\n"
                                  "Version=3.30\nReleasePage=https://x/r\n[Other]\nVersion=1.00\n");
    ASSERT_TRUE(linux) << linux.message();
    EXPECT_EQ(linux->publishedVersion(), "3.30");
    EXPECT_EQ(linux->releasePage(), "https://x/r");
    EXPECT_EQ(linux->TablePack, "https://x/p/manifest.txt");

    for (const char *bad : {"", "<html><body>404</body></html>", "[Orvane2]\r\nV=\r\n",
                            "[Orvane2]\r\nV=3.2x\r\n", "[Orvane2-Linux]\nReleasePage=x\n"})
        EXPECT_FALSE(parseVersionFile(bad)) << bad;
}

TEST(TablePack, SignatureCoversEveryByteOfTheManifest)
{
    const auto [pk, sk] = newKeyPair();
    PackFile f;
    f.year = 2027;
    f.name = "健康保険料率.dat";
    const std::string manifest = makeManifest("2027-03-01", "3.00", {{f, "abc"}});
    const std::string sig = signManifest(manifest, sk);
    auto ok = verifyManifest(manifest, sig, pk);
    ASSERT_TRUE(ok) << ok.message();
    ASSERT_EQ(ok->files.size(), 1u);
    EXPECT_EQ(ok->files[0].sha256, sha256Hex("abc"));
    EXPECT_TRUE(checkPackFile(ok->files[0], "abc"));
    EXPECT_FALSE(checkPackFile(ok->files[0], "abd"));
    EXPECT_FALSE(checkPackFile(ok->files[0], "abcd"));

    std::string changed = manifest;
    changed[changed.find("2027-03-01") + 9] = '2';
    EXPECT_FALSE(verifyManifest(changed, sig, pk));
    EXPECT_FALSE(verifyManifest(manifest, sig.substr(1), pk));
    const auto other = newKeyPair();
    EXPECT_FALSE(verifyManifest(manifest, sig, other.first));
}

TEST(TablePack, RefusesManifestsThatNameAnythingElse)
{
    const std::string hash(64, 'a');
    const char *bad[] = {
        "orvane2-tables 3\npublished 2027-03-01\nmin-version 3.00\nfile 2027 健康保険料率.dat 3 ",
        // The bank table only in version 2, under its own name and with a real date.
        "orvane2-tables 1\npublished 2027-03-01\nmin-version 3.00\nbanks 2027-02-01 銀行支店.csv 3 ",
        "orvane2-tables 2\npublished 2027-03-01\nmin-version 3.00\nbanks 2027-02-30 銀行支店.csv 3 ",
        "orvane2-tables 2\npublished 2027-03-01\nmin-version 3.00\nbanks 2027-02-01 ../evil.csv 3 ",
        "orvane2-tables 1\npublished 2027-13-01\nmin-version 3.00\nfile 2027 健康保険料率.dat 3 ",
        "orvane2-tables 1\npublished 2027-03-01\nmin-version x\nfile 2027 健康保険料率.dat 3 ",
        "orvane2-tables 1\npublished 2027-03-01\nmin-version 3.00\nfile 2027 ../evil 3 ",
        "orvane2-tables 1\npublished 2027-03-01\nmin-version 3.00\nfile 27 健康保険料率.dat 3 ",
        "orvane2-tables 1\npublished 2027-03-01\nmin-version 3.00\nfile 2027 健康保険料率.dat 99999999 ",
        "orvane2-tables 1\npublished 2027-03-01\nmin-version 3.00\n",
    };
    for (const char *m : bad)
        EXPECT_FALSE(parseManifest(std::string(m) + hash + "\n")) << m;
    EXPECT_TRUE(parseManifest("orvane2-tables 1\npublished 2027-03-01\nmin-version 3.00\n"
                              "file 2027 健康保険料率.dat 3 " + hash + "\n"));
    auto banksOnly = parseManifest("orvane2-tables 2\npublished 2027-03-01\nmin-version 3.00\n"
                                   "banks 2027-02-01 銀行支店.csv 3 " + hash + "\n");
    ASSERT_TRUE(banksOnly) << banksOnly.message();
    ASSERT_TRUE(banksOnly->banks);
    EXPECT_EQ(banksOnly->banks->date, "2027-02-01");
    EXPECT_TRUE(banksOnly->files.empty());
}

} // namespace
} // namespace orv
