#include "app/guimessages.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

namespace arvel {
namespace {

QWidget* OwnerWidget(QObject* owner)
{
    if (auto* w = qobject_cast<QWidget*>(owner))
        return w;
    return QApplication::activeWindow();
}

// The hourglass, if any, gives way to the normal cursor while the user reads.
class NormalCursorWhileShown
{
public:
    NormalCursorWhileShown() : m_overridden(QApplication::overrideCursor() != nullptr)
    {
        if (m_overridden)
            QApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~NormalCursorWhileShown()
    {
        if (m_overridden)
            QApplication::restoreOverrideCursor();
    }

private:
    bool m_overridden;
};

}  // namespace

void GuiMessages::error(QObject* owner, const QString& caption, const QString& text)
{
    NormalCursorWhileShown cursor;
    QMessageBox::critical(OwnerWidget(owner), caption, text, QMessageBox::Ok);
}

bool GuiMessages::question(QObject* owner, const QString& caption, const QString& text)
{
    NormalCursorWhileShown cursor;
    return QMessageBox::question(OwnerWidget(owner), caption, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No)
        == QMessageBox::Yes;
}

void GuiMessages::information(QObject* owner, const QString& caption, const QString& text)
{
    NormalCursorWhileShown cursor;
    QMessageBox::information(OwnerWidget(owner), caption, text, QMessageBox::Ok);
}

}  // namespace arvel
