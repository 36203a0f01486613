/*
 * Wraps Qt's event delivery so that a stray exception ends with the override cursors gone, an
 * error box and false as the event's result.
 */
#include "app/arvelapplication.h"

#include "app/guards.h"

#include <QWidget>

namespace arvel {
namespace {

// Null for a receiver that is no widget, such as a timer; GuiMessages then falls back on the
// active window.
QObject* OwnerOf(QObject* receiver)
{
    if (auto* w = qobject_cast<QWidget*>(receiver))
        return w->window();
    return nullptr;
}

}  // namespace

ArvelApplication::ArvelApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool ArvelApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        // A cursor left by a handler that did not use WaitCursor would stay.
        while (overrideCursor())
            restoreOverrideCursor();
        ShowUnexpectedError(OwnerOf(receiver), e);
    } catch (...) {
        while (overrideCursor())
            restoreOverrideCursor();
        ShowUnknownError(OwnerOf(receiver));
    }
    return false;
}

}  // namespace arvel
