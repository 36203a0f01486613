#pragma once

#include <QString>

#include <exception>
#include <utility>

class QObject;
class QWidget;

namespace arvel {

// The hourglass for the life of the object. Every way out of a handler
// (return, error box, exception) gives the normal cursor back, because the
// destructor restores what the constructor set. Nests: each guard removes
// only its own hourglass. restore() gives the cursor back early.
class WaitCursor
{
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
    void restore();

private:
    bool m_active = false;
};

// The text shown for a failure nobody expected: the message of a coordinate
// or database error, what() of any other exception.
QString UnexpectedErrorText(const std::exception& e);
QString UnknownErrorText();

// Shows the error box of an unexpected failure, owned by `owner`.
void ShowUnexpectedError(QObject* owner, const std::exception& e);
void ShowUnknownError(QObject* owner);

// Runs the body of an event handler so that an unexpected failure ends only
// this handler: the exception is caught, its text shown in an error box owned
// by `owner`, and the program goes on. Returns true when the body ran to its
// end. Use in every slot that does work which can throw:
//
//     void TF_Main::BDelClick() { GuardedSlot(this, [&] { ... }); }
template <class Body>
bool GuardedSlot(QObject* owner, Body&& body) noexcept
{
    try {
        std::forward<Body>(body)();
        return true;
    } catch (const std::exception& e) {
        ShowUnexpectedError(owner, e);
    } catch (...) {
        ShowUnknownError(owner);
    }
    return false;
}

// A window's child widgets outlive its own members: QWidget destroys them
// after the window class's destructor has run, and hiding or destroying a
// focused child emits signals (editingFinished on losing the focus) whose
// handlers would reach the freed form. Called first in every window's
// destructor, it stops the children's signals for good.
void SilenceChildren(QWidget* window);

}  // namespace arvel
