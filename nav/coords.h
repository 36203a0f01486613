#pragma once

#include "nav/sphere.h"

#include <QByteArrayView>
#include <QString>
#include <QVariant>

#include <optional>

// Coordinates in their stored text form and the small text and number helpers
// of the external forms (flight plans, route creation, navigation-computer files).
//
// Stored form: latitude "N57*20.00" (hemisphere N/S, two-digit degrees, "*",
// minutes with two decimals), longitude "E061*55.00" (E/W, three-digit degrees).
// North and east are positive. Inside stored texts, SQL and files the decimal
// separator is always "."; numbers shown in windows use the locale's separator,
// which is the Qt default locale's (QLocale()).
namespace arvel::db {
class DirectQuery;
}

namespace arvel::nav {

// Thrown where a coordinate text cannot be read as a number: the caller treats
// it as a failed read of that record and shows what() to the user.
class CoordinateError : public std::exception
{
public:
    explicit CoordinateError(QString message);
    const char* what() const noexcept override { return m_utf8.constData(); }
    const QString& message() const { return m_message; }

private:
    QString m_message;
    QByteArray m_utf8;
};

// Signed radians of a stored latitude or longitude text whose "." has already
// been turned into the locale separator (DotToLocaleSeparator). The sign is
// negative for a first character "S", "s", "W" or "w"; any other first
// character is dropped and counts as positive. Throws CoordinateError for a
// text without "*" or with parts that are not numbers.
double CoordTextToRadians(const QString& text);

// Convenience: CoordTextToRadians(DotToLocaleSeparator(stored)).
double StoredCoordToRadians(const QString& stored);

QString DotToLocaleSeparator(const QString& text);    // first "." -> locale separator
QString CommaToDot(const QString& text);              // first "," -> "."
QString LocaleSeparatorToDot(const QString& text);    // first locale separator -> "."
QString CharToLocaleSeparator(const QString& text, QChar ch);  // every ch -> locale separator
QChar LocaleDecimalSeparator();

// The verdict of the coordinate entry group's check on the text of a masked
// edit ("57*20.00" / "061*55.00", blanks where nothing was typed). `normalized`
// is the text to write back into the edit whatever the verdict: blanks become
// zeros, cut into degrees, minutes and hundredths at the fixed positions.
struct CoordinateCheck
{
    QString normalized;
    bool valid = false;
};
CoordinateCheck CheckLatitudeText(const QString& editText);
CoordinateCheck CheckLongitudeText(const QString& editText);

// True for a text in the exact stored form within the limits of the entry
// group's check ("N57*20.00"; "E061*55.00"). A comma in place of the point is
// accepted, as stored rows may carry one.
bool IsStoredLatitudeText(const QString& text);
bool IsStoredLongitudeText(const QString& text);

// The radians of a text that passes IsStoredLatitudeText / IsStoredLongitudeText,
// or nullopt: the same value as StoredCoordToRadians gives, read from its
// fixed digits without the locale's number parser (a route calculation or a
// search reads thousands of them).
std::optional<double> StoredLatitudeRadians(const QString& text);
std::optional<double> StoredLongitudeRadians(const QString& text);

// The position of two stored texts read as strictly as the route calculation
// reads them (IsStoredLatitudeText / IsStoredLongitudeText, a comma taken for
// the point); nullopt for any other text.
std::optional<Position> ReadStoredPosition(const QString& latitude, const QString& longitude);
// The same from the texts' UTF-8 bytes as SQLite holds them: the same
// verdict and value, without a QString of each.
std::optional<Position> ReadStoredPositionUtf8(QByteArrayView latitude, QByteArrayView longitude);
// The same from two columns of a row being read: from SQLite's bytes when
// the statement runs straight through SQLite, else from the texts.
std::optional<Position> ReadStoredPosition(const db::DirectQuery& row, int latitudeColumn, int longitudeColumn);

// A flight-plan coordinate ("N55* 58.40'") in the stored form ("N55*58.40").
// The input must not be empty.
QString NormalizeLatitudeText(const QString& text);
QString NormalizeLongitudeText(const QString& text);

QString SpaceAfterDegreeMark(const QString& text);        // N57*20.00 -> N57* 20.00
QString DropLongitudeLeadingZero(const QString& text);    // E061* 55.00 -> E61* 55.00
QString SignedAltitudeText(qint64 value);                 // 1500 -> +001500.00
// File and database forms: ASCII digits and "." whatever the locale.
QString SignedElevationText(double value);                // 152.36 -> +000152.40
QString TwoDecimalsText(double value);                    // 152.4 -> 152.40
double RoundToTenths(double value);                       // trunc + halves-to-even tenths; never -0.0
// The same rounding as a whole number of tenths (RoundToTenths(32.3) is 323),
// so that values written x10 or x1000 come from integers, not from a product
// of doubles (32.3 * 1000 is 32299.999...). Values beyond +-9e15 count as
// +-9e15 (so that the tenths x100 still fit), NaN as 0.
qint64 TenthsOf(double value);
QString FirstCommaField(const QString& text);
QString DropCommaFields(const QString& text, int n);
QString ReplaceAllChars(const QString& text, QChar ch, const QString& replacement);
QString ApostrophesToBackquotes(const QString& text);
// Every run of control characters (C0 with CR, LF and TAB, DEL, C1, the line
// and paragraph separators) as one blank: a value that must stay on its line.
QString ControlCharsToBlanks(const QString& text);
// True when the text holds any of those characters (NUL included).
bool HasControlChars(const QString& text);
// True when UTF-8 `bytes` are printable ASCII (no control character, no
// DEL): a stored text that ControlCharsToBlanks leaves as it is and that is
// the same in every code page the files are written in.
bool IsPlainAscii(QByteArrayView bytes);

// The nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
double RoundHalfEven(double x);
// x rounded to one decimal, halves to even: the rounding of every stored value.
// The tie is judged on x * 10 as a double (0.35 and 0.15 are ties, going to
// 0.4 and 0.2), where RoundToTenths judges the fraction left after the whole
// part (12.35 gives 12.4 here, 12.3 there).
double RoundTenth(double x);

// The stored coordinate text of signed decimal degrees (north and east
// positive), rounded to hundredths of a minute: "N55*58.61", "E037*24.67".
// A value that rounds to zero gets the positive letter.
QString StoredLatitude(double degrees);
QString StoredLongitude(double degrees);

// A number read from the database or a file as strictly as a typed one would
// be: a stored REAL or INTEGER must be finite; a text must be an optional
// sign, ASCII digits and at most one decimal separator "," or "." ("12",
// "-4.5", "0,25"). No "nan", "inf", exponent, grouping or blanks. Null, or
// anything else, gives nullopt.
std::optional<double> ReadStoredNumber(const QVariant& value);
// A stored course, declination or angle: ReadStoredNumber within a turn
// (+-360 degrees), nullopt otherwise. A value beyond would be computed into
// legs and stored as calculated.
std::optional<double> ReadStoredAngle(const QVariant& value);

// The locale's shortest number text of a value ("619.9", "-4.1", "5"), for
// texts shown to the user: its digits and separator are the locale's.
QString ShortNumberText(double value);

}  // namespace arvel::nav
