#pragma once

#include <QObject>

class QWidget;

namespace orv {

// Enter moves to the next field, as Tab does, in the fields that would otherwise keep it or
// hand it to the window's default button: choices, check boxes, radio buttons, and line edits
// that are not the last field of a window.
class EnterMovesOn : public QObject {
    Q_OBJECT
public:
    // For one field.
    static void install(QWidget *field);
    // For every choice, check box and radio button in a window.
    static void installOnChoices(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit EnterMovesOn(QObject *parent) : QObject(parent) {}
};

} // namespace orv
