// 年末調整の申告内容: the window, moving between employees, saving, and the result line; the
// fields and the declaration they say are in tfmdeclarationfields.cpp.
#include "screens/yearend/tfmdeclaration.h"

#include "screens/yearend/declarationform.h"

#include "core/records/validate.h"
#include "core/yearend/adjustment.h"
#include "core/yearend/declaration.h"
#include "core/yearend/declarationcheck.h"
#include "core/yearend/slip.h"
#include "core/yearend/yearfigures.h"
#include "core/util/numtext.h"
#include "core/yearend/rules.h"
#include "platform/locations.h"
#include "platform/singleinstance.h"
#include "reports/model/yearend.h"
#include "session/yearend/workspace.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <tuple>

namespace orv {

using namespace declarationform;

TfmDeclaration::TfmDeclaration(std::string dataDir, std::string baseDir, int year, QWidget *parent)
    : QDialog(parent), m_dataDir(std::move(dataDir)), m_baseDir(std::move(baseDir)), m_year(year),
      m_figures(std::make_unique<yearend::YearFigures>()),
      m_loaded(std::make_unique<yearend::Declaration>())
{
    setObjectName(QStringLiteral("fmDeclaration"));
    setWindowTitle(QStringLiteral("年末調整の申告内容"));
    auto *outer = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("%1（%2年）　社員").arg(QString::fromStdString(reports::yearTitle(year))).arg(year), this));
    m_employee = new QComboBox(this);
    m_employee->setObjectName(QStringLiteral("cbEmployee"));
    m_employee->setMinimumWidth(220);
    top->addWidget(m_employee);
    m_state = new QLabel(this);
    m_state->setObjectName(QStringLiteral("lbState"));
    top->addWidget(m_state, 1);
    outer->addLayout(top);

    // Two pages: what the adjustment reads, and the housing credit with the loans behind it.
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("tabPages"));
    outer->addWidget(m_pages, 1);
    auto *scroll = new QScrollArea(m_pages);
    scroll->setWidgetResizable(true);
    auto *body = new QWidget;
    auto *grid = new QGridLayout(body);
    scroll->setWidget(body);
    m_pages->addTab(scroll, QStringLiteral("申告内容"));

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
    auto *myNo = new QLineEdit(self);
    myNo->setObjectName(QStringLiteral("MyNo"));
    myNo->setMaximumWidth(160);
    myNo->setPlaceholderText(QStringLiteral("12桁"));
    m_fields[QStringLiteral("MyNo")] = myNo;
    sf->addRow(QStringLiteral("個人番号"), myNo);
    auto *selfFlags = new QHBoxLayout;
    for (const auto &[key, caption] :
         {std::pair{"Self.Student", "勤労学生"}, std::pair{"Self.Foreigner", "外国人"},
          std::pair{"Self.Deceased", "死亡退職"}, std::pair{"Self.Disaster", "災害者"}}) {
        auto *c = new QCheckBox(QString::fromUtf8(caption), self);
        c->setObjectName(QString::fromLatin1(key));
        m_checks[QString::fromLatin1(key)] = c;
        selfFlags->addWidget(c);
    }
    selfFlags->addStretch(1);
    sf->addRow(QString(), selfFlags);
    grid->addWidget(self, 0, 0);

    auto *prev = new QGroupBox(QStringLiteral("前職分（前の勤務先の源泉徴収票）"), body);
    auto *pf = new QFormLayout(prev);
    pf->addRow(QStringLiteral("支払金額"), amountField(QStringLiteral("Previous.Pay")));
    pf->addRow(QStringLiteral("源泉徴収税額"), amountField(QStringLiteral("Previous.Tax")));
    pf->addRow(QStringLiteral("社会保険料等の金額"),
               amountField(QStringLiteral("Previous.Social")));
    for (const auto &[key, caption, hint] :
         {std::tuple{"Previous.Name", "支払者の氏名又は名称", ""},
          std::tuple{"Previous.Address", "支払者の住所又は所在地", ""},
          std::tuple{"Previous.Left", "退職年月日", "2026-03-31 / R8.3.31"}}) {
        auto *e = new QLineEdit(prev);
        e->setObjectName(QString::fromLatin1(key));
        e->setPlaceholderText(QString::fromLatin1(hint));
        m_fields[QString::fromLatin1(key)] = e;
        pf->addRow(QString::fromUtf8(caption), e);
    }
    m_fields[QStringLiteral("Previous.Left")]->setMaximumWidth(120);
    grid->addWidget(prev, 0, 1);

    // 配偶者.
    auto *sp = new QGroupBox(QStringLiteral("配偶者"), body);
    auto *spf = new QFormLayout(sp);
    m_checks[QStringLiteral("Spouse")] = new QCheckBox(QStringLiteral("配偶者あり"), sp);
    spf->addRow(QString(), m_checks[QStringLiteral("Spouse")]);
    auto *spName = new QLineEdit(sp);
    m_fields[QStringLiteral("Spouse.Name")] = spName;
    spf->addRow(QStringLiteral("氏名"), spName);
    auto *spKana = new QLineEdit(sp);
    spKana->setObjectName(QStringLiteral("Spouse.Kana"));
    m_fields[QStringLiteral("Spouse.Kana")] = spKana;
    spf->addRow(QStringLiteral("フリガナ"), spKana);
    auto *spMyNo = new QLineEdit(sp);
    spMyNo->setObjectName(QStringLiteral("Spouse.MyNo"));
    spMyNo->setMaximumWidth(160);
    spMyNo->setPlaceholderText(QStringLiteral("12桁"));
    m_fields[QStringLiteral("Spouse.MyNo")] = spMyNo;
    spf->addRow(QStringLiteral("個人番号"), spMyNo);
    auto *spBirth = new QLineEdit(sp);
    spBirth->setPlaceholderText(QStringLiteral("1960-01-02 / S35.1.2"));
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
                     {"Insurance.NationalPension", "　うち国民年金保険料等"},
                     {"Insurance.SmallBusiness", "小規模企業共済等掛金"}};
    for (const auto &i : insurance)
        inf->addRow(QString::fromUtf8(i.label), amountField(QString::fromLatin1(i.key)));
    m_fields[QStringLiteral("Insurance.NationalPension")]->setToolTip(
        QStringLiteral("上の社会保険料に含まれる国民年金保険料・国民年金基金の掛金。控除額は増えま"
                       "せん（源泉徴収票に内訳として載ります）。"));
    grid->addWidget(ins, 1, 1);

    // 親族.
    auto *rel = new QGroupBox(QStringLiteral("扶養親族・特定親族など（年齢は12月31日現在）"), body);
    auto *rl = new QVBoxLayout(rel);
    m_relatives = new QTableWidget(0, CCount, rel);
    m_relatives->setObjectName(QStringLiteral("grRelatives"));
    m_relatives->setHorizontalHeaderLabels(
        {QStringLiteral("氏名"), QStringLiteral("フリガナ"), QStringLiteral("生年月日"),
         QStringLiteral("年齢"), QStringLiteral("控除の区分"), QStringLiteral("所得の見積額"), QStringLiteral("障害者"),
         QStringLiteral("同居"), QStringLiteral("直系尊属"), QStringLiteral("非居住者"),
         QStringLiteral("個人番号"), QStringLiteral("国外居住の理由"), QStringLiteral("送金額")});
    // Fixed widths: the disability boxes in the cells stay where their column is; the table
    // scrolls sideways when the window is narrower.
    const int widths[CCount] = {130, 140, 100, 160, 190, 100, 120, 50, 70, 70, 120, 100, 100};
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

    // 住宅借入金等特別控除: the credit declared and the first two loans, for the slips.
    auto *homePage = new QWidget(m_pages);
    auto *homeLayout = new QVBoxLayout(homePage);
    auto *home = new QGroupBox(QStringLiteral("住宅借入金等特別控除"), homePage);
    auto *hg = new QGridLayout(home);
    hg->addWidget(new QLabel(QStringLiteral("住宅借入金等特別控除の額"), home), 0, 0, 1, 2);
    hg->addWidget(amountField(QStringLiteral("HousingCredit")), 0, 2, 1, 2);
    hg->addWidget(new QLabel(QStringLiteral("居住開始年月日"), home), 1, 1);
    hg->addWidget(new QLabel(QStringLiteral("区分（番号）"), home), 1, 2);
    hg->addWidget(new QLabel(QStringLiteral("年末残高"), home), 1, 3);
    for (int h = 0; h < kHousingRows; ++h) {
        hg->addWidget(new QLabel(QStringLiteral("%1回目").arg(h + 1), home), h + 2, 0);
        auto *start = new QLineEdit(home);
        start->setObjectName(housingKey(h, "Start"));
        start->setPlaceholderText(QStringLiteral("2024-03-15 / R6.3.15"));
        start->setMaximumWidth(120);
        m_fields[housingKey(h, "Start")] = start;
        hg->addWidget(start, h + 2, 1);
        auto *kind = new QLineEdit(home);
        kind->setObjectName(housingKey(h, "Kind"));
        kind->setAlignment(Qt::AlignRight);
        kind->setMaximumWidth(60);
        kind->setToolTip(QStringLiteral("住宅借入金等特別控除区分の番号: 1 住、2 認、3 増、4 震、5 住(特)、"
                                        "6 認(特)、7 震(特)、8 住(特特)、9 認(特特)、10 震(特特)、"
                                        "11 住(特特特)、12 認(特特特)、13 震(特特特)。源泉徴収票にはその"
                                        "区分で載ります。なければ空欄。"));
        m_fields[housingKey(h, "Kind")] = kind;
        hg->addWidget(kind, h + 2, 2);
        hg->addWidget(amountField(housingKey(h, "Balance")), h + 2, 3);
    }
    hg->setColumnStretch(4, 1);
    homeLayout->addWidget(home);
    auto *homeNote = new QLabel(
        QStringLiteral(
            "住宅借入金等特別控除申告書のとおりに入力します。控除の額は年末調整で税額から差し引き、"
            "居住開始年月日・区分・年末残高（2件まで）は源泉徴収票と給与支払報告書に載ります。"),
        homePage);
    homeNote->setWordWrap(true);
    homeLayout->addWidget(homeNote);
    homeLayout->addStretch(1);
    m_pages->addTab(homePage, QStringLiteral("住宅借入金等特別控除"));

    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("lbMessage"));
    m_message->setStyleSheet(QStringLiteral("color: #b00000"));
    m_message->setWordWrap(true);
    outer->addWidget(m_message);
    m_result = new QLabel(this);
    m_result->setObjectName(QStringLiteral("lbResult"));
    m_result->setWordWrap(true);
    outer->addWidget(m_result);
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
    connect(close, &QPushButton::clicked, this, &TfmDeclaration::reject);
    connect(spBirth, &QLineEdit::textChanged, this, &TfmDeclaration::refreshAges);
    connect(m_relatives, &QTableWidget::cellChanged, this, [this](int row, int col) {
        // Shown back in the one form; the change this makes comes back here unchanged.
        if (col == CBirth)
            if (QTableWidgetItem *item = m_relatives->item(row, col))
                if (const auto d = parseDate(item->text()); d && item->text() != dateText(*d))
                    item->setText(dateText(*d));
        if (col != CAge && col != CCategory)
            refreshAges();
    });
    connect(m_checks[QStringLiteral("Self.Deceased")], &QCheckBox::toggled, this,
            &TfmDeclaration::refreshAges);
    for (const auto &[key, e] : m_fields)
        if (key.endsWith(QStringLiteral("Birth")) || key.endsWith(QStringLiteral("Start")) ||
            key == QStringLiteral("Previous.Left"))
            connect(e, &QLineEdit::editingFinished, this, [e] { showDateBack(e); });
    resize(960, 760);
    m_progDir = programDir();
    askUnsaved = [this] {
        QMessageBox box(QMessageBox::Warning, windowTitle(),
                        QStringLiteral("%1の申告内容が変更されています。保存しますか？")
                            .arg(m_employee->itemText(m_shown)),
                        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
        box.button(QMessageBox::Save)->setText(QStringLiteral("保存する(&S)"));
        box.button(QMessageBox::Discard)->setText(QStringLiteral("保存しない(&N)"));
        box.button(QMessageBox::Cancel)->setText(QStringLiteral("キャンセル"));
        box.setDefaultButton(QMessageBox::Save);
        return box.exec();
    };

    // The employees paid in the year, by slot.
    if (auto f = loadYearFigures(place(), m_year))
        *m_figures = std::move(*f);
    else
        m_message->setText(QString::fromStdString(f.message()));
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

bool TfmDeclaration::unsaved() const
{
    if (m_shown < 0)
        return false;
    const std::string now = fieldsText();
    return now.empty() || now != m_shownText;
}

bool TfmDeclaration::leaveShown()
{
    if (!unsaved())
        return true;
    switch (askUnsaved ? askUnsaved() : QMessageBox::Cancel) {
    case QMessageBox::Save:
        return save();
    case QMessageBox::Discard:
        return true;
    default:
        return false;
    }
}

void TfmDeclaration::reject()
{
    if (leaveShown())
        QDialog::reject();
}

void TfmDeclaration::showEmployee(int index)
{
    if (index != m_shown && m_shown >= 0 && !leaveShown()) {
        // Stay with the employee whose changes are kept.
        const QSignalBlocker quiet(m_employee);
        m_employee->setCurrentIndex(m_shown);
        return;
    }
    m_message->clear();
    m_result->clear();
    if (index < 0 || index >= static_cast<int>(m_figures->employees.size()))
        return;
    const yearend::EmployeeFigures &e = m_figures->employees[static_cast<std::size_t>(index)];
    auto state = readDeclaration(place(), m_year, e.UniqueKey);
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
    m_shown = index;
    m_shownText = fieldsText();
    showMyNoConflict();
}

void TfmDeclaration::showMyNoConflict()
{
    const int index = m_shown;
    if (index < 0 || index >= static_cast<int>(m_figures->employees.size()))
        return;
    const yearend::EmployeeFigures &e = m_figures->employees[static_cast<std::size_t>(index)];
    if (m_loaded->MyNo && e.MyNo && *m_loaded->MyNo != *e.MyNo)
        m_message->setText(QString::fromStdString(yearend::myNoConflictWarning(e.Simei, e.slot)) +
                           QStringLiteral("。どちらかを直して同じ番号にしてください。"));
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

void TfmDeclaration::setProgramDir(std::string dir)
{
    m_progDir = std::move(dir);
    m_rules.reset();
    m_rulesTried = false;
    refreshAges();
}

CompanyPlace TfmDeclaration::place() const
{
    return CompanyPlace{m_progDir, m_baseDir, m_baseDir + "tables", {}, m_dataDir, localToday};
}

const yearend::Rules *TfmDeclaration::rules() const
{
    if (!m_rulesTried && !m_progDir.empty()) {
        m_rulesTried = true;
        auto loaded = loadYearEndRules(place(), m_year);
        if (loaded)
            m_rules = std::make_unique<yearend::Rules>(std::move(*loaded));
        else
            m_rulesProblem = QString::fromStdString(loaded.message());
    }
    return m_rules.get();
}

bool TfmDeclaration::save()
{
    const int index = m_shown;
    if (index < 0 || index >= static_cast<int>(m_figures->employees.size()))
        return false;
    auto d = readFields();
    if (!d) {
        m_message->setText(QString::fromStdString(d.message()));
        return false;
    }
    const yearend::EmployeeFigures &e = m_figures->employees[static_cast<std::size_t>(index)];
    if (Status s = saveDeclaration(place(), m_year, e.UniqueKey, *d); !s) {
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
    m_shownText = fieldsText();
    showMyNoConflict();
    m_result->setText(QStringLiteral("保存しました。") + resultLine(e.UniqueKey));
    return true;
}

QString TfmDeclaration::resultLine(const std::string &key) const
{
    auto ws = YearEndWorkspace::open(place(), m_year);
    auto book = ws ? (*ws)->compute(key, false) : Result<yearend::YearEndBook>(ws.status());
    if (!book)
        return QStringLiteral("（年税額を計算できません: %1）").arg(QString::fromStdString(book.message()));
    for (const yearend::EmployeeYearEnd &e : book->employees) {
        if (e.figures.UniqueKey != key)
            continue;
        const yearend::Adjustment &a = e.adjustment;
        if (!a.eligible)
            return QStringLiteral("年末調整の対象外です（%1）。").arg(QString::fromStdString(a.reason));
        auto yen = [](std::int64_t v) { return QString::fromStdString(FmtKingaku(0, static_cast<double>(v))); };
        const QString difference =
            a.difference < 0   ? QStringLiteral("%1円の還付").arg(yen(-a.difference))
            : a.difference > 0 ? QStringLiteral("%1円の徴収").arg(yen(a.difference))
                               : QStringLiteral("なし");
        return QStringLiteral("%1 年調年税額 %2円、過不足 %3。")
            .arg(m_employee->itemText(m_shown), yen(a.annualTax), difference);
    }
    return {};
}

} // namespace orv
