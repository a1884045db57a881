#include "reports/model/residentpayment.h"

#include "core/util/sjis.h"
#include "reports/model/residenttax.h"

#include <set>

namespace orv::reports
{

int residentLevyYear(int payYear, int kikanNo) { return kikanNo >= 6 ? payYear : payYear - 1; }

namespace
{

// The entry of `code`, made on first use: the municipality's name from the table, else the
// employee's own 市町村 text.
ResidentPaymentEntry &entryOf(std::map<std::string, ResidentPaymentEntry> &byCode,
                              const std::string &code,
                              const std::map<std::string, MunicipalityInfo> &municipalities,
                              const std::string &place)
{
    auto [it, added] = byCode.try_emplace(code);
    ResidentPaymentEntry &e = it->second;
    if (added) {
        e.code = code;
        auto m = municipalities.find(code);
        if (m != municipalities.end()) {
            e.name = m->second.name;
            e.designation = m->second.designation;
        } else if (!code.empty()) {
            e.name = place;
        } else {
            e.name = "（市町村コード未登録）";
        }
    }
    return e;
}

} // namespace

Result<ResidentPaymentList>
buildResidentPaymentList(const PayImage &img, int levyYear,
                         const std::map<std::string, std::string> &codeOf,
                         const std::map<std::string, MunicipalityInfo> &municipalities,
                         const std::vector<RetirementResidentTax> &retirements)
{
    return buildResidentPaymentList(std::vector<const PayImage *>{&img}, levyYear, codeOf,
                                    municipalities, retirements);
}

Result<ResidentPaymentList>
buildResidentPaymentList(const std::vector<const PayImage *> &runs, int levyYear,
                         const std::map<std::string, std::string> &codeOf,
                         const std::map<std::string, MunicipalityInfo> &municipalities,
                         const std::vector<RetirementResidentTax> &retirements)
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
            ResidentPaymentEntry &e = entryOf(byCode, code, municipalities,
                                              sjisToUtf8(trimView(img.Syain[slot].Chouson.view())));
            if (peopleOf[code].insert(key).second)
                ++e.count;
            if (everyone.insert(key).second)
                ++list.count;
            e.amount += img.Koujo[slot].Juumin;
            list.total += img.Koujo[slot].Juumin;
        }
    }
    for (const RetirementResidentTax &r : retirements) {
        const std::int64_t amount = r.municipal + r.prefectural;
        if (amount == 0)
            continue;
        ResidentPaymentEntry &e = entryOf(byCode, r.code, municipalities, r.place);
        ++e.retirementCount;
        e.retirementAmount += amount;
        ++list.retirementCount;
        list.retirementTotal += amount;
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
    const bool retirement = list.retirementCount > 0;
    std::vector<std::vector<LedgerCell>> rows;
    rows.push_back({LedgerCell::ofText("市町村コード"), LedgerCell::ofText("市町村名"),
                    LedgerCell::ofText("指定番号"), LedgerCell::ofText("人数"),
                    LedgerCell::ofText("金額")});
    if (retirement) {
        rows.back().push_back(LedgerCell::ofText("退職所得分人数"));
        rows.back().push_back(LedgerCell::ofText("退職所得分金額"));
    }
    for (const ResidentPaymentEntry &e : list.entries) {
        rows.push_back({LedgerCell::ofText(e.code), LedgerCell::ofText(e.name),
                        LedgerCell::ofText(e.designation), LedgerCell::ofAmount(e.count),
                        LedgerCell::ofAmount(e.amount)});
        if (retirement) {
            rows.back().push_back(LedgerCell::ofAmount(e.retirementCount));
            rows.back().push_back(LedgerCell::ofAmount(e.retirementAmount));
        }
    }
    rows.push_back({LedgerCell::ofText("合計"), LedgerCell{}, LedgerCell{},
                    LedgerCell::ofAmount(list.count), LedgerCell::ofAmount(list.total)});
    if (retirement) {
        rows.back().push_back(LedgerCell::ofAmount(list.retirementCount));
        rows.back().push_back(LedgerCell::ofAmount(list.retirementTotal));
    }
    if (!list.due.empty())
        rows.push_back({LedgerCell::ofText("納入対象"), LedgerCell::ofText(list.months),
                        LedgerCell::ofText("納期限"), LedgerCell::ofText(list.due), LedgerCell{}});
    return rows;
}

} // namespace orv::reports
