#include "reports/model/monthlylist.h"

#include "core/calc/calc.h"
#include "core/report/runlabel.h"
#include "core/util/numtext.h"
#include "core/util/sjis.h"
#include "reports/draw/document.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace orv::reports {

namespace {

bool active(const PayImage &img, int slot)
{
    return slot >= 1 && slot <= kSlots && SlotInUse(img, slot) && !IsRetired(img, slot);
}

std::string busyoText(const TSyainRec &rec)
{
    return trim(sjisToUtf8(rec.Busyo.view()));
}

std::string groupText(const TSyainRec &rec, MonthlyMethod method)
{
    return method == MonthlyMethod::ByDepartment ? busyoText(rec) : KubunText(rec);
}

// The first `n` characters of `text`, separated by blanks: "特 別 賞 与".
std::string spaced(const std::string &text, std::size_t n)
{
    std::string out;
    std::size_t count = 0;
    for (const TextUnit &u : textUnits(text)) {
        if (count == n)
            break;
        if (count++ > 0)
            out += ' ';
        out += u.utf8;
    }
    return out;
}

void header(MonthlyTable &t, const MonthlySource &src, const THeadRec &head)
{
    const PayImage &img = src.img;
    const int k = img.KikanNo;
    const RunLabel label =
        runLabel(src.fileEraCode, src.fileEraYear, k, img.Kihon.SikyuKbn,
                 k > 12 ? img.Head.SikyuM[k - 13] : 0, {src.opt.SyoyoName, src.opt.TokuSyoyo});
    t.runName = label.listName();
    const std::string year = label.eraName() + std::to_string(label.eraYear) + "年 ";
    const int m = head.PrnSikyuM[k - 1], d = head.PrnSikyuD[k - 1];
    const bool remembered = m != 0 && d != 0;
    const bool kbnBefore = k <= 12 && img.Kihon.SikyuKbn == -1;
    const char *ki = src.opt.SyoyoName ? "季" : "期";
    const std::string month = std::to_string(label.month);
    t.titleX = remembered ? 95 : 100;
    if (k <= 12)
        t.title = year + month + (remembered || kbnBefore ? "月分給与一覧" : " 月 分 給 与 一 覧");
    else if (k == 13)
        t.title = year + (remembered ? std::string("夏") + ki + "賞与一覧"
                                     : std::string("夏 ") + ki + " 賞 与 一 覧");
    else if (k == 14)
        t.title = year + (remembered ? std::string("冬") + ki + "賞与一覧"
                                     : std::string("冬 ") + ki + " 賞 与 一 覧");
    else
        t.title = year + (remembered ? src.opt.TokuSyoyo + "一覧"
                                     : spaced(src.opt.TokuSyoyo, 4) + " 一 覧");

    t.company = sjisToUtf8(img.Kihon.Syamei.view());
    char buf[64];
    if (remembered) {
        std::snprintf(buf, sizeof buf, "支給日:%d月%d日", m, d);
        t.payDateText = buf;
        t.payDateX = 165;
    } else if (kbnBefore) {
        std::snprintf(buf, sizeof buf, "(%d月支給)", k);
        t.payDateText = buf;
        t.payDateX = 170;
    }
}

// Per slot: the cells of an employee column and the amounts the sums add.
struct EmployeeValues {
    std::vector<LedgerCell> cells;
    std::vector<std::int64_t> amounts; // per line; 0 on attendance and pay date lines
};

EmployeeValues employeeValues(const MonthlyTable &t, const MonthlySource &src, const THeadRec &head,
                              int slot)
{
    const PayImage &img = src.img;
    const auto a = static_cast<std::size_t>(slot);
    const std::int64_t net = SasihikiSikyu(img, slot, src.items);
    const int k = img.KikanNo;
    EmployeeValues v;
    v.amounts.assign(t.lines.size(), 0);
    for (std::size_t i = 0; i < t.lines.size(); ++i) {
        const LedgerLine &l = t.lines[i];
        if (l.section == LedgerSection::Attendance) {
            v.cells.push_back(LedgerCell::ofAttendance(ledgerAttendance(l.number, img.Kintai[a]),
                                                       IsJikanItem(l.label), src.opt.TimeStyle));
        } else if (l.section == LedgerSection::PayDate) {
            const int m = head.PrnSikyuM[k - 1], d = head.PrnSikyuD[k - 1];
            if (m == 0 || d == 0) {
                v.cells.emplace_back();
            } else {
                char buf[32];
                std::snprintf(buf, sizeof buf, " %2d/%2d", m, d);
                v.cells.push_back(LedgerCell::ofText(buf, CellKind::PayDate));
            }
        } else {
            v.amounts[i] = ledgerAmount(l.number, img.Sikyu[a], img.Koujo[a], net);
            v.cells.push_back(LedgerCell::ofAmount(v.amounts[i]));
        }
    }
    return v;
}

std::string sumHeading(const std::string &name, int members, bool shortWhenLong)
{
    std::string h = name + "計(" + std::to_string(members) + "名)";
    if (shortWhenLong && sjis(h).size() > 16)
        h = name + "計(" + std::to_string(members) + ")";
    return h;
}

} // namespace

std::vector<const LedgerLine *> MonthlyTable::writtenLines() const
{
    std::vector<const LedgerLine *> out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const LedgerLine &l = lines[i];
        if (!l.written)
            continue;
        bool used = !l.onlyWhenUsed;
        for (const MonthlyColumn &c : columns)
            used = used || (i < c.cells.size() && c.cells[i].kind == CellKind::Amount &&
                            c.cells[i].amount != 0);
        if (used)
            out.push_back(&l);
    }
    return out;
}

int MonthlyTable::lineIndex(int number) const
{
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].number == number)
            return static_cast<int>(i);
    return -1;
}

MonthlyTable buildMonthlyList(const MonthlySource &src, const std::vector<int> &order)
{
    const PayImage &img = src.img;
    const THeadRec &head = src.payDateHead ? *src.payDateHead : img.Head;
    MonthlyTable t;
    t.kikanNo = img.KikanNo;
    t.method = src.method;
    t.oldLayout = src.oldLayout && src.method == MonthlyMethod::Normal;
    t.lines = ledgerLines(src.opt, src.flags);
    if (img.isBonus()) {
        t.lines[static_cast<std::size_t>(t.lineIndex(kFirstAmountLine))].label = "賞与";
        t.lines[static_cast<std::size_t>(t.lineIndex(kFirstAmountLine + 1))].label = "役員報酬";
    }
    header(t, src, head);

    // Active employees in list order and in slot order, each slot once.
    std::vector<int> listed, bySlot;
    std::array<bool, kSlots + 1> seen{};
    for (int a : order)
        if (active(img, a) && !seen[static_cast<std::size_t>(a)]) {
            seen[static_cast<std::size_t>(a)] = true;
            listed.push_back(a);
        }
    for (int a = 1; a <= kSlots; ++a)
        if (seen[static_cast<std::size_t>(a)])
            bySlot.push_back(a);
    t.activeCount = static_cast<int>(listed.size());

    std::array<EmployeeValues, kSlots + 1> values;
    for (int a : listed)
        values[static_cast<std::size_t>(a)] = employeeValues(t, src, head, a);

    auto employee = [&](int a, int group) {
        MonthlyColumn c;
        c.kind = MonthlyColumnKind::Employee;
        c.heading = trim(sjisToUtf8(img.Syain[static_cast<std::size_t>(a)].Simei.view()));
        c.slot = a;
        c.group = group;
        c.members = 1;
        c.cells = values[static_cast<std::size_t>(a)].cells;
        t.columns.push_back(std::move(c));
    };
    // A column of sums over `slots`: amounts only.
    auto sums = [&](MonthlyColumnKind kind, std::string heading, int group,
                    const std::vector<int> &slots) {
        MonthlyColumn c;
        c.kind = kind;
        c.heading = std::move(heading);
        c.group = group;
        c.members = static_cast<int>(slots.size());
        c.cells.resize(t.lines.size());
        for (std::size_t i = 0; i < t.lines.size(); ++i) {
            if (t.lines[i].number < kFirstAmountLine)
                continue;
            std::int64_t s = 0;
            for (int a : slots)
                s += values[static_cast<std::size_t>(a)].amounts[i];
            c.cells[i] = LedgerCell::ofAmount(s);
        }
        t.columns.push_back(std::move(c));
    };
    auto groupIndex = [&](const std::string &name) {
        for (std::size_t g = 0; g < t.groups.size(); ++g)
            if (t.groups[g].name == name)
                return static_cast<int>(g);
        t.groups.push_back({name, 0});
        return static_cast<int>(t.groups.size() - 1);
    };

    if (t.oldLayout) {
        // Employees in slot order, then one subtotal per class with an active member (the
        // class list's entries first), then the total.
        for (const char *name : {"役員", "一般社員", "臨時社員", "パート", "アルバイト"})
            for (int a : bySlot)
                if (KubunText(img.Syain[static_cast<std::size_t>(a)]) == name) {
                    groupIndex(name);
                    break;
                }
        for (int a : bySlot)
            groupIndex(KubunText(img.Syain[static_cast<std::size_t>(a)]));
        std::vector<std::vector<int>> members(t.groups.size());
        for (int a : bySlot) {
            const int g = groupIndex(KubunText(img.Syain[static_cast<std::size_t>(a)]));
            members[static_cast<std::size_t>(g)].push_back(a);
            ++t.groups[static_cast<std::size_t>(g)].members;
            employee(a, g);
        }
        for (std::size_t g = 0; g < t.groups.size(); ++g)
            sums(MonthlyColumnKind::Subtotal,
                 sumHeading(t.groups[g].name, t.groups[g].members, true), static_cast<int>(g),
                 members[g]);
    } else if (src.method == MonthlyMethod::Normal) {
        for (int a : listed)
            employee(a, -1);
    } else {
        if (src.method == MonthlyMethod::ByClass)
            for (const char *name : {"役員", "一般社員", "臨時社員", "パート", "アルバイト"})
                groupIndex(name);
        for (int a = 1; a <= kSlots; ++a)
            if (SlotInUse(img, a))
                groupIndex(groupText(img.Syain[static_cast<std::size_t>(a)], src.method));
        std::vector<std::vector<int>> members(t.groups.size());
        for (int a : listed) {
            const int g = groupIndex(groupText(img.Syain[static_cast<std::size_t>(a)], src.method));
            members[static_cast<std::size_t>(g)].push_back(a);
            ++t.groups[static_cast<std::size_t>(g)].members;
        }
        for (std::size_t g = 0; g < t.groups.size(); ++g) {
            if (members[g].empty())
                continue;
            for (int a : members[g])
                employee(a, static_cast<int>(g));
            sums(MonthlyColumnKind::Subtotal,
                 sumHeading(t.groups[g].name, t.groups[g].members, false), static_cast<int>(g),
                 members[g]);
        }
    }
    sums(MonthlyColumnKind::Total, "合 計(" + std::to_string(t.activeCount) + "名)", -1, bySlot);
    return t;
}

std::string monthlyListFileTitle(int fileEraCode, int fileEraYear, int kikanNo, int bonusPayMonth,
                                 const RunNames &names)
{
    // The period's own month, whatever SikyuKbn says.
    const RunLabel l = runLabel(fileEraCode, fileEraYear, kikanNo, 0, bonusPayMonth, names);
    return l.eraName() + std::to_string(l.eraYear) + "年･" + l.runName + "一覧";
}

std::vector<MonthlyPage> monthlyPages(const MonthlyTable &table)
{
    std::vector<MonthlyPage> pages;
    auto flow = [&pages](const std::vector<int> &columns, const std::string &group, bool grouped) {
        for (std::size_t i = 0; i < columns.size(); i += 10) {
            MonthlyPage p;
            p.columns.assign(columns.begin() + static_cast<std::ptrdiff_t>(i),
                             columns.begin() +
                                 static_cast<std::ptrdiff_t>(std::min(i + 10, columns.size())));
            p.group = group;
            p.grouped = grouped;
            pages.push_back(std::move(p));
        }
    };
    const int n = static_cast<int>(table.columns.size());
    if (table.method == MonthlyMethod::Normal) {
        std::vector<int> all;
        for (int c = 0; c < n; ++c)
            all.push_back(c);
        flow(all, {}, false);
        return pages;
    }
    // Each group's employees and its subtotal; the grand total is for files only.
    std::vector<int> run;
    for (int c = 0; c < n; ++c) {
        const MonthlyColumn &col = table.columns[static_cast<std::size_t>(c)];
        if (col.kind == MonthlyColumnKind::Total)
            continue;
        run.push_back(c);
        if (col.kind == MonthlyColumnKind::Subtotal) {
            flow(run, table.groups[static_cast<std::size_t>(col.group)].name, true);
            run.clear();
        }
    }
    return pages;
}

} // namespace orv::reports
