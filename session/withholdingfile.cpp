/*
 * Locates the birth-date file in a data folder, trying 令和 names before 平成 ones, and reads its
 * fixed-size head. readWithholdingFile depends on findWithholdingFile having already passed over
 * files too short to use.
 */
#include "session/withholdingfile.h"

#include "core/calc/premiums.h"
#include "core/util/fileio.h"

#include <cstdio>
#include <filesystem>

namespace orv {

namespace {

std::string withholdingName(const char *era, int year)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "源泉徴収(%s%02d年).dat", era, year);
    return buf;
}

// A size that cannot be read counts as unusable, the same as a short file.
bool usable(const std::filesystem::path &p)
{
    std::error_code ec;
    auto size = std::filesystem::file_size(p, ec);
    return !ec && size >= kWithholdingFileSize;
}

} // namespace

std::string findWithholdingFile(const std::string &dataDir)
{
    std::string found;
    // Every usable year overwrites found, so the last one wins; with 03 and 05 both present, 05 is
    // chosen.
    for (int y = 2; y <= 25; ++y) {
        auto p = std::filesystem::path(dataDir) / withholdingName("令和", y);
        if (usable(p))
            found = p.string();
    }
    // 平成 names are searched only when no 令和 file was usable.
    if (!found.empty())
        return found;
    for (int y = 28; y <= 31; ++y) {
        auto p = std::filesystem::path(dataDir) / withholdingName("平成", y);
        if (usable(p))
            found = p.string();
    }
    return found;
}

std::string readWithholdingFile(const std::string &dataDir)
{
    const std::string file = findWithholdingFile(dataDir);
    if (file.empty())
        return {};
    // The 90 records are all that is read, however long the file.
    auto bytes = readFileUpTo(file, kWithholdingFileSize);
    // A failed read or a short result gives an empty string, just as a missing file does.
    if (!bytes || bytes->size() < kWithholdingFileSize)
        return {};
    return std::move(*bytes);
}

} // namespace orv
