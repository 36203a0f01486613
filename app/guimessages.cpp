#include "app/guimessages.h"

#include "foundation/phrasebook.h"

#include <QAbstractButton>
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

// Qt's own button texts are English whatever the language file says; the
// boxes take theirs from it.
int ShowBox(QMessageBox::Icon icon, QObject* owner, const QString& caption, const QString& text,
            QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    NormalCursorWhileShown cursor;
    QMessageBox box(icon, caption, ShownText(text), buttons, OwnerWidget(owner));
    box.setDefaultButton(defaultButton);
    for (const auto& [button, phrase] : {std::pair{QMessageBox::Ok, language::OK},
                                         std::pair{QMessageBox::Yes, language::Yes},
                                         std::pair{QMessageBox::No, language::No}}) {
        if (QAbstractButton* b = box.button(button))
            b->setText(Tr(phrase));
    }
    return box.exec();
}

}  // namespace

void GuiMessages::error(QObject* owner, const QString& caption, const QString& text)
{
    ShowBox(QMessageBox::Critical, owner, caption, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool GuiMessages::question(QObject* owner, const QString& caption, const QString& text)
{
    return ShowBox(QMessageBox::Question, owner, caption, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

void GuiMessages::information(QObject* owner, const QString& caption, const QString& text)
{
    ShowBox(QMessageBox::Information, owner, caption, text, QMessageBox::Ok, QMessageBox::Ok);
}

}  // namespace arvel
