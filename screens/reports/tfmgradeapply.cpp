/*
 * Builds the confirmation dialog for applying new standard monthly remuneration grades to pay
 * periods, reading a GradePlan and never changing it. Each planned change fills a read-only grid
 * row with grades before and after, the premium month and the periods it reaches, while skipped
 * entries go into a second grid that hides when empty. A note appears only when one of those
 * periods is the one the main window has open, and it differs by whether that period has unsaved
 * input. The caller learns the choice from exec(): 反映する accepts, キャンセル rejects, and the widgets
 * stay reachable through the header's accessors and object names.
 */
#include "screens/reports/tfmgradeapply.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace orv {
namespace {

// A grid with one column per heading and no rows; it cannot be edited, selected or focused, so it
// only displays, and its last column stretches to the dialog's width.
QTableWidget *makeGrid(QWidget *parent, const char *name, const QStringList &heads)
{
    auto *g = new QTableWidget(0, static_cast<int>(heads.size()), parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setHorizontalHeaderLabels(heads);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionMode(QAbstractItemView::NoSelection);
    g->setFocusPolicy(Qt::NoFocus);
    g->verticalHeader()->setVisible(false);
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

// Appends a row after the current last one; only the first cell, the number column in both grids,
// is right-aligned.
void addRow(QTableWidget *g, const QStringList &cells)
{
    const int r = g->rowCount();
    g->insertRow(r);
    for (int c = 0; c < cells.size(); ++c) {
        auto *item = new QTableWidgetItem(cells[c]);
        if (c == 0)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        g->setItem(r, c, item);
    }
}

// A previous grade of 0 or less shows as no earlier grade: grades(12, 14) gives "12 → 14",
// grades(0, 14) gives "→ 14".
QString grades(int before, int after)
{
    return before > 0 ? QStringLiteral("%1 → %2").arg(before).arg(after) : QStringLiteral("→ %1").arg(after);
}

} // namespace

QString TfmGradeApply::periodName(const GradePeriod &p)
{
    return QStringLiteral("%1年%2月支給").arg(p.fileYear).arg(p.period);
}

TfmGradeApply::TfmGradeApply(const GradePlan &plan, int openFileYear, int openPeriod,
                             bool openUnsaved, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fmGradeApply"));
    setWindowTitle(QStringLiteral("標準報酬月額の反映"));
    auto *lay = new QVBoxLayout(this);
    // With no period to apply to, the heading says so and the OK button below stays disabled,
    // leaving only cancel.
    auto *head = new QLabel(plan.anyPeriod()
                                ? QStringLiteral("次の社員の標準報酬月額を、保険料の月から給与の期間に反映します。よろしいですか？")
                                : QStringLiteral("反映できる期間がありません。"),
                            this);
    head->setWordWrap(true);
    lay->addWidget(head);
    m_apply = makeGrid(this, "grApply",
                       {QStringLiteral("番号"), QStringLiteral("氏名"), QStringLiteral("健保等級"),
                        QStringLiteral("厚年等級"), QStringLiteral("保険料の月"),
                        QStringLiteral("反映する期間")});
    // Set once any listed period is the one open in the main window; it decides whether the note
    // is shown.
    bool touchesOpen = false;
    for (const GradeChange &c : plan.changes) {
        QStringList periods;
        for (const GradePeriod &p : c.periods) {
            // Both the file year and the period number must match; each matching period is marked
            // （表示中） in its cell.
            const bool open = p.fileYear == openFileYear && p.period == openPeriod;
            touchesOpen = touchesOpen || open;
            periods << periodName(p) + (open ? QStringLiteral("（表示中）") : QString());
        }
        // All periods of one change share one cell joined with 、; a change with no period still
        // gets a row, showing なし.
        addRow(m_apply, {QString::number(c.slot), QString::fromStdString(c.simei),
                         grades(c.previousRow, c.row), grades(c.previousPensionGrade, c.pensionGrade),
                         QStringLiteral("%1年%2月").arg(c.effective.year).arg(c.effective.month),
                         periods.isEmpty() ? QStringLiteral("なし") : periods.join(QStringLiteral("、"))});
    }
    m_apply->resizeColumnsToContents();
    // Stretch factors 3 and 2 give the applied grid more of any extra height than the skipped
    // grid.
    lay->addWidget(m_apply, 3);

    auto *skippedLabel = new QLabel(QStringLiteral("反映しないもの（変更しません）"), this);
    lay->addWidget(skippedLabel);
    m_skipped = makeGrid(this, "grSkipped",
                         {QStringLiteral("番号"), QStringLiteral("氏名"), QStringLiteral("期間"),
                          QStringLiteral("理由")});
    // A skip without a period leaves its period cell blank.
    for (const GradeSkip &k : plan.skipped)
        addRow(m_skipped, {QString::number(k.slot), QString::fromStdString(k.simei),
                           k.period ? periodName(*k.period) : QString(), QString::fromStdString(k.reason)});
    m_skipped->resizeColumnsToContents();
    // The label and the grid hide together when nothing is skipped, so the layout gives their
    // space to the others.
    skippedLabel->setVisible(!plan.skipped.empty());
    m_skipped->setVisible(!plan.skipped.empty());
    lay->addWidget(m_skipped, 2);

    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("lbNote"));
    m_note->setWordWrap(true);
    if (touchesOpen)
        m_note->setText(
            openUnsaved
                ? QStringLiteral("表示中の期間は画面のデータに反映します。入力中の内容は残り、保存はされません（あとで保存してください）。")
                : QStringLiteral("表示中の期間は画面のデータに反映して保存します。"));
    m_note->setVisible(touchesOpen);
    lay->addWidget(m_note);

    m_ok = new QPushButton(QStringLiteral("反映する(&Y)"), this);
    m_ok->setObjectName(QStringLiteral("btOk"));
    m_ok->setEnabled(plan.anyPeriod());
    auto *cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    cancel->setObjectName(QStringLiteral("btCancel"));
    // Cancel is the default button, so pressing Enter without choosing does not apply anything.
    cancel->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    lay->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(820, 480);
}

} // namespace orv
