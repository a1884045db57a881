// orvane2-cli tax salary|bonus: withholding income tax from the table set of a year.
#include "app/cli/clicommon.h"
#include "app/cli/commands.h"
#include "core/calc/tax.h"
#include "core/tables/tableset.h"

#include <charconv>
#include <cstdio>
#include <ctime>
#include <iostream>

namespace orv::cli
{
namespace
{

// Usage text that the `usage` lambda in cmdTax appends after every usage error, giving the two
// forms: one monthly salary, or the previous month's pay with a bonus.
const char kTaxUsage[] = "usage: tax salary AMOUNT [--otsu] [--deps N] [--year YYYY]\n"
                         "       tax bonus PREV BONUS [--otsu] [--deps N] [--year YYYY] [--over6]";

// A yen amount after social insurance (may be negative), within the 32-bit range.
Result<std::int64_t> parseYen(const std::string &what, const std::string &text)
{
    // The whole text must be consumed: "12a" stops at 'a' and is refused, and so is an empty
    // string; from_chars also rejects a leading '+' or spaces, but accepts a leading '-'.
    std::int64_t v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || p != text.data() + text.size() || text.empty())
        return Status::error(what + ": '" + text + "' is not a whole number of yen");
    // The text is parsed into 64 bits first so that too-large values still parse and get this
    // range message. For example, 3000000000 exceeds INT32_MAX (2147483647) and is refused here
    // rather than as malformed.
    if (v < INT32_MIN || v > INT32_MAX)
        return Status::error(what + ": " + text + " is outside the 32-bit yen range");
    return v;
}

// Local calendar year, used as the default for --year. tm_year counts from 1900, so 124 gives
// 2024.
int thisYear()
{
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm.tm_year + 1900;
}

// The set's notes that concern the table of `kind`: the year that has no set of its own, and
// the file provisionally taken from an earlier year. On standard error, as calc and tables say.
void printNotes(const TableSet &set, TableKind kind)
{
    // Keeps every note except those whose text begins with the file name of a different table
    // kind. A note for `kind`'s own file, or a note that names no table file, is printed.
    // `rfind(x, 0) == 0` is a prefix test.
    for (const std::string &note : set.substitutionNotes()) {
        bool otherFile = false;
        for (int k = 0; k < kTableKinds; ++k)
            if (k != static_cast<int>(kind) &&
                note.rfind(tableKindFile(static_cast<TableKind>(k)), 0) == 0)
                otherFile = true;
        if (!otherFile)
            std::cerr << "orvane2-cli: note: " << note << "\n";
    }
}

// `rate` is a fraction, shown with three decimals. For example, 0.04084 gives "4.084 %"; the "%%"
// writes a literal percent sign.
std::string percent(double rate)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f %%", rate * 100.0);
    return buf;
}

} // namespace

int cmdTax(const Context &ctx)
{
    // Every argument error ends with kExitUsage plus the usage text; table or lookup failures
    // below use kExitFail instead.
    auto usage = [](const std::string &why) {
        return fail(kExitUsage, "tax: " + why + "\n" + kTaxUsage);
    };
    Args args(ctx.args);
    const bool otsu = args.flag("--otsu");
    const bool over6 = args.flag("--over6");
    auto deps = args.intValue("--deps", 0, 99, 0);
    if (!deps)
        return usage(deps.message());
    auto year = args.intValue("--year", 1900, 9999, thisYear());
    if (!year)
        return usage(year.message());
    std::vector<std::string> pos = args.positional();
    // A positional argument starting with "--" and longer than two characters is refused as an
    // unknown option. A bare "--" is not caught here.
    for (const std::string &p : pos)
        if (p.size() > 2 && p.compare(0, 2, "--") == 0)
            return usage("unknown option " + p);
    if (pos.empty())
        return usage("salary or bonus expected");
    const std::string what = pos.front();
    // The --otsu flag selects the otsu column; without it the kou column is used.
    const int kind = otsu ? kOtsu : kKou;

    if (what == "salary") {
        if (pos.size() != 2)
            return usage("salary takes one AMOUNT");
        auto a = parseYen("AMOUNT", pos[1]);
        if (!a)
            return usage(a.message());
        // Tables are loaded only after all arguments are valid, so a bad AMOUNT never touches the
        // table files.
        const TableSet set = loadTables(ctx, *year);
        // The reason is appended only when the table's status is an error; an OK status without a
        // table gives just "is not available".
        if (!set.salary())
            return fail(kExitFail, "tax: " + set.info(TableKind::Kyuyo).name + " is not available" +
                                       (set.info(TableKind::Kyuyo).status.isOk()
                                            ? std::string()
                                            : ": " + set.info(TableKind::Kyuyo).status.message()));
        std::cout << KyuyoZei(set, *a, kind, *deps, 0) << "\n";
        printNotes(set, TableKind::Kyuyo);
        return kExitOk;
    }
    if (what == "bonus") {
        if (pos.size() != 3)
            return usage("bonus takes PREV and BONUS");
        auto p = parseYen("PREV", pos[1]);
        if (!p)
            return usage(p.message());
        auto b = parseYen("BONUS", pos[2]);
        if (!b)
            return usage(b.message());
        const TableSet set = loadTables(ctx, *year);
        // Some bonuses are taxed through the monthly salary table, so this path needs the salary
        // table, not the bonus table. Per the label printed below, this covers a PREV of 0 or a
        // bonus above ten times PREV.
        if (bonusNeedsMonthlyTable(*p, *b)) {
            if (!set.salary())
                return fail(kExitFail,
                            "tax: " + set.info(TableKind::Kyuyo).name + " is not available");
            // --over6 changes both the calculation argument and the label: one twelfth instead of
            // one sixth of the bonus.
            std::cout << SyoyoZeiByMonthlyTable(set, *p, *b, *deps, kind, 0, over6)
                      << " (monthly table: " << (over6 ? "one twelfth" : "one sixth")
                      << " of the bonus, "
                      << (*p == 0 ? "no pay in the previous month"
                                  : "bonus above ten times the previous month's pay")
                      << ")\n";
            // Notes are filtered for the salary table, since that is the table this path read.
            printNotes(set, TableKind::Kyuyo);
            return kExitOk;
        }
        // The ordinary bonus case uses the bonus table, and reports both the tax and the rate
        // taken from it.
        if (!set.bonus())
            return fail(kExitFail, "tax: " + set.info(TableKind::Syoyo).name + " is not available");
        const BonusTax t = SyoyoZei(set, *p, *b, *deps, kind, 0);
        std::cout << t.tax << " (rate " << percent(t.rate) << ")\n";
        printNotes(set, TableKind::Syoyo);
        return kExitOk;
    }
    return usage("unknown tax kind " + what);
}

} // namespace orv::cli
