#include "reports/model/employeelist.h"

#include "core/calc/commuting.h"
#include "core/util/numtext.h"
#include "core/util/sjis.h"

#include <algorithm>
#include <cstdio>

namespace orv::reports {
namespace {

constexpr const char *kNotJoined = "     －";

std::string amount(std::int32_t v) { return FmtKingaku(9, static_cast<double>(v)); }

std::string payForm(const TSyainRec &r)
{
    static const char *const forms[] = {"月給", "日給", "時間給"};
    std::string s = r.Keitai >= 1 && r.Keitai <= 3 ? forms[r.Keitai - 1] : "";
    if (r.Genkin)
        s += "(現金)";
    return s;
}

// The employee editor's texts for 1 and 2; the other units the calculation knows (3..11, paid in
// some months only) by the calculation's names.
std::string payUnit(std::int32_t sikUnit)
{
    switch (sikUnit) {
    case 1:
        return "1日毎";
    case 2:
        return "毎月";
    default:
        return std::string(CommutingUnitName(sikUnit));
    }
}

std::string retirementDate(const PayImage &img, int slot)
{
    if (!IsRetired(img, slot))
        return {};
    const std::string ymd =
        sjisToUtf8(trimView(img.Syain[static_cast<std::size_t>(slot)].TaiYMD.view()));
    auto part = [&](std::size_t at) { return at < ymd.size() ? ymd.substr(at, 2) : std::string(); };
    char buf[64];
    std::snprintf(buf, sizeof buf, "  %2s/%2s/%2s", part(0).c_str(), part(2).c_str(),
                  part(4).c_str());
    return buf;
}

EmployeeColumn column(const PayImage &img, int slot)
{
    const TSyainRec &r = img.Syain[static_cast<std::size_t>(slot)];
    EmployeeColumn c;
    c.slot = slot;
    auto &v = c.cells;
    v[0] = sjisToUtf8(r.Simei.view());
    v[1] = sjisToUtf8(r.Busyo.view());
    v[2] = KubunText(r);
    v[3] = payForm(r);
    v[4] = r.Zeigaku != 0 ? "乙欄" : "甲欄";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%2d人 / %2d人", r.Fuyou, r.Sinzoku);
    v[5] = buf;
    v[6] = amount(r.Chingin1);
    v[7] = amount(r.Chingin2);
    v[8] = amount(r.Chingin3);
    v[9] = amount(r.Chingin4);
    v[10] = amount(r.Chingin5);
    v[11] = amount(r.Koutuhi0);
    v[12] = amount(r.Koutuhi1);
    v[13] = payUnit(r.SikUnit);
    v[14] = amount(r.Juumin6);
    v[15] = amount(r.Juumin);
    v[16] = amount(r.Yakuin);
    v[17] = amount(r.Family);
    for (int i = 0; i < 3; ++i) {
        v[static_cast<std::size_t>(18 + i)] = amount(r.Teate[i]);
        v[static_cast<std::size_t>(21 + i)] = amount(r.Koujo[i]);
    }
    v[24] = r.Koyou ? "     ○" : kNotJoined;
    v[25] = r.Kenkou ? amount(r.KenhoRyo) : kNotJoined;
    v[26] = r.Kaigo ? amount(r.KaigoRyo) : kNotJoined;
    v[27] = r.NenHoken ? amount(r.KoseiRyo) : kNotJoined;
    v[28] = r.NenKikin ? amount(r.Kakekin) : kNotJoined;
    v[29] = retirementDate(img, slot);
    for (const std::string &piece : mailPieces(r.MailAdrs.view()))
        c.mail.push_back(sjisToUtf8(piece));
    return c;
}

} // namespace

int EmployeeList::pageCount() const
{
    const int n = static_cast<int>(columns.size());
    return std::max(1, (n + kEmployeesPerSheet - 1) / kEmployeesPerSheet);
}

std::vector<const EmployeeColumn *> EmployeeList::sheet(int page) const
{
    std::vector<const EmployeeColumn *> out;
    const std::size_t first = static_cast<std::size_t>(std::max(0, page - 1)) * kEmployeesPerSheet;
    for (std::size_t i = first; i < columns.size() && i < first + kEmployeesPerSheet; ++i)
        out.push_back(&columns[i]);
    return out;
}

bool isEmployeeTextRow(int row) { return row <= 6 || row == 14 || row == kMailRow; }

std::vector<int> defaultListOrder(const PayImage &img)
{
    std::vector<int> slots;
    bool bySeqNo = false;
    for (int i = 1; i <= kSlots; ++i) {
        if (!SlotInUse(img, i))
            continue;
        slots.push_back(i);
        bySeqNo = bySeqNo || img.Syain[static_cast<std::size_t>(i)].SeqNo > 0;
    }
    if (bySeqNo) {
        auto seq = [&](int i) {
            const int n = img.Syain[static_cast<std::size_t>(i)].SeqNo;
            return n == 0 ? 0x10000 : n;
        };
        std::stable_sort(slots.begin(), slots.end(), [&](int a, int b) { return seq(a) < seq(b); });
    }
    return slots;
}

EmployeeList buildEmployeeList(const PayImage &img, const TOption &opt,
                               const std::vector<int> &order)
{
    EmployeeList list;
    list.labels = {"氏　　名",       "部　　署",       "社員区分",       "支給形態",
                   "税額表  ",       "扶養人数",       "基本給  ",       "残業手当(普通)",
                   "残業手当(深夜)", "休日残業(普通)", "休日残業(深夜)", "交通費(非課税)",
                   "交通費(課税)",   "　支給単位  ",   "住民税(６月)",   "住民税(以外)",
                   "役職手当  ",     "家族手当  ",     opt.FixTeate1,    opt.FixTeate2,
                   opt.FixTeate3,    opt.FixKoujo1,    opt.FixKoujo2,    opt.FixKoujo3,
                   "雇用保険対象",   "健康保険料",     "介護保険料",     "厚生年金保険料",
                   "厚生年金掛け金", "退職年月日",     "メールアドレス"};
    std::array<bool, kSlots + 1> seen{};
    for (int slot : order) {
        if (slot < 1 || slot > kSlots || !SlotInUse(img, slot) ||
            seen[static_cast<std::size_t>(slot)])
            continue;
        seen[static_cast<std::size_t>(slot)] = true;
        list.columns.push_back(column(img, slot));
    }
    return list;
}

std::vector<std::string> mailPieces(std::string_view sjisAddress)
{
    std::vector<std::string> pieces;
    std::string_view rest = sjisAddress;
    while (!rest.empty() && pieces.size() < 3) {
        std::string piece = CutBytes(rest, kMailPieceBytes);
        if (piece.empty()) // a lone lead byte at the end
            break;
        rest.remove_prefix(piece.size());
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

} // namespace orv::reports
