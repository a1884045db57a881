#include "reports/model/transferlist.h"

#include "reports/files/csvfile.h"

#include <map>

namespace orv::reports
{
namespace
{

std::string named(const std::string &code, const std::string &name)
{
    return name.empty() ? code : code + " " + name;
}

const char *const kHeadings[] = {"社員", "銀行", "支店", "預金種目", "口座番号", "名義カナ", "金額"};

} // namespace

TransferList buildTransferList(const TransferTable &table)
{
    TransferList list;
    std::map<std::string, std::vector<const TransferRow *>> byBank;
    for (const TransferRow &r : table.rows)
        byBank[r.account.bank].push_back(&r);
    for (const auto &[code, rows] : byBank) {
        TransferListLine sub;
        sub.kind = TransferLineKind::BankTotal;
        sub.employee = "銀行計";
        sub.bank = named(code, rows.front()->bankName);
        for (const TransferRow *r : rows) {
            TransferListLine l;
            l.employee = r->name;
            l.bank = named(code, r->bankName);
            l.branch = named(r->account.branch, r->branchName);
            l.type = accountTypeName(r->account.type);
            l.number = r->account.number;
            l.holder = r->account.holder;
            l.amount = r->amount;
            l.count = 1;
            list.lines.push_back(l);
            sub.amount += r->amount;
            ++sub.count;
        }
        list.lines.push_back(sub);
        list.total += sub.amount;
        list.count += sub.count;
    }
    TransferListLine total;
    total.kind = TransferLineKind::Total;
    total.employee = "合計";
    total.amount = list.total;
    total.count = list.count;
    list.lines.push_back(total);
    list.skipped = table.skipped;
    return list;
}

std::vector<std::vector<LedgerCell>> transferListRows(const TransferList &list)
{
    std::vector<std::vector<LedgerCell>> rows;
    std::vector<LedgerCell> head;
    for (const char *h : kHeadings)
        head.push_back(LedgerCell::ofText(h));
    rows.push_back(head);
    for (const TransferListLine &l : list.lines) {
        const std::string who = l.kind == TransferLineKind::Transfer
                                    ? l.employee
                                    : l.employee + "（" + std::to_string(l.count) + "件）";
        rows.push_back({LedgerCell::ofText(who), LedgerCell::ofText(l.bank),
                        LedgerCell::ofText(l.branch), LedgerCell::ofText(l.type),
                        LedgerCell::ofText(l.number), LedgerCell::ofText(l.holder),
                        LedgerCell::ofAmount(l.amount)});
    }
    for (const TransferSkip &s : list.skipped)
        rows.push_back({LedgerCell::ofText(s.name),
                        LedgerCell::ofText("振込なし: " + skipReasonText(s.reason))});
    if (!list.transferDate.empty())
        rows.push_back({LedgerCell::ofText(list.transferDate)});
    return rows;
}

std::string transferListCsv(const TransferList &list)
{
    std::string out;
    for (const auto &row : transferListRows(list)) {
        for (std::size_t k = 0; k < row.size(); ++k)
            out += (k ? "," : "") + csvCell(row[k]);
        out += "\r\n";
    }
    return out;
}

} // namespace orv::reports
