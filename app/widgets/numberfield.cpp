/*
 * Sets up line edits for numbers and reads, checks and fills them. The reader and the error text
 * both go through TypedNumber, so they agree on what counts as a number; an empty text is told
 * apart before parsing.
 */
#include "app/widgets/numberfield.h"

#include "app/widgets/editmessages.h"
#include "foundation/displayformat.h"
#include "foundation/phrasebook.h"

#include <QDoubleValidator>
#include <QLineEdit>
#include <QLocale>

namespace arvel {

void SetupNumberField(QLineEdit* edit, double bottom, double top, int decimals)
{
    auto* validator = new QDoubleValidator(bottom, top, decimals, edit);
    // The validator's default notation is scientific, which would also let exponents such as 1e3
    // be typed.
    validator->setNotation(QDoubleValidator::StandardNotation);
    edit->setValidator(validator);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

std::optional<double> TypedNumber(const QString& text)
{
    bool ok = false;
    const double v = QLocale().toDouble(text.trimmed(), &ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

NumberFieldValue ReadNumberField(const QLineEdit* edit, double bottom, double top)
{
    const QString text = edit->text().trimmed();
    if (text.isEmpty())
        return {};
    const std::optional<double> v = TypedNumber(text);
    if (!v || *v < bottom || *v > top)
        return {false, std::nullopt};
    return {true, v};
}

QString InvalidNumberFieldText(const QLineEdit* edit, const QString& field, double bottom, double top)
{
    // The range is not tested here: with 0 to 360, "400" parses and gets the range text, while "-"
    // does not parse.
    if (TypedNumber(edit->text()))
        return OutOfRangeText(field, bottom, top);
    return Tr(phrase::FieldNotFilled) + QStringLiteral(" [") + field + u']';
}

QString NumberFieldText(const std::optional<double>& value, const QString& format)
{
    return value ? FormatNumber(*value, format) : QString();
}

}  // namespace arvel
