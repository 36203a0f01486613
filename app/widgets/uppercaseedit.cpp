#include "app/widgets/uppercaseedit.h"

#include <QLineEdit>

namespace arvel {

void ForceUpperCase(QLineEdit* edit)
{
    // textEdited, not textChanged: only the user's typing is converted, and
    // setText below does not call this again.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const QString upper = text.toUpper();
        if (upper == text)
            return;
        const int cursor = edit->cursorPosition();
        edit->setText(upper);
        edit->setCursorPosition(cursor);
    });
}

}  // namespace arvel
