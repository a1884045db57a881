#include "core/yearend/yearfigures.h"

#include "core/exchange/employeecsv.h"
#include "core/records/validate.h"
#include "core/report/runlabel.h"
#include "core/util/fileio.h"
#include "core/util/sjis.h"
#include "core/yearfile/yearfile.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>

namespace orv::yearend {
namespace {

std::string dateText(const Date &d)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
    return buf;
}

bool created(const YearSnapshot &s, int k) { return s.head().Sakusei[k - 1]; }

// The pay date of salary period k of a file: the run's own SikyuKbn and Sikyubi when it was
// saved, else those of the nearest saved salary run of the file (the company's setting then).
Date salaryPayDate(const YearSnapshot &s, int fileYear, int k)
{
    const PayImage *img = s.period(k);
    if (!created(s, k)) {
        for (int d = 1; d < 12; ++d)
            for (int j : {k - d, k + d})
                if (j >= 1 && j <= 12 && created(s, j)) {
                    img = s.period(j);
                    d = 12;
                    break;
                }
    }
    const EraYear era = eraOfDate({fileYear, 12, 31});
    PayDateResult p = PayDate(era.eraCode, era.eraYear, k, img->Kihon.Sikyubi,
                              img->Kihon.SikyuKbn == 1 ? 1 : 0);
    return {p.gregorianYear, p.month, p.day};
}

// Bonus b (13..15): its pay date when the header sets one, else nullopt-like {0,0,0}.
Date bonusPayDate(const YearSnapshot &s, int fileYear, int k)
{
    const int m = s.head().SikyuM[k - 13], d = s.head().SikyuD[k - 13];
    if (m < 1 || m > 12)
        return {};
    return {fileYear, m, std::clamp(d, 1, daysInMonth(fileYear, m))};
}

Date retirementDate(const TSyainRec &r, int fileYear)
{
    const std::string t = r.TaiYMD.str();
    if (t.size() < 6)
        return {};
    const int ey = std::atoi(t.substr(0, 2).c_str()), m = std::atoi(t.substr(2, 2).c_str()),
              d = std::atoi(t.substr(4, 2).c_str());
    Date out{retirementYear(ey, fileYear), m, d};
    return isValidDate(out) ? out : Date{};
}

void addRuns(std::vector<Run> &runs, const YearSnapshot *s, int fileYear, int year)
{
    if (!s)
        return;
    for (int k = 1; k <= 12; ++k) {
        Date pd = salaryPayDate(*s, fileYear, k);
        if (pd.year == year)
            runs.push_back({fileYear, k, pd, created(*s, k)});
    }
    if (fileYear != year)
        return;
    for (int k = 13; k <= 15; ++k) {
        Date pd = bonusPayDate(*s, fileYear, k);
        // A bonus without a pay date is not paid; one with a date counts even when not saved,
        // so that it is named as missing.
        if (pd.year == year)
            runs.push_back({fileYear, k, pd, created(*s, k)});
    }
}

} // namespace

std::string runLabel(int fileYear, int period, const Date &payDate)
{
    const EraYear era = eraOfDate({fileYear, 12, 31});
    RunLabel l = orv::runLabel(era.eraCode, era.eraYear, period, 0,
                               period > 12 ? payDate.month : 0, RunNames{});
    std::string s = l.title();
    if (payDate.year)
        s += "（" + dateText(payDate) + "支給）";
    return s;
}

Result<YearFigures> collectYear(int year, const YearFiles &files)
{
    if (!files.current)
        return Status::error(std::to_string(year) + "年のデータファイル（" + files.currentName +
                             "）がありません。");
    YearFigures y;
    y.year = year;
    addRuns(y.runs, files.previous.get(), year - 1, year);
    addRuns(y.runs, files.current.get(), year, year);
    std::stable_sort(y.runs.begin(), y.runs.end(),
                     [](const Run &a, const Run &b) { return a.payDate < b.payDate; });
    // The previous year's December run is paid in this year when that file pays the month
    // after; without the file it cannot be known, and it is said.
    if (!files.previous && files.current->period(1)->Kihon.SikyuKbn == 1)
        y.warnings.push_back(std::to_string(year - 1) + "年のデータファイル（" +
                             files.previousName + "）がないため、" + std::to_string(year - 1) +
                             "年12月分給与（" + std::to_string(year) +
                             "年1月支給）を集計できません");

    std::map<std::string, std::size_t> index;
    // The name as the runs store it, per employee: converted only when it differs from the
    // run before (it seldom changes within a year).
    std::vector<std::string> storedName;
    for (const Run &run : y.runs) {
        if (!run.saved)
            continue;
        y.companyLastPay = std::max(y.companyLastPay, run.payDate);
        const YearSnapshot &s = run.fileYear == year ? *files.current : *files.previous;
        const PayImage &img = *s.period(run.period);
        for (int a = 1; a <= kSlots; ++a) {
            if (!SlotInUse(img, a))
                continue;
            const TSyainRec &r = img.Syain[a];
            const std::string key(r.UniqueKey.view());
            auto [it, added] = index.try_emplace(key, y.employees.size());
            if (added) {
                y.employees.push_back({});
                storedName.emplace_back();
            }
            EmployeeFigures &e = y.employees[it->second];
            e.UniqueKey = key;
            if (std::string &raw = storedName[it->second]; added || raw != r.Simei.view()) {
                raw.assign(r.Simei.view());
                e.Simei = trim(sjisToUtf8(raw));
            }
            e.slot = a;
            e.lastHeld = run;
            if (r.Tanjobi > 0)
                e.birth = {r.Tanjobi / 10000, r.Tanjobi / 100 % 100, r.Tanjobi % 100};
            if (const std::int64_t no = r.MyNo; no > 0)
                e.MyNo = formatMyNo(no);
            else
                e.MyNo.reset();
            e.retired = IsRetired(img, a);
            e.retiredOn = e.retired ? retirementDate(r, run.fileYear) : Date{};
            const TKoujoRec &k = img.Koujo[a];
            Payment p{run.fileYear,        run.period,        run.payDate,     a,
                      img.Sikyu[a].KazeiTotal, k.Syotoku,     k.SyahoTotal,    k.NentyoKafusoku,
                      r.Zeigaku == 1};
            // A retired employee's later runs hold the master but pay nothing.
            const bool paid = p.pay != 0 || p.tax != 0 || p.social != 0 || p.settlement != 0 ||
                              !e.retired;
            if (!paid)
                continue;
            e.payments.push_back(p);
            e.pay += p.pay;
            e.tax += p.tax;
            e.social += p.social;
            e.lastPay = run.payDate;
            e.lastRun = run;
            e.otsu = p.otsu;
        }
    }
    // Someone whose master is still in the runs but who was paid nothing in the year is not part
    // of it.
    std::erase_if(y.employees, [](const EmployeeFigures &e) { return e.payments.empty() && e.retired; });
    // Runs of the year never saved: named for each employee employed around them. Someone not
    // retired who is missing from the later salary runs is named too.
    for (EmployeeFigures &e : y.employees) {
        if (!e.retired)
            for (const Run &run : y.runs)
                if (run.saved && run.period <= 12 && e.lastHeld.payDate < run.payDate) {
                    e.missingFrom = run;
                    e.warnings.push_back(missingWarning(run));
                    break;
                }
        for (const Run &run : y.runs) {
            if (run.saved)
                continue;
            const bool afterStart = !e.payments.empty() && e.payments.front().payDate < run.payDate;
            const bool beforeEnd = !e.retired || (e.retiredOn.year && run.payDate <= e.retiredOn);
            if (afterStart && beforeEnd)
                e.warnings.push_back(runLabel(run.fileYear, run.period, run.payDate) +
                                     "が保存されていません");
        }
    }
    std::stable_sort(y.employees.begin(), y.employees.end(),
                     [](const EmployeeFigures &a, const EmployeeFigures &b) { return a.slot < b.slot; });
    return y;
}

std::string missingWarning(const Run &from)
{
    return std::to_string(from.period) + "月分以降の給与に含まれていません（退職日が未入力）";
}

Result<YearFiles> loadYearFiles(const std::string &dataDir, int year)
{
    YearFiles f;
    std::string dir = dataDir;
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    f.currentName = yearFileNameForYear(year);
    f.previousName = yearFileNameForYear(year - 1);
    if (fileExists(dir + f.currentName)) {
        auto s = YearSnapshot::load(dir + f.currentName);
        if (!s)
            return s.status();
        f.current = *s;
    }
    if (fileExists(dir + f.previousName)) {
        auto s = YearSnapshot::load(dir + f.previousName);
        if (!s)
            return s.status();
        f.previous = *s;
    }
    return f;
}

namespace {

// FNV-1a fed piece by piece: the same hash as over the whole text at once.
class Fnv {
public:
    void add(std::string_view text)
    {
        for (unsigned char c : text) {
            m_h ^= c;
            m_h *= 1099511628211ull;
        }
    }
    void add(char c) { add(std::string_view(&c, 1)); }
    void add(std::int64_t v)
    {
        char buf[24];
        auto r = std::to_chars(buf, buf + sizeof buf, v);
        add(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
    }
    // As printf's "%0*d": at least `width` digits, zeros in front.
    void addPadded(int v, int width)
    {
        char buf[24];
        auto r = std::to_chars(buf, buf + sizeof buf, v);
        const auto n = static_cast<int>(r.ptr - buf);
        if (v < 0) {
            char full[32];
            std::snprintf(full, sizeof full, "%0*d", width, v);
            add(std::string_view(full));
            return;
        }
        for (int i = n; i < width; ++i)
            add('0');
        add(std::string_view(buf, static_cast<std::size_t>(n)));
    }
    std::uint64_t value() const { return m_h; }

private:
    std::uint64_t m_h = 1469598103934665603ull;
};

} // namespace

std::string fingerprint(const EmployeeFigures &e, const std::string &declarationBody)
{
    // FNV-1a over a canonical text of the figures: cheap, stable across runs and machines. The
    // text, per payment "fileYear/period/YYYY-MM-DD:pay,tax,social,otsu;", then "|" and the
    // declaration, is hashed as it is produced.
    Fnv h;
    for (const Payment &p : e.payments) {
        h.add(std::int64_t{p.fileYear});
        h.add('/');
        h.add(std::int64_t{p.period});
        h.add('/');
        h.addPadded(p.payDate.year, 4);
        h.add('-');
        h.addPadded(p.payDate.month, 2);
        h.add('-');
        h.addPadded(p.payDate.day, 2);
        h.add(':');
        h.add(static_cast<std::int64_t>(p.pay));
        h.add(',');
        h.add(static_cast<std::int64_t>(p.tax));
        h.add(',');
        h.add(static_cast<std::int64_t>(p.social));
        h.add(',');
        h.add(p.otsu ? '1' : '0');
        h.add(';');
    }
    h.add('|');
    h.add(std::string_view(declarationBody));
    char buf[20];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h.value()));
    return buf;
}

} // namespace orv::yearend
