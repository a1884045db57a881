#include "screens/entry/tfmutiwake.h"

#include "core/calc/calc.h"
#include "core/calc/tax.h"
#include "core/util/sjis.h"
#include "session/session.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <map>
#include <memory>

namespace orv {
namespace {

QString u(const std::string &s) { return QString::fromStdString(s); }

constexpr int kStepRole = Qt::UserRole + 1; // index of the step in the trace, -1 for a group

// A tree view gives every row the height of one line; this one is as tall as its longest text
// wrapped at its column's width.
class WrappingDelegate : public QStyledItemDelegate {
public:
    explicit WrappingDelegate(QTreeView *view) : QStyledItemDelegate(view), m_view(view) {}
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        QStyleOptionViewItem o(option);
        initStyleOption(&o, index);
        int width = m_view->header()->sectionSize(index.column()) - 12;
        if (index.column() == 0 && index.parent().isValid())
            width -= m_view->indentation();
        if (width <= 0 || o.text.isEmpty())
            return size;
        const QRect r = o.fontMetrics.boundingRect(QRect(0, 0, width, 1 << 20),
                                                   Qt::TextWordWrap | Qt::AlignLeft, o.text);
        size.setHeight(std::max(size.height(), r.height() + 6));
        return size;
    }

private:
    QTreeView *m_view;
};

} // namespace

TfmUtiwake::TfmUtiwake(Session &session, QWidget *parent) : QDialog(parent), m_session(session)
{
    setObjectName(QStringLiteral("fmUtiwake"));
    setWindowTitle(QStringLiteral("計算の内訳"));
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("lbSimei"));
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("lvSteps"));
    m_list->setColumnCount(4);
    m_list->setHeaderLabels({QStringLiteral("項目"), QStringLiteral("金額"),
                             QStringLiteral("計算方法"), QStringLiteral("計算に使った値")});
    m_list->setRootIsDecorated(false);
    m_list->setAlternatingRowColors(true);
    // Long texts wrap onto further lines of their row rather than end in "…".
    m_list->setWordWrap(true);
    m_list->setTextElideMode(Qt::ElideNone);
    m_list->setUniformRowHeights(false);
    m_list->setItemDelegate(new WrappingDelegate(m_list));
    m_list->header()->setStretchLastSection(true);
    m_list->setColumnWidth(0, 200);
    m_list->setColumnWidth(1, 100);
    m_list->setColumnWidth(2, 380);
    // The list itself, not the window: headers resize while the window is being destroyed.
    connect(m_list->header(), &QHeaderView::sectionResized, m_list,
            [list = m_list] { list->doItemsLayout(); });
    connect(m_list, &QTreeWidget::currentItemChanged, this, [this] { showDetail(); });

    m_detail = new QLabel(this);
    m_detail->setObjectName(QStringLiteral("lbDetail"));
    m_detail->setWordWrap(true);
    m_detail->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_detail->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_detail->setMinimumHeight(80);
    m_detail->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto *close = new QPushButton(QStringLiteral("閉じる"), this);
    close->setObjectName(QStringLiteral("btClose"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);

    auto *v = new QVBoxLayout(this);
    v->addWidget(m_title);
    v->addWidget(m_list, 1);
    v->addWidget(m_detail);
    v->addLayout(buttons);
    resize(1100, 640);
}

void TfmUtiwake::showSlot(int slot)
{
    m_slot = slot;
    m_trace.clear();
    m_list->clear();
    const PayImage &img = *m_session.img;
    if (slot < 1 || slot > kSlots || !SlotInUse(img, slot)) {
        m_title->clear();
        showDetail();
        return;
    }
    m_title->setText(u(trim(sjisToUtf8(img.Syain[slot].Simei.view()))) +
                     (img.isBonus() ? QStringLiteral("　賞与の計算") : QStringLiteral("　給与の計算")));
    // The same calculation on a copy: what it records is what the records hold after it.
    auto copy = std::make_unique<PayImage>(img);
    CalcContext ctx = m_session.calcContext();
    ctx.trace = &m_trace;
    Status status = Status::ok();
    if (copy->isBonus()) {
        auto r = SyoyoKeisan(*copy, slot, ctx);
        if (!r)
            status = r.status();
    } else {
        status = KyuyoKeisan(*copy, slot, ctx);
    }
    if (ctx.keisanStop)
        m_title->setText(m_title->text() + QStringLiteral("（計算を行わないデータです）"));
    if (!status)
        m_title->setText(m_title->text() + QStringLiteral("　") + u(status.message()));

    std::map<TraceGroup, QTreeWidgetItem *> groups;
    const auto &steps = m_trace.steps();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const TraceStep &s = steps[i];
        QTreeWidgetItem *&group = groups[s.group];
        if (!group) {
            group = new QTreeWidgetItem(QStringList{u(traceGroupName(s.group))});
            group->setData(0, kStepRole, -1);
            QFont f = group->font(0);
            f.setBold(true);
            group->setFont(0, f);
            group->setBackground(0, QColor(0xd6, 0xe6, 0xf5));
            group->setFlags(Qt::ItemIsEnabled);
        }
        const QString inputs = u(traceInputsShown(s, m_session.opt));
        auto *line = new QTreeWidgetItem(group, {u(traceItemCaption(s.item, m_session.opt)),
                                                  u(traceValueText(s)), u(s.rule), inputs});
        line->setData(0, kStepRole, static_cast<int>(i));
        line->setData(0, TfmUtiwake::FieldRole, u(s.item));
        line->setTextAlignment(1, Qt::AlignRight | Qt::AlignTop);
        for (int c : {0, 2, 3})
            line->setTextAlignment(c, Qt::AlignLeft | Qt::AlignTop);
        line->setToolTip(2, u(s.rule));
        line->setToolTip(3, inputs);
        if (s.manual)
            line->setForeground(1, Qt::red);
        if (s.table)
            line->setIcon(0, style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    }
    // In the order of the groups, not of first appearance.
    for (auto &[g, item] : groups) {
        m_list->addTopLevelItem(item);
        item->setFirstColumnSpanned(true);
    }
    m_list->expandAll();
    showDetail();
}

QString TfmUtiwake::tableRowText(const TraceTable &t) const
{
    QString text = u(traceTableText(t));
    const SalaryTable *salary = m_session.withholdingTables().salary();
    if (!t.row || !salary || t.file != "税額表(給与).dat")
        return text;
    const TKyuyoZeiRec *r = salary->findRow(t.from);
    if (!r)
        return text;
    // The whole row as the published table prints it.
    QString row = QStringLiteral("\n行の税額: ");
    for (int d = 0; d < 8; ++d)
        row += QStringLiteral("扶養%1人 %2、").arg(d).arg(u(yenText(r->Kou[d])));
    row += QStringLiteral("乙欄 %1").arg(u(yenText(r->Otsu)));
    return text + row;
}

QString TfmUtiwake::detailText() const { return m_detail->text(); }

void TfmUtiwake::showDetail()
{
    QTreeWidgetItem *item = m_list->currentItem();
    const int i = item ? item->data(0, kStepRole).toInt() : -1;
    if (i < 0 || i >= static_cast<int>(m_trace.steps().size())) {
        m_detail->setText(QStringLiteral("行を選ぶと、表の行と端数処理をここに表示します。"));
        return;
    }
    const TraceStep &s = m_trace.steps()[static_cast<std::size_t>(i)];
    QString text = u(traceItemCaption(s.item, m_session.opt) + " = " + traceValueText(s) + ": " + s.rule);
    if (!s.inputs.empty())
        text += QStringLiteral("\n計算に使った値: ") + u(traceInputsShown(s, m_session.opt));
    if (!s.rounding.empty())
        text += QStringLiteral("\n端数処理: ") + u(s.rounding);
    if (s.manual)
        text += QStringLiteral("\n手入力（修正ON）の項目です。");
    if (s.table)
        text += QStringLiteral("\n表: ") + tableRowText(*s.table);
    m_detail->setText(text);
}

} // namespace orv
