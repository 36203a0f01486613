#include "nav/coords.h"

#include <QLocale>
#include <QRegularExpression>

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

double ParseNumber(const QString& text)
{
    bool ok = false;
    const double v = NumberLocale().toDouble(text.trimmed(), &ok);
    if (!ok)
        throw CoordinateError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return v;
}

QString PadLeft(const QString& s, int width)
{
    return s.size() >= width ? s : QString(width - s.size(), u'0') + s;
}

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
    result.valid = okD && okM && okH && d <= limit && m <= 60 && !(m == 60 && h != 0)
        && !(d == limit && m != 0) && !(d == limit && m == 0 && h != 0);
    return result;
}

QString NormalizeCoordinateText(const QString& text, int degreeDigits)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return t;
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
    if (frac.size() == 1)
        frac += u'0';
    return QString(letter) + deg + u'*' + min + u'.' + frac;
}

}  // namespace

CoordinateError::CoordinateError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8())
{
}

QChar LocaleDecimalSeparator()
{
    const QString dp = QLocale().decimalPoint();
    return dp.isEmpty() ? QChar(u'.') : dp.front();
}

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

double StoredCoordToRadians(const QString& stored)
{
    return CoordTextToRadians(DotToLocaleSeparator(stored));
}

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

bool IsStoredLatitudeText(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^[NS][0-9]{2}\\*[0-9]{2}\\.[0-9]{2}$"));
    const QString t = CommaToDot(text);
    return form.match(t).hasMatch() && CheckLatitudeText(t.mid(1)).valid;
}

bool IsStoredLongitudeText(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^[EW][0-9]{3}\\*[0-9]{2}\\.[0-9]{2}$"));
    const QString t = CommaToDot(text);
    return form.match(t).hasMatch() && CheckLongitudeText(t.mid(1)).valid;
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

QString DropLongitudeLeadingZero(const QString& text)
{
    QString t = text;
    if (t.startsWith(QLatin1String("E0")))
        t = u'E' + t.mid(2);
    if (t.startsWith(QLatin1String("W0")))
        t = u'W' + t.mid(2);
    return t;
}

QString SignedAltitudeText(qint64 value)
{
    const QString sign = value < 0 ? QStringLiteral("-") : QStringLiteral("+");
    const qint64 magnitude = value < 0 ? -value : value;
    return sign + PadLeft(QString::number(magnitude), 6) + QStringLiteral(".00");
}

QString SignedElevationText(double value)
{
    const QString sign = value >= 0 ? QStringLiteral("+") : QStringLiteral("-");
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
    return std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
}

double RoundTenth(double x)
{
    // Divided rather than multiplied by 0.1, so the result is the double
    // nearest to the decimal value (6199 / 10 is 619.9 exactly as printed).
    return RoundHalfEven(x / 0.1) / 10.0;
}

double RoundToTenths(double value)
{
    const double whole = std::trunc(value);
    return whole + RoundHalfEven((value - whole) * 10.0) / 10.0;
}

QString FirstCommaField(const QString& text)
{
    const qsizetype comma = text.indexOf(u',');
    return comma < 0 ? text : text.left(comma);
}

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

QString ApostrophesToBackquotes(const QString& text)
{
    return ReplaceAllChars(text, u'\'', QStringLiteral("`"));
}

QString ShortNumberText(double value)
{
    if (value == 0.0)
        value = 0.0;  // no "-0"
    return NumberLocale().toString(value, 'f', QLocale::FloatingPointShortest);
}

}  // namespace arvel::nav
