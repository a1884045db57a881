// The detail entry window: the rows' values, from the records and back, and the calculation.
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
// The year-end settlement's deduction item (年調過不足).
constexpr int kNentyoDeductNo = 23;
} // namespace
namespace {

const QColor kComputedColour(0xd6, 0xe6, 0xf5);

constexpr int kAmountFormat = 90; // seven digits, whole yen
constexpr int kAttendanceFormat = 62; // three digits and two decimals (or h:mm)

QString amountText(double v) { return QString::fromStdString(trim(FmtKingaku(1, v))); }

} // namespace

bool TfmDataEdit::manual(const Row &row) const
{
    if (m_slot < 1 || m_slot > kSlots || row.no < 1)
        return false;
    const PayImage &img = *m_session.img;
    if (row.group == EntryGroup::Sikyu)
        return img.Sikyu[m_slot].Manual[row.no - 1];
    if (row.group == EntryGroup::Koujo)
        return img.Koujo[m_slot].Manual[row.no - 1];
    return false;
}

bool TfmDataEdit::editable(const Row &row) const
{
    if (row.no == 0 || row.edit->isHidden())
        return false;
    // 年調過不足 is the year-end settlement's: shown, never typed over.
    if (row.group == EntryGroup::Koujo && row.no == kNentyoDeductNo)
        return false;
    switch (row.group) {
    case EntryGroup::Kintai:
        return !row.fixed;
    case EntryGroup::Sikyu:
    case EntryGroup::Koujo:
        return !row.fixed || manual(row);
    case EntryGroup::Sonota:
        return true;
    }
    return false;
}

double TfmDataEdit::recordValue(const Row &row) const
{
    const PayImage &img = *m_session.img;
    switch (row.group) {
    case EntryGroup::Kintai:
        return kintaiValue(img.Kintai[m_slot], row.no);
    case EntryGroup::Sikyu:
        return payItem(img.Sikyu[m_slot], row.no);
    case EntryGroup::Koujo:
        return deductItem(img.Koujo[m_slot], row.no);
    case EntryGroup::Sonota:
        return img.Sikyu[m_slot].Sonota[row.no - 1];
    }
    return 0;
}

QString TfmDataEdit::format(const Row &row, double v) const
{
    if (row.group != EntryGroup::Kintai)
        return amountText(v);
    if (IsJikanItem(row.text))
        return QString::fromStdString(trim(FmtJikan(v, m_session.opt.TimeStyle)));
    return QString::number(v, 'f', 2);
}

void TfmDataEdit::loadEmployee()
{
    m_loading = true;
    for (Row &r : m_rows)
        r.edit->setLeaveHandling(false);
    PayImage &img = *m_session.img;
    const bool valid = m_slot >= 1 && m_slot <= kSlots && SlotInUse(img, m_slot);
    const int f = valid ? img.Syain[m_slot].Keitai : 0;
    const bool form = f >= 1 && f <= 3;
    const SlipItems &it = m_session.items;
    const TOption &opt = m_session.opt;

    for (Row &r : m_rows) {
        std::string entry;
        if (form) {
            switch (r.group) {
            case EntryGroup::Kintai:
                entry = it.KintaiNames[f][r.index];
                break;
            case EntryGroup::Sikyu:
                entry = it.SikyuNames[f][r.index];
                break;
            case EntryGroup::Koujo:
                entry = it.KoujoNames[f][r.index];
                break;
            case EntryGroup::Sonota:
                entry = it.SonotaNames[f][r.index];
                break;
            }
        }
        r.entry = entry;
        r.text = itemText(opt, entry);
        r.fixed = !entry.empty() && entry[0] == 'F';
        r.no = r.text.empty() ? 0 : itemNo(opt, r.group, r.text);
        const bool shown = !r.text.empty();
        QString caption = QString::fromStdString(r.text);
        if (shown && r.group == EntryGroup::Sikyu && r.no == 1 && !img.isBonus())
            caption = f == 2 ? QStringLiteral("日給計") : f == 3 ? QStringLiteral("時給計")
                                                              : QStringLiteral("基本給");
        // The full name where the narrow caption is shortened (the levy).
        r.label->setText(shown ? QString::fromStdString(std::string(
                                     NarrowItemCaption(caption.toStdString())))
                               : QString());
        r.label->setToolTip(shown ? caption : QString());
        r.edit->setHidden(!shown);
        if (r.group == EntryGroup::Kintai) {
            const bool time = IsJikanItem(r.text);
            r.edit->setKind(time ? NumEdit::Kind::Time : NumEdit::Kind::Number);
            r.edit->setFormatCode(kAttendanceFormat);
            r.edit->setTypedLimit(6);
        } else {
            r.edit->setKind(NumEdit::Kind::Amount);
            r.edit->setFormatCode(kAmountFormat);
            r.edit->setTypedLimit(7);
        }
        r.edit->setAutoSelect(opt.AutoSelect);
        r.edit->setInputOverN(opt.InputOverN);
        // With ManualOn a fixed allowance or deduction of 0 yen is open for entry.
        if (valid && opt.ManualOn && shown && r.no > 0) {
            if (r.group == EntryGroup::Sikyu && r.no >= 4 && r.no <= 6 &&
                img.Sikyu[m_slot].Teate[r.no - 4] == 0)
                img.Sikyu[m_slot].Manual[r.no - 1] = true;
            if (r.group == EntryGroup::Koujo && r.no >= 10 && r.no <= 12 &&
                img.Koujo[m_slot].Koujo[r.no - 10] == 0)
                img.Koujo[m_slot].Manual[r.no - 1] = true;
        }
    }

    // Bonus periods have no attendance.
    m_boxKintai->setHidden(img.isBonus());
    const QString name = valid ? QString::fromStdString(sjisToUtf8(img.Syain[m_slot].Simei.view())) : QString();
    setWindowTitle(QStringLiteral("明細入力画面 【%1】").arg(name));
    edSimei->setText(name);
    fillValues();
    m_current = nullptr;
    for (Row &r : m_rows) {
        if (!r.edit->isHidden()) {
            r.edit->setFocus(Qt::OtherFocusReason);
            m_current = &r;
            break;
        }
    }
    for (Row &r : m_rows)
        r.edit->setLeaveHandling(true);
    m_loading = false;
    updateButtons();
    if (valid)
        emit slotShown(m_slot);
}

void TfmDataEdit::fillValues()
{
    const bool valid = m_slot >= 1 && m_slot <= kSlots && SlotInUse(*m_session.img, m_slot);
    const PayImage &img = *m_session.img;
    std::int64_t sonota = 0;
    for (Row &r : m_rows) {
        if (r.edit->isHidden() || !valid) {
            r.edit->setValueText(QString());
            continue;
        }
        r.value = r.no > 0 ? recordValue(r) : 0;
        if (r.group == EntryGroup::Sonota && r.no > 0)
            sonota += static_cast<std::int64_t>(r.value);
        r.edit->setValueText(r.no > 0 ? format(r, r.value) : QString());
        const bool open = editable(r);
        r.edit->setReadOnly(!open);
        QPalette p = r.edit->palette();
        p.setColor(QPalette::Base, r.fixed && r.group != EntryGroup::Sonota ? kComputedColour : QColor(Qt::white));
        p.setColor(QPalette::Text, manual(r) ? QColor(Qt::red) : QColor(Qt::black));
        r.edit->setPalette(p);
    }
    if (!valid) {
        for (QLabel *l : {lbSikyuTotal, lbKoujoTotal, lbSonotaTotal, lbSasihiki})
            l->clear();
        for (QLabel *l : lbZangyo)
            l->clear();
        return;
    }
    lbSikyuTotal->setText(amountText(img.Sikyu[m_slot].SikyuTotal));
    lbKoujoTotal->setText(amountText(img.Koujo[m_slot].KoujoTotal));
    lbSonotaTotal->setText(amountText(static_cast<double>(sonota)));
    lbSasihiki->setText(amountText(static_cast<double>(SasihikiSikyu(img, m_slot, m_session.items))));
    const TSyainRec &m = img.Syain[m_slot];
    const std::int32_t prices[4] = {m.Chingin2, m.Chingin3, m.Chingin4, m.Chingin5};
    static const char *const captions[4] = {"普通残業手当", "深夜残業手当", "休日普通残業", "休日深夜残業"};
    for (int i = 0; i < 4; ++i)
        lbZangyo[i]->setText(QStringLiteral("%1 %2 円").arg(QString::fromUtf8(captions[i]), amountText(prices[i])));
}

void TfmDataEdit::storeFields()
{
    if (m_slot < 1 || m_slot > kSlots || !SlotInUse(*m_session.img, m_slot))
        return;
    PayImage &img = *m_session.img;
    for (const Row &r : m_rows) {
        if (!editable(r))
            continue;
        const auto yen = static_cast<std::int32_t>(std::trunc(r.value));
        switch (r.group) {
        case EntryGroup::Kintai:
            setKintaiValue(img.Kintai[m_slot], r.no, r.value);
            break;
        case EntryGroup::Sikyu:
            setPayItem(img.Sikyu[m_slot], r.no, yen);
            break;
        case EntryGroup::Koujo:
            setDeductItem(img.Koujo[m_slot], r.no, yen);
            break;
        case EntryGroup::Sonota:
            img.Sikyu[m_slot].Sonota[r.no - 1] = yen;
            break;
        }
    }
}

bool TfmDataEdit::entered(Row &row)
{
    if (m_loading)
        return true;
    Prompter &ask = m_session.ask();
    double v = TextToNum(row.edit->text().toStdString(), ask);
    if (row.group != EntryGroup::Kintai)
        v = std::trunc(v);
    bool moveOn = true;
    if (row.group == EntryGroup::Kintai && isDayItem(row.text) && v > 31) {
        ask.error(kDaysOver31Message);
        v = 0;
        moveOn = false;
    }
    row.value = v;
    row.edit->setValueText(format(row, v));
    recalc();
    if (row.group == EntryGroup::Kintai && row.text == "有休日数") {
        PayImage &img = *m_session.img;
        double prev = PrevYukyuZan(m_session.curFile, img.KikanNo, img.Syain[m_slot].UniqueKey.view());
        if (prev != -999) {
            img.Kintai[m_slot].YukyuZan = std::round((prev - v) * 100.0) / 100.0;
            fillValues();
        }
    }
    if (!moveOn)
        row.edit->selectAll();
    return moveOn;
}

void TfmDataEdit::recalc()
{
    if (m_slot < 1 || m_slot > kSlots || !SlotInUse(*m_session.img, m_slot))
        return;
    storeFields();
    auto r = m_session.recalc(m_slot);
    if (!r)
        m_session.ask().error(r.message()); // the records keep their previous amounts
    fillValues();
    if (r && m_session.img->isBonus()) {
        // The notice once, not at every recalculation while the run is still missing.
        const bool wasOk = m_session.zeiOk[m_slot];
        m_session.zeiOk[m_slot] = r->ok() && r->notice.empty();
        if (!r->notice.empty() && wasOk)
            m_session.ask().information(r->notice + "\r" + kPreviousPayUnknownAdvice);
        if (!r->ok() && m_session.askTaxException(m_slot, *r)) {
            fillValues();
            if (NumEdit *tax = field(QStringLiteral("所得税")))
                tax->setFocus(Qt::OtherFocusReason);
            m_session.ask().information(kTaxSwitchedOne);
        }
    }
    updateButtons();
    refreshUtiwake();
}

} // namespace orv
