// What a slip holds that does not fit its boxes: 摘要 shrinks and then continues on a
// continuation form after the slip, the municipal copy prints every 個人番号 of the people
// beyond the boxes (none on the employee's copy), a long address is printed whole, and the
// 特定親族 has its boxes' caption and its 特親 count.
#include "reports/layout/taxslip.h"

#include <gtest/gtest.h>

namespace orv::reports {
namespace {

std::string allText(const Document &d)
{
    std::string out;
    for (const Page &p : d.pages)
        for (const Op &op : p.ops)
            if (op.kind == OpKind::Text)
                out += op.text;
    return out;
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

// A previous employer, 4 dependants in the boxes and 12 beyond them, a 普通徴収 code.
yearend::Slip crowded()
{
    yearend::Slip s;
    s.slot = 1;
    s.Simei = "山田　太郎";
    s.adjusted = true;
    for (int i = 0; i < 16; ++i) {
        yearend::SlipPerson p;
        p.Name = "扶養者" + std::to_string(i + 1);
        p.Kana = "フヨウシャ";
        p.MyNo = std::string("9000000000") + (i < 10 ? "0" : "") + std::to_string(i);
        s.dependants.push_back(p);
        if (i >= 4)
            s.beyondBoxes.push_back(p);
    }
    s.remarks = "前職分 支払金額1,234,567円 源泉徴収税額23,400円 社会保険料等187,654円 支払者 "
                "北海道札幌市中央区北一条西二丁目三番地四号 株式会社ずっと前の勤め先 令和8年3月31日退職";
    for (std::size_t i = 0; i < s.beyondBoxes.size(); ++i)
        s.remarks += "　(" + std::to_string(i + 1) + ") " + s.beyondBoxes[i].Name;
    s.remarks += "　普C";
    return s;
}

TEST(TaxSlipFit, RemarksContinueAndEveryNumberIsOnTheMunicipalCopy)
{
    const TOption opt;
    const yearend::Slip s = crowded();
    const Document municipal = taxSlipDocument(opt, 2026, {s}, payer(), SlipCopy::Municipal);
    const Document employee = taxSlipDocument(opt, 2026, {s}, payer(), SlipCopy::Employee);
    // The slip and its continuation form on one sheet.
    ASSERT_EQ(municipal.pages.size(), 1u);
    const std::string m = allText(municipal), e = allText(employee);
    EXPECT_NE(m.find("（続紙）"), std::string::npos);
    EXPECT_NE(m.find("（続紙あり）"), std::string::npos);
    for (const yearend::SlipPerson &p : s.dependants) {
        EXPECT_NE(m.find(*p.MyNo), std::string::npos) << p.Name;
        EXPECT_EQ(e.find(*p.MyNo), std::string::npos) << p.Name;
    }
    // Nothing of 摘要 is dropped: every part of it is somewhere on the sheet, on both copies.
    for (const std::string &part : {std::string("株式会社ずっと前の勤め先"), std::string("令和8年3月31日退職"),
                                    std::string("(12) 扶養者16"), std::string("普C"),
                                    std::string("187,654円")})
        for (const std::string *t : {&m, &e})
            EXPECT_NE(t->find(part), std::string::npos) << part;

    // Two such slips: each followed by its own continuation, four forms on two sheets.
    const Document two = taxSlipDocument(opt, 2026, {s, s}, payer(), SlipCopy::Municipal);
    EXPECT_EQ(two.pages.size(), 2u);
}

TEST(TaxSlipFit, ShortRemarksStayOnTheForm)
{
    const TOption opt;
    yearend::Slip s = crowded();
    s.dependants.resize(4);
    s.beyondBoxes.clear();
    s.remarks = "普C";
    const std::string t = allText(taxSlipDocument(opt, 2026, {s}, payer(), SlipCopy::Municipal));
    EXPECT_EQ(t.find("続紙"), std::string::npos);
    EXPECT_NE(t.find("普C"), std::string::npos);
}

TEST(TaxSlipFit, LongAddressesPrintedWhole)
{
    const TOption opt;
    yearend::Slip s = crowded();
    s.Address.clear();
    // 200 characters: as long as the entry takes.
    const std::string part = "北海道札幌市中央区北一条西二丁目三番地";
    while (textUnits(s.Address).size() + textUnits(part).size() <= 200)
        s.Address += part;
    while (textUnits(s.Address).size() < 200)
        s.Address += "号";
    SlipPayer p = payer();
    p.address = s.Address;
    const std::string t = allText(taxSlipDocument(opt, 2026, {s}, p, SlipCopy::Employee));
    // Both addresses whole: each appears as one run of text ops.
    const std::size_t first = t.find(s.Address);
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(t.find(s.Address, first + 1), std::string::npos);
}

TEST(TaxSlipFit, SpecificRelativeBoxesAndCount)
{
    const TOption opt;
    yearend::Slip s;
    s.slot = 1;
    s.Simei = "山田　太郎";
    s.adjusted = true;
    yearend::SlipPerson student;
    student.Name = "山田　次郎";
    student.Kana = "ヤマダ　ジロウ";
    student.MyNo = "345678901236";
    student.specificRelative = true;
    s.dependants = {student};
    s.specificRelatives = 1;
    s.specificRelative = 610000;
    yearend::SlipPerson abroad;
    abroad.Name = "山田　一郎";
    abroad.nonresident = true;
    abroad.kind = "04";
    s.dependants.push_back(abroad);
    s.dependantsOther = 1;
    s.nonresidents = 1;
    const std::string t = allText(taxSlipDocument(opt, 2026, {s}, payer(), SlipCopy::Municipal));
    for (const char *x : {"控除対象扶養親族等の数", "特親", "又は特定親族", "山田　次郎", "ヤマダ　ジロウ",
                          "345678901236", "610,000", "04"})
        EXPECT_NE(t.find(x), std::string::npos) << x;
    EXPECT_EQ(t.find("非居住"), t.find("非居住者である")); // the 区分 is the code, not a word
}

} // namespace
} // namespace orv::reports
