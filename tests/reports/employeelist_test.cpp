// The employee information list: the order and pages of the employees, the texts of a column,
// the mail address pieces, and a reviewed golden dump of both sheets of eleven employees.
#include "reports/layout/employeelist.h"

#include "core/util/sjis.h"
#include "golden.h"

#include <gtest/gtest.h>

#include <memory>

namespace orv::reports {
namespace {

// Eleven employees in slots 1..11; slot 1 fully filled in, slot 2 retired without health
// insurance, the others with a name only.
struct ListFixture {
    std::unique_ptr<PayImage> img = std::make_unique<PayImage>();
    TOption opt;

    ListFixture()
    {
        opt.FixTeate1 = "資格手当";
        opt.FixKoujo1 = "社宅費";
        img->Kihon.Syamei.set(sjis("テスト商事株式会社"));
        for (int i = 1; i <= 11; ++i) {
            TSyainRec &r = img->Syain[i];
            char name[32];
            std::snprintf(name, sizeof name, "社員　%02d", i);
            r.Simei.set(sjis(name));
            r.UniqueKey.set("260101_0900" + std::to_string(10 + i));
            r.Keitai = 1;
            r.Kubun = 2;
        }
        TSyainRec &a = img->Syain[1];
        a.Busyo.set(sjis("営業部"));
        a.Genkin = true;
        a.Fuyou = 2;
        a.Sinzoku = 3;
        a.Chingin1 = 245000;
        a.Chingin2 = 1823;
        a.Koutuhi0 = 10000;
        a.SikUnit = 2;
        a.Juumin6 = 10300;
        a.Juumin = 10000;
        a.Teate[0] = 5000;
        a.Koujo[0] = 12000;
        a.Koyou = true;
        a.Kenkou = true;
        a.KenhoRyo = 11880;
        a.NenHoken = true;
        a.KoseiRyo = 21960;
        a.MailAdrs.set("ichiro1.example.sales@mail.example.co.jp"); // 40 bytes
        TSyainRec &b = img->Syain[2];
        b.Keitai = 3;
        b.Zeigaku = 1;
        b.SikUnit = 1;
        b.Kenkou = false;
        b.KenhoRyo = 9999; // not joined: never printed
        b.TaiYMD.set("260331");
    }

    EmployeeListHeader header() const { return {opt, img->Kihon.Syamei.str(), Date{2026, 5, 8}}; }
};

TEST(EmployeeList, GoldenElevenEmployeesOnTwoSheets)
{
    const ListFixture f;
    const EmployeeList list = buildEmployeeList(*f.img, f.opt, defaultListOrder(*f.img));
    ASSERT_EQ(list.pageCount(), 2);
    const Document doc = employeeListDocument(f.header(), list);
    ASSERT_EQ(doc.pages.size(), 2u);
    const std::string d = dump(doc);
    test::expectGolden("employeelist_eleven.txt", d);
    // Column 2, row 26 (健康保険料) at x 38 + 25.5, y 21 + 5.5 * 25.
    EXPECT_NE(d.find("text 63.50 158.50 \"     －\""), std::string::npos);
    // The 40-byte address in column 1: 16 + 16 + 8 bytes at y 186, 189 and 192.
    EXPECT_NE(d.find("text 33.50 186.00 \"ichiro1.example.\""), std::string::npos);
    EXPECT_NE(d.find("text 33.50 189.00 \"sales@mail.examp\""), std::string::npos);
    EXPECT_NE(d.find("text 33.50 192.00 \"le.co.jp\""), std::string::npos);
}

TEST(EmployeeList, ColumnTexts)
{
    const ListFixture f;
    const EmployeeList list = buildEmployeeList(*f.img, f.opt, {1, 2});
    ASSERT_EQ(list.columns.size(), 2u);
    const auto &a = list.columns[0].cells, &b = list.columns[1].cells;
    struct Case {
        int row;
        std::string first, second;
    } cases[] = {
        {4, "月給(現金)", "時間給"},
        {5, "甲欄", "乙欄"},
        {6, " 2人 /  3人", " 0人 /  0人"},
        {7, "  245,000", "        0"},
        {14, "毎月", "1日毎"},
        {25, "     ○", "     －"},
        {26, "   11,880", "     －"},
        {27, "     －", "     －"},
        {30, "", "  26/03/31"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(a[static_cast<std::size_t>(c.row - 1)], c.first);
        EXPECT_EQ(b[static_cast<std::size_t>(c.row - 1)], c.second);
    }
    EXPECT_EQ(list.labels[18], "資格手当");
    EXPECT_EQ(list.labels[21], "社宅費");
    EXPECT_TRUE(list.columns[1].mail.empty());
}

// 支給単位 of the units paid in some months only, as the calculation names them; a value it
// does not know stays blank.
TEST(EmployeeList, CommutingUnitsThreeToEleven)
{
    ListFixture f;
    const struct {
        int unit;
        const char *text;
    } cases[] = {{3, "1,4,7,10月"}, {5, "3,6,9,12月"}, {6, "1, 7月"}, {9, "4,10月"},
                 {11, "6,12月"},    {0, ""},           {12, ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.unit);
        f.img->Syain[3].SikUnit = c.unit;
        const EmployeeList list = buildEmployeeList(*f.img, f.opt, {3});
        EXPECT_EQ(list.columns[0].cells[13], c.text);
    }
}

// A name or department of 16 bytes or more is fitted so that it ends at least 1 mm before the
// next column's rule; a shorter one keeps the list's size.
TEST(EmployeeList, LongNamesKeepAGapToTheNextColumn)
{
    ListFixture f;
    f.img->Syain[1].Simei.set(sjis("長谷川　左衛門丸")); // 16 bytes
    f.img->Syain[1].Busyo.set(sjis("東日本営業第一部")); // 16 bytes
    f.img->Syain[2].Simei.set(sjis("山田　花子"));       // 10 bytes
    const EmployeeList list = buildEmployeeList(*f.img, f.opt, {1, 2});
    const Document doc = employeeListDocument(f.header(), list);
    int checked = 0;
    for (const Op &op : doc.pages[0].ops) {
        if (op.kind != OpKind::Text || op.y1 < 20 || op.y1 > 30 || op.x1 < 33)
            continue;
        int units = 0;
        for (const TextUnit &u : textUnits(op.text))
            units += u.units;
        const double column = op.x1 < 33 + 25.5 ? 33 : 33 + 25.5;
        SCOPED_TRACE(op.text);
        EXPECT_LE(op.x1 + units * op.pitchMm, column + 25.5 - 1 + 1e-9);
        EXPECT_EQ(op.font.sizeMm == 10 / 2.8, units < 16);
        ++checked;
    }
    EXPECT_EQ(checked, 3); // two names and a department (the second has none)
}

TEST(EmployeeList, EveryoneInTheMainListOrder)
{
    ListFixture f;
    // SeqNo 0, a repeated number and one above the head count: nobody is dropped.
    const int seq[12] = {0, 3, 0, 1, 2, 2, 40, 5, 6, 7, 8, 9};
    for (int i = 1; i <= 11; ++i)
        f.img->Syain[i].SeqNo = static_cast<std::uint16_t>(seq[i]);
    const std::vector<int> order = defaultListOrder(*f.img);
    EXPECT_EQ(order, (std::vector<int>{3, 4, 5, 1, 7, 8, 9, 10, 11, 6, 2}));
    for (auto &r : f.img->Syain)
        r.SeqNo = 0;
    EXPECT_EQ(defaultListOrder(*f.img).size(), 11u);
    EXPECT_EQ(defaultListOrder(*f.img).front(), 1);

    // The caller's order is kept; slots not in use, out of range or repeated are left out.
    const EmployeeList list = buildEmployeeList(*f.img, f.opt, {11, 0, 2, 12, 91, 2, 5});
    std::vector<int> slots;
    for (const EmployeeColumn &c : list.columns)
        slots.push_back(c.slot);
    EXPECT_EQ(slots, (std::vector<int>{11, 2, 5}));
    EXPECT_EQ(list.pageCount(), 1);
    EXPECT_EQ(buildEmployeeList(*f.img, f.opt, {}).pageCount(), 1);
}

TEST(EmployeeList, MailPiecesNeverSplitACharacter)
{
    struct Case {
        const char *what;
        std::string address; // Shift-JIS
        std::vector<std::string> pieces;
    } cases[] = {
        {"short", "a@b.jp", {"a@b.jp"}},
        {"exactly 16", "abcdefghij@b.com", {"abcdefghij@b.com"}},
        {"a double-byte character on bytes 16-17",
         "abcdefghijklmno" + sjis("あ") + "@x.jp",
         {"abcdefghijklmno", sjis("あ") + "@x.jp"}},
        {"beyond three pieces", std::string(50, 'x'),
         {std::string(16, 'x'), std::string(16, 'x'), std::string(16, 'x')}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(mailPieces(c.address), c.pieces);
    }
}

} // namespace
} // namespace orv::reports
