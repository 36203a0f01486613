#pragma once

#include <QString>
#include <QVariant>

// Display formats of numbers in grids, number fields and reports.
//
// Two families of format text are understood:
//
// Pictures ("0.0", "#0.00", "### ### ###", ";0.0", "000.000" ...):
//   "0"   digit placeholder that always shows a digit (a zero when there is none);
//   "#"   digit placeholder that shows a digit only when there is one;
//   "."   the first one is the decimal point, shown as `decimalSeparator`, and only
//         when at least one fraction digit follows it;
//   ","   anywhere before the decimal point: group the integer digits by three
//         with the locale's group separator;
//   "'...'" or "\"...\"" literal text; any other character is a literal.
//   The integer placeholders set the least number of integer digits from the first
//   "0" on; extra digits go in front of the first placeholder. A blank standing
//   among the integer placeholders is a group gap: it is shown only once a digit
//   has been written to its left, so "### ### ###" shows 900 as "900" and
//   1234567 as "1 234 567".
//   Up to three sections separated by ";": positive;negative;zero. The negative
//   section shows the absolute value (its own text supplies any sign); an empty
//   negative or zero section falls back to the positive one; an empty positive
//   section (";0.0" for a positive value) or an empty format gives the general
//   form with 15 significant digits. A value that rounds to zero shows no minus
//   sign and uses the zero section when there is one.
//   Rounding: halves away from zero, applied to the value's 15-significant-digit
//   decimal form (so 0.15 shows as "0.2" with "0.0").
//
// printf forms ("%g", "%2.3f", "%d", "%.1f"): "%[-][width][.precision]conv" with
//   conv f (fixed, default precision 6), g (general, default 15 significant digits),
//   e (scientific), d (whole number); the width pads with blanks (left-aligned with
//   "-"). Text around the conversion is kept.
namespace arvel {

// The default decimal separator: the one of the Qt default locale (QLocale()).
QString DefaultDecimalSeparator();

// Formats `value` by `format` (either family). NaN and infinities give "NAN", "INF", "-INF".
QString FormatNumber(double value, const QString& format, const QString& decimalSeparator = DefaultDecimalSeparator());

// A field value for display: Null gives the empty text, a number (also a
// boolean stored as 0/1 when a format is given) goes through FormatNumber,
// anything else is shown as its text. An empty format shows whole numbers as
// they are and fractions in the general form.
QString FormatDisplayValue(const QVariant& value, const QString& format,
                           const QString& decimalSeparator = DefaultDecimalSeparator());

}  // namespace arvel
