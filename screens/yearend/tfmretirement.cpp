/*
 * Computes the tax on one employee's retirement payment, stores it and produces the documents
 * built from it. Selecting an employee runs loadStored, which fills the inputs from that
 * employee's stored payment for the year. Every input change runs recalc. recalc builds a
 * RetirementRequest from the widgets, passes it to computeRetirement and shows each calculation
 * step, the totals or the first error, keeping the result in m_outcome. m_loading stops recalc
 * while loadStored sets the widgets one at a time. Save stores the same request. Print saves first
 * and then writes the employee's slip as PDF. The file and mail buttons open other dialogs for the
 * year of the payment date.
 */
#include "screens/yearend/tfmretirement.h"

#include "core/util/numtext.h"
#include "platform/singleinstance.h"
#include "reports/layout/retirementslip.h"
#include "reports/qt/output.h"
#include "reports/qt/printjob.h"
#include "reports/qt/taxslipmail.h"
#include "screens/yearend/tfmeltaxcheck.h"
#include "screens/yearend/tfmtaxslipmail.h"
#include "session/session.h"
#include "session/retirementslips.h"
#include "session/yearend/workspace.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace orv
{
namespace
{

// Column indexes of the other-payments table. CWhen holds a combo box cell widget rather than an
// item; the other three hold numbers.
enum OtherColumn { CWhen, CAmount, CTax, CYears };

// Appends 円 to FmtKingaku's text for the amount; used for every yen figure on the screen.
QString yen(std::int64_t v)
{
    return QString::fromStdString(FmtKingaku(0, static_cast<double>(v))) + QStringLiteral("円");
}

// Copies the edit's year, month and day into a Date field by field; qdate below does the reverse.
Date dateOf(const QDateEdit *e)
{
    const QDate d = e->date();
    return {d.year(), d.month(), d.day()};
}

QDate qdate(const Date &d)
{
    return QDate(d.year, d.month, d.day);
}

// Shared setup for every date edit: object name, ISO display format, calendar popup and a
// 1950–2100 range.
QDateEdit *dateEdit(QWidget *parent, const char *name)
{
    auto *e = new QDateEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    e->setCalendarPopup(true);
    e->setDateRange(QDate(1950, 1, 1), QDate(2100, 12, 31));
    return e;
}

// Reads a non-negative integer from an other-payments cell. A missing or blank cell counts as 0,
// and commas are removed first, so "1,200,000" gives 1200000. Text that is not a number, or a
// negative value, gives nullopt, and request() reports that row.
std::optional<std::int64_t> cellAmount(const QTableWidget *t, int row, int col)
{
    const QTableWidgetItem *i = t->item(row, col);
    const QString text = i ? i->text().trimmed().remove(QLatin1Char(',')) : QString();
    if (text.isEmpty())
        return std::int64_t{0};
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok);
    if (!ok || v < 0)
        return std::nullopt;
    return v;
}

} // namespace

TfmRetirement::TfmRetirement(Session &session, int year, const std::string &key, QWidget *parent)
    : QDialog(parent), m_session(session), m_year(year)
{
    setObjectName(QStringLiteral("fmRetirement"));
    setWindowTitle(QStringLiteral("退職金の計算"));
    // Taken once from the session and used by every load, compute and save in this dialog.
    m_places = CompanyPlace::of(session);
    // When the year's figures cannot be loaded, m_figures stays empty, the employee list stays
    // empty and every request fails on the missing key.
    if (auto f = loadYearFigures(m_places, year))
        m_figures = std::move(*f);

    auto *outer = new QVBoxLayout(this);
    auto *top = new QFormLayout;
    m_employee = new QComboBox(this);
    m_employee->setObjectName(QStringLiteral("cbEmployee"));
    if (m_figures)
        for (const yearend::EmployeeFigures &e : m_figures->employees)
            m_employee->addItem(QString::fromStdString(e.Simei),
                                QString::fromStdString(e.UniqueKey));
    top->addRow(QStringLiteral("社員(&E)"), m_employee);
    m_paidOn = dateEdit(this, "edPaidOn");
    // Defaults: paid on 31 March of the year, with a service period from 1 April ten years earlier
    // up to that date.
    m_paidOn->setDate(QDate(year, 3, 31));
    top->addRow(QStringLiteral("支払年月日(&D)"), m_paidOn);
    m_amount = new QLineEdit(this);
    m_amount->setObjectName(QStringLiteral("edAmount"));
    m_amount->setAlignment(Qt::AlignRight);
    top->addRow(QStringLiteral("支払金額（円）(&A)"), m_amount);
    outer->addLayout(top);

    auto *decl = new QGroupBox(QStringLiteral("退職所得の受給に関する申告書"), this);
    auto *form = new QFormLayout(decl);
    m_declared = new QCheckBox(QStringLiteral("提出あり(&R)"), decl);
    m_declared->setObjectName(QStringLiteral("ckDeclared"));
    // Checked by default. When unchecked, request() sends no declaration, only the service period.
    m_declared->setChecked(true);
    m_declared->setToolTip(QStringLiteral("提出がないときは支払金額の20.42%を源泉徴収します"));
    form->addRow(m_declared);
    auto *kinds = new QHBoxLayout;
    m_general = new QRadioButton(QStringLiteral("一般(&G)"), decl);
    m_general->setObjectName(QStringLiteral("rbGeneral"));
    m_disability =
        new QRadioButton(QStringLiteral("障害（障害者になったことに直接基因する退職）(&H)"), decl);
    m_disability->setObjectName(QStringLiteral("rbDisability"));
    // The group makes the two kinds mutually exclusive.
    auto *group = new QButtonGroup(this);
    group->addButton(m_general);
    group->addButton(m_disability);
    m_general->setChecked(true);
    kinds->addWidget(m_general);
    kinds->addWidget(m_disability);
    kinds->addStretch(1);
    form->addRow(QStringLiteral("区分"), kinds);
    auto *period = new QHBoxLayout;
    m_from = dateEdit(decl, "edFrom");
    m_to = dateEdit(decl, "edTo");
    m_from->setDate(QDate(year - 10, 4, 1));
    m_to->setDate(QDate(year, 3, 31));
    period->addWidget(m_from);
    period->addWidget(new QLabel(QStringLiteral("〜"), decl));
    period->addWidget(m_to);
    period->addStretch(1);
    // A row of several fields: its caption's key goes to the first of them.
    auto caption = [decl](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, decl);
        l->setBuddy(buddy);
        return l;
    };
    form->addRow(caption(QStringLiteral("勤続期間(&K)"), m_from), period);
    auto *officer = new QHBoxLayout;
    m_officer = new QCheckBox(QStringLiteral("あり"), decl);
    m_officer->setObjectName(QStringLiteral("ckOfficer"));
    m_officerFrom = dateEdit(decl, "edOfficerFrom");
    m_officerTo = dateEdit(decl, "edOfficerTo");
    officer->addWidget(m_officer);
    officer->addWidget(m_officerFrom);
    officer->addWidget(new QLabel(QStringLiteral("〜"), decl));
    officer->addWidget(m_officerTo);
    officer->addStretch(1);
    form->addRow(caption(QStringLiteral("うち特定役員等勤続期間(&Y)"), m_officer), officer);
    m_overlap = new QSpinBox(decl);
    m_overlap->setObjectName(QStringLiteral("spOverlap"));
    m_overlap->setRange(0, 100);
    m_overlap->setSuffix(QStringLiteral(" 年"));
    m_overlap->setToolTip(
        QStringLiteral("前に支払を受けた退職手当等の期間と重なる年数（1年未満の端数は切捨て）"));
    form->addRow(QStringLiteral("重複期間(&O)"), m_overlap);
    // Four columns, in OtherColumn order.
    m_others = new QTableWidget(0, 4, decl);
    m_others->setObjectName(QStringLiteral("grOthers"));
    m_others->setHorizontalHeaderLabels({QStringLiteral("支払の時期"), QStringLiteral("支払金額"),
                                         QStringLiteral("源泉徴収税額"),
                                         QStringLiteral("勤続年数")});
    m_others->verticalHeader()->hide();
    m_others->horizontalHeader()->setStretchLastSection(true);
    m_others->setMaximumHeight(100);
    auto *otherButtons = new QHBoxLayout;
    auto *add = new QPushButton(QStringLiteral("行追加"), decl);
    add->setObjectName(QStringLiteral("btAddOther"));
    auto *del = new QPushButton(QStringLiteral("行削除"), decl);
    del->setObjectName(QStringLiteral("btDelOther"));
    otherButtons->addWidget(add);
    otherButtons->addWidget(del);
    otherButtons->addStretch(1);
    form->addRow(QStringLiteral("他の退職手当等"), m_others);
    form->addRow(QString(), otherButtons);
    outer->addWidget(decl);

    m_steps = new QTableWidget(0, 4, this);
    m_steps->setObjectName(QStringLiteral("grSteps"));
    m_steps->setHorizontalHeaderLabels({QStringLiteral("項目"), QStringLiteral("金額"),
                                        QStringLiteral("計算"), QStringLiteral("入力・端数処理")});
    m_steps->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_steps->verticalHeader()->hide();
    // The item and the amount as wide as they need; the working and its inputs share the rest,
    // wrapped, so that every column stays in the window.
    QHeaderView *stepsHeader = m_steps->horizontalHeader();
    stepsHeader->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    stepsHeader->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    stepsHeader->setSectionResizeMode(2, QHeaderView::Stretch);
    stepsHeader->setSectionResizeMode(3, QHeaderView::Stretch);
    m_steps->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_steps->setWordWrap(true);
    // Wrapped cells change height when a column's width changes, so the row heights are recomputed
    // after every column resize.
    connect(stepsHeader, &QHeaderView::sectionResized, m_steps,
            [this] { m_steps->resizeRowsToContents(); });
    outer->addWidget(m_steps, 1);
    m_result = new QLabel(this);
    m_result->setObjectName(QStringLiteral("lbResult"));
    m_result->setWordWrap(true);
    m_result->setTextInteractionFlags(Qt::TextSelectableByMouse);
    outer->addWidget(m_result);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("lbMessage"));
    m_message->setWordWrap(true);
    m_message->setStyleSheet(QStringLiteral("color: #b00000"));
    outer->addWidget(m_message);

    auto *buttons = new QHBoxLayout;
    m_save = new QPushButton(QStringLiteral("保存(&S)"), this);
    m_save->setObjectName(QStringLiteral("btSave"));
    m_print = new QPushButton(QStringLiteral("源泉徴収票の印刷(&P)..."), this);
    m_print->setObjectName(QStringLiteral("btPrint"));
    m_efile = new QPushButton(QStringLiteral("提出用ファイル(&E)..."), this);
    m_efile->setObjectName(QStringLiteral("btEfile"));
    m_efile->setToolTip(QStringLiteral("支払日の年の退職所得の源泉徴収票（税務署提出用）を提出用ファイルにします"));
    m_mail = new QPushButton(QStringLiteral("メール送信(&M)..."), this);
    m_mail->setObjectName(QStringLiteral("btMail"));
    m_mail->setToolTip(QStringLiteral("支払日の年の退職所得の源泉徴収票を、電子交付に同意した受給者にメールで送ります"));
    auto *close = new QPushButton(QStringLiteral("閉じる"), this);
    close->setObjectName(QStringLiteral("btClose"));
    buttons->addWidget(m_efile);
    buttons->addWidget(m_mail);
    buttons->addStretch(1);
    buttons->addWidget(m_save);
    buttons->addWidget(m_print);
    buttons->addWidget(close);
    outer->addLayout(buttons);

    // Every input runs recalc, so the steps and totals always match the fields shown.
    for (QDateEdit *e : {m_paidOn, m_from, m_to, m_officerFrom, m_officerTo})
        connect(e, &QDateEdit::dateChanged, this, &TfmRetirement::recalc);
    connect(m_amount, &QLineEdit::textChanged, this, &TfmRetirement::recalc);
    for (QCheckBox *c : {m_declared, m_officer})
        connect(c, &QCheckBox::toggled, this, &TfmRetirement::recalc);
    connect(m_disability, &QRadioButton::toggled, this, &TfmRetirement::recalc);
    connect(m_overlap, &QSpinBox::valueChanged, this, &TfmRetirement::recalc);
    connect(m_others, &QTableWidget::cellChanged, this, &TfmRetirement::recalc);
    // A new row starts as 本年 with 0 in each number cell, so it is valid at once. The explicit
    // recalc also covers the combo box, which raises no cellChanged.
    connect(add, &QPushButton::clicked, this, [this] {
        const int r = m_others->rowCount();
        m_others->insertRow(r);
        auto *when = new QComboBox(m_others);
        when->addItems({QStringLiteral("本年"), QStringLiteral("前年以前")});
        connect(when, &QComboBox::currentIndexChanged, this, &TfmRetirement::recalc);
        m_others->setCellWidget(r, CWhen, when);
        for (int c : {CAmount, CTax, CYears})
            m_others->setItem(r, c, new QTableWidgetItem(QStringLiteral("0")));
        recalc();
    });
    // Removes the selected row, if any, and recalculates either way.
    connect(del, &QPushButton::clicked, this, [this] {
        if (m_others->currentRow() >= 0)
            m_others->removeRow(m_others->currentRow());
        recalc();
    });
    // Switching employees replaces the inputs with that employee's stored payment.
    connect(m_employee, &QComboBox::currentIndexChanged, this, &TfmRetirement::loadStored);
    connect(m_save, &QPushButton::clicked, this, &TfmRetirement::save);
    connect(m_print, &QPushButton::clicked, this, &TfmRetirement::print);
    connect(m_efile, &QPushButton::clicked, this, &TfmRetirement::efile);
    connect(m_mail, &QPushButton::clicked, this, &TfmRetirement::mail);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    resize(860, 760);
    if (!m_figures)
        m_message->setText(QStringLiteral("%1年のデータがありません。").arg(year));
    // Selecting the given key fires currentIndexChanged and so runs loadStored. The explicit call
    // below covers a key that is not found, or one whose entry is already current, where no signal
    // fires.
    const int first = m_employee->findData(QString::fromStdString(key));
    if (first >= 0)
        m_employee->setCurrentIndex(first);
    loadStored();
}

std::string TfmRetirement::currentKey() const
{
    return m_employee->currentData().toString().toStdString();
}

// Checks in order: an employee, then the amount, then the declaration's other payments. The first
// failure is returned as the message recalc and save show.
Result<companydb::RetirementRequest> TfmRetirement::request() const
{
    companydb::RetirementRequest r;
    r.Key = currentKey();
    if (r.Key.empty())
        return Status::error("社員を選択してください。");
    r.payment.PaidOn = dateOf(m_paidOn);
    bool ok = false;
    const QString amount = m_amount->text().trimmed().remove(QLatin1Char(','));
    // Unlike the table cells, an empty amount does not convert and is reported as an error rather
    // than read as 0.
    r.payment.Amount = amount.toLongLong(&ok);
    if (!ok || r.payment.Amount < 0)
        return Status::error("支払金額: 0以上の金額を入力してください。");
    // With no declaration, only the service period is sent and the kind, officer, overlap and
    // other-payment inputs are ignored.
    if (!m_declared->isChecked()) {
        // The payer's own record of the service, for the 住民税.
        r.payment.ServiceFrom = dateOf(m_from);
        r.payment.ServiceTo = dateOf(m_to);
        return r;
    }
    retirement::Declaration d;
    d.kind = m_disability->isChecked() ? retirement::Kind::Disability : retirement::Kind::General;
    d.From = dateOf(m_from);
    d.To = dateOf(m_to);
    // The officer period is set only while あり is checked; otherwise both dates stay unset.
    if (m_officer->isChecked()) {
        d.OfficerFrom = dateOf(m_officerFrom);
        d.OfficerTo = dateOf(m_officerTo);
    }
    d.Overlap = m_overlap->value();
    for (int row = 0; row < m_others->rowCount(); ++row) {
        const auto a = cellAmount(m_others, row, CAmount), t = cellAmount(m_others, row, CTax),
                   y = cellAmount(m_others, row, CYears);
        // Years above 100 are rejected. For example, a row with amount "abc" or years "120" stops
        // the request with that row's 1-based number.
        if (!a || !t || !y || *y > 100)
            return Status::error("他の退職手当等 " + std::to_string(row + 1) +
                                 "行目: 金額と年数を数字で入力してください。");
        // The amount, tax and years come from the row; the last two fields are left at 0.
        retirement::OtherPayment o{*a, *t, static_cast<int>(*y), 0, 0};
        // Combo box index 1 (前年以前) files the row under Earlier. Index 0, or a row without a combo
        // box, files it under OtherThisYear.
        const auto *when = qobject_cast<QComboBox *>(m_others->cellWidget(row, CWhen));
        (when && when->currentIndex() == 1 ? d.Earlier : d.OtherThisYear).push_back(o);
    }
    r.payment.declaration = d;
    return r;
}

void TfmRetirement::recalc()
{
    // Skipped while loadStored is setting the inputs, since each setter fires a signal connected
    // here.
    if (m_loading)
        return;
    // The previous outcome, steps and totals are cleared first, so a failing input leaves nothing
    // stale on screen and Save disabled.
    m_outcome.reset();
    m_steps->setRowCount(0);
    m_result->clear();
    // The declaration's own inputs are usable only while the declaration is checked. The officer
    // dates need both that checkbox and あり.
    for (QWidget *w : {static_cast<QWidget *>(m_general), static_cast<QWidget *>(m_disability),
                       static_cast<QWidget *>(m_officer), static_cast<QWidget *>(m_overlap),
                       static_cast<QWidget *>(m_others)})
        w->setEnabled(m_declared->isChecked());
    m_officerFrom->setEnabled(m_declared->isChecked() && m_officer->isChecked());
    m_officerTo->setEnabled(m_declared->isChecked() && m_officer->isChecked());
    auto req = request();
    if (!req) {
        m_message->setText(QString::fromStdString(req.message()));
        m_save->setEnabled(false);
        return;
    }
    // Uses the same NoDeclarationResident choice that save passes, so what is saved matches what
    // is shown.
    auto o =
        computeRetirement(m_places, req->payment, retirement::NoDeclarationResident::Deduction);
    if (!o) {
        m_message->setText(QString::fromStdString(o.error.message));
        m_save->setEnabled(false);
        return;
    }
    m_outcome = std::move(*o.value);
    m_message->clear();
    m_save->setEnabled(true);
    for (const retirement::Step &s : m_outcome->steps) {
        const int row = m_steps->rowCount();
        m_steps->insertRow(row);
        m_steps->setItem(row, 0, new QTableWidgetItem(QString::fromStdString(s.item)));
        // The Years and OfficerYears steps are counts of years and are shown with 年; every other
        // step is shown in yen.
        auto *value = new QTableWidgetItem(s.item == "Years" || s.item == "OfficerYears"
                                               ? QStringLiteral("%1年").arg(s.value)
                                               : yen(s.value));
        value->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_steps->setItem(row, 1, value);
        QString rule = QString::fromStdString(s.rule);
        // When the step used a quick-table band, its range, rate and subtraction are appended. A
        // band without an upper limit shows only its lower bound.
        if (s.band)
            rule +=
                QStringLiteral("［速算表 %1円〜%2: %3%、控除額 %4］")
                    .arg(QString::fromStdString(FmtKingaku(0, static_cast<double>(s.band->from))))
                    .arg(s.band->upto ? QString::fromStdString(
                                            FmtKingaku(0, static_cast<double>(*s.band->upto))) +
                                            QStringLiteral("円")
                                      : QString())
                    .arg(s.band->percent)
                    .arg(yen(s.band->subtract));
        m_steps->setItem(row, 2, new QTableWidgetItem(rule));
        QStringList inputs;
        // Each input is shown as "name value", followed by the step's rounding note, all joined
        // with "; ".
        for (const auto &[name, v] : s.inputs)
            inputs << QString::fromStdString(name + " " + v);
        if (!s.rounding.empty())
            inputs << QString::fromStdString(s.rounding);
        m_steps->setItem(row, 3, new QTableWidgetItem(inputs.join(QStringLiteral("; "))));
    }
    m_steps->resizeRowsToContents();
    const retirement::Outcome &r = *m_outcome;
    m_result->setText(
        QStringLiteral("区分 %1　勤続年数 %2年　退職所得控除額 %3　課税退職所得金額 %4\n"
                       "%5 %6　市町村民税 %7　道府県民税 %8")
            .arg(QString::fromStdString(r.Route))
            .arg(r.Years)
            .arg(yen(r.Deduction))
            .arg(yen(r.Taxable))
            .arg(QString::fromStdString(r.TaxLabel))
            .arg(yen(r.IncomeTax))
            .arg(yen(r.MunicipalTax))
            .arg(yen(r.PrefecturalTax)));
}

// The other-payments table is emptied first. When nothing is stored for the employee, or the load
// fails, the remaining inputs keep their current values.
void TfmRetirement::loadStored()
{
    m_loading = true;
    m_others->setRowCount(0);
    auto stored = storedRetirement(m_places, m_year, currentKey());
    if (stored) {
        if (*stored) {
            {
                const retirement::Payment &p = **stored;
                m_paidOn->setDate(qdate(p.PaidOn));
                m_amount->setText(QString::number(p.Amount));
                // The declaration checkbox follows whether the stored payment has a declaration.
                m_declared->setChecked(p.declaration.has_value());
                if (p.declaration) {
                    const retirement::Declaration &d = *p.declaration;
                    (d.kind == retirement::Kind::Disability ? m_disability : m_general)
                        ->setChecked(true);
                    m_from->setDate(qdate(d.From));
                    m_to->setDate(qdate(d.To));
                    // あり follows whether an officer start is stored; the dates are set only when
                    // both ends are present.
                    m_officer->setChecked(d.OfficerFrom.has_value());
                    if (d.OfficerFrom && d.OfficerTo) {
                        m_officerFrom->setDate(qdate(*d.OfficerFrom));
                        m_officerTo->setDate(qdate(*d.OfficerTo));
                    }
                    m_overlap->setValue(d.Overlap);
                    // Pass 0 adds this year's payments and pass 1 the earlier ones. Each row's
                    // combo box index is set to the pass number, which is the same index request()
                    // reads back.
                    for (int earlier = 0; earlier < 2; ++earlier)
                        for (const retirement::OtherPayment &o :
                             earlier ? d.Earlier : d.OtherThisYear) {
                            const int r = m_others->rowCount();
                            m_others->insertRow(r);
                            auto *when = new QComboBox(m_others);
                            when->addItems({QStringLiteral("本年"), QStringLiteral("前年以前")});
                            when->setCurrentIndex(earlier);
                            connect(when, &QComboBox::currentIndexChanged, this,
                                    &TfmRetirement::recalc);
                            m_others->setCellWidget(r, CWhen, when);
                            m_others->setItem(r, CAmount,
                                              new QTableWidgetItem(QString::number(o.Amount)));
                            m_others->setItem(r, CTax,
                                              new QTableWidgetItem(QString::number(o.Tax)));
                            m_others->setItem(r, CYears,
                                              new QTableWidgetItem(QString::number(o.Years)));
                        }
                } else if (p.ServiceFrom && p.ServiceTo) {
                    m_from->setDate(qdate(*p.ServiceFrom));
                    m_to->setDate(qdate(*p.ServiceTo));
                }
            }
        }
    }
    // The flag is cleared before recalc, so the loaded values are calculated once rather than once
    // per setter.
    m_loading = false;
    recalc();
}

// Validates the same request as recalc and stores it as a document. print uses the returned flag
// to stop when saving fails.
bool TfmRetirement::save()
{
    auto req = request();
    if (!req) {
        m_message->setText(QString::fromStdString(req.message()));
        return false;
    }
    auto saved = saveRetirement(m_places, companydb::requestDocument(*req),
                                retirement::NoDeclarationResident::Deduction);
    if (!saved) {
        m_message->setText(QString::fromStdString(saved.error.message));
        return false;
    }
    m_message->setText(QStringLiteral("保存しました。"));
    // Drops the red style so the success message is not shown as an error.
    m_message->setStyleSheet(QString());
    return true;
}

void TfmRetirement::print()
{
    // The slip shows what is saved: the figures on the screen are saved first.
    if (!save())
        return;
    // The slip's year comes from the payment date, which may differ from the year the dialog was
    // opened with.
    const int year = m_paidOn->date().year();
    std::optional<std::string> recordMyNo;
    // The My Number comes from the year's employee record when one is found; otherwise it stays
    // empty.
    if (m_figures)
        if (const yearend::EmployeeFigures *e = employeeOf(*m_figures, currentKey()))
            recordMyNo = e->MyNo;
    auto slip = retirementSlipFor(m_places, year, currentKey(),
                                  m_employee->currentText().toStdString(), recordMyNo);
    if (!slip) {
        m_message->setText(QString::fromStdString(slip.message()));
        return;
    }
    const QString file = QFileDialog::getSaveFileName(
        this, QStringLiteral("退職所得の源泉徴収票（受給者交付用）"),
        QStringLiteral("退職所得の源泉徴収票_%1.pdf").arg(m_employee->currentText()),
        QStringLiteral("PDF (*.pdf)"));
    if (file.isEmpty())
        return;
    // Builds the employee's copy (RetirementCopy::Employee) of the slip with the session's font.
    reports::Document doc = reports::retirementSlipDocument(m_session.opt.FontName, {slip->slip},
                                                            slip->payer,
                                                            reports::RetirementCopy::Employee);
    doc.title = "退職所得の源泉徴収票";
    if (Status s = reports::writePdf(doc, file.toStdString()); !s)
        m_message->setText(QString::fromStdString(s.message()));
}

void TfmRetirement::efile()
{
    // The payment date's year chooses the file, and the form has no municipality choices, so an
    // empty city list is passed.
    const int year = m_paidOn->date().year();
    TfmEltaxCheck dlg(year, retirementEfileMakerFor(m_session, year), retirementEfileForm(year), {}, this);
    dlg.exec();
}

void TfmRetirement::mail()
{
    // Sends the slips for the year of the payment date through TfmTaxSlipMail, with mailOutput as
    // its output.
    TfmTaxSlipMail dlg(m_session, RetirementSlipsOf{m_paidOn->date().year()}, this, mailOutput);
    dlg.exec();
}

} // namespace orv
