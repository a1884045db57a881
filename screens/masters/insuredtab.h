#pragma once

// The employee editor's 社会保険 tab: what the pension office's files need of the employee
// beyond the master record, kept in the company database — 被保険者整理番号, 基礎年金番号 and
// whether the employee is a short-time worker or an employee aged 70 or over. The kana name
// and hire date those files use are the ones of the 住所・年末調整 tab.

#include "core/util/status.h"
#include "settings/companydb/companydb.h"

#include <QWidget>

class QCheckBox;
class QLineEdit;

namespace orv
{

class InsuredTab : public QWidget
{
    Q_OBJECT
public:
    explicit InsuredTab(QWidget *parent = nullptr);

    // Shows the profile's insurance fields.
    void setData(const companydb::EmployeeProfile &stored);
    // `p` with the tab's fields in place of its own; refused, naming the field, when a value is
    // bad (the field then takes the focus with focusBadField()).
    Result<companydb::EmployeeProfile> applyTo(companydb::EmployeeProfile p) const;
    void focusBadField();
    void setReadOnly(bool on);

private:
    QLineEdit *edInsuredNo, *edPensionNo;
    QCheckBox *cbShortTime, *cbOver70;
    mutable QWidget *m_bad = nullptr;
};

} // namespace orv
