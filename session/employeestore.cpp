/*
 * Reads and writes one employee's payee profile, yearly rows, bank accounts and leaves in the
 * company database. Each read opens the database for reading. Writes go through the local
 * openForWriting, which refuses without the session's write lock. Saves compare against the stored
 * rows inside the transaction and write only rows that differ, and a missing stored row is taken
 * as equal to an empty one. Each write commits or rolls back as a whole.
 */
#include "session/employeestore.h"

#include "session/session.h"
#include "settings/companydb/leavestore.h"
#include "settings/transfer/transferstore.h"

namespace orv {

namespace {

bool sameYear(const companydb::EmployeeYear &a, const companydb::EmployeeYear &b)
{
    // Only address, municipality and Ordinary are compared; Year and UniqueKey are not.
    return a.Address == b.Address && a.Municipality == b.Municipality && a.Ordinary == b.Ordinary;
}

// A row with none of the three compared fields set is what a missing stored row counts as.
bool emptyYear(const companydb::EmployeeYear &y) { return !y.Address && !y.Municipality && !y.Ordinary; }

Result<std::unique_ptr<companydb::Database>> openForWriting(const Session &s)
{
    // Without the lock no database is opened, and this message is the error.
    if (!s.writeLock)
        return Status::error("設定フォルダーを他のカナリエが使用中です");
    return companydb::Database::openForWriting(s.dataDir, *s.writeLock);
}

} // namespace

bool sameInsured(const companydb::EmployeeProfile &a, const companydb::EmployeeProfile &b)
{
    return a.InsuredNo == b.InsuredNo && a.PensionNo == b.PensionNo && a.ShortTime == b.ShortTime &&
           a.Over70 == b.Over70;
}

// UniqueKey is not compared, so the key set on a copy does not make two profiles differ.
bool sameProfile(const companydb::EmployeeProfile &a, const companydb::EmployeeProfile &b)
{
    return a.Kana == b.Kana && a.Hired == b.Hired && a.Post == b.Post && a.EDelivery == b.EDelivery &&
           sameInsured(a, b);
}

Status loadPayeeRecords(const Session &s, const std::string &key, int year, PayeeRecords &out)
{
    // The key is set first, so out names the employee even when the database cannot be opened.
    out.profile.UniqueKey = key;
    auto db = companydb::Database::openForReading(s.dataDir);
    if (!db)
        return db.status();
    Status st = Status::ok();
    if (auto m = (*db)->municipalities(); m)
        out.municipalities = std::move(*m);
    else
        st = m.status();
    // A failed municipality read skips the employee rows. A failed profile read still tries the
    // yearly row, and the last failure is the status returned.
    if (st && !key.empty()) {
        if (auto p = (*db)->profile(key); !p)
            st = p.status();
        else if (*p)
            out.profile = **p;
        if (auto y = (*db)->employeeYear(key, year); !y)
            st = y.status();
        else if (*y)
            out.years[year] = **y;
    }
    return st;
}

std::optional<companydb::EmployeeYear> storedEmployeeYear(const std::string &dataDir,
                                                          const std::string &key, int year)
{
    if (key.empty())
        return std::nullopt;
    auto d = companydb::Database::openForReading(dataDir);
    auto row = d ? (*d)->employeeYear(key, year)
                 : Result<std::optional<companydb::EmployeeYear>>(d.status());
    // A failed open or read gives none, the same as no stored row.
    return row ? *row : std::nullopt;
}

bool payeeDiffers(const Session &s, const std::string &key, const companydb::EmployeeProfile &profile,
                  const std::vector<companydb::EmployeeYear> &years)
{
    auto db = companydb::Database::openForReading(s.dataDir);
    // An unreadable database counts as a difference.
    if (!db)
        return true;
    // With an empty key or no stored profile, the comparison is against a default-constructed
    // profile.
    companydb::EmployeeProfile stored;
    if (!key.empty())
        if (auto p = (*db)->profile(key); p && *p)
            stored = **p;
    if (!sameProfile(profile, stored))
        return true;
    for (const companydb::EmployeeYear &y : years) {
        auto row = key.empty() ? Result<std::optional<companydb::EmployeeYear>>(std::nullopt)
                               : (*db)->employeeYear(key, y.Year);
        if (!row)
            return true;
        // A stored row must match on the three fields; without one the edited row must be empty.
        // Example: no stored 2025 row and an edited row with only Address set returns true.
        if (*row ? !sameYear(y, **row) : !emptyYear(y))
            return true;
    }
    return false;
}

Status savePayeeRecords(const Session &s, const std::string &key,
                        const companydb::EmployeeProfile &profile,
                        const std::vector<companydb::EmployeeYear> &years)
{
    auto db = openForWriting(s);
    if (!db)
        return db.status();
    companydb::Database &d = **db;
    Status st = d.begin();
    if (st) {
        // The profile is read inside the transaction, so the comparison is against the row about
        // to be overwritten.
        auto stored = d.profile(key);
        if (!stored)
            st = stored.status();
        if (st) {
            companydb::EmployeeProfile p = profile;
            p.UniqueKey = key;
            const bool any = p.Kana || p.Hired || p.Post || p.EDelivery || p.InsuredNo || p.PensionNo ||
                             p.ShortTime || p.Over70;
            if (*stored ? !sameProfile(p, **stored) : any)
                st = d.putProfile(p);
        }
    }
    for (companydb::EmployeeYear y : years) {
        // Once a step fails, no more rows are read or written, and the rollback below undoes what
        // was done.
        if (!st)
            break;
        // y is a copy, so the key is set here without touching the caller's vector.
        y.UniqueKey = key;
        auto row = d.employeeYear(key, y.Year);
        if (!row)
            st = row.status();
        else if (*row ? !sameYear(y, **row) : !emptyYear(y))
            st = d.putEmployeeYear(y);
    }
    if (st)
        st = d.commit();
    if (!st)
        d.rollback();
    return st;
}

Result<EmployeeAccounts> storedAccounts(const Session &s, const std::string &key)
{
    auto db = companydb::Database::openForReading(s.dataDir);
    if (!db)
        return db.status();
    auto rows = (*db)->accounts(key);
    if (!rows)
        return rows.status();
    EmployeeAccounts out;
    for (const companydb::BankAccount &a : *rows)
        out.push_back({a.Bank, a.Branch, a.Type, a.Number, a.Holder, a.Fixed});
    return out;
}

Status saveAccounts(const Session &s, const std::string &key, const EmployeeAccounts &accounts)
{
    auto db = openForWriting(s);
    if (!db)
        return db.status();
    // All of the key's accounts go to saveAccountBook as one entry of the book.
    return saveAccountBook(**db, {{key, accounts}});
}

Result<std::vector<leave::Leave>> storedLeaves(const Session &s, const std::string &key)
{
    auto db = companydb::Database::openForReading(s.dataDir);
    if (!db)
        return db.status();
    auto rows = companydb::leaves(**db, key);
    if (!rows)
        return rows.status();
    std::vector<leave::Leave> out;
    for (const companydb::StoredLeave &l : *rows)
        out.push_back(l.leave);
    return out;
}

Status replaceLeaves(const Session &s, const std::string &key,
                     const std::vector<leave::Leave> &before, const std::vector<leave::Leave> &now)
{
    auto db = openForWriting(s);
    if (!db)
        return db.status();
    Status st = (*db)->begin();
    // Each leave of before is deleted by its from date, then every leave of now is put, so a leave
    // in both is deleted and stored again. The first failure stops the rest and rolls back.
    for (const leave::Leave &l : before)
        if (st) {
            auto gone = companydb::deleteLeave(**db, key, l.from);
            st = gone ? Status::ok() : gone.status();
        }
    for (const leave::Leave &l : now)
        if (st)
            st = companydb::putLeave(**db, {key, l});
    if (st)
        st = (*db)->commit();
    else
        (*db)->rollback();
    return st;
}

} // namespace orv
