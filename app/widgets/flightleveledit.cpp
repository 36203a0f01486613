/*
 * Adapts a spin box to grouped metres: validate screens each edit, valueFromText reads the digits
 * alone, and textFromValue writes the value back with gaps.
 */
#include "app/widgets/flightleveledit.h"

#include "foundation/displayformat.h"

namespace arvel {

namespace {

const QString kFormat = QStringLiteral("### ### ### ###");

QString DigitsOnly(const QString& text)
{
    QString digits;
    for (QChar ch : text) {
        if (ch.isDigit())
            digits += ch;
    }
    return digits;
}

bool OnlyDigitsAndGaps(const QString& text)
{
    // A locale may have no group separator; at(0) on an empty string would be invalid, so a blank
    // stands in.
    const QChar group = QLocale().groupSeparator().isEmpty() ? QChar(u' ') : QLocale().groupSeparator().at(0);
    for (QChar ch : text) {
        if (!ch.isDigit() && !ch.isSpace() && ch != group)
            return false;
    }
    return true;
}

}  // namespace

FlightLevelEdit::FlightLevelEdit(QWidget* parent) : QSpinBox(parent)
{
    setRange(0, kMaximum);
    setSingleStep(kStep);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

QString FlightLevelEdit::textFromValue(int value) const
{
    return FormatNumber(value, kFormat);
}

int FlightLevelEdit::valueFromText(const QString& text) const
{
    return DigitsOnly(text).toInt();
}

QValidator::State FlightLevelEdit::validate(QString& input, int&) const
{
    if (!OnlyDigitsAndGaps(input))
        return QValidator::Invalid;
    const QString digits = DigitsOnly(input);
    if (digits.isEmpty())
        return QValidator::Acceptable;
    // The length test comes first because toInt gives 0 on overflow, which would pass as in range.
    return digits.size() <= 5 && digits.toInt() <= kMaximum ? QValidator::Acceptable : QValidator::Invalid;
}

}  // namespace arvel
