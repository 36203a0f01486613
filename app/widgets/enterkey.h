#pragma once

#include <QEvent>
#include <QKeyEvent>
#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QWidget>

namespace arvel {

// Return on the main keyboard and Enter on the keypad do the same in every window.
inline bool IsEnterKey(const QKeyEvent* key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

// A press of Return or Enter, for event filters, which see every kind of event.
inline bool IsEnterKeyPress(const QEvent* event)
{
    return event->type() == QEvent::KeyPress && IsEnterKey(static_cast<const QKeyEvent*>(event));
}

// Moves the focus as Enter does in the editors: a one-line field reached this
// way has its whole text selected, so typing replaces it (a new flight level
// typed over the old one, not into it). Masked edits too, which Qt leaves
// unselected even on Tab.
inline void FocusByEnter(QWidget* next)
{
    next->setFocus(Qt::TabFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(next))
        edit->selectAll();
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(next))
        spin->selectAll();
}

}  // namespace arvel
