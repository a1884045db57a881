#include "core/report/yearsnapshot.h"

#include "core/yearfile/yearfile.h"

namespace orv {

Result<std::shared_ptr<const YearSnapshot>> YearSnapshot::load(const std::string &path)
{
    std::shared_ptr<YearSnapshot> snap(new YearSnapshot());
    snap->m_path = path;
    if (Status s = OpenAllPeriods(path, snap->m_periods.data()); !s)
        return s;
    return std::shared_ptr<const YearSnapshot>(std::move(snap));
}

Result<std::shared_ptr<const YearSnapshot>> YearSnapshot::loadRescued(const std::string &path)
{
    std::shared_ptr<YearSnapshot> snap(new YearSnapshot());
    snap->m_path = path;
    for (int k = 1; k <= kPeriods; ++k) {
        if (auto r = OpenPeriodReadOnly(path, k, snap->m_periods[k - 1]); !r)
            return r.status();
    }
    return std::shared_ptr<const YearSnapshot>(std::move(snap));
}

std::shared_ptr<YearSnapshot> YearSnapshot::blank()
{
    std::shared_ptr<YearSnapshot> snap(new YearSnapshot());
    for (int k = 1; k <= kPeriods; ++k)
        snap->m_periods[k - 1].KikanNo = k;
    return snap;
}

const PayImage *YearSnapshot::period(int k) const
{
    return k >= 1 && k <= kPeriods ? &m_periods[k - 1] : nullptr;
}

} // namespace orv
