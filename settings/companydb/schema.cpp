// The company database's schema: the one place each version is defined. Version v + 1 is what
// kMigrations[v] makes of version v; version 0 is an empty file. A later change appends a
// migration, never edits one that has shipped.
#include "settings/companydb/companydb.h"

#include <sqlite3.h>

#include <iterator>
#include <string>

namespace orv::companydb {
namespace {

const char *const kMigrations[] = {
    // 0 -> 1: the first schema.
    R"sql(
CREATE TABLE company (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    Zip TEXT, Address TEXT, Tel TEXT, Owner TEXT,
    HouNo TEXT CHECK (HouNo IS NULL OR (length(HouNo) = 13 AND HouNo NOT GLOB '*[^0-9]*')),
    Closing INTEGER CHECK (Closing IS NULL OR Closing BETWEEN 1 AND 31),
    OfficePref TEXT, OfficeDistrict TEXT, OfficeSymbol TEXT, OfficeNumber TEXT,
    Specified INTEGER NOT NULL DEFAULT 0 CHECK (Specified IN (0, 1)),
    TransferCode TEXT, TransferName TEXT, TransferBank TEXT, TransferBranch TEXT,
    TransferType INTEGER CHECK (TransferType IS NULL OR TransferType IN (1, 2, 4)),
    TransferNumber TEXT,
    TransferCRLF INTEGER NOT NULL DEFAULT 0 CHECK (TransferCRLF IN (0, 1))
);
CREATE TABLE employee (
    UniqueKey TEXT PRIMARY KEY NOT NULL CHECK (length(UniqueKey) BETWEEN 1 AND 16),
    Kana TEXT, Hired TEXT, Post TEXT, EDelivery TEXT, InsuredNo TEXT, PensionNo TEXT,
    ShortTime INTEGER NOT NULL DEFAULT 0 CHECK (ShortTime IN (0, 1)),
    Over70 INTEGER NOT NULL DEFAULT 0 CHECK (Over70 IN (0, 1))
);
CREATE TABLE employee_year (
    UniqueKey TEXT NOT NULL REFERENCES employee (UniqueKey) ON DELETE CASCADE,
    Year INTEGER NOT NULL CHECK (Year BETWEEN 1989 AND 2100),
    Address TEXT, Municipality TEXT,
    Ordinary TEXT CHECK (Ordinary IS NULL OR Ordinary IN ('普A', '普B', '普C', '普D', '普E', '普F')),
    PRIMARY KEY (UniqueKey, Year)
);
CREATE TABLE municipality (
    Code TEXT PRIMARY KEY NOT NULL CHECK (length(Code) = 6 AND Code NOT GLOB '*[^0-9]*'),
    Name TEXT NOT NULL,
    Designation TEXT
);
CREATE TABLE account (
    UniqueKey TEXT NOT NULL REFERENCES employee (UniqueKey) ON DELETE CASCADE,
    Rank INTEGER NOT NULL CHECK (Rank IN (1, 2)),
    Bank TEXT NOT NULL, Branch TEXT NOT NULL,
    Type INTEGER NOT NULL CHECK (Type IN (1, 2, 4)),
    Number TEXT NOT NULL, Holder TEXT NOT NULL,
    Fixed INTEGER CHECK (Fixed IS NULL OR Fixed >= 0),
    PRIMARY KEY (UniqueKey, Rank)
);
CREATE TABLE declaration (
    UniqueKey TEXT NOT NULL REFERENCES employee (UniqueKey) ON DELETE CASCADE,
    Year INTEGER NOT NULL CHECK (Year BETWEEN 1989 AND 2100),
    Body TEXT NOT NULL,
    Confirmed INTEGER NOT NULL CHECK (Confirmed IN (0, 1)),
    Revision INTEGER NOT NULL,
    PRIMARY KEY (UniqueKey, Year)
);
CREATE TABLE settlement (
    UniqueKey TEXT NOT NULL REFERENCES employee (UniqueKey) ON DELETE CASCADE,
    Year INTEGER NOT NULL CHECK (Year BETWEEN 1989 AND 2100),
    Separate INTEGER NOT NULL CHECK (Separate IN (0, 1)),
    Period INTEGER NOT NULL CHECK (Period BETWEEN 0 AND 15),
    PayFileYear INTEGER NOT NULL,
    Omit INTEGER NOT NULL CHECK (Omit IN (0, 1)),
    AnnualTax INTEGER NOT NULL, TaxWithheld INTEGER NOT NULL, Difference INTEGER NOT NULL,
    Fingerprint TEXT NOT NULL,
    SettledAt TEXT NOT NULL,
    PRIMARY KEY (UniqueKey, Year, Separate)
);
)sql",
    // 1 -> 2: the office's name as the pension office knows it (the e-Gov file's company line).
    R"sql(
ALTER TABLE company ADD COLUMN OfficeName TEXT;
)sql",
    // 2 -> 3: the 退職金 payments with their 申告書 and the withholding computed on them.
    R"sql(
CREATE TABLE retirement (
    UniqueKey TEXT NOT NULL REFERENCES employee (UniqueKey) ON DELETE CASCADE,
    PaidOn TEXT NOT NULL CHECK (PaidOn GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),
    Amount INTEGER NOT NULL CHECK (Amount >= 0),
    Declared INTEGER NOT NULL CHECK (Declared IN (0, 1)),
    Kind TEXT CHECK (Kind IS NULL OR Kind IN ('General', 'Disability')),
    ServiceFrom TEXT, ServiceTo TEXT, OfficerFrom TEXT, OfficerTo TEXT,
    Overlap INTEGER NOT NULL DEFAULT 0 CHECK (Overlap >= 0),
    OtherThisYear TEXT NOT NULL DEFAULT '[]',
    Earlier TEXT NOT NULL DEFAULT '[]',
    Route TEXT NOT NULL CHECK (Route IN ('1-1', '1-2', '3')),
    Category TEXT NOT NULL CHECK (Category IN ('General', 'Officer', 'ShortTerm')),
    Years INTEGER NOT NULL,
    Deduction INTEGER NOT NULL, Taxable INTEGER NOT NULL, IncomeTax INTEGER NOT NULL,
    MunicipalTax INTEGER NOT NULL, PrefecturalTax INTEGER NOT NULL,
    Municipality TEXT,
    Confirmed INTEGER NOT NULL CHECK (Confirmed IN (0, 1)),
    SavedAt TEXT NOT NULL,
    PRIMARY KEY (UniqueKey, PaidOn)
);
)sql",
    // 3 -> 4: a settlement in a run while its run is being saved: the run as it is written and
    // the settlement rows it changes as they were before, so that an opening after a crash
    // keeps the settlement when the run holds it and puts the rows back when it does not.
    R"sql(
CREATE TABLE pending_run (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    Year INTEGER NOT NULL CHECK (Year BETWEEN 1989 AND 2100),
    Period INTEGER NOT NULL CHECK (Period BETWEEN 1 AND 15),
    YearFile TEXT NOT NULL CHECK (length(YearFile) > 0 AND instr(YearFile, '/') = 0),
    BlockDigest BLOB NOT NULL CHECK (length(BlockDigest) = 32),
    StartedAt TEXT NOT NULL
);
CREATE TABLE pending_settlement (
    UniqueKey TEXT NOT NULL,
    Year INTEGER NOT NULL,
    Separate INTEGER NOT NULL CHECK (Separate IN (0, 1)),
    Existed INTEGER NOT NULL CHECK (Existed IN (0, 1)),
    Period INTEGER, PayFileYear INTEGER, Omit INTEGER,
    AnnualTax INTEGER, TaxWithheld INTEGER, Difference INTEGER,
    Fingerprint TEXT, SettledAt TEXT,
    PRIMARY KEY (UniqueKey, Year, Separate)
);
)sql",
    // 4 -> 5: employees' 産前産後休業 / 育児休業等 and the resident-tax amounts of each levying year.
    R"sql(
CREATE TABLE leave (
    UniqueKey TEXT NOT NULL REFERENCES employee (UniqueKey) ON DELETE CASCADE,
    Kind TEXT NOT NULL CHECK (Kind IN ('Maternity', 'Childcare')),
    FirstDay TEXT NOT NULL CHECK (FirstDay GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),
    LastDay TEXT NOT NULL CHECK (LastDay GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),
    Requested TEXT CHECK (Requested IS NULL OR
                          Requested GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),
    CHECK (LastDay >= FirstDay),
    PRIMARY KEY (UniqueKey, FirstDay)
);
CREATE TABLE resident_tax (
    UniqueKey TEXT NOT NULL REFERENCES employee (UniqueKey) ON DELETE CASCADE,
    Year INTEGER NOT NULL CHECK (Year BETWEEN 1989 AND 2100),
    June INTEGER NOT NULL CHECK (June >= 0),
    Monthly INTEGER NOT NULL CHECK (Monthly >= 0),
    PRIMARY KEY (UniqueKey, Year)
);
)sql",
    // 5 -> 6: the yearly labour-insurance return: the company's 労働保険 particulars, each
    // insurance year's declared estimate and expected wages, each employee's category.
    R"sql(
CREATE TABLE labour (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    Number TEXT CHECK (Number IS NULL OR (length(Number) = 14 AND Number NOT GLOB '*[^0-9]*')),
    Business INTEGER CHECK (Business IS NULL OR Business BETWEEN 1 AND 99),
    Kind TEXT CHECK (Kind IS NULL OR Kind IN ('General', 'AgriSake', 'Construction')),
    Instalments INTEGER NOT NULL DEFAULT 0 CHECK (Instalments IN (0, 1))
);
CREATE TABLE labour_year (
    Fiscal INTEGER PRIMARY KEY CHECK (Fiscal BETWEEN 1989 AND 2100),
    DeclaredEstimate INTEGER CHECK (DeclaredEstimate IS NULL OR DeclaredEstimate >= 0),
    ExpectedRosai INTEGER CHECK (ExpectedRosai IS NULL OR ExpectedRosai >= 0),
    ExpectedKoyou INTEGER CHECK (ExpectedKoyou IS NULL OR ExpectedKoyou >= 0)
);
CREATE TABLE labour_employee (
    UniqueKey TEXT PRIMARY KEY NOT NULL REFERENCES employee (UniqueKey) ON DELETE CASCADE,
    Category TEXT NOT NULL CHECK (Category IN ('Regular', 'OfficerWorker', 'Casual', 'Excluded')),
    WorkerPart INTEGER CHECK (WorkerPart IS NULL OR WorkerPart >= 0)
);
)sql",
    // 6 -> 7: the bank contract is 総合振込 (the transfer file's 種別 21).
    R"sql(
ALTER TABLE company ADD COLUMN TransferSogo INTEGER NOT NULL DEFAULT 0 CHECK (TransferSogo IN (0, 1));
)sql",
    // 7 -> 8: what the 総括表 asks of the payer besides its name, address and number: the
    // person to contact, the kind of business, the accountant and the date it is filed.
    R"sql(
ALTER TABLE company ADD COLUMN ContactName TEXT;
ALTER TABLE company ADD COLUMN ContactSection TEXT;
ALTER TABLE company ADD COLUMN ContactTel TEXT;
ALTER TABLE company ADD COLUMN Business TEXT;
ALTER TABLE company ADD COLUMN Accountant TEXT;
ALTER TABLE company ADD COLUMN AccountantTel TEXT;
ALTER TABLE company ADD COLUMN Submitted TEXT
    CHECK (Submitted IS NULL OR Submitted GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]');
)sql",
};

static_assert(std::size(kMigrations) == kSchemaVersion, "one migration per schema version");

int userVersion(sqlite3 *db)
{
    sqlite3_stmt *st = nullptr;
    int v = -1;
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        v = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return v;
}

} // namespace

int migrationCount() { return static_cast<int>(std::size(kMigrations)); }

Status migrate(sqlite3 *db, const std::string &path, int to)
{
    const int from = userVersion(db);
    if (from < 0)
        return Status::error(std::string(kDamagedMessage) + "（" + path + "）" +
                             sqlite3_errmsg(db));
    if (from > kSchemaVersion)
        return Status::error(std::string(kNewerMessage) + "（" + path + ": version " +
                             std::to_string(from) + "）");
    if (from >= to)
        return Status::ok();
    std::string sql = "BEGIN IMMEDIATE;\n";
    for (int v = from; v < to; ++v)
        sql += kMigrations[v];
    sql += "PRAGMA user_version = " + std::to_string(to) + ";\nCOMMIT;";
    char *err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : sqlite3_errmsg(db);
        sqlite3_free(err);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return Status::error(path + ": the database could not be brought from version " +
                             std::to_string(from) + " to " + std::to_string(to) +
                             ": " + msg);
    }
    return Status::ok();
}

} // namespace orv::companydb
