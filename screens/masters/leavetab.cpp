#include "screens/masters/leavetab.h"

#include "core/leave/leaveexemption.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <set>

namespace orv
{
namespace
{

enum Column { Kind, From, To, Requested, Columns };

QString dayText(const Date &d)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
    return QString::fromLatin1(buf);
}

std::optional<Date> parseDay(const QString &text)
{
    const QString t = text.trimmed();
    Date d;
    if (t.size() != 10 || t[4] != '-' || t[7] != '-')
        return std::nullopt;
    bool a = false, b = false, c = false;
    d.year = t.left(4).toInt(&a);
    d.month = t.mid(5, 2).toInt(&b);
    d.day = t.mid(8, 2).toInt(&c);
    if (!a || !b || !c || !isValidDate(d))
        return std::nullopt;
    return d;
}

} // namespace

LeaveTab::LeaveTab(QWidget *parent) : QWidget(parent)
{
    m_table = new QTableWidget(0, Columns, this);
    m_table->setObjectName("tbLeaves");
    m_table->setHorizontalHeaderLabels({"種類", "開始日", "終了日", "申出日"});
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setColumnWidth(Kind, 150);
    m_table->setColumnWidth(From, 110);
    m_table->setColumnWidth(To, 110);
    m_add = new QPushButton("追加", this);
    m_add->setObjectName("btLeaveAdd");
    m_remove = new QPushButton("削除", this);
    m_remove->setObjectName("btLeaveRemove");
    m_months = new QLabel(this);
    m_months->setObjectName("lbExemptMonths");
    m_months->setWordWrap(true);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_add);
    buttons->addWidget(m_remove);
    buttons->addStretch();
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel("日付は「2026-04-10」の形で入力します。分割した休業は1行ずつ入力します。"
                              "申出日のない休業では保険料は免除されません。",
                              this));
    lay->addWidget(m_table);
    lay->addLayout(buttons);
    lay->addWidget(m_months);
    connect(m_add, &QPushButton::clicked, this, [this] { addLine(nullptr); });
    connect(m_remove, &QPushButton::clicked, this, [this] {
        const int r = m_table->currentRow();
        if (r >= 0)
            m_table->removeRow(r);
        showExemptMonths();
    });
    connect(m_table, &QTableWidget::itemChanged, this, [this] { showExemptMonths(); });
    showExemptMonths();
}

LeaveTab::~LeaveTab() = default;

bool LeaveTab::changed() const
{
    auto now = leaves();
    if (!now)
        return true;
    auto same = [](const leave::Leave &a, const leave::Leave &b) {
        return a.kind == b.kind && a.from == b.from && a.to == b.to && a.requested == b.requested;
    };
    return now->size() != m_stored.size() ||
           !std::equal(now->begin(), now->end(), m_stored.begin(), same);
}

void LeaveTab::markStored(const std::vector<leave::Leave> &leaves) { m_stored = leaves; }

void LeaveTab::addLine(const leave::Leave *l)
{
    const int r = m_table->rowCount();
    m_table->insertRow(r);
    auto *kind = new QComboBox(m_table);
    kind->addItems({"育児休業等", "産前産後休業"});
    if (l && l->kind == leave::LeaveKind::Maternity)
        kind->setCurrentIndex(1);
    connect(kind, &QComboBox::currentIndexChanged, this, [this] { showExemptMonths(); });
    m_table->setCellWidget(r, Kind, kind);
    m_table->setItem(r, From, new QTableWidgetItem(l ? dayText(l->from) : QString()));
    m_table->setItem(r, To, new QTableWidgetItem(l ? dayText(l->to) : QString()));
    m_table->setItem(r, Requested,
                     new QTableWidgetItem(l && l->requested ? dayText(*l->requested) : QString()));
}

void LeaveTab::setLeaves(const std::vector<leave::Leave> &leaves)
{
    const QSignalBlocker block(m_table);
    m_stored = leaves;
    m_table->setRowCount(0);
    for (const leave::Leave &l : leaves)
        addLine(&l);
    showExemptMonths();
}

Result<std::vector<leave::Leave>> LeaveTab::leaves() const
{
    std::vector<leave::Leave> out;
    for (int r = 0; r < m_table->rowCount(); ++r) {
        auto text = [&](int c) {
            const QTableWidgetItem *it = m_table->item(r, c);
            return it ? it->text().trimmed() : QString();
        };
        const QString line = QString::number(r + 1) + "行目の";
        if (text(From).isEmpty() && text(To).isEmpty() && text(Requested).isEmpty())
            continue;
        leave::Leave l;
        const auto *kind = qobject_cast<const QComboBox *>(m_table->cellWidget(r, Kind));
        l.kind = kind && kind->currentIndex() == 1 ? leave::LeaveKind::Maternity
                                                   : leave::LeaveKind::Childcare;
        const auto from = parseDay(text(From)), to = parseDay(text(To));
        if (!from)
            return Status::error((line + "開始日が正しくありません。").toStdString());
        if (!to)
            return Status::error((line + "終了日が正しくありません。").toStdString());
        if (*to < *from)
            return Status::error((line + "終了日が開始日より前です。").toStdString());
        l.from = *from;
        l.to = *to;
        if (!text(Requested).isEmpty()) {
            const auto req = parseDay(text(Requested));
            if (!req)
                return Status::error((line + "申出日が正しくありません。").toStdString());
            l.requested = *req;
        }
        out.push_back(l);
    }
    std::set<Date> firsts;
    for (const leave::Leave &l : out)
        if (!firsts.insert(l.from).second)
            return Status::error("同じ開始日の休業が2行あります（" + dayText(l.from).toStdString() + "）。");
    return out;
}

void LeaveTab::showExemptMonths()
{
    auto list = leaves();
    if (!list) {
        m_months->setText(QString::fromStdString(list.message()));
        return;
    }
    QStringList months;
    for (const leave::Leave &l : *list) {
        for (YearMonth m{l.from.year, l.from.month}; m <= YearMonth{l.to.year, l.to.month};
             m = addMonths(m, 1)) {
            const QString text = QString::fromStdString(formatYearMonth(m));
            if (!months.contains(text) && leave::monthlyExemption(*list, m).exempt())
                months << text;
        }
    }
    months.sort();
    m_months->setText(months.isEmpty() ? "保険料が免除される月はありません。"
                                       : "保険料（健康・介護・厚生年金・支援金）が免除される月: " +
                                             months.join("、"));
}

void LeaveTab::setReadOnly(bool on)
{
    m_table->setEditTriggers(on ? QAbstractItemView::NoEditTriggers
                                : QAbstractItemView::AllEditTriggers);
    for (int r = 0; r < m_table->rowCount(); ++r)
        if (QWidget *w = m_table->cellWidget(r, Kind))
            w->setEnabled(!on);
    m_add->setEnabled(!on);
    m_remove->setEnabled(!on);
}

} // namespace orv
