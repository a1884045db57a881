#pragma once

// The company information's 社会保険 tab: what the pension office's files need of the company,
// kept in the company database — 事業所整理記号 (都道府県コード, 郡市区符号, 事業所記号),
// 事業所番号, whether it is a 特定適用事業所, 郵便番号, 事業所名称, 事業主氏名 and the closing
// day of the pay period the payment base days are counted by. The address and telephone are
// those of the 住所・市区町村 tab.

#include "core/util/status.h"
#include "settings/companydb/companydb.h"

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QSpinBox;

namespace orv
{

class OfficeTab : public QWidget
{
    Q_OBJECT
public:
    explicit OfficeTab(QWidget *parent = nullptr);

    // Shows the company's insurance fields; `companyName` is offered where no 事業所名称 is set.
    void setData(const companydb::CompanyInfo &stored, const QString &companyName);
    // `c` with the tab's fields in place of its own; refused, naming the field (which then
    // takes the focus with focusBadField()).
    Result<companydb::CompanyInfo> applyTo(companydb::CompanyInfo c) const;
    void focusBadField();

private:
    QLineEdit *edPref, *edDistrict, *edSymbol, *edNumber, *edZip, *edOfficeName, *edOwner;
    QCheckBox *cbSpecified;
    QSpinBox *spClosing;
    mutable QWidget *m_bad = nullptr;
};

// Whether two company records hold the same insurance fields.
bool sameOffice(const companydb::CompanyInfo &a, const companydb::CompanyInfo &b);

} // namespace orv
