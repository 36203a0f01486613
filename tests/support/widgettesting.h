#pragma once

// Helpers for the tests of windows. Header only: the support library links no
// widgets, the window tests do.

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace arvel::test {

// The control `name` of `parent`; a missing control ends the test run, since
// every later step would only report it again.
template <class W = QWidget>
W* Child(QWidget* parent, const char* name)
{
    W* w = parent->findChild<W*>(QLatin1String(name));
    if (!w)
        qFatal("no control %s", name);
    return w;
}

// Runs `action` on `window` once it is showing (inside its exec()), so that a
// test can answer a modal dialog that the code under test opens. Gives up
// after about two seconds, or when the window is gone.
inline void WhenShown(QWidget& window, std::function<void()> action, int triesLeft = 400)
{
    QPointer<QWidget> w(&window);
    QTimer::singleShot(triesLeft == 400 ? 0 : 5, [w, action, triesLeft] {
        if (!w || triesLeft <= 0)
            return;
        if (!w->isVisible()) {
            WhenShown(*w, action, triesLeft - 1);
            return;
        }
        action();
    });
}

}  // namespace arvel::test
