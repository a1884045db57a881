#pragma once

class QLabel;
class QPlainTextEdit;
class QString;
class QWidget;

namespace orv {

// The memo printed on pay slips: at most five lines of at most 170 characters in all.
inline constexpr int kMemoLines = 5;
inline constexpr int kMemoChars = 170;

// Cuts the memo field's text to those limits when typing or pasting went past them, keeping the
// cursor where it was, and says in `warning` which lines are wider than the slip's memo box (they
// print smaller); the label is hidden while every line fits. Call it from the field's
// textChanged; it ignores the change it makes.
void limitSlipMemo(QPlainTextEdit *memo, QLabel *warning);

// The warning of a memo text: empty when every line fits the memo box at full size, else
// 「2、4行目はメモ欄に収まらないため、小さい文字で印刷されます。」.
QString slipMemoWarning(const QString &text);

// The warning label of a memo editor ("lbMemoWarning"), hidden until a line is too wide.
QLabel *newSlipMemoWarning(QWidget *parent);

} // namespace orv
