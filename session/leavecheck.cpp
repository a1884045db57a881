/*
 * Finds the employees whose saved premiums no longer agree with the leave records, and words the
 * notices about them. savedLeaveMismatches rereads the open period from the file, recomputes a
 * copy with the session's current calculation context, and compares the premiums of each used
 * slot. tellLeaveMismatches passes a non-empty result to the session's prompter. The text
 * functions build the long notice and the short status note from the same list.
 */
#include "session/leavecheck.h"

#include "core/calc/calc.h"
#include "core/util/sjis.h"
#include "core/yearfile/yearfile.h"
#include "session/session.h"

#include <cstring>
#include <memory>

namespace orv {
namespace {

std::int64_t premiums(const TKoujoRec &k)
{
    // The sum starts from a 64-bit value, so the four premium fields are added in 64 bits.
    return std::int64_t{k.KenhoRyo} + k.KoseiRyo + k.KaigoRyo + k.SienRyo;
}

} // namespace

std::vector<LeaveMismatch> savedLeaveMismatches(const Session &s)
{
    std::vector<LeaveMismatch> out;
    // Nothing is compared without an open image or a file name, or in a read-only session.
    if (!s.img || s.curFile.empty() || s.readOnly())
        return out;
    const int k = s.img->KikanNo;
    THeadRec head;
    // A period outside 1..kPeriods, or one whose Sakusei flag is not set in the file's head, has
    // no saved block to compare.
    if (k < 1 || k > kPeriods || !readYearHead(s.curFile, head) || !head.Sakusei[k - 1])
        return out;
    auto saved = std::make_unique<PayImage>();
    if (!OpenPeriod(s.curFile, k, *saved))
        return out;
    auto now = std::make_unique<PayImage>(*saved);
    const CalcContext ctx = s.calcContext();
    // With calculation stopped, there are no recomputed figures to compare against, so nothing is
    // reported.
    if (ctx.keisanStop)
        return out;
    ZenKeisan(*now, ctx);
    for (int a = 1; a <= kSlots; ++a) {
        if (!SlotInUse(*saved, a))
            continue;
        const auto ex = premiumExemption(*saved, a, s.fileYear(), &s.companyData);
        const std::int64_t before = premiums(saved->Koujo[a]);
        const std::int64_t after = premiums(now->Koujo[a]);
        // The pay as saved is what the calculation gives now: the run was computed with these
        // inputs, so premiums that differ come from the leaves (a run saved without being
        // computed is not one the leaves changed).
        if (std::memcmp(&saved->Sikyu[a], &now->Sikyu[a], sizeof(TSikyuRec)) != 0)
            continue;
        // Exempt now means an exemption applies, premiums were saved and the recalculation gives
        // zero. No longer means no exemption, nothing was saved and the recalculation gives
        // premiums. Any other difference is not reported.
        const bool nowExempt = ex && before != 0 && after == 0;
        const bool noLonger = !ex && before == 0 && after != 0;
        if (!nowExempt && !noLonger)
            continue;
        out.push_back({a, trim(sjisToUtf8(saved->Syain[a].Simei.view())), nowExempt,
                       ex ? ex->text() : std::string()});
    }
    return out;
}

std::vector<LeaveMismatch> tellLeaveMismatches(Session &s)
{
    std::vector<LeaveMismatch> list = savedLeaveMismatches(s);
    if (!list.empty())
        s.ask().information(leaveMismatchNotice(list, s.closed()));
    return list;
}

std::string leaveMismatchLines(const std::vector<LeaveMismatch> &list)
{
    std::string text;
    for (const LeaveMismatch &m : list)
        text += (text.empty() ? "" : "\r") + std::string("　【") + m.name + "】 " +
                (m.exemptNow ? m.detail + ": 保険料を免除" : "休業による免除の対象ではなくなりました: 保険料を控除");
    return text;
}

std::string leaveMismatchNotice(const std::vector<LeaveMismatch> &list, bool closed)
{
    if (list.empty())
        return "";
    // Parts are joined by "\r", which noticeText turns into indented lines on the command line.
    std::string text = "保存済みのこの期間の保険料が、休業（産前産後休業・育児休業等）の登録と合っていません。\r" +
                       leaveMismatchLines(list) + "\r";
    if (closed)
        text += "締め済みの期間のため、保存済みのまま変更しません（締めを解除すると、開いたときに再計算されます）。";
    else
        text += "今の登録で再計算しました。保存すると保存済みのデータが置き換わります（保存しなければ変わりません）。";
    return text;
}

std::string leaveMismatchNote(const std::vector<LeaveMismatch> &list, bool closed)
{
    if (list.empty())
        return "";
    std::string names;
    for (const LeaveMismatch &m : list)
        names += (names.empty() ? "" : "、") + m.name;
    return "休業の登録と保存済みの保険料が違う社員: " + names +
           (closed ? "（締め済みのため保存済みのまま）" : "（再計算済み・未保存）");
}

} // namespace orv
