#pragma once

// 年末調整の申告内容: what each employee declares for the year-end adjustment, entered field by
// field over the declaration the adjustment reads (本人, 前職分, 配偶者, 親族 with their age on
// 31 December, 保険料, 住宅借入金等特別控除) and what the slips print besides (個人番号 and
// フリガナ of the people, 本人's flags, 国民年金保険料等, the first two housing loans). A
// declaration carried from last year is shown as a draft until it is saved here. Saved to the
// company database under the writers' lock.

#include "core/util/status.h"
#include "session/companyplace.h"

#include <QDialog>

#include <functional>
#include <map>
#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace orv {

namespace yearend {
struct Declaration;
struct Person;
struct Rules;
struct YearFigures;
}

class TfmDeclaration : public QDialog {
    Q_OBJECT
public:
    // `dataDir` the company's data folder, `baseDir` the settings folder (its lock), `year` the
    // Gregorian year adjusted.
    TfmDeclaration(std::string dataDir, std::string baseDir, int year, QWidget *parent = nullptr);
    ~TfmDeclaration() override;

    QComboBox *employeeBox() const { return m_employee; }
    QLabel *stateLabel() const { return m_state; }
    QLabel *messageLabel() const { return m_message; }
    QTableWidget *relativesTable() const { return m_relatives; }
    // "OtherIncome", "MyNo", "Insurance.LifeNew", "Spouse.Birth", "Spouse.MyNo", "Housing1.Start" …
    QLineEdit *field(const QString &key) const;
    QCheckBox *check(const QString &key) const;  // "Self.Student", "Self.Foreigner", "Spouse" …
    QComboBox *choice(const QString &key) const; // "Self.Disability", "Self.Widow", "Spouse.Disability"
    QLabel *spouseAgeLabel() const { return m_spouseAge; }
    QTabWidget *pages() const { return m_pages; }

    // The declaration the fields say, or the first field in error (message in Japanese).
    Result<yearend::Declaration> readFields() const;
    // The fields differ from the declaration shown (a field in error counts as a change).
    bool unsaved() const;
    // "保存しました。" and the employee's result line after a save.
    QLabel *resultLabel() const { return m_result; }
    // The program folder, whose tables the result line is computed with.
    // The category each relative is counted in is shown with these tables too.
    void setProgramDir(std::string dir);
    // Asked when unsaved changes would be left: Save, Discard or Cancel (a message box);
    // replaceable in tests.
    std::function<int()> askUnsaved;

public slots:
    void showEmployee(int index);
    bool save();
    // Closing (閉じる, Esc, the window's close box) with unsaved changes asks first.
    void reject() override;
    void addRelative();
    void removeRelative();
    void refreshAges();

private:
    QLineEdit *amountField(const QString &key);
    void fill(const yearend::Declaration &d);
    void setState();
    // Unsaved changes of the employee shown: saved, discarded, or kept (false: stay).
    bool leaveShown();
    // The text of the declaration the fields say, empty when a field is in error.
    std::string fieldsText() const;
    QString resultLine(const std::string &key) const;
    // The person of a relatives row as typed, or the first cell in error (the name unchecked).
    Result<yearend::Person> rowPerson(int row) const;
    // The year's tables, loaded when first needed; nullptr when they cannot be (m_rulesProblem).
    const yearend::Rules *rules() const;
    // The company the window works on (no settings file: the window reads none).
    CompanyPlace place() const;
    // Says so when the declaration's 個人番号 and the employee record's differ.
    void showMyNoConflict();

    std::string m_dataDir, m_baseDir;
    int m_year;
    std::unique_ptr<yearend::YearFigures> m_figures; // the employees paid in the year
    // Keeps what the window does not show (本人's フリガナ, loans past the second).
    std::unique_ptr<yearend::Declaration> m_loaded;
    bool m_stored = false, m_carried = false, m_confirmed = false;
    int m_shown = -1;         // the employee the fields belong to
    std::string m_shownText;  // what the fields said when shown or saved
    std::string m_progDir;
    mutable std::unique_ptr<yearend::Rules> m_rules;
    mutable bool m_rulesTried = false;
    mutable QString m_rulesProblem;

    QComboBox *m_employee;
    QLabel *m_state, *m_message, *m_result, *m_spouseAge;
    QTabWidget *m_pages;
    QTableWidget *m_relatives;
    QPushButton *m_save;
    std::map<QString, QLineEdit *> m_fields;
    std::map<QString, QCheckBox *> m_checks;
    std::map<QString, QComboBox *> m_choices;
};

} // namespace orv
