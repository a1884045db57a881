#include "screens/yearend/tfmdeclaration.h"

#include "core/yearend/declaration.h"
#include "core/yearend/yearfigures.h"
#include "platform/singleinstance.h"
#include "settings/companydb/companydb.h"
#include "settings/companydb/declarationjson.h"
#include "settings/companydb/yearendbook.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cstdio>

namespace orv {
namespace {

// Relatives' columns.
enum Col { CName, CBirth, CAge, CIncome, CDisability, CTogether, CLineal, CNonresident, CCount };
// On the name cell: the index of the row's person in the declaration loaded, -1 for a new row.
constexpr int kLoadedRole = Qt::UserRole + 1;

QString dateText(const Date &d)
{
    if (!d.year)
        return {};
    return QString::asprintf("%04d-%02d-%02d", d.year, d.month, d.day);
}

// "YYYY-MM-DD" to a date; nullopt when it is not one.
std::optional<Date> parseDate(const QString &text)
{
    Date d;
    char tail = 0;
    const QByteArray b = text.trimmed().toLatin1();
    if (std::sscanf(b.constData(), "%4d-%2d-%2d%c", &d.year, &d.month, &d.day, &tail) != 3 ||
        !isValidDate(d))
        return std::nullopt;
    return d;
}

QComboBox *disabilityBox(QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->addItems({QStringLiteral("なし"), QStringLiteral("一般の障害者"), QStringLiteral("特別障害者")});
    return c;
}

QString ageText(const std::optional<Date> &birth, int year)
{
    if (!birth)
        return {};
    return QStringLiteral("%1歳（%2年12月31日）").arg(yearend::ageAtYearEnd(*birth, year)).arg(year);
}

} // namespace

TfmDeclaration::TfmDeclaration(std::string dataDir, std::string baseDir, int year, QWidget *parent)
    : QDialog(parent), m_dataDir(std::move(dataDir)), m_baseDir(std::move(baseDir)), m_year(year),
      m_figures(std::make_unique<yearend::YearFigures>()),
      m_loaded(std::make_unique<yearend::Declaration>())
{
    setObjectName(QStringLiteral("fmDeclaration"));
    setWindowTitle(QStringLiteral("年末調整の申告内容"));
    auto *outer = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("%1年分　社員").arg(year), this));
    m_employee = new QComboBox(this);
    m_employee->setObjectName(QStringLiteral("cbEmployee"));
    m_employee->setMinimumWidth(220);
    top->addWidget(m_employee);
    m_state = new QLabel(this);
    m_state->setObjectName(QStringLiteral("lbState"));
    top->addWidget(m_state, 1);
    outer->addLayout(top);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto *body = new QWidget;
    auto *grid = new QGridLayout(body);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    // 本人 and the previous employer.
    auto *self = new QGroupBox(QStringLiteral("本人"), body);
    auto *sf = new QFormLayout(self);
    sf->addRow(QStringLiteral("給与所得以外の所得の見積額"), amountField(QStringLiteral("OtherIncome")));
    m_choices[QStringLiteral("Self.Disability")] = disabilityBox(self);
    sf->addRow(QStringLiteral("障害者"), m_choices[QStringLiteral("Self.Disability")]);
    auto *widow = new QComboBox(self);
    widow->addItems({QStringLiteral("なし"), QStringLiteral("寡婦"), QStringLiteral("ひとり親")});
    m_choices[QStringLiteral("Self.Widow")] = widow;
    sf->addRow(QStringLiteral("寡婦・ひとり親"), widow);
    m_checks[QStringLiteral("Self.Student")] = new QCheckBox(QStringLiteral("勤労学生"), self);
    sf->addRow(QString(), m_checks[QStringLiteral("Self.Student")]);
    grid->addWidget(self, 0, 0);

    auto *prev = new QGroupBox(QStringLiteral("前職分（前の勤務先の源泉徴収票）"), body);
    auto *pf = new QFormLayout(prev);
    pf->addRow(QStringLiteral("支払金額"), amountField(QStringLiteral("Previous.Pay")));
    pf->addRow(QStringLiteral("源泉徴収税額"), amountField(QStringLiteral("Previous.Tax")));
    pf->addRow(QStringLiteral("社会保険料等の金額"), amountField(QStringLiteral("Previous.Social")));
    pf->addRow(QStringLiteral("住宅借入金等特別控除の額"), amountField(QStringLiteral("HousingCredit")));
    grid->addWidget(prev, 0, 1);

    // 配偶者.
    auto *sp = new QGroupBox(QStringLiteral("配偶者"), body);
    auto *spf = new QFormLayout(sp);
    m_checks[QStringLiteral("Spouse")] = new QCheckBox(QStringLiteral("配偶者あり"), sp);
    spf->addRow(QString(), m_checks[QStringLiteral("Spouse")]);
    auto *spName = new QLineEdit(sp);
    m_fields[QStringLiteral("Spouse.Name")] = spName;
    spf->addRow(QStringLiteral("氏名"), spName);
    auto *spBirth = new QLineEdit(sp);
    spBirth->setPlaceholderText(QStringLiteral("YYYY-MM-DD"));
    spBirth->setMaximumWidth(120);
    m_fields[QStringLiteral("Spouse.Birth")] = spBirth;
    m_spouseAge = new QLabel(sp);
    m_spouseAge->setObjectName(QStringLiteral("lbSpouseAge"));
    m_spouseAge->setMinimumWidth(160);
    auto *birthRow = new QHBoxLayout;
    birthRow->addWidget(spBirth);
    birthRow->addWidget(m_spouseAge);
    spf->addRow(QStringLiteral("生年月日"), birthRow);
    spf->addRow(QStringLiteral("合計所得金額の見積額"), amountField(QStringLiteral("Spouse.Income")));
    m_choices[QStringLiteral("Spouse.Disability")] = disabilityBox(sp);
    spf->addRow(QStringLiteral("障害者"), m_choices[QStringLiteral("Spouse.Disability")]);
    m_checks[QStringLiteral("Spouse.Together")] = new QCheckBox(QStringLiteral("同居"), sp);
    m_checks[QStringLiteral("Spouse.Nonresident")] = new QCheckBox(QStringLiteral("非居住者"), sp);
    auto *flags = new QHBoxLayout;
    flags->addWidget(m_checks[QStringLiteral("Spouse.Together")]);
    flags->addWidget(m_checks[QStringLiteral("Spouse.Nonresident")]);
    spf->addRow(QString(), flags);
    grid->addWidget(sp, 1, 0);

    // 保険料.
    auto *ins = new QGroupBox(QStringLiteral("保険料控除申告書"), body);
    auto *inf = new QFormLayout(ins);
    const struct {
        const char *key;
        const char *label;
    } insurance[] = {{"Insurance.LifeNew", "一般の生命保険料（新）"},
                     {"Insurance.LifeOld", "一般の生命保険料（旧）"},
                     {"Insurance.MedicalCare", "介護医療保険料"},
                     {"Insurance.PensionNew", "個人年金保険料（新）"},
                     {"Insurance.PensionOld", "個人年金保険料（旧）"},
                     {"Insurance.Earthquake", "地震保険料"},
                     {"Insurance.LongTermOld", "旧長期損害保険料"},
                     {"Insurance.Social", "社会保険料（本人が支払った分）"},
                     {"Insurance.SmallBusiness", "小規模企業共済等掛金"}};
    for (const auto &i : insurance)
        inf->addRow(QString::fromUtf8(i.label), amountField(QString::fromLatin1(i.key)));
    grid->addWidget(ins, 1, 1);

    // 親族.
    auto *rel = new QGroupBox(QStringLiteral("扶養親族・特定親族など（年齢は12月31日現在）"), body);
    auto *rl = new QVBoxLayout(rel);
    m_relatives = new QTableWidget(0, CCount, rel);
    m_relatives->setObjectName(QStringLiteral("grRelatives"));
    m_relatives->setHorizontalHeaderLabels(
        {QStringLiteral("氏名"), QStringLiteral("生年月日"), QStringLiteral("年齢"),
         QStringLiteral("所得の見積額"), QStringLiteral("障害者"), QStringLiteral("同居"),
         QStringLiteral("直系尊属"), QStringLiteral("非居住者")});
    // Fixed widths: the disability boxes in the cells stay where their column is.
    const int widths[CCount] = {140, 100, 170, 100, 130, 50, 70, 70};
    for (int c = 0; c < CCount; ++c)
        m_relatives->setColumnWidth(c, widths[c]);
    m_relatives->setMinimumHeight(140);
    rl->addWidget(m_relatives);
    auto *rb = new QHBoxLayout;
    auto *add = new QPushButton(QStringLiteral("追加(&A)"), rel);
    add->setObjectName(QStringLiteral("btAddRelative"));
    auto *del = new QPushButton(QStringLiteral("削除(&D)"), rel);
    del->setObjectName(QStringLiteral("btRemoveRelative"));
    rb->addWidget(add);
    rb->addWidget(del);
    rb->addStretch(1);
    rl->addLayout(rb);
    grid->addWidget(rel, 2, 0, 1, 2);

    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("lbMessage"));
    m_message->setStyleSheet(QStringLiteral("color: #b00000"));
    m_message->setWordWrap(true);
    outer->addWidget(m_message);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_save = new QPushButton(QStringLiteral("保存(&S)"), this);
    m_save->setObjectName(QStringLiteral("btSave"));
    auto *close = new QPushButton(QStringLiteral("閉じる(&C)"), this);
    close->setObjectName(QStringLiteral("btClose"));
    buttons->addWidget(m_save);
    buttons->addWidget(close);
    outer->addLayout(buttons);

    connect(add, &QPushButton::clicked, this, &TfmDeclaration::addRelative);
    connect(del, &QPushButton::clicked, this, &TfmDeclaration::removeRelative);
    connect(m_save, &QPushButton::clicked, this, &TfmDeclaration::save);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(spBirth, &QLineEdit::textChanged, this, &TfmDeclaration::refreshAges);
    connect(m_relatives, &QTableWidget::cellChanged, this, [this](int, int col) {
        if (col == CBirth)
            refreshAges();
    });
    resize(900, 720);

    // The employees paid in the year, by slot.
    auto files = yearend::loadYearFiles(m_dataDir, m_year);
    if (files) {
        auto f = yearend::collectYear(m_year, *files);
        if (f)
            *m_figures = std::move(*f);
        else
            m_message->setText(QString::fromStdString(f.message()));
    } else {
        m_message->setText(QString::fromStdString(files.message()));
    }
    for (const yearend::EmployeeFigures &e : m_figures->employees)
        m_employee->addItem(QStringLiteral("%1 %2").arg(e.slot).arg(QString::fromStdString(e.Simei)));
    m_save->setEnabled(!m_figures->employees.empty());
    connect(m_employee, &QComboBox::currentIndexChanged, this, &TfmDeclaration::showEmployee);
    if (!m_figures->employees.empty())
        showEmployee(0);
}

TfmDeclaration::~TfmDeclaration() = default;

QLineEdit *TfmDeclaration::amountField(const QString &key)
{
    auto *e = new QLineEdit(this);
    e->setObjectName(key);
    e->setAlignment(Qt::AlignRight);
    e->setMaximumWidth(160);
    m_fields[key] = e;
    return e;
}

QLineEdit *TfmDeclaration::field(const QString &key) const
{
    auto it = m_fields.find(key);
    return it == m_fields.end() ? nullptr : it->second;
}

QCheckBox *TfmDeclaration::check(const QString &key) const
{
    auto it = m_checks.find(key);
    return it == m_checks.end() ? nullptr : it->second;
}

QComboBox *TfmDeclaration::choice(const QString &key) const
{
    auto it = m_choices.find(key);
    return it == m_choices.end() ? nullptr : it->second;
}

void TfmDeclaration::showEmployee(int index)
{
    m_message->clear();
    if (index < 0 || index >= static_cast<int>(m_figures->employees.size()))
        return;
    const yearend::EmployeeFigures &e = m_figures->employees[static_cast<std::size_t>(index)];
    auto db = companydb::Database::openForReading(m_dataDir);
    if (!db) {
        m_message->setText(QString::fromStdString(db.message()));
        return;
    }
    auto state = companydb::declarationFor(**db, e.UniqueKey, m_year);
    if (!state) {
        m_message->setText(QString::fromStdString(state.message()));
        return;
    }
    *m_loaded = state->declaration;
    m_stored = state->stored;
    m_carried = state->carried;
    m_confirmed = state->confirmed;
    fill(*m_loaded);
    setState();
}

void TfmDeclaration::setState()
{
    if (m_confirmed)
        m_state->setText(QStringLiteral("申告内容は保存されています。"));
    else if (m_carried)
        m_state->setText(QStringLiteral("前年の申告内容から作った下書きです。確認して保存すると確定します。"));
    else
        m_state->setText(QStringLiteral("申告内容が未入力です"));
}

void TfmDeclaration::fill(const yearend::Declaration &d)
{
    auto amount = [this](const char *key, std::int64_t v) {
        m_fields[QString::fromLatin1(key)]->setText(QString::number(v));
    };
    amount("OtherIncome", d.OtherIncome);
    amount("Previous.Pay", d.Previous.Pay);
    amount("Previous.Tax", d.Previous.Tax);
    amount("Previous.Social", d.Previous.Social);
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
    m_choices[QStringLiteral("Self.Disability")]->setCurrentIndex(static_cast<int>(d.Self.disability));
    m_choices[QStringLiteral("Self.Widow")]->setCurrentIndex(static_cast<int>(d.Self.widow));
    m_checks[QStringLiteral("Self.Student")]->setChecked(d.Self.Student);

    const yearend::Person none;
    const yearend::Person &s = d.Spouse ? *d.Spouse : none;
    m_checks[QStringLiteral("Spouse")]->setChecked(d.Spouse.has_value());
    m_fields[QStringLiteral("Spouse.Name")]->setText(QString::fromStdString(s.Name));
    m_fields[QStringLiteral("Spouse.Birth")]->setText(dateText(s.Birth));
    amount("Spouse.Income", s.Income);
    m_choices[QStringLiteral("Spouse.Disability")]->setCurrentIndex(static_cast<int>(s.disability));
    m_checks[QStringLiteral("Spouse.Together")]->setChecked(s.Together);
    m_checks[QStringLiteral("Spouse.Nonresident")]->setChecked(s.Nonresident);

    const QSignalBlocker block(m_relatives);
    m_relatives->setRowCount(0);
    for (std::size_t i = 0; i < d.Relatives.size(); ++i) {
        const yearend::Person &p = d.Relatives[i];
        addRelative();
        const int r = m_relatives->rowCount() - 1;
        m_relatives->item(r, CName)->setText(QString::fromStdString(p.Name));
        m_relatives->item(r, CName)->setData(kLoadedRole, static_cast<int>(i));
        m_relatives->item(r, CBirth)->setText(dateText(p.Birth));
        m_relatives->item(r, CIncome)->setText(QString::number(p.Income));
        qobject_cast<QComboBox *>(m_relatives->cellWidget(r, CDisability))
            ->setCurrentIndex(static_cast<int>(p.disability));
        m_relatives->item(r, CTogether)->setCheckState(p.Together ? Qt::Checked : Qt::Unchecked);
        m_relatives->item(r, CLineal)->setCheckState(p.Lineal ? Qt::Checked : Qt::Unchecked);
        m_relatives->item(r, CNonresident)->setCheckState(p.Nonresident ? Qt::Checked : Qt::Unchecked);
    }
    refreshAges();
}

void TfmDeclaration::addRelative()
{
    const QSignalBlocker block(m_relatives);
    const int r = m_relatives->rowCount();
    m_relatives->insertRow(r);
    for (int c : {CName, CBirth, CIncome})
        m_relatives->setItem(r, c, new QTableWidgetItem(c == CIncome ? QStringLiteral("0") : QString()));
    m_relatives->item(r, CName)->setData(kLoadedRole, -1); // a new person: nothing kept
    auto *age = new QTableWidgetItem;
    age->setFlags(Qt::ItemIsEnabled);
    m_relatives->setItem(r, CAge, age);
    m_relatives->setCellWidget(r, CDisability, disabilityBox(m_relatives));
    for (int c : {CTogether, CLineal, CNonresident}) {
        auto *item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        m_relatives->setItem(r, c, item);
    }
}

void TfmDeclaration::removeRelative()
{
    const int r = m_relatives->currentRow();
    if (r >= 0)
        m_relatives->removeRow(r);
}

void TfmDeclaration::refreshAges()
{
    m_spouseAge->setText(ageText(parseDate(m_fields[QStringLiteral("Spouse.Birth")]->text()), m_year));
    const QSignalBlocker block(m_relatives);
    for (int r = 0; r < m_relatives->rowCount(); ++r)
        if (QTableWidgetItem *age = m_relatives->item(r, CAge))
            age->setText(ageText(parseDate(m_relatives->item(r, CBirth)->text()), m_year));
}

Result<yearend::Declaration> TfmDeclaration::readFields() const
{
    yearend::Declaration d = *m_loaded; // what is not shown stays as it was
    d.Confirmed = true;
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
        {"Insurance.SmallBusiness", "小規模企業共済等掛金", &d.insurance.SmallBusiness},
    };
    for (const auto &a : amounts)
        if (Status s = amount(QString::fromLatin1(a.key), QString::fromUtf8(a.label), *a.out); !s)
            return s;
    d.Self.disability = static_cast<yearend::Disability>(m_choices.at(QStringLiteral("Self.Disability"))->currentIndex());
    d.Self.widow = static_cast<yearend::Widow>(m_choices.at(QStringLiteral("Self.Widow"))->currentIndex());
    d.Self.Student = m_checks.at(QStringLiteral("Self.Student"))->isChecked();

    if (m_checks.at(QStringLiteral("Spouse"))->isChecked()) {
        yearend::Person s = d.Spouse.value_or(yearend::Person{});
        s.Name = m_fields.at(QStringLiteral("Spouse.Name"))->text().trimmed().toStdString();
        if (s.Name.empty())
            return Status::error("配偶者の氏名を入力してください。");
        auto birth = parseDate(m_fields.at(QStringLiteral("Spouse.Birth"))->text());
        if (!birth)
            return Status::error("配偶者の生年月日を YYYY-MM-DD の形で正しく入力してください。");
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
        // The person this row was loaded from keeps what the window does not show, wherever
        // rows above it were removed; a row added here starts empty.
        const int loaded = m_relatives->item(r, CName)->data(kLoadedRole).toInt();
        yearend::Person p = loaded >= 0 && loaded < static_cast<int>(m_loaded->Relatives.size())
                                ? m_loaded->Relatives[static_cast<std::size_t>(loaded)]
                                : yearend::Person{};
        const QString row = QStringLiteral("親族の%1行目").arg(r + 1);
        p.Name = m_relatives->item(r, CName)->text().trimmed().toStdString();
        if (p.Name.empty())
            return Status::error((row + QStringLiteral("の氏名を入力してください。")).toStdString());
        auto birth = parseDate(m_relatives->item(r, CBirth)->text());
        if (!birth)
            return Status::error(
                (row + QStringLiteral("の生年月日を YYYY-MM-DD の形で正しく入力してください。")).toStdString());
        p.Birth = *birth;
        const QString income = m_relatives->item(r, CIncome)->text().trimmed().remove(QLatin1Char(','));
        bool ok = false;
        const qlonglong v = income.isEmpty() ? 0 : income.toLongLong(&ok);
        if ((!income.isEmpty() && !ok) || v < 0)
            return Status::error(
                (row + QStringLiteral("の所得の見積額は0以上の数字で入力してください。")).toStdString());
        p.Income = v;
        p.disability = static_cast<yearend::Disability>(
            qobject_cast<QComboBox *>(m_relatives->cellWidget(r, CDisability))->currentIndex());
        p.Together = m_relatives->item(r, CTogether)->checkState() == Qt::Checked;
        p.Lineal = m_relatives->item(r, CLineal)->checkState() == Qt::Checked;
        p.Nonresident = m_relatives->item(r, CNonresident)->checkState() == Qt::Checked;
        relatives.push_back(std::move(p));
    }
    d.Relatives = std::move(relatives);
    // The stored document is read back as strictly as the command line reads one.
    if (auto parsed = companydb::parseDeclaration(companydb::declarationJson(d)); !parsed)
        return Status::error("申告内容を保存できません: " + parsed.message());
    return d;
}

bool TfmDeclaration::save()
{
    const int index = m_employee->currentIndex();
    if (index < 0 || index >= static_cast<int>(m_figures->employees.size()))
        return false;
    auto d = readFields();
    if (!d) {
        m_message->setText(QString::fromStdString(d.message()));
        return false;
    }
    SingleInstanceLock lock = SingleInstanceLock::forWriting(m_baseDir);
    if (!lock.acquired()) {
        m_message->setText(QString::fromStdString(lock.message()));
        return false;
    }
    auto db = companydb::Database::openForWriting(m_dataDir, lock);
    if (!db) {
        m_message->setText(QString::fromStdString(db.message()));
        return false;
    }
    const yearend::EmployeeFigures &e = m_figures->employees[static_cast<std::size_t>(index)];
    if (Status s = (*db)->putDeclaration(e.UniqueKey, m_year, companydb::declarationJson(*d), true); !s) {
        m_message->setText(QString::fromStdString(s.message()));
        return false;
    }
    *m_loaded = *d;
    // The rows are now the saved declaration's people, in order.
    for (int r = 0; r < m_relatives->rowCount(); ++r)
        m_relatives->item(r, CName)->setData(kLoadedRole, r);
    m_stored = m_confirmed = true;
    m_carried = false;
    m_message->clear();
    setState();
    return true;
}

} // namespace orv
