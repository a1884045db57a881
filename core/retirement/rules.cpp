#include "core/retirement/rules.h"

#include "core/tables/tablefile.h"

#include <charconv>
#include <fstream>
#include <map>
#include <sstream>

namespace orv::retirement
{
namespace
{

struct Row {
    std::optional<std::int64_t> upto;
    std::int64_t f[4] = {0, 0, 0, 0};
    std::string source;
};

std::vector<std::string> splitCsv(std::string_view line)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = line.find(',', start);
        out.emplace_back(
            line.substr(start, comma == std::string_view::npos ? line.npos : comma - start));
        if (comma == std::string_view::npos)
            return out;
        start = comma + 1;
    }
}

std::optional<std::int64_t> number(const std::string &s)
{
    std::int64_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || v < 0)
        return std::nullopt;
    return v;
}

} // namespace

const RateBand &Rules::band(std::int64_t taxable, std::int64_t *from) const
{
    std::int64_t lower = 0;
    for (const RateBand &b : rate) {
        if (!b.upto || taxable <= *b.upto) {
            if (from)
                *from = lower;
            return b;
        }
        lower = *b.upto + 1;
    }
    if (from)
        *from = lower;
    return rate.back(); // parse() guarantees an open last band
}

Result<Rules> Rules::parse(std::string_view text, const std::string &name)
{
    std::map<std::string, std::vector<Row>> tables;
    Rules r;
    std::istringstream in{std::string(text)};
    std::string line;
    int n = 0;
    bool format = false, header = false;
    auto fail = [&](const std::string &what) {
        return Status::error(name + ": line " + std::to_string(n) + ": " + what);
    };
    while (std::getline(in, line)) {
        ++n;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        const auto f = splitCsv(line);
        if (!format) {
            if (line != "format,orvane2-retirement-rules,1")
                return fail("not a retirement-income rules file "
                            "(format,orvane2-retirement-rules,1)");
            format = true;
            continue;
        }
        if (f[0] == "year" && f.size() == 2) {
            auto y = number(f[1]);
            if (!y)
                return fail("year '" + f[1] + "' is not a number");
            r.year = static_cast<int>(*y);
            continue;
        }
        if (!header) {
            if (line != "table,upto,a,b,c,d,source")
                return fail("the column line must be table,upto,a,b,c,d,source");
            header = true;
            continue;
        }
        if (f.size() != 7)
            return fail("7 fields expected, " + std::to_string(f.size()) + " found");
        Row row;
        if (!f[1].empty()) {
            row.upto = number(f[1]);
            if (!row.upto)
                return fail("upto '" + f[1] + "' is not a whole non-negative number");
        }
        for (int i = 0; i < 4; ++i) {
            const std::string &s = f[static_cast<std::size_t>(2 + i)];
            if (s.empty())
                continue;
            auto v = number(s);
            if (!v)
                return fail("'" + s + "' is not a whole non-negative number");
            row.f[i] = *v;
        }
        row.source = f[6];
        tables[f[0]].push_back(std::move(row));
    }
    if (!format || !header)
        return Status::error(name + ": empty or incomplete file");
    if (r.year == 0)
        return Status::error(name + ": the year line is missing");
    auto single = [&](const char *table) -> const Row * {
        auto it = tables.find(table);
        return it == tables.end() || it->second.size() != 1 ? nullptr : &it->second.front();
    };
    auto missing = [&](const char *table) {
        return Status::error(name + ": table " + std::string(table) +
                             " is missing or has more than one row");
    };
    const Row *d = single("deduction");
    if (!d || !d->upto)
        return missing("deduction");
    r.longYears = static_cast<int>(*d->upto);
    r.perYear = d->f[0];
    r.perYearLong = d->f[1];
    r.minimum = d->f[2];
    r.atLong = d->f[3];
    r.deductionSource = d->source;
    if (r.atLong != r.perYear * r.longYears)
        return Status::error(name + ": table deduction: the amount at " +
                             std::to_string(r.longYears) + " years is not " +
                             std::to_string(r.perYear) + " × " + std::to_string(r.longYears));
    const Row *dis = single("disability");
    if (!dis)
        return missing("disability");
    r.disability = dis->f[0];
    r.disabilitySource = dis->source;
    const Row *half = single("half");
    if (!half || half->f[1] == 0)
        return missing("half");
    r.halfNum = half->f[0];
    r.halfDen = half->f[1];
    r.halfSource = half->source;
    const Row *off = single("officer");
    if (!off || !off->upto)
        return missing("officer");
    r.officerYears = static_cast<int>(*off->upto);
    r.officerSource = off->source;
    const Row *st = single("short_term");
    if (!st || !st->upto)
        return missing("short_term");
    r.shortYears = static_cast<int>(*st->upto);
    r.shortLimit = st->f[0];
    r.shortBase = st->f[1];
    r.shortSource = st->source;
    const Row *unit = single("taxable_unit");
    if (!unit || unit->f[0] == 0)
        return missing("taxable_unit");
    r.taxableUnit = unit->f[0];
    r.taxableSource = unit->source;
    auto rate = tables.find("rate");
    if (rate == tables.end())
        return missing("rate");
    for (std::size_t i = 0; i < rate->second.size(); ++i) {
        const Row &row = rate->second[i];
        const bool last = i + 1 == rate->second.size();
        if (last == row.upto.has_value())
            return Status::error(name + ": table rate: only the last band is open");
        if (i > 0 && row.upto && *row.upto <= *rate->second[i - 1].upto)
            return Status::error(name + ": table rate: bands are not ascending");
        r.rate.push_back({row.upto, row.f[0], row.f[1], row.source});
    }
    const Row *sur = single("surtax");
    if (!sur || sur->f[1] == 0)
        return missing("surtax");
    r.surtaxNum = sur->f[0];
    r.surtaxDen = sur->f[1];
    r.surtaxSource = sur->source;
    const Row *nd = single("no_declaration");
    if (!nd || nd->f[1] == 0)
        return missing("no_declaration");
    r.noDeclNum = nd->f[0];
    r.noDeclDen = nd->f[1];
    r.noDeclSource = nd->source;
    const Row *res = single("resident");
    if (!res || res->f[2] == 0)
        return missing("resident");
    r.municipalPercent = res->f[0];
    r.prefecturalPercent = res->f[1];
    r.residentUnit = res->f[2];
    r.residentSource = res->source;
    if (tables.count("defense")) {
        const Row *def = single("defense");
        if (!def)
            return missing("defense");
        r.defenseTax = def->f[0] != 0;
        r.defenseSource = def->source;
    }
    return r;
}

Result<Rules> Rules::load(const std::filesystem::path &progDir, int year,
                          const std::filesystem::path &downloaded)
{
    const std::string y = std::to_string(year);
    std::filesystem::path file;
    for (const std::filesystem::path &dir :
         {downloaded.empty() ? downloaded : downloaded / y, progDir / "tables" / y})
        if (file.empty() && !dir.empty() && std::filesystem::exists(dir / utf8Path(kRulesFile)))
            file = dir / utf8Path(kRulesFile);
    if (file.empty())
        return Status::error(y + "年分の退職所得の表データ（tables/" + y + "/" + kRulesFile +
                             "）がありません。");
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in && !in.eof())
        return Status::error(file.string() + ": cannot be read");
    auto r = Rules::parse(text, file.string());
    if (!r)
        return r;
    if (r->year != year)
        return Status::error(file.string() + ": holds the rules of " + std::to_string(r->year) +
                             ", not " + y);
    r->path = file;
    return r;
}

} // namespace orv::retirement
