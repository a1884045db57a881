#pragma once

// The employee editor's 住所・年末調整 tab: what the slips of the year need beyond the master
// record, kept in the company database — フリガナ, 入社日, 役職, the consent to receiving the
// slips electronically with its date, and per 1 January of a year the address, its
// 全国地方公共団体コード and the 普通徴収 reason. The year can be changed; what was typed for
// another year is kept until the editor saves.

#include "core/util/status.h"
#include "settings/companydb/companydb.h"

#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace orv
{

class PayeeTab : public QWidget
{
    Q_OBJECT
public:
    explicit PayeeTab(QWidget *parent = nullptr);

    // What is stored: the profile (its other fields kept as they are), the yearly rows by year
    // as far as they are known, the municipalities whose names are shown beside a code, the
    // year shown first.
    struct Data {
        companydb::EmployeeProfile profile;
        std::map<int, companydb::EmployeeYear> years;
        std::vector<companydb::Municipality> municipalities;
    };
    void setData(const Data &stored, int year);
    // Asked for the yearly row of a year not loaded yet (the editor reads the database).
    void setYearLoader(std::function<std::optional<companydb::EmployeeYear>(int)> loader);

    // The fields as they would be stored; refused, naming the field, when a value is bad.
    struct Values {
        companydb::EmployeeProfile profile;
        std::vector<companydb::EmployeeYear> years; // every year shown or typed in
    };
    Result<Values> values() const;
    void setReadOnly(bool on);
    // After values() refused: shows the year of the refused field and gives it the focus.
    void focusBadField();

private:
    struct YearFields {
        QString address, code;
        int ordinary = 0; // index in the combo box: 0 特別徴収
    };
    YearFields shownYear() const;
    void showYear(int year);
    void showMunicipalityName();
    Result<companydb::EmployeeYear> yearRow(int year, const YearFields &f) const;

    QLineEdit *edKana, *edHired, *edPost, *edEDeliveryDate, *edAddress, *edCode;
    QCheckBox *cbEDelivery;
    QComboBox *cbOrdinary;
    QSpinBox *spYear;
    QLabel *lbMunicipality, *lbAddressCaption;
    companydb::EmployeeProfile m_profile;
    std::map<int, YearFields> m_typed; // by year: what the fields hold (loaded or typed)
    std::vector<companydb::Municipality> m_municipalities;
    std::function<std::optional<companydb::EmployeeYear>(int)> m_loader;
    int m_year = 0;
    mutable QWidget *m_bad = nullptr;
    mutable int m_badYear = 0;
};

} // namespace orv
