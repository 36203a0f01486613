#pragma once

#include <QApplication>

namespace arvel {

// The desktop program's application object. Its notify() is the last line of
// defence: an exception that escapes an event handler (a slot that did not use
// GuardedSlot, a timer, a paint) is shown in an error box owned by the window
// that received the event, and the event loop goes on.
class ArvelApplication : public QApplication
{
    Q_OBJECT

public:
    ArvelApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace arvel
