/*
 * Derives the standard monthly pay decisions: the 随時改定 candidates, the yearly 定時決定 and a bonus
 * report. PayHistory is built first from the saved periods of several year files. It groups each
 * slot's amount, payment base days and master under the employee's UniqueKey, in pay-month order.
 * getsuhenCandidates and santeiDetermination read that history through DeterminationInput,
 * together with the grade table, the office and each employee's InsuredInfo. GradeScale maps
 * amounts and table rows onto health or pension grades, with virtual grades beyond either end.
 * santeiDetermination calls getsuhenCandidates to exclude employees revised from July to
 * September; bonusReport reads one saved bonus period on its own.
 */
#include "core/insurance/determination.h"

#include "core/calc/calc.h"
#include "core/util/fileio.h"
#include "core/util/sjis.h"
#include "core/yearfile/yearfile.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace orv {
namespace {

// Counts someone as insured when either the health or the pension flag is set.
bool insured(const TSyainRec &m) { return m.Kenkou || m.NenHoken; }

// The fixed pay of a master: what a 随時改定 watches.
struct FixedPay {
    // Equality compares the pay form and each of the eight amounts, so moving money between two
    // items counts as a change even when the sum stays the same.
    int keitai = 0;
    std::int64_t amounts[8] = {};
    bool operator==(const FixedPay &) const = default;
    std::int64_t sum() const
    {
        std::int64_t s = 0;
        for (std::int64_t a : amounts)
            s += a;
        return s;
    }
};

FixedPay fixedPay(const TSyainRec &m)
{
    FixedPay f;
    f.keitai = m.Keitai;
    const std::int32_t v[8] = {m.Chingin1, m.Yakuin,   m.Family,   m.Teate[0],
                               m.Teate[1], m.Teate[2], m.Koutuhi0, m.Koutuhi1};
    std::copy(std::begin(v), std::end(v), f.amounts);
    return f;
}

// +1 raise, -1 cut, 0 a change of pay form or changes that cancel out.
int changeDirection(const TSyainRec &before, const TSyainRec &after)
{
    // A change of Keitai gives 0 whatever the amounts; otherwise only the sums decide. For
    // example, 200,000 + 10,000 becoming 205,000 + 10,000 gives +1.
    const FixedPay a = fixedPay(before), b = fixedPay(after);
    if (a.keitai != b.keitai)
        return 0;
    return b.sum() > a.sum() ? 1 : (b.sum() < a.sum() ? -1 : 0);
}

int sign(int v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

std::string ymText(const YearMonth &m) { return formatYearMonth(m); }

// The first payment of a run with the same grade, ending at payment i: when the grade in
// force began (its premium month), or nullopt when the history starts with it.
std::optional<YearMonth> gradeSince(const std::vector<Payment> &p, std::size_t i)
{
    // Example: grades 20, 20, 22, 22 paid January to April. From i = 3 the walk stops at j = 2
    // (March) and returns February, the month before the first payment of grade 22.
    const int g = p[i].master->KenhoTokyu;
    std::size_t j = i;
    while (j > 0 && p[j - 1].master->KenhoTokyu == g)
        --j;
    if (j == 0)
        return std::nullopt;
    return addMonths(p[j].pay, -1);
}

// The September of the last 定時決定 before premium month m.
YearMonth lastSeptember(const YearMonth &m)
{
    // For example, August 2024 gives September 2023, and September 2024 gives September 2024.
    return YearMonth{m.month >= 9 ? m.year : m.year - 1, 9};
}

// When the grade of payment i began: where the history shows the change, that premium month;
// else the September of the last 定時決定, or the 資格取得 month of someone who joined after it
// (their grade is the one decided on joining).
YearMonth currentGradeSince(const std::vector<Payment> &p, std::size_t i, const InsuredInfo &info)
{
    if (auto since = gradeSince(p, i))
        return *since;
    // The September is taken from the premium month, one month before the pay month. A hire month
    // after that September but not after this payment is returned instead.
    const YearMonth september = lastSeptember(addMonths(p[i].pay, -1));
    if (info.hired) {
        const YearMonth joined{info.hired->year, info.hired->month};
        if (joined > september && joined <= p[i].pay)
            return joined;
    }
    return september;
}

} // namespace

int coveredDays(const YearMonth &work, int closing)
{
    const int dim = daysInMonth(work.year, work.month);
    if (closing <= 0 || closing >= dim)
        return dim;
    // Example: closing day 30 with work month March 2024. February has 29 days, so endBefore is
    // clamped to 29 and the result is 29 − 29 + 30 = 30 days.
    const YearMonth before = addMonths(work, -1);
    const int endBefore = std::min(closing, daysInMonth(before.year, before.month));
    // From the day after the closing day of the month before to the closing day of this one.
    return daysInMonth(before.year, before.month) - endBefore + closing;
}

int paymentBaseDays(const TSyainRec &m, const TKintaiRec &k, const TSikyuRec &s,
                    const YearMonth &work, int closing)
{
    const int period = coveredDays(work, closing);
    double days = 0;
    // For Keitai 2 or 3, days worked plus paid-leave days count. For other forms, the whole
    // covered period counts, less absence days only when the Kekkin amount is nonzero. Negative
    // entries count as 0.
    if (m.Keitai == 2 || m.Keitai == 3) {
        days = std::max(0.0, k.SyukkinNissu) + std::max(0.0, k.YukyuNissu);
    } else {
        days = period;
        if (s.Kekkin != 0)
            days -= std::max(0.0, k.KekkinNissu);
    }
    // Rounds up, with a small tolerance so that 8.0000000001 still gives 8 while 7.5 gives 8; the
    // result is then kept within 0..period.
    const int whole = static_cast<int>(std::ceil(days - 1e-9));
    return std::clamp(whole, 0, period);
}

PayHistory::PayHistory(std::vector<YearData> years, int closing) : m_years(std::move(years))
{
    // Years are read in ascending order, so each key's list is built in year and period order
    // before the stable sort by pay month below keeps that order for equal months.
    std::sort(m_years.begin(), m_years.end(),
              [](const YearData &a, const YearData &b) { return a.year < b.year; });
    for (const YearData &y : m_years) {
        if (!y.snapshot)
            continue;
        const THeadRec &head = y.snapshot->head();
        for (int k = 1; k <= 12; ++k) {
            // Only periods flagged in Sakusei and whose image loads contribute payments.
            if (!head.Sakusei[k - 1])
                continue;
            const PayImage *img = y.snapshot->period(k);
            if (!img)
                continue;
            const PeriodMonths months = salaryPeriodMonths(y.year, k, img->Kihon.SikyuKbn);
            for (int a = 1; a <= kSlots; ++a) {
                if (!SlotInUse(*img, a))
                    continue;
                const TSyainRec &m = img->Syain[a];
                Payment p;
                p.fileYear = y.year;
                p.period = k;
                p.slot = a;
                p.pay = months.pay;
                p.work = months.work;
                p.amount = img->Koujo[a].SyahoSantei;
                // Nothing paid (unpaid leave with no absence entered, a month after leaving):
                // no day was paid for, so the month never enters an average.
                p.days = p.amount > 0
                             ? paymentBaseDays(m, img->Kintai[a], img->Sikyu[a], months.work, closing)
                             : 0;
                p.master = &m;
                const std::string key = m.UniqueKey.str();
                // m_order records each key the first time it is met: earliest year, then period,
                // then slot.
                auto [it, added] = m_payments.try_emplace(key);
                if (added)
                    m_order.push_back(key);
                it->second.push_back(p);
            }
        }
    }
    for (auto &[key, list] : m_payments)
        std::stable_sort(list.begin(), list.end(),
                         [](const Payment &a, const Payment &b) { return a.pay < b.pay; });
}

const std::vector<Payment> &PayHistory::payments(const std::string &key) const
{
    // A static empty list lets an unknown key return a reference that stays valid.
    static const std::vector<Payment> none;
    auto it = m_payments.find(key);
    return it == m_payments.end() ? none : it->second;
}

const Payment *PayHistory::latestIn(const std::string &key, int year) const
{
    // Among the payments of one file year, the highest period wins; the result is nullptr when the
    // employee has none that year.
    const Payment *best = nullptr;
    for (const Payment &p : payments(key))
        if (p.fileYear == year && (!best || p.period > best->period))
            best = &p;
    return best;
}

DayRule dayRule(const TSyainRec &m, const InsuredInfo &info, const InsuranceOffice &office)
{
    DayRule r;
    // The threshold becomes 11 only for a short-time worker at a specified office. Otherwise
    // DayRule's default threshold stays, and partTimeFallback marks those who may fall back to 15
    // days in santeiDetermination.
    if (info.shortTime && office.specified) {
        r.threshold = 11;
        r.shortTimeWorker = true;
    } else {
        r.partTimeFallback = info.shortTime || m.Keitai == 2 || m.Keitai == 3;
    }
    return r;
}

std::optional<Date> retirementDate(const TSyainRec &m, int fileYear)
{
    // TaiYMD is read as three two-character fields (era year, month, day), each trimmed. A blank
    // or non-digit field, or fewer than six characters, gives nullopt.
    const std::string t = m.TaiYMD.str();
    if (trimView(t).empty() || t.size() < 6)
        return std::nullopt;
    int part[3];
    for (int i = 0; i < 3; ++i) {
        const std::string two = trim(t.substr(static_cast<std::size_t>(i) * 2, 2));
        if (two.empty() || two.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        part[i] = std::atoi(two.c_str());
    }
    // The era year is read in the era that puts it nearest the file's year (Reiwa or Heisei).
    int year = SeirekiNen(kEraReiwa, part[0]);
    const int heisei = SeirekiNen(kEraHeisei, part[0]);
    // On a tie the Reiwa reading is kept, since only a strictly nearer Heisei year replaces it.
    if (std::abs(heisei - fileYear) < std::abs(year - fileYear))
        year = heisei;
    Date d{year, part[1], part[2]};
    if (!isValidDate(d))
        return std::nullopt;
    return d;
}

GradeScale::GradeScale(const GradeTable &grades, bool pension, const YearMonth &premiumMonth)
    : m_grades(grades), m_pension(pension)
{
    const TKenhoHyo &h = grades.hyo();
    // The pension scale runs from NenMin up to the row pensionGrade gives for the last row at the
    // premium month; the health scale covers every row.
    if (pension) {
        m_bottom = h.NenMin;
        m_top = grades.pensionGrade(grades.count(), premiumMonth);
    } else {
        m_bottom = 1;
        m_top = grades.count();
    }
    const TKenhoRec &low = grades.grade(m_bottom);
    // When the bottom row has no lower limit, one row's width is assumed below it. Example: bottom
    // row below 100, next row 100..150 (width 50) gives a lower bound of 50.
    if (low.Ijou > 0 || m_bottom == m_top) {
        m_lowerBound = low.Ijou;
    } else {
        const TKenhoRec &next = grades.grade(m_bottom + 1);
        m_lowerBound = low.Miman - (next.Miman - next.Ijou);
    }
    const TKenhoRec &high = grades.grade(m_top);
    // Likewise one row's width is added above the top row. Example: top row from 1,000, row below
    // 900..1,000 gives an upper bound of 1,100.
    if (m_top > m_bottom) {
        const TKenhoRec &below = grades.grade(m_top - 1);
        m_upperBound = static_cast<std::int64_t>(high.Ijou) + (below.Miman - below.Ijou);
    } else {
        m_upperBound = high.Miman;
    }
}

int GradeScale::gradeOfRow(int row) const
{
    // Example: with rows 4 to 35 on the scale, row 2 gives grade 1, row 10 gives 7 and row 40
    // gives 32.
    return std::clamp(row, m_bottom, m_top) - m_bottom + 1;
}

int GradeScale::gradeOf(std::int64_t amount) const
{
    int row = m_grades.gradeFor(amount);
    // gradeFor gives 0 outside the table; an amount below the first row then takes row 1, any
    // other takes the last row, and gradeOfRow clamps it to the scale.
    if (row == 0)
        row = amount < m_grades.grade(1).Ijou ? 1 : m_grades.count();
    return gradeOfRow(row);
}

int GradeScale::virtualGradeOf(std::int64_t amount) const
{
    // Virtual grades 0 and highest() + 1 stand for amounts beyond the bounds, so a move across a
    // table end can still count as two grades.
    if (amount < m_lowerBound)
        return 0;
    if (amount >= m_upperBound)
        return highest() + 1;
    return gradeOf(amount);
}

std::int64_t GradeScale::standard(int grade) const
{
    // Clamps to 1..highest() first, so virtual grades 0 and highest() + 1 give the standards of
    // the end grades.
    return m_grades.grade(row(std::clamp(grade, 1, highest()))).Hyojun;
}

namespace {

InsuredInfo infoOf(const DeterminationInput &in, const std::string &key)
{
    auto it = in.info.find(key);
    // An employee without an entry gets a default InsuredInfo.
    return it == in.info.end() ? InsuredInfo{} : it->second;
}

// The slot and master shown for an employee: the latest saved period of the year holding them.
void placeOf(const DeterminationInput &in, const std::string &key, int year, int &slot,
             const TSyainRec *&master)
{
    // Slot and master stay as the caller set them when the employee has no payment in that year.
    if (const Payment *p = in.history.latestIn(key, year)) {
        slot = p->slot;
        master = p->master;
    }
}

// The judgement of one scale: current grade (virtual at the ends, from the pay before the
// change) against the average's.
struct Judgement {
    int grade = 0;    // the average's grade on the scale
    int previous = 0; // the current grade on the scale
    bool revise = false;
    int move = 0;     // virtual grades moved
};

Judgement judge(const GradeScale &scale, int currentRow, std::int64_t payBefore,
                std::int64_t average, int direction)
{
    Judgement j;
    j.previous = scale.gradeOfRow(currentRow);
    int oldV = j.previous;
    // The current grade is made virtual from the pay before the change. Example: highest 32,
    // current grade 32 and that pay below the upper bound gives oldV 32. An average above the
    // bound then gives newV 33 and a move of 1, so no revision.
    if (oldV == scale.highest() && payBefore >= scale.upperBound())
        oldV = scale.highest() + 1;
    else if (oldV == scale.lowest() && payBefore < scale.lowerBound())
        oldV = 0;
    const int newV = scale.virtualGradeOf(average);
    j.grade = std::clamp(newV, 1, scale.highest());
    j.move = newV - oldV;
    // A revision needs at least two virtual grades of movement, a sign matching direction unless
    // direction is 0, and a clamped grade different from the current one.
    j.revise = std::abs(j.move) >= 2 && (direction == 0 || sign(j.move) == direction) &&
               j.grade != j.previous;
    return j;
}

} // namespace

std::vector<GetsuhenEntry> getsuhenCandidates(const DeterminationInput &in, int year)
{
    std::vector<GetsuhenEntry> out;
    for (const std::string &key : in.history.keys()) {
        const std::vector<Payment> &p = in.history.payments(key);
        const InsuredInfo info = infoOf(in, key);
        for (std::size_t i = 1; i < p.size(); ++i) {
            // Each payment of the year whose fixed pay differs from the payment before it starts a
            // candidate; the earlier payment may be from an earlier year. The employee must be
            // insured at the changed payment.
            if (p[i].pay.year != year || fixedPay(*p[i - 1].master) == fixedPay(*p[i].master))
                continue;
            if (!insured(*p[i].master))
                continue;
            GetsuhenEntry e;
            e.key = key;
            e.slot = p[i].slot;
            e.master = p[i].master;
            // The slot and master first come from the changed payment, then are replaced by those
            // of the latest saved period of the year.
            placeOf(in, key, year, e.slot, e.master);
            e.changeMonth = p[i].pay;
            // For example, a change first paid in April takes effect in July.
            e.effective = addMonths(e.changeMonth, 3);
            e.direction = changeDirection(*p[i - 1].master, *p[i].master);
            e.rule = dayRule(*p[i].master, info, in.office);
            e.previousEffective = currentGradeSince(p, i, info);
            std::vector<int> shortMonths;
            // Takes up to three consecutive pay months from the change month. A missing month
            // stops the list, so a gap leaves fewer than three and the entry is reported as
            // waiting.
            for (std::size_t j = i; j < p.size() && e.months.size() < 3; ++j) {
                if (p[j].pay != addMonths(e.changeMonth, static_cast<int>(e.months.size())))
                    break;
                const bool enough = p[j].days >= e.rule.threshold;
                e.months.push_back({p[j].pay, p[j].amount, p[j].days, enough});
                if (!enough)
                    shortMonths.push_back(static_cast<int>(e.months.size()) - 1);
            }
            const int currentRow = p[i].master->KenhoTokyu;
            // Built for the effective month because the pension scale's top row depends on the
            // premium month.
            const GradeScale health(in.grades, false, e.effective);
            const GradeScale pension(in.grades, true, e.effective);
            if (currentRow >= 1 && currentRow <= in.grades.count()) {
                e.previousHealthGrade = health.gradeOfRow(currentRow);
                e.previousPensionGrade = pension.gradeOfRow(currentRow);
                e.previousHealthStandard = health.standard(e.previousHealthGrade);
                e.previousPensionStandard = pension.standard(e.previousPensionGrade);
            }
            // Such an entry is pushed without an average or new grades.
            if (e.months.size() < 3) {
                e.reason = "変動から3か月分の支払いがまだ保存されていません";
                out.push_back(std::move(e));
                continue;
            }
            std::int64_t sum = 0;
            for (const DeterminationMonth &m : e.months)
                sum += m.pay;
            // Integer division truncates: 200,000 + 210,000 + 215,001 = 625,001 gives 208,333.
            e.average = sum / 3;
            // Both scales are judged against the amount of the payment just before the change.
            const Judgement h = judge(health, currentRow, p[i - 1].amount, e.average, e.direction);
            const Judgement n = judge(pension, currentRow, p[i - 1].amount, e.average, e.direction);
            e.healthGrade = h.grade;
            e.pensionGrade = n.grade;
            e.healthStandard = health.standard(h.grade);
            e.pensionStandard = pension.standard(n.grade);
            // A missing current grade is reported first, then the first short month. The revise
            // flags are set only in the last branch, so short months block a revision even when
            // the grades move.
            if (currentRow < 1 || currentRow > in.grades.count()) {
                e.reason = "現在の等級が設定されていません";
            } else if (!shortMonths.empty()) {
                const DeterminationMonth &m = e.months[static_cast<std::size_t>(shortMonths[0])];
                e.reason = "支払基礎日数が" + std::to_string(e.rule.threshold) + "日未満の月があります（" +
                           ymText(m.month) + "は" + std::to_string(m.days) + "日）";
            } else {
                e.healthRevise = h.revise;
                e.pensionRevise = n.revise;
                // The reason uses the larger of the two scales' moves.
                const int move = std::max(std::abs(h.move), std::abs(n.move));
                if (e.revise())
                    e.reason = !e.pensionRevise ? "健康保険の等級が2等級以上変動（厚生年金は変動が2等級未満）"
                               : !e.healthRevise ? "厚生年金の等級が2等級以上変動（健康保険は変動が2等級未満）"
                                                 : "2等級以上の変動";
                else if (move >= 2)
                    e.reason = "固定的賃金の変動と逆の方向への変動のため対象外";
                else if (move == 1)
                    e.reason = "1等級の変動のため対象外";
                else
                    e.reason = "等級の変動がないため対象外";
            }
            out.push_back(std::move(e));
        }
    }
    // Entries are sorted by slot, then by change month.
    std::stable_sort(out.begin(), out.end(), [](const GetsuhenEntry &a, const GetsuhenEntry &b) {
        return a.slot != b.slot ? a.slot < b.slot : a.changeMonth < b.changeMonth;
    });
    return out;
}

std::vector<SanteiEntry> santeiDetermination(const DeterminationInput &in, int year)
{
    std::vector<SanteiEntry> out;
    // Computed once for the whole run, to exclude employees whose revision takes effect from July
    // to September.
    const std::vector<GetsuhenEntry> changes = getsuhenCandidates(in, year);
    const YearMonth september{year, 9}, august{year, 8};
    // New grades use the September scales and previous grades use the August ones, since the
    // pension top may differ between those months.
    const GradeScale health(in.grades, false, september);
    const GradeScale pension(in.grades, true, september);
    const GradeScale healthBefore(in.grades, false, august);
    const GradeScale pensionBefore(in.grades, true, august);
    for (const std::string &key : in.history.keys()) {
        const std::vector<Payment> &p = in.history.payments(key);
        // Insured on 1 July: a payment of April to July of the year with insurance.
        const Payment *last = nullptr;
        // The latest payment from April to July decides whether the employee is in the
        // determination and supplies the rule and master.
        for (const Payment &x : p)
            if (x.pay >= YearMonth{year, 4} && x.pay <= YearMonth{year, 7})
                last = &x;
        if (!last || !insured(*last->master))
            continue;
        const InsuredInfo info = infoOf(in, key);
        SanteiEntry e;
        e.key = key;
        e.slot = last->slot;
        e.master = last->master;
        placeOf(in, key, year, e.slot, e.master);
        e.rule = dayRule(*last->master, info, in.office);

        // The grade before: that of the latest payment up to August.
        const Payment *before = nullptr;
        std::size_t beforeIndex = 0;
        // The previous grade comes from the latest payment up to August of the year, which may
        // belong to an earlier year.
        for (std::size_t i = 0; i < p.size(); ++i)
            if (p[i].pay <= august) {
                before = &p[i];
                beforeIndex = i;
            }
        if (before)
            e.previousEffective = currentGradeSince(p, beforeIndex, info);
        const int previousRow = before ? before->master->KenhoTokyu : 0;
        if (previousRow >= 1 && previousRow <= in.grades.count()) {
            e.previousHealthGrade = healthBefore.gradeOfRow(previousRow);
            e.previousPensionGrade = pensionBefore.gradeOfRow(previousRow);
            e.previousHealthStandard = healthBefore.standard(e.previousHealthGrade);
            e.previousPensionStandard = pensionBefore.standard(e.previousPensionGrade);
        }

        for (std::size_t i = 0; i < p.size(); ++i) {
            // Only April to June are averaged; counted is decided after the threshold is known.
            if (p[i].pay < YearMonth{year, 4} || p[i].pay > YearMonth{year, 6})
                continue;
            e.months.push_back({p[i].pay, p[i].amount, p[i].days, false});
            // A later changed month overwrites an earlier one, so raiseMonth is the last
            // April–June month whose fixed pay moved with a nonzero direction; raiseKind is 1 for
            // a raise and 2 for a cut.
            if (i > 0 && fixedPay(*p[i - 1].master) != fixedPay(*p[i].master)) {
                const int d = changeDirection(*p[i - 1].master, *p[i].master);
                if (d != 0) {
                    e.raiseMonth = p[i].pay;
                    e.raiseKind = d > 0 ? 1 : 2;
                }
            }
        }

        // The retirement date comes from the master of the last April–July payment, read against
        // that payment's file year.
        const std::optional<Date> left = retirementDate(*last->master, last->fileYear);
        if (left && *left <= Date{year, 6, 30})
            e.excluded = "6月30日以前に退職";
        else if (info.hired && *info.hired >= Date{year, 6, 1})
            e.excluded = "6月1日以降に資格取得";
        // Only the first exclusion reason is kept. An excluded entry is still averaged and pushed.
        for (const GetsuhenEntry &g : changes)
            if (!e.excluded && g.key == key && g.revise() && g.effective >= YearMonth{year, 7} &&
                g.effective <= september)
                e.excluded = "7月〜9月の月額変更で改定（" + ymText(g.effective) + "から）";

        int threshold = e.rule.threshold;
        const bool anyFull = std::any_of(e.months.begin(), e.months.end(),
                                         [&](const DeterminationMonth &m) { return m.days >= threshold; });
        // Example: if no month reaches the rule's threshold and the fallback applies, months of
        // 12, 16 and 14 days count only the 16-day month; fallback15 records whether any month
        // reached 15.
        if (!anyFull && e.rule.partTimeFallback) {
            threshold = 15;
            e.fallback15 = std::any_of(e.months.begin(), e.months.end(),
                                       [](const DeterminationMonth &m) { return m.days >= 15; });
        }
        std::int64_t sum = 0;
        int count = 0;
        for (DeterminationMonth &m : e.months) {
            m.counted = m.days >= threshold;
            if (m.counted) {
                sum += m.pay;
                ++count;
            }
        }
        if (count > 0) {
            // The average truncates, and gradeOf clamps it, so an amount beyond either end takes
            // the end grade.
            e.average = sum / count;
            e.healthGrade = health.gradeOf(e.average);
            e.pensionGrade = pension.gradeOf(e.average);
        } else if (previousRow >= 1 && previousRow <= in.grades.count()) {
            e.healthGrade = health.gradeOfRow(previousRow);
            e.pensionGrade = pension.gradeOfRow(previousRow);
            e.note = "算定の対象となる月がないため従前の標準報酬月額";
        } else {
            e.note = "算定の対象となる月がなく、従前の等級もありません";
        }
        // Standards are filled only when a grade was found.
        if (e.healthGrade) {
            e.healthStandard = health.standard(e.healthGrade);
            e.pensionStandard = pension.standard(e.pensionGrade);
        }
        out.push_back(std::move(e));
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const SanteiEntry &a, const SanteiEntry &b) { return a.slot < b.slot; });
    return out;
}

Result<std::vector<BonusEntry>> bonusReport(const std::string &curFile, int year, int k,
                                            const StatutoryRates *law)
{
    // Periods 13 to 15 hold bonuses; their pay month and day sit at index k − 13.
    if (k < 13 || k > 15)
        return Status::error("賞与の期間は13〜15です。");
    SavedPeriods saved;
    const THeadRec *head = saved.head(curFile);
    if (!head)
        return Status::error(curFile + ": 読み込めません。");
    if (!head->Sakusei[k - 1])
        return Status::error("期間" + std::to_string(k) + "の賞与は保存されていません。");
    const PayImage *img = saved.period(curFile, k);
    if (!img)
        return Status::error(curFile + ": 期間" + std::to_string(k) + "を読み込めません。");
    const int month = head->SikyuM[k - 13], day = head->SikyuD[k - 13];
    // The pay day must be a real day of that month in the given year.
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
        return Status::error("期間" + std::to_string(k) + "の賞与の支給日が設定されていません。");
    const auto caps = bonusCapsFor(law, curFile, month);
    if (!caps)
        return caps.status();
    // The first bonus paid earlier in the same month.
    int firstDay = 0;
    for (int other = 13; other <= 15; ++other) {
        if (other == k || !head->Sakusei[other - 1] || head->SikyuM[other - 13] != month)
            continue;
        const int d = head->SikyuD[other - 13];
        // Example: this bonus on the 25th and others in the same month on the 10th and 20th give
        // 10. Another bonus on the same day counts only if its period number is lower; 0 means
        // none.
        if ((d < day || (d == day && other < k)) && (firstDay == 0 || d < firstDay))
            firstDay = d;
    }
    std::vector<BonusEntry> out;
    for (int a = 1; a <= kSlots; ++a) {
        // Only slots in use, insured, with a positive taxable total are reported.
        if (!SlotInUse(*img, a) || !insured(img->Syain[a]))
            continue;
        const std::int64_t bonus = img->Sikyu[a].KazeiTotal;
        if (bonus <= 0)
            continue;
        BonusEntry e;
        e.slot = a;
        e.key = img->Syain[a].UniqueKey.str();
        e.master = img->Syain[a];
        e.bonus = bonus;
        // Truncated to the thousand: 123,456 gives 123,000.
        e.standard = bonus / 1000 * 1000;
        // The health and pension standards are computed separately with the month's caps and the
        // saved periods.
        e.healthStandard = SyoyoHyojunKen(*img, curFile, bonus, e.key, *caps, &saved);
        e.pensionStandard = SyoyoHyojunNen(*img, curFile, bonus, e.key, *caps, &saved);
        e.payDate = Date{year, month, day};
        e.firstDayOfMonth = firstDay;
        out.push_back(e);
    }
    return out;
}

} // namespace orv
