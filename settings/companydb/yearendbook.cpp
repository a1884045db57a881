/*
 * Builds the year-end adjustment book. For each employee in the year's collected pay figures it
 * picks the declaration to use, runs the adjustment, attaches any recorded settlements and decides
 * whether they are stale. computeYearEnd reads settlements and two years of declarations once
 * each, then looks them up per employee in maps. declarationFor resolves the same choice for a
 * single employee with direct queries. staleNotice reruns the whole computation read-only to count
 * stale settlements, and returns an empty string when any step fails.
 */
#include "settings/companydb/yearendbook.h"

#include "core/yearend/slip.h"
#include "settings/companydb/declarationjson.h"

#include <algorithm>
#include <map>

namespace orv::companydb {

namespace {

// The state of a declaration from what the database holds for the year and the year before.
Result<DeclarationState> declarationFrom(const Database &db, const std::string &key, int year,
                                         const StoredDeclaration *stored,
                                         const StoredDeclaration *last)
{
    // A stored declaration of the year takes precedence. Its Confirmed column overrides whatever
    // the body says, and a body that does not parse is an error naming the file, key and year.
    DeclarationState s;
    if (stored) {
        auto parsed = parseDeclaration(stored->Body);
        if (!parsed)
            return Status::error(db.path() + ": the declaration of " + key + " for " +
                                 std::to_string(year) + " cannot be read: " + parsed.message());
        s.declaration = std::move(parsed->declaration);
        s.declaration.Confirmed = stored->Confirmed;
        s.stored = true;
        s.confirmed = stored->Confirmed;
        s.body = stored->Body;
        s.revision = stored->Revision;
        return s;
    }
    // Without one, the previous year's body, carried over, becomes the draft. An unparsable
    // previous body is skipped, which leaves a default declaration with carried unset. With no
    // previous year at all, Confirmed is set false explicitly.
    if (last) {
        auto parsed = parseDeclaration(last->Body);
        if (parsed) {
            s.declaration = yearend::carryOver(parsed->declaration);
            s.carried = true;
        }
    } else {
        s.declaration.Confirmed = false;
    }
    return s;
}

// Every declaration of a year by employee, read at once.
Result<std::map<std::string, StoredDeclaration>> declarationsOf(const Database &db, int year)
{
    auto list = db.declarations(year);
    if (!list)
        return list.status();
    std::map<std::string, StoredDeclaration> out;
    for (StoredDeclaration &d : *list) {
        // The key is copied first because d is moved in the same call, and the order in which
        // arguments are evaluated is unspecified. The primary key (UniqueKey, Year) gives at most
        // one row per employee.
        std::string key = d.UniqueKey;
        out.emplace(std::move(key), std::move(d));
    }
    return out;
}

// The pointer stays valid only while the map lives and the entry is not erased.
const StoredDeclaration *findIn(const std::map<std::string, StoredDeclaration> &m,
                                const std::string &key)
{
    auto it = m.find(key);
    return it == m.end() ? nullptr : &it->second;
}

} // namespace

Result<DeclarationState> declarationFor(const Database &db, const std::string &key, int year)
{
    auto stored = db.declaration(key, year);
    if (!stored)
        return stored.status();
    if (*stored)
        return declarationFrom(db, key, year, &**stored, nullptr);
    // The previous year is read only when the year itself has no declaration.
    auto last = db.declaration(key, year - 1);
    if (!last)
        return last.status();
    return declarationFrom(db, key, year, nullptr, *last ? &**last : nullptr);
}

bool settlementStale(const EmployeeYearEnd &e)
{
    // No settlement of either kind means never stale.
    if (!e.inRun && !e.separate)
        return false;
    // A separate settlement, when present, is checked instead of the one in a run. It is stale
    // when the fingerprint has changed since settling, or when the settled amount no longer equals
    // the current difference.
    const Settlement &latest = e.separate ? *e.separate : *e.inRun;
    return latest.Fingerprint != e.fingerprint || e.settled() != e.adjustment.difference;
}

Result<YearEndBook> computeYearEnd(int year, const yearend::YearFiles &files, const Database &db,
                                   const yearend::Rules &rules, const std::string &onlyKey,
                                   bool withTrace)
{
    auto figures = yearend::collectYear(year, files);
    if (!figures)
        return figures.status();
    auto settlements = db.settlements(year);
    if (!settlements)
        return settlements.status();
    // Keyed by (UniqueKey, Separate), so an employee can have one settlement in a run and one
    // separate.
    std::map<std::pair<std::string, bool>, Settlement> settled;
    for (const Settlement &s : *settlements)
        settled[{s.UniqueKey, s.Separate}] = s;
    // The declarations of the year and of the year before (drafts), each read with one query.
    auto declared = declarationsOf(db, year);
    if (!declared)
        return declared.status();
    auto declaredBefore = declarationsOf(db, year - 1);
    if (!declaredBefore)
        return declaredBefore.status();

    YearEndBook book;
    book.year = year;
    book.figures = std::move(*figures);
    // The pay date of the year's last saved salary run.
    Date lastSalary;
    // Only saved runs with a period of 12 or less count. If there are none, lastSalary stays the
    // default Date, and decemberLeaver is then false for everyone.
    for (const yearend::Run &run : book.figures.runs)
        if (run.saved && run.period <= 12)
            lastSalary = std::max(lastSalary, run.payDate);
    for (const yearend::EmployeeFigures &f : book.figures.employees) {
        if (!onlyKey.empty() && f.UniqueKey != onlyKey)
            continue;
        EmployeeYearEnd e;
        e.figures = f;
        const StoredDeclaration *stored = findIn(*declared, f.UniqueKey);
        // The previous year's declaration is looked up only when the year has none, as in
        // declarationFor.
        auto decl = declarationFrom(db, f.UniqueKey, year, stored,
                                    stored ? nullptr : findIn(*declaredBefore, f.UniqueKey));
        if (!decl)
            return decl.status();
        e.declaration = std::move(*decl);
        yearend::AdjustmentInput in;
        in.year = year;
        in.pay = f.pay;
        in.taxWithheld = f.tax;
        in.social = f.social;
        // A draft or carried declaration is not confirmed, so the adjustment runs without any
        // declaration.
        in.declaration = e.declaration.confirmed ? &e.declaration.declaration : nullptr;
        in.otsu = f.otsu;
        // A leaving date of an earlier year: left then, whatever this year still pays.
        in.leftEarlierYear = f.retired && f.retiredOn.year && f.retiredOn.year < year;
        // Left before the company's last pay of the year: paid last before it, and retired;
        // except someone who left in December after the year's last salary was paid to him.
        const bool decemberLeaver = f.retired && f.retiredOn.year == year &&
                                    f.retiredOn.month == 12 && lastSalary.year == year &&
                                    lastSalary.month == 12 && !(f.lastPay < lastSalary);
        // Leaving mid-year also needs a last pay before the company's last pay of the year, and
        // either no leaving date or one in this year.
        in.leftMidYear = f.retired && !decemberLeaver &&
                         f.lastPay < book.figures.companyLastPay &&
                         (!f.retiredOn.year || f.retiredOn.year == year);
        in.judgedOn = yearend::judgingDate(year, e.declaration.declaration.Self.Deceased,
                                           f.retired ? f.retiredOn : Date{});
        // The trace is owned by e and allocated only on request; otherwise adjust receives null.
        if (withTrace)
            e.trace = std::make_unique<CalcTrace>();
        e.adjustment = yearend::adjust(in, rules, e.trace.get());
        e.warnings = f.warnings;
        for (const std::string &w : e.adjustment.warnings)
            e.warnings.push_back(w);
        // Warns only when the declaration is confirmed, both numbers are present and they differ.
        if (const auto &no = e.declaration.declaration.MyNo;
            e.declaration.confirmed && no && f.MyNo && *no != *f.MyNo)
            e.warnings.push_back(yearend::kMyNoConflict);
        if (auto it = settled.find({f.UniqueKey, false}); it != settled.end())
            e.inRun = it->second;
        if (auto it = settled.find({f.UniqueKey, true}); it != settled.end())
            e.separate = it->second;
        // A run that pays or collects 年調過不足 the database has no record of (typed in by hand,
        // or written by a program that crashed between the two files): said, so that it is not
        // settled a second time.
        for (const yearend::Payment &p : f.payments)
            if (p.settlement != 0 &&
                !(e.inRun && e.inRun->Period == p.period && e.inRun->PayFileYear == p.fileYear))
                e.warnings.push_back(yearend::runLabel(p.fileYear, p.period, p.payDate) +
                                     "の年調過不足（" + std::to_string(p.settlement) +
                                     "円）に精算の記録がありません。");
        // The body enters the fingerprint only when confirmed. Editing a draft leaves the
        // fingerprint as it is, while changing a confirmed declaration marks its settlement stale.
        e.fingerprint = yearend::fingerprint(f, e.declaration.confirmed ? e.declaration.body : "");
        e.stale = settlementStale(e);

        YearEndTotals &t = book.totals;
        ++t.employees;
        t.pay += e.adjustment.pay;
        t.taxWithheld += e.adjustment.taxWithheld;
        // Ineligible employees count only toward employees, pay and taxWithheld. Refunds add as
        // positive amounts: a difference of -3000 adds 3000 to refunds, and a difference of 0 adds
        // nothing to shortfalls.
        if (e.adjustment.eligible) {
            ++t.eligible;
            t.annualTax += e.adjustment.annualTax;
            if (e.adjustment.difference < 0)
                t.refunds -= e.adjustment.difference;
            else
                t.shortfalls += e.adjustment.difference;
        }
        t.stale += e.stale ? 1 : 0;
        book.employees.push_back(std::move(e));
    }
    return book;
}

std::string staleNotice(const std::string &dataDir, const std::string &progDir, int year,
                        const std::string &downloadedTables)
{
    // Every failure below returns an empty notice. A year with no settlements skips the costly
    // computation.
    auto db = Database::openForReading(dataDir);
    if (!db)
        return {};
    auto s = (*db)->settlements(year);
    if (!s || s->empty())
        return {};
    auto rules = yearend::Rules::load(progDir, year, downloadedTables);
    auto files = yearend::loadYearFiles(dataDir, year);
    if (!rules || !files)
        return {};
    auto book = computeYearEnd(year, *files, **db, *rules);
    // A failed computation or zero stale settlements gives no notice.
    if (!book || book->totals.stale == 0)
        return {};
    return "年末調整の精算後に支給または申告内容が変わった社員がいます（" +
           std::to_string(book->totals.stale) + "人）。再度精算してください。";
}

} // namespace orv::companydb
