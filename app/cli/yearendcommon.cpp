#include "app/cli/yearendcommon.h"

#include "core/util/sjis.h"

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
    std::unique_ptr<companydb::Database> opened;
    if (writing) {
        if (int rc = lockForWriting(ctx, lock); rc != kExitOk)
            return rc;
        auto w = companydb::Database::openForWriting(dataDir(ctx), *lock);
        if (!w)
            return fail(kExitFail, command + ": " + w.message());
        opened = std::move(*w);
    } else {
        auto r = companydb::Database::openForReading(dataDir(ctx));
        if (!r)
            return fail(kExitFail, command + ": " + r.message());
        opened = std::move(*r);
    }
    auto w = YearEndWorkspace::openWith(placeOf(ctx), y, std::move(opened));
    if (!w)
        return fail(kExitFail, command + ": " + w.message());
    ws = std::move(*w);
    db = &ws->db();
    writable = writing ? &ws->db() : nullptr;
    rules = &ws->rules();
    files = &ws->files();
    return kExitOk;
}

const yearend::YearFigures &YearEndInputs::figures()
{
    static const yearend::YearFigures none;
    auto f = ws->figures();
    return f ? **f : none;
}

Result<yearend::YearEndBook> YearEndInputs::compute(const std::string &onlyKey, bool trace) const
{
    return ws->compute(onlyKey, trace);
}

Result<reports::SlipPayer> slipPayerOf(YearEndInputs &in)
{
    return in.ws->payer();
}

} // namespace orv::cli
