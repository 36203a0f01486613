#pragma once

#include <QString>

#include <optional>

class QLineEdit;

// The number fields of the airport window and the runway editor: one-line
// edits that take a number in the locale's form within a range, and may be
// left empty (Null in the file).
namespace arvel {

// Limits typing to numbers of `decimals` fraction digits in bottom..top and
// right-aligns the text.
void SetupNumberField(QLineEdit* edit, double bottom, double top, int decimals);

// A number typed in the locale's form; nullopt for an empty or unreadable text.
std::optional<double> TypedNumber(const QString& text);

// What a number field holds: `valid` is false for a text that is no number
// within bottom..top (a validator lets such intermediate texts stand while
// typing); an empty field is valid and has no value.
struct NumberFieldValue
{
    bool valid = true;
    std::optional<double> value;
};
NumberFieldValue ReadNumberField(const QLineEdit* edit, double bottom, double top);

// What to tell the user of a field ReadNumberField found invalid: its range
// when it holds a number beyond it ("Field: enter a number from 0 to 360"),
// else that the field is not filled ("Field not filled [Field]").
QString InvalidNumberFieldText(const QLineEdit* edit, const QString& field, double bottom, double top);

// The text a field shows for a stored value: empty for none, else `format`
// (foundation/displayformat.h) in the locale's form.
QString NumberFieldText(const std::optional<double>& value, const QString& format);

}  // namespace arvel
