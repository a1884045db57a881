// The detail entry window: moving between fields and employees, and its buttons and keys.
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

constexpr std::int64_t kAmountFieldMax = 9999999;

QString amountText(double v) { return QString::fromStdString(trim(FmtKingaku(1, v))); }

bool seenEmployeeInfo = false; // the view-only notice is shown once per program run

} // namespace

TfmDataEdit::Row *TfmDataEdit::rowOf(QObject *widget)
{
    for (Row &r : m_rows)
        if (r.edit == widget)
            return &r;
    return nullptr;
}

TfmDataEdit::Row *TfmDataEdit::currentRow()
{
    if (Row *r = rowOf(QApplication::focusWidget()))
        return r;
    return m_current;
}

void TfmDataEdit::updateButtons()
{
    const PayImage &img = *m_session.img;
    Row *r = currentRow();
    const bool computed = r && r->fixed && r->no > 0 && !r->edit->isHidden() &&
                          (r->group == EntryGroup::Sikyu || r->group == EntryGroup::Koujo) &&
                          !isTotalItem(r->text);
    btManual->setEnabled(computed);
    btCalc->setEnabled(r && editable(*r));
    btPrev->setEnabled(previousSlot(img, m_slot) != 0);
    btNext->setEnabled(nextSlot(img, m_slot) != 0);
    btMail->setEnabled(m_slot >= 1 && m_slot <= kSlots &&
                       !trimView(img.Syain[m_slot].MailAdrs.view()).empty());
    btMemb->setEnabled(static_cast<bool>(showEmployee) && m_slot >= 1);
}

void TfmDataEdit::moveFocus(NumEdit *from, int step)
{
    // The leaving steps may have put the focus elsewhere (the income tax after the switch).
    if (QApplication::focusWidget() != from)
        return;
    std::vector<NumEdit *> visible;
    for (Row &r : m_rows)
        if (!r.edit->isHidden())
            visible.push_back(r.edit);
    if (visible.empty())
        return;
    const int n = static_cast<int>(visible.size());
    int at = 0;
    for (int i = 0; i < n; ++i)
        if (visible[static_cast<std::size_t>(i)] == from)
            at = i;
    visible[static_cast<std::size_t>(((at + step) % n + n) % n)]->setFocus(Qt::TabFocusReason);
}

void TfmDataEdit::step(bool forward)
{
    if (Row *r = currentRow(); r && !r->edit->commit())
        return; // a refused entry is corrected first
    storeFields();
    const int target = forward ? nextSlot(*m_session.img, m_slot) : previousSlot(*m_session.img, m_slot);
    if (target != 0)
        setSlot(target);
}

void TfmDataEdit::btPrevClick() { step(false); }
void TfmDataEdit::btNextClick() { step(true); }

void TfmDataEdit::btRecalcClick()
{
    if (Row *r = currentRow(); r && !r->edit->commit())
        return;
    recalc();
}

void TfmDataEdit::btManualClick()
{
    Row *r = currentRow();
    if (!r || !btManual->isEnabled())
        return;
    if (!r->edit->commit())
        return;
    PayImage &img = *m_session.img;
    if (r->group == EntryGroup::Sikyu)
        img.Sikyu[m_slot].Manual[r->no - 1] = !img.Sikyu[m_slot].Manual[r->no - 1];
    else
        img.Koujo[m_slot].Manual[r->no - 1] = !img.Koujo[m_slot].Manual[r->no - 1];
    recalc();
    r->edit->setFocus(Qt::OtherFocusReason);
    m_current = r;
    updateButtons();
}

void TfmDataEdit::btCalcClick()
{
    Row *r = currentRow();
    if (!r || !editable(*r))
        return;
    long double result = 0;
    if (runCalculator) {
        if (!runCalculator(result))
            return;
    } else {
        TfmCalc calc(this);
        if (calc.exec() != QDialog::Accepted)
            return;
        result = calc.value();
    }
    const double v = static_cast<double>(result);
    // A value the field cannot hold is never put into it.
    auto refuse = [&] { m_session.ask().error(kCalcResultRefusedMessage); };
    if (!std::isfinite(v) || std::fabs(v) > 1e12) {
        refuse();
        return;
    }
    const TOption &opt = m_session.opt;
    QString text;
    if (r->group == EntryGroup::Kintai) {
        const double d = std::round(v * 100.0) / 100.0;
        if (std::fabs(d) >= 1000.0) {
            refuse();
            return;
        }
        text = format(*r, d);
    } else {
        std::int64_t yen = 0;
        if (r->group == EntryGroup::Sikyu)
            yen = Hasuu(r->text == "欠勤控除" || r->text == "遅刻早退控除" ? opt.HasuuGen : opt.HasuuSik, v);
        else if (r->group == EntryGroup::Koujo)
            yen = Hasuu(opt.HasuuKou, v);
        else
            yen = Kirisute(v);
        if (yen > kAmountFieldMax || yen < -kAmountFieldMax) {
            refuse();
            return;
        }
        text = amountText(static_cast<double>(yen));
    }
    // The leaving steps (and the recalculation) follow when the field is left.
    r->edit->setText(text);
    r->edit->setFocus(Qt::OtherFocusReason);
}

void TfmDataEdit::btMembClick()
{
    if (!showEmployee || m_slot < 1)
        return;
    if (Row *r = currentRow(); r && !r->edit->commit())
        return;
    storeFields();
    if (!seenEmployeeInfo) {
        seenEmployeeInfo = true;
        m_session.ask().information("社員情報の表示のみであり、編集は出来ません。\r(社員情報の編集はメイン画面から選択して下さい)");
    }
    showEmployee(m_slot);
}

void TfmDataEdit::reject()
{
    // The focused field is left first; when that changed what it shows, the user sees it and a
    // second request closes the screen.
    if (Row *r = currentRow(); r && editable(*r)) {
        const QString before = r->edit->text();
        const bool ok = r->edit->commit();
        if (!ok || r->edit->text() != before) {
            storeFields();
            return;
        }
    }
    storeFields();
    QDialog::reject();
}

void TfmDataEdit::showEvent(QShowEvent *event)
{
    qApp->installEventFilter(this);
    QDialog::showEvent(event);
}

void TfmDataEdit::hideEvent(QHideEvent *event)
{
    qApp->removeEventFilter(this);
    QDialog::hideEvent(event);
}

bool TfmDataEdit::eventFilter(QObject *object, QEvent *event)
{
    auto *w = qobject_cast<QWidget *>(object);
    const bool mine = w && w->window() == this;
    switch (event->type()) {
    case QEvent::FocusIn:
        if (Row *r = rowOf(object)) {
            m_current = r;
            updateButtons();
        }
        break;
    case QEvent::KeyPress: {
        if (!mine)
            break;
        auto *k = static_cast<QKeyEvent *>(event);
        const auto mods = k->modifiers() & ~Qt::KeypadModifier;
        const bool alt = mods == Qt::AltModifier;
        if ((k->key() == Qt::Key_PageDown && mods == 0) || (alt && k->key() == Qt::Key_Left)) {
            if (btPrev->isEnabled())
                step(false);
            return true;
        }
        if ((k->key() == Qt::Key_PageUp && mods == 0) || (alt && k->key() == Qt::Key_Right)) {
            if (btNext->isEnabled())
                step(true);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonPress: {
        if (!mine)
            break;
        auto *m = static_cast<QMouseEvent *>(event);
        if (m->button() == Qt::BackButton) {
            if (btPrev->isEnabled())
                step(false);
            return true;
        }
        if (m->button() == Qt::ForwardButton) {
            if (btNext->isEnabled())
                step(true);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QDialog::eventFilter(object, event);
}

} // namespace orv
