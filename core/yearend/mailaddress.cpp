#include "core/yearend/mailaddress.h"

#include "core/records/payimage.h"
#include "core/util/sjis.h"

#include <tuple>

namespace orv::yearend {

namespace {

// When run k of a yearly file is paid, as (month, day, k) to order the runs: a salary in its
// month (the next one when the run pays the month after), a bonus in the month its header sets
// (a bonus without one before every run).
std::tuple<int, int, int> payOrder(const PayImage &img, int k)
{
    if (k <= 12)
        return {k + (img.Kihon.SikyuKbn == 1 ? 1 : 0), img.Kihon.Sikyubi, k};
    const int m = img.Head.SikyuM[k - 13];
    return {m >= 1 && m <= 12 ? m : 0, img.Head.SikyuD[k - 13], k};
}

} // namespace

std::string latestMailAddress(const YearFiles &files, int slot, const std::string &key)
{
    if (!files.current || slot < 1 || slot > kSlots)
        return {};
    const PayImage *latest = nullptr;
    std::tuple<int, int, int> latestOrder{-1, 0, 0};
    for (int k = 1; k <= kPeriods; ++k) {
        const PayImage *img = files.current->period(k);
        if (!img || !img->Head.Sakusei[k - 1])
            continue;
        const TSyainRec &rec = img->Syain[slot];
        if (std::string(trimView(rec.UniqueKey.view())) != key)
            continue;
        if (const auto order = payOrder(*img, k); order > latestOrder) {
            latest = img;
            latestOrder = order;
        }
    }
    return latest ? std::string(trimView(latest->Syain[slot].MailAdrs.view())) : std::string();
}

std::string latestMailAddressOf(const YearFiles &files, const std::string &key)
{
    if (!files.current || key.empty())
        return {};
    std::string address;
    std::tuple<int, int, int> latestOrder{-1, 0, 0};
    for (int k = 1; k <= kPeriods; ++k) {
        const PayImage *img = files.current->period(k);
        if (!img || !img->Head.Sakusei[k - 1])
            continue;
        for (int slot = 1; slot <= kSlots; ++slot) {
            const TSyainRec &rec = img->Syain[slot];
            if (trimView(rec.UniqueKey.view()) != key)
                continue;
            if (const auto order = payOrder(*img, k); order > latestOrder) {
                address = std::string(trimView(rec.MailAdrs.view()));
                latestOrder = order;
            }
            break;
        }
    }
    return address;
}

} // namespace orv::yearend
