// The company's and the employees' records in the company database: profiles, yearly
// addresses, the company, municipalities and bank accounts.
#include "settings/companydb/companydb.h"

#include "settings/companydb/sqlaccess.h"

namespace orv::companydb {

using sql::Stmt;

// Refuses an empty key or one longer than 16 bytes (std::string size, so UTF-8 bytes, not
// characters), then makes the employee row if it is missing. INSERT OR IGNORE leaves an existing
// row and its profile columns as they are, so calling this again for the same key changes nothing.
// The writers below call it first; putProfile's UPDATE would change no row for a new key without
// it.
Status Database::ensureEmployee(const std::string &key)
{
    if (key.empty() || key.size() > 16)
        return Status::error(m_path + ": '" + key + "' is not an employee's UniqueKey");
    return Stmt(m_db, "INSERT OR IGNORE INTO employee (UniqueKey) VALUES (?)").bind(key).run();
}

// No row gives nullopt, and a failed step gives the statement's error. A row that only
// ensureEmployee made, for example through putEmployeeYear or putAccounts, comes back as a profile
// rather than nullopt.
Result<std::optional<EmployeeProfile>> Database::profile(const std::string &key) const
{
    Stmt st(m_db, "SELECT Kana, Hired, Post, EDelivery, InsuredNo, PensionNo, ShortTime, Over70 "
                  "FROM employee WHERE UniqueKey = ?");
    st.bind(key);
    int rc = st.step();
    if (rc == SQLITE_DONE)
        return std::optional<EmployeeProfile>();
    if (rc != SQLITE_ROW)
        return st.error();
    // Columns 0..7 follow the SELECT and fill the struct in declaration order after UniqueKey, so
    // the SELECT and EmployeeProfile must change together.
    EmployeeProfile p{key,          st.optText(0),        st.optText(1),       st.optText(2),
                      st.optText(3), st.optText(4),       st.optText(5),       st.integer(6) != 0,
                      st.integer(7) != 0};
    return std::optional<EmployeeProfile>(std::move(p));
}

// Every column is set from `p`, so this is a whole-profile write. Read the profile first, change
// it, then put it back, or fields the caller did not mean to touch are overwritten.
Status Database::putProfile(const EmployeeProfile &p)
{
    if (Status s = ensureEmployee(p.UniqueKey); !s)
        return s;
    return Stmt(m_db, "UPDATE employee SET Kana = ?, Hired = ?, Post = ?, EDelivery = ?, "
                      "InsuredNo = ?, PensionNo = ?, ShortTime = ?, Over70 = ? WHERE UniqueKey = ?")
        .bind(p.Kana)
        .bind(p.Hired)
        .bind(p.Post)
        .bind(p.EDelivery)
        .bind(p.InsuredNo)
        .bind(p.PensionNo)
        .bind(p.ShortTime)
        .bind(p.Over70)
        .bind(p.UniqueKey)
        .run();
}

// Looks up the pair of key and year. A missing row is nullopt, not an error.
Result<std::optional<EmployeeYear>> Database::employeeYear(const std::string &key, int year) const
{
    Stmt st(m_db, "SELECT Address, Municipality, Ordinary FROM employee_year "
                  "WHERE UniqueKey = ? AND Year = ?");
    st.bind(key).bind(year);
    int rc = st.step();
    if (rc == SQLITE_DONE)
        return std::optional<EmployeeYear>();
    if (rc != SQLITE_ROW)
        return st.error();
    return std::optional<EmployeeYear>(
        EmployeeYear{key, year, st.optText(0), st.optText(1), st.optText(2)});
}

Status Database::putEmployeeYear(const EmployeeYear &y)
{
    if (Status s = ensureEmployee(y.UniqueKey); !s)
        return s;
    // INSERT OR REPLACE deletes any row that clashes with the table's unique constraint before
    // inserting, so the three fields are always written together.
    return Stmt(m_db, "INSERT OR REPLACE INTO employee_year (UniqueKey, Year, Address, "
                      "Municipality, Ordinary) VALUES (?, ?, ?, ?, ?)")
        .bind(y.UniqueKey)
        .bind(y.Year)
        .bind(y.Address)
        .bind(y.Municipality)
        .bind(y.Ordinary)
        .run();
}

// The company is the row with id 1. When it is missing, a default CompanyInfo is returned (every
// optional empty, every flag false), not an error.
Result<CompanyInfo> Database::company() const
{
    Stmt st(m_db, "SELECT Zip, Address, Tel, Owner, HouNo, Closing, OfficePref, OfficeDistrict, "
                  "OfficeSymbol, OfficeNumber, Specified, TransferCode, TransferName, "
                  "TransferBank, TransferBranch, TransferNumber, TransferType, TransferCRLF, "
                  "OfficeName, ContactName, ContactSection, ContactTel, Business, Accountant, "
                  "AccountantTel, Submitted, TransferSogo FROM company WHERE id = 1");
    int rc = st.step();
    CompanyInfo c;
    if (rc == SQLITE_DONE)
        return c;
    if (rc != SQLITE_ROW)
        return st.error();
    // The indices follow the SELECT list, not the struct. For example, OfficeName is column 18
    // after TransferCRLF, although the struct declares it right after Specified.
    c.Zip = st.optText(0);
    c.Address = st.optText(1);
    c.Tel = st.optText(2);
    c.Owner = st.optText(3);
    c.HouNo = st.optText(4);
    c.Closing = st.optInt(5);
    c.OfficePref = st.optText(6);
    c.OfficeDistrict = st.optText(7);
    c.OfficeSymbol = st.optText(8);
    c.OfficeNumber = st.optText(9);
    c.Specified = st.integer(10) != 0;
    c.TransferCode = st.optText(11);
    c.TransferName = st.optText(12);
    c.TransferBank = st.optText(13);
    c.TransferBranch = st.optText(14);
    c.TransferNumber = st.optText(15);
    c.TransferType = st.optInt(16);
    c.TransferCRLF = st.integer(17) != 0;
    c.OfficeName = st.optText(18);
    c.ContactName = st.optText(19);
    c.ContactSection = st.optText(20);
    c.ContactTel = st.optText(21);
    c.Business = st.optText(22);
    c.Accountant = st.optText(23);
    c.AccountantTel = st.optText(24);
    c.Submitted = st.optText(25);
    c.TransferSogo = st.integer(26) != 0;
    return c;
}

Status Database::putCompany(const CompanyInfo &c)
{
    // The id is always the literal 1, so this method keeps a single company row. The 27 binds
    // after it must follow the column list in order.
    return Stmt(m_db, "INSERT OR REPLACE INTO company (id, Zip, Address, Tel, Owner, HouNo, "
                      "Closing, OfficePref, OfficeDistrict, OfficeSymbol, OfficeNumber, Specified, "
                      "TransferCode, TransferName, TransferBank, TransferBranch, TransferNumber, "
                      "TransferType, TransferCRLF, OfficeName, ContactName, ContactSection, "
                      "ContactTel, Business, Accountant, AccountantTel, Submitted, TransferSogo) "
                      "VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                      "?, ?, ?, ?, ?, ?, ?, ?)")
        .bind(c.Zip)
        .bind(c.Address)
        .bind(c.Tel)
        .bind(c.Owner)
        .bind(c.HouNo)
        .bind(c.Closing)
        .bind(c.OfficePref)
        .bind(c.OfficeDistrict)
        .bind(c.OfficeSymbol)
        .bind(c.OfficeNumber)
        .bind(c.Specified)
        .bind(c.TransferCode)
        .bind(c.TransferName)
        .bind(c.TransferBank)
        .bind(c.TransferBranch)
        .bind(c.TransferNumber)
        .bind(c.TransferType)
        .bind(c.TransferCRLF)
        .bind(c.OfficeName)
        .bind(c.ContactName)
        .bind(c.ContactSection)
        .bind(c.ContactTel)
        .bind(c.Business)
        .bind(c.Accountant)
        .bind(c.AccountantTel)
        .bind(c.Submitted)
        .bind(c.TransferSogo)
        .run();
}

Result<std::vector<Municipality>> Database::municipalities() const
{
    // Sorted by Code. The loop stops at the first step that is not a row, and anything but
    // SQLITE_DONE returns the error rather than the rows read so far.
    Stmt st(m_db, "SELECT Code, Name, Designation FROM municipality ORDER BY Code");
    std::vector<Municipality> out;
    int rc;
    while ((rc = st.step()) == SQLITE_ROW)
        out.push_back({st.text(0), st.text(1), st.optText(2)});
    if (rc != SQLITE_DONE)
        return st.error();
    return out;
}

Status Database::putMunicipality(const Municipality &m)
{
    // Writing an existing code replaces that municipality's name and 指定番号 as a whole.
    return Stmt(m_db, "INSERT OR REPLACE INTO municipality (Code, Name, Designation) "
                      "VALUES (?, ?, ?)")
        .bind(m.Code)
        .bind(m.Name)
        .bind(m.Designation)
        .run();
}

Status Database::deleteMunicipality(const std::string &code)
{
    // A code with no row deletes nothing, and this method does not check for that case.
    return Stmt(m_db, "DELETE FROM municipality WHERE Code = ?").bind(code).run();
}

Result<std::vector<BankAccount>> Database::accounts(const std::string &key) const
{
    // The SELECT puts Type (3) before Number (4), while BankAccount declares Number before Type,
    // hence text(4) and then integer(3) in the brace list below.
    Stmt st(m_db, "SELECT Rank, Bank, Branch, Type, Number, Holder, Fixed FROM account "
                  "WHERE UniqueKey = ? ORDER BY Rank");
    st.bind(key);
    std::vector<BankAccount> out;
    int rc;
    while ((rc = st.step()) == SQLITE_ROW)
        out.push_back({key, static_cast<int>(st.integer(0)), st.text(1), st.text(2), st.text(4),
                       static_cast<int>(st.integer(3)), st.text(5), st.optInt64(6)});
    if (rc != SQLITE_DONE)
        return st.error();
    return out;
}

// Replaces the employee's whole set of accounts. An empty list removes every account, and three or
// more are refused before anything is written. Only the count is checked here: ranks and digit
// lengths go to the table as given.
Status Database::putAccounts(const std::string &key, const std::vector<BankAccount> &list)
{
    if (list.size() > 2)
        return Status::error(m_path + ": at most two accounts per employee");
    if (Status s = ensureEmployee(key); !s)
        return s;
    // The delete and each insert are separate statements. They succeed or fail together only
    // inside begin()/commit(), otherwise a failed second insert leaves the first account alone in
    // the table.
    if (Status s = Stmt(m_db, "DELETE FROM account WHERE UniqueKey = ?").bind(key).run(); !s)
        return s;
    for (const BankAccount &a : list) {
        Status s = Stmt(m_db, "INSERT INTO account (UniqueKey, Rank, Bank, Branch, Type, Number, "
                              "Holder, Fixed) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
                       .bind(key)
                       .bind(a.Rank)
                       .bind(a.Bank)
                       .bind(a.Branch)
                       .bind(a.Type)
                       .bind(a.Number)
                       .bind(a.Holder)
                       .bind(a.Fixed)
                       .run();
        if (!s)
            return s;
    }
    return Status::ok();
}

} // namespace orv::companydb
