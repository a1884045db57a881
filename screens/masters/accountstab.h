#pragma once

// The employee editor's 振込口座 tab: up to two bank accounts (bank, branch, type, number,
// holder's kana; the first with a fixed amount or all, the second taking the rest). Entering the
// codes shows the bank's and branch's names from the bank table; a code the table lacks is
// warned about beside it, never refused (branches change monthly).

#include "core/transfer/accounts.h"
#include "core/transfer/banktable.h"
#include "core/util/status.h"

#include <QWidget>

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;

namespace orv
{

class AccountsTab : public QWidget
{
    Q_OBJECT
public:
    explicit AccountsTab(QWidget *parent = nullptr);

    // The table whose names are shown; null shows none (and warns of nothing).
    void setBankTable(const BankTable *banks);
    void setAccounts(const EmployeeAccounts &accounts);
    // What the fields hold: a row with every field empty is no account. Refused (the message
    // names 口座N and the field) when a row is incomplete or the two do not fit together.
    Result<EmployeeAccounts> accounts() const;
    void setReadOnly(bool on);

private:
    struct Row {
        QLineEdit *bank = nullptr, *branch = nullptr, *number = nullptr, *holder = nullptr;
        QComboBox *type = nullptr;
        QLabel *bankName = nullptr, *branchName = nullptr;
    };
    void showNames(const Row &r);
    std::array<Row, 2> m_rows;
    QLineEdit *m_fixed = nullptr; // the first account's fixed amount; empty: all
    const BankTable *m_banks = nullptr;
};

} // namespace orv
