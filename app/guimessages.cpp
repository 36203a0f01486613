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

// Messages break lines with LF CR or CR LF, as the system they come from
// does; a message box would show each of the two characters as a break.
QString ShownText(const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    return t;
}

}  // namespace

void GuiMessages::error(QObject* owner, const QString& caption, const QString& text)
{
    NormalCursorWhileShown cursor;
    QMessageBox::critical(OwnerWidget(owner), caption, ShownText(text), QMessageBox::Ok);
}

bool GuiMessages::question(QObject* owner, const QString& caption, const QString& text)
{
    NormalCursorWhileShown cursor;
    return QMessageBox::question(OwnerWidget(owner), caption, ShownText(text), QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No)
        == QMessageBox::Yes;
}

void GuiMessages::information(QObject* owner, const QString& caption, const QString& text)
{
    NormalCursorWhileShown cursor;
    QMessageBox::information(OwnerWidget(owner), caption, ShownText(text), QMessageBox::Ok);
}

}  // namespace arvel
