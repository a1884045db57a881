#include "reports/files/ledgerfiles.h"

#include "core/util/fileio.h"
#include "reports/files/csvfile.h"
#include "reports/files/safename.h"
#include "reports/files/xlsxfile.h"

#include <filesystem>

namespace orv::reports {

TableFormat formatOfPath(const std::string &path)
{
    std::string ext = std::filesystem::path(path).extension().string();
    for (char &c : ext)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return ext == ".xlsx" ? TableFormat::Xlsx : TableFormat::Csv;
}

Result<LedgerFilesResult> writeLedgerFiles(const LedgerSource &src,
                                           const std::vector<LedgerEmployee> &employees,
                                           const std::string &chosen, TableFormat format,
                                           const ConfirmOverwrite &confirm)
{
    LedgerFilesResult result;
    UniqueNames used;
    if (format == TableFormat::Xlsx) {
        std::vector<WorkbookSheet> sheets;
        for (const LedgerEmployee &e : employees)
            sheets.push_back(ledgerSheet(buildLedger(src, e.uniqueKey), used.sheet(e.name)));
        if (Status s = writeWorkbook(chosen, sheets, src.opt.TimeStyle); !s)
            return s;
        result.files.push_back(chosen);
        return result;
    }
    for (const LedgerEmployee &e : employees) {
        const std::string path = ledgerFilePath(chosen, e.slot, e.name, used);
        if (fileExists(path) && confirm && !confirm(path)) {
            result.stopped = true;
            return result;
        }
        auto bytes = ledgerCsv(buildLedger(src, e.uniqueKey));
        if (!bytes)
            return Status::error(path + ": " + bytes.message());
        if (Status s = writeOutputFile(path, *bytes); !s)
            return s;
        result.files.push_back(path);
    }
    return result;
}

} // namespace orv::reports
