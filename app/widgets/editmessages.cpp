/*
 * Builds message texts from the caller's values, the default locale and the phrasebook, and keeps
 * no state.
 */
#include "app/widgets/editmessages.h"

#include "foundation/phrasebook.h"

#include <QLocale>

namespace arvel {

QString OutOfRangeText(const QString& field, double bottom, double top)
{
    // Written as the field takes them: no group separators.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // Twelve significant digits in 'g' form drop trailing zeros, so 359.9 stays "359.9".
    return Tr(phrase::NumberOutOfRange).arg(field, locale.toString(bottom, 'g', 12), locale.toString(top, 'g', 12));
}

QString ListedQuestion(const QString& head, const QStringList& lines, const QString& ask)
{
    QString text = head;
    for (const QString& line : lines)
        text += QStringLiteral("\n- ") + line;
    return text + u'\n' + ask;
}

QString ShortList(const QStringList& names, int shown)
{
    // Exactly `shown` names still appear whole; with 5 shown, a sixth name becomes ", ...".
    if (names.size() <= shown)
        return names.join(QStringLiteral(", "));
    return names.mid(0, shown).join(QStringLiteral(", ")) + QStringLiteral(", ...");
}

}  // namespace arvel
