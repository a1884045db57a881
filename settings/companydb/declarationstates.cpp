/*
 * Builds each employee's DeclarationState from the rows the database holds. The declaration stored
 * for the year comes first; failing that, a draft is made from the previous year's body through
 * yearend::carryOver; failing that, there is none. declarationFor does this for one key with at
 * most two lookups. declarationStates does it for a set of keys with two list queries, filling
 * stored years first so a carried draft never replaces one.
 */
#include "settings/companydb/declarationstates.h"

#include "settings/companydb/declarationjson.h"

namespace orv::companydb {

namespace {

using yearend::DeclarationState;

// The state of a declaration from what the database holds for the year and the year before.
Result<DeclarationState> declarationFrom(const Database &db, const std::string &key, int year,
                                         const StoredDeclaration *stored,
                                         const StoredDeclaration *last)
{
    // A stored body that cannot be parsed is an error naming the file, the key and the year. The
    // Confirmed column, not the body, decides whether the declaration is confirmed.
    if (stored) {
        DeclarationState s;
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
    if (!last)
        return yearend::noDeclaration();
    DeclarationState s;
    // An unreadable previous-year body is not an error. The state is returned at its defaults,
    // with `carried` left false.
    if (auto parsed = parseDeclaration(last->Body)) {
        s.declaration = yearend::carryOver(parsed->declaration);
        s.carried = true;
    }
    return s;
}

} // namespace

Result<DeclarationState> declarationFor(const Database &db, const std::string &key, int year)
{
    auto stored = db.declaration(key, year);
    if (!stored)
        return stored.status();
    // The previous year is looked up only when nothing is stored for this year.
    if (*stored)
        return declarationFrom(db, key, year, &**stored, nullptr);
    auto last = db.declaration(key, year - 1);
    if (!last)
        return last.status();
    return declarationFrom(db, key, year, nullptr, *last ? &**last : nullptr);
}

Result<std::map<std::string, DeclarationState>>
declarationStates(const Database &db, int year, const std::set<std::string> &keys)
{
    auto now = db.declarations(year);
    if (!now)
        return now.status();
    auto before = db.declarations(year - 1);
    if (!before)
        return before.status();
    std::map<std::string, DeclarationState> out;
    for (const StoredDeclaration &d : *now) {
        if (!keys.count(d.UniqueKey))
            continue;
        auto s = declarationFrom(db, d.UniqueKey, year, &d, nullptr);
        if (!s)
            return s.status();
        out.emplace(d.UniqueKey, std::move(*s));
    }
    for (const StoredDeclaration &d : *before) {
        // A key already filled from this year's rows is skipped, so the stored declaration wins
        // over the carried one.
        if (!keys.count(d.UniqueKey) || out.count(d.UniqueKey))
            continue;
        auto s = declarationFrom(db, d.UniqueKey, year, nullptr, &d);
        if (!s)
            return s.status();
        out.emplace(d.UniqueKey, std::move(*s));
    }
    return out;
}

} // namespace orv::companydb
