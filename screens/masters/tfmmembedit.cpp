#include "screens/masters/tfmmembedit.h"

#include "screens/yearend/tfmretirement.h"

#include "screens/common/entermoveson.h"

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
#include "screens/masters/accountstab.h"
#include "screens/masters/leavetab.h"
#include "screens/masters/insuredtab.h"
#include "screens/masters/payeetab.h"
#include "settings/membertemplate.h"
#include "session/employeestore.h"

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
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace orv {

using namespace membedit;

namespace {

const NumField &fieldOf(const std::string &name)
{
    for (const auto &f : kNumFields)
        if (name == f.field)
            return f;
    return kNumFields[0];
}

// The commuting units beyond the two the list offers, so that a record holding one keeps it.
const char *const kSikUnitNames[] = {"",          "1日毎",     "毎月",      "1･4･7･10月", "2･5･8･11月",
                                     "3･6･9･12月", "1･7月",     "2･8月",     "3･9月",     "4･10月",
                                     "5･11月",     "6･12月"};

bool g_gradeConfirmed = false; // the grade-table question is asked once per run

constexpr const char *kTanjobiError = "生年月日の入力に誤りがあります。\r"
                                      "（例：昭和61年6月1日、S61.6.1、1986/6/1）";

QString tanjobiText(const TSyainRec &r)
{
    const auto d = birthDateOf(r);
    return d ? eraDateText(*d) : QString();
}

} // namespace

TfmMembEdit::TfmMembEdit(Session &session, QWidget *parent) : QDialog(parent), m_session(session)
{
    setObjectName("TfmMembEdit");
    buildUi();
    EnterMovesOn::install(cbKubun);
    EnterMovesOn::installOnChoices(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (auto *n = qobject_cast<MasterNumEdit *>(now); n && isAncestorOf(n))
            m_lastNum = n;
        btCalc->setEnabled(!m_viewOnly && qobject_cast<MasterNumEdit *>(now) && isAncestorOf(now));
    });
}

// The focus moves while the children are destroyed: the window must no longer hear of it.
TfmMembEdit::~TfmMembEdit() { disconnect(qApp, nullptr, this, nullptr); }

MasterNumEdit *TfmMembEdit::num(const char *field) const { return m_nums.at(field); }

void TfmMembEdit::setFirstTime(bool on) { m_firstTime = on; }

void TfmMembEdit::prepareNew()
{
    std::memset(&m_work, 0, sizeof m_work);
    m_work.Kubun = 2;
    m_work.Keitai = 1;
    m_work.SikUnit = 2;
    if (auto t = readMemberTemplate(memberTemplatePath(m_session.dataDir)))
        m_work = *t;
    else if (m_firstTime)
        if (auto p = readMemberTemplate(provisionalTemplatePath(m_session.loc.ProgDir)))
            m_work = *p;
}

void TfmMembEdit::setNew()
{
    if (TfmCorpInfo::takeFirstTimeSetUp())
        m_firstTime = true;
    m_new = true;
    m_slot = 0;
    m_viewOnly = false;
    prepareNew();
    loadRecord();
    if (m_firstTime)
        edSimei->setText("阿井 宇江夫");
}

void TfmMembEdit::setSlot(int slot)
{
    m_new = false;
    m_slot = slot;
    m_work = m_session.img->Syain[slot];
    loadRecord();
}

void TfmMembEdit::setViewOnly(int slot)
{
    m_viewOnly = true;
    setSlot(slot);
}

void TfmMembEdit::loadRecord()
{
    m_loading = true;
    setWindowTitle(m_viewOnly ? "社員情報の表示" : "社員情報の編集");
    btCancel->setText(m_viewOnly ? "閉じる" : "ｷｬﾝｾﾙ");
    TSyainRec &w = m_work;
    if (w.Kubun > 0 && w.Kubun <= 5)
        w.KubunMei.set(sjis(kKubunList[w.Kubun]));
    edSimei->setText(fromSjis(trim(w.Simei.view())));
    edBusyo->setText(fromSjis(trim(w.Busyo.view())));
    // Kubun 0 or -1 with a text of its own (typed, or read from a CSV file) shows that text:
    // choosing list entry 0 would show, and then store, an empty class.
    if (w.Kubun >= 1 && w.Kubun <= 5)
        cbKubun->setCurrentIndex(w.Kubun);
    else
        cbKubun->setCurrentIndex(-1);
    cbKubun->setEditText(fromSjis(trim(w.KubunMei.view())));
    edMyNo->setText(qs(formatMyNo(w.MyNo)));
    cbKeitai->setCurrentIndex(w.Keitai >= 1 && w.Keitai <= 3 ? w.Keitai - 1 : 0);
    (w.Zeigaku == 1 ? rbZeigaku1 : rbZeigaku0)->setChecked(true);
    edMailAdrs->setText(fromSjis(trim(w.MailAdrs.view())));
    cbGenkin->setChecked(w.Genkin);
    const std::string tai = w.TaiYMD.str();
    cbTaisyo->setChecked(!trim(tai).empty());
    auto part = [&](int i) { return tai.size() >= static_cast<std::size_t>(i + 2) ? qs(tai.substr(i, 2)) : QString(); };
    edTaiYY->setText(cbTaisyo->isChecked() ? part(0) : QString());
    edTaiMM->setText(cbTaisyo->isChecked() ? part(2) : QString());
    edTaiDD->setText(cbTaisyo->isChecked() ? part(4) : QString());
    edChouson->setText(fromSjis(trim(w.Chouson.view())));
    m_tanjobiText = tanjobiText(w);
    edTanjobi->setText(m_tanjobiText);
    for (const auto &f : kNumFields)
        m_nums[f.field]->setText(fmtNum(f.kind, syainInt(w, f.field)));
    cbSikUnit->clear();
    cbSikUnit->addItem(kSikUnitNames[1], 1);
    cbSikUnit->addItem(kSikUnitNames[2], 2);
    if (w.SikUnit >= 3 && w.SikUnit <= 11)
        cbSikUnit->addItem(kSikUnitNames[w.SikUnit], w.SikUnit);
    cbSikUnit->setCurrentIndex(cbSikUnit->findData(w.SikUnit) >= 0 ? cbSikUnit->findData(w.SikUnit) : 1);
    cbKoyou->setChecked(w.Koyou);
    cbKenkou->setChecked(w.Kenkou);
    cbKaigo->setChecked(w.Kaigo);
    cbNenHoken->setChecked(w.NenHoken);
    cbNenKikin->setChecked(w.NenKikin);
    cbNoSyoto->setChecked(w.NoSyoto);
    m_grade = w.KenhoTokyu;
    applyEnablement();
    updateStepButtons();
    loadAccounts();
    loadLeaves();
    loadPayee();
    m_loading = false;

    // What the controls give unchanged, the reference for the change test of stepping.
    TSyainRec probe = m_work;
    QWidget *focus = QApplication::focusWidget();
    SilentPrompter quiet;
    Prompter *saved = m_session.prompter;
    m_session.prompter = &quiet;
    storeControls(probe, true);
    m_session.prompter = saved;
    m_loadedControls = probe;
    if (focus)
        focus->setFocus();
    (m_viewOnly ? static_cast<QWidget *>(btCancel) : edSimei)->setFocus();
}

void TfmMembEdit::applyEnablement()
{
    const int keitai = cbKeitai->currentIndex() + 1;
    lbChingin1->setText(keitai == 2 ? "日給" : keitai == 3 ? "時給" : "基本給");
    const bool edit = !m_viewOnly;
    for (QWidget *w : findChildren<QWidget *>()) {
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QCheckBox *>(w) || qobject_cast<QComboBox *>(w) ||
            qobject_cast<QRadioButton *>(w)) {
            if (qobject_cast<QLineEdit *>(w) && qobject_cast<QComboBox *>(w->parentWidget()))
                continue;
            w->setEnabled(edit);
        }
    }
    // A new employee has no key yet and no saved pay: nothing to compute a 退職金 for.
    btRetirement->setEnabled(!m_new);
    if (!edit) {
        for (auto *b : {btKihon, btTokyu, btCalc, btOk})
            b->setEnabled(false);
        return;
    }
    btKihon->setEnabled(true);
    btTokyu->setEnabled(true);
    btOk->setEnabled(true);
    num("Yukyu")->setEnabled(keitai == 2 || keitai == 3);
    num("KenhoRyo")->setEnabled(cbKenkou->isChecked());
    num("SienRyo")->setEnabled(cbKenkou->isChecked());
    cbKaigo->setEnabled(cbKenkou->isChecked());
    num("KaigoRyo")->setEnabled(cbKenkou->isChecked() && cbKaigo->isChecked());
    num("KoseiRyo")->setEnabled(cbNenHoken->isChecked());
    num("Kakekin")->setEnabled(cbNenKikin->isChecked());
    for (auto *e : {edTaiYY, edTaiMM, edTaiDD})
        e->setEnabled(cbTaisyo->isChecked());
}

void TfmMembEdit::updateStepButtons()
{
    const std::vector<int> order = masterOrder(*m_session.img);
    int pos = -1;
    for (std::size_t i = 0; i < order.size(); ++i)
        if (order[i] == m_slot)
            pos = static_cast<int>(i);
    const bool can = !m_new && !m_viewOnly && pos >= 0;
    btPrev->setEnabled(can && pos > 0);
    btNext->setEnabled(can && pos + 1 < static_cast<int>(order.size()));
}

bool TfmMembEdit::storeControls(TSyainRec &rec, bool forTemplate)
{
    Prompter &ask = m_session.ask();
    // Numbers first, so that a refused value leaves the record untouched.
    std::map<std::string, std::int32_t> values;
    for (const auto &f : kNumFields) {
        MasterNumEdit *e = m_nums[f.field];
        auto v = parseMasterInt(us(e->text()), f.kind != NumKind::Count);
        if (v && (*v > maxOf(f.kind) || *v < -maxOf(f.kind)))
            v = Status::error(kNumberTooLargeMessage);
        if (!v) {
            ask.error(v.message());
            e->setFocus();
            return false;
        }
        values[f.field] = *v;
    }
    auto myNo = parseMyNo(us(edMyNo->text().trimmed()));
    if (!myNo) {
        ask.error("マイナンバーの入力に誤りがあります。");
        edMyNo->setFocus();
        return false;
    }
    std::optional<Date> birth;
    if (!edTanjobi->text().trimmed().isEmpty()) {
        birth = parseEraDate(edTanjobi->text());
        if (!birth || m_session.today() < *birth) {
            ask.error(kTanjobiError);
            edTanjobi->setText(m_tanjobiText);
            edTanjobi->setFocus();
            return false;
        }
    }

    if (rec.UniqueKey.empty() && !forTemplate)
        createMasterRecord(*m_session.img, rec);
    rec.Simei.set(CutBytes(trim(toSjisCut(edSimei->text(), 16)), 20));
    rec.Busyo.set(trim(toSjisCut(edBusyo->text(), 16)));
    const QString kubun = cbKubun->currentText();
    int idx = -1;
    for (int i = 0; i <= 5; ++i)
        if (kubun == kKubunList[i])
            idx = i;
    // A class text left as loaded keeps its stored number (0 and -1 both mean a text of its own).
    if (idx <= 0 && m_work.Kubun <= 0 && kubun == fromSjis(trim(m_work.KubunMei.view())))
        idx = m_work.Kubun;
    rec.Kubun = idx;
    rec.KubunMei.set(toSjisCut(kubun, 10));
    rec.Keitai = cbKeitai->currentIndex() + 1;
    rec.Zeigaku = rbZeigaku1->isChecked() ? 1 : 0;
    rec.MailAdrs.set(trim(toSjisCut(edMailAdrs->text(), 48)));
    rec.Genkin = cbGenkin->isChecked();
    char tai[16];
    std::snprintf(tai, sizeof tai, "%2s%2s%2s", us(edTaiYY->text().trimmed()).c_str(),
                  us(edTaiMM->text().trimmed()).c_str(), us(edTaiDD->text().trimmed()).c_str());
    rec.TaiYMD.set(trim(tai).empty() ? std::string() : std::string(tai, 6));
    rec.Chouson.set(trim(toSjisCut(edChouson->text(), 16)));
    for (const auto &[field, v] : values)
        setSyainInt(rec, field.c_str(), v);
    rec.SikUnit = cbSikUnit->currentData().toInt();
    rec.Koyou = cbKoyou->isChecked();
    rec.Kenkou = cbKenkou->isChecked();
    rec.Kaigo = cbKaigo->isChecked();
    rec.NenHoken = cbNenHoken->isChecked();
    rec.NenKikin = cbNenKikin->isChecked();
    rec.NoSyoto = cbNoSyoto->isChecked();
    rec.MyNo = *myNo;
    rec.Tanjobi = tanjobiOf(birth);
    rec.KenhoTokyu = static_cast<std::uint16_t>(m_grade);
    std::memset(rec.reserved164, 0, sizeof rec.reserved164);
    std::memset(rec.reserved212, 0, sizeof rec.reserved212);
    std::memset(rec.reserved354, 0, sizeof rec.reserved354);
    for (auto *s : {&rec.Simei, &rec.Busyo, &rec.Chouson})
        s->normalize();
    rec.MailAdrs.normalize();
    rec.TaiYMD.normalize();
    rec.KubunMei.normalize();
    return true;
}

namespace
{

// The stored record with the fields the user changed: a field of `now` (what the controls give
// at OK) that differs from `loaded` (what they gave right after loading) replaces the stored one;
// every other field keeps its stored bytes, however the controls would show or normalise it.
// Fields that only mean something together travel together (the class and its text, the
// commuting amounts and their unit).
TSyainRec changedFieldsOnly(const TSyainRec &stored, const TSyainRec &loaded, const TSyainRec &now)
{
    TSyainRec out = stored;
    auto differs = [&](auto member) {
        return std::memcmp(&(loaded.*member), &(now.*member), sizeof(now.*member)) != 0;
    };
    auto take = [&](auto member) { std::memcpy(&(out.*member), &(now.*member), sizeof(now.*member)); };
    auto one = [&](auto member) {
        if (differs(member))
            take(member);
    };
    one(&TSyainRec::Simei);
    one(&TSyainRec::Busyo);
    one(&TSyainRec::UniqueKey);
    if (differs(&TSyainRec::Kubun) || differs(&TSyainRec::KubunMei)) {
        take(&TSyainRec::Kubun);
        take(&TSyainRec::KubunMei);
    }
    if (differs(&TSyainRec::Koutuhi0) || differs(&TSyainRec::Koutuhi1) || differs(&TSyainRec::SikUnit)) {
        take(&TSyainRec::Koutuhi0);
        take(&TSyainRec::Koutuhi1);
        take(&TSyainRec::SikUnit);
    }
    one(&TSyainRec::Keitai);
    one(&TSyainRec::Zeigaku);
    one(&TSyainRec::Fuyou);
    one(&TSyainRec::Sinzoku);
    one(&TSyainRec::Chingin1);
    one(&TSyainRec::Chingin2);
    one(&TSyainRec::Chingin3);
    one(&TSyainRec::Chingin4);
    one(&TSyainRec::Chingin5);
    one(&TSyainRec::Juumin6);
    one(&TSyainRec::Juumin);
    one(&TSyainRec::Yakuin);
    one(&TSyainRec::Family);
    one(&TSyainRec::Teate);
    one(&TSyainRec::Koujo);
    one(&TSyainRec::Yukyu);
    one(&TSyainRec::Kekkin);
    one(&TSyainRec::Chisou);
    one(&TSyainRec::Koyou);
    one(&TSyainRec::Kenkou);
    one(&TSyainRec::KenhoRyo);
    one(&TSyainRec::Kaigo);
    one(&TSyainRec::KaigoRyo);
    one(&TSyainRec::NenHoken);
    one(&TSyainRec::KoseiRyo);
    one(&TSyainRec::NenKikin);
    one(&TSyainRec::Kakekin);
    one(&TSyainRec::SienRyo);
    one(&TSyainRec::Tanjobi);
    one(&TSyainRec::Genkin);
    one(&TSyainRec::MailAdrs);
    one(&TSyainRec::TaiYMD);
    one(&TSyainRec::KenhoTokyu);
    one(&TSyainRec::MyNo);
    one(&TSyainRec::NoSyoto);
    one(&TSyainRec::Chouson);
    return out;
}

bool sameAccounts(const EmployeeAccounts &a, const EmployeeAccounts &b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t k = 0; k < a.size(); ++k)
        if (a[k].bank != b[k].bank || a[k].branch != b[k].branch || a[k].type != b[k].type ||
            a[k].number != b[k].number || a[k].holder != b[k].holder || a[k].fixed != b[k].fixed)
            return false;
    return true;
}

} // namespace

void TfmMembEdit::step(int dir)
{
    TSyainRec now = m_work;
    if (!storeControls(now, true))
        return;
    const auto accounts = tsAccounts->accounts();
    if (std::memcmp(&now, &m_loadedControls, sizeof now) != 0 || !accounts ||
        !sameAccounts(*accounts, m_loadedAccounts) || payeeChanged() || tsLeaves->changed()) {
        m_session.ask().warning("データ内容に変更がある場合は出来ません。");
        return;
    }
    const std::vector<int> order = masterOrder(*m_session.img);
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (order[i] != m_slot)
            continue;
        const long target = static_cast<long>(i) + dir;
        if (target >= 0 && target < static_cast<long>(order.size()))
            setSlot(order[target]);
        return;
    }
}

void TfmMembEdit::btOkClick()
{
    Prompter &ask = m_session.ask();
    if (edSimei->text().trimmed().isEmpty()) {
        ask.error("氏名を入力して下さい。");
        edSimei->setFocus();
        return;
    }
    const QString my = edMyNo->text().trimmed();
    if (!my.isEmpty() && !parseMyNo(us(my))) {
        ask.error("マイナンバーの入力に誤りがあります。");
        edMyNo->setFocus();
        return;
    }
    auto accounts = tsAccounts->accounts();
    if (!accounts) {
        ask.error(accounts.message());
        tcMemb->setCurrentWidget(tsAccounts);
        return;
    }
    if (auto leaves = tsLeaves->leaves(); !leaves) {
        ask.error(leaves.message());
        tcMemb->setCurrentWidget(tsLeaves);
        return;
    }
    if (auto payee = tsPayee->values(); !payee) {
        ask.error(payee.message());
        tcMemb->setCurrentWidget(tsPayee);
        tsPayee->focusBadField();
        return;
    }
    if (auto insured = tsInsured->applyTo({}); !insured) {
        ask.error(insured.message());
        tcMemb->setCurrentWidget(tsInsured);
        tsInsured->focusBadField();
        return;
    }
    TSyainRec rec = m_work;
    if (!storeControls(rec, false))
        return;
    PayImage &img = *m_session.img;
    int code = kLogEmployeeChanged;
    bool changed = true;
    if (m_new) {
        const int slot = addEmployee(img, rec);
        if (slot == 0) {
            ask.error("これ以上社員を登録出来ません。(最大90名)");
            return;
        }
        m_slot = slot;
        code = kLogEmployeeAdded;
    } else {
        // Only what the user changed: an employee imported from a file keeps every field the
        // controls cannot show as stored (a commuting unit of 0, bytes beyond a name's end).
        rec = changedFieldsOnly(img.Syain[m_slot], m_loadedControls, rec);
        changed = std::memcmp(&rec, &img.Syain[m_slot], sizeof rec) != 0;
        if (changed)
            img.Syain[m_slot] = rec;
    }
    m_work = rec;
    if (changed)
        if (Status s = m_session.sysLog(code); !s)
            ask.error(s.message());
    saveAccounts(*accounts);
    const bool leavesChanged = saveLeaves();
    savePayee();
    // A master left as it was changes no pay: the period (a settled December too) stays.
    if (changed || leavesChanged)
        recalcAfterChange(m_session);
    accept();
}


void TfmMembEdit::loadAccounts()
{
    m_loadedAccounts.clear();
    const std::string key(trimView(m_work.UniqueKey.view()));
    if (!m_new && !key.empty()) {
        if (auto rows = storedAccounts(m_session, key))
            m_loadedAccounts = std::move(*rows);
        else
            m_session.ask().error(rows.message());
    }
    tsAccounts->setAccounts(m_loadedAccounts);
    tsAccounts->setReadOnly(m_viewOnly);
}

void TfmMembEdit::loadLeaves()
{
    std::vector<leave::Leave> stored;
    const std::string key(trimView(m_work.UniqueKey.view()));
    if (!m_new && !key.empty()) {
        if (auto rows = storedLeaves(m_session, key))
            stored = std::move(*rows);
        else
            m_session.ask().error(rows.message());
    }
    tsLeaves->setLeaves(stored);
    tsLeaves->setReadOnly(m_viewOnly);
}

// True when the leaves were changed and stored.
bool TfmMembEdit::saveLeaves()
{
    auto now = tsLeaves->leaves();
    if (!now || !tsLeaves->changed())
        return false;
    if (!m_session.writeLock) {
        m_session.ask().error("休業を保存できません（設定フォルダーを他のカナリエが使用中です）。");
        return false;
    }
    const std::string key(trimView(m_session.img->Syain[m_slot].UniqueKey.view()));
    if (Status st = replaceLeaves(m_session, key, tsLeaves->stored(), *now); !st) {
        m_session.ask().error(st.message());
        return false;
    }
    tsLeaves->markStored(*now);
    m_session.reloadCompanyData();
    return true;
}

bool TfmMembEdit::saveAccounts(const EmployeeAccounts &accounts)
{
    if (sameAccounts(accounts, m_loadedAccounts))
        return true;
    if (!m_session.writeLock) {
        m_session.ask().error("振込口座を保存できません（設定フォルダーを他のカナリエが使用中です）。");
        return false;
    }
    const std::string key(trimView(m_session.img->Syain[m_slot].UniqueKey.view()));
    if (Status s = orv::saveAccounts(m_session, key, accounts); !s) {
        m_session.ask().error(s.message());
        return false;
    }
    m_loadedAccounts = accounts;
    return true;
}

void TfmMembEdit::btKihonClick()
{
    Prompter &ask = m_session.ask();
    QWidget *back = QApplication::focusWidget();
    auto a = ask.ask(Prompter::Kind::Confirmation, Prompter::Buttons::YesNoCancel,
                     "現在の入力内容を新規作成時の基本に設定します。\r( ｢いいえ｣を選択すると基本設定を解除します)");
    const std::string path = memberTemplatePath(m_session.dataDir);
    if (a == Prompter::Answer::Yes) {
        TSyainRec t{};
        if (storeControls(t, true)) {
            if (Status s = writeMemberTemplate(path, t); !s)
                ask.error(s.message());
            else
                ask.information("新規作成時の基本にしました。");
        }
    } else if (a == Prompter::Answer::No) {
        if (ask.ask(Prompter::Kind::Confirmation, Prompter::Buttons::YesNo, "新規作成時の基本設定を解除します。") ==
            Prompter::Answer::Yes) {
            if (Status s = deleteMemberTemplate(path); !s) {
                ask.error(s.message());
            } else {
                if (m_new) {
                    prepareNew();
                    loadRecord();
                }
                ask.information("基本に設定を解除しました。");
            }
        }
    }
    if (back)
        back->setFocus();
}

void TfmMembEdit::btTokyuClick()
{
    Prompter &ask = m_session.ask();
    if (!g_gradeConfirmed) {
        if (ask.ask(Prompter::Kind::Confirmation, Prompter::Buttons::YesNo,
                    "健康保険等級表から健康･介護･厚生年金保険料と\r厚生年金基金の掛け金をセットします。") !=
            Prompter::Answer::Yes)
            return;
        g_gradeConfirmed = true;
    }
    const GradeTable *grades = m_session.tables.grades();
    if (!grades)
        return;
    TfmKenhoHyo picker(m_session, this);
    picker.setGrade(m_grade);
    if (picker.exec() != QDialog::Accepted)
        return;
    auto p = TokyuSettei(*grades, picker.grade(), ratesOf(m_session.img->Kihon),
                         cbKaigo->isChecked(), m_session.premiumMonth());
    if (!p) {
        ask.error(p.message());
        return;
    }
    num("KenhoRyo")->setText(fmtNum(NumKind::Premium, p->KenhoRyo));
    num("KaigoRyo")->setText(fmtNum(NumKind::Premium, p->KaigoRyo));
    num("KoseiRyo")->setText(fmtNum(NumKind::Premium, p->KoseiRyo));
    num("Kakekin")->setText(fmtNum(NumKind::Premium, p->Kakekin));
    num("SienRyo")->setText(fmtNum(NumKind::Premium, p->SienRyo));
    m_grade = picker.grade();
}

void TfmMembEdit::resetLevyField()
{
    const GradeTable *grades = m_session.tables.grades();
    if (!grades || m_grade <= 0)
        return;
    auto p = TokyuSettei(*grades, m_grade, ratesOf(m_session.img->Kihon), cbKaigo->isChecked(),
                         m_session.premiumMonth());
    if (p)
        num("SienRyo")->setText(fmtNum(NumKind::Premium, p->SienRyo));
}

void TfmMembEdit::tanjobiLeft()
{
    const QString typed = edTanjobi->text().trimmed();
    if (typed.isEmpty()) {
        m_tanjobiText.clear();
        edTanjobi->clear();
        return;
    }
    const std::optional<Date> d = parseEraDate(typed);
    if (!d || m_session.today() < *d) {
        // The value before the entry stays.
        edTanjobi->setText(m_tanjobiText);
        m_session.ask().error(kTanjobiError);
        edTanjobi->setFocus();
        edTanjobi->selectAll();
        return;
    }
    m_tanjobiText = eraDateText(*d);
    edTanjobi->setText(m_tanjobiText);
}

void TfmMembEdit::btRetirementClick()
{
    const int year = m_session.fileYear() ? m_session.fileYear() : m_session.today().year;
    TfmRetirement dlg(m_session, year, std::string(trimView(m_work.UniqueKey.view())), this);
    dlg.exec();
}

void TfmMembEdit::btCalcClick()
{
    auto *target = qobject_cast<MasterNumEdit *>(m_lastNum);
    if (!target)
        return;
    TfmCalc calc(this);
    if (calc.exec() != QDialog::Accepted)
        return;
    const long double v = calc.value();
    const std::string field = us(target->objectName()).substr(2);
    NumKind kind = NumKind::Amount;
    if (m_nums.count(field))
        kind = fieldOf(field).kind;
    if (!std::isfinite(static_cast<double>(v)) || std::fabs(static_cast<double>(v)) > maxOf(kind)) {
        m_session.ask().error(kNumberTooLargeMessage);
    } else if (m_nums.count(field)) {
        target->setText(fmtNum(kind, static_cast<std::int32_t>(std::llround(static_cast<double>(v)))));
    } else {
        target->setText(QString::number(static_cast<long long>(std::llround(static_cast<double>(v)))));
    }
    target->setFocus();
}

void TfmMembEdit::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_PageDown:
        if (btPrev->isEnabled())
            btPrevClick();
        return;
    case Qt::Key_PageUp:
        if (btNext->isEnabled())
            btNextClick();
        return;
    case Qt::Key_Down:
        focusNextChild();
        return;
    case Qt::Key_Up:
        focusPreviousChild();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

void TfmMembEdit::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    if (m_firstTime && m_new)
        m_session.ask().information(
            "給与･賞与計算に必要な社員情報を入力して下さい。\r\r（各項目は仮の内容が入っているので修正が必要です。\r"
            "　詳細はF1キーを押してヘルプを参照して下さい。）");
}

} // namespace orv
