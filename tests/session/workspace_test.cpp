// The year-end workspace both front ends use: the book, the slips and the payer read once from a
// company made with orvane2-cli as a user would, agreeing with what the command line says.

#include "session/yearend/workspace.h"
#include "tests/session/clicompany.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

using namespace orv;

namespace {

// The company with the runs of 2026 that the cases save.
struct Company : fixture::CliCompany {
    using CliCompany::CliCompany;
    // The run `k` of 2026 with the company named `name` and one employee paid `pay`, saved.
    void run(int k, const std::string &name, int pay) const
    {
        saveRun(2026, k,
                R"({"Kihon":{"Syamei":")" + name +
                    R"(","Nissu":21,"Jikan":168,"Sikyubi":25,"SikyuKbn":0,"KoyRitu":0.55,"KenRitu":4.925,
               "KaiRitu":0.81,"NenRitu":9.15},"Syain":[{"slot":1,"Simei":"田中　一郎","UniqueKey":"w1",
               "Keitai":1,"Chingin1":)" + std::to_string(pay) +
                    R"(,"Kenkou":true,"KenhoRyo":14775,"NenHoken":true,"KoseiRyo":27450,"Koyou":true,
               "Tanjobi":19800101}]})");
    }
};

} // namespace

TEST(YearEndWorkspace, BookSlipsAndPayerAgreeWithTheCommandLine)
{
    Company c("agree");
    for (int k = 1; k <= 12; ++k)
        c.run(k, k == 12 ? "新名商事" : "旧名商事", 300000);

    auto ws = YearEndWorkspace::open(c.place(), 2026);
    ASSERT_TRUE(ws) << ws.message();
    auto book = (*ws)->book();
    ASSERT_TRUE(book) << book.message();
    const auto cli = nlohmann::json::parse(c.cli("yearend calc --year 2026 --json"));
    ASSERT_EQ((*book)->employees.size(), 1u);
    EXPECT_EQ((*book)->totals.pay, cli["Totals"]["Pay"].get<std::int64_t>());
    EXPECT_EQ((*book)->totals.annualTax, cli["Totals"]["AnnualTax"].get<std::int64_t>());
    EXPECT_EQ((*book)->totals.pay, 3600000);

    auto slips = (*ws)->slips();
    ASSERT_TRUE(slips) << slips.message();
    ASSERT_EQ(slips->size(), 1u);
    EXPECT_EQ((*slips)[0].payment, (*book)->employees[0].adjustment.pay);
    // The payer of every paper is the year's latest run's, whichever period a window has open.
    auto payer = (*ws)->payer();
    ASSERT_TRUE(payer) << payer.message();
    EXPECT_EQ(payer->name, "新名商事");
}

TEST(YearEndWorkspace, RefusesAYearWithoutItsFileAndNamesIt)
{
    Company c("missing");
    c.run(1, "商事", 300000);
    auto ws = YearEndWorkspace::open(c.place(), 2027);
    ASSERT_FALSE(ws);
    EXPECT_NE(ws.message().find("2027年のデータファイル"), std::string::npos) << ws.message();
}

TEST(YearEndWorkspace, DeclarationSavedIsReadBackAndChangesTheBook)
{
    Company c("declare");
    for (int k = 1; k <= 12; ++k)
        c.run(k, "商事", 300000);
    const CompanyPlace at = c.place();
    auto none = readDeclaration(at, 2026, "w1");
    ASSERT_TRUE(none) << none.message();
    EXPECT_FALSE(none->stored);
    EXPECT_FALSE(none->confirmed);

    auto before = YearEndWorkspace::open(at, 2026);
    ASSERT_TRUE(before);
    auto b0 = (*before)->compute("w1", false);
    ASSERT_TRUE(b0);

    yearend::Declaration d;
    d.insurance.LifeNew = 80000;
    ASSERT_TRUE(saveDeclaration(at, 2026, "w1", d));
    auto back = readDeclaration(at, 2026, "w1");
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->stored && back->confirmed);
    EXPECT_EQ(back->declaration.insurance.LifeNew, 80000);

    auto after = YearEndWorkspace::open(at, 2026);
    ASSERT_TRUE(after);
    auto b1 = (*after)->compute("w1", false);
    ASSERT_TRUE(b1);
    // 生命保険料控除 40,000 lowers the year's tax.
    EXPECT_LT(b1->employees[0].adjustment.annualTax, b0->employees[0].adjustment.annualTax);
}

TEST(YearEndWorkspace, StaleNoticeOnceAPaySettledChanges)
{
    Company c("stale");
    for (int k = 1; k <= 12; ++k)
        c.run(k, "商事", 300000);
    EXPECT_EQ(staleNotice(c.place(), 2026), "");
    c.cli("yearend settle --year 2026 --period 12 --save");
    EXPECT_EQ(staleNotice(c.place(), 2026), "");
    c.run(11, "商事", 320000);
    EXPECT_NE(staleNotice(c.place(), 2026).find("（1人）"), std::string::npos);
}
