// The papers of the year's slips as drawing operations: two forms to a sheet inside their cut
// marks, every text within its form even when names and 摘要 are long, personal numbers only on
// the municipal copy, and the 総括表 and 合計表 sheets showing their counts.
#include "reports/layout/taxslip.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace orv::reports {
namespace {

yearend::SlipPerson person(std::string name, std::string kana, std::optional<std::string> myNo,
                           bool abroad = false, std::string kind = {})
{
    yearend::SlipPerson p;
    p.Name = std::move(name);
    p.Kana = std::move(kana);
    p.MyNo = std::move(myNo);
    p.nonresident = abroad;
    p.kind = std::move(kind);
    return p;
}

yearend::Slip slip(int slot)
{
    yearend::Slip s;
    s.slot = slot;
    s.UniqueKey = "k" + std::to_string(slot);
    s.Simei = "長い名前の社員　太郎左衛門";
    s.Kana = "ナガイナマエノシャイン　タロウザエモン";
    s.Address = "北海道札幌市中央区北一条西二丁目三番地四号　札幌グランドマンション千二百三十四号室";
    s.Post = "営業本部第一営業部長";
    s.adjusted = true;
    s.payment = 12345678;
    s.tax = 1234500;
    s.social = 1500000;
    s.smallBusiness = 24000;
    s.payIncomeAdjusted = 10400000;
    s.deductionsTotal = 3456789;
    s.spouseDeduction = 380000;
    s.lifeInsurance = 40000;
    s.basicDeduction = 580000;
    s.housingCredit = 200000;
    s.housingCreditAvailable = 250000;
    s.housing = {{{2024, 3, 20}, 1, 25000000}, {{2025, 10, 1}, 2, 12000000}};
    s.spouse = person("配偶者　花子", "ハイグウシャ　ハナコ", "802345678912", true, "○");
    s.spouseIncome = 0;
    for (int i = 0; i < 6; ++i)
        s.dependants.push_back(person("扶養" + std::to_string(i), "フヨウ", "80345678912" + std::to_string(i)));
    s.youngDependants.push_back(person("年少", "ネンショウ", "804567891234"));
    s.beyondBoxes = {s.dependants[4], s.dependants[5]};
    s.MyNo = "801234567891";
    s.birth = Date{1980, 1, 1};
    s.left = Date{2026, 6, 30};
    s.flags = {"外国人", "乙欄", "本人特別障害者", "勤労学生"};
    s.remarks = std::string("前職分 支払金額900,000円 源泉徴収税額20,000円 社会保険料等130,000円　") +
                "(1) 扶養4　(2) 扶養5　普F";
    return s;
}

SlipPayer payer()
{
    SlipPayer p;
    p.name = "株式会社帳票商事";
    p.address = "東京都千代田区一丁目一番一号";
    p.tel = "03-1234-5678";
    p.houNo = "1234567890123";
    return p;
}

std::string allText(const Page &p)
{
    std::string out;
    for (const Op &op : p.ops)
        if (op.kind == OpKind::Text)
            out += op.text;
    return out;
}

double textRight(const Op &op)
{
    int units = 0;
    for (const TextUnit &u : textUnits(op.text))
        units += u.units;
    return op.x1 + units * op.pitchMm;
}

TEST(TaxSlipPaper, TwoFormsToASheetEveryTextInsideItsForm)
{
    const TOption opt;
    const Document doc = taxSlipDocument(opt, 2026, {slip(1), slip(2), slip(3)}, payer(),
                                         SlipCopy::Municipal);
    ASSERT_EQ(doc.pages.size(), 2u);
    for (std::size_t page = 0; page < doc.pages.size(); ++page) {
        int texts = 0;
        for (const Op &op : doc.pages[page].ops) {
            if (op.kind != OpKind::Text)
                continue;
            ++texts;
            // Which form the text belongs to: the upper or the lower half of the sheet.
            const double top = op.y1 < 148.5 ? kTaxSlipTops[0] : kTaxSlipTops[1];
            SCOPED_TRACE(op.text);
            EXPECT_GE(op.x1, kTaxSlipLeft + 3 - 0.01);
            EXPECT_LE(textRight(op), kTaxSlipLeft + kTaxSlipWidth - 3 + 0.01);
            EXPECT_GE(op.y1, top);
            EXPECT_LE(op.y1 + op.font.sizeMm, top + kTaxSlipHeight);
        }
        EXPECT_GT(texts, 100);
    }
    // The second sheet has the upper form only.
    for (const Op &op : doc.pages[1].ops)
        EXPECT_LT(std::max(op.y1, op.y2), 148.5);
    // Cut marks outside each corner of the form.
    const auto &ops = doc.pages[0].ops;
    EXPECT_TRUE(std::any_of(ops.begin(), ops.end(), [](const Op &op) {
        return op.kind == OpKind::Line && op.y1 == kTaxSlipTops[0] && op.x2 < kTaxSlipLeft;
    }));
}

TEST(TaxSlipPaper, PersonalNumbersOnlyOnTheMunicipalCopy)
{
    const TOption opt;
    const yearend::Slip s = slip(1);
    const std::string employee =
        allText(taxSlipDocument(opt, 2026, {s}, payer(), SlipCopy::Employee).pages[0]);
    const std::string municipal =
        allText(taxSlipDocument(opt, 2026, {s}, payer(), SlipCopy::Municipal).pages[0]);
    std::vector<std::string> numbers = {*s.MyNo, *s.spouse->MyNo, *s.youngDependants[0].MyNo};
    for (const yearend::SlipPerson &p : s.dependants)
        numbers.push_back(*p.MyNo); // the first four in their boxes, the others in 5人目以降's
    for (const std::string &n : numbers) {
        EXPECT_EQ(employee.find(n), std::string::npos) << n;
        EXPECT_NE(municipal.find(n), std::string::npos) << n;
    }
    // The payer's 法人番号 is on the municipal copy only.
    EXPECT_EQ(employee.find("1234567890123"), std::string::npos);
    EXPECT_NE(municipal.find("1234567890123"), std::string::npos);
    EXPECT_NE(employee.find("給与所得の源泉徴収票"), std::string::npos);
    EXPECT_NE(municipal.find("給与支払報告書（個人別明細書）"), std::string::npos);
    // Amounts grouped by thousands; the housing loans with their era dates in 年・月・日 cells
    // and their 区分 as the form writes it.
    for (const char *t : {"12,345,678", "1,234,500", "10,400,000", "3,456,789", "250,000",
                          "25,000,000", "令和6320住", "令和7101認", "昭和"})
        EXPECT_NE(employee.find(t), std::string::npos) << t;
}

TEST(TaxSlipPaper, SummaryAndTotalsSheets)
{
    const TOption opt;
    SummarySheet sheet;
    sheet.city.code = "141003";
    sheet.city.name = "横浜市";
    sheet.city.reported = 3;
    sheet.city.special = 1;
    sheet.city.ordinary = 2;
    sheet.city.reasons = {{"普C", 1}, {"普F", 1}};
    sheet.total = 7;
    sheet.leavers = 1;
    sheet.warnings = {"横浜市（141003）の指定番号が未入力です"};
    const Document doc = municipalDocument(opt, 2026, {{slip(1), slip(2), slip(3)}}, {sheet}, payer());
    ASSERT_EQ(doc.pages.size(), 3u); // two sheets of forms, then the 総括表
    const std::string summary = allText(doc.pages[2]);
    for (const char *t : {"給与支払報告書（総括表）", "横浜市長", "141003", "指定番号未入力",
                          "受給者総人員7人", "報告人員3人（うち退職者 1人）", "特別徴収対象者1人",
                          "普通徴収対象者2人", "普C", "令和8年1月から令和8年12月まで",
                          "提出期限 令和9年2月1日", "※ 横浜市（141003）の指定番号が未入力です"})
        EXPECT_NE(summary.find(t), std::string::npos) << t;

    // The payer's facts the 総括表 asks for; 提出年月日 only on the sheet of a year before it.
    SlipPayer facts = payer();
    facts.owner = "代表取締役　帳票太郎";
    facts.contactName = "鈴木　花子";
    facts.contactSection = "総務課";
    facts.contactTel = "03-1234-5679";
    facts.business = "卸売業";
    facts.accountant = "山田会計事務所";
    facts.accountantTel = "03-9876-5432";
    facts.submitted = "2027-01-29";
    const std::string filled = allText(municipalDocument(opt, 2026, {{}}, {sheet}, facts).pages.back());
    for (const char *t : {"提出年月日令和9年1月29日", "代表者の職氏名代表取締役　帳票太郎",
                          "個人番号又は法人番号1234567890123", "鈴木　花子　総務課　電話 03-1234-5679",
                          "事業種目卸売業", "山田会計事務所　電話 03-9876-5432"})
        EXPECT_NE(filled.find(t), std::string::npos) << t;
    const std::string nextYear = allText(municipalDocument(opt, 2027, {{}}, {sheet}, facts).pages.back());
    EXPECT_EQ(nextYear.find("令和9年1月29日"), std::string::npos);
    EXPECT_NE(nextYear.find("鈴木　花子"), std::string::npos);

    TotalsSheet t;
    t.totals.people = 7;
    t.totals.peopleWithoutTax = 2;
    t.totals.payment = 23456789;
    t.totals.tax = 345678;
    t.totals.municipalities = {sheet.city};
    t.notes = {"（Ｂ）は表示しません。"};
    const std::string totals = allText(taxTotalsDocument(opt, 2026, t, payer()).pages[0]);
    for (const char *x : {"7人", "2人", "23,456,789円", "345,678円", "（Ｂ）は表示しません。", "普C 1 普F 1"})
        EXPECT_NE(totals.find(x), std::string::npos) << x;
}

TEST(TaxSlipPaper, AmountsAsPrinted)
{
    EXPECT_EQ(slipAmount(0), "0");
    EXPECT_EQ(slipAmount(999), "999");
    EXPECT_EQ(slipAmount(1000), "1,000");
    EXPECT_EQ(slipAmount(-1234567), "-1,234,567");
}

} // namespace
} // namespace orv::reports
