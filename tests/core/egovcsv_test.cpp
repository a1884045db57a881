// The pension office's file SHFD0006.CSV: the three records and the header lines byte for byte,
// the character rules and the refusal of what the layout cannot hold.
#include "core/insurance/egovcsv.h"
#include "core/util/fileio.h"
#include "core/util/kana.h"
#include "core/util/sjis.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {
namespace {

// Builds the office that every test shares. District and symbol are parameters so the 月額変更 test
// can file for a second office. The symbol goes in as full-width katakana and every expected line
// carries it half-width, so this one value checks that conversion.
EgovOffice office(const char *district = "14", const char *symbol = "クトワ")
{
    EgovOffice o;
    o.pref = "21";
    o.district = district;
    o.symbol = symbol;
    o.number = "77362";
    o.zip = "106-0041";
    o.address = "東京都港区麻布台１－１";
    o.name = "株式会社クフ";
    o.owner = "吉田 ケイ 松蔭";
    o.tel = "03-5563-7662";
    return o;
}

// The insured person reused by the 算定, bonus and refusal tests. The expected lines show the kana's
// full-width space written as a half-width space, and the name's half-width space written as a
// full-width one.
EgovPerson yoshida()
{
    EgovPerson p;
    p.insuredNo = "000002";
    p.kana = "ヨシダ　タロウ";
    p.name = "吉田 太郎";
    p.birth = Date{1984, 5, 27};
    p.myNo = "012345678901";
    p.pensionNo = "0123-123456";
    return p;
}

// April is left out of this 算定 record because its 3 days are under 17. May's 555,555 plus 555 in
// goods gives 0556110 and June gives 0667332. Their sum 1223442 is written once, and the average
// 0611721 is that sum halved, while April's own total 0444888 is still written. The old amounts
// 410,000 and 200,000 appear in thousands as 0410 and 0200.
TEST(EgovCsv, SanteiLine)
{
    EgovSantei r;
    r.person = yoshida();
    r.year = 2016;
    r.oldHealth = 410000;
    r.oldPension = 200000;
    r.oldApplied = YearMonth{2015, 7};
    r.raiseMonth = 3;
    r.raiseKind = 2;
    r.retroMonth = 5;
    r.retroAmount = 344;
    r.days = {3, 24, 17};
    r.currency = {444444, 555555, 666666};
    r.goods = {444, 555, 666};
    r.counted = {false, true, true}; // April: 3 days
    r.adjustedAverage = 1000;
    r.memo = "bikoooooo";
    auto line = egovSanteiLine(office(), r);
    ASSERT_TRUE(line) << line.message();
    EXPECT_EQ(*line,
              "2225700,21,14,ｸﾄﾜ,000002,ﾖｼﾀﾞ ﾀﾛｳ,吉田　太郎,5,590527,7,28,09,0410,0200,7,27,07,03,2,05,"
              "0000344,04,05,06,03,24,17,0444444,0555555,0666666,0000444,0000555,0000666,0444888,"
              "0556110,0667332,1223442,0611721,0001000,012345678901,0123,123456,,,,,,,,,,bikoooooo,");
}

// In the 月額変更 record the currency amounts are not zero-padded and the unset goods print as 0.
// Three months of 300,000 give the total 900000 and the average 300000.
TEST(EgovCsv, GetsuhenLine)
{
    EgovGetsuhen r;
    r.person.insuredNo = "17";
    r.person.kana = "コウネン　サブロウ";
    r.person.name = "厚年　三郎";
    r.person.birth = Date{1960, 7, 8};
    r.applied = YearMonth{2019, 12};
    r.oldHealth = r.oldPension = 260000;
    r.oldApplied = YearMonth{2019, 9};
    r.raiseMonth = 9;
    r.raiseKind = 1;
    r.days = {31, 30, 31};
    r.currency = {300000, 300000, 300000};
    r.reason = "基本給の変更";
    auto line = egovGetsuhenLine(office("57", "ケマ"), r);
    ASSERT_TRUE(line) << line.message();
    // 49 fields: 短時間労働者 stands empty between 二以上勤務 and the reason.
    EXPECT_EQ(*line, "2221700,21,57,ｹﾏ,17,ｺｳﾈﾝ ｻﾌﾞﾛｳ,厚年　三郎,5,350708,9,01,12,0260,0260,9,01,09,09,1,,,"
                     "09,10,11,31,30,31,300000,300000,300000,0,0,0,300000,300000,300000,900000,300000,"
                     ",,,,,,,基本給の変更,,,");

    // A 16-day month in the middle is refused with a message that names the person. Marking the
    // record short-time lets the same days through, so short-time workers are not held to the
    // 17-day floor here.
    r.days = {31, 16, 31};
    auto refused = egovGetsuhenLine(office("57", "ケマ"), r);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.message(), "「厚年　三郎」の支払基礎日数：17〜31日の月だけが届け出られます。");
    r.shortTime = true;
    EXPECT_TRUE(egovGetsuhenLine(office("57", "ケマ"), r));
}

// The bonus total is written in whole thousands: 444,444 + 555,555 = 999,999 comes out as 999000.
TEST(EgovCsv, BonusLine)
{
    EgovBonus r;
    r.person = yoshida();
    r.paid = Date{2019, 9, 1};
    r.currency = 444444;
    r.goods = 555555;
    auto line = egovBonusLine(office(), r);
    ASSERT_TRUE(line) << line.message();
    EXPECT_EQ(*line, "2265700,21,14,ｸﾄﾜ,000002,ﾖｼﾀﾞ ﾀﾛｳ,吉田　太郎,5,590527,9,010901,444444,555555,"
                     "999000,012345678901,0123,123456,,,,");
    // A combined 10,000,000 comes out as 9999000, and firstDay fills the second-to-last field with
    // 01.
    r.currency = 9999999;
    r.goods = 1;
    r.firstDay = 1;
    line = egovBonusLine(office(), r);
    ASSERT_TRUE(line);
    EXPECT_NE(line->find(",9999999,1,9999000,"), std::string::npos) << *line;
    EXPECT_EQ(line->substr(line->size() - 5), ",,01,");
}

// The header is five CRLF-ended lines. They are the office line with the count padded to 005 and
// the date as 20170117, then [kanri], then a short line, then the office details with zip and
// telephone split at their hyphens and the owner's spaces widened, then [data].
TEST(EgovCsv, HeaderLines)
{
    auto h = egovHeader(office(), EgovHeader{5, Date{2017, 1, 17}});
    ASSERT_TRUE(h) << h.message();
    EXPECT_EQ(*h, "21,14,ｸﾄﾜ,005,20170117,22223\r\n[kanri]\r\n,001\r\n"
                  "21,14,ｸﾄﾜ,77362,106,0041,東京都港区麻布台１－１,株式会社クフ,吉田　ケイ　松蔭,03,5563,7662\r\n"
                  "[data]\r\n");
}

// Each case spoils one field of an otherwise valid bonus record and expects the exact message. The
// message names the person as entered, even when the name is the bad field, and then names the
// field.
TEST(EgovCsv, RefusedTextsNameThePersonAndTheField)
{
    struct Case {
        const char *what;
        void (*spoil)(EgovBonus &);
        const char *message;
    } cases[] = {
        {"a comma in the name", [](EgovBonus &r) { r.person.name = "吉田,太郎"; },
         "「吉田,太郎」の氏名：使えない半角記号または制御文字があります。"},
        {"kanji in the kana", [](EgovBonus &r) { r.person.kana = "吉田"; },
         "「吉田 太郎」の氏名カナ：カタカナと空白のほかの文字があります。"},
        {"a kana name too long", [](EgovBonus &r) { r.person.kana = "ジュゲムジュゲム　ゴコウノスリキレ　カイジャリスイギョ"; },
         "「吉田 太郎」の氏名カナ：半角で25バイトを超えています。"},
        {"a name too long", [](EgovBonus &r) { r.person.name = "寿限無寿限無五劫の擦り切れ海砂利"; },
         "「寿限無寿限無五劫の擦り切れ海砂利」の氏名：24バイトを超えています。"},
        {"a pension number without its dash", [](EgovBonus &r) { r.person.pensionNo = "0123123456"; },
         "「吉田 太郎」の基礎年金番号：NNNN-NNNNNNの形で入力してください。"},
        {"an insured number of seven digits", [](EgovBonus &r) { r.person.insuredNo = "1234567"; },
         "「吉田 太郎」の被保険者整理番号：数字1〜6桁で入力してください。"},
        {"no insured number", [](EgovBonus &r) { r.person.insuredNo.clear(); },
         "「吉田 太郎」の被保険者整理番号：入力されていません。"},
        {"a CP932 extension kanji in the name", [](EgovBonus &r) { r.person.name = "髙田 太郎"; },
         "「髙田 太郎」の氏名：「髙」はJIS第1・第2水準にない文字です（「高」に置き換えられます）。"},
        {"over 70 without numbers", [](EgovBonus &r) {
             // A person over 70 with neither number is refused, because at least one of the two is
             // required.
             r.person.over70 = true;
             r.person.myNo.clear();
             r.person.pensionNo.clear();
         },
         "「吉田 太郎」の個人番号・基礎年金番号：70歳以上被用者にはどちらかが必要です。"},
    };
    for (const Case &c : cases) {
        EgovBonus r;
        r.person = yoshida();
        r.paid = Date{2026, 7, 10};
        r.currency = 500000;
        c.spoil(r);
        auto line = egovBonusLine(office(), r);
        ASSERT_FALSE(line) << c.what;
        EXPECT_EQ(line.message(), c.message) << c.what;
    }
    // Office fields are checked by egovHeader, and its messages name the office field with no
    // person.
    EgovOffice bad = office();
    bad.address = "東京都港区麻布台,1";
    EXPECT_EQ(egovHeader(bad, EgovHeader{1, Date{2026, 7, 1}}).message(),
              "事業所の所在地：使えない半角記号または制御文字があります。");
    bad = office();
    bad.name = "㈱クフ";
    EXPECT_EQ(egovHeader(bad, EgovHeader{1, Date{2026, 7, 1}}).message(),
              "事業所の名称：「㈱」はJIS第1・第2水準にない文字です（「（株）」に置き換えられます）。");
}

// The 被保険者整理番号 may be empty only for a record filed solely as a 70歳以上被用者届. The bonus record keeps
// over70 set and is refused once only70 is switched off.
TEST(EgovCsv, InsuredNumberRequiredButForOver70Only)
{
    EgovSantei s;
    s.person = yoshida();
    s.person.insuredNo.clear();
    s.year = 2026;
    s.days = {31, 30, 31};
    s.currency = {300000, 300000, 300000};
    s.counted = {true, true, true};
    EXPECT_EQ(egovSanteiLine(office(), s).message(), "「吉田 太郎」の被保険者整理番号：入力されていません。");
    // A record filed only as a 70歳以上被用者届 carries none.
    s.person.over70 = true;
    s.only70 = true;
    auto line = egovSanteiLine(office(), s);
    ASSERT_TRUE(line) << line.message();
    // An rfind at position 0 tests a prefix, which shows that the insured number field between the
    // symbol and the kana is empty.
    EXPECT_EQ(line->rfind("2225700,21,14,ｸﾄﾜ,,ﾖｼﾀﾞ", 0), 0u) << *line;
    EgovBonus b;
    b.person = s.person;
    b.paid = Date{2026, 7, 10};
    b.only70 = true;
    EXPECT_TRUE(egovBonusLine(office(), b));
    b.only70 = false;
    EXPECT_FALSE(egovBonusLine(office(), b));
}

TEST(EgovCsv, FileIsCp932WithCrLfAndOwnerOnly)
{
    EgovBonus r;
    r.person = yoshida();
    r.paid = Date{2026, 7, 10};
    r.currency = 500000;
    auto line = egovBonusLine(office(), r);
    ASSERT_TRUE(line);
    // Five header lines plus two bonus records make 7 lines. Each \r pairs with a \n, so there is
    // no bare line feed and the file ends with CRLF.
    auto bytes = egovFile(office(), EgovHeader{1, Date{2026, 7, 11}}, {*line, *line});
    ASSERT_TRUE(bytes) << bytes.message();
    EXPECT_EQ(sjisToUtf8(*bytes).substr(0, 4), "21,1");
    EXPECT_NE(bytes->find(sjis("ﾖｼﾀﾞ")), std::string::npos); // half-width kana: one byte each
    EXPECT_EQ(bytes->substr(bytes->size() - 2), "\r\n");
    EXPECT_EQ(std::count(bytes->begin(), bytes->end(), '\n'), 7);
    EXPECT_EQ(std::count(bytes->begin(), bytes->end(), '\r'), 7);

    // A directory named after the process id keeps parallel test runs apart.
    const auto dir = std::filesystem::temp_directory_path() / ("orv_egov_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / kEgovFileName).string();
    // With the umask cleared, the 0600 found afterwards comes from writeEgovFile itself, and the
    // existing 0644 file shows that an older file's mode is not kept. The umask is restored before
    // the assertion so that a failure cannot leave it cleared.
    const mode_t old = ::umask(0);
    ASSERT_TRUE(writeFileAtomic(path, "old", 0644));
    Status s = writeEgovFile(path, *bytes);
    ::umask(old);
    ASSERT_TRUE(s) << s.message();
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(*readWholeFile(path), *bytes);
    std::filesystem::remove_all(dir);
}

// Full-width katakana split into a base and a sound mark when halved, and rejoin when widened.
// Input that is already full-width passes unchanged, while hiragana or a sound mark with nothing
// before it gives no value.
TEST(Kana, BothWidths)
{
    EXPECT_EQ(halfWidthKana("ガッコウ　ヴィー").value_or("?"), "ｶﾞｯｺｳ ｳﾞｨｰ");
    EXPECT_EQ(fullWidthKana("ｶﾞｯｺｳ ﾊﾟﾝ").value_or("?"), "ガッコウ　パン");
    EXPECT_EQ(fullWidthKana("ヨシダ　タロウ").value_or("?"), "ヨシダ　タロウ");
    EXPECT_FALSE(halfWidthKana("よしだ"));
    EXPECT_FALSE(fullWidthKana("ﾞｱ"));
}

} // namespace
} // namespace orv
