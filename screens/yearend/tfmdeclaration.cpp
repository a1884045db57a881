/*
 * A dialog for editing one employee's year-end declaration for a year, over two tabs. The
 * constructor builds every input and files it by a string key in m_fields, m_checks or m_choices;
 * the relatives are rows of a table instead. showEmployee reads the stored declaration into
 * m_loaded, fill copies it into the widgets, and a text snapshot of the widgets is kept so unsaved
 * changes can be detected. readFields rebuilds a Declaration from a copy of m_loaded plus the
 * widgets and validates it. save writes it and shows the recomputed year tax, while refreshAges
 * keeps the age and category columns current using rules loaded lazily.
 */
#include "screens/yearend/tfmdeclaration.h"
#include "reports/model/yearend.h"

#include "core/records/validate.h"
#include "core/yearend/adjustment.h"
#include "core/yearend/declaration.h"
#include "core/yearend/declarationcheck.h"
#include "core/yearend/slip.h"
#include "core/yearend/yearfigures.h"
#include "core/util/numtext.h"
#include "core/yearend/rules.h"
#include "platform/locations.h"
#include "screens/masters/eradate.h"
#include "platform/singleinstance.h"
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

#include <cstdio>
#include <tuple>

namespace orv {
namespace {

// Relatives' columns.
enum Col {
    // These values are the table's column indexes. The header labels and the widths array in the
    // constructor follow this order, and CCount sizes both.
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

// A year of 0 marks an unset date and gives an empty string, so a blank field round-trips to a
// default Date.
QString dateText(const Date &d)
{
    if (!d.year)
        return {};
    return QString::asprintf("%04d-%02d-%02d", d.year, d.month, d.day);
}

// A date as typed: "YYYY-MM-DD", or as people write it in their era or the Gregorian calendar
// ("R8.1.1", "令和8年1月1日", "S55.4.15", "2026/1/1"); nullopt when it is not one.
std::optional<Date> parseDate(const QString &text)
{
    Date d;
    char tail = 0;
    // Non-Latin characters become '?' here, so era forms such as "令和8年1月1日" cannot match the ISO
    // pattern and reach parseEraDate with the original text.
    const QByteArray b = text.trimmed().toLatin1();
    // The count is 3 only when nothing follows the day, because any trailing character fills tail
    // and makes it 4. %2d also takes single digits, so "2026-1-5" is accepted as 2026-01-05.
    if (std::sscanf(b.constData(), "%4d-%2d-%2d%c", &d.year, &d.month, &d.day, &tail) == 3 &&
        isValidDate(d))
        return d;
    return parseEraDate(text);
}

// Appended to every date error message so the user sees which forms are accepted.
constexpr const char kDateExample[] = "（例：1960-01-02、S35.1.2、昭和35年1月2日）";

// A date field left: what was typed shown back as "YYYY-MM-DD" when it is a date.
void showDateBack(QLineEdit *e)
{
    // The field is rewritten only when the text parses and is not already canonical. Text that is
    // not a date stays as typed, so it can be corrected.
    if (const auto d = parseDate(e->text()); d && e->text() != dateText(*d))
        e->setText(dateText(*d));
}

// The item order is the index that fill and readFields cast to and from yearend::Disability.
QComboBox *disabilityBox(QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->addItems({QStringLiteral("なし"), QStringLiteral("一般の障害者"), QStringLiteral("特別障害者")});
    return c;
}

// 個人番号 as typed (blanks and hyphens between the groups allowed): empty gives none. Checked
// with the rest of the declaration by yearend::checkDeclaration.
std::optional<std::string> readMyNo(const QString &typed)
{
    QString t = typed.trimmed();
    // Ordinary spaces, ideographic spaces (U+3000) and hyphens are removed wherever they appear,
    // so "1234 5678-9012" gives "123456789012". The digit count is not checked here.
    t.remove(QLatin1Char(' ')).remove(QChar(0x3000)).remove(QLatin1Char('-'));
    if (t.isEmpty())
        return std::nullopt;
    return t.toStdString();
}

QComboBox *reasonBox(QWidget *parent)
{
    auto *c = new QComboBox(parent);
    // The leading empty item is index 0, the reason for someone who needs none. The rest follow
    // the yearend::NonresidentReason order that rowPerson casts to.
    c->addItems({QString(), QStringLiteral("留学"), QStringLiteral("障害者"), QStringLiteral("送金")});
    c->setToolTip(QStringLiteral("国外に住む30歳以上70歳未満の親族が扶養控除の対象になる理由（留学・障害者・"
                                 "生活費又は教育費の年38万円以上の送金）"));
    return c;
}

// The row is 0-based and the key is 1-based: housingKey(1, "Kind") gives "Housing2.Kind".
QString housingKey(int row, const char *what)
{
    return QStringLiteral("Housing%1.%2").arg(row + 1).arg(QLatin1String(what));
}

QString ageText(const std::optional<Date> &birth, int year)
{
    if (!birth)
        return {};
    // The age comes from yearend::ageAtYearEnd for the year, so the label always names 31 December
    // of that year.
    return QStringLiteral("%1歳（%2年12月31日）").arg(yearend::ageAtYearEnd(*birth, year)).arg(year);
}

} // namespace

// Both owned objects are created here, so the rest of the class dereferences m_figures and
// m_loaded without a null check, even when nothing was loaded.
TfmDeclaration::TfmDeclaration(std::string dataDir, std::string baseDir, int year, QWidget *parent)
    : QDialog(parent), m_dataDir(std::move(dataDir)), m_baseDir(std::move(baseDir)), m_year(year),
      m_figures(std::make_unique<yearend::YearFigures>()),
      m_loaded(std::make_unique<yearend::Declaration>())
{
    setObjectName(QStringLiteral("fmDeclaration"));
    setWindowTitle(QStringLiteral("年末調整の申告内容"));
    auto *outer = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    // The year's title from reports::yearTitle, then the Gregorian year, then the employee picker.
    top->addWidget(new QLabel(QStringLiteral("%1（%2年）　社員").arg(QString::fromStdString(reports::yearTitle(year))).arg(year), this));
    m_employee = new QComboBox(this);
    m_employee->setObjectName(QStringLiteral("cbEmployee"));
    m_employee->setMinimumWidth(220);
    top->addWidget(m_employee);
    m_state = new QLabel(this);
    m_state->setObjectName(QStringLiteral("lbState"));
    // The state label takes the leftover width so that long status texts fit beside the picker.
    top->addWidget(m_state, 1);
    outer->addLayout(top);

    // Two pages: what the adjustment reads, and the housing credit with the loans behind it.
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("tabPages"));
    outer->addWidget(m_pages, 1);
    // The first page scrolls because the four group boxes and the relatives table are taller than
    // the default window.
    auto *scroll = new QScrollArea(m_pages);
    scroll->setWidgetResizable(true);
    auto *body = new QWidget;
    auto *grid = new QGridLayout(body);
    scroll->setWidget(body);
    m_pages->addTab(scroll, QStringLiteral("申告内容"));

    // 本人 and the previous employer.
    auto *self = new QGroupBox(QStringLiteral("本人"), body);
    auto *sf = new QFormLayout(self);
    // amountField both creates the edit and registers it under its key. The form row reparents it
    // into the group box.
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
    // Keys are Latin-1 and captions UTF-8, so each is converted differently. The same keys are
    // read back with m_checks.at in readFields.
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
    // Only the retirement date gets a placeholder. Because its key is "Previous.Left", the date
    // hook near the end of the constructor applies to it.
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
    // The key exists because the loop just inserted it; operator[] on a missing key would insert
    // and return a null pointer.
    m_fields[QStringLiteral("Previous.Left")]->setMaximumWidth(120);
    grid->addWidget(prev, 0, 1);

    // 配偶者.
    auto *sp = new QGroupBox(QStringLiteral("配偶者"), body);
    auto *spf = new QFormLayout(sp);
    // This box alone decides whether readFields builds a spouse. When it is clear, the spouse
    // fields are ignored and the spouse is dropped.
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
    // The key ends in "Birth", so the editingFinished hook later in the constructor rewrites this
    // field in ISO form.
    m_fields[QStringLiteral("Spouse.Birth")] = spBirth;
    // refreshAges fills this label whenever the spouse's birth date text changes.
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
    // Each entry becomes a labelled amount field keyed for readFields' own table. The
    // NationalPension row sits right under Social because it is a part of that amount.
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
    // The table starts with no rows; addRelative and fill add them.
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
    // Each row registers Housing{n}.Start, Housing{n}.Kind and Housing{n}.Balance with n counting
    // from 1. The Start keys also pick up the date hook.
    for (int h = 0; h < kHousingRows; ++h) {
        hg->addWidget(new QLabel(QStringLiteral("%1回目").arg(h + 1), home), h + 2, 0);
        auto *start = new QLineEdit(home);
        start->setObjectName(housingKey(h, "Start"));
        start->setPlaceholderText(QStringLiteral("2024-03-15 / R6.3.15"));
        start->setMaximumWidth(120);
        m_fields[housingKey(h, "Start")] = start;
        hg->addWidget(start, h + 2, 1);
        // The 区分 number is free text. readFields turns an empty entry into 0 and text that is not
        // an integer into -1.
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

    // Errors from loading, reading or saving appear here in red; the next employee switch or a
    // successful save clears it.
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("lbMessage"));
    m_message->setStyleSheet(QStringLiteral("color: #b00000"));
    m_message->setWordWrap(true);
    outer->addWidget(m_message);
    // After a save this shows the recomputed year tax and the refund or collection.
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
    // Each keystroke in the spouse's birth date updates the spouse age label and the relatives'
    // columns.
    connect(spBirth, &QLineEdit::textChanged, this, &TfmDeclaration::refreshAges);
    // Setting canonical text on a birth cell raises cellChanged again. The second pass parses to
    // the same text and stops. The age and category columns are skipped because refreshAges writes
    // them.
    connect(m_relatives, &QTableWidget::cellChanged, this, [this](int row, int col) {
        // Shown back in the one form; the change this makes comes back here unchanged.
        if (col == CBirth)
            if (QTableWidgetItem *item = m_relatives->item(row, col))
                if (const auto d = parseDate(item->text()); d && item->text() != dateText(*d))
                    item->setText(dateText(*d));
        if (col != CAge && col != CCategory)
            refreshAges();
    });
    // The judging date for relatives depends on this box, so toggling it redraws their categories.
    connect(m_checks[QStringLiteral("Self.Deceased")], &QCheckBox::toggled, this,
            &TfmDeclaration::refreshAges);
    // This must run after every field exists. It matches Spouse.Birth, both Housing Start keys and
    // Previous.Left, while relatives' birth cells are handled through cellChanged instead.
    for (const auto &[key, e] : m_fields)
        if (key.endsWith(QStringLiteral("Birth")) || key.endsWith(QStringLiteral("Start")) ||
            key == QStringLiteral("Previous.Left"))
            connect(e, &QLineEdit::editingFinished, this, [e] { showDateBack(e); });
    resize(960, 760);
    // The rules for the category column are loaded lazily from this directory; setProgramDir can
    // replace it later.
    m_progDir = programDir();
    // leaveShown calls this for the user's choice and treats an empty one as Cancel. It returns
    // the QMessageBox button code.
    askUnsaved = [this] {
        // The message names the employee still shown (m_shown), not the one just picked in the
        // combo box.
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
    // The signal is connected after the items are added so that filling the combo box does not
    // trigger a load; the first employee is then shown explicitly.
    connect(m_employee, &QComboBox::currentIndexChanged, this, &TfmDeclaration::showEmployee);
    if (!m_figures->employees.empty())
        showEmployee(0);
}

TfmDeclaration::~TfmDeclaration() = default;

// The edit is parented to the dialog until a layout takes it, and it is registered so that fill,
// readFields and field() find it by key.
QLineEdit *TfmDeclaration::amountField(const QString &key)
{
    auto *e = new QLineEdit(this);
    e->setObjectName(key);
    e->setAlignment(Qt::AlignRight);
    e->setMaximumWidth(160);
    m_fields[key] = e;
    return e;
}

// field(), check() and choice() return null for an unknown key, where operator[] on the maps would
// insert one.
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

// A failed readFields gives an empty string. unsaved relies on that.
std::string TfmDeclaration::fieldsText() const
{
    auto d = readFields();
    return d ? declarationText(*d) : std::string();
}

// Before any employee is shown there is nothing to lose. Fields that do not read count as changed,
// so a half-typed bad date still prompts the user.
bool TfmDeclaration::unsaved() const
{
    if (m_shown < 0)
        return false;
    const std::string now = fieldsText();
    // Both sides are text rendered from the widgets, so an unchanged form compares equal even
    // where fill normalised the stored values.
    return now.empty() || now != m_shownText;
}

// Returns whether the caller may move on. Save counts only if save() succeeds, so a declaration
// that fails its checks keeps the user on the same employee.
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

// Escape and the 閉じる button both come here, so the dialog closes only after unsaved changes are
// saved or discarded.
void TfmDeclaration::reject()
{
    if (leaveShown())
        QDialog::reject();
}

// A different employee is loaded only after leaveShown agrees.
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
    // An index outside the figures leaves the previous contents and m_shown as they were.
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
    // The snapshot is taken after fill and after m_shown is set, so it is the loaded declaration
    // as the widgets show it. Taking it earlier would make any employee look changed.
    fill(*m_loaded);
    setState();
    m_shown = index;
    m_shownText = fieldsText();
    // This runs last because m_message was cleared above and the warning must survive.
    showMyNoConflict();
}

// A warning is given only when both the declaration and the employee record carry a 個人番号 and the
// two differ; a missing number on either side says nothing.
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

// The order of priority is confirmed, then a draft carried from the previous year, then nothing
// entered. m_stored does not affect the text.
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
    // Every amount is shown as a number, 0 included, and readFields reads an empty field as 0, so
    // both forms mean the same.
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
    m_choices[QStringLiteral("Self.Disability")]->setCurrentIndex(static_cast<int>(d.Self.disability));
    m_choices[QStringLiteral("Self.Widow")]->setCurrentIndex(static_cast<int>(d.Self.widow));
    m_checks[QStringLiteral("Self.Student")]->setChecked(d.Self.Student);
    m_checks[QStringLiteral("Self.Foreigner")]->setChecked(d.Self.Foreigner);
    m_checks[QStringLiteral("Self.Deceased")]->setChecked(d.Self.Deceased);
    m_checks[QStringLiteral("Self.Disaster")]->setChecked(d.Self.Disaster);
    m_fields[QStringLiteral("MyNo")]->setText(
        QString::fromStdString(d.MyNo.value_or(std::string())));
    // NationalPension is filled separately but the same way; it is a part of Social, not added to
    // it.
    amount("Insurance.NationalPension", d.insurance.NationalPension);
    // Rows past the loans in the declaration get a default HousingLoan. Balance is left blank only
    // for such a missing loan, so a real loan with a 0 balance shows "0", while a Kind of 0 shows
    // blank.
    for (int h = 0; h < kHousingRows; ++h) {
        const bool has = h < static_cast<int>(d.Housing.size());
        const yearend::HousingLoan loan =
            has ? d.Housing[static_cast<std::size_t>(h)] : yearend::HousingLoan{};
        m_fields[housingKey(h, "Start")]->setText(dateText(loan.Start));
        m_fields[housingKey(h, "Kind")]->setText(loan.Kind ? QString::number(loan.Kind)
                                                           : QString());
        m_fields[housingKey(h, "Balance")]->setText(has ? QString::number(loan.Balance)
                                                        : QString());
    }

    // With no spouse the fields are filled from a default Person, which clears the previous
    // employee's spouse text.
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

    // The blocker keeps cellChanged and refreshAges quiet while rows are rebuilt; refreshAges runs
    // once at the end.
    const QSignalBlocker block(m_relatives);
    m_relatives->setRowCount(0);
    for (std::size_t i = 0; i < d.Relatives.size(); ++i) {
        const yearend::Person &p = d.Relatives[i];
        // addRelative creates every item and cell widget of the row, so the item() and
        // cellWidget() calls below are non-null.
        addRelative();
        const int r = m_relatives->rowCount() - 1;
        m_relatives->item(r, CName)->setText(QString::fromStdString(p.Name));
        // i indexes the declaration being filled, which is always *m_loaded, so rowPerson can
        // fetch this person later.
        m_relatives->item(r, CName)->setData(kLoadedRole, static_cast<int>(i));
        m_relatives->item(r, CKana)->setText(QString::fromStdString(p.Kana));
        m_relatives->item(r, CMyNo)->setText(
            QString::fromStdString(p.MyNo.value_or(std::string())));
        m_relatives->item(r, CBirth)->setText(dateText(p.Birth));
        m_relatives->item(r, CIncome)->setText(QString::number(p.Income));
        qobject_cast<QComboBox *>(m_relatives->cellWidget(r, CDisability))
            ->setCurrentIndex(static_cast<int>(p.disability));
        m_relatives->item(r, CTogether)->setCheckState(p.Together ? Qt::Checked : Qt::Unchecked);
        m_relatives->item(r, CLineal)->setCheckState(p.Lineal ? Qt::Checked : Qt::Unchecked);
        m_relatives->item(r, CNonresident)->setCheckState(p.Nonresident ? Qt::Checked : Qt::Unchecked);
        qobject_cast<QComboBox *>(m_relatives->cellWidget(r, CReason))
            ->setCurrentIndex(static_cast<int>(p.nonresidentReason));
        // A remittance of 0 is shown blank, and rowPerson reads blank back as 0.
        m_relatives->item(r, CRemittance)->setText(p.Remittance ? QString::number(p.Remittance) : QString());
    }
    refreshAges();
}

// The blocker stops the new items from raising cellChanged one by one. Every column gets an item
// or a cell widget, which rowPerson and refreshAges depend on.
void TfmDeclaration::addRelative()
{
    const QSignalBlocker block(m_relatives);
    const int r = m_relatives->rowCount();
    m_relatives->insertRow(r);
    // Income starts at "0" so that a fresh row reads as a valid amount.
    for (int c : {CName, CKana, CBirth, CIncome, CRemittance, CMyNo})
        m_relatives->setItem(r, c, new QTableWidgetItem(c == CIncome ? QStringLiteral("0") : QString()));
    m_relatives->item(r, CName)->setData(kLoadedRole, -1); // a new person: nothing kept
    for (int c : {CAge, CCategory}) {
        auto *shown = new QTableWidgetItem;
        // Age and category are enabled but neither editable nor selectable, since refreshAges owns
        // their text.
        shown->setFlags(Qt::ItemIsEnabled);
        m_relatives->setItem(r, c, shown);
    }
    for (int c : {CDisability, CReason}) {
        QComboBox *box = c == CDisability ? disabilityBox(m_relatives) : reasonBox(m_relatives);
        m_relatives->setCellWidget(r, c, box);
        // A change of disability or reason can change the category, so each box redraws the
        // columns.
        connect(box, &QComboBox::currentIndexChanged, this, &TfmDeclaration::refreshAges);
    }
    for (int c : {CTogether, CLineal, CNonresident}) {
        auto *item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        m_relatives->setItem(r, c, item);
    }
}

void TfmDeclaration::removeRelative()
{
    // Rows below keep their loaded index, so they still map to their own people in m_loaded.
    const int r = m_relatives->currentRow();
    if (r >= 0)
        m_relatives->removeRow(r);
}

// The cached rules came from the old directory; clearing the cache and the tried flag makes the
// next rules() call reload them. The columns are then redrawn.
void TfmDeclaration::setProgramDir(std::string dir)
{
    m_progDir = std::move(dir);
    m_rules.reset();
    m_rulesTried = false;
    refreshAges();
}

CompanyPlace TfmDeclaration::place() const
{
    // The tables path is m_baseDir with "tables" appended and no separator, so m_baseDir must end
    // in one; for example "/co/" gives "/co/tables".
    return CompanyPlace{m_progDir, m_baseDir, m_baseDir + "tables", {}, m_dataDir, localToday};
}

// The load is tried at most once per program directory. A failure is remembered in m_rulesProblem
// and returns null until setProgramDir resets the flag. An empty directory gives null without
// trying.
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

// The spouse label and every relative's age and category are recomputed from the current widgets,
// not from m_loaded.
void TfmDeclaration::refreshAges()
{
    m_spouseAge->setText(ageText(parseDate(m_fields[QStringLiteral("Spouse.Birth")]->text()), m_year));
    // Relatives are judged on 31 December, or on the day of death of an employee who died.
    Date day{m_year, 12, 31};
    if (m_shown >= 0 && m_shown < static_cast<int>(m_figures->employees.size())) {
        const yearend::EmployeeFigures &e = m_figures->employees[static_cast<std::size_t>(m_shown)];
        // The judging date comes from yearend::judgingDate given the Deceased box and the
        // retirement date, or a default Date for an employee not retired.
        day = yearend::judgingDate(m_year, m_checks.at(QStringLiteral("Self.Deceased"))->isChecked(),
                                   e.retired ? e.retiredOn : Date{});
    }
    // Blocked so that writing the age and category cells does not raise cellChanged and call back
    // in here.
    const QSignalBlocker block(m_relatives);
    for (int r = 0; r < m_relatives->rowCount(); ++r) {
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
        // With rules loaded the tooltip repeats the category; without them it explains why the
        // rules could not be loaded.
        category->setToolTip(rs ? category->text() : m_rulesProblem);
    }
}

// Reads one table row into a Person, or returns the first error found in its birth date, income or
// remittance.
Result<yearend::Person> TfmDeclaration::rowPerson(int r) const
{
    // The person this row was loaded from keeps what the window does not show, wherever rows
    // above it were removed; a row added here starts empty.
    const int loaded = m_relatives->item(r, CName)->data(kLoadedRole).toInt();
    // An index outside m_loaded->Relatives, including -1 for an added row, starts from a default
    // Person.
    yearend::Person p = loaded >= 0 && loaded < static_cast<int>(m_loaded->Relatives.size())
                            ? m_loaded->Relatives[static_cast<std::size_t>(loaded)]
                            : yearend::Person{};
    const QString row = QStringLiteral("親族の%1行目").arg(r + 1);
    p.Name = m_relatives->item(r, CName)->text().trimmed().toStdString();
    p.Kana = m_relatives->item(r, CKana)->text().trimmed().toStdString();
    // An empty cell gives no 個人番号 rather than an empty one.
    p.MyNo = readMyNo(m_relatives->item(r, CMyNo)->text());
    auto birth = parseDate(m_relatives->item(r, CBirth)->text());
    if (!birth)
        return Status::error(
            (row + QStringLiteral("の生年月日を正しく入力してください。")).toStdString() + kDateExample);
    p.Birth = *birth;
    // Commas are stripped, so "1,200,000" reads as 1200000, and an empty cell counts as 0.
    const QString income = m_relatives->item(r, CIncome)->text().trimmed().remove(QLatin1Char(','));
    bool ok = false;
    const qlonglong v = income.isEmpty() ? 0 : income.toLongLong(&ok);
    // ok is only consulted for non-empty text, because toLongLong is not called on empty text.
    if ((!income.isEmpty() && !ok) || v < 0)
        return Status::error(
            (row + QStringLiteral("の所得の見積額は0以上の数字で入力してください。")).toStdString());
    p.Income = v;
    // The combo box index is cast straight to the enum, so the box's item order defines the
    // mapping.
    p.disability = static_cast<yearend::Disability>(
        qobject_cast<QComboBox *>(m_relatives->cellWidget(r, CDisability))->currentIndex());
    p.Together = m_relatives->item(r, CTogether)->checkState() == Qt::Checked;
    p.Lineal = m_relatives->item(r, CLineal)->checkState() == Qt::Checked;
    p.Nonresident = m_relatives->item(r, CNonresident)->checkState() == Qt::Checked;
    p.nonresidentReason = static_cast<yearend::NonresidentReason>(
        qobject_cast<QComboBox *>(m_relatives->cellWidget(r, CReason))->currentIndex());
    const QString remit = m_relatives->item(r, CRemittance)->text().trimmed().remove(QLatin1Char(','));
    // ok is reused from the income parse; an empty remittance never reads it, and a non-empty one
    // overwrites it.
    const qlonglong rv = remit.isEmpty() ? 0 : remit.toLongLong(&ok);
    if ((!remit.isEmpty() && !ok) || rv < 0)
        return Status::error(
            (row + QStringLiteral("の送金額は0以上の数字で入力してください。")).toStdString());
    p.Remittance = rv;
    return p;
}

// Returns the first error found in field order, or the validated declaration.
Result<yearend::Declaration> TfmDeclaration::readFields() const
{
    yearend::Declaration d = *m_loaded; // what is not shown stays as it was
    // Anything saved from this window counts as confirmed, so a carried draft becomes final once
    // saved.
    d.Confirmed = true;
    // Shared by every amount field: " 12,000 " gives 12000, empty gives 0, "abc" gives the 数字
    // error and "-5" gives the マイナス error.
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
    // Each entry points into d, so the loop writes the values in place, and the labels name the
    // field in the error text.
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
    // An empty date clears Previous.Left; other text must parse, or reading stops.
    if (const QString left = m_fields.at(QStringLiteral("Previous.Left"))->text().trimmed();
        left.isEmpty()) {
        d.Previous.Left.reset();
    } else if (auto date = parseDate(left)) {
        d.Previous.Left = *date;
    } else {
        return Status::error("前職の退職年月日を正しく入力してください。" + std::string(kDateExample));
    }

    if (m_checks.at(QStringLiteral("Spouse"))->isChecked()) {
        // Starting from the existing spouse keeps the fields this window does not show.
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

    // Relatives are rebuilt in table order. Deleted rows drop out and added rows join; a blank
    // name is rejected before rowPerson runs.
    std::vector<yearend::Person> relatives;
    for (int r = 0; r < m_relatives->rowCount(); ++r) {
        if (m_relatives->item(r, CName)->text().trimmed().isEmpty())
            return Status::error(
                QStringLiteral("親族の%1行目の氏名を入力してください。").arg(r + 1).toStdString());
        auto p = rowPerson(r);
        if (!p)
            return p.status();
        relatives.push_back(std::move(*p));
    }
    d.Relatives = std::move(relatives);

    // The loans shown; a row with nothing in it is no loan. Loans beyond those shown stay.
    std::vector<yearend::HousingLoan> housing;
    for (int h = 0; h < kHousingRows; ++h) {
        const QString start = m_fields.at(housingKey(h, "Start"))->text().trimmed();
        const QString kind = m_fields.at(housingKey(h, "Kind"))->text().trimmed();
        const QString balance = m_fields.at(housingKey(h, "Balance"))->text().trimmed();
        // A row with all three cells blank is skipped, so if only the second row is filled it
        // becomes the first loan.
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
        // An empty Kind gives 0 and an integer gives itself; text that is not an integer gives -1.
        bool ok = kind.isEmpty();
        const int k = ok ? 0 : kind.toInt(&ok);
        loan.Kind = ok ? k : -1; // checked with the declaration (the list of 区分)
        if (Status st =
                amount(housingKey(h, "Balance"), row + QStringLiteral("の年末残高"), loan.Balance);
            !st)
            return st;
        housing.push_back(loan);
    }
    // Loans past kHousingRows are appended after the shown ones, in their stored order.
    for (std::size_t i = kHousingRows; i < m_loaded->Housing.size(); ++i)
        housing.push_back(m_loaded->Housing[i]);
    d.Housing = std::move(housing);
    // The checks `yearend declare` makes, from the same function.
    if (Status st = declarationSavable(d, m_year); !st)
        return st;
    return d;
}

// Returns whether the declaration was written. leaveShown depends on this to decide whether the
// user may switch employee or close.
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
    // Nothing in the window changes unless the write succeeds; on failure the message shows why
    // and the edits stay.
    if (Status s = saveDeclaration(place(), m_year, e.UniqueKey, *d); !s) {
        m_message->setText(QString::fromStdString(s.message()));
        return false;
    }
    *m_loaded = *d;
    // The rows are now the saved declaration's people, in order.
    for (int r = 0; r < m_relatives->rowCount(); ++r)
        m_relatives->item(r, CName)->setData(kLoadedRole, r);
    // After a save the state reads as confirmed whatever it was before.
    m_stored = m_confirmed = true;
    m_carried = false;
    m_message->clear();
    setState();
    // A fresh snapshot makes unsaved() false until the next edit.
    m_shownText = fieldsText();
    showMyNoConflict();
    m_result->setText(QStringLiteral("保存しました。") + resultLine(e.UniqueKey));
    return true;
}

// The whole year's book is computed and the employee with this key is picked out. A failure gives
// the error in brackets, and an employee not in the book gives an empty string.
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
        // A negative difference is a refund and a positive one is collected, so a difference of
        // -3000 shows as a 還付 of 3000 and 0 shows なし.
        const QString difference =
            a.difference < 0   ? QStringLiteral("%1円の還付").arg(yen(-a.difference))
            : a.difference > 0 ? QStringLiteral("%1円の徴収").arg(yen(a.difference))
                               : QStringLiteral("なし");
        // The line names the employee by the picker's text for m_shown, the one just saved.
        return QStringLiteral("%1 年調年税額 %2円、過不足 %3。")
            .arg(m_employee->itemText(m_shown), yen(a.annualTax), difference);
    }
    return {};
}

} // namespace orv
