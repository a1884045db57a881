/*
 * Computes monthly social-insurance premiums from a grade of the grade table and writes them into
 * employee masters. TokyuSettei turns a grade into health, care, levy, pension and fund amounts
 * through healthShares. applyRateChange and resetLevy copy its results into TSyainRec records,
 * while planRateChange only tells the screen whether any employee in use has a grade to recompute.
 * KaigoAgeCheck reads birth dates from the withholding file's per-employee records and asks the
 * prompter to switch the care flag at the age boundaries. When the flag changes it resets the
 * levy, whose rounding depends on it.
 */
#include "core/calc/premiums.h"

#include "core/calc/agelimits.h"
#include "core/util/rounding.h"
#include "core/util/sjis.h"

#include <cstdio>

namespace orv {

const char kRateChangeInfo[] = "社員情報の編集画面で､保険料などの再設定が必要です。";
const char kRateChangeAsk[] = "社員情報の編集画面で､保険料などの再設定が必要です。\r"
                              "自動的に再設定を行いますか？";

PremiumRates ratesOf(const TKihonRec &k)
{
    return {k.KenRitu, k.KaiRitu, k.NenRitu, k.KknRitu, k.SienRitu};
}

HealthShares healthShares(std::int64_t s, const PremiumRates &r, bool kaigo)
{
    HealthShares out;
    // kYenOutOfRange is passed through to all three shares so an unusable standard amount stays
    // marked rather than being multiplied.
    if (s == kYenOutOfRange) {
        out.health = out.care = out.levy = s;
        return out;
    }
    const double base = static_cast<double>(s);
    auto share = [&](double percent) { return SyahoHasuu((percent / 100.0) * base); };
    out.health = share(r.KenRitu);
    // Care is not rounded alone: it is the rounded combined health-plus-care share minus the
    // rounded health share, so health and care always add up to the rounded combined amount.
    const std::int64_t withCare = share(r.KenRitu + r.KaiRitu);
    out.care = subYen(withCare, out.health);
    // The levy is likewise the step from the combined share without it to the combined share with
    // it; e.g. with care, r(s×(ken+kai+sien)) − r(s×(ken+kai)).
    out.levy = kaigo ? subYen(share(r.KenRitu + r.KaiRitu + r.SienRitu), withCare)
                     : subYen(share(r.KenRitu + r.SienRitu), out.health);
    return out;
}

Result<Premiums> TokyuSettei(const GradeTable &grades, int g, const PremiumRates &r, bool kaigo,
                             const std::optional<YearMonth> &premiumMonth)
{
    if (g < 1 || g > grades.count())
        return Status::error("等級 " + std::to_string(g) + " は健康保険料額表にありません（1〜" +
                             std::to_string(grades.count()) + "）。");
    const std::int64_t h = grades.grade(g).Hyojun;
    // pensionGrade maps g to the grade whose standard amount pension and fund are taken on, capped
    // as of the premium month when one is given.
    const int pg = premiumMonth ? grades.pensionGrade(g, *premiumMonth) : grades.pensionGrade(g);
    const double p = grades.grade(pg).Hyojun;
    const HealthShares hs = healthShares(h, r, kaigo);
    Premiums out;
    // Each entry binds a Premiums field to its 64-bit value and a name, so the loop below can
    // narrow every value with one range check and name the one that does not fit.
    const struct {
        std::int32_t &field;
        std::int64_t value;
        const char *name;
    } amounts[] = {
        {out.KenhoRyo, hs.health, "健康保険料"},
        {out.KaigoRyo, hs.care, "介護保険料"},
        {out.SienRyo, hs.levy, "子ども・子育て支援金"},
        {out.KoseiRyo, SyahoHasuu((r.NenRitu / 100.0) * p), "厚生年金保険"},
        {out.Kakekin, SyahoHasuu((r.KknRitu / 100.0) * p), "厚生年金基金"},
    };
    for (const auto &a : amounts) {
        auto v = fitInt32(a.value);
        if (!v)
            return Status::error("等級 " + std::to_string(g) + " の" + a.name +
                                 "が計算できる範囲を超えました。");
        // a.field is a reference, so writing through the const array element still sets the member
        // of out.
        a.field = *v;
    }
    out.NenHyojun = grades.grade(pg).Hyojun;
    return out;
}

std::optional<PeriodMonths> periodMonths(const PayImage &img, int gregorianYear)
{
    if (gregorianYear <= 0)
        return std::nullopt;
    // For a bonus period, KikanNo - 13 indexes SikyuM, as in periodMonthsOf.
    if (img.isBonus())
        return bonusPeriodMonths(gregorianYear, img.Head.SikyuM[img.KikanNo - 13]);
    return salaryPeriodMonths(gregorianYear, img.KikanNo, img.Kihon.SikyuKbn);
}

void resetLevy(TSyainRec &s, const GradeTable &grades, const PremiumRates &rates,
               const std::optional<YearMonth> &premiumMonth)
{
    // Grade 0 means no grade: the master's levy stays as it is, just as when TokyuSettei fails.
    if (s.KenhoTokyu == 0)
        return;
    if (auto p = TokyuSettei(grades, s.KenhoTokyu, rates, s.Kaigo, premiumMonth))
        s.SienRyo = p->SienRyo;
}

RateChangePlan planRateChange(const PayImage &img)
{
    RateChangePlan plan;
    for (int i = 1; i <= kSlots; ++i)
        if (SlotInUse(img, i) && img.Syain[i].KenhoTokyu != 0)
            plan.anyGrade = true;
    return plan;
}

std::vector<std::string> applyRateChange(PayImage &img, const GradeTable &grades,
                                         const std::optional<YearMonth> &premiumMonth)
{
    std::vector<std::string> ungraded;
    const PremiumRates rates = ratesOf(img.Kihon);
    for (int i = 1; i <= kSlots; ++i) {
        if (!SlotInUse(img, i))
            continue;
        TSyainRec &s = img.Syain[i];
        // A missing grade and a grade outside the table both end as an error, so the employee is
        // listed by name and their amounts stay unchanged.
        auto p = s.KenhoTokyu ? TokyuSettei(grades, s.KenhoTokyu, rates, s.Kaigo, premiumMonth)
                              : Result<Premiums>(Status::error("no grade"));
        if (!p) {
            // The master's name is Shift_JIS; it is converted to UTF-8 and trimmed for the
            // message.
            ungraded.push_back(trim(sjisToUtf8(s.Simei.view())));
            continue;
        }
        s.KenhoRyo = p->KenhoRyo;
        s.KaigoRyo = p->KaigoRyo;
        s.KoseiRyo = p->KoseiRyo;
        s.Kakekin = p->Kakekin;
        s.SienRyo = p->SienRyo;
    }
    return ungraded;
}

std::string rateChangeUngradedMessage(const std::vector<std::string> &names)
{
    std::string m = "下記の社員は等級表が未選択なので自動設定されません。\r";
    for (std::size_t i = 0; i < names.size(); ++i)
        m += (i ? "、" : "") + names[i];
    return m;
}

namespace {

constexpr std::size_t kWithholdingHead = 300;
constexpr std::size_t kWithholdingRecord = 1500;
constexpr std::size_t kBirthOffset = 1342;

} // namespace

void KaigoAgeCheck(PayImage &img, std::string_view withholding, const Date &payDate,
                   Prompter &prompter, const GradeTable *grades,
                   const std::optional<YearMonth> &premiumMonth)
{
    if (withholding.size() < kWithholdingFileSize)
        return;
    for (int i = 1; i <= kSlots; ++i) {
        if (!SlotInUse(img, i) || !img.Syain[i].Kenkou)
            continue;
        // A birth date in the master is checked by ageLimitChanges instead.
        if (birthDateOf(img.Syain[i]))
            continue;
        // The file has a 300-byte head and a 1500-byte record per slot, with the birth date 1342
        // bytes into the record; e.g. slot 2 reads from 300 + 1500 + 1342 = 3142.
        std::size_t at = kWithholdingHead + (i - 1) * kWithholdingRecord + kBirthOffset;
        // Slots are read in rising order, so once a record runs past the data no later slot fits
        // either and the loop stops.
        if (at + 4 > withholding.size())
            break;
        auto byte = [&](std::size_t o) { return static_cast<unsigned char>(withholding[at + o]); };
        // The first byte is read signed as an era code: a positive code makes the next byte a year
        // of that era, converted by SeirekiNen; otherwise that byte is taken as the year itself.
        int era = static_cast<signed char>(byte(0));
        int month = byte(2), day = byte(3);
        // A zero month or day is skipped without a prompt.
        if (month == 0 || day == 0)
            continue;
        Date birth{era > 0 ? SeirekiNen(era, byte(1)) : byte(1), month, day};
        if (!isValidDate(birth))
            continue;
        // Age is computed against the day before the birth date rather than the birth date itself.
        int age = Nenrei(payDate, addDays(birth, -1));
        TSyainRec &s = img.Syain[i];
        std::string name = trim(sjisToUtf8(s.Simei.view()));
        // The flag before the prompt is kept so the levy is reset only when an answer actually
        // changed it.
        const bool before = s.Kaigo;
        // Over 64 with care charged asks to stop it; 40..64 without care asks to start it; under
        // 40 nothing is asked.
        if (age > 64 && s.Kaigo) {
            if (prompter.ask(Prompter::Kind::Confirmation, Prompter::Buttons::YesNo,
                             "下記従業員は65歳以上で介護保険料を徴収しています。\r"
                             "介護保険料を徴収しない様に変更しますか？\r　【" +
                                 name + "】") == Prompter::Answer::Yes)
                s.Kaigo = false;
        } else if (age >= 40 && age <= 64 && !s.Kaigo) {
            if (prompter.ask(Prompter::Kind::Confirmation, Prompter::Buttons::YesNo,
                             "下記従業員は40歳以上で介護保険料を徴収していません。\r"
                             "介護保険料を徴収する様に変更しますか？\r　【" +
                                 name + "】") == Prompter::Answer::Yes)
                s.Kaigo = true;
        }
        // The levy's rounding depends on the care flag.
        if (grades && s.Kaigo != before)
            resetLevy(s, *grades, ratesOf(img.Kihon), premiumMonth);
    }
}

} // namespace orv
