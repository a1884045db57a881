// The run's transfers and the 全銀 file written from them: who is paid into which account and
// who is left out, each record's fields at their places, the trailer, refusals, and that the file
// and the cash paid add up to the monthly list's net pay.
#include "core/transfer/transfer.h"

#include "core/util/sjis.h"
#include "reports/model/monthlylist.h"
#include "slip_fixture.h"

#include <gtest/gtest.h>

namespace orv
{
namespace
{

using reports::test::SlipFixture;

const char kBanks[] = "format,orvane2-banks,1\ndate,2026-05-25\n"
                      "bank,0001,ミズホ,みずほ\nbranch,004,マルノウチチユウオウ,丸の内中央\n"
                      "bank,0005,ミツビシユ－エフジエイ,三菱ＵＦＪ\nbranch,001,トウキヨウ,東京営業部\n";

const BankTable &banks()
{
    static const BankTable t = *BankTable::parse(kBanks, "banks");
    return t;
}

// A C field's expected bytes: the half-width text as CP932, space-filled.
std::string field(const char *halfWidth, std::size_t places)
{
    std::string b = *utf8ToSjis(halfWidth);
    return b + std::string(places - b.size(), ' ');
}

AccountBook accounts()
{
    AccountBook book;
    // 日給 二郎: 100,000 yen to the first account, the rest to a savings account.
    book["260101_090002"] = {{"0001", "004", 1, "1234567", "ニッキュウ　ジロウ", 100000},
                             {"0005", "001", 4, "7654321", "ニツキユウ ジロウ", std::nullopt}};
    // 時給 花子: one account at a bank the table does not know.
    book["260101_090003"] = {{"9998", "123", 2, "0000001", "ジキュウ　ハナコ", std::nullopt}};
    return book;
}

TransferSettings settings()
{
    return {"1234567890", "株式会社テストシヨウジ", "0001", "004", 1, "0012345", false, false};
}

TransferTable table(const SlipFixture &f, const AccountBook &book = accounts())
{
    return buildTransferTable(*f.img, f.items, {1, 2, 3, 4}, book, &banks());
}

std::vector<std::string> records(const std::string &file, std::size_t size)
{
    std::vector<std::string> out;
    for (std::size_t at = 0; at < file.size(); at += size)
        out.push_back(file.substr(at, size));
    return out;
}

TEST(TransferFile, RecordsAndTheirFields)
{
    SlipFixture f;
    const TransferTable t = table(f);
    const std::int64_t jiro = 186900 - 4774, hanako = 127995 - 13618;
    ASSERT_EQ(t.rows.size(), 3u);
    EXPECT_EQ(t.total, jiro + hanako);
    ASSERT_EQ(t.warnings.size(), 1u);
    EXPECT_NE(t.warnings[0].find("9998"), std::string::npos);

    auto file = zenginFile(t, settings(), &banks(), 4, 25, false);
    ASSERT_TRUE(file) << file.message();
    ASSERT_EQ(file->size(), 6 * kZenginRecord);
    const auto rec = records(*file, kZenginRecord);

    const std::string &h = rec[0];
    EXPECT_EQ(h.substr(0, 4), "1110");          // data kind, 種別 11 salary, コード区分 0
    EXPECT_EQ(h.substr(4, 10), "1234567890");   // 委託者コード
    EXPECT_EQ(h.substr(14, 40), field("ｶ)ﾃｽﾄｼﾖｳｼﾞ", 40));
    EXPECT_EQ(h.substr(54, 4), "0425");         // 振込指定日
    EXPECT_EQ(h.substr(58, 4), "0001");
    EXPECT_EQ(h.substr(62, 15), field("ﾐｽﾞﾎ", 15));
    EXPECT_EQ(h.substr(77, 3), "004");
    EXPECT_EQ(h.substr(80, 15), field("ﾏﾙﾉｳﾁﾁﾕｳｵｳ", 15));
    EXPECT_EQ(h.substr(95, 1), "1");
    EXPECT_EQ(h.substr(96, 7), "0012345");
    EXPECT_EQ(h.substr(103), std::string(17, ' '));

    struct Expect {
        const char *bank, *bankKana, *branch, *branchKana, *type, *number, *holder;
        std::int64_t amount;
    };
    const Expect data[] = {
        {"0001", "ﾐｽﾞﾎ", "004", "ﾏﾙﾉｳﾁﾁﾕｳｵｳ", "1", "1234567", "ﾆﾂｷﾕｳ ｼﾞﾛｳ", 100000},
        {"0005", "ﾐﾂﾋﾞｼﾕ-ｴﾌｼﾞｴｲ", "001", "ﾄｳｷﾖｳ", "4", "7654321", "ﾆﾂｷﾕｳ ｼﾞﾛｳ", jiro - 100000},
        {"9998", "", "123", "", "2", "0000001", "ｼﾞｷﾕｳ ﾊﾅｺ", hanako},
    };
    for (std::size_t k = 0; k < 3; ++k) {
        const std::string &d = rec[k + 1];
        const Expect &e = data[k];
        EXPECT_EQ(d.substr(0, 1), "2");
        EXPECT_EQ(d.substr(1, 4), e.bank);
        EXPECT_EQ(d.substr(5, 15), field(e.bankKana, 15));
        EXPECT_EQ(d.substr(20, 3), e.branch);
        EXPECT_EQ(d.substr(23, 15), field(e.branchKana, 15));
        EXPECT_EQ(d.substr(38, 4), "0000");
        EXPECT_EQ(d.substr(42, 1), e.type);
        EXPECT_EQ(d.substr(43, 7), e.number);
        EXPECT_EQ(d.substr(50, 30), field(e.holder, 30));
        const std::string amount = std::to_string(e.amount);
        EXPECT_EQ(d.substr(80, 10), std::string(10 - amount.size(), '0') + amount) << k;
        EXPECT_EQ(d.substr(90, 1), "0");
        EXPECT_EQ(d.substr(91, 20), std::string(20, '0')); // 社員番号, 所属コード
        EXPECT_EQ(d.substr(111), std::string(9, ' '));      // the 給与振込 record ends in a dummy
    }
    const std::string sum = std::to_string(jiro + hanako);
    EXPECT_EQ(rec[4].substr(0, 7), "8000003");
    EXPECT_EQ(rec[4].substr(7, 12), std::string(12 - sum.size(), '0') + sum);
    EXPECT_EQ(rec[4].substr(19), std::string(101, ' '));
    EXPECT_EQ(rec[5], "9" + std::string(119, ' '));

    // With CR LF each record is 122 bytes and otherwise the same.
    auto crlf = zenginFile(t, settings(), &banks(), 4, 25, true);
    ASSERT_TRUE(crlf);
    ASSERT_EQ(crlf->size(), 6 * (kZenginRecord + 2));
    const auto lines = records(*crlf, kZenginRecord + 2);
    for (std::size_t k = 0; k < lines.size(); ++k)
        EXPECT_EQ(lines[k], rec[k] + "\r\n");
}

TEST(TransferFile, BonusRunsAreKind12)
{
    SlipFixture f(13);
    auto file = zenginFile(table(f), settings(), &banks(), 7, 10, false);
    ASSERT_TRUE(file) << file.message();
    EXPECT_EQ(file->substr(0, 3), "112");
    EXPECT_EQ(file->substr(54, 4), "0710");
}

TEST(TransferFile, SogoContractSendsKind21WithItsOwnRecordTail)
{
    for (int k : {4, 13}) {
        SlipFixture f(k);
        TransferSettings s = settings();
        s.sogo = true;
        auto file = zenginFile(table(f), s, &banks(), 7, 10, false);
        ASSERT_TRUE(file) << file.message();
        const auto rec = records(*file, kZenginRecord);
        EXPECT_EQ(rec[0].substr(0, 4), "1210") << k;
        for (std::size_t r = 1; r + 2 < rec.size(); ++r) {
            EXPECT_EQ(rec[r].substr(90, 1), "0");
            EXPECT_EQ(rec[r].substr(91, 20), std::string(20, ' ')); // 顧客コード1, 2
            EXPECT_EQ(rec[r].substr(111, 1), "7");                   // 振込指定区分: 電信
            EXPECT_EQ(rec[r].substr(112), std::string(8, ' '));      // 識別表示, ダミー
        }
    }
}

TEST(TransferFile, FixedAmountSplitsOverTwoAccounts)
{
    const std::int64_t net = 186900 - 4774;
    const struct {
        std::int64_t fixed;
        std::vector<std::int64_t> amounts;
    } cases[] = {
        {100000, {100000, net - 100000}},
        {net, {net}},      // nothing left for the second: no record for it
        {net + 1, {net}},  // below the fixed amount: all to the first
        {1, {1, net - 1}},
    };
    for (const auto &c : cases) {
        SlipFixture f;
        AccountBook book = accounts();
        book["260101_090002"][0].fixed = c.fixed;
        book.erase("260101_090003");
        const TransferTable t = table(f, book);
        std::vector<std::int64_t> got;
        for (const TransferRow &r : t.rows)
            if (r.slot == 2)
                got.push_back(r.amount);
        EXPECT_EQ(got, c.amounts) << c.fixed;
        EXPECT_EQ(t.total, net);
    }
}

TEST(TransferFile, WhoIsLeftOut)
{
    SlipFixture f;
    f.img->Koujo[3].KoujoTotal = 127995; // net pay 0
    TransferTable t = table(f);
    std::vector<std::pair<int, SkipReason>> got;
    for (const TransferSkip &s : t.skipped)
        got.emplace_back(s.slot, s.reason);
    const std::vector<std::pair<int, SkipReason>> want = {
        {1, SkipReason::Cash}, {3, SkipReason::NoNetPay}, {4, SkipReason::Retired}};
    EXPECT_EQ(got, want);
    EXPECT_EQ(t.cashTotal, 268126 - 48951 + 3000);

    SlipFixture g;
    AccountBook book = accounts();
    book.erase("260101_090003");
    t = table(g, book);
    ASSERT_EQ(t.skipped.size(), 3u);
    EXPECT_EQ(t.skipped[1].slot, 3);
    EXPECT_EQ(t.skipped[1].reason, SkipReason::NoAccount);
    EXPECT_EQ(skipReasonText(SkipReason::NoAccount), "口座未登録");
}

TEST(TransferFile, TheFileAndTheCashMakeTheMonthlyListsNetPay)
{
    for (int period : {4, 13}) {
        SlipFixture f(period);
        const TransferTable t = table(f);
        const reports::MonthlySource src{*f.img,
                                         f.opt,
                                         f.items,
                                         reports::LedgerFlags::fromStrings("", ""),
                                         reports::MonthlyMethod::Normal,
                                         false,
                                         SlipFixture::kFileEra,
                                         SlipFixture::kFileYear};
        const reports::MonthlyTable list = reports::buildMonthlyList(src, {1, 2, 3, 4});
        const auto &total = list.columns.back();
        ASSERT_EQ(total.kind, reports::MonthlyColumnKind::Total);
        const auto net =
            total.cells.at(static_cast<std::size_t>(list.lineIndex(reports::kNetLine))).amount;
        auto file = zenginFile(t, settings(), &banks(), 4, 25, false);
        ASSERT_TRUE(file) << file.message();
        const std::string trailer = file->substr(file->size() - 2 * kZenginRecord, kZenginRecord);
        EXPECT_EQ(std::stoll(trailer.substr(7, 12)) + t.cashTotal, net) << period;
    }
}

TEST(TransferFile, ABadAccountOrSettingIsRefusedByName)
{
    SlipFixture f;
    const struct {
        const char *what;
        void (*change)(AccountBook &, TransferSettings &);
        const char *expect;
    } cases[] = {
        {"number with a hyphen",
         [](AccountBook &b, TransferSettings &) { b["260101_090002"][1].number = "765-432"; },
         "日給　二郎: 口座2: 口座番号"},
        {"holder in kanji",
         [](AccountBook &b, TransferSettings &) { b["260101_090003"][0].holder = "時給花子"; },
         "時給　花子: 口座1: 名義カナ"},
        {"account type 3",
         [](AccountBook &b, TransferSettings &) { b["260101_090003"][0].type = 3; },
         "時給　花子: 口座1: 預金種目"},
        {"client code short",
         [](AccountBook &, TransferSettings &s) { s.code = "12345"; }, "振込設定: 委託者コード"},
        {"client name too long",
         [](AccountBook &, TransferSettings &s) { s.name = std::string(41, 'A'); },
         "振込設定: 委託者名"},
    };
    for (const auto &c : cases) {
        AccountBook book = accounts();
        TransferSettings s = settings();
        c.change(book, s);
        auto file = zenginFile(table(f, book), s, &banks(), 4, 25, false);
        ASSERT_FALSE(file) << c.what;
        EXPECT_EQ(file.message().rfind(c.expect, 0), 0u) << c.what << ": " << file.message();
    }
}

TEST(TransferAccounts, TheRulesOfOneEmployeesAccounts)
{
    const BankAccount a{"0001", "004", 1, "1234567", "ヤマダ　タロウ", std::nullopt};
    BankAccount fixed = a;
    fixed.fixed = 50000;
    EXPECT_TRUE(checkAccounts({a}));
    EXPECT_TRUE(checkAccounts({fixed, a}));
    EXPECT_FALSE(checkAccounts({}));
    EXPECT_FALSE(checkAccounts({a, a}));         // the first takes all: the second is unused
    EXPECT_FALSE(checkAccounts({fixed}));        // the rest has nowhere to go
    EXPECT_FALSE(checkAccounts({fixed, fixed})); // the second takes the rest, no fixed amount
    EXPECT_FALSE(checkAccounts({fixed, a, a}));
    BankAccount longName = a;
    longName.holder = "ヤマダ　タロウ　ジロウ　サブロウ　シロウ　ゴロウ　ロクロウ"; // 33 places
    EXPECT_FALSE(checkAccount(longName));
}

} // namespace
} // namespace orv
