/*
 * Validates a declaration as it is entered and returns only its first problem, as a JSON key path
 * and the message the window shows. checkDeclaration checks the employee's own フリガナ and 個人番号, then
 * the previous employer's leaving date, the spouse, the 国民年金保険料等 split, each relative and each
 * housing loan, in that order, and stops at the first failure. The per-person helpers return
 * nullopt so the walk goes on. housingKindText maps a stored 区分 number to the abbreviation the
 * slips print.
 */
#include "core/yearend/declarationcheck.h"

#include "core/records/validate.h"
#include "core/yearend/slip.h"

#include <array>

namespace orv::yearend {
namespace {

std::optional<DeclarationProblem> problem(std::string key, std::string message)
{
    return DeclarationProblem{std::move(key), std::move(message)};
}

std::optional<DeclarationProblem> checkMyNo(const std::optional<std::string> &no,
                                            const std::string &key, const std::string &label)
{
    // An undeclared number is not a problem; only a number that is given is checked.
    if (!no)
        return std::nullopt;
    // The form test comes first, so the check-digit message is given only for twelve plain digits.
    if (no->size() != 12 || no->find_first_not_of("0123456789") != std::string::npos)
        return problem(key, label + "の個人番号は12桁の数字で入力してください。");
    if (!isValidMyNumber(*no))
        return problem(key, label + "の個人番号の検査用数字（12桁目）が合いません。番号を確かめてください。");
    return std::nullopt;
}

std::optional<DeclarationProblem> checkKana(const std::string &kana, const std::string &key,
                                            const std::string &label)
{
    if (!kana.empty() && !isFullWidthKatakana(kana))
        return problem(key, label + "のフリガナは全角カタカナで入力してください。");
    return std::nullopt;
}

std::optional<DeclarationProblem> checkPerson(const Person &p, const std::string &where,
                                              const std::string &label, bool relative)
{
    if (auto pr = checkKana(p.Kana, where + ".Kana", label))
        return pr;
    if (auto pr = checkMyNo(p.MyNo, where + ".MyNo", label))
        return pr;
    // The spouse stops here: the abroad-reason and remittance rules below apply to relatives
    // alone.
    if (!relative)
        return std::nullopt;
    if (!p.Nonresident && p.nonresidentReason != NonresidentReason::None)
        return problem(where + ".NonresidentReason",
                       label + "の国外居住の理由は、非居住者の親族にだけ入力できます。");
    // A remittance is refused unless the reason is 送金, including for a relative with no reason at
    // all.
    if (p.Remittance > 0 && p.nonresidentReason != NonresidentReason::Remittance)
        return problem(where + ".Remittance",
                       label + "の送金額は、国外居住の理由が「送金」のときに入力します。");
    return std::nullopt;
}

} // namespace

std::string housingKindText(int kind)
{
    static constexpr std::array<const char *, kHousingKinds> texts = {
        "住",     "認",     "増",     "震",         "住(特)",     "認(特)",    "震(特)",
        "住(特特)", "認(特特)", "震(特特)", "住(特特特)", "認(特特特)", "震(特特特)"};
    // Kind 0 and anything past kHousingKinds give an empty text; kind 1 maps to texts[0].
    if (kind < 1 || kind > kHousingKinds)
        return {};
    return texts[static_cast<std::size_t>(kind - 1)];
}

std::optional<DeclarationProblem> checkDeclaration(const Declaration &d, int year)
{
    if (auto pr = checkKana(d.Kana, "Kana", "本人"))
        return pr;
    if (auto pr = checkMyNo(d.MyNo, "MyNo", "本人"))
        return pr;
    if (d.Previous.Left && d.Previous.Left->year != year)
        return problem("Previous.Left", "前職の退職年月日は" + std::to_string(year) +
                                            "年中の日付で入力してください。");
    if (d.Spouse)
        if (auto pr = checkPerson(*d.Spouse, "Spouse", "配偶者", false))
            return pr;
    if (d.insurance.NationalPension > d.insurance.Social)
        return problem("Insurance.NationalPension",
                       "国民年金保険料等は社会保険料（本人が支払った分）の内訳です。社会保険料より大き"
                       "い額は入力できません。");
    // Keys use the zero-based index and labels the one-based row: Relatives[1] is 親族の2行目.
    for (std::size_t i = 0; i < d.Relatives.size(); ++i)
        if (auto pr = checkPerson(d.Relatives[i], "Relatives[" + std::to_string(i) + "]",
                                  "親族の" + std::to_string(i + 1) + "行目", true))
            return pr;
    for (std::size_t i = 0; i < d.Housing.size(); ++i)
        if (d.Housing[i].Kind < 0 || d.Housing[i].Kind > kHousingKinds)
            return problem("Housing[" + std::to_string(i) + "].Kind",
                           "住宅借入金の" + std::to_string(i + 1) + "回目の区分は1から" +
                               std::to_string(kHousingKinds) + "の番号で入力してください（なければ空欄）。");
    return std::nullopt;
}

} // namespace orv::yearend
