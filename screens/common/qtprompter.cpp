#include "screens/common/qtprompter.h"

#include "screens/common/tfmnotice.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QMessageBox>
#include <QScreen>

#include <algorithm>

namespace orv {

QString QtPrompter::toQt(const std::string &text)
{
    QString s = QString::fromStdString(text);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

namespace {

// A message box wraps its text at a width of its own; lists (the rate notice, the age limits)
// read better one entry a line, as wide as the screen allows. A line wider than that wraps, and
// a text taller than most of the screen scrolls, so that no name of a list is cut off.
void keepLinesWhole(QMessageBox &box)
{
    auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    if (!label)
        return;
    const QStringList lines = box.text().split(QLatin1Char('\n'));
    const QFontMetrics fm = label->fontMetrics();
    int widest = 0;
    for (const QString &line : lines)
        widest = std::max(widest, fm.horizontalAdvance(line));
    QRect screen(0, 0, 1200, 900);
    if (const QScreen *sc = box.screen())
        screen = sc->availableGeometry();
    const int cap = screen.width() * 3 / 4;
    const int width = std::min(widest + 4, cap);
    label->setWordWrap(true);
    label->setMinimumWidth(width);
    const int height = label->heightForWidth(width);
    const int tallest = screen.height() * 3 / 5;
    if (height <= tallest)
        return;
    // Too tall for the screen: the text scrolls inside the box.
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    const int at = grid ? grid->indexOf(label) : -1;
    if (at < 0)
        return;
    int row = 0, column = 0, rowSpan = 1, columnSpan = 1;
    grid->getItemPosition(at, &row, &column, &rowSpan, &columnSpan);
    grid->removeWidget(label);
    auto *scroll = new QScrollArea(&box);
    scroll->setObjectName(QStringLiteral("saMessage"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    label->setMinimumWidth(0);
    scroll->setWidget(label);
    scroll->setMinimumWidth(width + scroll->verticalScrollBar()->sizeHint().width() + 4);
    scroll->setFixedHeight(tallest);
    grid->addWidget(scroll, row, column, rowSpan, columnSpan);
}

} // namespace

Prompter::Answer QtPrompter::ask(Kind kind, Buttons buttons, const std::string &text)
{
    QMessageBox::Icon icon = QMessageBox::Information;
    switch (kind) {
    case Kind::Error:
        icon = QMessageBox::Critical;
        break;
    case Kind::Warning:
        icon = QMessageBox::Warning;
        break;
    case Kind::Information:
        icon = QMessageBox::Information;
        break;
    case Kind::Confirmation:
        icon = QMessageBox::Question;
        break;
    }
    QMessageBox::StandardButtons b = QMessageBox::Ok;
    switch (buttons) {
    case Buttons::Ok:
        b = QMessageBox::Ok;
        break;
    case Buttons::YesNo:
        b = QMessageBox::Yes | QMessageBox::No;
        break;
    case Buttons::YesNoCancel:
        b = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        break;
    case Buttons::OkCancel:
        b = QMessageBox::Ok | QMessageBox::Cancel;
        break;
    }
    if (kind == Kind::Warning)
        QApplication::beep();
    QMessageBox box(icon, QStringLiteral("カナリエ"), toQt(text), b, m_parent);
    keepLinesWhole(box);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    default:
        return Answer::Ok;
    }
}

void QtPrompter::notice(const std::string &text)
{
    TfmNotice::popup(m_parent, toQt(text));
}

} // namespace orv
