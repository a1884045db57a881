#pragma once

// The company database: one SQLite file "company.db" in a company data set's data folder, for
// the per-employee and per-company data the fixed records of the yearly file have no room for
// (フリガナ, addresses, insurance numbers, bank accounts, the year-end declarations and
// settlements). Rows are keyed by the employee's UniqueKey (and the year where the data is
// yearly), never by slot. docs/formats/company_db.md describes every table and column.
//
// The schema's version is PRAGMA user_version; an older file is brought up to date by numbered
// migrations when it is opened for writing (a reader migrates a copy in memory and leaves the
// file alone). Foreign keys are on, the journal is the rollback journal (never WAL), the file is
// the owner's alone (0600), and PRAGMA integrity_check runs on every open: a damaged file is
// refused with kDamagedMessage and left exactly as it is for rescue. Only a holder of the
// settings folder's single-instance lock may open it for writing.

#include "core/util/status.h"
#include "core/yearend/book.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace orv {
class SingleInstanceLock;
}

namespace orv::companydb {

inline constexpr const char kFileName[] = "company.db";
// The schema version this program writes; every older version has a migration.
inline constexpr int kSchemaVersion = 8;

// "会社データベース（…company.db）が壊れているため開けません。…": the path and SQLite's own
// finding follow; the file is not touched.
inline constexpr const char kDamagedMessage[] = "会社データベースが壊れているため開けません。";
// A change cut short by a crash is still in the journal beside the file and cannot be rolled back
// here (the folder cannot be written): the path follows.
inline constexpr const char kUnfinishedMessage[] =
    "会社データベースに中断された書き込みが残っていますが、このフォルダーには書き込めないため元に戻せません。";
// A SQLite file of another program where the company database belongs: the path follows; the
// file is not touched.
inline constexpr const char kForeignMessage[] =
    "会社データベースの名前のファイルが有りますが、カナリエの会社データベースではありません。";
// A file made by a newer version of the program.
inline constexpr const char kNewerMessage[] =
    "会社データベースは新しいバージョンのカナリエで作成されています。";

// The path of the database of a data folder ("…/Data2_a/" or without the slash).
std::string databasePath(const std::string &dataDir);

// An employee's data that is not in the yearly file. Every text is UTF-8; dates "YYYY-MM-DD";
// codes are strings of their exact digits. nullopt: not entered.
struct EmployeeProfile {
    std::string UniqueKey;
    std::optional<std::string> Kana;      // フリガナ, full-width katakana
    std::optional<std::string> Hired;     // hire date
    std::optional<std::string> Post;      // 役職
    std::optional<std::string> EDelivery; // consent to electronic delivery of slips, date given
    std::optional<std::string> InsuredNo; // 被保険者整理番号
    std::optional<std::string> PensionNo; // 基礎年金番号 "NNNN-NNNNNN"
    bool ShortTime = false;               // 短時間労働者
    bool Over70 = false;                  // 70歳以上被用者
};

// An employee's data of one calendar year.
struct EmployeeYear {
    std::string UniqueKey;
    int Year = 0;
    std::optional<std::string> Address;      // address on 1 January of Year
    std::optional<std::string> Municipality; // 全国地方公共団体コード, 6 digits
    std::optional<std::string> Ordinary;     // 普通徴収 reason "普A".."普F"; nullopt 特別徴収
};

// The company's own data (one row).
struct CompanyInfo {
    std::optional<std::string> Zip, Address, Tel, Owner;
    std::optional<std::string> HouNo;        // 法人番号, 13 digits
    std::optional<int> Closing;              // closing day of the pay period 1..31; nullopt month end
    std::optional<std::string> OfficePref, OfficeDistrict, OfficeSymbol, OfficeNumber;
    bool Specified = false;                  // 特定適用事業所
    std::optional<std::string> OfficeName;   // 事業所の名称 on the pension office's forms
    std::optional<std::string> TransferCode, TransferName, TransferBank, TransferBranch,
        TransferNumber;
    std::optional<int> TransferType;         // 1 普通, 2 当座, 4 貯蓄
    bool TransferCRLF = false;
    // What the 総括表 of the 給与支払報告書 asks of the payer besides (its 代表者 is `Owner`):
    // 連絡者 (氏名, 所属課, 電話), 事業種目, 会計事務所等 (名称, 電話) and 提出年月日 "YYYY-MM-DD".
    std::optional<std::string> ContactName, ContactSection, ContactTel, Business, Accountant,
        AccountantTel, Submitted;
    bool TransferSogo = false;               // the bank contract is 総合振込 (種別 21)
};

struct Municipality {
    std::string Code;                        // 6 digits
    std::string Name;
    std::optional<std::string> Designation;  // 指定番号
};

struct BankAccount {
    std::string UniqueKey;
    int Rank = 1;                            // 1 or 2
    std::string Bank, Branch, Number;        // 4, 3 and 7 digits
    int Type = 1;                            // 1 普通, 2 当座, 4 貯蓄
    std::string Holder;                      // 名義, kana
    std::optional<std::int64_t> Fixed;       // yen; nullopt all (or the rest for rank 2)
};

// One employee's year-end declaration: the JSON document `yearend declaration` prints
// (core/yearend/declaration.h), whether it is confirmed, and a number that grows with every
// save (a settlement remembers it to see that a declaration changed since).
struct StoredDeclaration {
    std::string UniqueKey;
    int Year = 0;
    std::string Body; // JSON
    bool Confirmed = false;
    std::int64_t Revision = 0;
};

// One employee's settlement of the year-end difference (core/yearend/book.h).
using Settlement = yearend::Settlement;

// A settlement in a run while the run is being saved (the settlement rows are committed
// first, with this record; the record goes once the run is saved). `Block` is the run's period
// block exactly as the yearly file is to hold it (kBlockSize bytes); the database keeps its
// digest, which is what pendingRun() returns.
struct PendingRun {
    int Year = 0;
    int Period = 0;          // 1..15
    std::string YearFile;    // the yearly file's name in the database's folder
    std::string Block;       // given to recordPendingRun
    std::string BlockDigest; // BLAKE2b-256 of the block, as stored
};

// What an opening did with a settlement a crash interrupted.
enum class PendingOutcome {
    None,     // nothing was pending
    Finished, // the run holds it: the settlement stays
    Undone,   // the run does not: the settlement rows are as before it
};

class Database {
public:
    // Opens for reading. A data folder without the file reads as an empty database of the
    // current schema (nothing is created); an older schema is migrated in memory only.
    static Result<std::unique_ptr<Database>> openForReading(const std::string &dataDir);
    // Opens for writing while `lock` (the settings folder's single-instance lock) is held:
    // creates the file (0600) when missing, migrates an older schema in one transaction.
    static Result<std::unique_ptr<Database>> openForWriting(const std::string &dataDir,
                                                            const SingleInstanceLock &lock);
    // The same for tests and tools that hold no lock: the path is used as it is.
    static Result<std::unique_ptr<Database>> openFile(const std::string &path, bool writable);

    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    bool writable() const { return m_writable; }
    const std::string &path() const { return m_path; }

    // A group of changes made as one: everything or nothing. Nested use is refused.
    Status begin();
    Status commit();
    void rollback();

    Result<std::optional<EmployeeProfile>> profile(const std::string &key) const;
    Status putProfile(const EmployeeProfile &p);
    Result<std::optional<EmployeeYear>> employeeYear(const std::string &key, int year) const;
    Status putEmployeeYear(const EmployeeYear &y);
    Result<CompanyInfo> company() const;
    Status putCompany(const CompanyInfo &c);
    Result<std::vector<Municipality>> municipalities() const;
    Status putMunicipality(const Municipality &m);
    Status deleteMunicipality(const std::string &code);
    Result<std::vector<BankAccount>> accounts(const std::string &key) const;
    // Replaces the employee's accounts with `list` (at most two, ranks 1 and 2).
    Status putAccounts(const std::string &key, const std::vector<BankAccount> &list);

    Result<std::optional<StoredDeclaration>> declaration(const std::string &key, int year) const;
    Result<std::vector<StoredDeclaration>> declarations(int year) const;
    // Stores the body and the confirmation; the revision becomes one more than any before.
    Status putDeclaration(const std::string &key, int year, const std::string &body, bool confirmed);

    // The year's settlements of every employee (the latest of each kind).
    Result<std::vector<Settlement>> settlements(int year) const;
    // Records a settlement, replacing the employee's earlier one of the same kind (in a run,
    // or separate).
    Status putSettlement(const Settlement &s);
    Status deleteSettlement(const std::string &key, int year, bool separate);

    // A settlement in a run: records `run` and the rows (Year, not separate) of `keys` as they
    // are now, in the transaction that is open (begin()). Refused while one is pending.
    Status recordPendingRun(const PendingRun &run, const std::vector<std::string> &keys);
    Result<std::optional<PendingRun>> pendingRun() const;
    // Once the run is saved: the record goes; the settlement stays.
    Status clearPendingRun();
    // Finishes a pending settlement when the yearly file in the database's folder holds its run
    // (exactly), otherwise puts the settlement rows back as they were; one transaction.
    Result<PendingOutcome> resolvePendingRun();

    // The raw handle for the migration tests.
    sqlite3 *handle() const { return m_db; }

private:
    Database() = default;
    Status ensureEmployee(const std::string &key);
    sqlite3 *m_db = nullptr;
    std::string m_path;
    bool m_writable = false;
    bool m_inTransaction = false;
};

// Copies a database with SQLite's backup API into `to` (replaced as a whole; 0600): a
// consistent copy even while another connection reads it. A source that does not exist is
// Ok with nothing written; `copied` tells which.
Status copyDatabase(const std::string &from, const std::string &to, bool *copied = nullptr);

// What a restore carried over from the database it replaces, for one year.
struct KeptYear {
    int year = 0;
    int declarations = 0, settlements = 0, addresses = 0; // rows copied
};
// Restore of an older backup that keeps a newer yearly file (the backup lacks it) keeps that
// year's data of the database too: for each of `years`, the live database's declarations and
// settlements of the year and the employees' yearly fields its slips use (Year + 1) are copied
// into `target` (the backup's database, staged) where the target has no row of that year in that
// table. `live` is only read. Returns what was copied (years where nothing was, left out).
Result<std::vector<KeptYear>> keepYears(const std::string &target, const std::string &live,
                                        const std::vector<int> &years);

// A change a killed writer left in the journal ("company.db-journal") is rolled back: a reader
// does this before it reads (a read-only connection cannot, and would fail on the file), restore
// before it replaces the file. SQLite's own lock on the database tells whether the journal is
// hot (no live writer holds it); a write connection then plays it back on its first read.
// Nothing happens when there is no journal or the folder cannot be written.
void rollBackInterruptedWrite(const std::string &path);

// The migrations, for tests: the statements that bring version v to v + 1 (v from 0).
int migrationCount();
// Brings an open database of any earlier version to kSchemaVersion (tests: to version `to`)
// in one transaction.
Status migrate(sqlite3 *db, const std::string &path, int to = kSchemaVersion);

} // namespace orv::companydb
