#pragma once

// Helpers for the tests of windows. Header only: the support library links no
// widgets, the window tests do.

#include "app/guimessages.h"
#include "foundation/messages.h"
#include "foundation/settings.h"
#include "tests/support/testsupport.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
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

// Not a check: saves a picture of the next message box the code under test
// shows (through GuiMessages) to `path` and closes it with Escape (No).
inline void GrabNextMessageBox(const QString& path, int triesLeft = 400)
{
    QTimer::singleShot(5, [path, triesLeft] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            if (triesLeft > 0)
                GrabNextMessageBox(path, triesLeft - 1);
            return;
        }
        box->grab().save(path);
        QTest::keyClick(box, Qt::Key_Escape);
    });
}

// Not a check: while alive, messages show in the program's own boxes, in
// English (`languageFile` empty) or in a shipped language file of the build,
// copied into `folder` (for pictures with GrabNextMessageBox).
class ShownBoxes
{
public:
    ShownBoxes(const TempProgramFolder& folder, const QString& languageFile) : m_scope(&m_boxes)
    {
        if (!languageFile.isEmpty()) {
            QFile shipped(QStringLiteral(ARVEL_BIN_DIR "/") + languageFile);
            if (shipped.open(QIODevice::ReadOnly))
                folder.write(languageFile, shipped.readAll());
        }
        CurrentSettings().Language = languageFile;
    }

private:
    GuiMessages m_boxes;
    ScopedMessages m_scope;
};

}  // namespace arvel::test
