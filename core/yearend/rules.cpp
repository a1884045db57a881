/*
 * Reads one year's statutory rules from CSV text into Rules and finds the band an amount falls in.
 * parse checks the format line, takes a year line, requires the column line, and then files each
 * seven-field row under its table name. Only after the whole text is read does it take each named
 * table out: it checks that single tables have one row and band tables ascend, then copies their
 * figures into Rules fields. load picks the file from the downloaded pack or the program's own
 * tables folder, and rejects one whose year differs from the year asked.
 */
#include "core/yearend/rules.h"

#include "core/tables/tablefile.h"

#include <charconv>
#include <fstream>
#include <map>
#include <sstream>

namespace orv::yearend {
namespace {

// Splits on every comma with no quoting or trimming: "a,,b" gives three fields, "a," gives two,
// and an empty line gives one empty field.
std::vector<std::string> splitCsv(std::string_view line)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = line.find(',', start);
        out.emplace_back(line.substr(start, comma == std::string_view::npos ? line.npos
                                                                            : comma - start));
        if (comma == std::string_view::npos)
            return out;
        start = comma + 1;
    }
}

// Accepts only a whole string of an optional minus and decimal digits; empty text, spaces, a
// leading plus or a value beyond 64 bits give nullopt.
std::optional<std::int64_t> number(const std::string &s)
{
    std::int64_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size())
        return std::nullopt;
    return v;
}

// Collects rows by table name while reading, and holds the file name that every error message
// starts with.
struct Parser {
    std::string name;
    std::map<std::string, std::vector<Band>> tables;
    std::string error;

    Status fail(int line, const std::string &what)
    {
        return Status::error(name + ": line " + std::to_string(line) + ": " + what);
    }
    Status missing(const std::string &table) const
    {
        return Status::error(name + ": table " + table + " is missing");
    }
    // The one row of a table of single values.
    Result<Band> single(const std::string &table) const
    {
        // A table found in the map always has at least one row, because entries are created only
        // by appending a row.
        auto it = tables.find(table);
        if (it == tables.end())
            return missing(table);
        if (it->second.size() != 1)
            return Status::error(name + ": table " + table + " must have exactly one row");
        return it->second.front();
    }
    // Bands in ascending order; with `openEnd` the last has no upper end, else every band has.
    Result<std::vector<Band>> bands(const std::string &table, bool openEnd) const
    {
        auto it = tables.find(table);
        if (it == tables.end())
            return missing(table);
        const auto &v = it->second;
        // Every band but the last, and in a closed table the last too, must have its upper end;
        // this is why v[i - 1].upto can be dereferenced below, since band i − 1 is never the last.
        for (std::size_t i = 0; i < v.size(); ++i) {
            const bool last = i + 1 == v.size();
            if (!v[i].upto && !(last && openEnd))
                return Status::error(name + ": table " + table + ": only the last band of an "
                                     "open table may lack its upper end");
            if (last && openEnd && v[i].upto)
                return Status::error(name + ": table " + table + ": the last band must be open");
            // Upper ends must strictly rise; with equal ends the second band could never be
            // reached through find.
            if (i > 0 && v[i].upto && *v[i].upto <= *v[i - 1].upto)
                return Status::error(name + ": table " + table + ": bands are not ascending");
        }
        return v;
    }
};

} // namespace

// Returns the first band whose upper end is at least `amount`, with the lowest amount that band
// covers. For bands up to 100, up to 200 and open, 150 gives the second band from 101; with no
// open band, 250 gives nullptr and from 201.
BandHit Rules::find(const std::vector<Band> &bands, std::int64_t amount)
{
    std::int64_t from = 0;
    for (const Band &b : bands) {
        if (!b.upto || amount <= *b.upto)
            return {&b, from};
        from = *b.upto + 1;
    }
    return {nullptr, from};
}

Result<Rules> Rules::parse(std::string_view text, const std::string &name)
{
    Parser p{name, {}, {}};
    Rules r;
    std::istringstream in{std::string(text)};
    std::string line;
    int n = 0;
    bool format = false, header = false;
    while (std::getline(in, line)) {
        ++n;
        // A CRLF file keeps its carriage return after getline; dropping it lets the exact
        // comparisons below match.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        auto f = splitCsv(line);
        // The first line that is neither empty nor a # comment must be the format line.
        if (!format) {
            if (f.size() != 3 || f[0] != "format" || f[1] != "orvane2-yearend-rules" ||
                f[2] != "1")
                return p.fail(n, "not a year-end rules file (format,orvane2-yearend-rules,1)");
            format = true;
            continue;
        }
        // A year line is taken wherever it appears after the format line, before or after the
        // column line; a later one overrides an earlier one.
        if (f[0] == "year" && f.size() == 2) {
            auto y = number(f[1]);
            if (!y)
                return p.fail(n, "year '" + f[1] + "' is not a number");
            r.year = static_cast<int>(*y);
            continue;
        }
        if (!header) {
            if (line != "table,upto,a,b,c,d,source")
                return p.fail(n, "the column line must be table,upto,a,b,c,d,source");
            header = true;
            continue;
        }
        if (f.size() != 7)
            return p.fail(n, "7 fields expected, " + std::to_string(f.size()) + " found");
        Band b;
        // An empty upto leaves the band open-ended; bands() decides later, table by table, whether
        // that is allowed.
        if (!f[1].empty()) {
            b.upto = number(f[1]);
            if (!b.upto || *b.upto < 0)
                return p.fail(n, "upto '" + f[1] + "' is not an amount");
        }
        std::int64_t *fields[] = {&b.a, &b.b, &b.c, &b.d};
        for (int i = 0; i < 4; ++i) {
            const std::string &s = f[static_cast<std::size_t>(2 + i)];
            if (s.empty())
                continue;
            // In kyuyo the a column holds a method word instead of a number; that method's figures
            // come from b, c and d.
            if (f[0] == "kyuyo" && i == 0) {
                if (s != "zero" && s != "minus" && s != "fixed" && s != "quarter" &&
                    s != "percent")
                    return p.fail(n, "method '" + s + "' is unknown");
                b.method = s;
                continue;
            }
            auto v = number(s);
            if (!v || *v < 0)
                return p.fail(n, "'" + s + "' is not a whole non-negative number");
            *fields[i] = *v;
        }
        if (f[0] == "kyuyo") {
            // a method, then its figures in b, c, d.
            b.a = 0;
        }
        b.source = f[6];
        p.tables[f[0]].push_back(std::move(b));
    }
    // A text of only comments, or one without a column line, ends here even if it had a format
    // line.
    if (!format || !header)
        return Status::error(name + ": empty or incomplete file");
    if (r.year == 0)
        return Status::error(name + ": the year line is missing");

// ORV_SINGLE declares a result variable and returns its error from parse; ORV_BANDS assigns into a
// field that already exists.
#define ORV_SINGLE(var, table)                                                                     \
    auto var = p.single(table);                                                                    \
    if (!var)                                                                                      \
        return var.status();
#define ORV_BANDS(dest, table, open)                                                               \
    {                                                                                              \
        auto v = p.bands(table, open);                                                             \
        if (!v)                                                                                    \
            return v.status();                                                                     \
        dest = std::move(*v);                                                                      \
    }
    ORV_SINGLE(payLimit, "pay_limit");
    r.payLimit = payLimit->a;
    ORV_BANDS(r.kyuyo, "kyuyo", false);
    // The pay table is closed, and its last upper end must equal pay_limit, so every pay up to the
    // limit finds a band.
    if (r.kyuyo.back().upto != r.payLimit)
        return Status::error(name + ": table kyuyo must end at the pay limit " +
                             std::to_string(r.payLimit));
    // quarter and percent bands use c as their divisor, so a zero there is refused at load time.
    for (const Band &b : r.kyuyo)
        if (b.method.empty())
            return Status::error(name + ": table kyuyo: a band has no method");
        else if ((b.method == "quarter" || b.method == "percent") && b.c == 0)
            return Status::error(name + ": table kyuyo: a divisor of 0");
    ORV_SINGLE(adj, "income_adjustment");
    r.adjThreshold = adj->a;
    r.adjPayCap = adj->b;
    r.adjPercent = adj->c;
    r.adjMax = adj->d;
    ORV_SINGLE(under, "under_age");
    r.underAge = static_cast<int>(under->a);
    ORV_BANDS(r.lifeNew, "life_new", true);
    ORV_BANDS(r.lifeSpecial, "life_special", true);
    ORV_BANDS(r.lifeOld, "life_old", true);
    ORV_SINGLE(caps, "life_caps");
    r.lifeCategoryCap = caps->a;
    r.lifeSpecialCap = caps->b;
    r.lifeTotalCap = caps->c;
    ORV_SINGLE(eq, "earthquake");
    r.earthquakeCap = eq->a;
    r.earthquakeTotalCap = eq->b;
    ORV_BANDS(r.longTermOld, "longterm_old", true);
    {
        std::vector<Band> cols;
        // Read as a closed table of exactly three rows, so each of the three upper ends exists.
        ORV_BANDS(cols, "spouse_column", false);
        if (cols.size() != 3)
            return Status::error(name + ": table spouse_column must have three columns");
        for (const Band &b : cols)
            r.spouseColumns.push_back(*b.upto);
    }
    ORV_SINGLE(sd, "spouse_deduction");
    r.spouseDeduction = *sd;
    ORV_SINGLE(se, "spouse_elderly");
    r.spouseElderly = *se;
    // spouse_deduction must have an upper end, and spouse_elderly must have the same one.
    if (!r.spouseDeduction.upto || r.spouseElderly.upto != r.spouseDeduction.upto)
        return Status::error(name + ": spouse_deduction and spouse_elderly need the same limit");
    ORV_BANDS(r.spouseSpecial, "spouse_special", false);
    ORV_BANDS(r.specificRelative, "specific_relative", false);
    ORV_SINGLE(ages, "ages");
    r.minDependantAge = static_cast<int>(ages->a);
    r.specificFrom = static_cast<int>(ages->b);
    r.specificTo = static_cast<int>(ages->c);
    r.elderlyAge = static_cast<int>(ages->d);
    ORV_SINGLE(dep, "dependant");
    r.dependantGeneral = dep->a;
    r.dependantSpecific = dep->b;
    r.dependantElderly = dep->c;
    r.dependantParentTogether = dep->d;
    ORV_SINGLE(limit, "dependant_income_limit");
    r.dependantIncomeLimit = limit->a;
    ORV_SINGLE(dis, "disability");
    r.disabilityGeneral = dis->a;
    r.disabilitySpecial = dis->b;
    r.disabilitySpecialTogether = dis->c;
    ORV_SINGLE(widow, "widow");
    r.widowAmount = widow->a;
    r.widowIncomeLimit = widow->b;
    ORV_SINGLE(single, "single_parent");
    r.singleParentAmount = single->a;
    r.singleParentIncomeLimit = single->b;
    ORV_SINGLE(student, "student");
    r.studentAmount = student->a;
    r.studentIncomeLimit = student->b;
    ORV_BANDS(r.basic, "basic", true);
    ORV_BANDS(r.rate, "rate", false);
    ORV_SINGLE(surtax, "surtax");
    r.surtaxNum = surtax->a;
    r.surtaxDen = surtax->b;
    r.surtaxUnit = surtax->c;
    r.surtaxSource = surtax->source;
    if (r.surtaxDen == 0 || r.surtaxUnit == 0)
        return Status::error(name + ": table surtax: a divisor of 0");
    // These last three tables are optional: when one is absent its Rules fields keep their
    // defaults, and when present it must still have exactly one row.
    if (p.tables.count("nonresident_relative")) {
        ORV_SINGLE(nr, "nonresident_relative");
        r.nonresidentFrom = static_cast<int>(nr->a);
        r.nonresidentTo = static_cast<int>(nr->b);
        r.nonresidentRemittance = nr->c;
        if (r.nonresidentFrom <= 0 || r.nonresidentTo < r.nonresidentFrom || r.nonresidentRemittance <= 0)
            return Status::error(name + ": table nonresident_relative: ages or amount out of order");
    }
    if (p.tables.count("withholding_relative")) {
        ORV_SINGLE(wr, "withholding_relative");
        r.withholdingRelativeLimit = wr->a;
    }
    if (p.tables.count("filing")) {
        ORV_SINGLE(filing, "filing");
        r.efileSlips = static_cast<int>(filing->a);
        r.adultAge = static_cast<int>(filing->b);
    }
#undef ORV_SINGLE
#undef ORV_BANDS
    return r;
}

Result<Rules> Rules::load(const std::filesystem::path &progDir, int year,
                          const std::filesystem::path &downloaded)
{
    const std::string y = std::to_string(year);
    // A downloaded table pack's year folder first (`downloaded` is that tables folder), then
    // the program's own.
    std::filesystem::path file;
    // The year subfolder of the downloaded pack is tried first, then tables/<year> under the
    // program; an empty `downloaded` gives an empty path that the loop skips, and the first folder
    // holding the file wins.
    for (const std::filesystem::path &dir : {downloaded.empty() ? downloaded : downloaded / y,
                                             progDir / "tables" / y})
        if (file.empty() && !dir.empty() &&
            std::filesystem::exists(dir / utf8Path(kRulesFile)))
            file = dir / utf8Path(kRulesFile);
    if (file.empty())
        return Status::error(y + "年分の年末調整の表データ（tables/" + y + "/" + kRulesFile +
                             "）がありません。");
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in && !in.eof())
        return Status::error(file.string() + ": cannot be read");
    auto r = Rules::parse(text, file.string());
    if (!r)
        return r;
    // A file in the expected folder but with another year line is refused, so one year's rules are
    // never applied to another year.
    if (r->year != year)
        return Status::error(file.string() + ": holds the rules of " + std::to_string(r->year) +
                             ", not " + y);
    r->path = file;
    return r;
}

} // namespace orv::yearend
