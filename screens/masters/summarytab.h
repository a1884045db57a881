#pragma once

// The company information's 総括表 tab: what the 総括表 of the 給与支払報告書 asks of the payer
// besides its name, address, telephone and 法人番号 — the person the municipality contacts
// (氏名, 所属課, 電話), 事業種目, the accountant's office (名称, 電話) and 提出年月日. Kept in the
// company database. The 代表者 printed is the 事業主氏名 of the 社会保険 tab (one name, one place).

#include "core/util/status.h"
#include "settings/companydb/companydb.h"

#include <QWidget>

class QLineEdit;

namespace orv
{

class SummaryTab : public QWidget
{
    Q_OBJECT
public:
    explicit SummaryTab(QWidget *parent = nullptr);

    void setData(const companydb::CompanyInfo &stored);
    // `c` with the tab's fields in place of its own; refused, naming the field (which then takes
    // the focus with focusBadField()). 提出年月日 may be typed in an era ("R9.1.29").
    Result<companydb::CompanyInfo> applyTo(companydb::CompanyInfo c) const;
    void focusBadField();

private:
    QLineEdit *edContactName, *edContactSection, *edContactTel, *edBusiness, *edAccountant,
        *edAccountantTel, *edSubmitted;
    mutable QWidget *m_bad = nullptr;
};

// Whether two company records hold the same 総括表 fields.
bool sameSummary(const companydb::CompanyInfo &a, const companydb::CompanyInfo &b);

} // namespace orv
