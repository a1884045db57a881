#include "settings/transfer/transferstore.h"

#include <sqlite3.h>

namespace orv
{

Result<TransferSettings> loadTransferSettings(const companydb::Database &db)
{
    auto c = db.company();
    if (!c)
        return c.status();
    TransferSettings s;
    s.code = c->TransferCode.value_or("");
    s.name = c->TransferName.value_or("");
    s.bank = c->TransferBank.value_or("");
    s.branch = c->TransferBranch.value_or("");
    s.type = c->TransferType.value_or(0);
    s.number = c->TransferNumber.value_or("");
    s.crlf = c->TransferCRLF;
    s.sogo = c->TransferSogo;
    return s;
}

Result<AccountBook> loadAccountBook(const companydb::Database &db)
{
    // The database reads one employee's accounts at a time; the keys come from the table.
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db.handle(), "SELECT DISTINCT UniqueKey FROM account ORDER BY UniqueKey",
                           -1, &st, nullptr) != SQLITE_OK)
        return Status::error(db.path() + ": " + sqlite3_errmsg(db.handle()));
    std::vector<std::string> keys;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        keys.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        return Status::error(db.path() + ": " + sqlite3_errmsg(db.handle()));
    AccountBook book;
    for (const std::string &key : keys) {
        auto list = db.accounts(key);
        if (!list)
            return list.status();
        EmployeeAccounts accounts;
        for (const companydb::BankAccount &a : *list)
            accounts.push_back({a.Bank, a.Branch, a.Type, a.Number, a.Holder, a.Fixed});
        book[key] = std::move(accounts);
    }
    return book;
}

Status saveAccountBook(companydb::Database &db, const AccountBook &book)
{
    if (Status s = db.begin(); !s)
        return s;
    for (const auto &[key, accounts] : book) {
        std::vector<companydb::BankAccount> rows;
        for (std::size_t k = 0; k < accounts.size(); ++k) {
            const BankAccount &a = accounts[k];
            companydb::BankAccount r;
            r.UniqueKey = key;
            r.Rank = static_cast<int>(k) + 1;
            r.Bank = a.bank;
            r.Branch = a.branch;
            r.Number = a.number;
            r.Type = a.type;
            r.Holder = a.holder;
            r.Fixed = a.fixed;
            rows.push_back(r);
        }
        if (Status s = db.putAccounts(key, rows); !s) {
            db.rollback();
            return s;
        }
    }
    return db.commit();
}

} // namespace orv
