#include "screens/common/slipmemo.h"

#include "reports/layout/payslips.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QStringList>
#include <QTextCursor>

#include <algorithm>

namespace orv {
namespace {

void limitText(QPlainTextEdit *memo)
{
    const QString text = memo->toPlainText();
    const QStringList lines = text.split(QLatin1Char('\n'));
    QString fixed = text;
    // At most five lines and no line break after the fifth.
    if (lines.size() > kMemoLines)
        fixed = QStringList(lines.mid(0, kMemoLines)).join(QLatin1Char('\n'));
    if (fixed.size() > kMemoChars)
        fixed.truncate(kMemoChars);
    if (fixed == text)
        return;
    const int pos = std::min<int>(memo->textCursor().position(), fixed.size());
    const QSignalBlocker quiet(memo);
    memo->setPlainText(fixed);
    QTextCursor c = memo->textCursor();
    c.setPosition(pos);
    memo->setTextCursor(c);
}

} // namespace

QString slipMemoWarning(const QString &text)
{
    QStringList wide;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (!reports::memoLineFits(lines[i].toStdString()))
            wide << QString::number(i + 1);
    if (wide.isEmpty())
        return {};
    return wide.join(QStringLiteral("、")) +
           QStringLiteral("行目はメモ欄に収まらないため、小さい文字で印刷されます。");
}

QLabel *newSlipMemoWarning(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QStringLiteral("lbMemoWarning"));
    label->setStyleSheet(QStringLiteral("color: #b00000;"));
    label->setWordWrap(true);
    label->hide();
    return label;
}

void limitSlipMemo(QPlainTextEdit *memo, QLabel *warning)
{
    limitText(memo);
    const QString text = slipMemoWarning(memo->toPlainText());
    warning->setText(text);
    warning->setVisible(!text.isEmpty());
}

} // namespace orv
