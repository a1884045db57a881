// orvane2-cli: the payroll core without screens.
#include "app/cli/clicommon.h"
#include "app/cli/commands.h"
#include "app/cli/retirementcli.h"
#include "platform/locations.h"
#include "settings/datasets/backup.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <unistd.h>

namespace orv::cli {

// Every error goes out through this one function with the same "orvane2-cli: " prefix on standard
// error. It returns its code unchanged, so callers can write return fail(code, message) and pass
// the exit code straight up. main and the commands use it alike, for usage errors (2) and for
// failures while working (1).
int fail(int code, const std::string &message)
{
    // Standard error keeps messages out of standard output, where commands write JSON, CSV or file
    // bytes (report slips accepts FILE - for standard output). A pipe reading the output therefore
    // never gets a message mixed in.
    std::cerr << "orvane2-cli: " << message << "\n";
    return code;
}

namespace {

// The help text, a raw string printed whole. It goes to standard output with exit 0 for --help or
// -h, and to standard error with exit 2 when no command is given; in both cases the settings
// folder found follows it. Its exit codes match kExitOk, kExitFail, kExitUsage and kExitBusy. A
// command word listed here but absent from the commands map in main is refused as unknown, so the
// two lists have to be kept in step by hand.
const char kUsage[] = R"(Usage: orvane2-cli [--base DIR] [--company SS] COMMAND [ARGS]

Global options:
  --base DIR       settings folder holding Orvane.ini and the Data2 folders; without it the
                   desktop program's: the program folder when it holds a file "portable" or
                   data of its own (and is no installed package's), else the user's data
                   folder ($XDG_DATA_HOME or ~/.local/share, then orvane2)
  --company SS     company data set suffix (for example _a); default the first data set
  --help           this text

Exit codes:
  0                done
  1                failed: a file, the data or the calculation (the message says what)
  2                bad arguments or input refused (nothing written)
  3                busy: another copy of カナリエ or orvane2-cli is using the settings folder
                   (nothing written; run the command again when it has finished)

Commands:
  period export --year YYYY --period K [--rescue]
                                              print pay period K of year YYYY as JSON;
                                              --rescue reads a yearly file of the wrong size
                                              for what it still holds (missing bytes as zero,
                                              nothing written)
  period import --year YYYY --period K        write the JSON on standard input as period K
  period close|reopen --year YYYY --period K  close a paid period (締め): no command and no save
                                              of the desktop program changes it until it is
                                              reopened; both are written to the system log
  tables [--year YYYY]                        list the table files a year uses, substitutions
  tax salary AMOUNT | bonus PREV BONUS [--otsu] [--deps N] [--year YYYY]  withholding tax in yen
  calc --year YYYY --period K [--save] [--accept-proposed] [--mynumber]
                                              recompute every employee of the period, print
                                              it as JSON (and save it with --save) with each
                                              employee's net pay (NetPay) and the tables used
                                              (Tables: the tax tables of the year the pay is
                                              paid in); a bonus tax exception lists the law's
                                              figure (Proposed), which --accept-proposed
                                              enters as the tax; 個人番号 (MyNo) only with
                                              --mynumber
  explain --year YYYY --period K --slot N [--item NAME] [--json]
                                              the working of one employee's calculation, a
                                              step per line (or JSON "steps"): each figure
                                              named as calc names it, with its rule, inputs,
                                              rounding and tax table row; --item NAME only
                                              that figure (SasihikiSikyu: net pay, Proposed:
                                              a bonus tax exception's figure)
  premium --grade G --ken R --kai R --nen R [--kkn R] [--sien R] [--year YYYY --month M]
                                              monthly premiums of a grade for rates in percent
                                              (--kai 0: no care; --year/--month: the premium
                                              month, for the pension cap; default this month)
  rates --year YYYY --period K [--pref NN] [--apply [--save]]
                                              the period's rates beside the statutory ones as
                                              JSON; --apply takes the statutory ones (and --pref
                                              as the 協会けんぽ prefecture) and sets premiums again
  report slips --year YYYY --period K [--slot N | --all] [--today YYYY-MM-DD]
         (--ops FILE | --pdf FILE | --png DIR | --printer QUEUE | --jpeg DIR)
                                              pay slips of the period as the program prints
                                              them (recomputed, not saved): one employee, or
                                              every employee who has not retired; as drawing
                                              operations, a PDF, PNG pages or a print job
                                              (FILE - is standard output); prints the page count;
                                              --jpeg: one image per employee as mailed
                                              (1050 x 740), named run[name].jpg
  report ledger --year YYYY [--period K] [--slot N | --all] (PAGES | --csv FILE | --xlsx FILE)
                                              wage ledgers of the saved year: one employee or
                                              every employee of period K (default the last one
                                              created); CSV: one file per employee in FILE's
                                              folder; workbook: a sheet per employee
  report monthly --year YYYY --period K [--method 0|1|2] (PAGES | --csv FILE | --xlsx FILE)
                                              the run's list of every active employee; method
                                              1 by class, 2 by department
  report grandtotal --year YYYY (--csv FILE | --xlsx FILE)
                                              the company's year, run by run
  report transfer --year YYYY --period K (PAGES | --csv FILE | --xlsx FILE)
                                              the transfer list (振込一覧表): each transfer, the
                                              totals by bank and in all, who is not paid by
                                              transfer
  report residentpay --year YYYY --period K [--special] (PAGES | --csv FILE | --xlsx FILE)
                                              the month's resident-tax payment by municipality
                                              (code, name, 指定番号, employees, amount) from what
                                              the salary run deducted; --special (納期の特例):
                                              the saved runs paid June–November or December–May
                                              (the half year of the period's pay), due 10
                                              December or 10 June (moved off holidays)
  report employees|denomination|residenttax --year YYYY --period K PAGES
                                              employee information list, cash denomination
                                              table, resident tax by municipality (salary runs)
  report yearend --year YYYY (PAGES | --csv FILE | --xlsx FILE)
                                              年末調整一覧: each employee's pay, tax withheld,
                                              annual tax, difference and where it is settled,
                                              the totals, and the refunds of each settlement
                                              month against the tax withheld that month
  report withholdingbook --year YYYY [--slot N | --all] (PAGES | --csv FILE | --xlsx FILE)
                                              源泉徴収簿: the year's payments by pay date and
                                              boxes 7-27, one employee a sheet
  report labourinsurance --fiscal YYYY (PAGES | --csv FILE | --xlsx FILE)
                                              the 賃金集計表 and the return's figures of the
                                              insurance year April YYYY to March YYYY+1
  report taxslip --year YYYY [--slot N | --key KEY | --all] PAGES
                                              給与所得の源泉徴収票 (受給者交付用, without any
                                              個人番号), two A6 forms to an A4 sheet
  report municipal --year YYYY [--city CODE] PAGES
                                              給与支払報告書: each municipality's 個人別明細書
                                              (with 個人番号) followed by its 総括表; a
                                              municipality without 指定番号 is named
  report taxtotals --year YYYY PAGES          the 給与所得の源泉徴収票合計表 figures to copy
  report retirementslip --year YYYY [--key KEY | --all] [--copy employee|taxoffice|municipal]
         (PAGES | --csv FILE [--mynumber])    退職所得の源泉徴収票・特別徴収票 of the saved 退職金:
                                              the employee's copy (default; no 個人番号), the
                                              tax office's or the municipality's (with it);
                                              CSV of the items (個人番号 only with --mynumber)
  report withholdingpay --year YYYY (--month M | --half 1|2) (PAGES | --csv FILE | --json)
                                              所得税徴収高計算書 figures: 人員, 支給額 and 税額 of
                                              salaries, bonuses (saved runs by pay date) and
                                              退職手当等 (saved payments), the year-end
                                              shortfalls and excesses, the tax to pay; --half:
                                              January–June or July–December (納期の特例)
         PAGES: --ops FILE | --pdf FILE | --png DIR | --printer QUEUE [--today YYYY-MM-DD]
  mail taxslip --year YYYY [--slot N | --key KEY | --all]
         (--eml DIR [--date RFC5322-DATE] | --send)
                                              each employee's 源泉徴収票 as a PDF attachment,
                                              only where consent to electronic delivery is
                                              recorded (yearend payees EDelivery); others
                                              are listed as skipped with the reason
  mail retirementslip --year YYYY (--key KEY | --all)
         (--eml DIR [--date RFC5322-DATE] | --send)
                                              each payee's 退職所得の源泉徴収票 (受給者交付用)
                                              as a PDF attachment, under the same consent
                                              rule as mail taxslip
  mail slips --year YYYY --period K [--slot N | --all]
         (--eml DIR [--date RFC5322-DATE] | --send)
                                              each employee's pay slip image in a message with
                                              the saved mail text: .eml files in DIR, or handed
                                              to the mail program (xdg-email) one by one; one
                                              line per employee: handed, written, skipped (no
                                              address, or an unusable one) or failed
  version                                     the program's version
  update check [--site URL]                   compare with the version the site publishes
  update tables [--site URL] [--yes]          fetch, verify and install the site's signed
                                              table pack into <settings folder>/tables;
                                              --yes replaces years with saved pay data too
  about [--year YYYY]                         title, version and the dates of a year's tables
  company list                                the company data sets as JSON (suffix, name,
                                              valid: an entry without a proper suffix opens
                                              nothing)
  company add [--name TEXT] [--from DIR]      a new, empty data set, or a copy of another
                                              installation's data (DIR: its Data2 folder);
                                              prints the new suffix
  company rename SS TEXT                      a data set's name (26 full-width characters);
                                              SS "-" is the default set
  company delete SS --yes                     a data set with its settings file and files
  backup TARGET                               every data set into the folder TARGET (its
                                              previous backup replaced only when all is copied)
  restore SOURCE --yes                        every data set from a backup folder; what it
                                              replaces is kept in "復元前のデータ"
  employees export --year YYYY --period K [--out FILE]
                                              the employee CSV file (Shift-JIS, CR LF)
  employees import --year YYYY --period K FILE [--save]
                                              read an employee CSV file (Shift-JIS or UTF-8
                                              with BOM) whole, checking every line first; an
                                              unknown key adds the employee; prints the count;
                                              --save writes the period and the system log
  kinmu import --year YYYY --period K FILE... [--save]
                                              work-report files ("[氏名]" in the name) into
                                              month K's attendance, each file whole or not at
                                              all; one line per file: the slot and name it went
                                              to, or "skipped" and why (exit 2 when any was)
  transfer settings [--save]                  the company's transfer settings as JSON (Code
                                              委託者コード, Name 委託者名, Bank, Branch, Type,
                                              Number, CRLF); --save merges the JSON on standard
                                              input (an absent key keeps, null clears)
  transfer --year YYYY --period K [--date YYYY-MM-DD] [--crlf] --out FILE
                                              the run's 全銀 transfer file (120-byte records,
                                              JIS); one "skipped: NAME: REASON" line per
                                              employee left out, then "records: N total: AMOUNT"
  accounts export --out FILE                  employees' bank accounts as CSV (Shift-JIS)
  accounts import FILE [--save]               read an accounts CSV (Shift-JIS or UTF-8 with BOM)
                                              whole, errors naming line and column; --save
                                              stores it
  log [show | csv FILE | clear --yes]         the company's system log: its lines, the viewer's
                                              CSV file (Shift-JIS), or deleting it
  yearend declaration --year YYYY (--slot N | --key KEY)
                                              an employee's year-end declaration as JSON (last
                                              year's as an unconfirmed draft when none is saved)
  yearend declare --year YYYY (--slot N | --key KEY) [--save]
                                              read a declaration (JSON) on standard input and
                                              check it; --save stores it in the company database
  yearend calc --year YYYY [--slot N | --key KEY] [--json]
                                              the year-end adjustment of every employee paid in
                                              the year (by pay date): boxes 7-27, who is not
                                              adjusted and why, settlements and whether stale
  yearend explain --year YYYY (--slot N | --key KEY) [--json]
                                              the working of one employee's adjustment, box by box
  yearend settle --year YYYY (--period K [--omit] | --separate) [--slot N | --key KEY]
                 [--confirm-employed] [--save]
                                              settle the difference in run K, the last pay of
                                              the year (年調過不足; --omit: the run's own tax not
                                              computed), or separately outside any run;
                                              --confirm-employed: those missing from the later
                                              runs without a leaving date are still employed
  yearend slip --year YYYY (--slot N | --key KEY) [--json]
                                              the figures of the employee's 源泉徴収票 and
                                              給与支払報告書 of the year
  yearend slips --year YYYY --csv FILE [--mynumber]
                                              every slip of the year in one CSV file (CP932);
                                              the 個人番号 columns stay empty unless
                                              --mynumber is given
  yearend totals --year YYYY [--json]         the 法定調書合計表's figures (Ⓐ) and each
                                              municipality's 総括表 counts
  yearend efile --year YYYY --out FILE [--city CODE] [--both] [--replace]
                                              the 給与支払報告書 as the eLTAX file (統一CSV,
                                              147 items a slip, CP932); --both: 作成区分 2;
                                              a failed check exits 2, nothing written;
                                              --replace writes the offered replacements
  yearend payees [--year YYYY] [--save] [--csv FILE]
                                              the company's address and telephone, the
                                              municipalities (指定番号) and each employee's
                                              フリガナ, hire date, 役職, consent to e-delivery
                                              and 1 January YYYY+1 address, municipality and
                                              普通徴収 reason, as JSON; --save merges JSON read
                                              on standard input (an absent key keeps, null
                                              clears); --csv FILE writes the employees' CSV,
                                              with --save reads it; without --year the
                                              year of the slips due now (in January the
                                              year before)
  insurance settings [--year YYYY] [--save]   the office and each employee's insurance data
                                              (整理番号, 基礎年金番号, ...) as JSON; --save merges
                                              the JSON on standard input (absent keys kept,
                                              null clears)
  insurance santei --year YYYY [--json] [LIST]
                                              定時決定: April to June payments, base days,
                                              average and the grades from September
  insurance getsuhen --year YYYY [--json] [LIST]
                                              随時改定 candidates: fixed-pay changes paid in the
                                              year, revised or why not
  insurance bonus --year YYYY --period K [--json] [LIST]
                                              賞与支払届 figures: standard bonus amounts after
                                              the health and pension caps
         LIST: --pdf FILE and/or --csv FILE and/or --xlsx FILE: the list printed or saved
  insurance leave-end --year YYYY [--json] [LIST]
                                              育児休業等・産前産後休業終了時改定 candidates: the
                                              three pay months from the month of the day after
                                              a leave (leave save), one grade's difference
  insurance apply --year YYYY (--santei | --getsuhen SLOT... | --getsuhen --key KEY |
                  --leave-end SLOT)
                  [--save]                    the new grades and premiums into the periods of
                                              the effective premium month and after; without
                                              --save only the list
  retirement calc [--json] [--resident-without-declaration deduction|whole]
                                              the withholding on a 退職金 read as JSON on
                                              standard input ({Key, PaidOn, Amount,
                                              Declaration: null or the 申告書's Kind, From, To,
                                              OfficerFrom, OfficerTo, Overlap, OtherThisYear,
                                              Earlier}): Route, Years, Deduction, Taxable,
                                              IncomeTax, MunicipalTax, PrefecturalTax and the
                                              Steps; without a 申告書 the 住民税 needs Service
                                              {From, To} (or "whole": 10 % of the payment)
  retirement save [--json] [--resident-without-declaration deduction|whole]
                                              compute and store it in the company database,
                                              merged into the employee's payment of the same
                                              day (an absent key keeps, null clears)
  retirement list --year YYYY                 the year's saved 退職金 payments as JSON
  retirement slip --key KEY --year YYYY [--json]
                                              the figures of the employee's 退職所得の
                                              源泉徴収票・特別徴収票 of the year
  retirement efile --year YYYY --out FILE [--replace]
                                              the tax office's copies of the year's 退職所得の
                                              源泉徴収票 as the e-filing record 316 (CP932,
                                              38 items a line, every item checked first)
  insurance egov --year YYYY (--santei | --getsuhen SLOT... | --bonus K) --out FILE
                                              the pension office's file SHFD0006.CSV (CP932;
                                              FILE a folder: SHFD0006.CSV in it)
  labourinsurance settings [--fiscal YYYY] [--save]
                                              the labour-insurance return's settings as JSON:
                                              労働保険番号, 事業の種類, 雇用保険 kind, the year's
                                              申告済概算保険料 and expected wages, 延納, each
                                              employee's category; --save merges the JSON on
                                              standard input (absent keys kept, null clears)
  labourinsurance summary [--fiscal YYYY] [--json]
                                              the 賃金集計表 of the insurance year April YYYY to
                                              March YYYY+1: wages by closing month and category
  labourinsurance return [--fiscal YYYY] [--json]
                                              確定保険料, 一般拠出金, 概算保険料, the difference
                                              against the declared estimate and the instalments
                                              (without --fiscal the year whose return is due)
  leave list [--key KEY]                      employees' 産前産後休業 and 育児休業等 as JSON
                                              ({Key, Kind, From, To, Requested})
  leave save [--delete]                       store the leave(s) read as JSON on standard input
                                              ({Key, Kind "Maternity"|"Childcare", From, To,
                                              Requested}; one object or an array), merged with
                                              the stored leave of the same Key and From (an
                                              absent key keeps, Requested null clears);
                                              --delete removes them. Premiums of a month a
                                              leave exempts are 0 in calc (NetPay[].Exempt)
  residenttax show --year YYYY                the 住民税 amounts of the year from June YYYY
                                              (6月分 June, 7月分以降 Monthly) beside last year's
  residenttax save --year YYYY                store [{Key, June, Monthly[, Annual]}] read on
                                              standard input; the pays paid from June YYYY to
                                              May YYYY+1 deduct them
  residenttax import FILE [--save]            check (and store) a CSV of the notices:
                                              年度,キー,6月分,7月分以降,年税額
  residenttax leaver --key KEY --left YYYY-MM-DD [--last-pay YYYY-MM] [--net YEN]
         [--requested] [--json]               what is deducted, what remains, 一括徴収 or
                                              普通徴収, the payment's due date and the 異動届
)";

} // namespace
} // namespace orv::cli

// Parses the global options, finds the settings folder, checks the company suffix, then picks the
// command by its first word and runs it with the remaining words. The command's return value
// becomes the process's exit status. Global options are taken only before the command word, and
// help wins over everything after it.
int main(int argc, char **argv)
{
    using namespace orv::cli;
    // ctx is filled step by step: progDir now, baseDir and company while parsing, baseDir again
    // when resolved, and args last, so each command receives the finished context.
    Context ctx;
    // The program folder is read first because resolving the settings folder depends on it, for
    // example when that folder holds a file "portable".
    ctx.progDir = orv::programDir();
    // rest collects the command word and everything after it, in order; global options and their
    // values are left out.
    std::vector<std::string> rest;
    bool help = false;
    // Walks the arguments once from argv[1]; argv[0] is the program's own name.
    for (int i = 1; i < argc; ++i) {
        // Each argument is compared as a whole string, so "--base=DIR" is not split and is not
        // taken as --base; it falls through to rest like any other word.
        std::string a = argv[i];
        // --help or -h anywhere, even after the command word, stops the parse and shows the
        // general usage, so "orvane2-cli yearend slip --help" prints this text and never reaches
        // yearend. Arguments after it are not looked at.
        if (a == "--help" || a == "-h") {
            help = true;
            break;
        }
        // --base and --company count as global only while rest is empty, before the command word.
        // After it they stay in rest for the command to read: "--company _b yearend slips" selects
        // the data set, while "yearend slips --company _b" hands the option to yearend. Given
        // twice, the later value replaces the earlier.
        if ((a == "--base" || a == "--company") && rest.empty()) {
            // A global option as the last argument has no value; the program ends with exit 2
            // before anything is read.
            if (i + 1 >= argc)
                return fail(kExitUsage, a + " needs a value");
            (a == "--base" ? ctx.baseDir : ctx.company) = argv[++i];
            // continue skips the push below, since the option and its value, consumed by ++i, are
            // not part of the command's arguments.
            continue;
        }
        // Anything else, option-like or not, goes to rest, and the first such word becomes the
        // command name. An unknown global such as "--foo" is therefore looked up as a command and
        // refused as unknown.
        rest.push_back(a);
    }
    // The settings folder is found exactly as the desktop program finds it.
    auto resolve = [&] {
        // Passes the program folder and any --base value to resolveLocations. Without --base the
        // override is empty and the usual rules choose the folder.
        orv::LocationOptions lo;
        lo.progDir = ctx.progDir;
        lo.baseOverride = ctx.baseDir;
        const orv::Locations loc = orv::resolveLocations(lo);
        // The resolved folder replaces ctx.baseDir, so from here on baseDir is the folder actually
        // used, not the raw option value.
        ctx.baseDir = loc.BaseDir;
        // A notice from resolution, when there is one, is printed to standard error and does not
        // stop the program.
        if (!loc.Notice.empty())
            std::cerr << "orvane2-cli: " << loc.Notice << "\n";
    };
    // The help path resolves the folder too, so the text can end with it, and no command runs. The
    // company suffix is not checked on this path, so an invalid --company does not stop the help
    // text.
    if (help || rest.empty()) {
        resolve();
        (help ? std::cout : std::cerr) << kUsage << "\nSettings folder: " << ctx.baseDir << "\n";
        return help ? kExitOk : kExitUsage;
    }
    // Every other run resolves the folder exactly once, here, before the suffix check below and
    // before any command. Even a refused suffix or an unknown command may already have printed a
    // resolution notice.
    resolve();
    // A company data set is "_" and a small letter; anything else would name other folders.
    if (!ctx.company.empty() &&
        !(ctx.company.size() == 2 && ctx.company[0] == '_' && ctx.company[1] >= 'a' &&
          ctx.company[1] <= 'z'))
        return fail(kExitUsage, "--company: '" + ctx.company + "' is not a company data set suffix (_a.._z)");
    // Command words map to handlers that take only the context; each handler reads its own
    // subcommand and options from ctx.args. The lookup is exact and case-sensitive, so "Yearend"
    // is unknown. A new command needs an entry here and a declaration such as those in commands.h;
    // retirement's handler is declared in retirementcli.h. As a function-local static, the map is
    // built once on first use.
    static const std::map<std::string, int (*)(const Context &)> commands = {
        {"period", cmdPeriod},
        {"tables", cmdTables},
        {"tax", cmdTax},
        {"calc", cmdCalc},
        {"explain", cmdExplain},
        {"premium", cmdPremium},
        {"rates", cmdRates},
        {"report", cmdReport},
        {"mail", cmdMail},
        {"version", cmdVersion},
        {"update", cmdUpdate},
        {"about", cmdAbout},
        {"company", cmdCompany},
        {"backup", cmdBackup},
        {"restore", cmdRestore},
        {"kinmu", cmdKinmu},
        {"employees", cmdEmployees},
        {"log", cmdLog},
        {"transfer", cmdTransfer},
        {"accounts", cmdAccounts},
        {"yearend", cmdYearEnd},
        {"insurance", cmdInsurance},
        {"retirement", cmdRetirement},
        {"labourinsurance", cmdLabourInsurance},
        {"leave", cmdLeave},
        {"residenttax", cmdResidentTax},
    };
    // rest cannot be empty here because the empty case returned through the help path above, so
    // front() is the command word.
    auto it = commands.find(rest.front());
    // An unknown word fails with exit 2 before ctx.args is set or any data folder is looked at.
    if (it == commands.end())
        return fail(kExitUsage, "unknown command: " + rest.front() + " (see --help)");
    // The command's own arguments exclude its name: for "yearend slip --year 2025", ctx.args holds
    // "slip", "--year" and "2025".
    ctx.args.assign(rest.begin() + 1, rest.end());
    // A restore that was interrupted is rolled back (or finished) under the lock before any
    // command reads the data, so nothing reads half a restore.
    if (rest.front() != "version" &&
        std::filesystem::exists(std::filesystem::path(settingsDir(ctx)) /
                                orv::datasets::kRestoreWorkFolder)) {
        // version is the only command that skips this check. For every other command, when the
        // restore work folder exists in the settings folder, lockForWriting is called first. The
        // optional lock is declared inside this block, so the lock object is destroyed at its
        // closing brace, before the command below is called.
        std::optional<orv::SingleInstanceLock> lock;
        // A code other than kExitOk from lockForWriting becomes the exit status, and no command
        // runs.
        if (int rc = lockForWriting(ctx, lock); rc != kExitOk)
            return rc;
    }
    // The handler's code is returned as the exit status: 0 done, 1 failed, 2 bad arguments, 3
    // busy, as commands.h lists them.
    return it->second(ctx);
}
