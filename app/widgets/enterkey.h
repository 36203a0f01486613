#pragma once

#include <QEvent>
#include <QKeyEvent>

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

}  // namespace arvel
