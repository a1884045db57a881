// The standard remuneration revised when a leave ends: the three pay months from the month of
// the day after the leave, short months left out, one grade enough, from the fourth month.
#include "core/insurance/leaveend.h"
#include "core/tables/tableset.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

const GradeTable &grades2027()
{
    static const TableSet t = TableSet::load(ORV_BIN_DIR, 2027);
    EXPECT_TRUE(t.grades());
    return *t.grades();
}

// A 2027 file with employee 1 (grade 22, 300,000) paid `pay[m]` in months 1..6 (0: not saved).
std::shared_ptr<YearSnapshot> year2027(const std::array<std::int64_t, 7> &pay, double aprilAbsent = 0)
{
    auto snap = YearSnapshot::blank();
    for (int k = 1; k <= 6; ++k) {
        PayImage &img = snap->edit(k);
        img.KikanNo = k;
        if (pay[static_cast<std::size_t>(k)] == 0)
            continue;
        snap->edit(1).Head.Sakusei[k - 1] = true;
        TSyainRec &s = img.Syain[1];
        s.UniqueKey.set("key1");
        s.Keitai = 1;
        s.Kenkou = true;
        s.NenHoken = true;
        s.KenhoTokyu = 22;
        s.Chingin1 = 300000;
        img.Koujo[1].SyahoSantei = static_cast<std::int32_t>(pay[static_cast<std::size_t>(k)]);
    }
    if (aprilAbsent > 0) {
        snap->edit(4).Kintai[1].KekkinNissu = aprilAbsent;
        snap->edit(4).Sikyu[1].Kekkin = -1000;
    }
    return snap;
}

std::vector<GetsuhenEntry> candidates(std::shared_ptr<YearSnapshot> snap,
                                      std::vector<leave::Leave> leaves)
{
    static std::unique_ptr<PayHistory> history;
    static std::unique_ptr<DeterminationInput> in;
    history = std::make_unique<PayHistory>(std::vector<YearData>{{2027, snap}}, 31);
    in = std::make_unique<DeterminationInput>(DeterminationInput{*history, grades2027(), {}, {}});
    std::map<std::string, std::vector<leave::Leave>, std::less<>> byKey{{"key1", leaves}};
    return leaveEndCandidates(*in, byKey, 2027);
}

const leave::Leave kCare{leave::LeaveKind::Childcare, {2026, 4, 1}, {2027, 3, 31}, Date{2026, 4, 1}};

} // namespace

TEST(LeaveEnd, WorkedExamples)
{
    const struct {
        const char *name;
        std::array<std::int64_t, 7> pay;
        double aprilAbsent;
        std::int64_t average, standard;
        int healthGrade, pensionGrade;
    } cases[] = {
        {"returns in April", {0, 0, 0, 0, 210000, 205000, 215000}, 0, 210000, 220000, 18, 15},
        {"one grade is enough", {0, 0, 0, 0, 283000, 283000, 283000}, 0, 283000, 280000, 21, 18},
        {"April has 11 days", {0, 0, 0, 0, 100000, 205000, 215000}, 19, 210000, 220000, 18, 15},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto list = candidates(year2027(c.pay, c.aprilAbsent), {kCare});
        ASSERT_EQ(list.size(), 1u);
        const GetsuhenEntry &e = list[0];
        EXPECT_EQ(formatYearMonth(e.changeMonth), "2027-04");
        EXPECT_EQ(formatYearMonth(e.effective), "2027-07");
        EXPECT_EQ(e.average, c.average);
        EXPECT_EQ(e.healthStandard, c.standard);
        EXPECT_EQ(e.healthGrade, c.healthGrade);
        EXPECT_EQ(e.pensionGrade, c.pensionGrade);
        EXPECT_EQ(e.previousHealthGrade, 22);
        EXPECT_EQ(e.previousPensionGrade, 19);
        EXPECT_TRUE(e.revise()) << e.reason;
    }
}

TEST(LeaveEnd, NotRevised)
{
    // The same grade: listed, not revised.
    auto same = candidates(year2027({0, 0, 0, 0, 300000, 300000, 300000}), {kCare});
    ASSERT_EQ(same.size(), 1u);
    EXPECT_FALSE(same[0].revise());
    // June not saved yet.
    auto early = candidates(year2027({0, 0, 0, 0, 210000, 205000, 0}), {kCare});
    ASSERT_EQ(early.size(), 1u);
    EXPECT_FALSE(early[0].revise());
    EXPECT_NE(early[0].reason.find("保存されていません"), std::string::npos);
    // A 産休 followed the next day by the 育休 has no revision of its own.
    const leave::Leave birth{leave::LeaveKind::Maternity, {2026, 12, 1}, {2027, 3, 31}, Date{2026, 12, 1}};
    const leave::Leave care{leave::LeaveKind::Childcare, {2027, 4, 1}, {2028, 3, 31}, Date{2027, 4, 1}};
    EXPECT_TRUE(candidates(year2027({0, 0, 0, 0, 210000, 205000, 215000}), {birth, care}).empty());
    // A leave ending in another year is not this year's.
    const leave::Leave later{leave::LeaveKind::Childcare, {2027, 4, 1}, {2028, 1, 10}, Date{2027, 4, 1}};
    EXPECT_TRUE(candidates(year2027({0, 0, 0, 0, 210000, 205000, 215000}), {later}).empty());
}

} // namespace orv
