// orvane2-cli: the payroll core without screens.
#include "app/cli/commands.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <unistd.h>

namespace orv::cli {

int fail(int code, const std::string &message)
{
    std::cerr << "orvane2-cli: " << message << "\n";
    return code;
}

namespace {

const char kUsage[] = R"(Usage: orvane2-cli [--base DIR] [--company SS] COMMAND [ARGS]

Global options:
  --base DIR       settings folder holding Orvane.ini and the Data2 folders
  --company SS     company data set suffix (for example _a); default the first data set
  --help           this text

Commands:
  period export --year YYYY --period K [--rescue]
                                              print pay period K of year YYYY as JSON;
                                              --rescue reads a yearly file of the wrong size
                                              for what it still holds (missing bytes as zero,
                                              nothing written)
  period import --year YYYY --period K        write the JSON on standard input as period K
  tables [--year YYYY]                        list the table files a year uses, substitutions
  tax salary AMOUNT | bonus PREV BONUS [--otsu] [--deps N] [--year YYYY]  withholding tax in yen
  calc --year YYYY --period K [--save] [--accept-proposed]
                                              recompute every employee of the period, print
                                              it as JSON (and save it with --save) with each
                                              employee's net pay (NetPay) and the tables used
                                              (Tables: the tax tables of the year the pay is
                                              paid in); a bonus tax exception lists the law's
                                              figure (Proposed), which --accept-proposed
                                              enters as the tax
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
  report employees|denomination|residenttax --year YYYY --period K PAGES
                                              employee information list, cash denomination
                                              table, resident tax by municipality (salary runs)
         PAGES: --ops FILE | --pdf FILE | --png DIR | --printer QUEUE [--today YYYY-MM-DD]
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
  yearend settle --year YYYY (--period K [--omit] | --separate) [--slot N | --key KEY] [--save]
                                              settle the difference in run K, the last pay of
                                              the year (年調過不足; --omit: the run's own tax not
                                              computed), or separately outside any run
  yearend slip --year YYYY (--slot N | --key KEY) [--json]
                                              the figures of the employee's 源泉徴収票 and
                                              給与支払報告書 of the year
  yearend totals --year YYYY [--json]         the 法定調書合計表's figures (Ⓐ) and each
                                              municipality's 総括表 counts; the e-filing files
                                              (e-Tax, eLTAX) are not made yet
  yearend payees --year YYYY [--save] [--csv FILE]
                                              the company's address and telephone, the
                                              municipalities (指定番号) and each employee's
                                              フリガナ, hire date, 役職, consent to e-delivery
                                              and 1 January YYYY+1 address, municipality and
                                              普通徴収 reason, as JSON; --save merges JSON read
                                              on standard input (an absent key keeps, null
                                              clears); --csv FILE writes the employees' CSV,
                                              with --save reads it
)";

std::string programDir()
{
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return "./";
    return exe.parent_path().string() + "/";
}

} // namespace
} // namespace orv::cli

int main(int argc, char **argv)
{
    using namespace orv::cli;
    Context ctx;
    ctx.progDir = programDir();
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return kExitOk;
        }
        if ((a == "--base" || a == "--company") && rest.empty()) {
            if (i + 1 >= argc)
                return fail(kExitUsage, a + " needs a value");
            (a == "--base" ? ctx.baseDir : ctx.company) = argv[++i];
            continue;
        }
        rest.push_back(a);
    }
    if (rest.empty()) {
        std::cerr << kUsage;
        return kExitUsage;
    }
    // A company data set is "_" and a small letter; anything else would name other folders.
    if (!ctx.company.empty() &&
        !(ctx.company.size() == 2 && ctx.company[0] == '_' && ctx.company[1] >= 'a' &&
          ctx.company[1] <= 'z'))
        return fail(kExitUsage, "--company: '" + ctx.company + "' is not a company data set suffix (_a.._z)");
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
        {"yearend", cmdYearEnd},
    };
    auto it = commands.find(rest.front());
    if (it == commands.end())
        return fail(kExitUsage, "unknown command: " + rest.front() + " (see --help)");
    ctx.args.assign(rest.begin() + 1, rest.end());
    return it->second(ctx);
}
