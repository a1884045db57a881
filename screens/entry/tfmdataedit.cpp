#include "screens/entry/tfmdataedit.h"

#include "core/options/itemcaption.h"
#include "core/util/numtext.h"
#include "core/util/rounding.h"
#include "core/util/sjis.h"
#include "platform/mailaddress.h"
#include "screens/masters/masterfields.h"
#include "screens/common/numedit.h"
#include "session/session.h"
#include "screens/entry/tfmcalc.h"
#include "screens/entry/tfmutiwake.h"
#include "screens/reports/tfminji.h"
#include "screens/reports/tfmsendmail.h"
#include "screens/masters/tfmmembedit.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace orv {
namespace {

QLabel *valueLabel(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setMinimumWidth(96);
    l->setStyleSheet(QStringLiteral("background: #d6e6f5; padding: 1px 4px;"));
    return l;
}

} // namespace

TfmDataEdit::TfmDataEdit(Session &session, QWidget *parent) : QDialog(parent), m_session(session)
{
    setObjectName(QStringLiteral("fmDataEdit"));
    setWindowTitle(QStringLiteral("明細入力画面"));

    auto *nameLabel = new QLabel(QStringLiteral("氏名"), this);
    edSimei = new QLineEdit(this);
    edSimei->setObjectName(QStringLiteral("edSimei"));
    edSimei->setReadOnly(true);
    edSimei->setFocusPolicy(Qt::NoFocus);
    edSimei->setMinimumWidth(200);

    auto *boxKintai = new QGroupBox(QStringLiteral("勤　　怠"), this);
    m_boxKintai = boxKintai;
    auto *boxSikyu = new QGroupBox(QStringLiteral("支　　給"), this);
    auto *boxKoujo = new QGroupBox(QStringLiteral("控　　除"), this);
    auto *boxSonota = new QGroupBox(QStringLiteral("そ　の　他"), this);
    m_rows.reserve(kKintaiCount + kSikyuCount + kKoujoCount + kSonotaCount);
    buildGroup(EntryGroup::Kintai, boxKintai, kKintaiCount, nullptr, {});
    buildGroup(EntryGroup::Sikyu, boxSikyu, kSikyuCount, &lbSikyuTotal, QStringLiteral("支給合計"));
    buildGroup(EntryGroup::Koujo, boxKoujo, kKoujoCount, &lbKoujoTotal, QStringLiteral("控除合計"));
    buildGroup(EntryGroup::Sonota, boxSonota, kSonotaCount, &lbSonotaTotal,
               QStringLiteral("その他合計"));

    auto *boxNet = new QGroupBox(QStringLiteral("差引支給額"), this);
    lbSasihiki = valueLabel(boxNet, "lbSasihiki");
    QFont big = lbSasihiki->font();
    big.setPointSize(big.pointSize() + 3);
    big.setBold(true);
    lbSasihiki->setFont(big);
    (new QVBoxLayout(boxNet))->addWidget(lbSasihiki);

    auto *boxZangyo = new QGroupBox(QStringLiteral("残業単価"), this);
    auto *zl = new QVBoxLayout(boxZangyo);
    for (int i = 0; i < 4; ++i) {
        lbZangyo[i] = new QLabel(boxZangyo);
        lbZangyo[i]->setObjectName(QStringLiteral("lbZangyo%1").arg(i + 2));
        zl->addWidget(lbZangyo[i]);
    }

    auto button = [this](const QString &caption, const char *name) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        // The focus stays in the field the button acts on.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        return b;
    };
    btPrev = button(QStringLiteral("前のデータ"), "btPrev");
    btNext = button(QStringLiteral("次のデータ"), "btNext");
    btCalc = button(QStringLiteral("電卓起動"), "btCalc");
    btRecalc = button(QStringLiteral("再計算"), "btRecalc");
    btManual = button(QStringLiteral("修正ON/OFF"), "btManual");
    btPrint = button(QStringLiteral("明細印刷"), "btPrint");
    btMail = button(QStringLiteral("メール送信"), "btMail");
    btMemb = button(QStringLiteral("社員情報表示"), "btMemb");
    btClose = button(QStringLiteral("戻る"), "btClose");
    btUtiwake = button(QStringLiteral("計算の内訳"), "btUtiwake");
    btUtiwake->setShortcut(QKeySequence(Qt::Key_F9));
    btUtiwake->setToolTip(QStringLiteral("計算の内訳 (F9)"));
    connect(btUtiwake, &QPushButton::clicked, this, &TfmDataEdit::btUtiwakeClick);
    connect(btPrev, &QPushButton::clicked, this, &TfmDataEdit::btPrevClick);
    connect(btNext, &QPushButton::clicked, this, &TfmDataEdit::btNextClick);
    connect(btCalc, &QPushButton::clicked, this, &TfmDataEdit::btCalcClick);
    connect(btRecalc, &QPushButton::clicked, this, &TfmDataEdit::btRecalcClick);
    connect(btManual, &QPushButton::clicked, this, &TfmDataEdit::btManualClick);
    connect(btMemb, &QPushButton::clicked, this, &TfmDataEdit::btMembClick);
    connect(btClose, &QPushButton::clicked, this, &TfmDataEdit::reject);
    connect(btPrint, &QPushButton::clicked, this, [this] {
        if (Row *r = currentRow(); r && !r->edit->commit())
            return;
        storeFields();
        TfmInji dlg(m_session, 200 + m_slot,
                    m_session.img->isBonus() ? QStringLiteral("賞与明細書")
                                             : QStringLiteral("給与明細書"),
                    {}, {}, this);
        dlg.exec();
    });
    connect(btMail, &QPushButton::clicked, this, [this] {
        if (Row *r = currentRow(); r && !r->edit->commit())
            return;
        storeFields();
        // The run checks the address again when it sends; an unusable one is said here first.
        if (!mailAddressUsable(trimView(m_session.img->Syain[m_slot].MailAdrs.view()))) {
            m_session.ask().error("メールアドレスが正しくありません。");
            return;
        }
        TfmSendMail dlg(m_session, {m_slot},
                        m_session.img->isBonus() ? QStringLiteral("賞与明細書")
                                                 : QStringLiteral("給与明細書"),
                        this);
        dlg.exec();
    });
    showEmployee = [this](int slot) {
        TfmMembEdit dlg(m_session, this);
        dlg.setViewOnly(slot);
        dlg.exec();
    };

    auto *legendColour = new QLabel(this);
    legendColour->setFixedSize(36, 18);
    legendColour->setFrameStyle(QFrame::Box);
    legendColour->setStyleSheet(QStringLiteral("background: #d6e6f5;"));
    auto *legend = new QLabel(
        QStringLiteral("計算により値がセットされ､入力出来ない項目です。　｢修正ON/OFF｣ボタンにより入力が可能となります。(一部項目は除く)"),
        this);
    legend->setObjectName(QStringLiteral("lbLegend"));
    legend->setWordWrap(true);

    // Which year's table stands in for one not yet published.
    auto *tablesNote = new QLabel(this);
    tablesNote->setObjectName(QStringLiteral("lbTables"));
    tablesNote->setText(tableNotesLine(m_session));
    tablesNote->setHidden(tablesNote->text().isEmpty());

    auto *top = new QHBoxLayout;
    top->addWidget(nameLabel);
    top->addWidget(edSimei);
    top->addStretch();
    top->addWidget(tablesNote);
    auto *right = new QVBoxLayout;
    right->addWidget(boxSonota);
    right->addWidget(boxNet);
    right->addWidget(boxZangyo);
    right->addStretch();
    auto *groups = new QHBoxLayout;
    groups->addWidget(boxKintai, 0, Qt::AlignTop);
    groups->addWidget(boxSikyu, 0, Qt::AlignTop);
    groups->addWidget(boxKoujo, 0, Qt::AlignTop);
    groups->addLayout(right);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b :
         {btPrev, btNext, btCalc, btRecalc, btManual, btUtiwake, btPrint, btMail, btMemb})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(btClose);
    auto *legendRow = new QHBoxLayout;
    legendRow->addWidget(legendColour);
    legendRow->addWidget(legend, 1);
    auto *v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addLayout(groups);
    v->addLayout(legendRow);
    v->addLayout(buttons);
}

TfmDataEdit::~TfmDataEdit() = default;

void TfmDataEdit::buildGroup(EntryGroup group, QGroupBox *box, int count, QLabel **totalLabel,
                             const QString &totalCaption)
{
    static const char *const prefix[] = {"Kintai", "Sikyu", "Koujo", "Sonota"};
    auto *g = new QGridLayout(box);
    g->setVerticalSpacing(2);
    for (int i = 0; i < count; ++i) {
        Row r;
        r.group = group;
        r.index = i;
        r.label = new QLabel(box);
        r.label->setMinimumWidth(92);
        r.edit = new NumEdit(box);
        r.edit->setObjectName(QStringLiteral("ed%1%2").arg(QLatin1String(prefix[int(group)])).arg(i + 1));
        r.edit->setFixedWidth(group == EntryGroup::Kintai ? 80 : 96);
        r.edit->setPrompter(&m_session.ask());
        r.edit->installEventFilter(this);
        g->addWidget(r.label, i, 0);
        g->addWidget(r.edit, i, 1);
        m_rows.push_back(r);
        const std::size_t at = m_rows.size() - 1;
        m_rows[at].edit->onEntered = [this, at](NumEdit *) { return entered(m_rows[at]); };
        m_rows[at].edit->navigate = [this](NumEdit *from, int step) { moveFocus(from, step); };
    }
    if (totalLabel) {
        auto *caption = new QLabel(totalCaption, box);
        static const char *const names[] = {"", "lbSikyuTotal", "lbKoujoTotal", "lbSonotaTotal"};
        *totalLabel = valueLabel(box, names[int(group)]);
        g->addWidget(caption, count, 0);
        g->addWidget(*totalLabel, count, 1);
    }
}

void TfmDataEdit::setSlot(int slot)
{
    m_slot = slot;
    loadEmployee();
    refreshUtiwake();
}

void TfmDataEdit::btUtiwakeClick()
{
    if (Row *r = currentRow(); r && !r->edit->commit())
        return;
    if (!m_utiwake) {
        m_utiwake = new TfmUtiwake(m_session, this);
        m_utiwake->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_utiwake->showSlot(m_slot);
    m_utiwake->show();
    m_utiwake->raise();
    m_utiwake->activateWindow();
}

TfmUtiwake *TfmDataEdit::utiwake() const { return m_utiwake.data(); }

void TfmDataEdit::refreshUtiwake()
{
    if (m_utiwake && m_utiwake->isVisible())
        m_utiwake->showSlot(m_slot);
}

NumEdit *TfmDataEdit::field(const QString &caption) const
{
    for (const Row &r : m_rows)
        if (!r.edit->isHidden() && (r.label->text() == caption || r.label->toolTip() == caption))
            return r.edit;
    return nullptr;
}

QString TfmDataEdit::caption(NumEdit *f) const
{
    for (const Row &r : m_rows)
        if (r.edit == f)
            return r.label->toolTip();
    return {};
}

QString TfmDataEdit::netPayText() const { return lbSasihiki->text(); }

QString TfmDataEdit::totalText(EntryGroup group) const
{
    switch (group) {
    case EntryGroup::Sikyu:
        return lbSikyuTotal->text();
    case EntryGroup::Koujo:
        return lbKoujoTotal->text();
    case EntryGroup::Sonota:
        return lbSonotaTotal->text();
    case EntryGroup::Kintai:
        break;
    }
    return {};
}

} // namespace orv
