#include "screens/common/entermoveson.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QRadioButton>
#include <QWidget>

namespace orv {

void EnterMovesOn::install(QWidget *field)
{
    if (!field || field->findChild<EnterMovesOn *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    field->installEventFilter(new EnterMovesOn(field));
    // An editable choice would otherwise add the typed text to its list on Enter.
    if (auto *combo = qobject_cast<QComboBox *>(field))
        combo->setInsertPolicy(QComboBox::NoInsert);
}

void EnterMovesOn::installOnChoices(QWidget *window)
{
    for (QComboBox *c : window->findChildren<QComboBox *>())
        install(c);
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>())
        if (qobject_cast<QCheckBox *>(b) || qobject_cast<QRadioButton *>(b))
            install(b);
}

bool EnterMovesOn::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
        (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    auto *field = qobject_cast<QWidget *>(watched);
    if (!field)
        return false;
    // An open list takes Enter as the choice of its line.
    if (auto *combo = qobject_cast<QComboBox *>(field); combo && combo->view()->isVisible())
        return false;
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(field, &tab);
    return true;
}

} // namespace orv
