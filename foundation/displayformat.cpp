/*
 * Turns numbers and variants into display text under a format string, which is either printf-like
 * or a picture such as "#,##0.0#;(0);-". FormatDisplayValue sorts values by type and hands numeric
 * ones that have a format to FormatNumber, which deals with NaN and infinities and then picks one
 * of the two styles. For a picture, SplitSections separates the variants for positive, negative
 * and zero values, Analyse counts the placeholders, RoundDigits produces the digits and
 * ApplyPicture lays them out. Signs are decided after rounding, so a value that rounds to zero
 * shows no automatic minus.
 */
#include "foundation/displayformat.h"

#include <QLocale>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace arvel {
namespace {

// |value| rounded to `decimals` fraction digits, as digit strings. Rounding works
// on the 15-significant-digit decimal form so that a value written as 0.15 rounds
// like the decimal 0.15 it stands for, not like the binary 0.1499999... it is.
struct Rounded
{
    QString integer;   // no leading zeros; empty when the integer part is 0
    QString fraction;  // exactly `decimals` digits
    bool zero = true;
};

// Finds how many of the 15 digits to keep, rounds half up on the text and cuts the result at the
// decimal point. For 0.15 with one decimal the digits are "150...", the point position is 0 and
// one digit is kept; the next one is 5, so "1" becomes "2" and the fraction is "2".
Rounded RoundDigits(double absValue, int decimals)
{
    Rounded r;
    r.fraction = QString(decimals, u'0');
    if (absValue == 0)
        return r;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", absValue);
    // buf: "d.dddddddddddddde+XX"
    QString digits;
    digits += QLatin1Char(buf[0]);
    const char* p = buf + 2;
    while (*p >= '0' && *p <= '9')
        digits += QLatin1Char(*p++);
    // `p` stands on the "e", so the number after it is read with its sign, for example "-01".
    const int exponent = std::atoi(p + 1);
    int pointPos = exponent + 1;  // digits before the decimal point
    const int keep = pointPos + decimals;
    QString kept;
    // The value lies more than one place below the last decimal, so it rounds to zero: 0.001 with
    // one decimal gives -1 here. Exactly 0 must go on, because 0.05 with one decimal still rounds
    // up to 0.1.
    if (keep < 0)
        return r;
    // More places are wanted than there are significant digits, so the rest are zeros and no
    // rounding is needed.
    if (keep >= digits.size()) {
        kept = digits + QString(keep - digits.size(), u'0');
    } else {
        kept = digits.left(keep);
        if (digits[keep] >= u'5') {
            int i = kept.size() - 1;
            while (i >= 0 && kept[i] == u'9') {
                kept[i] = u'0';
                --i;
            }
            if (i >= 0) {
                kept[i] = QChar(kept[i].unicode() + 1);
            } else {
                // All kept digits were nines, or none were kept, so the number grows by a digit
                // and the point moves along. For 9.96 with one decimal "99" becomes "00", then
                // "100", which reads as 10.0.
                kept.prepend(u'1');
                ++pointPos;
            }
        }
    }
    // kept holds pointPos + decimals digits (possibly one more after a carry).
    QString all = kept;
    // Restores the zeros between the point and the first digit: 0.0123 with four decimals keeps
    // "123" at point position -1 and becomes "0123".
    if (pointPos < 0) {
        all.prepend(QString(-pointPos, u'0'));
        pointPos = 0;
    }
    r.integer = all.left(pointPos);
    r.fraction = all.mid(pointPos).leftJustified(decimals, u'0', true);
    while (r.integer.startsWith(u'0'))
        r.integer.remove(0, 1);
    // Tells whether the rounded digits are all zero, not whether the value was. Callers use it to
    // drop the minus or to switch to the zero section.
    r.zero = r.integer.isEmpty();
    for (const QChar c : r.fraction)
        r.zero = r.zero && c == u'0';
    return r;
}

QString WithSeparator(QString text, const QString& decimalSeparator)
{
    const int dot = text.indexOf(u'.');
    if (dot >= 0)
        text.replace(dot, 1, decimalSeparator);
    return text;
}

// General form, 15 significant digits, shortest text.
QString General(double value, int precision, const QString& decimalSeparator)
{
    // Catches negative zero as well, since -0.0 compares equal to 0.
    if (value == 0)
        return QStringLiteral("0");
    return WithSeparator(QString::number(value, 'g', precision), decimalSeparator);
}

QString Fixed(double value, int decimals, const QString& decimalSeparator)
{
    const Rounded r = RoundDigits(std::fabs(value), decimals);
    QString s = r.integer.isEmpty() ? QStringLiteral("0") : r.integer;
    if (decimals > 0)
        s += decimalSeparator + r.fraction;
    // The sign depends on the rounded digits, so -0.004 with two decimals gives "0.00" and not
    // "-0.00".
    if (value < 0 && !r.zero)
        s.prepend(u'-');
    return s;
}

// ---- printf forms ------------------------------------------------------------

bool IsPrintfFormat(const QString& format)
{
    return format.contains(u'%');
}

// Handles the first "%" only, as an optional "-", a width, a precision and a conversion letter;
// the text around it is kept. With "%8.2f m" the value 3.14159 gives "3.14" padded to eight
// characters and followed by " m". A format with an unknown or missing conversion letter is
// returned unchanged.
QString FormatPrintf(double value, const QString& format, const QString& decimalSeparator)
{
    const int start = format.indexOf(u'%');
    int i = start + 1;
    bool left = false;
    if (i < format.size() && format[i] == u'-') {
        left = true;
        ++i;
    }
    int width = 0;
    while (i < format.size() && format[i].isDigit())
        width = width * 10 + format[i++].digitValue();
    // -1 means that no precision was given, which differs from ".0": "f" and "e" then use 6
    // digits. For "g" both cases mean 15, and "d" ignores the precision and rounds to a whole
    // number.
    int precision = -1;
    if (i < format.size() && format[i] == u'.') {
        ++i;
        precision = 0;
        while (i < format.size() && format[i].isDigit())
            precision = precision * 10 + format[i++].digitValue();
    }
    if (i >= format.size())
        return format;
    const QChar conv = format[i].toLower();
    QString body;
    if (conv == u'f')
        body = Fixed(value, precision < 0 ? 6 : precision, decimalSeparator);
    else if (conv == u'g')
        body = General(value, precision <= 0 ? 15 : precision, decimalSeparator);
    else if (conv == u'e')
        body = WithSeparator(QString::number(value, 'e', precision < 0 ? 6 : precision), decimalSeparator);
    else if (conv == u'd')
        body = Fixed(value, 0, decimalSeparator);
    else
        return format;
    if (body.size() < width)
        body = left ? body.leftJustified(width) : body.rightJustified(width);
    return format.left(start) + body + format.mid(i + 1);
}

// ---- pictures ----------------------------------------------------------------

QStringList SplitSections(const QString& format)
{
    // Quotation marks stay in the sections because Analyse and ApplyPicture have to recognise
    // literal text again. A semicolon inside quotes doesn't split, and a quote is closed only by a
    // mark of its own kind. The result has at least one section, which is empty for an empty
    // format.
    QStringList sections;
    QString current;
    QChar quote;
    for (const QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u';') {
            sections << current;
            current.clear();
            continue;
        }
        current += c;
    }
    sections << current;
    return sections;
}

struct Picture
{
    QString text;
    int integerPlaceholders = 0;
    int firstIntegerZero = -1;  // index among the integer placeholders
    int fractionPlaceholders = 0;
    int lastFractionZero = -1;  // index among the fraction placeholders
    bool grouping = false;
};

// Quoted text is skipped, so zeros and points in it don't count. "#,##0.0#" gives four integer
// placeholders with the first zero at index 3, two fraction placeholders with the last zero at
// index 0, and grouping.
Picture Analyse(const QString& section)
{
    Picture p;
    p.text = section;
    bool inFraction = false;
    QChar quote;
    for (const QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'.') {
            inFraction = true;
        } else if (c == u',') {
            if (!inFraction)
                p.grouping = true;
        } else if (c == u'0' || c == u'#') {
            if (inFraction) {
                if (c == u'0')
                    p.lastFractionZero = p.fractionPlaceholders;
                ++p.fractionPlaceholders;
            } else {
                if (c == u'0' && p.firstIntegerZero < 0)
                    p.firstIntegerZero = p.integerPlaceholders;
                ++p.integerPlaceholders;
            }
        }
    }
    return p;
}

QString ApplyPicture(const Picture& p, const Rounded& r, bool minus, const QString& decimalSeparator)
{
    QString digits = r.integer;
    // The first "0" and all integer placeholders after it demand a digit. "000" thus needs three
    // and shows 7 as "007", while "#,##0" needs one, so that zero still shows as "0".
    const int minInteger = p.firstIntegerZero < 0 ? 0 : p.integerPlaceholders - p.firstIntegerZero;
    if (digits.size() < minInteger)
        digits = digits.rightJustified(minInteger, u'0');
    const int nd = int(digits.size());
    const QString groupSeparator = QLocale().groupSeparator();

    QString fraction = r.fraction;
    // Trailing zeros go as far as the last "0" placeholder allows: with "0.0#" the value 1.5 has
    // the fraction "50" and shows "5", while 1 keeps a single "0".
    while (fraction.size() > p.lastFractionZero + 1 && fraction.endsWith(u'0'))
        fraction.chop(1);

    QString out;
    if (minus)
        out += u'-';
    bool digitWritten = false;
    auto putDigit = [&](int index) {
        out += digits[index];
        digitWritten = true;
        const int pos = nd - 1 - index;  // place value, units = 0
        // The separator follows a digit whose place is a multiple of three above the units. It
        // depends on the digits and not on where the commas stand in the picture.
        if (p.grouping && pos > 0 && pos % 3 == 0)
            out += groupSeparator;
    };

    int integerSeen = 0;
    int fractionSeen = 0;
    bool inFraction = false;
    bool pointSeen = false;
    QChar quote;
    for (const QChar c : p.text) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                out += c;
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'.' && !pointSeen) {
            pointSeen = true;
            inFraction = true;
            // With "0.##" the value 5 has no fraction left, so no separator is left hanging after
            // it.
            if (!fraction.isEmpty())
                out += decimalSeparator;
        } else if (c == u'.' || c == u',') {
            // A second point and the grouping comma print nothing themselves.
        } else if (c == u'0' || c == u'#') {
            if (inFraction) {
                if (fractionSeen < fraction.size())
                    out += fraction[fractionSeen];
                ++fractionSeen;
            } else {
                // Digits beyond the number of placeholders come out before the first one. With
                // "#,##0" the value 12345 has five digits for four placeholders, so "1" is written
                // here and the placeholders supply "2,345".
                if (integerSeen == 0) {
                    for (int i = 0; i < nd - p.integerPlaceholders; ++i)
                        putDigit(i);
                }
                const int pos = p.integerPlaceholders - 1 - integerSeen;
                // Placeholders above the highest digit write nothing: for 7 in "#,##0" only the
                // last one prints.
                if (pos < nd)
                    putDigit(nd - 1 - pos);
                ++integerSeen;
            }
        } else if (c == u' ' && !inFraction && integerSeen < p.integerPlaceholders && !digitWritten) {
            // A group gap before the first digit shows nothing.
        } else {
            out += c;
        }
    }
    // A picture without integer placeholders still shows the integer digits.
    if (p.integerPlaceholders == 0 && nd > 0) {
        const int at = minus ? 1 : 0;
        // With ".00" the value 12.5 first gives ".50"; the digits are then put in front, after the
        // minus if there is one, which makes "12.50".
        out.insert(at, digits);
    }
    return out;
}

}  // namespace

QString DefaultDecimalSeparator()
{
    return QLocale().decimalPoint();
}

QString FormatNumber(double value, const QString& format, const QString& decimalSeparator)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (IsPrintfFormat(format))
        return FormatPrintf(value, format, decimalSeparator);

    const QStringList sections = SplitSections(format);
    // A missing section reads as empty, so both cases fall back to the first section in the same
    // way.
    auto section = [&](int i) { return i < sections.size() ? sections[i] : QString(); };
    const bool negative = value < 0;
    int index = 0;
    if (value == 0 && !section(2).isEmpty())
        index = 2;
    else if (negative && !section(1).isEmpty())
        index = 1;
    if (section(index).isEmpty())
        return General(value, 15, decimalSeparator);

    Picture picture = Analyse(section(index));
    Rounded rounded = RoundDigits(std::fabs(value), picture.fractionPlaceholders);
    // A value that isn't zero but rounds to it also takes the zero section, if there is one. Its
    // digits are made anew because that section may have a different number of decimals.
    if (rounded.zero && index != 2 && !section(2).isEmpty()) {
        index = 2;
        picture = Analyse(section(2));
        rounded = RoundDigits(0, picture.fractionPlaceholders);
    }
    // The automatic minus belongs to the first section only. A negative section brings its own
    // marks, so "0;(0)" shows -5 as "(5)".
    const bool minus = negative && index == 0 && !rounded.zero;
    return ApplyPicture(picture, rounded, minus, decimalSeparator);
}

QString FormatDisplayValue(const QVariant& value, const QString& format, const QString& decimalSeparator)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        // Without a format the integer is printed directly and keeps all its digits. With one it
        // passes through a double and 15 significant digits, which is less than a large 64-bit
        // number can hold.
        if (format.isEmpty())
            return value.toString();
        return FormatNumber(value.toDouble(), format, decimalSeparator);
    case QMetaType::Double:
    case QMetaType::Float:
        if (format.isEmpty())
            return General(value.toDouble(), 15, decimalSeparator);
        return FormatNumber(value.toDouble(), format, decimalSeparator);
    case QMetaType::Bool:
        if (format.isEmpty())
            return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        // True is formatted as 1 and false as 0, so a third section, if present, applies to false.
        return FormatNumber(value.toBool() ? 1 : 0, format, decimalSeparator);
    default:
        // Other types, strings among them, show their plain text and ignore the format.
        return value.toString();
    }
}

}  // namespace arvel
