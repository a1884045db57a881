#include "reports/model/slipfields.h"

#include <array>
#include <cmath>

namespace orv::reports {
namespace {

struct Named {
    std::string_view name;
    int item; // pay or deduction item number (payItem / deductItem)
};

// Fixed names of the pay column (item numbers of TSikyuRec).
constexpr Named kPayNames[] = {
    {"基本給", 1},        {"日給計", 1},        {"時給計", 1},        {"賞与", 1},
    {"役員報酬", 2},      {"役職手当", 2},      {"家族手当", 3},      {"普通残業手当", 7},
    {"深夜残業手当", 8},  {"休日普通残業", 9},  {"休日深夜残業", 10}, {"非課税通勤費", 11},
    {"課税通勤費", 12},   {"欠勤控除", 16},     {"遅刻早退控除", 17}, {"課税支給合計", 18},
};

// Fixed names of the deduction column (item numbers of TKoujoRec).
constexpr Named kDeductionNames[] = {
    {"健康保険料", 1},   {"厚生年金保険", 2}, {"厚生年金基金", 3}, {"雇用保険料", 4},
    {"介護保険料", 5},   {"社会保険料計", 6}, {"社保控除後計", 7}, {"所得税", 8},
    {"住民税", 9},       {"子ども・子育て支援金", 22}, {"年調過不足", 23},
};

struct UserNamed {
    std::string_view key;           // placeholder key
    std::string TOption::*name;     // the user's present name
    int item;
};

const UserNamed kPayUser[] = {
    {"F固定手当１", &TOption::FixTeate1, 4}, {"F固定手当２", &TOption::FixTeate2, 5},
    {"F固定手当３", &TOption::FixTeate3, 6}, {"V変動手当１", &TOption::VarTeate1, 13},
    {"V変動手当２", &TOption::VarTeate2, 14}, {"V変動手当３", &TOption::VarTeate3, 15},
};
const UserNamed kDeductionUser[] = {
    {"F固定控除１", &TOption::FixKoujo1, 10}, {"F固定控除２", &TOption::FixKoujo2, 11},
    {"F固定控除３", &TOption::FixKoujo3, 12}, {"V変動控除１", &TOption::VarKoujo1, 13},
    {"V変動控除２", &TOption::VarKoujo2, 14}, {"V変動控除３", &TOption::VarKoujo3, 15},
};
const UserNamed kOtherUser[] = {
    {"Vその他１", &TOption::Sonota1, 20},
    {"Vその他２", &TOption::Sonota2, 21},
    {"Vその他３", &TOption::Sonota3, 22},
};

constexpr std::string_view kKintaiFreeKey = "V勤怠項目";

// Attendance fields by name, in the record's order.
constexpr std::array<std::string_view, 15> kKintaiNames = {
    "所定労働日数", "出勤日数",     "有休日数",     "欠勤日数",     "休日出勤日数",
    "特別休暇日数", "所定労働時間", "実働時間",     "普通残業時間", "深夜残業時間",
    "休日普通残業", "休日深夜残業", "遅刻早退回数", "遅刻早退時間", "有休残日数",
};
constexpr double TKintaiRec::*kKintaiFields[15] = {
    &TKintaiRec::SyoteiNissu,    &TKintaiRec::SyukkinNissu, &TKintaiRec::YukyuNissu,
    &TKintaiRec::KekkinNissu,    &TKintaiRec::KyusyutuNissu, &TKintaiRec::TokkyuNissu,
    &TKintaiRec::SyoteiJikan,    &TKintaiRec::JitudoJikan,  &TKintaiRec::ZangyoJikan,
    &TKintaiRec::SinyaJikan,     &TKintaiRec::KyuZangyoJikan, &TKintaiRec::KyuSinyaJikan,
    &TKintaiRec::ChisouKaisu,    &TKintaiRec::ChisouJikan,  &TKintaiRec::YukyuZan,
};

// The item number of a key: placeholder first (a user may give an allowance a fixed item's
// name), then the fixed names, then the user's present names; 0 when nothing matches.
template <std::size_t F, std::size_t U>
int itemOf(const TOption &opt, std::string_view key, const Named (&fixed)[F],
           const UserNamed (&user)[U])
{
    for (const UserNamed &u : user)
        if (key == u.key)
            return u.item;
    const std::string name = slipItemName(opt, key);
    if (name.empty())
        return 0;
    for (const Named &n : fixed)
        if (name == n.name)
            return n.item;
    for (const UserNamed &u : user)
        if (!(opt.*(u.name)).empty() && name == opt.*(u.name))
            return u.item;
    return 0;
}

const Named kNoFixed[] = {{"", 0}};

} // namespace

std::string slipItemName(const TOption &opt, std::string_view key)
{
    std::string shown = ItemName(opt, key);
    return shown.size() <= 1 ? std::string() : shown.substr(1);
}

double attendanceValue(const TOption &opt, std::string_view key, const TKintaiRec &k)
{
    if (key == kKintaiFreeKey)
        return k.KintaiItem;
    const std::string name = slipItemName(opt, key);
    for (std::size_t i = 0; i < kKintaiNames.size(); ++i)
        if (name == kKintaiNames[i])
            return k.*kKintaiFields[i];
    if (!name.empty() && name == opt.KintaiFre)
        return k.KintaiItem;
    return 0;
}

std::int32_t payValue(const TOption &opt, std::string_view key, const TSikyuRec &s)
{
    int item = itemOf(opt, key, kPayNames, kPayUser);
    return item ? payItem(s, item) : 0;
}

std::int32_t deductionValue(const TOption &opt, std::string_view key, const TKoujoRec &k)
{
    int item = itemOf(opt, key, kDeductionNames, kDeductionUser);
    return item ? deductItem(k, item) : 0;
}

std::int32_t otherValue(const TOption &opt, std::string_view key, const TSikyuRec &s)
{
    int item = itemOf(opt, key, kNoFixed, kOtherUser);
    return item ? payItem(s, item) : 0;
}

} // namespace orv::reports
