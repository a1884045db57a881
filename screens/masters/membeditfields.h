#pragma once

// The employee editor's class list and numeric fields, shared by the parts of TfmMembEdit.

#include "core/util/numtext.h"
#include "screens/masters/masterfields.h"

#include <QString>

#include <cstdint>
#include <cstdio>

namespace orv::membedit {

inline const char *const kKubunList[] = {"", "役員", "一般社員", "臨時社員", "パート", "アルバイト"};

// The numeric fields: field name, caption, kind.
enum class NumKind { Amount, Premium, Count };
struct NumField {
    const char *field;
    const char *caption;
    NumKind kind;
};
inline constexpr NumField kNumFields[] = {
    {"Fuyou", "扶養人数", NumKind::Count},
    {"Sinzoku", "扶養親族等の数", NumKind::Count},
    {"Chingin1", "基本給", NumKind::Amount},
    {"Yakuin", "役職手当", NumKind::Amount},
    {"Family", "家族手当", NumKind::Amount},
    {"Chingin2", "残業手当(普通)", NumKind::Amount},
    {"Chingin3", "残業手当(深夜)", NumKind::Amount},
    {"Chingin4", "休日残業(普通)", NumKind::Amount},
    {"Chingin5", "休日残業(深夜)", NumKind::Amount},
    {"Koutuhi0", "交通費(非課税)", NumKind::Amount},
    {"Koutuhi1", "交通費(課税)", NumKind::Amount},
    {"Yukyu", "有休時支給額", NumKind::Amount},
    {"Juumin6", "住民税(6月)", NumKind::Amount},
    {"Juumin", "住民税(以外)", NumKind::Amount},
    {"Teate1", "", NumKind::Amount},
    {"Teate2", "", NumKind::Amount},
    {"Teate3", "", NumKind::Amount},
    {"Koujo1", "", NumKind::Amount},
    {"Koujo2", "", NumKind::Amount},
    {"Koujo3", "", NumKind::Amount},
    {"Kekkin", "欠勤控除額", NumKind::Amount},
    {"Chisou", "遅早控除額", NumKind::Amount},
    {"KenhoRyo", "保険料", NumKind::Premium},
    {"SienRyo", "子ども・子育て支援金", NumKind::Premium},
    {"KaigoRyo", "保険料", NumKind::Premium},
    {"KoseiRyo", "保険料", NumKind::Premium},
    {"Kakekin", "掛け金", NumKind::Premium},
};

// Largest value a field takes: 7 digits for amounts, 6 for premiums, 2 for counts.
inline std::int32_t maxOf(NumKind k) { return k == NumKind::Amount ? 9999999 : k == NumKind::Premium ? 999999 : 99; }

inline QString fmtNum(NumKind k, std::int32_t v)
{
    if (k == NumKind::Count) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%2d", v);
        return QString::fromLatin1(buf).trimmed();
    }
    return qs(FmtKingaku(k == NumKind::Amount ? 9 : 7, v)).trimmed();
}

} // namespace orv::membedit
