/*
 * Builds the settlement dialog from a run chooser, a method pair and a confirmation box. Each
 * change to the run, the method or the box calls refresh. refresh rebuilds the SettleRequest from
 * the widgets, asks planSettlement for a plan and fills the preview grid and totals from it. The
 * plan kept in m_plan decides whether saving is offered. btSettleClick sends the same request to
 * settle and closes with accept only when it succeeds; faults from either call go to the red
 * message label.
 */
#include "screens/yearend/tfmyearendsettle.h"
#include "reports/model/yearend.h"

#include "core/util/numtext.h"
#include "core/yearend/yearfigures.h"
#include "session/session.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace orv {
namespace {

// Amount text as FmtKingaku gives it, shared by the grid cells and the totals line.
QString yen(std::int64_t v)
{
    return QString::fromStdString(FmtKingaku(0, static_cast<double>(v)));
}

// A right-aligned formatted cell; the table takes it over through setItem.
QTableWidgetItem *amountItem(std::int64_t v)
{
    auto *i = new QTableWidgetItem(yen(v));
    i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return i;
}

} // namespace

TfmYearEndSettle::TfmYearEndSettle(Session &session, int year, QWidget *parent)
    : QDialog(parent), m_session(session), m_year(year)
{
    setObjectName(QStringLiteral("fmYearEndSettle"));
    setWindowTitle(QStringLiteral("過不足の精算（%1・%2年）").arg(QString::fromStdString(reports::yearTitle(year))).arg(year));
    auto *outer = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_run = new QComboBox(this);
    m_run->setObjectName(QStringLiteral("cbRun"));
    // Each item's data is the run's period, which request() reads back to choose the run.
    const std::vector<yearend::Run> runs = savedRunsOfYear(session.dataDir, year);
    for (const yearend::Run &r : runs)
        m_run->addItem(QString::fromStdString(yearend::runLabel(r.fileYear, r.period, r.payDate)),
                       r.period);
    // The last pay of the year: the December salary or the winter bonus, whichever is paid last.
    if (!runs.empty())
        m_run->setCurrentIndex(m_run->count() - 1);
    // Outside any run, paid in cash (also what settles again after the run was closed).
    m_run->addItem(QStringLiteral("別途精算（給与・賞与の外で精算）"), 0);
    // With no saved runs, 別途精算 is the combo's only item and so is current, making the first plan a
    // separate settlement.
    form->addRow(QStringLiteral("精算する支給(&R)"), m_run);
    auto *methods = new QHBoxLayout;
    m_normal = new QRadioButton(QString::fromUtf8(kSettleMethodNormal) + QStringLiteral("(&N)"), this);
    m_normal->setObjectName(QStringLiteral("rbNormal"));
    m_normal->setToolTip(QStringLiteral("この支給の所得税を通常どおり計算し、過不足額をその横で精算します"));
    m_omit = new QRadioButton(QString::fromUtf8(kSettleMethodOmit) + QStringLiteral("(&O)"), this);
    m_omit->setObjectName(QStringLiteral("rbOmit"));
    m_omit->setToolTip(QStringLiteral("この支給の所得税を計算せず、年間の過不足額をまとめて精算します"));
    // The group keeps the radios exclusive; only m_omit's toggled is connected, which is enough
    // because switching either button toggles m_omit.
    auto *group = new QButtonGroup(this);
    group->addButton(m_normal);
    group->addButton(m_omit);
    // Checked before any connection exists, so this triggers no refresh; the constructor calls
    // refresh once at its end.
    m_normal->setChecked(true);
    methods->addWidget(m_normal);
    methods->addWidget(m_omit);
    methods->addStretch(1);
    form->addRow(QStringLiteral("税額計算"), methods);
    // Someone missing from the later salary runs without a leaving date is settled only when the
    // clerk says they are still employed (else the leaving date is entered in the run).
    m_confirmEmployed = new QCheckBox(
        QStringLiteral("退職日が未入力で後の給与に含まれていない社員を在職中として精算する(&C)"), this);
    m_confirmEmployed->setObjectName(QStringLiteral("ckConfirmEmployed"));
    form->addRow(QString(), m_confirmEmployed);
    outer->addLayout(form);

    // Column 2 is the difference, columns 3–4 the run's tax and net pay (blank for 別途精算), and
    // column 5 the outcome or the reason an employee is not settled.
    m_grid = new QTableWidget(0, 6, this);
    m_grid->setObjectName(QStringLiteral("grPreview"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("番号"), QStringLiteral("氏名"),
                                       QStringLiteral("過不足額"), QStringLiteral("この支給の所得税"),
                                       QStringLiteral("差引支給額"), QStringLiteral("精算")});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    outer->addWidget(m_grid, 1);
    m_totals = new QLabel(this);
    m_totals->setObjectName(QStringLiteral("lbTotals"));
    m_totals->setWordWrap(true);
    outer->addWidget(m_totals);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("lbMessage"));
    m_message->setWordWrap(true);
    m_message->setStyleSheet(QStringLiteral("color: #b00000"));
    outer->addWidget(m_message);

    auto *buttons = new QHBoxLayout;
    m_settle = new QPushButton(QStringLiteral("精算して保存(&S)"), this);
    m_settle->setObjectName(QStringLiteral("btSettle"));
    auto *cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    cancel->setObjectName(QStringLiteral("btCancel"));
    buttons->addStretch(1);
    buttons->addWidget(m_settle);
    buttons->addWidget(cancel);
    outer->addLayout(buttons);
    // Connected only after every widget exists, because refresh reads all of them.
    connect(m_run, &QComboBox::currentIndexChanged, this, &TfmYearEndSettle::refresh);
    connect(m_omit, &QRadioButton::toggled, this, &TfmYearEndSettle::refresh);
    connect(m_confirmEmployed, &QCheckBox::toggled, this, &TfmYearEndSettle::refresh);
    connect(m_settle, &QPushButton::clicked, this, &TfmYearEndSettle::btSettleClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(760, 420);
    refresh();
}

SettleRequest TfmYearEndSettle::request() const
{
    SettleRequest r;
    r.year = m_year;
    // Period 0 marks 別途精算. Choosing it gives separate true and omit false even if the omit radio
    // is still checked, since the disabled radios keep their state.
    r.period = m_run->currentData().toInt();
    r.separate = r.period == 0;
    r.omit = !r.separate && m_omit->isChecked();
    r.confirmMissing = m_confirmEmployed->isChecked();
    return r;
}

void TfmYearEndSettle::showFault(const SettleFault &f)
{
    QString text = QString::fromStdString(f.text());
    // A closed run: the two ways to settle still.
    if (f.text() == kSettleClosedRefused)
        text += QStringLiteral("\n精算するには、「精算する支給」で「別途精算」を選ぶか、メイン画面の"
                               "「データ」→「締め」でこの支給の締めを外してください。");
    m_message->setText(text);
}

void TfmYearEndSettle::refresh()
{
    // Cleared and disabled first, so a failed plan leaves no stale rows, totals or enabled save
    // button.
    m_plan.reset();
    m_grid->setRowCount(0);
    m_totals->clear();
    m_message->clear();
    m_settle->setEnabled(false);
    const SettleRequest req = request();
    // The method means nothing outside a run, and request() ignores it there.
    m_normal->setEnabled(!req.separate);
    m_omit->setEnabled(!req.separate);
    SettleResult r = planSettlement(m_session, req);
    // On failure m_plan stays empty, which makes btSettleClick do nothing.
    if (!r) {
        showFault(r.fault);
        return;
    }
    m_plan = std::move(*r.plan);
    for (const SettleLine &l : m_plan->employees) {
        const int row = m_grid->rowCount();
        m_grid->insertRow(row);
        // The number goes through amountItem as well, so it is formatted and right-aligned like
        // the amounts.
        m_grid->setItem(row, 0, amountItem(l.slot));
        m_grid->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(l.Simei)));
        // The difference's sign picks the outcome: -3,000 shows 還付, 5,000 shows 徴収, and 0 shows
        // 過不足なし.
        if (l.settled) {
            m_grid->setItem(row, 2, amountItem(l.difference));
            m_grid->setItem(row, 3, req.separate ? new QTableWidgetItem : amountItem(l.runTax));
            m_grid->setItem(row, 4, req.separate ? new QTableWidgetItem : amountItem(l.netPay));
            m_grid->setItem(row, 5, new QTableWidgetItem(
                                        l.difference < 0   ? QStringLiteral("還付")
                                        : l.difference > 0 ? QStringLiteral("徴収")
                                                           : QStringLiteral("過不足なし")));
        } else {
            // Blank items keep all columns filled, and the reason shows in red in column 5.
            for (int c = 2; c <= 4; ++c)
                m_grid->setItem(row, c, new QTableWidgetItem);
            auto *why = new QTableWidgetItem(QStringLiteral("精算しない: ") +
                                             QString::fromStdString(l.reason));
            why->setForeground(QColor(0xb0, 0, 0));
            m_grid->setItem(row, 5, why);
        }
    }
    m_grid->resizeColumnsToContents();
    // Count, refunds and shortfalls, then a cash note for 別途精算 or the run's total tax, and a
    // second line when the plan places 年調過不足 in a free deduction slot.
    m_totals->setText(QStringLiteral("精算する社員 %1人: 還付 %2円、徴収 %3円%4%5")
                          .arg(m_plan->settledCount())
                          .arg(yen(m_plan->refunds))
                          .arg(yen(m_plan->shortfalls))
                          .arg(req.separate ? QStringLiteral("（現金で精算）")
                                            : QStringLiteral("（この支給の所得税 合計 %1円）")
                                                  .arg(yen(m_plan->runTaxWithheld)))
                          .arg(m_plan->listPlaced
                                   ? QStringLiteral("\n控除項目の空きに「年調過不足」を追加します。")
                                   : QString()));
    // Saving is allowed when someone is settled or the plan's dropped list is non-empty.
    m_settle->setEnabled(m_plan->settledCount() > 0 || !m_plan->dropped.empty());
}

void TfmYearEndSettle::btSettleClick()
{
    // No plan means the last refresh failed, so there is nothing to save.
    if (!m_plan)
        return;
    // A fresh request from the widgets, matching the shown plan because every widget change
    // re-runs refresh.
    SettleResult r = settle(m_session, request());
    if (!r) {
        showFault(r.fault);
        return;
    }
    // Accepted only on success, so the caller can tell a saved settlement from a cancel by the
    // dialog result.
    accept();
}

} // namespace orv
