#pragma once

// The transfer list (振込一覧表) of a run: each transfer with the employee, bank, branch, account
// type and number, holder and amount, grouped by bank with each bank's total and the total of
// all. Made from the same table the 全銀 file is written from; the printed sheets, the CSV file
// and the workbook sheet are views of it.

#include "core/transfer/transfer.h"
#include "reports/model/ledgertable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orv::reports
{

enum class TransferLineKind { Transfer, BankTotal, Total };

struct TransferListLine {
    TransferLineKind kind = TransferLineKind::Transfer;
    std::string employee;  // Simei (UTF-8); "銀行計" / "合計" on total lines
    std::string bank;      // "0001 みずほ" (the code alone when the table does not know it)
    std::string branch;    // "004 丸の内中央"
    std::string type;      // 普通, 当座, 貯蓄
    std::string number;
    std::string holder;    // 名義カナ as entered
    std::int64_t amount = 0;
    int count = 0;         // total lines: the transfers counted
};

struct TransferList {
    std::vector<TransferListLine> lines;
    std::vector<TransferSkip> skipped; // employees not paid by transfer, with the reason
    std::int64_t total = 0;
    int count = 0;
    // "振込指定日 2026-04-24", with why when it is not the pay date; shown after the lines.
    std::string transferDate;
};

// Transfers grouped by bank code (banks in code order, each bank's transfers in the table's
// order), a BankTotal line after each bank, the Total line last.
TransferList buildTransferList(const TransferTable &table);

inline constexpr const char kTransferListTitle[] = "振込一覧表";

// The list's file content as UTF-8 CSV lines (the caller converts, csvBytes): the heading
// 社員,銀行,支店,預金種目,口座番号,名義カナ,金額, one line per list line, then one line per
// employee left out: the name and the reason, then the transfer date when set.
std::string transferListCsv(const TransferList &list);

// The same rows with typed cells for a workbook: amounts as numbers.
std::vector<std::vector<LedgerCell>> transferListRows(const TransferList &list);

} // namespace orv::reports
