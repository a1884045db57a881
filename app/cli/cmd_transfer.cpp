// transfer settings | transfer --year … --out FILE | accounts export|import: pay by bank transfer.
#include "app/cli/clicommon.h"
#include "app/cli/commands.h"
#include "app/cli/settingsjson.h"
#include "app/cli/reportjob.h"
#include "app/cli/transferjob.h"
#include "core/report/paydate.h"
#include "core/report/yearsnapshot.h"
#include "core/tables/tablefile.h"
#include "core/transfer/accountscsv.h"
#include "core/transfer/zenginkana.h"
#include "core/util/fileio.h"
#include "core/util/sjis.h"
#include "reports/model/employeelist.h"
#include "settings/companydb/companydb.h"
#include "session/transferdate.h"
#include "settings/transfer/transferstore.h"
#include "session/companystore.h"

#include <nlohmann/json.hpp>

#include <ctime>
#include <iostream>
#include <iterator>
#include <map>

namespace orv::cli
{

// Bank and branch table from the program's "tables" folder together with the downloaded tables
// folder. Failure comes back as the Result's status, so each caller decides whether it is fatal.
Result<BankTable> bankTable(const Context &ctx)
{
    return loadBankTable(std::filesystem::path(ctx.progDir) / "tables", downloadedTables(ctx));
}

// Builds the data for one transfer run from the run's pay image, its items and the stored account
// book. A missing account book is fatal. A missing bank table is only a warning: `t.banks` stays
// null, and that null is passed into buildTransferTable and later zenginFile.
Result<TransferJob> openTransferJob(const Context &ctx, const ReportJob &job)
{
    auto book = loadTransferBook(dataDir(ctx));
    if (!book)
        return book.status();
    TransferJob t;
    t.settings = book->settings;
    auto banks = bankTable(ctx);
    if (banks)
        t.banks = std::make_shared<BankTable>(std::move(*banks));
    else
        std::cerr << "orvane2-cli: warning: " << banks.message() << " (no bank names)\n";
    // Rows follow the default employee list order of the run's image; warnings from the build go
    // to standard error and do not stop the run.
    t.table = buildTransferTable(*job.img, job.items, reports::defaultListOrder(*job.img),
                                 book->accounts, t.banks.get());
    for (const std::string &w : t.table.warnings)
        std::cerr << "orvane2-cli: warning: " << w << "\n";
    return t;
}

// Chooses the base pay date, then lets transferDateOf derive the actual transfer date from it,
// from `given` and from today.
Result<TransferDate> runTransferDate(const Context &ctx, const ReportJob &job,
                                     const std::optional<Date> &given)
{
    const SlipPayDate pay = defaultSlipPayDate(*job.img, job.eraCode, job.eraYear);
    // The run counts as dated only when year, month and day are all nonzero. A run with month 0
    // falls back to --date, and with neither the caller gets an error. `given` is passed on even
    // when the run is dated.
    const bool dated = pay.month != 0 && pay.day != 0 && pay.gregorianYear != 0;
    if (!dated && !given)
        return Status::error("the run has no pay date; give --date YYYY-MM-DD");
    const Date payDate = dated ? Date{pay.gregorianYear, pay.month, pay.day} : *given;
    return transferDateOf(ctx.progDir, payDate, given, systemToday());
}

namespace
{

// Bank and branch names of codes as entered, or the warning that the table lacks them.
void showBank(const BankTable *banks, const std::string &bank, const std::string &branch)
{
    // Prints nothing without a bank table or a bank code. An empty branch code skips the branch
    // lookup, so only the bank is checked and named.
    if (!banks || bank.empty())
        return;
    const Bank *b = banks->bank(bank);
    const BankBranch *br = branch.empty() ? nullptr : banks->branch(bank, branch);
    // Three outcomes, checked in this order: unknown bank, unknown branch of a known bank, or both
    // names printed on one line.
    if (!b)
        std::cerr << "orvane2-cli: warning: 銀行コード " << bank << " は銀行支店表（"
                  << banks->date() << "）にありません。\n";
    else if (!branch.empty() && !br)
        std::cerr << "orvane2-cli: warning: 支店コード " << bank << "-" << branch
                  << " は銀行支店表（" << banks->date() << "）にありません。\n";
    else
        std::cerr << bank << " " << b->name << (br ? " / " + branch + " " + br->name : "")
                  << "\n";
}

// Absent optional settings become JSON null, so every key is always present; CRLF and Sogo are
// plain values. ordered_json keeps the keys in this order in the output.
nlohmann::ordered_json settingsJson(const companydb::CompanyInfo &c)
{
    auto opt = [](const std::optional<std::string> &v) {
        return v ? nlohmann::ordered_json(*v) : nlohmann::ordered_json(nullptr);
    };
    return {{"Code", opt(c.TransferCode)},
            {"Name", opt(c.TransferName)},
            {"Bank", opt(c.TransferBank)},
            {"Branch", opt(c.TransferBranch)},
            {"Type", c.TransferType ? nlohmann::ordered_json(*c.TransferType)
                                    : nlohmann::ordered_json(nullptr)},
            {"Number", opt(c.TransferNumber)},
            {"CRLF", c.TransferCRLF},
            {"Sogo", c.TransferSogo}};
}

// Without --save, prints the stored settings read-only. With --save, merges JSON from standard
// input into the company record, stores it and prints the result.
int transferSettings(const Context &ctx, Args &args)
{
    const bool save = args.flag("--save");
    if (Status s = args.finish(); !s)
        return fail(kExitUsage, "transfer settings: " + s.message());
    auto banks = bankTable(ctx);
    // A failed bank-table load is silent here: a null table just makes showBank print nothing.
    const BankTable *table = banks ? &*banks : nullptr;
    if (!save) {
        auto db = companydb::Database::openForReading(dataDir(ctx));
        if (!db)
            return fail(kExitFail, db.message());
        auto c = (*db)->company();
        if (!c)
            return fail(kExitFail, c.message());
        std::cout << settingsJson(*c).dump(2) << "\n";
        showBank(table, c->TransferBank.value_or(""), c->TransferBranch.value_or(""));
        return kExitOk;
    }
    auto input = readStandardInput();
    if (!input)
        return fail(kExitUsage, "transfer settings: " + input.message());
    // The third argument `false` disables exceptions, so malformed input yields a discarded value
    // instead of throwing.
    const nlohmann::json j = nlohmann::json::parse(*input, nullptr, false);
    if (j.is_discarded())
        return fail(kExitUsage, "transfer settings: standard input is not JSON");
    // The writer lock is taken only after the input has parsed, so bad JSON fails without locking.
    // The lock must exist before the database is opened for writing, since it is passed to
    // openForWriting.
    std::optional<SingleInstanceLock> lock;
    if (int rc = lockForWriting(ctx, lock); rc != kExitOk)
        return rc;
    auto db = companydb::Database::openForWriting(dataDir(ctx), *lock);
    if (!db)
        return fail(kExitFail, db.message());
    auto c = (*db)->company();
    if (!c)
        return fail(kExitFail, c.message());
    // A merge error is treated as a usage error and returns before putCompany, so nothing is
    // stored.
    if (Status s = mergeTransferSettings(j, *c); !s)
        return fail(kExitUsage, "transfer settings: " + s.message());
    if (Status s = (*db)->putCompany(*c); !s)
        return fail(kExitFail, s.message());
    std::cout << settingsJson(*c).dump(2) << "\n";
    showBank(table, c->TransferBank.value_or(""), c->TransferBranch.value_or(""));
    return kExitOk;
}

// Writes a bank transfer file for one year's period. Nothing is written until the run, the
// transfer table, the date and the file contents have all succeeded.
int transferFile(const Context &ctx, Args &args)
{
    // Accepted years are 2004–2038 and periods 1–15.
    auto year = args.intValue("--year", 2004, 2038, std::nullopt);
    if (!year)
        return fail(kExitUsage, "transfer: " + year.message());
    auto period = args.intValue("--period", 1, 15, std::nullopt);
    if (!period)
        return fail(kExitUsage, "transfer: " + period.message());
    const auto dateText = args.value("--date");
    const bool crlf = args.flag("--crlf");
    const auto out = args.value("--out");
    if (Status s = args.finish(); !s)
        return fail(kExitUsage, "transfer: " + s.message());
    if (!out || out->empty())
        return fail(kExitUsage, "transfer: give the file to write with --out FILE");
    // --date is optional. When given, it must be YYYY-MM-DD; it is used only through
    // runTransferDate.
    std::optional<Date> date;
    if (dateText) {
        auto d = parseDay(*dateText);
        if (!d)
            return fail(kExitUsage, "transfer: --date: '" + *dateText + "' is not a date YYYY-MM-DD");
        date = *d;
    }
    auto opened = openReportJob(ctx, *year, *period, systemToday());
    if (!opened)
        return fail(kExitFail, opened.message());
    const ReportJob &job = **opened;
    auto t = openTransferJob(ctx, job);
    if (!t)
        return fail(kExitFail, t.message());
    auto when = runTransferDate(ctx, job, date);
    // With --date given, a date failure is treated as a usage error; otherwise the run itself
    // lacks a date, which is a plain failure.
    if (!when)
        return fail(date ? kExitUsage : kExitFail, "transfer: " + when.message() + " (nothing written)");
    // The past-date warning appears only for a derived date: a date the user typed is taken as
    // meant.
    if (!date && when->date < systemToday())
        std::cerr << "orvane2-cli: warning: 振込指定日 " << formatDate(when->date) << " は過ぎています\n";
    const int month = when->date.month, day = when->date.day;
    // CRLF line ends are used if either the flag or the stored setting asks for them.
    auto bytes = zenginFile(t->table, t->settings, t->banks.get(), month, day,
                            crlf || t->settings.crlf);
    if (!bytes)
        return fail(kExitFail, "transfer: " + bytes.message() + " (nothing written)");
    // Skipped employees are listed before the file is written, so they show even if the write then
    // fails.
    for (const TransferSkip &s : t->table.skipped)
        std::cout << "skipped: " << s.name << ": " << skipReasonText(s.reason) << "\n";
    if (Status s = writeOutputFile(*out, *bytes); !s)
        return fail(kExitFail, s.message());
    std::cout << "date: " << formatDate(when->date) << (when->note.empty() ? "" : " " + when->note) << "\n";
    std::cout << "records: " << t->table.rows.size() << " total: " << t->table.total << "\n";
    return kExitOk;
}

// Names of the employees of the latest period created in this year's file, else last year's:
// the 氏名 the accounts CSV shows, and the keys an import accepts.
std::map<std::string, std::string> recentEmployees(const Context &ctx)
{
    // Key is the employee's UniqueKey, value the UTF-8 name. Because emplace never overwrites, the
    // first name found for a key wins, which is the one from the latest period of the latest year
    // searched.
    std::map<std::string, std::string> names;
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // Tries three years, from next year down to last year; for example, in 2025 it tries 2026,
    // 2025 and 2024. A year whose file fails to load is skipped.
    for (int y = tm.tm_year + 1900 + 1; y >= tm.tm_year + 1900 - 1; --y) {
        auto year = YearSnapshot::load(yearFilePath(ctx, y));
        if (!year)
            continue;
        for (int k = kPeriods; k >= 1; --k) {
            // Only periods marked as created (Sakusei, indexed from 0) are read, newest first.
            if (!(*year)->head().Sakusei[k - 1])
                continue;
            const PayImage &img = *(*year)->period(k);
            // Slots are numbered from 1 to kSlots and index Syain directly; unused slots are
            // skipped. Key and name are trimmed, and the name is converted from Shift_JIS.
            for (int slot = 1; slot <= kSlots; ++slot)
                if (SlotInUse(img, slot))
                    names.emplace(std::string(trimView(img.Syain[slot].UniqueKey.view())),
                                  sjisToUtf8(trimView(img.Syain[slot].Simei.view())));
        }
    }
    return names;
}

// Writes the stored accounts as CSV. The name column is filled from recentEmployees, and an
// unknown key gets an empty name.
int accountsExport(const Context &ctx, Args &args)
{
    const auto out = args.value("--out");
    if (Status s = args.finish(); !s)
        return fail(kExitUsage, "accounts export: " + s.message());
    if (!out || out->empty())
        return fail(kExitUsage, "accounts export: give the file to write with --out FILE");
    auto db = companydb::Database::openForReading(dataDir(ctx));
    if (!db)
        return fail(kExitFail, db.message());
    auto book = loadAccountBook(**db);
    if (!book)
        return fail(kExitFail, book.message());
    const auto names = recentEmployees(ctx);
    const std::string csv = accountsCsv(*book, [&](const std::string &key) {
        auto it = names.find(key);
        return it == names.end() ? std::string() : it->second;
    });
    // With "-" the CSV goes to standard output with no count line, so the output is only the CSV.
    if (*out == "-") {
        std::cout << csv;
        return kExitOk;
    }
    if (Status s = writeOutputFile(*out, csv); !s)
        return fail(kExitFail, s.message());
    // Counts accounts, not employees: an employee with two accounts adds 2.
    std::size_t n = 0;
    for (const auto &[key, list] : *book)
        n += list.size();
    std::cout << "accounts: " << n << "\n";
    return kExitOk;
}

// Without --save, only checks the CSV and reports counts; with --save, replaces the stored account
// book.
int accountsImport(const Context &ctx, Args &args)
{
    const bool save = args.flag("--save");
    auto pos = args.positional();
    // Any leftover argument beginning with "--" is refused, including a bare "--".
    for (const std::string &p : pos)
        if (p.rfind("--", 0) == 0)
            return fail(kExitUsage, "accounts import: unexpected argument: " + p);
    if (pos.size() != 1)
        return fail(kExitUsage, "accounts import needs one FILE");
    // Read whole or refused naming the limit: a file cut at the limit could end inside a line.
    auto bytes = readInputFile(pos[0], kAccountsCsvLimit);
    if (!bytes)
        return fail(kExitUsage, bytes.message());
    // With --save, the lock is taken before the CSV is parsed, and so before the database is
    // opened for writing below.
    std::optional<SingleInstanceLock> lock;
    if (save)
        if (int rc = lockForWriting(ctx, lock); rc != kExitOk)
            return rc;
    const auto names = recentEmployees(ctx);
    // The CSV reader accepts only keys of employees found in recent year files.
    auto book = readAccountsCsv(*bytes, [&](const std::string &key) { return names.count(key) != 0; });
    if (!book)
        return fail(kExitUsage, "accounts import: " + pos[0] + ": " + book.message());
    auto banks = bankTable(ctx);
    std::size_t n = 0;
    for (const auto &[key, list] : *book)
        for (const BankAccount &a : list) {
            ++n;
            // Checks only when the bank table loaded. `names.at(key)` relies on every key in the
            // book having passed the predicate above. The warning names the branch when the bank
            // is known, and otherwise the bank code.
            if (banks && !banks->branch(a.bank, a.branch))
                std::cerr << "orvane2-cli: warning: " << names.at(key) << ": "
                          << (banks->bank(a.bank) ? "支店コード " + a.bank + "-" + a.branch
                                                  : "銀行コード " + a.bank)
                          << " は銀行支店表（" << banks->date() << "）にありません。\n";
        }
    // Checking opens no database, so the stored book is untouched.
    if (!save) {
        std::cout << "checked: " << n << " accounts of " << book->size() << " employees\n";
        return kExitOk;
    }
    auto db = companydb::Database::openForWriting(dataDir(ctx), *lock);
    if (!db)
        return fail(kExitFail, db.message());
    if (Status s = saveAccountBook(**db, *book); !s)
        return fail(kExitFail, s.message());
    std::cout << "saved: " << n << " accounts of " << book->size() << " employees\n";
    return kExitOk;
}

} // namespace

// "settings" as the first word selects the settings subcommand; anything else, including no
// arguments, is parsed as a transfer file run.
int cmdTransfer(const Context &ctx)
{
    if (!ctx.args.empty() && ctx.args.front() == "settings") {
        Args args(std::vector<std::string>(ctx.args.begin() + 1, ctx.args.end()));
        return transferSettings(ctx, args);
    }
    Args args(ctx.args);
    return transferFile(ctx, args);
}

// Only "export" and "import" are accepted. The arguments after that word are handed on.
int cmdAccounts(const Context &ctx)
{
    if (ctx.args.empty() || (ctx.args.front() != "export" && ctx.args.front() != "import"))
        return fail(kExitUsage, "accounts needs export or import");
    Args args(std::vector<std::string>(ctx.args.begin() + 1, ctx.args.end()));
    return ctx.args.front() == "export" ? accountsExport(ctx, args) : accountsImport(ctx, args);
}

} // namespace orv::cli
