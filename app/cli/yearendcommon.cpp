#include "app/cli/yearendcommon.h"

#include "core/util/sjis.h"
#include "reports/qt/taxslipmail.h"

namespace orv::cli {

Result<EmployeeChoice> EmployeeChoice::read(Args &args, bool required)
{
    EmployeeChoice c;
    auto slot = args.intValue("--slot", 1, kSlots, 0);
    if (!slot)
        return slot.status();
    if (*slot)
        c.m_slot = *slot;
    c.m_key = args.value("--key");
    if (c.m_slot && c.m_key)
        return Status::error("--slot and --key name the same employee: give one");
    if (required && !c.given())
        return Status::error("--slot N or --key UNIQUEKEY is required");
    return c;
}

Result<const yearend::EmployeeFigures *>
EmployeeChoice::find(const yearend::YearFigures &figures) const
{
    for (const yearend::EmployeeFigures &e : figures.employees)
        if ((m_key && e.UniqueKey == *m_key) || (m_slot && e.slot == *m_slot))
            return &e;
    if (m_key)
        return Status::error("no employee with UniqueKey '" + *m_key + "' was paid in " +
                             std::to_string(figures.year));
    return Status::error("slot " + std::to_string(m_slot.value_or(0)) +
                         " holds no employee paid in " + std::to_string(figures.year));
}

int YearEndInputs::load(const Context &ctx, int y, const std::string &command, bool writing)
{
    year = y;
    if (writing) {
        if (int rc = lockForWriting(ctx, lock); rc != kExitOk)
            return rc;
        auto w = companydb::Database::openForWriting(dataDir(ctx), *lock);
        if (!w)
            return fail(kExitFail, command + ": " + w.message());
        readable = std::move(*w);
        writable = readable.get();
    } else {
        auto r = companydb::Database::openForReading(dataDir(ctx));
        if (!r)
            return fail(kExitFail, command + ": " + r.message());
        readable = std::move(*r);
    }
    db = readable.get();
    auto r = yearend::Rules::load(ctx.progDir, y, downloadedTables(ctx));
    if (!r)
        return fail(kExitFail, command + ": " + r.message());
    rules = std::move(*r);
    auto f = yearend::loadYearFiles(dataDir(ctx), y);
    if (!f)
        return fail(kExitFail, command + ": " + f.message());
    files = std::move(*f);
    if (!files.current)
        return fail(kExitFail, command + ": " + std::to_string(y) + "年のデータファイル（" +
                                   files.currentName + "）がありません。");
    return kExitOk;
}

const yearend::YearFigures &YearEndInputs::figures()
{
    if (!m_figures) {
        auto f = yearend::collectYear(year, files);
        m_figures = f ? std::move(*f) : yearend::YearFigures{};
    }
    return *m_figures;
}

Result<companydb::YearEndBook> YearEndInputs::compute(const std::string &onlyKey, bool trace) const
{
    return companydb::computeYearEnd(year, files, *db, *rules, onlyKey, trace);
}

Result<reports::SlipPayer> slipPayerOf(YearEndInputs &in)
{
    return reports::yearSlipPayer(in.files, *in.db);
}

} // namespace orv::cli
