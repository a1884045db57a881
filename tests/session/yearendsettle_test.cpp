// Settling the year-end difference through the application layer, on a company saved with
// orvane2-cli: who is settled in which run, the two methods, the deduction item the settlement
// needs, and a settlement outside any run.

#include "platform/singleinstance.h"
#include "session/periodsetup.h"
#include "session/yearend/settle.h"
#include "settings/slipitemsio.h"
#include "tests/session/clicompany.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace orv;

namespace
{

// 2026 paid on the 25th of the month: 山田 (k1, slot 1) and 鈴木 (k2, slot 2) in every salary
// run; only 鈴木 has the winter bonus, paid on 28 December after the December salary.
struct SettleCompany : fixture::CliCompany {
    // Builds the company once per test in a fresh folder: twelve salary runs for both employees,
    // then period 14, the winter bonus, for 鈴木 alone, so each employee's last payment of 2026 is a
    // different run.
    SettleCompany() : CliCompany("settle")
    {
        // One Kihon is pasted into every run, salary and bonus alike, so payment day and insurance
        // rates agree across them.
        const std::string kihon =
            R"("Kihon":{"Syamei":"年調商事","Nissu":21,"Jikan":168,"Sikyubi":25,"SikyuKbn":0,
               "KoyRitu":0.55,"KenRitu":4.925,"KaiRitu":0.81,"NenRitu":9.15})";
        // 鈴木's record is shared by the salary runs and the bonus; the one UniqueKey k2 ties her
        // payments together when the last one is sought.
        const std::string suzuki =
            R"({"slot":2,"Simei":"鈴木　花子","UniqueKey":"k2","Keitai":1,"Chingin1":250000,
               "Kenkou":true,"KenhoRyo":12805,"NenHoken":true,"KoseiRyo":23790,"Koyou":true})";
        for (int k = 1; k <= 12; ++k)
            saveRun(2026, k,
                    "{" + kihon + R"(,"Syain":[{"slot":1,"Simei":"山田　太郎","UniqueKey":"k1",
                    "Keitai":1,"Chingin1":300000,"Kenkou":true,"KenhoRyo":14775,"NenHoken":true,
                    "KoseiRyo":27450,"Koyou":true,"Sinzoku":1,"Tanjobi":19800101},)" +
                        suzuki + "]}");
        // The Head's payment month and day put the bonus on 28 December, after the December salary
        // paid on the 25th, which is what makes it 鈴木's last payment.
        saveRun(2026, 14,
                R"({"Head":{"SikyuM":[0,12,0],"SikyuD":[0,28,0]},)" + kihon + R"(,"Syain":[)" +
                    suzuki + R"(],"Sikyu":[{"slot":2,"Kihonkyu":300000}]})");
    }

    // Opens the database for reading on each call, so a plan made after save sees the settlement
    // that was written.
    SettleResult plan(const SettleRequest &req) const
    {
        auto db = companydb::Database::openForReading(place().dataDir);
        EXPECT_TRUE(db) << db.message();
        if (!db)
            return {};
        return planSettlement(place(), **db, req);
    }
    // The writing lock on the settings folder is taken before the database is opened for writing;
    // the ASSERT_ failures here return from save only, not from the calling test.
    void save(const SettlementPlan &plan) const
    {
        SingleInstanceLock lock = SingleInstanceLock::forWriting(base);
        ASSERT_TRUE(lock.acquired()) << lock.message();
        auto db = companydb::Database::openForWriting(place().dataDir, lock);
        ASSERT_TRUE(db) << db.message();
        const Status s = saveSettlement(place(), **db, plan);
        ASSERT_TRUE(s) << s.message();
    }
};

// omit asks the run to withhold none of its own tax and settle that amount with the year's
// difference instead.
SettleRequest inRun(int period, bool omit = false)
{
    SettleRequest r;
    r.year = 2026;
    r.period = period;
    r.omit = omit;
    return r;
}

// No period is set, so the saved records keep the request's default period, which the case loop
// compares against.
SettleRequest separately()
{
    SettleRequest r;
    r.year = 2026;
    r.separate = true;
    return r;
}

// Linear search by UniqueKey; nullptr when the plan has no line for that employee.
const SettleLine *lineOf(const SettlementPlan &plan, const std::string &key)
{
    for (const SettleLine &l : plan.employees)
        if (l.UniqueKey == key)
            return &l;
    return nullptr;
}

// The year-end adjustment is made once, in each employee's last payment of the year; a refusal
// names that payment.
constexpr char kSettled[] = "";
constexpr char kBonusLater[] = "この支給は年の最後の支給ではありません（後の支給: 令和8年 冬期賞与";
constexpr char kDecemberLater[] =
    "この支給は年の最後の支給ではありません（後の支給: 令和8年 12月分給与";

} // namespace

TEST(YearEndSettle, EachEmployeeIsSettledInTheirLastRunOrSeparately)
{
    SettleCompany c;
    struct Case {
        const char *what;
        SettleRequest request;
        std::map<std::string, const char *> expected; // key: kSettled or the reason's start
    };
    // In run 14 only k2 appears, because 山田 is not paid in the bonus; separately both are settled,
    // since nothing has been saved yet.
    const Case cases[] = {
        {"December salary: the last of 山田's; 鈴木's bonus comes after",
         inRun(12),
         {{"k1", kSettled}, {"k2", kBonusLater}}},
        {"the winter bonus: 鈴木's last, 山田 not in it", inRun(14), {{"k2", kSettled}}},
        {"November salary: nobody's last",
         inRun(11),
         {{"k1", kDecemberLater}, {"k2", kBonusLater}}},
        {"outside any run: everybody", separately(), {{"k1", kSettled}, {"k2", kSettled}}},
    };
    for (const Case &t : cases) {
        SCOPED_TRACE(t.what);
        const SettleResult r = c.plan(t.request);
        ASSERT_TRUE(r) << r.fault.text();
        const SettlementPlan &p = *r.plan;
        // The plan lists exactly the employees the case expects, no more.
        ASSERT_EQ(p.employees.size(), t.expected.size());
        std::int64_t refunds = 0, shortfalls = 0;
        for (const auto &[key, expected] : t.expected) {
            const SettleLine *l = lineOf(p, key);
            ASSERT_TRUE(l) << key;
            // An empty expected string means settled; any other string means refused.
            EXPECT_EQ(l->settled, *expected == '\0') << key << ": " << l->reason;
            // rfind at position 0 is a starts-with test; the empty kSettled matches at 0 whatever
            // the reason says.
            EXPECT_EQ(l->reason.rfind(expected, 0), 0u) << key << ": " << l->reason;
            if (l->settled) {
                // A negative difference is a refund: annual tax 80,000 against 95,000 withheld
                // gives -15,000, which adds 15,000 to refunds.
                EXPECT_EQ(l->difference, l->annualTax - l->taxWithheld) << key;
                if (l->difference < 0)
                    refunds -= l->difference;
                else
                    shortfalls += l->difference;
            }
            // A separate settlement has no pay image (checked below), so the item checks apply
            // only to runs.
            if (t.request.separate)
                continue;
            // In the run the difference is the 年調過不足 item, and only for those settled.
            const auto &k = p.image->Koujo[l->slot];
            EXPECT_EQ(k.NentyoKafusoku, l->settled ? l->difference : 0) << key;
            EXPECT_EQ(bool(k.Manual[22]), l->settled) << key;
        }
        EXPECT_EQ(p.refunds, refunds);
        EXPECT_EQ(p.shortfalls, shortfalls);
        // The plan keeps one record per settled employee and none for the refused.
        ASSERT_EQ(int(p.records.size()), p.settledCount());
        for (const companydb::Settlement &rec : p.records) {
            EXPECT_EQ(rec.Separate, t.request.separate);
            EXPECT_EQ(rec.Period, t.request.period);
            EXPECT_EQ(rec.Difference, lineOf(p, rec.UniqueKey)->difference);
        }
        EXPECT_EQ(p.image == nullptr, t.request.separate);
    }
}

TEST(YearEndSettle, OmittingTheRunsTaxSettlesItWithTheYearForTheSameNetPay)
{
    SettleCompany c;
    const SettleResult normal = c.plan(inRun(12)), omit = c.plan(inRun(12, true));
    ASSERT_TRUE(normal) << normal.fault.text();
    ASSERT_TRUE(omit) << omit.fault.text();
    const SettleLine &n = *lineOf(*normal.plan, "k1"), &o = *lineOf(*omit.plan, "k1");
    ASSERT_TRUE(n.settled && o.settled);
    // A run tax above zero is needed for the omit comparison to show anything.
    ASSERT_GT(n.runTax, 0);
    EXPECT_EQ(o.runTax, 0);
    EXPECT_TRUE(omit.plan->image->Koujo[o.slot].Manual[7]);
    EXPECT_EQ(o.annualTax, n.annualTax);
    // The run's tax not withheld is settled with the year's difference instead.
    EXPECT_EQ(o.taxWithheld, n.taxWithheld - n.runTax);
    // Withholding falls by the run's tax, so the difference rises by it: runTax 6,000 and
    // difference -10,000 give -4,000.
    EXPECT_EQ(o.difference, n.difference + n.runTax);
    // What the run does not withhold is collected through the year's difference, so the take-home
    // pay comes out equal.
    EXPECT_EQ(o.netPay, n.netPay);
    // 鈴木, not settled in this run, keeps the run's tax either way.
    EXPECT_EQ(omit.plan->image->Koujo[2].Syotoku, normal.plan->image->Koujo[2].Syotoku);
    EXPECT_GT(omit.plan->image->Koujo[2].Syotoku, 0);
}

TEST(YearEndSettle, SavedInTheRunWithTheDeductionItemAndNotSettledTwice)
{
    SettleCompany c;
    const SettleResult first = c.plan(inRun(12));
    ASSERT_TRUE(first) << first.fault.text();
    // Before the first save the salary deduction list lacks the item, so the plan places it.
    EXPECT_TRUE(first.plan->listPlaced);
    const std::int64_t diff = lineOf(*first.plan, "k1")->difference;
    c.save(*first.plan);

    const PayImage dec = c.saved(2026, 12);
    EXPECT_EQ(dec.Koujo[1].NentyoKafusoku, diff);
    EXPECT_TRUE(dec.Koujo[1].Manual[22]);
    // Read back from the company settings to confirm that saving the settlement wrote the item
    // into the salary list.
    const SlipItems items = LoadSlipItems(c.place().corpIni, SlipKind::Kyuyo, false);
    bool listed = false;
    for (const TEditItems &i : items.KoujoItems)
        listed = listed || i.Name == kNentyoItem;
    EXPECT_TRUE(listed) << "年調過不足 not in the salary deduction list";

    // Planned again: the item is there, the same difference.
    const SettleResult again = c.plan(inRun(12));
    ASSERT_TRUE(again) << again.fault.text();
    // Once saved, the item is already in the list and is not placed again.
    EXPECT_FALSE(again.plan->listPlaced);
    EXPECT_EQ(lineOf(*again.plan, "k1")->difference, diff);
    // Separately only whoever is not settled yet.
    const SettleResult sep = c.plan(separately());
    ASSERT_TRUE(sep) << sep.fault.text();
    EXPECT_FALSE(lineOf(*sep.plan, "k1")->settled);
    EXPECT_NE(lineOf(*sep.plan, "k1")->reason.find("で精算済みです"), std::string::npos);
    EXPECT_TRUE(lineOf(*sep.plan, "k2")->settled);
}

TEST(YearEndSettle, RefusedWhenTheDeductionListHasNoRoomForTheItem)
{
    SettleCompany c;
    const CompanyPlace at = c.place();
    // Every blank slot in the salary deduction list is given a named item, so no room is left for
    // 年調過不足.
    SlipItems items = LoadSlipItems(at.corpIni, SlipKind::Kyuyo, false);
    int n = 0;
    for (TEditItems &i : items.KoujoItems)
        if (i.Name == kBlankItem)
            i = TEditItems{"F控除" + std::to_string(++n), {true, true, true}};
    // At least one blank must have been filled, or the list already had no room and the case would
    // prove nothing.
    ASSERT_GT(n, 0);
    ASSERT_TRUE(
        SaveSlipItems(at.corpIni, SlipKind::Kyuyo, loadPeriodSettings(at, 12).opt, items, true));

    const SettleResult r = c.plan(inRun(12));
    // Only the salary list is full; the bonus list keeps its blanks, so settling in run 14 still
    // succeeds.
    ASSERT_FALSE(r);
    EXPECT_NE(r.fault.text().find("給与の控除項目に年調過不足を置く空きがありません"),
              std::string::npos)
        << r.fault.text();
    // The bonus list has room: the bonus is settled.
    EXPECT_TRUE(c.plan(inRun(14)));
}
