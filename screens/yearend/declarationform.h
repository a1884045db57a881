#pragma once

// What the declaration window's two source files share: the relatives' columns, the date and
// 個人番号 fields as typed, and the boxes of choices in the form.

#include "core/util/dates.h"

#include <QString>
#include <Qt>

#include <optional>
#include <string>

class QComboBox;
class QLineEdit;
class QWidget;

namespace orv::declarationform {

// Relatives' columns.
enum Col {
    CName,
    CKana,
    CBirth,
    CAge,
    CCategory,   // how the adjustment counts the relative (read only)
    CIncome,
    CDisability,
    CTogether,
    CLineal,
    CNonresident,
    CMyNo,
    CReason,     // why one living abroad is a dependant
    CRemittance, // what was remitted to them in the year
    CCount
};
// The loans the window shows; more declared elsewhere are kept as they are.
constexpr int kHousingRows = 2;
// On the name cell: the index of the row's person in the declaration loaded, -1 for a new row.
constexpr int kLoadedRole = Qt::UserRole + 1;

// "YYYY-MM-DD"; empty for a date not set.
QString dateText(const Date &d);
// A date as typed: "YYYY-MM-DD", or as people write it in their era or the Gregorian calendar
// ("R8.1.1", "令和8年1月1日", "S55.4.15", "2026/1/1"); nullopt when it is not one.
std::optional<Date> parseDate(const QString &text);

constexpr const char kDateExample[] = "（例：1960-01-02、S35.1.2、昭和35年1月2日）";

// A date field left: what was typed shown back as "YYYY-MM-DD" when it is a date.
void showDateBack(QLineEdit *e);
// なし, 一般の障害者, 特別障害者 (the index is yearend::Disability).
QComboBox *disabilityBox(QWidget *parent);
// 個人番号 as typed (blanks and hyphens between the groups allowed): empty gives none. Checked
// with the rest of the declaration by yearend::checkDeclaration.
std::optional<std::string> readMyNo(const QString &typed);
// Why a relative abroad is a dependant (the index is yearend::NonresidentReason).
QComboBox *reasonBox(QWidget *parent);
// The key of a housing loan's field: "Housing1.Start" for row 0.
QString housingKey(int row, const char *what);
// "42歳（2026年12月31日）"; empty without a birth date.
QString ageText(const std::optional<Date> &birth, int year);

} // namespace orv::declarationform
