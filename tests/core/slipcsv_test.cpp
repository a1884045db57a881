// The slips' CSV: quoting and formula guarding of fields, one line per slip under the header,
// the items of unadjusted slips left empty, the 個人番号 only on request, CP932 with the line
// named when a character has no CP932 form.
#include "core/exchange/csvfield.h"
#include "core/exchange/slipcsv.h"

#include "core/util/sjis.h"

#include <gtest/gtest.h>

namespace orv::exchange {
namespace {

TEST(SlipCsv, FieldsQuotedAndGuarded)
{
    struct Case {
        const char *in;
        bool isText;
        const char *out;
    } cases[] = {
        {"山田　太郎", true, "山田　太郎"},
        {"東京都1-1, 3階", true, "\"東京都1-1, 3階\""},
        {"\"本社\"", true, "\"\"\"本社\"\"\""},
        {"1行目\r\n2行目", true, "\"1行目\r\n2行目\""},
        {"=SUM(A1)", true, "'=SUM(A1)"},
        {"-1-2", true, "'-1-2"},
        {"+81", true, "'+81"},
        {"@x,y", true, "\"'@x,y\""},
        {"-1200", false, "-1200"}, // an amount is never guarded
        {"", true, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(csvField(c.in, c.isText), c.out);
    }
}

std::vector<std::string> splitLine(const std::string &line)
{
    // The fixture's fields hold no quoted comma except where the test says.
    std::vector<std::string> out(1);
    bool q = false;
    for (char c : line) {
        if (c == '"')
            q = !q;
        if (c == ',' && !q)
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

std::vector<std::string> lines(const std::string &text)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "every line ends CR LF";
        if (end == std::string::npos)
            break;
        out.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return out;
}

std::size_t column(const char *name)
{
    const auto cols = slipCsvColumns();
    for (std::size_t i = 0; i < cols.size(); ++i)
        if (cols[i] == name)
            return i;
    ADD_FAILURE() << "no column " << name;
    return 0;
}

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

TEST(SlipCsv, OneLinePerSlipAdjustedItemsOnlyWhenAdjusted)
{
    yearend::Slip adjusted;
    adjusted.slot = 1;
    adjusted.UniqueKey = "k1";
    adjusted.Simei = "山田, \"太郎\"";
    adjusted.Address = "-3 番地";
    adjusted.adjusted = true;
    adjusted.payment = 4800000;
    adjusted.tax = 98700;
    adjusted.deductionsTotal = 1234567;
    adjusted.lifeInsurance = 40000;
    adjusted.flags = {"外国人"};
    adjusted.municipality = "011002";
    adjusted.MyNo = "123456789018";
    adjusted.spouse = person("山田　花子", "ヤマダ　ハナコ", std::string("234567890123"));
    adjusted.spouseIncome = 0;
    adjusted.youngDependants = {person("山田　一", "ヤマダ　ハジメ", std::nullopt, true, "01")};
    yearend::SlipPerson student = person("山田　次郎", "ヤマダ　ジロウ", std::string("345678901236"));
    student.specificRelative = true;
    adjusted.dependants = {student};
    adjusted.specificRelatives = 1;
    for (int i = 0; i < 2; ++i) {
        yearend::SlipPerson extra = person("五" + std::to_string(i), "", "12345678901" + std::to_string(i));
        adjusted.beyondBoxes.push_back(extra);
    }
    adjusted.lifeNew = 150000;
    adjusted.housing = {{{2020, 3, 1}, 1, 20000000}};

    yearend::Slip left;
    left.slot = 2;
    left.UniqueKey = "k2";
    left.Simei = "退職　二郎";
    left.payment = 1000000;
    left.tax = 0;
    left.left = Date{2026, 6, 30};
    left.ordinary = "普F";

    const SlipPayer payer{"0123456789012", "東京都", "源泉商事", "03-1234-5678"};
    const std::string text = slipCsv({adjusted, left}, payer, false);
    const auto ls = lines(text);
    ASSERT_EQ(ls.size(), 3u);
    const auto head = splitLine(ls[0]), a = splitLine(ls[1]), b = splitLine(ls[2]);
    EXPECT_EQ(head, slipCsvColumns());
    ASSERT_EQ(a.size(), head.size());
    ASSERT_EQ(b.size(), head.size());

    EXPECT_EQ(a[column("氏名")], "\"山田, \"\"太郎\"\"\"");
    EXPECT_EQ(a[column("住所（居所）")], "'-3 番地");
    EXPECT_EQ(a[column("支払金額")], "4800000");
    EXPECT_EQ(a[column("所得控除の額の合計額")], "1234567");
    EXPECT_EQ(a[column("新生命保険料の金額")], "150000");
    EXPECT_EQ(a[column("旧生命保険料の金額")], "0");
    EXPECT_EQ(a[column("住宅借入金等特別控除適用数")], "1");
    EXPECT_EQ(a[column("居住開始年月日（1回目）")], "2020-03-01");
    EXPECT_EQ(a[column("住宅借入金等年末残高（1回目）")], "20000000");
    EXPECT_EQ(a[column("居住開始年月日（2回目）")], "");
    EXPECT_EQ(a[column("外国人")], "○");
    EXPECT_EQ(a[column("乙欄")], "");
    EXPECT_EQ(a[column("提出先市町村コード")], "011002");
    for (std::size_t i = 0; i < head.size(); ++i) {
        if (head[i].find("個人番号") != std::string::npos) {
            EXPECT_EQ(a[i], "") << head[i] << ": a number only with the option";
        }
    }
    EXPECT_EQ(a[column("控除対象配偶者の氏名")], "山田　花子");
    EXPECT_EQ(a[column("配偶者の合計所得")], "0");
    EXPECT_EQ(a[column("16歳未満の扶養親族1のフリガナ")], "ヤマダ　ハジメ");
    EXPECT_EQ(a[column("16歳未満の扶養親族1の区分")], "01");
    EXPECT_EQ(a[column("控除対象扶養親族1の氏名")], "山田　次郎");
    EXPECT_EQ(a[column("控除対象扶養親族1の特定親族")], "○");
    EXPECT_EQ(a[column("控除対象扶養親族1の区分")], "");
    EXPECT_EQ(a[column("控除対象扶養親族等の数（特親）")], "1");
    EXPECT_EQ(a[column("住宅借入金等特別控除区分（1回目）")], "住");
    EXPECT_EQ(a[column("16歳未満の扶養親族2の氏名")], "");
    EXPECT_EQ(a[column("支払者電話番号")], "03-1234-5678");
    EXPECT_EQ(a[column("支払者法人番号")], "0123456789012");

    // Unadjusted: the declaration's breakdowns and the adjustment's items stay empty.
    EXPECT_EQ(b[column("源泉徴収税額")], "0");
    EXPECT_EQ(b[column("所得控除の額の合計額")], "");
    EXPECT_EQ(b[column("新生命保険料の金額")], "");
    EXPECT_EQ(b[column("中途退職年月日")], "2026-06-30");
    EXPECT_EQ(b[column("普通徴収")], "普F");

    const auto withNo = lines(slipCsv({adjusted, left}, payer, true));
    EXPECT_EQ(splitLine(withNo[1])[column("個人番号")], "123456789018");
    EXPECT_EQ(splitLine(withNo[1])[column("控除対象配偶者の個人番号")], "234567890123");
    EXPECT_EQ(splitLine(withNo[2])[column("個人番号")], "");
    EXPECT_EQ(splitLine(withNo[1])[column("控除対象扶養親族1の個人番号")], "345678901236");
    EXPECT_EQ(splitLine(withNo[1])[column("5人目以降の個人番号")], "(1) 123456789010　(2) 123456789011");
}

TEST(SlipCsv, BytesInCp932OrTheLineNamed)
{
    auto ok = slipCsvBytes("氏名\r\n山田　太郎\r\n");
    ASSERT_TRUE(ok) << ok.message();
    EXPECT_EQ(sjisToUtf8(*ok), "氏名\r\n山田　太郎\r\n");
    auto bad = slipCsvBytes("氏名\r\n山田\r\n鈴木🙂\r\n");
    ASSERT_FALSE(bad);
    EXPECT_NE(bad.message().find("3行目"), std::string::npos) << bad.message();
    EXPECT_NE(bad.message().find("鈴木"), std::string::npos) << bad.message();
}

} // namespace
} // namespace orv::exchange
