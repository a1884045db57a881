/*
 * Turns the update rows into one table. Each employee gets a row with the current and new June and
 * later amounts and a 備考 note. A final total line sums only the new amounts of the rows that have
 * them.
 */
#include "reports/layout/residenttaxupdate.h"

namespace orv::reports {

InsuranceList residentTaxUpdateList(const std::vector<ResidentTaxUpdateRow> &rows, int year,
                                    const std::string &company)
{
    InsuranceList out;
    out.title = "住民税の更新（" + std::to_string(year) + "年6月〜" + std::to_string(year + 1) + "年5月）";
    out.subtitle = company;
    out.headings = {"No", "氏名", "市区町村", "現在の6月分", "現在の7月分以降",
                    "新しい6月分", "新しい7月分以降", "新しい年税額", "備考"};
    out.widths = {10, 40, 50, 26, 26, 26, 26, 28, 45};
    // Picks one field of the yearly amounts through a member pointer; a missing set of amounts
    // gives an empty cell.
    auto amount = [](const std::optional<residenttax::YearAmounts> &a, std::int64_t residenttax::YearAmounts::*f) {
        return a ? LedgerCell::ofAmount((*a).*f) : LedgerCell{};
    };
    std::int64_t june = 0, monthly = 0, annual = 0;
    int entered = 0;
    for (const ResidentTaxUpdateRow &r : rows) {
        std::string note;
        if (r.retired)
            note = "退職";
        // A retired employee without new amounts gets "退職・新しい金額が未入力".
        if (!r.next)
            note += std::string(note.empty() ? "" : "・") + "新しい金額が未入力";
        out.rows.push_back({LedgerCell::ofAmount(r.slot), LedgerCell::ofText(r.name),
                            LedgerCell::ofText(r.municipality),
                            amount(r.current, &residenttax::YearAmounts::june),
                            amount(r.current, &residenttax::YearAmounts::monthly),
                            amount(r.next, &residenttax::YearAmounts::june),
                            amount(r.next, &residenttax::YearAmounts::monthly),
                            r.next ? LedgerCell::ofAmount(r.next->annual()) : LedgerCell{},
                            LedgerCell::ofText(note)});
        // Rows without new amounts are left out of both the sums and the head count shown in 合計.
        if (r.next) {
            ++entered;
            june += r.next->june;
            monthly += r.next->monthly;
            annual += r.next->annual();
        }
    }
    out.rows.push_back({LedgerCell{}, LedgerCell::ofText("合計（" + std::to_string(entered) + "名）"),
                        LedgerCell{}, LedgerCell{}, LedgerCell{}, LedgerCell::ofAmount(june),
                        LedgerCell::ofAmount(monthly), LedgerCell::ofAmount(annual), LedgerCell{}});
    // Column 8, counting from 0, is the 備考 column.
    out.wrapColumn = 8;
    return out;
}

} // namespace orv::reports
