#include "reports/model/residentpayment.h"

#include "core/util/sjis.h"
#include "reports/model/residenttax.h"

#include <set>

namespace orv::reports
{

int residentLevyYear(int payYear, int kikanNo) { return kikanNo >= 6 ? payYear : payYear - 1; }

Result<ResidentPaymentList>
buildResidentPaymentList(const PayImage &img, int levyYear,
                         const std::map<std::string, std::string> &codeOf,
                         const std::map<std::string, MunicipalityInfo> &municipalities)
{
    return buildResidentPaymentList(std::vector<const PayImage *>{&img}, levyYear, codeOf,
                                    municipalities);
}

Result<ResidentPaymentList>
buildResidentPaymentList(const std::vector<const PayImage *> &runs, int levyYear,
                         const std::map<std::string, std::string> &codeOf,
                         const std::map<std::string, MunicipalityInfo> &municipalities)
{
    ResidentPaymentList list;
    list.levyYear = levyYear;
    std::map<std::string, ResidentPaymentEntry> byCode;
    std::map<std::string, std::set<std::string>> peopleOf; // by code
    std::set<std::string> everyone;
    for (const PayImage *run : runs) {
        const PayImage &img = *run;
        if (img.isBonus())
            return Status::error(kResidentTaxSalaryOnly);
        for (int slot = 1; slot <= kSlots; ++slot) {
            if (!SlotInUse(img, slot) || IsRetired(img, slot) || img.Koujo[slot].Juumin == 0)
                continue;
            const std::string key(trimView(img.Syain[slot].UniqueKey.view()));
            auto it = codeOf.find(key);
            const std::string code = it == codeOf.end() ? std::string() : it->second;
            ResidentPaymentEntry &e = byCode[code];
            if (peopleOf[code].empty()) {
                e.code = code;
                auto m = municipalities.find(code);
                if (m != municipalities.end()) {
                    e.name = m->second.name;
                    e.designation = m->second.designation;
                } else if (!code.empty()) {
                    e.name = sjisToUtf8(trimView(img.Syain[slot].Chouson.view()));
                } else {
                    e.name = "（市町村コード未登録）";
                }
            }
            if (peopleOf[code].insert(key).second)
                ++e.count;
            if (everyone.insert(key).second)
                ++list.count;
            e.amount += img.Koujo[slot].Juumin;
            list.total += img.Koujo[slot].Juumin;
        }
    }
    for (auto &[code, e] : byCode)
        if (!code.empty())
            list.entries.push_back(e);
    if (byCode.count(""))
        list.entries.push_back(byCode[""]);
    return list;
}

std::vector<std::vector<LedgerCell>> residentPaymentRows(const ResidentPaymentList &list)
{
    std::vector<std::vector<LedgerCell>> rows;
    rows.push_back({LedgerCell::ofText("市町村コード"), LedgerCell::ofText("市町村名"),
                    LedgerCell::ofText("指定番号"), LedgerCell::ofText("人数"),
                    LedgerCell::ofText("金額")});
    for (const ResidentPaymentEntry &e : list.entries)
        rows.push_back({LedgerCell::ofText(e.code), LedgerCell::ofText(e.name),
                        LedgerCell::ofText(e.designation), LedgerCell::ofAmount(e.count),
                        LedgerCell::ofAmount(e.amount)});
    rows.push_back({LedgerCell::ofText("合計"), LedgerCell{}, LedgerCell{},
                    LedgerCell::ofAmount(list.count), LedgerCell::ofAmount(list.total)});
    if (!list.due.empty())
        rows.push_back({LedgerCell::ofText("納入対象"), LedgerCell::ofText(list.months),
                        LedgerCell::ofText("納期限"), LedgerCell::ofText(list.due), LedgerCell{}});
    return rows;
}

} // namespace orv::reports
