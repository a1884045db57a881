/*
 * Holds the default item names and per-form use flags of the salary and bonus slips. defaults
 * fills each TEditItems list from those tables, puts the levy item into the deduction list, then
 * calls derive. derive builds the per-form name arrays, showing unused items with kBlankItem. The
 * placement functions insert a required deduction into a blank slot and shift the items in between
 * down one, so derive must run again after any of them.
 */
#include "core/options/slipitems.h"

namespace orv {
namespace {

using SV = std::string_view;

// Each name starts with a one-character F or V prefix, which wageItemsOf skips when matching
// names.
constexpr std::array<SV, kKintaiCount> kKintai = {
    "F所定労働日数", "V出勤日数",     "V有休日数",     "V欠勤日数",
    "V休日出勤日数", "V特別休暇日数", "F所定労働時間", "V実働時間",
    "V普通残業時間", "V深夜残業時間", "V休日普通残業", "V休日深夜残業",
    "V遅刻早退回数", "V遅刻早退時間", "V勤怠項目",     "V有休残日数",
};

constexpr std::array<SV, kSikyuCount> kSikyuKyuyo = {
    "F基本給",       "F役職手当",     "F家族手当",     "F固定手当１",   "F固定手当２",
    "F固定手当３",   "F普通残業手当", "F深夜残業手当", "F休日普通残業", "F休日深夜残業",
    "F非課税通勤費", "F課税通勤費",   "F欠勤控除",     "F遅刻早退控除", "V変動手当１",
    "V変動手当２",   "V変動手当３",   "F課税支給合計",
};

constexpr std::array<SV, kSikyuCount> kSikyuSyoyo = {
    "V賞与",       "V役員報酬",   "F",           "F固定手当１", "F固定手当２", "F固定手当３",
    "F",           "V変動手当１", "V変動手当２", "V変動手当３", "F",           "F課税支給合計",
    "F",           "F",           "F",           "F",           "F",           "F",
};

constexpr std::array<SV, kKoujoCount> kKoujoKyuyo = {
    "F健康保険料", "F介護保険料", "F厚生年金保険", "F厚生年金基金", "F雇用保険料", "F社会保険料計",
    "F社保控除後計", "F",         "F所得税",       "F住民税",       "F固定控除１", "F固定控除２",
    "F固定控除３", "F",           "V変動控除１",   "V変動控除２",   "V変動控除３", "F",
};

// As the salary list, without resident tax.
constexpr std::array<SV, kKoujoCount> kKoujoSyoyo = {
    "F健康保険料", "F介護保険料", "F厚生年金保険", "F厚生年金基金", "F雇用保険料", "F社会保険料計",
    "F社保控除後計", "F",         "F所得税",       "F",             "F固定控除１", "F固定控除２",
    "F固定控除３", "F",           "V変動控除１",   "V変動控除２",   "V変動控除３", "F",
};

constexpr std::array<SV, kSonotaCount> kSonota = {"Vその他１", "Vその他２", "Vその他３"};

// One string per pay form 1 to 3: character k set to '1' turns item k on for that form.
constexpr SV kKintaiFlags[3] = {"1111011111101111", "0110010100001111", "0110010100000011"};
constexpr SV kSikyuFlagsKyuyo[3] = {"111000111011110001", "111000000011010001",
                                    "111000000011000001"};
// Bonus items and deductions use one flag string for every form.
constexpr SV kSikyuFlagsSyoyo = "111000100011111111";
constexpr SV kKoujoFlags = "111111111100010001";
constexpr SV kSonotaFlags = "000";

// Pay forms outside 1 to 3 fall back to the nearest one, so 0 gives index 0 and 5 gives index 2.
int formIndex(int form) { return form < 1 ? 0 : form > 3 ? 2 : form - 1; }

template <std::size_t N>
void fillList(std::array<TEditItems, N> &list, const std::array<SV, N> &names, SV flags[3])
{
    for (std::size_t k = 0; k < N; ++k) {
        list[k].Name = std::string(names[k]);
        for (int f = 0; f < 3; ++f)
            list[k].Use[f] = k < flags[f].size() && flags[f][k] == '1';
    }
}

template <std::size_t N>
void deriveNames(const std::array<TEditItems, N> &list, SlipItems::Names<N> &names)
{
    // Row 0 of the name arrays is never used for a pay form and is blank throughout; rows 1 to 3
    // follow each item's Use flag for that form.
    for (std::size_t k = 0; k < N; ++k)
        names[0][k] = std::string(kBlankItem);
    for (int f = 1; f <= 3; ++f) {
        for (std::size_t k = 0; k < N; ++k)
            names[f][k] = list[k].Use[f - 1] ? list[k].Name : std::string(kBlankItem);
    }
}

} // namespace

const std::array<SV, kKintaiCount> &DefaultKintaiNames() { return kKintai; }

const std::array<SV, kSikyuCount> &DefaultSikyuNames(SlipKind kind)
{
    return kind == SlipKind::Kyuyo ? kSikyuKyuyo : kSikyuSyoyo;
}

const std::array<SV, kKoujoCount> &DefaultKoujoNames(SlipKind kind)
{
    return kind == SlipKind::Kyuyo ? kKoujoKyuyo : kKoujoSyoyo;
}

const std::array<SV, kSonotaCount> &DefaultSonotaNames() { return kSonota; }

SV DefaultKintaiFlags(int form) { return kKintaiFlags[formIndex(form)]; }

SV DefaultSikyuFlags(SlipKind kind, int form)
{
    return kind == SlipKind::Kyuyo ? kSikyuFlagsKyuyo[formIndex(form)] : kSikyuFlagsSyoyo;
}

SV DefaultKoujoFlags(SlipKind, int) { return kKoujoFlags; }

SV DefaultSonotaFlags(int) { return kSonotaFlags; }

bool placeSienItem(std::array<TEditItems, kKoujoCount> &list)
{
    auto named = [&](std::string_view n) {
        for (std::size_t k = 0; k < list.size(); ++k)
            if (list[k].Name == n)
                return static_cast<int>(k);
        return -1;
    };
    // Returns false, changing nothing, when the item is already in the list or no slot is blank.
    if (named(kSienItem) >= 0)
        return false;
    auto freeFrom = [&](std::size_t from) {
        for (std::size_t k = from; k < list.size(); ++k)
            if (list[k].Name == kBlankItem)
                return static_cast<int>(k);
        return -1;
    };
    // The item goes after 介護保険料, else after 健康保険料, else at slot 0 when neither is named.
    int after = named("F介護保険料");
    if (after < 0)
        after = named("F健康保険料");
    int at = after + 1;
    int blank = freeFrom(static_cast<std::size_t>(at));
    // With no blank slot from the wanted position on, the first blank slot anywhere is used in
    // place, with no shifting.
    if (blank < 0) {
        blank = freeFrom(0);
        at = blank;
    }
    if (blank < 0)
        return false;
    // Items from at to blank − 1 move down one into the blank slot: with at 2 and blank 7, items 2
    // to 6 move to 3 to 7.
    for (int k = blank; k > at; --k)
        list[k] = list[k - 1];
    list[at] = TEditItems{std::string(kSienItem), {true, true, true}};
    return true;
}

Placement placeNentyoItem(std::array<TEditItems, kKoujoCount> &list)
{
    // An existing item with all three forms on gives Present; one with any form off has them all
    // turned on and gives Placed, staying where it is.
    for (TEditItems &item : list)
        if (item.Name == kNentyoItem) {
            if (item.Use == std::array<bool, 3>{true, true, true})
                return Placement::Present;
            item.Use = {true, true, true};
            return Placement::Placed;
        }
    int after = -1;
    // The last 所得税 item is used as the anchor; with none, the item goes at slot 0 or the first
    // blank slot.
    for (std::size_t k = 0; k < list.size(); ++k)
        if (list[k].Name == "F所得税")
            after = static_cast<int>(k);
    auto freeFrom = [&](std::size_t from) {
        for (std::size_t k = from; k < list.size(); ++k)
            if (list[k].Name == kBlankItem)
                return static_cast<int>(k);
        return -1;
    };
    int at = after + 1;
    int blank = freeFrom(static_cast<std::size_t>(at));
    if (blank < 0) {
        blank = freeFrom(0);
        at = blank;
    }
    if (blank < 0)
        return Placement::NoRoom;
    for (int k = blank; k > at; --k)
        list[k] = list[k - 1];
    list[at] = TEditItems{std::string(kNentyoItem), {true, true, true}};
    return Placement::Placed;
}

void SlipItems::derive()
{
    deriveNames(KintaiItems, KintaiNames);
    deriveNames(SikyuItems, SikyuNames);
    deriveNames(KoujoItems, KoujoNames);
    deriveNames(SonotaItems, SonotaNames);
}

SlipItems SlipItems::defaults(SlipKind kind)
{
    SlipItems s;
    s.kind = kind;
    SV kintai[3], sikyu[3], koujo[3], sonota[3];
    for (int f = 1; f <= 3; ++f) {
        kintai[f - 1] = DefaultKintaiFlags(f);
        sikyu[f - 1] = DefaultSikyuFlags(kind, f);
        koujo[f - 1] = DefaultKoujoFlags(kind, f);
        sonota[f - 1] = DefaultSonotaFlags(f);
    }
    if (kind == SlipKind::Kyuyo) {
        fillList(s.KintaiItems, kKintai, kintai);
    } else {
        // Bonus slips have no attendance items: every slot is blank and used by no form.
        for (auto &item : s.KintaiItems)
            item = TEditItems{std::string(kBlankItem), {}};
    }
    fillList(s.SikyuItems, DefaultSikyuNames(kind), sikyu);
    fillList(s.KoujoItems, DefaultKoujoNames(kind), koujo);
    // The result is ignored, so the levy is placed whenever the deduction list has room.
    placeSienItem(s.KoujoItems);
    fillList(s.SonotaItems, kSonota, sonota);
    s.derive();
    return s;
}

} // namespace orv
