// The declaration window's fields and the declaration: filled from one, read back into one
// (checked as the command line checks it), the relatives' rows and their ages and categories.
#include "screens/yearend/tfmdeclaration.h"

#include "screens/yearend/declarationform.h"

#include "core/records/validate.h"
#include "core/yearend/adjustment.h"
#include "core/yearend/declaration.h"
#include "core/yearend/declarationcheck.h"
#include "core/yearend/yearfigures.h"
#include "core/yearend/rules.h"
#include "session/yearend/workspace.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTableWidget>

namespace orv {

using namespace declarationform;

// Goes through readFields, so the text exists only when every check there passes,
// declarationSavable included; declarationText then renders the declaration read.
std::string TfmDeclaration::fieldsText() const
{
    auto d = readFields();
    return d ? declarationText(*d) : std::string();
}

// Writes every field, check, choice and relatives row from d, clearing what d leaves out, so
// nothing of the employee shown before remains. Amounts show as plain numbers, so a zero amount
// shows "0", while readFields reads an empty amount field back as 0.
void TfmDeclaration::fill(const yearend::Declaration &d)
{
    // Looks the field up by the same key that readFields uses in its amounts table, so a key must
    // be spelled the same here, there and where the field is created.
    auto amount = [this](const char *key, std::int64_t v) {
        m_fields[QString::fromLatin1(key)]->setText(QString::number(v));
    };
    amount("OtherIncome", d.OtherIncome);
    amount("Previous.Pay", d.Previous.Pay);
    amount("Previous.Tax", d.Previous.Tax);
    amount("Previous.Social", d.Previous.Social);
    m_fields[QStringLiteral("Previous.Name")]->setText(QString::fromStdString(d.Previous.Name));
    m_fields[QStringLiteral("Previous.Address")]->setText(QString::fromStdString(d.Previous.Address));
    m_fields[QStringLiteral("Previous.Left")]->setText(
        d.Previous.Left ? dateText(*d.Previous.Left) : QString());
    amount("HousingCredit", d.HousingCredit);
    amount("Insurance.LifeNew", d.insurance.LifeNew);
    amount("Insurance.LifeOld", d.insurance.LifeOld);
    amount("Insurance.MedicalCare", d.insurance.MedicalCare);
    amount("Insurance.PensionNew", d.insurance.PensionNew);
    amount("Insurance.PensionOld", d.insurance.PensionOld);
    amount("Insurance.Earthquake", d.insurance.Earthquake);
    amount("Insurance.LongTermOld", d.insurance.LongTermOld);
    amount("Insurance.Social", d.insurance.Social);
    amount("Insurance.SmallBusiness", d.insurance.SmallBusiness);
    // A choice's index is the enum's integer value, so each combo box's items must be in the
    // enum's order; readFields casts the index back the same way.
    m_choices[QStringLiteral("Self.Disability")]->setCurrentIndex(static_cast<int>(d.Self.disability));
    m_choices[QStringLiteral("Self.Widow")]->setCurrentIndex(static_cast<int>(d.Self.widow));
    m_checks[QStringLiteral("Self.Student")]->setChecked(d.Self.Student);
    m_checks[QStringLiteral("Self.Foreigner")]->setChecked(d.Self.Foreigner);
    m_checks[QStringLiteral("Self.Deceased")]->setChecked(d.Self.Deceased);
    m_checks[QStringLiteral("Self.Disaster")]->setChecked(d.Self.Disaster);
    m_fields[QStringLiteral("MyNo")]->setText(
        QString::fromStdString(d.MyNo.value_or(std::string())));
    amount("Insurance.NationalPension", d.insurance.NationalPension);
    // Always fills all kHousingRows rows. A row past the loans declared gets a default
    // HousingLoan, so a loan shown for the previous employee does not stay in the fields.
    for (int h = 0; h < kHousingRows; ++h) {
        const bool has = h < static_cast<int>(d.Housing.size());
        const yearend::HousingLoan loan =
            has ? d.Housing[static_cast<std::size_t>(h)] : yearend::HousingLoan{};
        m_fields[housingKey(h, "Start")]->setText(dateText(loan.Start));
        // A Kind of 0 shows as an empty field, and readFields reads an empty Kind back as 0, so
        // the value survives a fill and read.
        m_fields[housingKey(h, "Kind")]->setText(loan.Kind ? QString::number(loan.Kind)
                                                           : QString());
        // Balance is written only for a loan that exists, so an unused row is left with all three
        // fields empty, which readFields skips as no loan; a declared loan with a zero balance
        // shows "0".
        m_fields[housingKey(h, "Balance")]->setText(has ? QString::number(loan.Balance)
                                                        : QString());
    }

    // With no spouse, the spouse fields are filled from a default Person so they are cleared, and
    // the unchecked Spouse box makes readFields ignore them.
    const yearend::Person none;
    const yearend::Person &s = d.Spouse ? *d.Spouse : none;
    m_checks[QStringLiteral("Spouse")]->setChecked(d.Spouse.has_value());
    m_fields[QStringLiteral("Spouse.Name")]->setText(QString::fromStdString(s.Name));
    m_fields[QStringLiteral("Spouse.Kana")]->setText(QString::fromStdString(s.Kana));
    m_fields[QStringLiteral("Spouse.MyNo")]->setText(
        QString::fromStdString(s.MyNo.value_or(std::string())));
    m_fields[QStringLiteral("Spouse.Birth")]->setText(dateText(s.Birth));
    amount("Spouse.Income", s.Income);
    m_choices[QStringLiteral("Spouse.Disability")]->setCurrentIndex(static_cast<int>(s.disability));
    m_checks[QStringLiteral("Spouse.Together")]->setChecked(s.Together);
    m_checks[QStringLiteral("Spouse.Nonresident")]->setChecked(s.Nonresident);

    // The table's signals stay off while its rows are rebuilt and filled; ages and categories are
    // computed once at the end instead.
    const QSignalBlocker block(m_relatives);
    m_relatives->setRowCount(0);
    for (std::size_t i = 0; i < d.Relatives.size(); ++i) {
        const yearend::Person &p = d.Relatives[i];
        addRelative();
        const int r = m_relatives->rowCount() - 1;
        m_relatives->item(r, CName)->setText(QString::fromStdString(p.Name));
        // The row keeps the index of the person in d.Relatives; rowPerson looks that index up in
        // m_loaded->Relatives, so it points at the right person only when d is the declaration
        // held in m_loaded.
        m_relatives->item(r, CName)->setData(kLoadedRole, static_cast<int>(i));
        m_relatives->item(r, CKana)->setText(QString::fromStdString(p.Kana));
        m_relatives->item(r, CMyNo)->setText(
            QString::fromStdString(p.MyNo.value_or(std::string())));
        m_relatives->item(r, CBirth)->setText(dateText(p.Birth));
        m_relatives->item(r, CIncome)->setText(QString::number(p.Income));
        // The cell widget is the combo box that addRelative put there, so the cast finds a
        // QComboBox.
        qobject_cast<QComboBox *>(m_relatives->cellWidget(r, CDisability))
            ->setCurrentIndex(static_cast<int>(p.disability));
        m_relatives->item(r, CTogether)->setCheckState(p.Together ? Qt::Checked : Qt::Unchecked);
        m_relatives->item(r, CLineal)->setCheckState(p.Lineal ? Qt::Checked : Qt::Unchecked);
        m_relatives->item(r, CNonresident)->setCheckState(p.Nonresident ? Qt::Checked : Qt::Unchecked);
        qobject_cast<QComboBox *>(m_relatives->cellWidget(r, CReason))
            ->setCurrentIndex(static_cast<int>(p.nonresidentReason));
        // A zero remittance shows as an empty cell; rowPerson reads an empty cell back as 0.
        m_relatives->item(r, CRemittance)->setText(p.Remittance ? QString::number(p.Remittance) : QString());
    }
    // Run after the rows are filled, because the signals were blocked while they were.
    refreshAges();
}

// Creates an item or cell widget for every column, so later item(r, c) and cellWidget(r, c) calls
// in fill, rowPerson and refreshAges find one. A new row's income starts as "0".
void TfmDeclaration::addRelative()
{
    const QSignalBlocker block(m_relatives);
    const int r = m_relatives->rowCount();
    m_relatives->insertRow(r);
    for (int c : {CName, CKana, CBirth, CIncome, CRemittance, CMyNo})
        m_relatives->setItem(r, c, new QTableWidgetItem(c == CIncome ? QStringLiteral("0") : QString()));
    m_relatives->item(r, CName)->setData(kLoadedRole, -1); // a new person: nothing kept
    for (int c : {CAge, CCategory}) {
        auto *shown = new QTableWidgetItem;
        // Only enabled, neither editable nor selectable: these columns are written by refreshAges,
        // not typed.
        shown->setFlags(Qt::ItemIsEnabled);
        m_relatives->setItem(r, c, shown);
    }
    for (int c : {CDisability, CReason}) {
        QComboBox *box = c == CDisability ? disabilityBox(m_relatives) : reasonBox(m_relatives);
        m_relatives->setCellWidget(r, c, box);
        // A change of disability or reason can change the relative's category, so it recomputes
        // the ages and categories of all rows.
        connect(box, &QComboBox::currentIndexChanged, this, &TfmDeclaration::refreshAges);
    }
    for (int c : {CTogether, CLineal, CNonresident}) {
        auto *item = new QTableWidgetItem;
        // Checkable but not editable: the box is the only input these columns take.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        m_relatives->setItem(r, c, item);
    }
}

// Removes the current row, and does nothing when no row is current. The rows below keep their
// kLoadedRole index, so they still map to the person they were loaded from.
void TfmDeclaration::removeRelative()
{
    const int r = m_relatives->currentRow();
    if (r >= 0)
        m_relatives->removeRow(r);
}

// Shows the spouse's age and each relative's age from its birth field, and each relative's
// category judged on the judging date with the year's tables.
void TfmDeclaration::refreshAges()
{
    m_spouseAge->setText(ageText(parseDate(m_fields[QStringLiteral("Spouse.Birth")]->text()), m_year));
    // Relatives are judged on 31 December, or on the day of death of an employee who died.
    Date day{m_year, 12, 31};
    // Only an employee actually shown can move the judging date; with none shown, 31 December of
    // m_year is used.
    if (m_shown >= 0 && m_shown < static_cast<int>(m_figures->employees.size())) {
        const yearend::EmployeeFigures &e = m_figures->employees[static_cast<std::size_t>(m_shown)];
        // The retirement date is passed only for a retired employee, otherwise a default Date.
        day = yearend::judgingDate(m_year, m_checks.at(QStringLiteral("Self.Deceased"))->isChecked(),
                                   e.retired ? e.retiredOn : Date{});
    }
    const QSignalBlocker block(m_relatives);
    for (int r = 0; r < m_relatives->rowCount(); ++r) {
        // Null-checked, though every row made by addRelative has an age item.
        if (QTableWidgetItem *age = m_relatives->item(r, CAge))
            age->setText(ageText(parseDate(m_relatives->item(r, CBirth)->text()), m_year));
        QTableWidgetItem *category = m_relatives->item(r, CCategory);
        if (!category)
            continue;
        // Shown once the row can be read; a row in error shows nothing until it is put right.
        const yearend::Rules *rs = rules();
        auto p = rowPerson(r);
        category->setText(rs && p ? QString::fromStdString(yearend::relativeCategoryText(*p, day, *rs))
                                  : QString());
        // With the tables loaded, the tooltip repeats the category text, or is empty for a row in
        // error.
        category->setToolTip(rs ? category->text() : m_rulesProblem);
    }
}

Result<yearend::Person> TfmDeclaration::rowPerson(int r) const
{
    // The person this row was loaded from keeps what the window does not show, wherever rows
    // above it were removed; a row added here starts empty.
    const int loaded = m_relatives->item(r, CName)->data(kLoadedRole).toInt();
    // Bounds-checked, so -1 for a row added here, or an index past m_loaded's relatives, starts
    // from a default Person.
    yearend::Person p = loaded >= 0 && loaded < static_cast<int>(m_loaded->Relatives.size())
                            ? m_loaded->Relatives[static_cast<std::size_t>(loaded)]
                            : yearend::Person{};
    // Rows are numbered from 1 in messages: row 0 is reported as 親族の1行目.
    const QString row = QStringLiteral("親族の%1行目").arg(r + 1);
    p.Name = m_relatives->item(r, CName)->text().trimmed().toStdString();
    p.Kana = m_relatives->item(r, CKana)->text().trimmed().toStdString();
    p.MyNo = readMyNo(m_relatives->item(r, CMyNo)->text());
    auto birth = parseDate(m_relatives->item(r, CBirth)->text());
    if (!birth)
        return Status::error(
            (row + QStringLiteral("の生年月日を正しく入力してください。")).toStdString() + kDateExample);
    p.Birth = *birth;
    // Commas are removed, so "1,200,000" reads as 1200000; an empty cell reads as 0 without being
    // parsed.
    const QString income = m_relatives->item(r, CIncome)->text().trimmed().remove(QLatin1Char(','));
    bool ok = false;
    const qlonglong v = income.isEmpty() ? 0 : income.toLongLong(&ok);
    // The emptiness test comes first because ok stays false for an empty cell; "abc" fails as not
    // a number, "-5" fails as negative.
    if ((!income.isEmpty() && !ok) || v < 0)
        return Status::error(
            (row + QStringLiteral("の所得の見積額は0以上の数字で入力してください。")).toStdString());
    p.Income = v;
    p.disability = static_cast<yearend::Disability>(
        qobject_cast<QComboBox *>(m_relatives->cellWidget(r, CDisability))->currentIndex());
    p.Together = m_relatives->item(r, CTogether)->checkState() == Qt::Checked;
    p.Lineal = m_relatives->item(r, CLineal)->checkState() == Qt::Checked;
    p.Nonresident = m_relatives->item(r, CNonresident)->checkState() == Qt::Checked;
    p.nonresidentReason = static_cast<yearend::NonresidentReason>(
        qobject_cast<QComboBox *>(m_relatives->cellWidget(r, CReason))->currentIndex());
    const QString remit = m_relatives->item(r, CRemittance)->text().trimmed().remove(QLatin1Char(','));
    // ok is reused from the income parse; for an empty cell it is not set again, but then the test
    // below does not look at it.
    const qlonglong rv = remit.isEmpty() ? 0 : remit.toLongLong(&ok);
    if ((!remit.isEmpty() && !ok) || rv < 0)
        return Status::error(
            (row + QStringLiteral("の送金額は0以上の数字で入力してください。")).toStdString());
    p.Remittance = rv;
    return p;
}

// Starts from m_loaded, so a read declaration keeps everything the window does not show; whatever
// is read is marked Confirmed.
Result<yearend::Declaration> TfmDeclaration::readFields() const
{
    yearend::Declaration d = *m_loaded; // what is not shown stays as it was
    d.Confirmed = true;
    // An empty field reads as 0 and commas are ignored; text that is not a whole number and a
    // negative number fail with different messages, each naming the field by its label.
    auto amount = [this](const QString &key, const QString &label,
                         std::int64_t &out) -> Status {
        const QString t = m_fields.at(key)->text().trimmed().remove(QLatin1Char(','));
        bool ok = false;
        const qlonglong v = t.isEmpty() ? 0 : t.toLongLong(&ok);
        if (!t.isEmpty() && !ok)
            return Status::error((label + QStringLiteral("は数字で入力してください。")).toStdString());
        if (v < 0)
            return Status::error((label + QStringLiteral("にマイナスの金額は入力できません。")).toStdString());
        out = v;
        return Status::ok();
    };
    // The table's order decides which amount's error is reported when several are wrong: the loop
    // returns at the first.
    const struct {
        const char *key;
        const char *label;
        std::int64_t *out;
    } amounts[] = {
        {"OtherIncome", "給与所得以外の所得の見積額", &d.OtherIncome},
        {"Previous.Pay", "前職分の支払金額", &d.Previous.Pay},
        {"Previous.Tax", "前職分の源泉徴収税額", &d.Previous.Tax},
        {"Previous.Social", "前職分の社会保険料等の金額", &d.Previous.Social},
        {"HousingCredit", "住宅借入金等特別控除の額", &d.HousingCredit},
        {"Insurance.LifeNew", "一般の生命保険料（新）", &d.insurance.LifeNew},
        {"Insurance.LifeOld", "一般の生命保険料（旧）", &d.insurance.LifeOld},
        {"Insurance.MedicalCare", "介護医療保険料", &d.insurance.MedicalCare},
        {"Insurance.PensionNew", "個人年金保険料（新）", &d.insurance.PensionNew},
        {"Insurance.PensionOld", "個人年金保険料（旧）", &d.insurance.PensionOld},
        {"Insurance.Earthquake", "地震保険料", &d.insurance.Earthquake},
        {"Insurance.LongTermOld", "旧長期損害保険料", &d.insurance.LongTermOld},
        {"Insurance.Social", "社会保険料", &d.insurance.Social},
        {"Insurance.NationalPension", "国民年金保険料等", &d.insurance.NationalPension},
        {"Insurance.SmallBusiness", "小規模企業共済等掛金", &d.insurance.SmallBusiness},
    };
    for (const auto &a : amounts)
        if (Status s = amount(QString::fromLatin1(a.key), QString::fromUtf8(a.label), *a.out); !s)
            return s;
    d.Self.disability = static_cast<yearend::Disability>(m_choices.at(QStringLiteral("Self.Disability"))->currentIndex());
    d.Self.widow = static_cast<yearend::Widow>(m_choices.at(QStringLiteral("Self.Widow"))->currentIndex());
    d.Self.Student = m_checks.at(QStringLiteral("Self.Student"))->isChecked();
    d.Self.Foreigner = m_checks.at(QStringLiteral("Self.Foreigner"))->isChecked();
    d.Self.Deceased = m_checks.at(QStringLiteral("Self.Deceased"))->isChecked();
    d.Self.Disaster = m_checks.at(QStringLiteral("Self.Disaster"))->isChecked();
    d.MyNo = readMyNo(m_fields.at(QStringLiteral("MyNo"))->text());
    d.Previous.Name = m_fields.at(QStringLiteral("Previous.Name"))->text().trimmed().toStdString();
    d.Previous.Address =
        m_fields.at(QStringLiteral("Previous.Address"))->text().trimmed().toStdString();
    // An empty 退職年月日 clears the date; text that is not a date fails rather than being dropped.
    if (const QString left = m_fields.at(QStringLiteral("Previous.Left"))->text().trimmed();
        left.isEmpty()) {
        d.Previous.Left.reset();
    } else if (auto date = parseDate(left)) {
        d.Previous.Left = *date;
    } else {
        return Status::error("前職の退職年月日を正しく入力してください。" + std::string(kDateExample));
    }

    // With the Spouse box unchecked the spouse fields are not read or checked at all and the
    // spouse is removed.
    if (m_checks.at(QStringLiteral("Spouse"))->isChecked()) {
        // Starts from the loaded spouse, so what the window does not show of the spouse is kept.
        yearend::Person s = d.Spouse.value_or(yearend::Person{});
        s.Name = m_fields.at(QStringLiteral("Spouse.Name"))->text().trimmed().toStdString();
        if (s.Name.empty())
            return Status::error("配偶者の氏名を入力してください。");
        s.Kana = m_fields.at(QStringLiteral("Spouse.Kana"))->text().trimmed().toStdString();
        s.MyNo = readMyNo(m_fields.at(QStringLiteral("Spouse.MyNo"))->text());
        auto birth = parseDate(m_fields.at(QStringLiteral("Spouse.Birth"))->text());
        if (!birth)
            return Status::error("配偶者の生年月日を正しく入力してください。" + std::string(kDateExample));
        s.Birth = *birth;
        if (Status st = amount(QStringLiteral("Spouse.Income"), QStringLiteral("配偶者の合計所得金額"), s.Income); !st)
            return st;
        s.disability = static_cast<yearend::Disability>(m_choices.at(QStringLiteral("Spouse.Disability"))->currentIndex());
        s.Together = m_checks.at(QStringLiteral("Spouse.Together"))->isChecked();
        s.Nonresident = m_checks.at(QStringLiteral("Spouse.Nonresident"))->isChecked();
        d.Spouse = s;
    } else {
        d.Spouse.reset();
    }

    std::vector<yearend::Person> relatives;
    for (int r = 0; r < m_relatives->rowCount(); ++r) {
        // Checked here because rowPerson does not check the name; a row with no name stops the
        // read.
        if (m_relatives->item(r, CName)->text().trimmed().isEmpty())
            return Status::error(
                QStringLiteral("親族の%1行目の氏名を入力してください。").arg(r + 1).toStdString());
        auto p = rowPerson(r);
        if (!p)
            return p.status();
        // Relatives are replaced in the table's row order, so a removed row's person is dropped.
        relatives.push_back(std::move(*p));
    }
    d.Relatives = std::move(relatives);

    // The loans shown; a row with nothing in it is no loan. Loans beyond those shown stay.
    std::vector<yearend::HousingLoan> housing;
    for (int h = 0; h < kHousingRows; ++h) {
        const QString start = m_fields.at(housingKey(h, "Start"))->text().trimmed();
        const QString kind = m_fields.at(housingKey(h, "Kind"))->text().trimmed();
        const QString balance = m_fields.at(housingKey(h, "Balance"))->text().trimmed();
        // fill leaves the rows past the loans declared with all three fields empty, so they read
        // back as no loan.
        if (start.isEmpty() && kind.isEmpty() && balance.isEmpty())
            continue;
        const QString row = QStringLiteral("住宅借入金の%1回目").arg(h + 1);
        yearend::HousingLoan loan;
        auto date = parseDate(start);
        if (!date)
            return Status::error(
                (row +
                 QStringLiteral("の居住開始年月日を正しく入力してください。") + QString::fromUtf8(kDateExample))
                    .toStdString());
        loan.Start = *date;
        // Empty Kind reads as 0, a whole number as itself, anything else as -1: "2" gives 2, "x"
        // gives -1.
        bool ok = kind.isEmpty();
        const int k = ok ? 0 : kind.toInt(&ok);
        loan.Kind = ok ? k : -1; // checked with the declaration (the list of 区分)
        // Through the same amount check, so an empty balance is 0 and a negative one fails.
        if (Status st =
                amount(housingKey(h, "Balance"), row + QStringLiteral("の年末残高"), loan.Balance);
            !st)
            return st;
        housing.push_back(loan);
    }
    // Loans past the rows shown are appended after the shown ones, so they keep their places after
    // the first kHousingRows.
    for (std::size_t i = kHousingRows; i < m_loaded->Housing.size(); ++i)
        housing.push_back(m_loaded->Housing[i]);
    d.Housing = std::move(housing);
    // The checks `yearend declare` makes, from the same function.
    if (Status st = declarationSavable(d, m_year); !st)
        return st;
    return d;
}

} // namespace orv
