#include "reports/model/ledgertable.h"

#include "core/calc/calc.h"
#include "core/records/payimage.h"
#include "core/util/numtext.h"
#include "core/util/sjis.h"

#include <cmath>
#include <cstdio>
#include <functional>

namespace orv::reports {

namespace {

struct AttendanceRow {
    const char *label; // empty: the free item, named by KintaiFre
    double TKintaiRec::*field;
};

const AttendanceRow kAttendance[16] = {
    {"所定労働日数", &TKintaiRec::SyoteiNissu},
    {"出勤日数", &TKintaiRec::SyukkinNissu},
    {"有休日数", &TKintaiRec::YukyuNissu},
    {"欠勤日数", &TKintaiRec::KekkinNissu},
    {"休日出勤日数", &TKintaiRec::KyusyutuNissu},
    {"特別休暇日数", &TKintaiRec::TokkyuNissu},
    {"所定労働時間", &TKintaiRec::SyoteiJikan},
    {"実働時間", &TKintaiRec::JitudoJikan},
    {"普通残業時間", &TKintaiRec::ZangyoJikan},
    {"深夜残業時間", &TKintaiRec::SinyaJikan},
    {"休日普通残業", &TKintaiRec::KyuZangyoJikan},
    {"休日深夜残業", &TKintaiRec::KyuSinyaJikan},
    {"遅刻早退回数", &TKintaiRec::ChisouKaisu},
    {"遅刻早退時間", &TKintaiRec::ChisouJikan},
    {"", &TKintaiRec::KintaiItem},
    {"有休残日数", &TKintaiRec::YukyuZan},
};

using AmountOf = std::function<std::int64_t(const TSikyuRec &, const TKoujoRec &, std::int64_t)>;

struct AmountRow {
    int number;
    const char *label;               // fixed label, or
    std::string TOption::*userLabel; // the user's name for the item
    LedgerSection section;
    int delFlag; // 1..15, 0: always written
    AmountOf of;
};

const std::vector<AmountRow> &amountRows()
{
    using S = LedgerSection;
    using O = TOption;
    auto s = [](std::int32_t TSikyuRec::*f) {
        return AmountOf([f](const TSikyuRec &p, const TKoujoRec &, std::int64_t) {
            return std::int64_t{p.*f};
        });
    };
    auto k = [](std::int32_t TKoujoRec::*f) {
        return AmountOf([f](const TSikyuRec &, const TKoujoRec &p, std::int64_t) {
            return std::int64_t{p.*f};
        });
    };
    auto sa = [](std::int32_t(TSikyuRec::*f)[3], int i) {
        return AmountOf([f, i](const TSikyuRec &p, const TKoujoRec &, std::int64_t) {
            return std::int64_t{(p.*f)[i]};
        });
    };
    auto ka = [](std::int32_t(TKoujoRec::*f)[3], int i) {
        return AmountOf([f, i](const TSikyuRec &, const TKoujoRec &p, std::int64_t) {
            return std::int64_t{(p.*f)[i]};
        });
    };
    static const std::vector<AmountRow> rows = {
        {18, "基本給", nullptr, S::Pay, 0, s(&TSikyuRec::Kihonkyu)},
        {19, "役職手当", nullptr, S::Pay, 0, s(&TSikyuRec::Yakuin)},
        {20, "家族手当", nullptr, S::Pay, 0, s(&TSikyuRec::Family)},
        {21, nullptr, &O::FixTeate1, S::Pay, 1, sa(&TSikyuRec::Teate, 0)},
        {22, nullptr, &O::FixTeate2, S::Pay, 2, sa(&TSikyuRec::Teate, 1)},
        {23, nullptr, &O::FixTeate3, S::Pay, 3, sa(&TSikyuRec::Teate, 2)},
        {24, "普通残業手当", nullptr, S::Pay, 0, s(&TSikyuRec::Zangyo)},
        {25, "深夜残業手当", nullptr, S::Pay, 0, s(&TSikyuRec::Sinya)},
        {26, "休日普通残業", nullptr, S::Pay, 0, s(&TSikyuRec::KyuZangyo)},
        {27, "休日深夜残業", nullptr, S::Pay, 0, s(&TSikyuRec::KyuSinya)},
        {28, "非課税通勤費", nullptr, S::Pay, 0, s(&TSikyuRec::Koutuhi0)},
        {29, "課税通勤費", nullptr, S::Pay, 0, s(&TSikyuRec::Koutuhi1)},
        {30, "欠勤控除", nullptr, S::Pay, 0, s(&TSikyuRec::Kekkin)},
        {31, "遅刻早退控除", nullptr, S::Pay, 0, s(&TSikyuRec::Chisou)},
        {32, nullptr, &O::VarTeate1, S::Pay, 4, sa(&TSikyuRec::Hendo, 0)},
        {33, nullptr, &O::VarTeate2, S::Pay, 5, sa(&TSikyuRec::Hendo, 1)},
        {34, nullptr, &O::VarTeate3, S::Pay, 6, sa(&TSikyuRec::Hendo, 2)},
        {35, "課税支給合計", nullptr, S::Pay, 0, s(&TSikyuRec::KazeiTotal)},
        {36, "支給項目合計", nullptr, S::PayTotal, 0, s(&TSikyuRec::SikyuTotal)},
        {37, "健康保険料", nullptr, S::Deduction, 0, k(&TKoujoRec::KenhoRyo)},
        {38, "介護保険料", nullptr, S::Deduction, 0, k(&TKoujoRec::KaigoRyo)},
        // Deducted from May 2026 on; a line of its own after the care premium.
        {39, "子ども・子育て支援金", nullptr, S::Deduction, 0, k(&TKoujoRec::SienRyo)},
        {40, "厚生年金保険", nullptr, S::Deduction, 0, k(&TKoujoRec::KoseiRyo)},
        {41, "厚生年金基金", nullptr, S::Deduction, 0, k(&TKoujoRec::Kakekin)},
        {42, "雇用保険料", nullptr, S::Deduction, 0, k(&TKoujoRec::KoyouRyo)},
        {43, "社会保険料計", nullptr, S::Deduction, 0, k(&TKoujoRec::SyahoTotal)},
        {44, "社保控除後計", nullptr, S::Deduction, 0, k(&TKoujoRec::SyahoGo)},
        {45, "所得税", nullptr, S::Deduction, 0, k(&TKoujoRec::Syotoku)},
        {46, "住民税", nullptr, S::Deduction, 0, k(&TKoujoRec::Juumin)},
        // The year-end settlement, written only where a run holds one (LedgerLine::onlyWhenUsed).
        {47, "年調過不足", nullptr, S::Deduction, 0, k(&TKoujoRec::NentyoKafusoku)},
        {48, nullptr, &O::FixKoujo1, S::Deduction, 7, ka(&TKoujoRec::Koujo, 0)},
        {49, nullptr, &O::FixKoujo2, S::Deduction, 8, ka(&TKoujoRec::Koujo, 1)},
        {50, nullptr, &O::FixKoujo3, S::Deduction, 9, ka(&TKoujoRec::Koujo, 2)},
        {51, nullptr, &O::VarKoujo1, S::Deduction, 10, ka(&TKoujoRec::HendoKoujo, 0)},
        {52, nullptr, &O::VarKoujo2, S::Deduction, 11, ka(&TKoujoRec::HendoKoujo, 1)},
        {53, nullptr, &O::VarKoujo3, S::Deduction, 12, ka(&TKoujoRec::HendoKoujo, 2)},
        {54, "控除項目合計", nullptr, S::DeductionTotal, 0, k(&TKoujoRec::KoujoTotal)},
        {55, "社保算定合計", nullptr, S::DeductionTotal, 0, k(&TKoujoRec::SyahoSantei)},
        // The other items are kept in the pay record, as the slip and the calculation read them.
        {56, nullptr, &O::Sonota1, S::Other, 13, sa(&TSikyuRec::Sonota, 0)},
        {57, nullptr, &O::Sonota2, S::Other, 14, sa(&TSikyuRec::Sonota, 1)},
        {58, nullptr, &O::Sonota3, S::Other, 15, sa(&TSikyuRec::Sonota, 2)},
        {59, "差引支給額", nullptr, S::Net, 0,
         [](const TSikyuRec &, const TKoujoRec &, std::int64_t net) { return net; }},
    };
    return rows;
}

// Sums of attendance values are rounded to what their format shows (the minute for h:mm, the
// hundredth otherwise), so that 0.1-steps add up to 16, not 16.000000000000004.
double roundedSum(double v, bool hours, int timeStyle)
{
    const double unit = hours && timeStyle == 1 ? 60.0 : 100.0;
    return std::round(v * unit) / unit;
}

} // namespace

LedgerCell LedgerCell::ofAmount(std::int64_t v)
{
    LedgerCell c;
    c.kind = CellKind::Amount;
    c.amount = v;
    return c;
}

LedgerCell LedgerCell::ofAttendance(double v, bool hours, int timeStyle)
{
    LedgerCell c;
    c.kind = CellKind::Attendance;
    c.value = std::isfinite(v) ? v : 0.0;
    c.hours = hours;
    if (hours) {
        c.text = FmtJikan(c.value, timeStyle);
    } else {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%6.2f", c.value);
        c.text = buf;
    }
    return c;
}

LedgerCell LedgerCell::ofText(std::string t, CellKind kind)
{
    LedgerCell c;
    c.kind = kind;
    c.text = std::move(t);
    return c;
}

LedgerFlags LedgerFlags::fromStrings(std::string_view daichoAdd, std::string_view daichoDel)
{
    LedgerFlags f;
    for (std::size_t i = 0; i < f.add.size() && i < daichoAdd.size(); ++i)
        f.add[i] = daichoAdd[i] == '1';
    for (std::size_t i = 0; i < f.del.size() && i < daichoDel.size(); ++i)
        f.del[i] = daichoDel[i] == '1';
    return f;
}

bool lineUsed(const std::array<LedgerCell, kLedgerColumns> &cells)
{
    for (const LedgerCell &c : cells)
        if (c.kind == CellKind::Amount && c.amount != 0)
            return true;
    return false;
}

std::vector<const LedgerLine *> LedgerTable::writtenLines() const
{
    std::vector<const LedgerLine *> out;
    for (const LedgerLine &l : lines)
        if (l.written && (!l.onlyWhenUsed || lineUsed(l.cells)))
            out.push_back(&l);
    return out;
}

const LedgerLine *LedgerTable::line(int number) const
{
    for (const LedgerLine &l : lines)
        if (l.number == number)
            return &l;
    return nullptr;
}

std::vector<LedgerLine> ledgerLines(const TOption &opt, const LedgerFlags &flags)
{
    std::vector<LedgerLine> out;
    for (int r = 0; r < 16; ++r) {
        LedgerLine l;
        l.number = r + 1;
        l.label = r == 14 ? (opt.KintaiFre.empty() ? std::string("勤怠項目") : opt.KintaiFre)
                          : std::string(kAttendance[r].label);
        l.section = LedgerSection::Attendance;
        l.written = flags.add[static_cast<std::size_t>(r)];
        l.hasTotal = r != 15;
        out.push_back(std::move(l));
    }
    LedgerLine date;
    date.number = kPayDateLine;
    date.label = "支給月日";
    date.section = LedgerSection::PayDate;
    date.written = flags.add[16];
    date.hasTotal = false;
    out.push_back(std::move(date));
    for (const AmountRow &r : amountRows()) {
        LedgerLine l;
        l.number = r.number;
        l.label = r.label ? std::string(r.label) : opt.*r.userLabel;
        l.section = r.section;
        l.bold = l.section == LedgerSection::PayTotal || l.section == LedgerSection::Net ||
                 l.section == LedgerSection::DeductionTotal;
        l.written = r.delFlag == 0 || !flags.del[static_cast<std::size_t>(r.delFlag - 1)];
        l.onlyWhenUsed = r.number == kSettlementLine;
        out.push_back(std::move(l));
    }
    return out;
}

std::int64_t ledgerAmount(int number, const TSikyuRec &pay, const TKoujoRec &deduction,
                          std::int64_t net)
{
    const std::vector<AmountRow> &rows = amountRows();
    if (number < kFirstAmountLine || number >= kFirstAmountLine + static_cast<int>(rows.size()))
        return 0;
    return rows[static_cast<std::size_t>(number - kFirstAmountLine)].of(pay, deduction, net);
}

double ledgerAttendance(int number, const TKintaiRec &attendance)
{
    if (number < 1 || number > 16)
        return 0;
    return attendance.*kAttendance[number - 1].field;
}

std::array<std::string, kLedgerColumns> ledgerHeadings(const TOption &opt)
{
    static const char *const months[12] = {"１月給与", "２月給与", "３月給与", "４月給与",
                                           "５月給与", "６月給与", "７月給与", "８月給与",
                                           "９月給与", "10月給与", "11月給与", "12月給与"};
    std::array<std::string, kLedgerColumns> h;
    for (int i = 0; i < 12; ++i)
        h[static_cast<std::size_t>(i)] = months[i];
    h[12] = opt.SyoyoName ? "夏季賞与" : "夏期賞与";
    h[13] = opt.SyoyoName ? "冬季賞与" : "冬期賞与";
    h[14] = opt.TokuSyoyo;
    h[15] = "合計";
    return h;
}

int slotByUniqueKey(const PayImage &img, std::string_view uniqueKey)
{
    const std::string_view key = trimView(uniqueKey);
    if (key.empty())
        return 0;
    for (int a = 1; a <= kSlots; ++a)
        if (trimView(img.Syain[static_cast<std::size_t>(a)].UniqueKey.view()) == key)
            return a;
    return 0;
}

LedgerTable buildLedger(const LedgerSource &src, std::string_view uniqueKey)
{
    const TOption &opt = src.opt;
    const THeadRec &head = src.payDateHead ? *src.payDateHead : src.year.head();
    LedgerTable t;
    t.headings = ledgerHeadings(opt);

    bool created[kPeriods] = {};
    int slots[kPeriods] = {};
    for (int p = 1; p <= kPeriods; ++p) {
        const PayImage *img = src.year.period(p);
        created[p - 1] = src.year.head().Sakusei[p - 1] && img;
        if (created[p - 1])
            slots[p - 1] = slotByUniqueKey(*img, uniqueKey);
        t.found = t.found || slots[p - 1] != 0;
    }

    // Attendance lines 1..16 and the pay date line 17.
    std::vector<LedgerLine> defs = ledgerLines(opt, src.flags);
    for (int r = 0; r < 16; ++r) {
        LedgerLine l = std::move(defs[static_cast<std::size_t>(r)]);
        const bool hours = IsJikanItem(l.label);
        double sum = 0;
        for (int p = 1; p <= 12; ++p) {
            if (!created[p - 1])
                continue;
            const PayImage &img = *src.year.period(p);
            const int a = slots[p - 1];
            const double v =
                a ? img.Kintai[static_cast<std::size_t>(a)].*kAttendance[r].field : 0.0;
            LedgerCell c = LedgerCell::ofAttendance(v, hours, opt.TimeStyle);
            sum += c.value;
            l.cells[static_cast<std::size_t>(p - 1)] = std::move(c);
        }
        if (l.hasTotal)
            l.cells[15] = LedgerCell::ofAttendance(roundedSum(sum, hours, opt.TimeStyle), hours,
                                                   opt.TimeStyle);
        t.lines.push_back(std::move(l));
    }

    {
        LedgerLine l = std::move(defs[16]);
        for (int p = 1; p <= kPeriods; ++p) {
            const int m = head.PrnSikyuM[p - 1], d = head.PrnSikyuD[p - 1];
            if (m == 0 || d == 0)
                continue;
            char buf[32];
            std::snprintf(buf, sizeof buf, " %2d/%2d", m, d);
            l.cells[static_cast<std::size_t>(p - 1)] = LedgerCell::ofText(buf, CellKind::PayDate);
        }
        t.lines.push_back(std::move(l));
    }

    // Amount lines: zeros where the employee has no slot in a created period.
    static const TSikyuRec zeroPay = [] {
        TSikyuRec r;
        clearRecord(r);
        return r;
    }();
    static const TKoujoRec zeroDeduction = [] {
        TKoujoRec r;
        clearRecord(r);
        return r;
    }();
    const std::vector<AmountRow> &rows = amountRows();
    std::vector<LedgerLine> amountLines(
        std::make_move_iterator(defs.begin() + kFirstAmountLine - 1),
        std::make_move_iterator(defs.end()));
    std::vector<std::int64_t> sums(rows.size(), 0);
    const std::size_t firstAmount = t.lines.size();
    for (LedgerLine &l : amountLines)
        t.lines.push_back(std::move(l));
    for (int p = 1; p <= kPeriods; ++p) {
        if (!created[p - 1])
            continue;
        const PayImage &img = *src.year.period(p);
        const int a = slots[p - 1];
        const auto ua = static_cast<std::size_t>(a);
        const SlipItems &items = p > 12 ? src.bonusItems : src.salaryItems;
        const TSikyuRec &pay = a ? img.Sikyu[ua] : zeroPay;
        const TKoujoRec &deduction = a ? img.Koujo[ua] : zeroDeduction;
        const std::int64_t net = a ? SasihikiSikyu(img, a, items) : 0;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const std::int64_t x = rows[i].of(pay, deduction, net);
            sums[i] += x;
            t.lines[firstAmount + i].cells[static_cast<std::size_t>(p - 1)] =
                LedgerCell::ofAmount(x);
        }
    }
    for (std::size_t i = 0; i < rows.size(); ++i)
        t.lines[firstAmount + i].cells[15] = LedgerCell::ofAmount(sums[i]);
    return t;
}

} // namespace orv::reports
