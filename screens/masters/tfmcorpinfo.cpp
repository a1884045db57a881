/*
 * Implements the company settings dialog. The constructor builds the basic page, adds the address,
 * social insurance and 総括表 tabs, then calls fill(), which loads the company database record and
 * the session's Kihon record and snapshots what it loaded for later comparison. btOkClick checks
 * the transfer box, each tab, then the basic fields, stopping at the first failure with the focus
 * on it. Only then does it write the settings file, Kihon and, if anything there changed, the
 * company database, before recalculating and closing. A file-level flag records a finished
 * first-time setup until takeFirstTimeSetUp reads it.
 */
#include "screens/masters/tfmcorpinfo.h"

#include "core/calc/premiums.h"
#include "core/calc/statutorycheck.h"
#include "core/records/validate.h"
#include "core/util/numtext.h"
#include "core/util/sjis.h"
#include "screens/masters/masterfields.h"
#include "session/session.h"
#include "screens/masters/tfmkenritu.h"
#include "screens/masters/transferbox.h"
#include "screens/masters/officetab.h"
#include "screens/masters/payertab.h"
#include "screens/masters/summarytab.h"
#include "settings/options.h"
#include "session/companystore.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace orv {
namespace {

// Right-aligned in six places with three decimals; e.g. 0.3 becomes " 0.300" and 9.15 becomes "
// 9.150".
QString fmtRate(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%6.3f", v);
    return QString::fromLatin1(buf);
}

// Two places, right-aligned: 5 becomes " 5".
QString fmtDay(int v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%2d", v);
    return QString::fromLatin1(buf);
}

// A pale yellow background marks a field holding a placeholder; turning it off restores the
// application's base colour.
void setProvisional(QLineEdit *e, bool on)
{
    QPalette p = e->palette();
    p.setColor(QPalette::Base, on ? QColor(255, 255, 170) : QApplication::palette().color(QPalette::Base));
    e->setPalette(p);
}

// Set by btOkClick to whether the accepted dialog was a first-time setup; cleared by
// takeFirstTimeSetUp.
bool g_firstTimeDone = false;

} // namespace

// Reports the flag and clears it, so only the first call after a first-time setup returns true.
bool TfmCorpInfo::takeFirstTimeSetUp()
{
    const bool was = g_firstTimeDone;
    g_firstTimeDone = false;
    return was;
}

TfmCorpInfo::TfmCorpInfo(Session &session, QWidget *parent) : QDialog(parent), m_session(session)
{
    setObjectName("TfmCorpInfo");
    setWindowTitle("会社情報の設定");
    const TOption &opt = session.opt;
    // A numeric field limited to the given characters and length, using the session's options.
    auto num = [&](const char *name, const QString &allowed, int maxLen) {
        auto *e = new MasterNumEdit(opt, allowed, this);
        e->setObjectName(name);
        e->setMaxLength(maxLen);
        return e;
    };
    edSyamei = new MasterTextEdit(44, this);
    edSyamei->setObjectName("edSyamei");
    edHouNo = num("edHouNo", "0123456789", 13);
    edHouNo->setAlignment(Qt::AlignLeft);
    cbHouNoHide = new QCheckBox("隠す", this);
    cbHouNoHide->setObjectName("cbHouNoHide");
    // Checked before the toggled connection exists, so nothing masks the field here; fill() sets
    // the masked echo mode directly to match.
    cbHouNoHide->setChecked(true);
    edSikyubi = num("edSikyubi", "0123456789", 2);
    cbSikyuM1 = new QCheckBox("入力月の前月の給与明細とする", this);
    cbSikyuM1->setObjectName("cbSikyuM1");
    cbSikyuP1 = new QCheckBox("入力月の翌月を支給日とする", this);
    cbSikyuP1->setObjectName("cbSikyuP1");
    cbJuumin6 = new QCheckBox("住民税(6月分)をずらす", this);
    cbJuumin6->setObjectName("cbJuumin6");
    edJikanD = num("edJikanD", "0123456789.:", 6);
    rbJigyo = new QRadioButton("一般事業所", this);
    rbJigyo->setObjectName("rbJigyo");
    rbIgai = new QRadioButton("それ以外", this);
    rbIgai->setObjectName("rbIgai");
    edKoyRitu = num("edKoyRitu", "0123456789.", 6);
    rbSyoyoTuki6 = new QRadioButton("6か月以内", this);
    rbSyoyoTuki6->setObjectName("rbSyoyoTuki6");
    rbSyoyoTuki12 = new QRadioButton("6か月超", this);
    rbSyoyoTuki12->setObjectName("rbSyoyoTuki12");
    // The rates in the order they are shown, which is the order Enter follows.
    cbKenpoPref = new QComboBox(this);
    cbKenpoPref->setObjectName("cbKenpoPref");
    // Entry data 0 means no prefecture, which takePrefectureRates skips. The prefectures follow
    // with their codes, but only when the statutory table is loaded.
    cbKenpoPref->addItem("（協会けんぽ以外）", 0);
    if (const StatutoryRates *law = session.tables.statutory())
        for (const auto &[code, pref] : law->prefectures())
            cbKenpoPref->addItem(qs(pref), code);
    cbKenpoPref->setMaxVisibleItems(16);
    edKenRitu = num("edKenRitu", "0123456789.", 6);
    edSienRitu = num("edSienRitu", "0123456789.", 6);
    edKaiRitu = num("edKaiRitu", "0123456789.", 6);
    edNenRitu = num("edNenRitu", "0123456789.", 6);
    edKknRitu = num("edKknRitu", "0123456789.", 6);
    // Widths from the font, so that no figure is cut when the dialog is narrow.
    auto fit = [](QLineEdit *e, const char *widest) {
        e->setFixedWidth(e->fontMetrics().horizontalAdvance(widest) + 18);
    };
    for (auto *e : {edKoyRitu, edKenRitu, edKaiRitu, edNenRitu, edKknRitu, edSienRitu})
        fit(e, "99.999");
    fit(edSikyubi, "99");
    fit(edJikanD, "99.99");
    // The corporate number is usually shown masked, and the mask characters are the wider.
    edHouNo->setFixedWidth(
        std::max(edHouNo->fontMetrics().horizontalAdvance(QString(13, QLatin1Char('0'))),
                 edHouNo->fontMetrics().horizontalAdvance(QString(13, QChar(0x25CF)))) +
        18);

    // Layout.
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel("会社名称", this), 0, 0);
    grid->addWidget(edSyamei, 0, 1, 1, 3);
    grid->addWidget(new QLabel("法人番号", this), 1, 0);
    grid->addWidget(edHouNo, 1, 1);
    grid->addWidget(cbHouNoHide, 1, 2);
    grid->addWidget(new QLabel("(←12桁の場合は先頭に'0'を付加)", this), 1, 3);
    grid->addWidget(new QLabel("給与支給日", this), 2, 0);
    auto *dayRow = new QHBoxLayout;
    dayRow->addWidget(edSikyubi);
    dayRow->addWidget(new QLabel("日 (月末は31を入力)", this));
    dayRow->addStretch();
    grid->addLayout(dayRow, 2, 1, 1, 3);
    grid->addWidget(cbSikyuM1, 3, 1, 1, 3);
    grid->addWidget(cbJuumin6, 4, 1, 1, 3);
    grid->addWidget(cbSikyuP1, 5, 1, 1, 3);

    auto *cond = new QGroupBox("所定労働条件", this);
    auto *condLay = new QHBoxLayout(cond);
    condLay->addWidget(new QLabel("1日の労働時間", cond));
    condLay->addWidget(edJikanD);
    condLay->addWidget(new QLabel("時間", cond));
    condLay->addStretch();

    auto *koyo = new QGroupBox("雇用保険", this);
    auto *koyoLay = new QGridLayout(koyo);
    koyoLay->addWidget(rbJigyo, 0, 0);
    koyoLay->addWidget(rbIgai, 0, 1);
    koyoLay->addWidget(new QLabel("保険料負担率", koyo), 1, 0);
    auto *koyRow = new QHBoxLayout;
    koyRow->addWidget(edKoyRitu);
    koyRow->addWidget(new QLabel("%", koyo));
    koyRow->addStretch();
    koyoLay->addLayout(koyRow, 1, 1);

    // The bonus exception tax divides a bonus for more than six months by twelve.
    auto *syoyo = new QGroupBox("賞与の計算期間", this);
    auto *syoyoLay = new QHBoxLayout(syoyo);
    syoyoLay->addWidget(rbSyoyoTuki6);
    syoyoLay->addWidget(rbSyoyoTuki12);
    syoyoLay->addStretch();

    auto *ritu = new QGroupBox("保険料負担率", this);
    auto *rituLay = new QGridLayout(ritu);
    rituLay->addWidget(new QLabel("協会けんぽ", ritu), 0, 0);
    rituLay->addWidget(cbKenpoPref, 0, 1, 1, 3);
    const std::pair<const char *, MasterNumEdit *> rates[] = {{"健康保険", edKenRitu},
                                                              {"子ども・子育て支援金", edSienRitu},
                                                              {"介護保険", edKaiRitu},
                                                              {"厚生年金", edNenRitu},
                                                              {"厚生年金基金率", edKknRitu}};
    int row = 1;
    for (const auto &[caption, edit] : rates) {
        rituLay->addWidget(new QLabel(caption, ritu), row, 0);
        rituLay->addWidget(edit, row, 1);
        rituLay->addWidget(new QLabel("%", ritu), row, 2);
        ++row;
    }
    auto *btRitu = new QPushButton("料率選択", ritu);
    btRitu->setObjectName("btKenRitu");
    // Kept out of the focus chain, so moving through the rate fields passes it by.
    btRitu->setFocusPolicy(Qt::NoFocus);
    rituLay->addWidget(btRitu, 1, 3);
    connect(btRitu, &QPushButton::clicked, this, [this] { pickRate(); });

    auto *ok = new QPushButton("Ｏ Ｋ", this);
    ok->setObjectName("btOk");
    // Not auto-default, so that Enter in a field does not click OK.
    ok->setAutoDefault(false);
    auto *cancel = new QPushButton("キャンセル", this);
    cancel->setObjectName("btCancel");
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &TfmCorpInfo::btOkClick);
    connect(cancel, &QPushButton::clicked, this, &TfmCorpInfo::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *lower = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(cond);
    left->addWidget(koyo);
    left->addWidget(syoyo);
    left->addStretch();
    gbTransfer = new TransferBox(this);
    // The bank table is read from the two tables folders. When it cannot be loaded, m_banks stays
    // null and the transfer box is given a null table.
    if (auto banks = loadBankTable(m_session.loc.ProgDir + "tables", m_session.loc.BaseDir + "tables"))
        m_banks = std::make_unique<BankTable>(std::move(*banks));
    gbTransfer->setBankTable(m_banks.get());
    lower->addLayout(left);
    lower->addWidget(ritu);
    auto *basic = new QWidget(this);
    auto *basicLay = new QVBoxLayout(basic);
    basicLay->addLayout(grid);
    basicLay->addLayout(lower);
    basicLay->addWidget(gbTransfer);
    tsPayer = new PayerTab(this);
    tcCorp = new QTabWidget(this);
    tcCorp->setObjectName("tcCorp");
    tcCorp->addTab(basic, "基本情報");
    tcCorp->addTab(tsPayer, "住所・市区町村");
    tsOffice = new OfficeTab(this);
    tcCorp->addTab(tsOffice, "社会保険");
    tsSummary = new SummaryTab(this);
    tcCorp->addTab(tsSummary, "総括表");
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(tcCorp);
    lay->addLayout(buttons);

    // Behaviour.
    connect(cbHouNoHide, &QCheckBox::toggled, this, [this](bool hide) {
        edHouNo->setEchoMode(hide ? QLineEdit::Password : QLineEdit::Normal);
    });
    // Choosing an insurance class replaces the rate with that class's rate from koyouRate.
    connect(rbJigyo, &QRadioButton::clicked, this, [this] { edKoyRitu->setText(fmtRate(koyouRate(true))); });
    connect(rbIgai, &QRadioButton::clicked, this, [this] { edKoyRitu->setText(fmtRate(koyouRate(false))); });
    // activated fires only on a user's choice, so the setCurrentIndex in fill() does not overwrite
    // stored rates.
    connect(cbKenpoPref, &QComboBox::activated, this, [this] { takePrefectureRates(); });
    // P1 and M1 exclude each other, which the -1/1/0 SikyuKbn encoding in btOkClick relies on. The
    // warning waits until the dialog has been shown, so fill() setting the box stays silent.
    connect(cbSikyuP1, &QCheckBox::toggled, this, [this](bool on) {
        if (!on)
            return;
        cbSikyuM1->setChecked(false);
        if (m_shown)
            m_session.ask().information("この設定を使用するのはお勧めしません。");
    });
    // Juumin6 can only be chosen with M1 checked, and is unchecked whenever M1 is.
    connect(cbSikyuM1, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            cbSikyuP1->setChecked(false);
        else
            cbJuumin6->setChecked(false);
        cbJuumin6->setEnabled(on);
    });
    // On leaving a non-empty field, the text is checked and reformatted, with the code split into
    // width and decimals: 20 gives width 2 and no decimals, so 5 shows as " 5"; 63 gives width 6
    // and 3 decimals, so 9.1 shows as " 9.100".
    auto reformat = [this](MasterNumEdit *e, int code) {
        connect(e, &MasterNumEdit::left, this, [this, e, code] {
            if (e->text().trimmed().isEmpty())
                return;
            std::string t = CheckNumText(us(e->text()), code, m_session.ask());
            double v = TextToNum(t, m_session.ask());
            char buf[64];
            std::snprintf(buf, sizeof buf, "%*.*f", code / 10, code % 10, v);
            e->setText(QString::fromLatin1(buf));
        });
    };
    reformat(edSikyubi, 20);
    for (auto *e : {edKoyRitu, edKenRitu, edKaiRitu, edNenRitu, edKknRitu, edSienRitu})
        reformat(e, 63);
    // The hours are parsed again and shown in the user's time style.
    connect(edJikanD, &MasterNumEdit::left, this, [this] {
        if (edJikanD->text().trimmed().isEmpty())
            return;
        double h = TextToJikan(us(edJikanD->text()), m_session.ask());
        edJikanD->setText(qs(FmtJikan(h, m_session.opt.TimeStyle)));
    });

    // Called after the connections, so the toggle handlers run while fill() sets the boxes;
    // m_shown is still false, so no warning appears.
    fill();
}

void TfmCorpInfo::fill()
{
    // The transfer settings live in the company database.
    m_transferSet = false;
    std::optional<TransferSettings> transfer;
    // The cached state is cleared first, so a company without a stored record is compared against
    // empty values.
    m_address.reset();
    m_tel.reset();
    m_municipalities.clear();
    m_office = {};
    CompanyRecords stored = loadCompanyRecords(m_session.dataDir);
    if (stored.company) {
        m_address = stored.company->Address;
        m_tel = stored.company->Tel;
        // The whole record is kept, both as the base the office and summary tabs build on and as
        // the baseline for detecting changes at OK.
        m_office = *stored.company;
    }
    m_municipalities = std::move(stored.municipalities);
    transfer = stored.transfer;
    // Remembered so that clearing transfer settings that were stored before still causes a save.
    m_transferSet = transfer.has_value();
    gbTransfer->setSettings(transfer);
    tsPayer->setData(m_address, m_tel, m_municipalities);
    TKihonRec &k = m_session.img->Kihon;
    tsOffice->setData(m_office, fromSjis(trim(k.Syamei.view())));
    tsSummary->setData(m_office);
    // An empty company name marks a first-time setup.
    m_firstTime = trim(k.Syamei.view()).empty();
    // Defaults for rates never entered; they stay even when the dialog is cancelled. A new
    // company starts with the statutory rates of the period; the fixed values fill what the
    // law has not published.
    const StatutoryRates *law = m_session.tables.statutory();
    const std::optional<PeriodMonths> months = m_session.periodMonths();
    // Statutory defaults apply only on first setup, and only when both the table and the period
    // are known.
    if (m_firstTime && law && months)
        setStatutoryDefaults(k, *law, *months);
    // A zero employment rate also selects the general class, so the radio buttons below agree with
    // the rate.
    if (k.KoyRitu == 0) {
        k.Jigyo = true;
        k.KoyRitu = 0.300;
    }
    if (k.KaiRitu == 0)
        k.KaiRitu = 0.865;
    if (k.NenRitu == 0)
        k.NenRitu = 9.15;

    (k.Jigyo ? rbJigyo : rbIgai)->setChecked(true);
    edSyamei->setText(fromSjis(trim(k.Syamei.view())));
    edHouNo->setText(qs(formatHouNo(k.HouNo)));
    edHouNo->setEchoMode(QLineEdit::Password);
    edSikyubi->setText(fmtDay(k.Sikyubi));
    cbSikyuP1->setChecked(k.SikyuKbn == 1);
    cbSikyuM1->setChecked(k.SikyuKbn == -1);
    cbJuumin6->setChecked(k.SikyuKbn == -1 && k.Juumin6 == 1);
    cbJuumin6->setEnabled(cbSikyuM1->isChecked());
    edJikanD->setText(qs(FmtJikan(k.JikanD, m_session.opt.TimeStyle)));
    edKoyRitu->setText(fmtRate(k.KoyRitu));
    edKenRitu->setText(fmtRate(k.KenRitu));
    edKaiRitu->setText(fmtRate(k.KaiRitu));
    edNenRitu->setText(fmtRate(k.NenRitu));
    edKknRitu->setText(fmtRate(k.KknRitu));
    edSienRitu->setText(fmtRate(k.SienRitu));
    // A code not in the list gives -1 from findData and falls back to the first entry.
    cbKenpoPref->setCurrentIndex(std::max(0, cbKenpoPref->findData(k.KenpoPref)));
    (k.SyoyoTuki == 12 ? rbSyoyoTuki12 : rbSyoyoTuki6)->setChecked(true);
    // The snapshot is taken after the defaults, so only the user's edits count as a change at OK.
    // The index order here must match the comparison in btOkClick.
    m_oldRates[0] = k.KenRitu;
    m_oldRates[1] = k.KaiRitu;
    m_oldRates[2] = k.NenRitu;
    m_oldRates[3] = k.KknRitu;
    m_oldRates[4] = k.SienRitu;

    // First-setup placeholders go into the widgets only, not into Kihon, and are marked yellow
    // below.
    if (m_firstTime) {
        edSyamei->setText("株式会社○○");
        edJikanD->setText(m_session.opt.TimeStyle == 0 ? " 8.00" : " 8:00");
        edSikyubi->setText("20");
    }
    for (QLineEdit *e : {static_cast<QLineEdit *>(edSyamei), static_cast<QLineEdit *>(edJikanD),
                         static_cast<QLineEdit *>(edSikyubi)})
        setProvisional(e, m_firstTime);
}

void TfmCorpInfo::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Acts on the first show only, so the focus and the first-time message are not repeated.
    if (m_shown)
        return;
    m_shown = true;
    edSyamei->setFocus();
    if (m_firstTime)
        m_session.ask().information(
            "会社名や所定労働条件などの会社情報を設定して下さい。\r\r（薄黄色の項目は仮の内容が入っているので修正が必要です。\r"
            "　詳細はF1キーを押してヘルプを参照して下さい。）");
}

// Uses the table's employment-insurance rate for the chosen class in the period's working month.
// It falls back to fixed values when there is no table, no period or no such rate.
double TfmCorpInfo::koyouRate(bool general) const
{
    const StatutoryRates *law = m_session.tables.statutory();
    const std::optional<PeriodMonths> months = m_session.periodMonths();
    if (law && months)
        if (auto r = law->koyou(general ? KoyouClass::General : KoyouClass::AgriSake, months->work))
            return *r;
    return general ? 0.3 : 0.4;
}

// True only when the table gives a positive levy rate for the premium month; without a table or a
// month, a zero levy is accepted.
bool TfmCorpInfo::levyDue() const
{
    const StatutoryRates *law = m_session.tables.statutory();
    const std::optional<YearMonth> month = m_session.premiumMonth();
    if (!law || !month)
        return false;
    const std::optional<double> r = law->sien(*month);
    return r && *r > 0;
}

// Fills the health rate for the chosen prefecture and the nursing rate for the premium month.
// Nothing happens for entry 0 or without a table and a month, and a rate the table lacks leaves
// its field as it was.
void TfmCorpInfo::takePrefectureRates()
{
    const int pref = cbKenpoPref->currentData().toInt();
    const StatutoryRates *law = m_session.tables.statutory();
    const std::optional<YearMonth> month = m_session.premiumMonth();
    if (pref == 0 || !law || !month)
        return;
    if (auto r = law->kenpo(pref, *month))
        edKenRitu->setText(fmtRate(*r));
    if (auto r = law->kaigo(*month))
        edKaiRitu->setText(fmtRate(*r));
}

// A modal picker; the health rate changes only when the picker is accepted and holds a rate.
void TfmCorpInfo::pickRate()
{
    TfmKenRitu picker(m_session, this);
    if (picker.exec() == QDialog::Accepted && picker.rate())
        edKenRitu->setText(fmtRate(*picker.rate()));
}

namespace
{

// Compares the municipalities position by position, so the same rows in another order count as
// changed.
bool samePayer(const PayerTab::Values &v, const std::optional<std::string> &address,
               const std::optional<std::string> &tel, const std::vector<companydb::Municipality> &munis)
{
    if (v.Address != address || v.Tel != tel || v.municipalities.size() != munis.size())
        return false;
    for (std::size_t i = 0; i < munis.size(); ++i)
        if (v.municipalities[i].Code != munis[i].Code || v.municipalities[i].Name != munis[i].Name ||
            v.municipalities[i].Designation != munis[i].Designation)
            return false;
    return true;
}

// The grid's municipalities in place of those stored: a code no longer listed is removed.
} // namespace

void TfmCorpInfo::btOkClick()
{
    Prompter &ask = m_session.ask();
    // The checks run in this order, and each stops at its first failure with nothing stored; a
    // failing tab is brought to the front.
    const auto transfer = gbTransfer->settings();
    if (!transfer) {
        ask.error(transfer.message());
        return;
    }
    const auto payer = tsPayer->values();
    if (!payer) {
        tcCorp->setCurrentWidget(tsPayer);
        ask.error(payer.message());
        return;
    }
    // Built on the loaded record, and the summary is then built on this result, so the summary
    // record carries the fields of both tabs.
    const auto office = tsOffice->applyTo(m_office);
    if (!office) {
        tcCorp->setCurrentWidget(tsOffice);
        ask.error(office.message());
        tsOffice->focusBadField();
        return;
    }
    const auto summary = tsSummary->applyTo(*office);
    if (!summary) {
        tcCorp->setCurrentWidget(tsSummary);
        ask.error(summary.message());
        tsSummary->focusBadField();
        return;
    }
    auto numOf = [&](QLineEdit *e) { return TextToNum(us(e->text()), ask); };
    // Trimmed before the emptiness test, so a name of spaces only is refused; it is cut to 44
    // bytes when stored.
    const std::string name = trim(toSjisCut(edSyamei->text().trimmed(), 1000));
    if (name.empty()) {
        ask.error("会社名が入力されていません。");
        edSyamei->setFocus();
        return;
    }
    const double jikanD = TextToJikan(us(edJikanD->text()), ask);
    if (jikanD == 0) {
        ask.error("所定労働条件が入力されていません。");
        edJikanD->setFocus();
        return;
    }
    // Must be a whole day from 1 to 31: 20 passes, while 0, 32 and 20.5 are refused.
    const double day = numOf(edSikyubi);
    if (day < 1 || day > 31 || day != std::floor(day)) {
        ask.error("給与支給日の入力に誤りがあります。");
        edSikyubi->setFocus();
        return;
    }
    const double koy = numOf(edKoyRitu), ken = numOf(edKenRitu), kai = numOf(edKaiRitu),
                 nen = numOf(edNenRitu), kkn = numOf(edKknRitu), sien = numOf(edSienRitu);
    // The levy may be 0 only in months before it was levied.
    const bool sienMissing = sien == 0 && levyDue();
    if (koy == 0 || ken == 0 || kai == 0 || sienMissing || nen == 0) {
        ask.error("保険料負担率が入力されていません。");
        // The focus goes to the first missing rate, in the order employment, health, nursing,
        // levy, pension; a missing health rate opens the picker instead.
        if (koy == 0)
            edKoyRitu->setFocus();
        else if (ken == 0)
            pickRate();
        else if (kai == 0)
            edKaiRitu->setFocus();
        else if (sienMissing)
            edSienRitu->setFocus();
        else
            edNenRitu->setFocus();
        return;
    }
    // The corporate number is taken as the digit string it is, check digit included.
    auto houNo = parseHouNo(us(edHouNo->text().trimmed()));
    if (!houNo) {
        ask.error("法人番号の入力に誤りがあります。");
        edHouNo->setFocus();
        return;
    }

    // The settings file first: when it cannot be written nothing is stored and the user is told.
    if (Status s = writeDefJikanD(m_session.corpIni, jikanD); !s) {
        ask.error(s.message());
        return;
    }
    TKihonRec &k = m_session.img->Kihon;
    k.Syamei.set(CutBytes(name, 44));
    k.HouNo = *houNo;
    k.Sikyubi = static_cast<std::int32_t>(day);
    k.JikanD = jikanD;
    k.KoyRitu = koy;
    k.KenRitu = ken;
    k.KaiRitu = kai;
    k.NenRitu = nen;
    k.KknRitu = kkn;
    k.SienRitu = sien;
    k.KenpoPref = cbKenpoPref->currentData().toInt();
    // Stored as 12 or 0; fill() shows any value but 12 as the six-month choice.
    k.SyoyoTuki = rbSyoyoTuki12->isChecked() ? 12 : 0;
    k.Jigyo = rbJigyo->isChecked();
    // -1 for M1, 1 for P1, 0 for neither; the toggle handlers keep both from being checked at
    // once.
    k.SikyuKbn = cbSikyuM1->isChecked() ? -1 : cbSikyuP1->isChecked() ? 1 : 0;
    k.Juumin6 = cbJuumin6->isChecked() ? 1 : 0;

    // The fields show three decimals, so a rate counts as changed when its shown value did.
    auto changed = [](double now, double before) { return std::llround(now * 1000) != std::llround(before * 1000); };
    if (changed(ken, m_oldRates[0]) || changed(kai, m_oldRates[1]) || changed(nen, m_oldRates[2]) ||
        changed(kkn, m_oldRates[3]) || changed(sien, m_oldRates[4])) {
        const GradeTable *grades = m_session.tables.grades();
        // Without any graded employee or without a grade table, only a notice is shown. Otherwise
        // the user may re-grade now, and the employees that could not be graded are named
        // afterwards.
        if (!planRateChange(*m_session.img).anyGrade || !grades) {
            ask.information(kRateChangeInfo);
        } else if (ask.ask(Prompter::Kind::Confirmation, Prompter::Buttons::YesNo, kRateChangeAsk) ==
                   Prompter::Answer::Yes) {
            auto names = applyRateChange(*m_session.img, *grades, m_session.premiumMonth());
            if (!names.empty())
                ask.information(rateChangeUngradedMessage(names));
        }
    }
    // Compared against the snapshot that fill() took.
    const bool payerChanged = !samePayer(*payer, m_address, m_tel, m_municipalities) ||
                              !sameOffice(*office, m_office) || !sameSummary(*summary, m_office);
    // Saved when transfer settings are given now or were stored before, or when any tab's values
    // changed.
    if (*transfer || m_transferSet || payerChanged) {
        // Stored (or cleared) in the company database; the rest of the window is in the period.
        const std::string noLock =
            *transfer || m_transferSet
                ? "振込設定を保存できません（設定フォルダーを他のカナリエが使用中です）。"
                : "会社の住所・市区町村と社会保険の設定を保存できません（設定フォルダーを他のカナリエが使用中です）。";
        const auto edit = [&](companydb::CompanyInfo &c) {
            c.Address = payer->Address;
            c.Tel = payer->Tel;
            c.OfficePref = office->OfficePref;
            c.OfficeDistrict = office->OfficeDistrict;
            c.OfficeSymbol = office->OfficeSymbol;
            c.OfficeNumber = office->OfficeNumber;
            c.Zip = office->Zip;
            c.OfficeName = office->OfficeName;
            c.Owner = office->Owner;
            c.Specified = office->Specified;
            c.Closing = office->Closing;
            c.ContactName = summary->ContactName;
            c.ContactSection = summary->ContactSection;
            c.ContactTel = summary->ContactTel;
            c.Business = summary->Business;
            c.Accountant = summary->Accountant;
            c.AccountantTel = summary->AccountantTel;
            c.Submitted = summary->Submitted;
            // Given settings are written. Settings that were stored before and are now absent are
            // cleared: text and type to no value, the two flags to false.
            if (*transfer || m_transferSet) {
                const TransferSettings t = transfer->value_or(TransferSettings{});
                auto opt = [&](const std::string &v) {
                    return *transfer ? std::optional<std::string>(v) : std::nullopt;
                };
                c.TransferCode = opt(t.code);
                c.TransferName = opt(t.name);
                c.TransferBank = opt(t.bank);
                c.TransferBranch = opt(t.branch);
                c.TransferNumber = opt(t.number);
                c.TransferType = *transfer ? std::optional<int>(t.type) : std::nullopt;
                c.TransferCRLF = *transfer && t.crlf;
                c.TransferSogo = *transfer && t.sogo;
            }
        };
        // A failed save is reported, and the dialog still recalculates and closes.
        if (Status s =
                saveCompanyRecords(m_session, edit, m_municipalities, payer->municipalities, noLock);
            !s)
            ask.error(s.message());
    }
    recalcAfterChange(m_session);
    // Read later through takeFirstTimeSetUp.
    g_firstTimeDone = m_firstTime;
    QDialog::accept();
}

void TfmCorpInfo::reject()
{
    // During a first-time setup, cancelling needs a yes; any other answer keeps the dialog open.
    if (m_firstTime &&
        m_session.ask().ask(Prompter::Kind::Confirmation, Prompter::Buttons::YesNo,
                            "初期設定を中止し、カナリエを終了して宜しいですか？") != Prompter::Answer::Yes)
        return;
    QDialog::reject();
}

} // namespace orv
