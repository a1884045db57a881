/*
 * Reads and writes the company's records in the company database. Loading opens it for reading and
 * keeps whatever it could read, leaving the rest empty. Saving needs the session's write lock and
 * runs the row edit, the municipality changes and the commit in one transaction. The transfer book
 * is read as settings, then accounts, and fails with the first error.
 */
#include "session/companystore.h"

#include "session/session.h"
#include "settings/transfer/transferstore.h"

#include <algorithm>

namespace orv {

CompanyRecords loadCompanyRecords(const std::string &dataDir)
{
    CompanyRecords out;
    auto db = companydb::Database::openForReading(dataDir);
    if (!db)
        return out;
    if (auto c = (*db)->company(); c) {
        out.company = *c;
        // Transfer settings count as entered only when the code is set; missing text fields become
        // empty and a missing type becomes 1.
        if (c->TransferCode)
            out.transfer = TransferSettings{c->TransferCode.value_or(""),   c->TransferName.value_or(""),
                                            c->TransferBank.value_or(""),   c->TransferBranch.value_or(""),
                                            c->TransferType.value_or(1),    c->TransferNumber.value_or(""),
                                            c->TransferCRLF,                c->TransferSogo};
    }
    if (auto m = (*db)->municipalities(); m)
        out.municipalities = std::move(*m);
    return out;
}

namespace {

Status storeMunicipalities(companydb::Database &db, const std::vector<companydb::Municipality> &before,
                           const std::vector<companydb::Municipality> &after)
{
    // Only codes in before but not in after are deleted, and every municipality in after is put,
    // changed or not. Example: before {A,B}, after {B,C}: A is deleted, B and C are put.
    for (const companydb::Municipality &m : before)
        if (std::none_of(after.begin(), after.end(), [&](const auto &a) { return a.Code == m.Code; }))
            if (Status s = db.deleteMunicipality(m.Code); !s)
                return s;
    for (const companydb::Municipality &m : after)
        if (Status s = db.putMunicipality(m); !s)
            return s;
    return Status::ok();
}

} // namespace

Status saveCompanyRecords(const Session &s, const std::function<void(companydb::CompanyInfo &)> &edit,
                          const std::vector<companydb::Municipality> &before,
                          const std::vector<companydb::Municipality> &after,
                          const std::string &noLock)
{
    if (!s.writeLock)
        return Status::error(noLock);
    auto db = companydb::Database::openForWriting(s.dataDir, *s.writeLock);
    if (!db)
        return db.status();
    if (Status begun = (*db)->begin(); !begun)
        return begun;
    auto c = (*db)->company();
    // A missing company row ends the save with its read status, and edit is never called.
    Status st = c ? Status::ok() : c.status();
    if (st) {
        edit(*c);
        st = (*db)->putCompany(*c);
    }
    if (st)
        st = storeMunicipalities(**db, before, after);
    if (st)
        st = (*db)->commit();
    // Any failure after begin, including a failed commit, rolls back, so the row and the
    // municipalities change together or not at all.
    if (!st)
        (*db)->rollback();
    return st;
}

Result<TransferBook> loadTransferBook(const std::string &dataDir)
{
    auto db = companydb::Database::openForReading(dataDir);
    if (!db)
        return db.status();
    auto settings = loadTransferSettings(**db);
    if (!settings)
        return settings.status();
    auto book = loadAccountBook(**db);
    if (!book)
        return book.status();
    return TransferBook{std::move(*settings), std::move(*book)};
}

} // namespace orv
