#include "reports/model/municipal.h"
#include "core/yearend/slipnotes.h"


namespace orv::reports {

MunicipalPapers groupMunicipal(const std::vector<yearend::Slip> &slips,
                               const yearend::SlipTotals &totals, const std::set<int> &chosen,
                               const std::string &city, const std::string &efile)
{
    MunicipalPapers out;
    for (const yearend::MunicipalityTotals &m : totals.municipalities) {
        if (!city.empty() && m.code != city)
            continue;
        SummarySheet sheet;
        sheet.city = m;
        sheet.total = totals.people;
        std::vector<yearend::Slip> own;
        for (std::size_t i = 0; i < slips.size(); ++i) {
            const yearend::Slip &s = slips[i];
            if (s.municipality != m.code)
                continue;
            if (s.left)
                ++sheet.leavers;
            if (chosen.empty() || chosen.count(static_cast<int>(i)))
                own.push_back(s);
        }
        if (own.empty() && !chosen.empty())
            continue;
        if (!m.designation)
            sheet.warnings.push_back(yearend::missingDesignationWarning(m));
        if (!efile.empty())
            sheet.warnings.push_back(efile);
        out.byCity.push_back(std::move(own));
        out.sheets.push_back(std::move(sheet));
    }
    return out;
}

TotalsSheet totalsSheet(const yearend::SlipTotals &totals, const std::string &efile)
{
    TotalsSheet sheet{totals, {}};
    sheet.notes.push_back("支払金額・源泉徴収税額には前職分を含みません。");
    sheet.notes.push_back(yearend::kTotalsNoteB);
    if (!efile.empty())
        sheet.notes.push_back(efile);
    return sheet;
}

} // namespace orv::reports
