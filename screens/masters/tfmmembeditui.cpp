// The employee editor's controls and their layout.
#include "screens/masters/tfmmembedit.h"

#include "core/calc/agelimits.h"
#include "core/calc/premiums.h"
#include "core/records/payimage.h"
#include "core/records/validate.h"
#include "core/syslog/syslog.h"
#include "core/util/numtext.h"
#include "core/util/sjis.h"
#include "screens/masters/eradate.h"
#include "screens/masters/membeditfields.h"
#include "screens/masters/masterfields.h"
#include "session/session.h"
#include "screens/entry/tfmcalc.h"
#include "screens/masters/tfmcorpinfo.h"
#include "screens/masters/tfmkenhohyo.h"
#include "settings/membertemplate.h"

#include "screens/masters/accountstab.h"
#include "screens/masters/leavetab.h"
#include "screens/masters/insuredtab.h"
#include "screens/masters/payeetab.h"

#include <QTabWidget>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace orv {

using namespace membedit;

namespace {

QString fmt2(int v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%2d", v);
    return QString::fromLatin1(buf);
}

} // namespace

void TfmMembEdit::buildUi()
{
    const TOption &opt = m_session.opt;
    auto text = [&](const char *name, int bytes) {
        auto *e = new MasterTextEdit(bytes, this);
        e->setObjectName(name);
        return e;
    };
    auto check = [&](const char *name, const char *caption) {
        auto *c = new QCheckBox(caption, this);
        c->setObjectName(name);
        return c;
    };
    auto digits = [&](const char *name, int len) {
        auto *e = new MasterNumEdit(opt, "0123456789", this);
        e->setObjectName(name);
        e->setMaxLength(len);
        return e;
    };
    edSimei = text("edSimei", 16);
    edBusyo = text("edBusyo", 16);
    edMailAdrs = text("edMailAdrs", 48);
    edChouson = text("edChouson", 16);
    // Room for "昭和61年 6月 1日" and the forms people type.
    edTanjobi = text("edTanjobi", 24);
    edTanjobi->setPlaceholderText("例 昭和61年6月1日");
    connect(edTanjobi, &QLineEdit::editingFinished, this, [this] { tanjobiLeft(); });
    cbKubun = new QComboBox(this);
    cbKubun->setObjectName("cbKubun");
    cbKubun->setEditable(true);
    for (const char *k : kKubunList)
        cbKubun->addItem(k);
    connect(cbKubun->lineEdit(), &QLineEdit::textEdited, this, [this](const QString &t) {
        if (sjisBytes(t) > 10)
            cbKubun->setEditText(fromSjis(toSjisCut(t, 10)));
    });
    edMyNo = digits("edMyNo", 12);
    edMyNo->setAlignment(Qt::AlignLeft);
    cbMyNoHide = check("cbMyNoHide", "隠す");
    cbMyNoHide->setChecked(true);
    edMyNo->setEchoMode(QLineEdit::Password);
    connect(cbMyNoHide, &QCheckBox::toggled, this,
            [this](bool hide) { edMyNo->setEchoMode(hide ? QLineEdit::Password : QLineEdit::Normal); });
    cbKeitai = new QComboBox(this);
    cbKeitai->setObjectName("cbKeitai");
    cbKeitai->addItems({"月給", "日給", "時間給"});
    rbZeigaku0 = new QRadioButton("甲欄", this);
    rbZeigaku0->setObjectName("rbZeigaku0");
    rbZeigaku1 = new QRadioButton("乙欄", this);
    rbZeigaku1->setObjectName("rbZeigaku1");
    cbGenkin = check("cbGenkin", "現金支給");
    cbTaisyo = check("cbTaisyo", "退職者");
    edTaiYY = digits("edTaiYY", 2);
    edTaiMM = digits("edTaiMM", 2);
    edTaiDD = digits("edTaiDD", 2);
    cbSikUnit = new QComboBox(this);
    cbSikUnit->setObjectName("cbSikUnit");
    cbKoyou = check("cbKoyou", "雇用保険対象者");
    cbKenkou = check("cbKenkou", "健康保険対象者");
    cbKaigo = check("cbKaigo", "介護保険料を徴収");
    cbNenHoken = check("cbNenHoken", "厚生年金対象者");
    cbNenKikin = check("cbNenKikin", "厚生年金基金加入");
    cbNoSyoto = check("cbNoSyoto", "所得税を計算しない");
    for (const auto &f : kNumFields) {
        auto *e = new MasterNumEdit(opt, "0123456789-", this);
        e->setObjectName(QString("ed") + f.field);
        e->setMaxLength(f.kind == NumKind::Amount ? 9 : f.kind == NumKind::Premium ? 7 : 2);
        // One width for every number, room for the largest formatted amount.
        e->setFixedWidth(e->fontMetrics().horizontalAdvance("9,999,999") + 18);
        m_nums[f.field] = e;
        const NumKind kind = f.kind;
        connect(e, &MasterNumEdit::left, this, [e, kind] {
            auto v = parseMasterInt(us(e->text()), kind != NumKind::Count);
            if (v && *v <= maxOf(kind) && *v >= -maxOf(kind))
                e->setText(fmtNum(kind, *v));
        });
        auto *cap = new QLabel(f.caption, this);
        m_captions[f.field] = cap;
    }
    lbChingin1 = m_captions["Chingin1"];
    const std::string *names[] = {&opt.FixTeate1, &opt.FixTeate2, &opt.FixTeate3,
                                  &opt.FixKoujo1, &opt.FixKoujo2, &opt.FixKoujo3};
    const char *fixed[] = {"Teate1", "Teate2", "Teate3", "Koujo1", "Koujo2", "Koujo3"};
    for (int i = 0; i < 6; ++i)
        m_captions[fixed[i]]->setText(qs(*names[i]));

    auto button = [&](const char *name, const char *caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        return b;
    };
    btPrev = button("btPrev", "前のデータ");
    btNext = button("btNext", "次のデータ");
    btKihon = button("btKihon", "基本に設定");
    btTokyu = button("btTokyu", "等級表");
    btCalc = button("btCalc", "電卓起動");
    btCalc->setFocusPolicy(Qt::NoFocus);
    btCalc->setEnabled(false);
    btRetirement = button("btRetirement", "退職金の計算...");
    btRetirement->setToolTip("この社員の退職金の源泉徴収と住民税を計算します（保存済みの社員）");
    btOk = button("btOk", "Ｏ Ｋ");
    btCancel = button("btCancel", "ｷｬﾝｾﾙ");
    connect(btPrev, &QPushButton::clicked, this, &TfmMembEdit::btPrevClick);
    connect(btNext, &QPushButton::clicked, this, &TfmMembEdit::btNextClick);
    connect(btKihon, &QPushButton::clicked, this, &TfmMembEdit::btKihonClick);
    connect(btTokyu, &QPushButton::clicked, this, &TfmMembEdit::btTokyuClick);
    connect(btCalc, &QPushButton::clicked, this, &TfmMembEdit::btCalcClick);
    connect(btOk, &QPushButton::clicked, this, &TfmMembEdit::btOkClick);
    connect(btRetirement, &QPushButton::clicked, this, &TfmMembEdit::btRetirementClick);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Layout: personal data on top, pay in the middle, insurance at the bottom.
    auto *top = new QGridLayout;
    auto label = [&](const char *t) { return new QLabel(t, this); };
    top->addWidget(label("氏　名"), 0, 0);
    top->addWidget(edSimei, 0, 1);
    top->addWidget(label("部　署"), 0, 2);
    top->addWidget(edBusyo, 0, 3);
    top->addWidget(label("社員区分"), 1, 0);
    top->addWidget(cbKubun, 1, 1);
    top->addWidget(label("ﾏｲﾅﾝﾊﾞｰ"), 1, 2);
    auto *myno = new QHBoxLayout;
    myno->addWidget(edMyNo);
    myno->addWidget(cbMyNoHide);
    top->addLayout(myno, 1, 3);
    top->addWidget(label("支給形態"), 2, 0);
    top->addWidget(cbKeitai, 2, 1);
    top->addWidget(label("税額表"), 2, 2);
    auto *zei = new QHBoxLayout;
    zei->addWidget(rbZeigaku0);
    zei->addWidget(rbZeigaku1);
    zei->addStretch();
    top->addLayout(zei, 2, 3);
    top->addWidget(label("ﾒｰﾙｱﾄﾞﾚｽ"), 3, 0);
    top->addWidget(edMailAdrs, 3, 1, 1, 2);
    top->addWidget(label("(←メモ入力可能)"), 3, 3);
    top->addWidget(cbGenkin, 4, 0, 1, 2);
    auto *tai = new QHBoxLayout;
    tai->addWidget(cbTaisyo);
    tai->addWidget(label("(退職日:"));
    for (auto [e, unit] : {std::pair{edTaiYY, "年"}, std::pair{edTaiMM, "月"}, std::pair{edTaiDD, "日)"}}) {
        e->setMaximumWidth(36);
        tai->addWidget(e);
        tai->addWidget(label(unit));
    }
    tai->addWidget(btRetirement);
    tai->addStretch();
    top->addLayout(tai, 4, 2, 1, 2);
    top->addWidget(label("納税市町村"), 5, 0);
    top->addWidget(edChouson, 5, 1);
    top->addWidget(label("生年月日"), 5, 2);
    top->addWidget(edTanjobi, 5, 3);

    auto *pay = new QGridLayout;
    const char *col1[] = {"Fuyou", "Sinzoku", "Chingin1", "Yakuin", "Family", "Chingin2",
                          "Chingin3", "Chingin4", "Chingin5"};
    const char *col2[] = {"Koutuhi0", "Koutuhi1", "Yukyu", "Juumin6", "Juumin", "Kekkin", "Chisou"};
    const char *col3[] = {"Teate1", "Teate2", "Teate3", "Koujo1", "Koujo2", "Koujo3"};
    auto place = [&](const char *const *fields, int n, int col) {
        for (int r = 0; r < n; ++r) {
            pay->addWidget(m_captions[fields[r]], r, col * 2);
            pay->addWidget(m_nums[fields[r]], r, col * 2 + 1);
        }
    };
    place(col1, 9, 0);
    place(col2, 7, 1);
    pay->addWidget(label("交通費支給単位"), 7, 2);
    pay->addWidget(cbSikUnit, 7, 3);
    place(col3, 6, 2);

    auto *ins = new QGridLayout;
    ins->addWidget(cbKoyou, 0, 0);
    ins->addWidget(cbNoSyoto, 0, 2, 1, 2);
    const std::pair<QCheckBox *, const char *> rows[] = {
        {cbKenkou, "KenhoRyo"}, {cbKaigo, "KaigoRyo"}, {cbNenHoken, "KoseiRyo"}, {cbNenKikin, "Kakekin"}};
    int r = 1;
    for (auto [c, f] : rows) {
        ins->addWidget(c, r, 0);
        ins->addWidget(m_captions[f], r, 1);
        ins->addWidget(m_nums[f], r, 2);
        ++r;
    }
    // The levy goes with health insurance, beside its premium.
    ins->addWidget(m_captions["SienRyo"], 1, 3);
    ins->addWidget(m_nums["SienRyo"], 1, 4);
    ins->addWidget(btTokyu, 1, 5);
    ins->setColumnStretch(6, 1);

    auto *buttons = new QHBoxLayout;
    for (auto *b : {btPrev, btNext, btKihon, btCalc})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(btOk);
    buttons->addWidget(btCancel);

    auto *gPay = new QGroupBox(this);
    gPay->setLayout(pay);
    auto *gIns = new QGroupBox(this);
    gIns->setLayout(ins);
    // The master record on the first tab; the bank accounts and the slips' data (company
    // database) on the others.
    auto *basic = new QWidget(this);
    auto *basicLay = new QVBoxLayout(basic);
    basicLay->setContentsMargins(0, 0, 0, 0);
    basicLay->addLayout(top);
    basicLay->addWidget(gPay);
    basicLay->addWidget(gIns);
    tsAccounts = new AccountsTab(this);
    auto banks = loadBankTable(m_session.loc.ProgDir + "tables", m_session.loc.BaseDir + "tables");
    if (banks)
        m_banks = std::make_unique<BankTable>(std::move(*banks));
    tsAccounts->setBankTable(m_banks.get());
    tcMemb = new QTabWidget(this);
    tcMemb->setObjectName("tcMemb");
    tcMemb->addTab(basic, "基本情報");
    tcMemb->addTab(tsAccounts, "振込口座");
    tsPayee = new PayeeTab(this);
    tcMemb->addTab(tsPayee, "住所・年末調整");
    tsInsured = new InsuredTab(this);
    tcMemb->addTab(tsInsured, "社会保険");
    tsLeaves = new LeaveTab(this);
    tcMemb->addTab(tsLeaves, "休業");
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(tcMemb);
    lay->addLayout(buttons);

    connect(cbKeitai, &QComboBox::currentIndexChanged, this, [this] { applyEnablement(); });
    for (auto *c : {cbKenkou, cbKaigo, cbNenHoken, cbNenKikin})
        connect(c, &QCheckBox::toggled, this, [this] { applyEnablement(); });
    connect(cbKenkou, &QCheckBox::toggled, this, [this](bool on) {
        if (!on)
            cbKaigo->setChecked(false);
    });
    // The levy is rounded with or without care: a chosen grade gives it again.
    connect(cbKaigo, &QCheckBox::toggled, this, [this] {
        if (!m_loading)
            resetLevyField();
    });
    connect(cbTaisyo, &QCheckBox::clicked, this, [this](bool on) {
        if (on) {
            const Date d = m_session.today();
            edTaiYY->setText(fmt2(m_session.fileEraYear()));
            edTaiMM->setText(fmt2(d.month));
            edTaiDD->setText(fmt2(d.day));
        } else {
            edTaiYY->clear();
            edTaiMM->clear();
            edTaiDD->clear();
        }
        applyEnablement();
    });
    // Dependent relatives are never fewer than the dependants.
    connect(num("Fuyou"), &QLineEdit::textChanged, this, [this] {
        auto f = parseMasterInt(us(num("Fuyou")->text()), false);
        auto s = parseMasterInt(us(num("Sinzoku")->text()), false);
        if (f && s && *f > *s && *f <= 99)
            num("Sinzoku")->setText(fmtNum(NumKind::Count, *f));
    });
}

} // namespace orv
