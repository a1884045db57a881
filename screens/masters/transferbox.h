#pragma once

// The company information's 振込設定 box: 委託者コード and 委託者名 (kana), the company's bank,
// branch (their names shown from the bank table, an unknown code warned about), account type and
// number, and whether the bank wants CR LF after each record.

#include "core/transfer/accounts.h"
#include "core/transfer/banktable.h"
#include "core/util/status.h"

#include <QGroupBox>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace orv
{

class TransferBox : public QGroupBox
{
    Q_OBJECT
public:
    explicit TransferBox(QWidget *parent = nullptr);

    void setBankTable(const BankTable *banks);
    // nullopt: nothing entered.
    void setSettings(const std::optional<TransferSettings> &s);
    // nullopt when every field is empty; refused (naming the field) when entered but not usable.
    Result<std::optional<TransferSettings>> settings() const;

private:
    void showNames();
    QLineEdit *edCode, *edName, *edBank, *edBranch, *edNumber;
    QLabel *lbBank, *lbBranch;
    QComboBox *cbType;
    QCheckBox *cbCRLF;
    QCheckBox *cbSogo;
    const BankTable *m_banks = nullptr;
};

} // namespace orv
