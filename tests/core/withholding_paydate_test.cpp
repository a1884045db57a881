// Withholding follows the pay date: the tables of the year the pay is paid in, and the bonus's
// previous month as the salary paid in it.
#include "tests/core/calc_fixture.h"

#include "core/calc/tax.h"
#include "core/util/fileio.h"
#include "core/util/rounding.h"

#include <cstring>

namespace orv {
namespace {

const TableSet &tables2027()
{
    static const TableSet set = TableSet::load(ORV_BIN_DIR, 2027);
    return set;
}

TEST(WithholdingYear, FollowsThePayDate)
{
    struct Case {
        int period, kbn, want;
    } cases[] = {{12, 1, 2027}, {12, 0, 2026}, {12, -1, 2026}, {11, 1, 2026}, {1, 1, 2026},
                 {13, 1, 2026}, {14, 1, 2026}, {15, 1, 2026}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.period) + "/" + std::to_string(c.kbn));
        PayImage img;
        img.KikanNo = c.period;
        img.Kihon.SikyuKbn = c.kbn;
        EXPECT_EQ(withholdingYear(img, 2026), c.want);
    }
}

TEST_F(CalcTest, DecemberPaidInJanuaryTakesTheNextYearsTable)
{
    ASSERT_TRUE(tables2027().startCheck()) << tables2027().startCheck().message();
    // 105,000 yen is taxed 170 yen by the 2026 monthly table and nothing by the 2027 one.
    const std::int64_t tax2026 = KyuyoZei(tables2026(), 105000, kKou, 0, 0);
    const std::int64_t tax2027 = KyuyoZei(tables2027(), 105000, kKou, 0, 0);
    ASSERT_NE(tax2026, tax2027);
    employee(1, 1, 105000);
    openPeriod(12);
    img->Kihon.SikyuKbn = 1;

    // Without the pay year's tables nothing is computed and the error names the year.
    img->Koujo[1].Syotoku = 999;
    const TKoujoRec before = img->Koujo[1];
    Status s = KyuyoKeisan(*img, 1, ctx());
    ASSERT_FALSE(s);
    EXPECT_NE(s.message().find("2027"), std::string::npos) << s.message();
    EXPECT_EQ(std::memcmp(&img->Koujo[1], &before, sizeof before), 0);
    ZenKeisanResult all = ZenKeisan(*img, ctx());
    EXPECT_EQ(all.errors.size(), 1u); // one report for the run, not one per employee
    EXPECT_EQ(img->Koujo[1].Syotoku, 999);

    CalcContext c = ctx();
    c.payYearTables = &tables2027();
    CalcTrace trace;
    c.trace = &trace;
    ASSERT_TRUE(KyuyoKeisan(*img, 1, c));
    EXPECT_EQ(img->Koujo[1].Syotoku, tax2027);
    const TraceStep *step = trace.find("Syotoku");
    ASSERT_TRUE(step && step->table);
    EXPECT_EQ(step->table->year, 2027);

    // Paid in December (the company pays in the month itself, or November paid in December):
    // the file's own year, whatever else the context holds.
    c.trace = nullptr;
    img->Kihon.SikyuKbn = 0;
    ASSERT_TRUE(KyuyoKeisan(*img, 1, c));
    EXPECT_EQ(img->Koujo[1].Syotoku, tax2026);
    img->Kihon.SikyuKbn = 1;
    img->KikanNo = 11;
    ASSERT_TRUE(KyuyoKeisan(*img, 1, c));
    EXPECT_EQ(img->Koujo[1].Syotoku, tax2026);
}

// Saved salary runs in this year's and last year's files, each with its own pay rule.
class PreviousMonthTest : public BonusTest {
protected:
    void SetUp() override
    {
        BonusTest::SetUp();
        prevFile = (dir / "令和07年給与･賞与.dat").string();
    }
    // Saves salary run k of `path` (the fixture's file or prevFile) paying employee 1 syahoGo
    // after social insurance, with pay rule kbn.
    void saveRun(const std::string &path, int k, int kbn, std::int32_t syahoGo)
    {
        auto run = std::make_unique<PayImage>();
        YearFileRun created;
        if (!fileExists(path)) {
            ASSERT_TRUE(CreateYearFile(path, *run, created));
        }
        ASSERT_TRUE(OpenPeriod(path, k, *run));
        run->KikanNo = k;
        run->Kihon.SikyuKbn = kbn;
        run->Syain[1].UniqueKey.set("key1");
        run->Koujo[1].SyahoGo = syahoGo;
        SilentPrompter yes(Prompter::Answer::Yes);
        ASSERT_TRUE(SavePeriod(path, *run, yes, created).isOk());
    }
    std::string prevFile;
};

TEST_F(PreviousMonthTest, TheSalaryPaidInTheMonthBefore)
{
    constexpr int kRule = 9; // the run keeps the case's pay rule
    struct Run {
        bool lastYear;
        int period;
        std::int32_t syahoGo;
        int kbn = kRule;
    };
    struct Case {
        const char *what;
        int kbn, payMonth;
        std::vector<Run> runs;
        bool known;
        std::int64_t want;
        const char *named; // what the result names: the runs read or the one missing
    } cases[] = {
        {"July, paid the month after: May's run is paid in June", 1, 7,
         {{false, 5, 200000}, {false, 6, 300000}}, true, 200000, "5月分（翌月支給）"},
        {"July, paid in the month: June's run", 0, 7, {{false, 5, 200000}, {false, 6, 300000}},
         true, 300000, "6月分"},
        {"July, the previous month's slip: June's run", -1, 7,
         {{false, 5, 200000}, {false, 6, 300000}}, true, 300000, "6月分"},
        {"July, paid the month after, June's run alone: May's is not saved", 1, 7,
         {{false, 6, 300000}}, false, 0, "5月分が作成されていません"},
        {"July, paid the month after, May's run alone is enough", 1, 7, {{false, 5, 200000}},
         true, 200000, "5月分"},
        {"July, paid in the month, June not saved", 0, 7, {{false, 5, 200000}}, false, 0,
         "6月分が作成されていません"},
        {"July, nothing saved: the run the pay rule points to is named", 1, 7, {}, false, 0,
         "5月分が作成されていません"},
        {"January, paid the month after: last November's run", 1, 1,
         {{true, 11, 180000}, {true, 12, 400000}}, true, 180000, "前年11月分"},
        {"January, paid in the month: last December's run", 0, 1,
         {{true, 11, 180000}, {true, 12, 400000}}, true, 400000, "前年12月分"},
        {"February, paid the month after: last December's run", 1, 2,
         {{true, 12, 400000}, {false, 1, 210000}}, true, 400000, "前年12月分"},
        {"February, paid in the month: this January's run", 0, 2,
         {{true, 12, 400000}, {false, 1, 210000}}, true, 210000, "1月分"},
        {"January without last year's file", 1, 1, {}, false, 0, "前年11月分が作成されていません"},
        {"April, the rule changed in April: March's run was paid in March", 1, 4,
         {{false, 2, 150000, 0}, {false, 3, 250000, 0}}, true, 250000, "3月分"},
        {"July, May paid in May and June's run paid in July: nothing paid in June", 1, 7,
         {{false, 5, 200000, 0}, {false, 6, 300000, 1}}, true, 0, "支給した給与なし"},
        {"July, June paid in June and May's run paid in June too: both", 0, 7,
         {{false, 5, 200000, 1}, {false, 6, 300000, 0}}, true, 500000, "6月分、5月分（翌月支給）"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(file);
        std::filesystem::remove(prevFile);
        for (const Run &r : c.runs)
            saveRun(r.lastYear ? prevFile : file, r.period, r.kbn == kRule ? c.kbn : r.kbn,
                    r.syahoGo);
        const PreviousMonthPay p = previousMonthPay(file, c.payMonth, c.kbn, "key1");
        EXPECT_EQ(p.known, c.known) << p.runs;
        EXPECT_EQ(p.syahoGo, c.want);
        EXPECT_EQ(p.month, c.payMonth == 1 ? 12 : c.payMonth - 1);
        EXPECT_NE(p.runs.find(c.named), std::string::npos) << p.runs;
        // Someone the runs do not pay had no pay that month; unknown stays unknown.
        const PreviousMonthPay nobody = previousMonthPay(file, c.payMonth, c.kbn, "nobody");
        EXPECT_EQ(nobody.known, c.known);
        EXPECT_EQ(nobody.syahoGo, 0);
    }
}

TEST_F(PreviousMonthTest, BonusTaxAndItsExceptionsByPayDate)
{
    // Paid the month after: May's run (200,000) is June's pay; June's (15,000) is July's.
    saveRun(file, 5, 1, 200000);
    saveRun(file, 6, 1, 15000);
    TSyainRec &s = openBonus(13, 7, 10, 1000000);
    img->Kihon.SikyuKbn = 1;
    s.Kenkou = s.NenHoken = s.Koyou = false; // the bonus is its own amount after premiums
    BonusResult r = bonus(1);
    EXPECT_TRUE(r.ok()); // ten times June's run would be an exception; May's is not
    EXPECT_TRUE(r.notice.empty());
    EXPECT_EQ(img->Koujo[1].Syotoku,
              SyoyoZei(tables2026(), 200000, 1000000, 0, kKou, 0).tax);

    // A bonus paid in June reads April's run, never saved: no tax and no exception, a notice.
    img->Head.SikyuM[0] = 6;
    r = bonus(1);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(img->Koujo[1].Syotoku, 0);
    EXPECT_NE(r.notice.find("4月分が作成されていません"), std::string::npos) << r.notice;
    ZenKeisanResult all = ZenKeisan(*img, ctx());
    EXPECT_TRUE(all.exceptionSlots.empty());
    EXPECT_FALSE(all.ZeiOk[1]);
    ASSERT_EQ(all.notices.size(), 1u);
    EXPECT_EQ(all.notices[0].rfind("【社員1】", 0), 0u) << all.notices[0];

    // Saved, with nothing paid to the employee: no pay that month, the law's exception.
    saveRun(file, 4, 1, 0);
    r = bonus(1);
    EXPECT_EQ(r.exception, TaxException::NoPreviousPay);
}

TEST_F(BonusTest, TypedResidentTaxIsNotCounted)
{
    saveMonth(6, 300000);
    openBonus(13, 7, 10, 500000);
    // The company put 住民税 on the bonus slip, in the place the salary's list has it.
    items.KoujoItems[9].Name = "F住民税";
    items.KoujoItems[9].Use = {true, true, true};
    items.derive();
    bonus(1);
    const std::int32_t total = img->Koujo[1].KoujoTotal;
    const std::int64_t net = SasihikiSikyu(*img, 1, items);

    img->Koujo[1].Juumin = 5000;
    img->Koujo[1].Manual[8] = true;
    CalcContext c = ctx();
    CalcTrace trace;
    c.trace = &trace;
    ASSERT_TRUE(SyoyoKeisan(*img, 1, c));
    EXPECT_EQ(img->Koujo[1].Juumin, 5000); // kept for display
    EXPECT_EQ(img->Koujo[1].KoujoTotal, total);
    EXPECT_EQ(SasihikiSikyu(*img, 1, items), net);
    const TraceStep *sum = trace.find("KoujoTotal");
    ASSERT_TRUE(sum);
    for (const TraceInput &in : sum->inputs)
        EXPECT_NE(in.name, "Juumin");
}

} // namespace
} // namespace orv
