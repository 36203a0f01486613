/*
 * Backs the guards around window handlers: an hourglass given back exactly once, the wording of
 * caught exceptions, and the muting of child objects before a window dies.
 */
#include "app/guards.h"

#include <QWidget>

#include "db/sql.h"
#include "foundation/messages.h"
#include "nav/coords.h"

#include <QApplication>

namespace arvel {

WaitCursor::WaitCursor()
{
    // Without a QApplication there is no cursor to set; m_active stays false and the destructor
    // does nothing.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_active = true;
    }
}

WaitCursor::~WaitCursor()
{
    restore();
}

void WaitCursor::restore()
{
    // Qt keeps override cursors on a stack, so a second restore would pop another guard's;
    // clearing m_active prevents that.
    if (m_active) {
        QApplication::restoreOverrideCursor();
        m_active = false;
    }
}

QString UnexpectedErrorText(const std::exception& e)
{
    if (const auto* c = dynamic_cast<const nav::CoordinateError*>(&e))
        return c->message();
    if (const auto* s = dynamic_cast<const db::SqlError*>(&e))
        return db::UserText(*s);
    return QString::fromUtf8(e.what());
}

QString UnknownErrorText()
{
    return QStringLiteral("Unexpected error");
}

void ShowUnexpectedError(QObject* owner, const std::exception& e)
{
    ShowError(owner, UnexpectedErrorText(e));
}

void ShowUnknownError(QObject* owner)
{
    ShowError(owner, UnknownErrorText());
}

void SilenceChildren(QWidget* window)
{
    // The search is recursive and takes in objects that are not widgets.
    const QList<QObject*> children = window->findChildren<QObject*>();
    for (QObject* child : children)
        child->blockSignals(true);
}

}  // namespace arvel
