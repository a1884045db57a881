// orvane2-cli tables [--year YYYY]: the table set a year's calculation uses.
#include "app/cli/clicommon.h"
#include "app/cli/commands.h"
#include "core/tables/tableset.h"

#include <ctime>
#include <iostream>
#include <sstream>

namespace orv::cli
{
namespace
{

int currentYear()
{
    // localtime_r gives the local calendar year, which is the default for --year.
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm.tm_year + 1900;
}

std::string folderOf(const TableFileInfo &info)
{
    // A folderYear of 0 means the file came from the program folder. An empty published date marks
    // a shipped file, and any other value a downloaded one.
    if (!info.folderYear)
        return "program folder";
    const std::string folder = "tables/" + std::to_string(info.folderYear);
    return info.published.empty() ? folder + " (shipped)"
                                  : folder + " (downloaded, published " + info.published + ")";
}

std::string contents(const TableSet &set, TableKind kind)
{
    std::ostringstream s;
    switch (kind) {
    case TableKind::Kyuyo: {
        const SalaryTable &t = *set.salary();
        // The count includes four top brackets, so a count of 300 prints "rows 296 + 4 top
        // brackets".
        s << "rows " << t.count() - 4 << " + 4 top brackets";
        if (t.hasBrackets())
            s << ", extension: 甲欄 " << t.brackets(0).size() << " brackets, 乙欄 "
              << t.brackets(1).size() << " brackets";
        else
            s << ", no extension block";
        break;
    }
    case TableKind::Syoyo:
        s << "甲欄 " << set.bonus()->hyo().KouCount << " rates, 乙欄 "
          << set.bonus()->hyo().OtsuCount << " rates";
        break;
    case TableKind::Kenho:
        // The grade table reports its grade count and the pension grade range NenMin..NenMax.
        s << "grades " << set.grades()->count() << ", pension grades " << set.grades()->hyo().NenMin
          << ".." << set.grades()->hyo().NenMax;
        break;
    case TableKind::KenhoRitu:
        s << set.rates()->size() << " regions";
        break;
    }
    return s.str();
}

// The name padded to its Shift-JIS width of 20, as the about box shows it.
std::string padded(const std::string &name)
{
    std::size_t width = 0;
    // ASCII bytes count 1, UTF-8 continuation bytes count 0, and other lead bytes count 2. So "賃金"
    // counts 4 and gets 16 spaces, while names of width 20 or more get none and are not cut.
    for (unsigned char c : name)
        width += (c < 0x80) ? 1 : ((c & 0xC0) == 0x80 ? 0 : 2);
    return name + std::string(width < 20 ? 20 - width : 0, ' ');
}

} // namespace

int cmdTables(const Context &ctx)
{
    Args args(ctx.args);
    // --year defaults to the current local year and must lie between 1900 and 9999.
    auto year = args.intValue("--year", 1900, 9999, currentYear());
    if (!year)
        return fail(kExitUsage, "tables: " + year.message());
    if (Status s = args.finish(); !s)
        return fail(kExitUsage, "tables: " + s.message() + " (usage: tables [--year YYYY])");

    const TableSet set = loadTables(ctx, *year);
    // Without a year folder the set is the program folder's four files, when there are any.
    bool anyFile = false;
    for (int k = 0; k < kTableKinds; ++k)
        anyFile = anyFile || !set.info(static_cast<TableKind>(k)).path.empty();
    std::cout << "Table set for " << *year << ": "
              << (set.setYear()  ? "tables/" + std::to_string(set.setYear())
                  : anyFile      ? std::string("program folder")
                                 : std::string("none"))
              << "\n";
    for (int k = 0; k < kTableKinds; ++k) {
        auto kind = static_cast<TableKind>(k);
        const TableFileInfo &info = set.info(kind);
        std::cout << "  " << padded(info.name);
        // A kind with no file prints "missing" and skips the details.
        if (info.path.empty()) {
            std::cout << "missing\n";
            continue;
        }
        std::cout << folderOf(info);
        if (info.sourceYear)
            std::cout << ", source " << info.sourceYear;
        // A loaded table shows its contents. A refused one shows the status that refused it.
        if (info.loaded)
            std::cout << ", " << contents(set, kind);
        else
            std::cout << ", refused: " << info.status.message();
        if (info.substituted)
            std::cout << "  [substituted]";
        std::cout << "\n";
    }
    for (const std::string &note : set.substitutionNotes())
        std::cout << "Note: " << note << "\n";
    // The whole listing is printed first. A failed start check then adds its message to standard
    // output and makes the exit a failure.
    if (Status s = set.startCheck(); !s) {
        std::cout << s.message() << "\n";
        return kExitFail;
    }
    return kExitOk;
}

} // namespace orv::cli
