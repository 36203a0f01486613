/*
 * Converts coordinates and numbers between text and values, and tidies text for storage, display
 * and files. Coordinate text is read in two ways: CoordTextToRadians parses with the locale's
 * decimal separator and throws CoordinateError, while the stored-form readers demand fixed
 * character places and return nullopt. The latter all end in one template, StoredRadians, so
 * QString and UTF-8 input obey the same rules. In the other direction StoredText writes degrees in
 * that fixed form, and the rounding helpers rest on RoundHalfEven.
 */
#include "nav/coords.h"

#include "db/direct.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace arvel::nav {
namespace {

// Numbers are written without group separators ("1234.5", not "1,234.5").
QLocale NumberLocale()
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

// Surrounding blanks are ignored, but the error quotes the text as it was given. The decimal
// separator must be the locale's, which is why StoredCoordToRadians swaps the point first.
double ParseNumber(const QString& text)
{
    bool ok = false;
    const double v = NumberLocale().toDouble(text.trimmed(), &ok);
    if (!ok)
        throw CoordinateError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return v;
}

// Text already at or over the width is returned whole, never cut.
QString PadLeft(const QString& s, int width)
{
    return s.size() >= width ? s : QString(width - s.size(), u'0') + s;
}

// Checks digits entered without their hemisphere letter. Blanks count as zeros and a short text is
// filled up with zeros, so "57*20.5" becomes "57*20.50". The two separator places are skipped and
// written anew, whatever stood there.
CoordinateCheck CheckCoordinateText(const QString& editText, int degreeDigits, int limit)
{
    QString t = editText;
    t.replace(u' ', u'0');
    // degrees, "*", two minute digits, ".", two hundredths digits
    const int length = degreeDigits + 6;
    if (t.size() < length)
        t += QString(length - t.size(), u'0');
    const QString deg = t.mid(0, degreeDigits);
    const QString min = t.mid(degreeDigits + 1, 2);
    const QString hun = t.mid(degreeDigits + 4, 2);

    CoordinateCheck result;
    result.normalized = deg + u'*' + min + u'.' + hun;
    bool okD = false, okM = false, okH = false;
    const int d = deg.toInt(&okD);
    const int m = min.toInt(&okM);
    const int h = hun.toInt(&okH);
    // Sixty minutes are accepted only without hundredths, and the limit itself only with nothing
    // after it: for latitude 90*00.00 passes and 90*00.01 does not.
    result.valid = okD && okM && okH && d <= limit && m <= 60 && !(m == 60 && h != 0)
        && !(d == limit && m != 0) && !(d == limit && m == 0 && h != 0);
    return result;
}

// Brings loosely written text to the letter, padded degrees, "*", minutes and hundredths: with
// three degree digits "E61*5,5" becomes "E061*05.50". Nothing is checked against limits here.
QString NormalizeCoordinateText(const QString& text, int degreeDigits)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return t;
    // The first character is taken as the hemisphere letter, so the text must begin with it. It is
    // then removed wherever it occurs and put back once at the front.
    const QChar letter = t.front();
    t.remove(u'\'');
    t.remove(u' ');
    t.remove(letter);
    t.replace(u',', u'.');
    const qsizetype star = t.indexOf(u'*');
    QString deg = star < 0 ? t : t.left(star);
    const QString rest = star < 0 ? QString() : t.mid(star + 1);
    const qsizetype dot = rest.indexOf(u'.');
    QString min = dot < 0 ? rest : rest.left(dot);
    QString frac = dot < 0 ? QString() : rest.mid(dot + 1);
    deg = PadLeft(deg, degreeDigits);
    min = PadLeft(min, 2);
    // A single digit after the point means tenths, so the zero goes behind it.
    if (frac.size() == 1)
        frac += u'0';
    return QString(letter) + deg + u'*' + min + u'.' + frac;
}

}  // namespace

// m_utf8 is built from m_message because the parameter has already been moved from. This needs
// m_message to be declared before m_utf8, since members are initialised in the order of
// declaration.
CoordinateError::CoordinateError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8())
{
}

QChar LocaleDecimalSeparator()
{
    const QString dp = QLocale().decimalPoint();
    return dp.isEmpty() ? QChar(u'.') : dp.front();
}

// The first character gives only the sign: S or W in either case is negative, and any other is
// skipped as positive. The sign applies to the whole sum, so "S57*30.00" is -57.5 degrees before
// the change to radians. Degrees and minutes are not held to any limits.
double CoordTextToRadians(const QString& text)
{
    if (text.isEmpty())
        throw CoordinateError(QStringLiteral("'' is not a valid floating point value"));
    const QChar first = text.front();
    const double sign = (first == u'S' || first == u's' || first == u'W' || first == u'w') ? -1.0 : 1.0;
    const QString body = text.mid(1);
    const qsizetype star = body.indexOf(u'*');
    if (star < 0)
        throw CoordinateError(QStringLiteral("'%1' is not a valid floating point value").arg(body));
    const double degrees = ParseNumber(body.left(star));
    const double minutes = ParseNumber(body.mid(star + 1));
    return (degrees + minutes / 60.0) * kDegToRad * sign;
}

// Stored text carries a point, while ParseNumber expects the separator of the current locale.
double StoredCoordToRadians(const QString& stored)
{
    return CoordTextToRadians(DotToLocaleSeparator(stored));
}

// Only the first point is changed, unlike CharToLocaleSeparator, which replaces every occurrence.
QString DotToLocaleSeparator(const QString& text)
{
    QString t = text;
    const qsizetype i = t.indexOf(u'.');
    if (i >= 0)
        t[i] = LocaleDecimalSeparator();
    return t;
}

QString CommaToDot(const QString& text)
{
    QString t = text;
    const qsizetype i = t.indexOf(u',');
    if (i >= 0)
        t[i] = u'.';
    return t;
}

QString LocaleSeparatorToDot(const QString& text)
{
    QString t = text;
    const qsizetype i = t.indexOf(LocaleDecimalSeparator());
    if (i >= 0)
        t[i] = u'.';
    return t;
}

QString CharToLocaleSeparator(const QString& text, QChar ch)
{
    QString t = text;
    t.replace(ch, LocaleDecimalSeparator());
    return t;
}

CoordinateCheck CheckLatitudeText(const QString& editText)
{
    return CheckCoordinateText(editText, 2, 90);
}

CoordinateCheck CheckLongitudeText(const QString& editText)
{
    return CheckCoordinateText(editText, 3, 180);
}

// Accepts numeric values and plain decimal text, and gives nullopt for null, other types and
// results that are not finite. The locale plays no part, so a database reads the same on any
// machine.
std::optional<double> ReadStoredNumber(const QVariant& value)
{
    if (value.isNull())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        const double d = value.toDouble();
        return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    }
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        // Either separator is allowed, and digits may be absent on one side of it: "12,5", "5."
        // and ".5" pass. Exponents such as "1e3" and words such as "inf" do not.
        static const QRegularExpression form(QStringLiteral("^[+-]?([0-9]+([.,][0-9]*)?|[.,][0-9]+)$"));
        QString t = value.toString();
        if (!form.match(t).hasMatch())
            return std::nullopt;
        t.replace(u',', u'.');
        bool ok = false;
        const double d = t.toDouble(&ok);  // QString::toDouble is the C locale's
        return ok && std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<double> ReadStoredAngle(const QVariant& value)
{
    const std::optional<double> v = ReadStoredNumber(value);
    // Both -360 and 360 are still accepted.
    if (!v || std::fabs(*v) > 360.0)
        return std::nullopt;
    return v;
}

namespace {

char16_t Unit(QChar c)
{
    return c.unicode();
}

char16_t Unit(char c)
{
    // Going through quint8 stops a signed char from being sign-extended: byte 0xD0 becomes 0x00D0,
    // not 0xFFD0.
    return quint8(c);
}

// "N57*20.00" (degreeDigits 2, limit 90) or "E061*55.00" (3, 180); a comma may
// stand for the point. The limits are those of the entry group's check. The
// text is UTF-16 or UTF-8: every place holds an ASCII character, so a text
// with any other is refused either way.
template<typename Text>
std::optional<double> StoredRadians(const Text& t, int degreeDigits, int limit, char positive, char negative)
{
    // The length is tested first, so the indexing that follows stays inside the text. For
    // "N57*20.00" it is 2 + 7 = 9, with "*" at index 3 and the point at index 6.
    if (t.size() != degreeDigits + 7 || (Unit(t[0]) != positive && Unit(t[0]) != negative)
        || Unit(t[degreeDigits + 1]) != u'*' || (Unit(t[degreeDigits + 4]) != u'.' && Unit(t[degreeDigits + 4]) != u','))
        return std::nullopt;
    // Returns -1 at the first character that is no digit, a value real digits cannot produce.
    // Signs and blanks are refused this way too.
    const auto number = [&t](qsizetype from, qsizetype count) {
        int v = 0;
        for (qsizetype i = from; i < from + count; ++i) {
            const char16_t c = Unit(t[i]);
            if (c < u'0' || c > u'9')
                return -1;
            v = v * 10 + (c - u'0');
        }
        return v;
    };
    const int d = number(1, degreeDigits);
    const int m = number(degreeDigits + 2, 2);
    const int h = number(degreeDigits + 5, 2);
    // Sixty full minutes are valid and carry over in the sum below: "N57*60.00" reads as 58
    // degrees.
    if (d < 0 || m < 0 || h < 0 || d > limit || m > 60 || (m == 60 && h != 0) || (d == limit && (m != 0 || h != 0)))
        return std::nullopt;
    // m + h/100 divided exactly as the number parser rounds the text "mm.hh".
    const double minutes = (m * 100 + h) / 100.0;
    const double sign = Unit(t[0]) == negative ? -1.0 : 1.0;
    return (double(d) + minutes / 60.0) * kDegToRad * sign;
}

template<typename Text>
std::optional<Position> StoredPosition(const Text& latitude, const Text& longitude)
{
    const std::optional<double> phi = StoredRadians(latitude, 2, 90, 'N', 'S');
    const std::optional<double> lambda = StoredRadians(longitude, 3, 180, 'E', 'W');
    // A position needs both halves; one bad coordinate discards the other.
    if (!phi || !lambda)
        return std::nullopt;
    return Position{*phi, *lambda};
}

}  // namespace

std::optional<double> StoredLatitudeRadians(const QString& text)
{
    return StoredRadians(text, 2, 90, 'N', 'S');
}

std::optional<double> StoredLongitudeRadians(const QString& text)
{
    return StoredRadians(text, 3, 180, 'E', 'W');
}

bool IsStoredLatitudeText(const QString& text)
{
    return StoredLatitudeRadians(text).has_value();
}

bool IsStoredLongitudeText(const QString& text)
{
    return StoredLongitudeRadians(text).has_value();
}

std::optional<Position> ReadStoredPosition(const QString& latitude, const QString& longitude)
{
    return StoredPosition(latitude, longitude);
}

std::optional<Position> ReadStoredPositionUtf8(QByteArrayView latitude, QByteArrayView longitude)
{
    return StoredPosition(latitude, longitude);
}

QString NormalizeLatitudeText(const QString& text)
{
    return NormalizeCoordinateText(text, 2);
}

QString NormalizeLongitudeText(const QString& text)
{
    return NormalizeCoordinateText(text, 3);
}

QString SpaceAfterDegreeMark(const QString& text)
{
    const qsizetype star = text.indexOf(u'*');
    if (star < 0)
        return text;
    return text.left(star) + QStringLiteral("* ") + text.mid(star + 1);
}

// Drops one zero only: "E061*55.00" becomes "E61*55.00", and "E005" becomes "E05".
QString DropLongitudeLeadingZero(const QString& text)
{
    QString t = text;
    if (t.startsWith(QLatin1String("E0")))
        t = u'E' + t.mid(2);
    if (t.startsWith(QLatin1String("W0")))
        t = u'W' + t.mid(2);
    return t;
}

// Zero takes a plus sign. The value 622 gives "+000622.00".
QString SignedAltitudeText(qint64 value)
{
    const QString sign = value < 0 ? QStringLiteral("-") : QStringLiteral("+");
    const qint64 magnitude = value < 0 ? -value : value;
    return sign + PadLeft(QString::number(magnitude), 6) + QStringLiteral(".00");
}

QString SignedElevationText(double value)
{
    const QString sign = value >= 0 ? QStringLiteral("+") : QStringLiteral("-");
    // The magnitude is rounded and the sign set apart, so that the zeros go between them: -12.34
    // rounds to 12.3 and gives "-000012.30". TwoDecimalsText supplies the point that the split
    // below looks for.
    const QString digits = TwoDecimalsText(RoundToTenths(std::fabs(value)));
    const qsizetype dot = digits.indexOf(u'.');
    return sign + PadLeft(digits.left(dot), 6) + digits.mid(dot);
}

QString TwoDecimalsText(double value)
{
    // A file form: ASCII digits and "." under every locale. The locale's own
    // text would bring its digits along with its separator (Arabic and
    // Persian locales write "٦٢٢").
    if (value == 0.0)
        value = 0.0;  // no "-0"
    // Shortest means the fewest digits that read back as the same double. The text is only filled
    // up, not cut: 622 gives "622.00", 622.5 gives "622.50", and 1.234 stays "1.234".
    QString t = QString::number(value, 'f', QLocale::FloatingPointShortest);
    const qsizetype dot = t.indexOf(u'.');
    if (dot < 0)
        return t + QStringLiteral(".00");
    if (t.size() - dot - 1 == 1)
        return t + u'0';
    return t;
}

double RoundHalfEven(double x)
{
    const double floor = std::floor(x);
    const double diff = x - floor;
    if (diff > 0.5)
        return floor + 1.0;
    if (diff < 0.5)
        return floor;
    // An exact half goes to the even neighbour: 2.5 to 2, 3.5 to 4. For -2.5 the floor is -3,
    // which is odd, so the result is -2.
    return std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
}

double RoundTenth(double x)
{
    // Ten times the value, not the value over 0.1: the double 0.1 is a
    // little more than a tenth, so x / 0.1 falls just short of the ties the
    // product reaches (0.35 * 10 is 3.5, 0.35 / 0.1 is 3.4999999999999996)
    // and rounds them the other way. The count of tenths is then divided by
    // 10, not multiplied by 0.1, so the result is the double nearest to the
    // decimal value (6199 / 10 is 619.9 exactly as printed).
    return RoundHalfEven(x * 10.0) / 10.0;
}

namespace {

// Writes the form that StoredRadians reads: 57.3333333 degrees are 344000 hundredths of a minute,
// hence 57 whole degrees and 2000 left over, "N57*20.00". The limits of 90 and 180 degrees are not
// enforced here.
QString StoredText(double degrees, int degreeDigits, QChar positive, QChar negative)
{
    // Whole hundredths of a minute first, so 59.999' carries into the degrees.
    const qint64 hundredths = std::llround(std::fabs(degrees) * 6000.0);
    // A value that rounds to zero takes the positive letter, so -0.00001 is written "N00*00.00".
    const QChar letter = degrees < 0 && hundredths != 0 ? negative : positive;
    const qint64 whole = hundredths / 6000;
    // Degrees with too many digits for the fixed places below, or a conversion that came out
    // negative, take the general formatter, which widens the field as needed.
    if (whole >= (degreeDigits == 2 ? 100 : 1000) || hundredths < 0) {
        return QStringLiteral("%1%2*%3.%4")
            .arg(letter)
            .arg(whole, degreeDigits, 10, QLatin1Char('0'))
            .arg(hundredths % 6000 / 100, 2, 10, QLatin1Char('0'))
            .arg(hundredths % 100, 2, 10, QLatin1Char('0'));
    }
    // Written digit by digit: a world data import makes half a million of them.
    char16_t text[10];
    qsizetype n = 0;
    text[n++] = letter.unicode();
    if (degreeDigits == 3)
        text[n++] = char16_t(u'0' + whole / 100);
    text[n++] = char16_t(u'0' + whole / 10 % 10);
    text[n++] = char16_t(u'0' + whole % 10);
    const qint64 minutes = hundredths % 6000;
    text[n++] = u'*';
    text[n++] = char16_t(u'0' + minutes / 1000);
    text[n++] = char16_t(u'0' + minutes / 100 % 10);
    text[n++] = u'.';
    text[n++] = char16_t(u'0' + minutes / 10 % 10);
    text[n++] = char16_t(u'0' + minutes % 10);
    return QString(reinterpret_cast<const QChar*>(text), n);
}

}  // namespace

QString StoredLatitude(double degrees)
{
    return StoredText(degrees, 2, u'N', u'S');
}

QString StoredLongitude(double degrees)
{
    return StoredText(degrees, 3, u'E', u'W');
}

// Rounds the fraction apart from the whole part, so it can differ from RoundTenth. The double for
// 149.95 lies just below it: the fraction times ten stays under 9.5 and gives 149.9, while
// RoundTenth's product lands on 1499.5 and gives 150.0. The two are therefore not interchangeable.
double RoundToTenths(double value)
{
    const double whole = std::trunc(value);
    // "+ 0.0" turns a -0.0 (from -0.0 or a negative value rounding to zero)
    // into 0.0, which export files must show without a sign.
    return whole + RoundHalfEven((value - whole) * 10.0) / 10.0 + 0.0;
}

// Uses the same split as RoundToTenths but returns a count: 12.34 gives 120 + 3 = 123. NaN counts
// as 0.
qint64 TenthsOf(double value)
{
    // No stored value comes near the limit; a damaged one must still not
    // overflow the conversion.
    constexpr double kLimit = 9.0e15;
    if (std::isnan(value))
        return 0;
    // Infinities are caught here as well, and ten times the limit still fits in 64 bits.
    value = std::clamp(value, -kLimit, kLimit);
    const double whole = std::trunc(value);
    return qint64(whole) * 10 + qint64(RoundHalfEven((value - whole) * 10.0));
}

QString FirstCommaField(const QString& text)
{
    const qsizetype comma = text.indexOf(u',');
    return comma < 0 ? text : text.left(comma);
}

// The last field is never dropped: "a,b,c" with n = 1 gives "b,c", and with n = 5 it gives "c".
QString DropCommaFields(const QString& text, int n)
{
    QString t = text;
    for (int i = 0; i < n; ++i) {
        const qsizetype comma = t.indexOf(u',');
        if (comma < 0)
            break;
        t = t.mid(comma + 1);
    }
    return t;
}

QString ReplaceAllChars(const QString& text, QChar ch, const QString& replacement)
{
    QString t = text;
    t.replace(ch, replacement);
    return t;
}

namespace {

bool IsControl(QChar c)
{
    return c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

}  // namespace

// A run of control characters becomes a single blank, so a carriage return with its line feed does
// not leave two. Blanks already in the text are kept as they are.
QString ControlCharsToBlanks(const QString& text)
{
    if (!HasControlChars(text))
        return text;
    QString out;
    out.reserve(text.size());
    bool inRun = false;
    for (const QChar c : text) {
        if (IsControl(c)) {
            if (!inRun)
                out += u' ';
            inRun = true;
        } else {
            out += c;
            inRun = false;
        }
    }
    return out;
}

bool HasControlChars(const QString& text)
{
    return std::any_of(text.begin(), text.end(), IsControl);
}

bool IsPlainAscii(QByteArrayView bytes)
{
    // Bytes from 0x80 up fail whether char is signed or not: as negative values they miss the
    // lower bound, otherwise the upper. Control characters and 0x7F are refused too, and empty
    // input passes.
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

QString ApostrophesToBackquotes(const QString& text)
{
    return ReplaceAllChars(text, u'\'', QStringLiteral("`"));
}

QString ShortNumberText(double value)
{
    if (value == 0.0)
        value = 0.0;  // no "-0"
    // The 'f' format rules out exponents, and the separator is the locale's, unlike in
    // TwoDecimalsText.
    return NumberLocale().toString(value, 'f', QLocale::FloatingPointShortest);
}

// Takes the byte views when the row offers both, and otherwise reads both columns as text. Either
// way StoredPosition applies the same checks.
std::optional<Position> ReadStoredPosition(const db::DirectQuery& row, int latitudeColumn, int longitudeColumn)
{
    const std::optional<QByteArrayView> lat = row.utf8(latitudeColumn);
    const std::optional<QByteArrayView> lon = row.utf8(longitudeColumn);
    if (lat && lon)
        return ReadStoredPositionUtf8(*lat, *lon);
    return ReadStoredPosition(row.text(latitudeColumn), row.text(longitudeColumn));
}

}  // namespace arvel::nav
