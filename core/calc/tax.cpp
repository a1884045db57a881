#include "core/calc/tax.h"

#include "core/util/rounding.h"

#include <algorithm>
#include <cmath>
#include <system_error>

namespace orv
{
namespace
{

bool fileStillThere(const std::filesystem::path &p)
{
    if (p.empty())
        return true;
    std::error_code ec;
    return std::filesystem::exists(p, ec);
}

// A tax below zero is zero; an amount out of range stays so.
std::int64_t nonNegative(std::int64_t t) { return t == kYenOutOfRange ? t : std::max<std::int64_t>(t, 0); }

std::string columnText(int kind, int c)
{
    return kind == kKou ? "甲欄 扶養" + std::to_string(c) + "人" : std::string("乙欄");
}

std::string percentText(double rate) { return numberText(rate * 100.0) + "%"; }

// The explanation of a figure beyond the rows: base + (a - threshold) x rate.
[[gnu::always_inline]] inline void formulaAbove(TraceTable *how, std::int64_t atThreshold, std::int64_t a, std::int64_t threshold,
                  double rate)
{
    if (!how)
        return;
    how->row = false;
    how->from = threshold;
    how->to = 0;
    how->formula = yenText(atThreshold) + " + (" + yenText(a) + " - " + yenText(threshold) +
                   ") × " + percentText(rate);
}

[[gnu::always_inline]] inline void rowUsed(TraceTable *how, const TKyuyoZeiRec &r)
{
    if (!how)
        return;
    how->row = true;
    how->from = r.Ijou;
    how->to = r.Miman;
}

// The tax at a bracket: its base plus the excess over its threshold at its rate.
[[gnu::always_inline]] inline std::int64_t bracketTax(const TopBracket &b, std::int64_t a, int column, int hasuuKou,
                        TraceTable *how)
{
    formulaAbove(how, b.base[column], a, b.ijou, b.rate / 100000.0);
    return addYen(b.base[column],
                  applyRate(subYen(a, b.ijou), static_cast<std::int64_t>(b.rate), hasuuKou));
}

[[gnu::always_inline]] inline std::int64_t baseTaxExtended(const SalaryTable &t, std::int64_t a, int kind, int c, int hasuuKou,
                             TraceTable *how)
{
    const int column = kind == kKou ? 0 : 1;
    const TopBracket *use = nullptr;
    for (const TopBracket &b : t.allBrackets())
        if (b.column == column && b.ijou <= a && (!use || b.ijou > use->ijou))
            use = &b;
    if (use)
        return bracketTax(*use, a, kind == kKou ? c : 0, hasuuKou, how);
    if (a < t.row(1).Ijou) {
        if (how)
            how->formula = kind == kKou ? "表の最初の行（" + yenText(t.row(1).Ijou) + "）未満は0円"
                                        : yenText(a) + " × " + percentText(t.otsuRate0() / 100000.0);
        return kind == kKou ? 0 : applyRate(a, static_cast<std::int64_t>(t.otsuRate0()), hasuuKou);
    }
    const TKyuyoZeiRec *r = t.findRow(a);
    if (r)
        rowUsed(how, *r);
    return r ? (kind == kKou ? r->Kou[c] : r->Otsu) : 0;
}

// The four-bracket rule of a table without the extension block.
[[gnu::always_inline]] inline std::int64_t baseTaxFourBrackets(const SalaryTable &t, std::int64_t a, int kind, int c,
                                 int hasuuKou, TraceTable *how)
{
    const TKyuyoZeiHyo &h = t.hyo();
    const int n = h.Count;
    const TKyuyoZeiRec &t1 = t.row(n - 3), &t2 = t.row(n - 2), &t3 = t.row(n - 1), &t4 = t.row(n);
    const std::int64_t f1 = t1.Ijou, f2 = t2.Ijou, f3 = t3.Ijou, f4 = t4.Ijou;
    const bool kou = kind == kKou;
    // The excess over threshold f at rate r plus the tax at the threshold.
    auto over = [&](std::int64_t f, double r, std::int64_t atF) {
        formulaAbove(how, atF, a, f, r);
        return addYen(applyRate(subYen(a, f), r, hasuuKou), atF);
    };
    auto otsuLow = [&] { return over(f1, h.OtsuRitu1, t1.Otsu); };
    auto otsuHigh = [&] { return over(f3, h.OtsuRitu2, t3.Otsu); };
    if (a < t.row(1).Ijou) {
        if (how)
            how->formula = kou ? "表の最初の行（" + yenText(t.row(1).Ijou) + "）未満は0円"
                               : yenText(a) + " × " + percentText(h.OtsuRitu0);
        return kou ? 0 : applyRate(a, h.OtsuRitu0, hasuuKou);
    }
    if (f1 < a && a < f2)
        return kou ? over(f1, h.KouRitu1, t1.Kou[c]) : otsuLow();
    if (f2 < a && a < f3)
        return kou ? over(f2, h.KouRitu2, t2.Kou[c]) : otsuLow();
    if (f3 < a && a < f4)
        return kou ? over(f3, h.KouRitu3, t3.Kou[c]) : otsuHigh();
    if (a > f4)
        return kou ? over(f4, h.KouRitu4, t4.Kou[c]) : otsuHigh();
    const TKyuyoZeiRec *r = t.findRow(a);
    if (r)
        rowUsed(how, *r);
    return r ? (kou ? r->Kou[c] : r->Otsu) : 0;
}

// The bonus table's row: the band of previous-month pay it covers, in the column used.
void describeBonusRow(const TSyoyoZeiHyo &h, int kind, int deps, int row, TraceTable &how)
{
    if (kind == kKou) {
        const int d = std::clamp(deps, 0, 7);
        how.column = columnText(kKou, d);
        const bool last = row == h.KouCount;
        how.row = !last;
        if (last) {
            how.from = h.KouCount > 1 ? h.KouRows[row - 2].Band[d].Miman : 0;
            how.formula = "前月の社会保険料等控除後の給与等の額が表のどの行にも当たらないため最後の行の率";
        } else {
            how.from = h.KouRows[row - 1].Band[d].Ijou;
            how.to = h.KouRows[row - 1].Band[d].Miman;
        }
        return;
    }
    how.column = columnText(kOtsu, 0);
    const bool last = row == h.OtsuCount;
    how.row = !last;
    how.from = row > 1 ? h.OtsuRows[row - 2].Miman : 0;
    how.to = last ? 0 : h.OtsuRows[row - 1].Miman;
    if (last)
        how.formula = "前月の社会保険料等控除後の給与等の額が表のどの行にも当たらないため最後の行の率";
}

} // namespace

std::int64_t applyRate(std::int64_t amount, std::int64_t ratePer100k, int hasuuKou)
{
    if (amount == kYenOutOfRange)
        return amount;
    if (amount < 0)
        return subYen(0, applyRate(subYen(0, amount), ratePer100k, hasuuKou));
    // amount * rate / 100000 split into its whole yen and an exact fraction of 1/100,000 yen,
    // so that no float step moves it across a yen; a product beyond 64 bits is out of range.
    const std::int64_t q = amount / 100000, r = amount % 100000;
    const std::int64_t part = mulYen(r, ratePer100k);
    if (part == kYenOutOfRange)
        return part;
    const std::int64_t whole = addYen(mulYen(q, ratePer100k), part / 100000);
    const double fraction = static_cast<double>(part % 100000) / 100000.0;
    return addYen(whole, Hasuu(hasuuKou, fraction));
}

std::int64_t applyRate(std::int64_t amount, double rate, int hasuuKou)
{
    if (amount == kYenOutOfRange)
        return amount;
    const double scaled = rate * 100000.0;
    const double whole = std::round(scaled);
    if (std::fabs(scaled - whole) < 1e-6 && whole >= 0 && whole <= 1e9)
        return applyRate(amount, static_cast<std::int64_t>(whole), hasuuKou);
    return Hasuu(hasuuKou, static_cast<double>(amount) * rate);
}

namespace {

// The salary tax, instantiated noting the row and not: the same steps, and without a note no
// test of the pointer.
template <bool Noting>
std::int64_t kyuyoZeiOf(const SalaryTable &table, std::int64_t a, int kind, int deps, int hasuuKou,
                        TraceTable *howArg)
{
    TraceTable *const how = Noting ? howArg : nullptr;
    if (a == kYenOutOfRange)
        return a;
    if (how) {
        how->file = "税額表(給与).dat";
        how->year = table.year();
    }
    if (!fileStillThere(table.path())) {
        if (how)
            how->formula = "税額表のファイルが見つからないため0円";
        return 0;
    }
    const std::int64_t d = std::max(deps, 0);
    const int c = static_cast<int>(std::min<std::int64_t>(d, 7));
    if (how)
        how->column = columnText(kind, c);
    std::int64_t t = table.hasBrackets() ? baseTaxExtended(table, a, kind, c, hasuuKou, how)
                                         : baseTaxFourBrackets(table, a, kind, c, hasuuKou, how);
    if (kind == kKou) {
        if (d > 7) {
            t = subYen(t, mulYen(d - 7, table.hyo().KouKoujo));
            if (how)
                how->column += "（7人を超える1人につき" + yenText(table.hyo().KouKoujo) + "を差し引く）";
        }
    } else {
        t = subYen(t, mulYen(d, table.hyo().OtsuKoujo));
        if (how && d > 0)
            how->column += "（扶養1人につき" + yenText(table.hyo().OtsuKoujo) + "を差し引く）";
    }
    return nonNegative(t);
}

} // namespace

std::int64_t KyuyoZei(const SalaryTable &table, std::int64_t a, int kind, int deps, int hasuuKou,
                      TraceTable *how)
{
    return how ? kyuyoZeiOf<true>(table, a, kind, deps, hasuuKou, how)
               : kyuyoZeiOf<false>(table, a, kind, deps, hasuuKou, nullptr);
}

std::int64_t KyuyoZei(const TableSet &set, std::int64_t a, int kind, int deps, int hasuuKou,
                      TraceTable *how)
{
    if (!set.salary() && how)
        how->formula = "税額表(給与).datが読み込まれていないため0円";
    return set.salary() ? KyuyoZei(*set.salary(), a, kind, deps, hasuuKou, how) : 0;
}

BonusTax SyoyoZei(const BonusTable &table, std::int64_t p, std::int64_t b, int deps, int kind,
                  int hasuuKou, TraceTable *how)
{
    BonusTax r;
    if (how)
        how->file = "税額表(賞与).dat";
    if (!fileStillThere(table.path())) {
        if (how)
            how->formula = "税額表のファイルが見つからないため0円";
        return r;
    }
    int row = 0;
    r.rate = table.rate(p, kind == kKou ? kKou : kOtsu, deps, how ? &row : nullptr);
    if (how)
        describeBonusRow(table.hyo(), kind, deps, row, *how);
    r.rateApplied = true;
    r.ratePer100k = static_cast<std::int32_t>(std::lround(r.rate * 100000.0));
    r.tax = nonNegative(applyRate(b, r.rate, hasuuKou));
    return r;
}

BonusTax SyoyoZei(const TableSet &set, std::int64_t p, std::int64_t b, int deps, int kind,
                  int hasuuKou, TraceTable *how)
{
    if (!set.bonus() && how)
        how->formula = "税額表(賞与).datが読み込まれていないため0円";
    if (!set.bonus())
        return BonusTax{};
    BonusTax r = SyoyoZei(*set.bonus(), p, b, deps, kind, hasuuKou, how);
    if (how)
        for (const TableUse &u : set.uses())
            if (u.name == how->file)
                how->year = u.year;
    return r;
}

bool bonusNeedsMonthlyTable(std::int64_t p, std::int64_t b)
{
    // Ten times a previous pay beyond 64 bits is more than any bonus (or, negative, less).
    const std::int64_t tenTimes = mulYen(10, p);
    return p == 0 || (tenTimes == kYenOutOfRange ? p < 0 : b > tenTimes);
}

std::int64_t SyoyoZeiByMonthlyTable(const TableSet &set, std::int64_t p, std::int64_t b, int deps,
                                    int kind, int hasuuKou, bool overSixMonths)
{
    const std::int64_t months = overSixMonths ? 12 : 6;
    const std::int64_t q = b == kYenOutOfRange ? b : std::max<std::int64_t>(b, 0) / months;
    const std::int64_t diff = subYen(KyuyoZei(set, addYen(p, q), kind, deps, hasuuKou),
                                     KyuyoZei(set, p, kind, deps, hasuuKou));
    return nonNegative(mulYen(diff, months));
}

} // namespace orv
