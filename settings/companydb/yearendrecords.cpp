// The year-end records in the company database: declarations, settlements and the pending run
// that makes a settlement and its pay run one change.
#include "settings/companydb/companydb.h"

#include "core/util/fileio.h"
#include "core/yearfile/yearfile.h"
#include "settings/companydb/sqlaccess.h"

#include <sodium.h>

namespace orv::companydb {

using sql::exec;
using sql::folderOf;
using sql::nowText;
using sql::Stmt;

namespace {

// What a pending run keeps of the block: its BLAKE2b-256 digest.
std::string blockDigest(const std::string &block)
{
    unsigned char out[32];
    crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char *>(block.data()),
                       block.size(), nullptr, 0);
    // The digest is returned as its 32 raw bytes, not as hex text, so it compares byte for byte
    // with the blob that pendingRun reads back.
    return std::string(reinterpret_cast<const char *>(out), sizeof out);
}

} // namespace

Result<std::optional<StoredDeclaration>> Database::declaration(const std::string &key,
                                                               int year) const
{
    Stmt st(m_db, "SELECT Body, Confirmed, Revision FROM declaration WHERE UniqueKey = ? AND "
                  "Year = ?");
    st.bind(key).bind(year);
    // Only the first matching row is read. No row gives an empty optional rather than an error,
    // which keeps a missing declaration apart from a failed read.
    int rc = st.step();
    if (rc == SQLITE_DONE)
        return std::optional<StoredDeclaration>();
    if (rc != SQLITE_ROW)
        return st.error();
    return std::optional<StoredDeclaration>(
        StoredDeclaration{key, year, st.text(0), st.integer(1) != 0, st.integer(2)});
}

Result<std::vector<StoredDeclaration>> Database::declarations(int year) const
{
    Stmt st(m_db, "SELECT UniqueKey, Body, Confirmed, Revision FROM declaration WHERE Year = ? "
                  "ORDER BY UniqueKey");
    st.bind(year);
    std::vector<StoredDeclaration> out;
    int rc;
    // Rows are collected until the step stops returning a row. Any end other than SQLITE_DONE
    // discards what was read and returns the error.
    while ((rc = st.step()) == SQLITE_ROW)
        out.push_back({st.text(0), year, st.text(1), st.integer(2) != 0, st.integer(3)});
    if (rc != SQLITE_DONE)
        return st.error();
    return out;
}

Status Database::putDeclaration(const std::string &key, int year, const std::string &body,
                                bool confirmed)
{
    // The employee is ensured first, and its failure is returned before anything is written.
    if (Status s = ensureEmployee(key); !s)
        return s;
    // The revision is one more than the highest revision of any row in the table, whatever the
    // employee or year. For example, with a highest revision of 7, this write gets 8, even when it
    // replaces a row of revision 3; an empty table gives 1.
    return Stmt(m_db, "INSERT OR REPLACE INTO declaration (UniqueKey, Year, Body, Confirmed, "
                      "Revision) VALUES (?, ?, ?, ?, "
                      "(SELECT coalesce(max(Revision), 0) + 1 FROM declaration))")
        .bind(key)
        .bind(year)
        .bind(body)
        .bind(confirmed)
        .run();
}

Result<std::vector<Settlement>> Database::settlements(int year) const
{
    // Ordering by key and then Separate puts each employee's in-run row (0) before its separate
    // one (1).
    Stmt st(m_db, "SELECT UniqueKey, Separate, Period, PayFileYear, Omit, AnnualTax, "
                  "TaxWithheld, Difference, Fingerprint, SettledAt FROM settlement "
                  "WHERE Year = ? ORDER BY UniqueKey, Separate");
    st.bind(year);
    std::vector<Settlement> out;
    int rc;
    while ((rc = st.step()) == SQLITE_ROW) {
        Settlement s;
        s.UniqueKey = st.text(0);
        s.Year = year;
        s.Separate = st.integer(1) != 0;
        s.Period = static_cast<int>(st.integer(2));
        s.PayFileYear = static_cast<int>(st.integer(3));
        s.Omit = st.integer(4) != 0;
        s.AnnualTax = st.integer(5);
        s.TaxWithheld = st.integer(6);
        s.Difference = st.integer(7);
        s.Fingerprint = st.text(8);
        s.SettledAt = st.text(9);
        out.push_back(std::move(s));
    }
    if (rc != SQLITE_DONE)
        return st.error();
    return out;
}

Status Database::putSettlement(const Settlement &s)
{
    if (Status e = ensureEmployee(s.UniqueKey); !e)
        return e;
    return Stmt(m_db, "INSERT OR REPLACE INTO settlement (UniqueKey, Year, Separate, Period, "
                      "PayFileYear, Omit, AnnualTax, TaxWithheld, Difference, Fingerprint, "
                      "SettledAt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .bind(s.UniqueKey)
        .bind(s.Year)
        .bind(s.Separate)
        .bind(s.Separate ? 0 : s.Period)
        .bind(s.PayFileYear)
        .bind(s.Omit)
        .bind(s.AnnualTax)
        .bind(s.TaxWithheld)
        .bind(s.Difference)
        .bind(s.Fingerprint)
        .bind(s.SettledAt.empty() ? nowText() : s.SettledAt)
        .run();
}

Status Database::deleteSettlement(const std::string &key, int year, bool separate)
{
    // Only the one kind (in-run or separate) is removed; the other row of that employee and year
    // stays.
    return Stmt(m_db, "DELETE FROM settlement WHERE UniqueKey = ? AND Year = ? AND Separate = ?")
        .bind(key)
        .bind(year)
        .bind(separate)
        .run();
}

Status Database::recordPendingRun(const PendingRun &run, const std::vector<std::string> &keys)
{
    // This is refused outside an open transaction, so the pending records and the pay run's own
    // change are committed or dropped together.
    if (!m_inTransaction)
        return Status::error(m_path + ": a pending run is recorded inside a change");
    // The block must be exactly kBlockSize, and YearFile a bare name with no '/', because
    // resolvePendingRun joins it to the database's folder.
    if (run.Block.size() != kBlockSize || run.YearFile.empty() ||
        run.YearFile.find('/') != std::string::npos)
        return Status::error(m_path + ": not a run of a yearly file");
    // Row id 1 is the one pendingRun reads. Only the block's digest is kept, not the block itself.
    if (Status s = Stmt(m_db, "INSERT INTO pending_run (id, Year, Period, YearFile, BlockDigest, "
                              "StartedAt) VALUES (1, ?, ?, ?, ?, ?)")
                       .bind(run.Year)
                       .bind(run.Period)
                       .bind(run.YearFile)
                       .blob(blockDigest(run.Block))
                       .bind(nowText())
                       .run();
        !s)
        return s;
    for (const std::string &key : keys) {
        // For each key, this snapshots the current in-run settlement (Existed = 1 with its values)
        // or, when there is none, a row of NULLs with Existed = 0. NOT EXISTS makes the two
        // SELECTs exclude each other, so exactly one row is offered. OR IGNORE keeps the first
        // snapshot of a repeated key. Separate settlements are not snapshotted.
        Status s = Stmt(m_db, "INSERT OR IGNORE INTO pending_settlement (UniqueKey, Year, Separate, "
                              "Existed, Period, PayFileYear, Omit, AnnualTax, TaxWithheld, "
                              "Difference, Fingerprint, SettledAt) "
                              "SELECT ?1, ?2, 0, 1, Period, PayFileYear, Omit, AnnualTax, "
                              "TaxWithheld, Difference, Fingerprint, SettledAt FROM settlement "
                              "WHERE UniqueKey = ?1 AND Year = ?2 AND Separate = 0 "
                              "UNION ALL SELECT ?1, ?2, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, "
                              "NULL, NULL WHERE NOT EXISTS (SELECT 1 FROM settlement WHERE "
                              "UniqueKey = ?1 AND Year = ?2 AND Separate = 0)")
                       .bind(key)
                       .bind(run.Year)
                       .run();
        if (!s)
            return s;
    }
    return Status::ok();
}

Result<std::optional<PendingRun>> Database::pendingRun() const
{
    Stmt st(m_db, "SELECT Year, Period, YearFile, BlockDigest FROM pending_run WHERE id = 1");
    int rc = st.step();
    if (rc == SQLITE_DONE)
        return std::optional<PendingRun>();
    if (rc != SQLITE_ROW)
        return st.error();
    // The Block field is left empty; only the digest comes back.
    return std::optional<PendingRun>(PendingRun{static_cast<int>(st.integer(0)),
                                                static_cast<int>(st.integer(1)), st.text(2), {},
                                                st.blob(3)});
}

Status Database::clearPendingRun()
{
    // Both pending tables are emptied in one exec, which relies on the caller's transaction to
    // keep this together with the settlements' change.
    return exec(m_db, "DELETE FROM pending_settlement; DELETE FROM pending_run;");
}

Result<PendingOutcome> Database::resolvePendingRun()
{
    auto pending = pendingRun();
    if (!pending)
        return pending.status();
    // With no pending run there is nothing to resolve.
    if (!*pending)
        return PendingOutcome::None;
    const PendingRun &run = **pending;
    // The run counts as saved only when the file holds exactly the block that was to be written
    // and the period is marked saved.
    bool saved = false;
    const std::string file = folderOf(m_path) + run.YearFile;
    THeadRec head{};
    // The period is range-checked before it indexes Sakusei. An unreadable head or an unset flag
    // leaves saved false. For example, Period 3 checks Sakusei[2] and reads the block at
    // blockOffset(3).
    if (run.Period >= 1 && run.Period <= kPeriods && readYearHead(file, head) &&
        head.Sakusei[run.Period - 1]) {
        std::string block(kBlockSize, '\0');
        saved = readAt(file, blockOffset(run.Period), block.data(), block.size()) &&
                blockDigest(block) == run.BlockDigest;
    }
    // An open transaction of the caller is joined; otherwise this opens its own and ends it below.
    const bool outer = m_inTransaction;
    if (!outer)
        if (Status s = begin(); !s)
            return s;
    Status s = Status::ok();
    // When the run is not saved, every settlement with a snapshot row is deleted, and those that
    // existed are put back from the snapshot. Keys snapshotted with Existed = 0 end with no in-run
    // settlement, as before the run. When the run is saved, the settlements stay as they are.
    if (!saved)
        s = exec(m_db, "DELETE FROM settlement WHERE EXISTS (SELECT 1 FROM pending_settlement p "
                       "WHERE p.UniqueKey = settlement.UniqueKey AND p.Year = settlement.Year AND "
                       "p.Separate = settlement.Separate); "
                       "INSERT INTO settlement (UniqueKey, Year, Separate, Period, PayFileYear, "
                       "Omit, AnnualTax, TaxWithheld, Difference, Fingerprint, SettledAt) "
                       "SELECT UniqueKey, Year, Separate, Period, PayFileYear, Omit, AnnualTax, "
                       "TaxWithheld, Difference, Fingerprint, SettledAt FROM pending_settlement "
                       "WHERE Existed = 1;");
    // The pending tables are cleared whatever the outcome, inside the same transaction, so a
    // resolved run is never applied twice.
    if (s)
        s = clearPendingRun();
    if (!outer) {
        if (s)
            s = commit();
        // Any failure, including a failed commit, rolls back this function's own transaction.
        if (!s)
            rollback();
    }
    if (!s)
        return s;
    // Finished means the file holds the run; Undone means the settlements were returned to their
    // snapshot.
    return saved ? PendingOutcome::Finished : PendingOutcome::Undone;
}

} // namespace orv::companydb
