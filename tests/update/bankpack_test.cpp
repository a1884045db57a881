// The bank table as an entry of a table pack: installed with its own date, the same date again
// is "already installed", an older one keeps the newer, a damaged one refuses the pack.
#include "core/tables/tablefile.h"
#include "core/transfer/banktable.h"
#include "tests/platform/testdir.h"
#include "update/tablepack.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace orv
{
namespace
{

std::string bankText(const std::string &date, const std::string &branchName = "東京営業部")
{
    return "format,orvane2-banks,1\ndate," + date +
           "\nbank,0001,ミズホ,みずほ\nbranch,001,トウキヨウ," + branchName + "\n";
}

Result<PackOutcome> install(const std::filesystem::path &root, const std::string &text,
                            const std::string &date)
{
    PackFile f;
    f.name = kBankTableFile;
    f.date = date;
    const std::pair<PackFile, std::string> banks{f, text};
    auto m = parseManifest(makeManifest("2027-03-01", "3.00", {}, &banks));
    if (!m)
        return m.status();
    return installPack(root, *m, {{{0, f.name}, text}}, nullptr);
}

TEST(BankPack, InstallsOnceAndKeepsTheNewerTable)
{
    test::TempDir tmp;
    const auto root = tmp.path() / "tables";
    auto first = install(root, bankText("2027-02-01", "新しい名前"), "2027-02-01");
    ASSERT_TRUE(first) << first.message();
    ASSERT_TRUE(first->banks);
    EXPECT_TRUE(first->banks->installed);
    EXPECT_TRUE(first->years.empty());
    const auto file = root / kBankTableFolder / utf8Path(kBankTableFile);
    struct stat st{};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    auto again = install(root, bankText("2027-02-01"), "2027-02-01");
    ASSERT_TRUE(again) << again.message();
    EXPECT_TRUE(again->banks->already);
    EXPECT_FALSE(again->banks->installed);

    auto older = install(root, bankText("2026-11-01"), "2026-11-01");
    ASSERT_TRUE(older) << older.message();
    EXPECT_FALSE(older->banks->installed);
    EXPECT_FALSE(older->banks->already);
    EXPECT_NE(older->banks->why.find("newer"), std::string::npos);

    // The downloaded table is used while it is not older than the shipped one.
    test::writeFile(tmp.path() / "prog" / utf8Path(kBankTableFile), bankText("2026-05-25"));
    auto used = loadBankTable(tmp.path() / "prog", root);
    ASSERT_TRUE(used) << used.message();
    EXPECT_EQ(used->date(), "2027-02-01");
    EXPECT_EQ(used->branch("0001", "001")->name, "新しい名前");
    test::writeFile(tmp.path() / "prog" / utf8Path(kBankTableFile), bankText("2027-06-01"));
    EXPECT_EQ(loadBankTable(tmp.path() / "prog", root)->date(), "2027-06-01");
}

TEST(BankPack, RefusesADamagedTableOrAWrongDate)
{
    test::TempDir tmp;
    const auto root = tmp.path() / "tables";
    EXPECT_FALSE(install(root, bankText("2027-02-01"), "2027-03-01")); // date differs
    EXPECT_FALSE(install(root, "format,orvane2-banks,1\ndate,2027-02-01\nbranch,001,ア,ア\n",
                         "2027-02-01"));
    EXPECT_FALSE(std::filesystem::exists(root / kBankTableFolder / utf8Path(kBankTableFile)));
}

TEST(BankTable, RefusesWhatIsOutOfShape)
{
    const char *bad[] = {
        "",
        "format,orvane2-banks,2\ndate,2026-05-25\nbank,0001,ミズホ,みずほ\n",
        "format,orvane2-banks,1\nbank,0001,ミズホ,みずほ\n",
        "format,orvane2-banks,1\ndate,2026-05-25\nbank,001,ミズホ,みずほ\n",
        "format,orvane2-banks,1\ndate,2026-05-25\nbank,0005,ア,あ\nbank,0001,ミズホ,みずほ\n",
        "format,orvane2-banks,1\ndate,2026-05-25\nbank,0001,ミズホ,みずほ\nbranch,002,ア,あ\n"
        "branch,001,イ,い\n",
        "format,orvane2-banks,1\ndate,2026-05-25\nbank,0001,ミズホ,みずほ,x\n",
        "format,orvane2-banks,1\ndate,2026-05-25\nbank,0001,,みずほ\n",
    };
    for (const char *t : bad)
        EXPECT_FALSE(BankTable::parse(t, "t")) << t;
}

TEST(BankTable, TheShippedTableLoads)
{
    auto t = BankTable::load(std::filesystem::path(ORV_BIN_DIR) / "tables" /
                             utf8Path(kBankTableFile));
    ASSERT_TRUE(t) << t.message();
    EXPECT_EQ(t->date(), "2026-05-25");
    EXPECT_EQ(t->bankCount(), 1146u);
    EXPECT_EQ(t->branchCount(), 28934u);
    ASSERT_TRUE(t->branch("0001", "004"));
    EXPECT_EQ(t->branch("0001", "004")->name, "丸の内中央");
    EXPECT_EQ(t->bank("0001")->kana, "ミズホ");
    EXPECT_FALSE(t->branch("0001", "999"));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(ORV_BIN_DIR) / "tables" /
                                        utf8Path(kBankTableLicense)));
}

} // namespace
} // namespace orv
