/*
 * Reads coordinates written in several notations into signed decimal degrees, and makes short IDs
 * and cleaned names from plan texts. The hand-written parsers share one scheme: a text and an
 * index passed by reference, which each helper moves past what it has consumed, so the next call
 * goes on from there. ReadWorldPosition chooses between the hemisphere form and decimal degrees by
 * the first character; route groups and latitude/longitude names are matched by anchored patterns
 * instead. Text left over after a position makes the whole reading fail, as do values out of
 * range.
 */
#include "exchange/planpositions.h"

#include <QRegularExpression>

#include <cmath>

namespace arvel::exchange {
namespace {

// ASCII digits alone count: QChar::isDigit also accepts the digits of other scripts, for which
// subtracting u'0' would give a wrong value.
bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool IsAsciiLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// A mark between the numbers of an angle: anything but digits, ASCII
// letters (hemispheres), signs and the comma that parts latitude and longitude.
bool IsMark(QChar c)
{
    return !IsDigit(c) && !IsAsciiLetter(c) && c != u'+' && c != u'-' && c != u',';
}

// Digits with at most one decimal separator ("." or a "," followed by a
// digit). More than 15 digits cannot be a coordinate and is refused. Read
// digit by digit: a plan holds thousands of these.
std::optional<double> UnsignedNumber(const QString& s, qsizetype& i)
{
    const qsizetype start = i;
    double value = 0;
    while (i < s.size() && IsDigit(s[i]))
        value = value * 10 + (s[i++].unicode() - u'0');
    if (i == start)
        return std::nullopt;
    int digits = int(i - start);
    // The separator is taken only when a digit follows. In "52,5" the comma is a decimal one,
    // while in "52,E8" it stays unread and parts latitude from longitude.
    if (i + 1 < s.size() && (s[i] == u'.' || s[i] == u',') && IsDigit(s[i + 1])) {
        ++i;
        double scale = 1;
        while (i < s.size() && IsDigit(s[i])) {
            scale *= 10;
            value = value * 10 + (s[i++].unicode() - u'0');
            ++digits;
        }
        // The digits are gathered as one whole number and divided once: "29.01" becomes 2901 /
        // 100. Up to 15 digits such a number is exact in a double, so the division is the one
        // place that rounds.
        value /= scale;
    }
    if (digits > 15)
        return std::nullopt;
    return value;
}

// Stops at a comma, sign, letter or digit, so a run of marks of any length, or none, is passed
// without losing the comma before the longitude or the elevation.
void SkipMarks(const QString& s, qsizetype& i)
{
    while (i < s.size() && IsMark(s[i]))
        ++i;
}

// Degrees, minutes, seconds after a hemisphere letter; each part but the
// last a whole number, minutes and seconds below 60.
std::optional<double> Angle(const QString& s, qsizetype& i, QChar positive, QChar negative, double limit)
{
    SkipMarks(s, i);
    if (i >= s.size())
        return std::nullopt;
    const QChar h = s[i].toUpper();
    if (h != positive && h != negative)
        return std::nullopt;
    ++i;
    double parts[3] = {0, 0, 0};
    int n = 0;
    // Reads one to three numbers. After the minutes of "N47° 27.48',E8" the marks are skipped, the
    // comma ends the loop and n stays 2.
    for (; n < 3; ++n) {
        SkipMarks(s, i);
        if (i >= s.size() || !IsDigit(s[i]))
            break;
        const std::optional<double> v = UnsignedNumber(s, i);
        if (!v)
            return std::nullopt;
        parts[n] = *v;
    }
    if (n == 0)
        return std::nullopt;
    // Just the last number given may have decimals: with n = 2, 47 must be whole and 27.48 may be
    // broken. Parts not given stay 0 and pass the checks below.
    for (int k = 0; k < n - 1; ++k) {
        if (parts[k] != std::floor(parts[k]))
            return std::nullopt;
    }
    if (parts[1] >= 60 || parts[2] >= 60)
        return std::nullopt;
    const double degrees = parts[0] + parts[1] / 60.0 + parts[2] / 3600.0;
    // The limit applies to the sum, not to the degrees alone: 90° 0' 0" passes as a latitude and
    // 90° 0' 1" does not. N47° 27' 29.01" sums to about 47.458058.
    if (degrees > limit)
        return std::nullopt;
    return h == negative ? -degrees : degrees;
}

std::optional<double> SignedNumber(const QString& s, qsizetype& i)
{
    while (i < s.size() && s[i].isSpace())
        ++i;
    double sign = 1;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
        sign = s[i] == u'-' ? -1 : 1;
        ++i;
    }
    // Decimal degrees part their numbers by commas, so only "." is a separator.
    QString t;
    while (i < s.size() && (IsDigit(s[i]) || s[i] == u'.'))
        t += s[i++];
    if (t.isEmpty() || t.size() > 20 || t.count(u'.') > 1)
        return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? std::optional<double>(sign * v) : std::nullopt;
}

bool OnlyBlanksFrom(const QString& s, qsizetype i)
{
    for (; i < s.size(); ++i) {
        if (!s[i].isSpace())
            return false;
    }
    return true;
}

bool InRange(double lat, double lon)
{
    return std::isfinite(lat) && std::isfinite(lon) && std::fabs(lat) <= 90 && std::fabs(lon) <= 180;
}

// Parses "lat , lon" with an optional third number as elevation. Blanks may stand around the
// commas. A comma after the longitude commits to an elevation: "54.2,-130.4," is refused, whereas
// the hemisphere form accepts such a trailing comma.
std::optional<PlanPosition> DecimalDegrees(const QString& s)
{
    qsizetype i = 0;
    const std::optional<double> lat = SignedNumber(s, i);
    while (i < s.size() && s[i].isSpace())
        ++i;
    if (!lat || i >= s.size() || s[i] != u',')
        return std::nullopt;
    ++i;
    const std::optional<double> lon = SignedNumber(s, i);
    if (!lon || !InRange(*lat, *lon))
        return std::nullopt;
    PlanPosition p{*lat, *lon, std::nullopt};
    while (i < s.size() && s[i].isSpace())
        ++i;
    if (i < s.size() && s[i] == u',') {
        ++i;
        p.elevation = SignedNumber(s, i);
        if (!p.elevation)
            return std::nullopt;
    }
    return OnlyBlanksFrom(s, i) ? std::optional<PlanPosition>(p) : std::nullopt;
}

// The result is a fraction of a degree, not minutes: 30 and 15 give 0.5 + 0.0041667 = 0.5041667.
// An empty text counts as 0, which suits groups that a pattern did not capture.
double Minutes(const QString& whole, const QString& seconds)
{
    return (whole.isEmpty() ? 0 : whole.toDouble()) / 60.0 + (seconds.isEmpty() ? 0 : seconds.toDouble()) / 3600.0;
}

}  // namespace

std::optional<PlanPosition> ReadWorldPosition(const QString& text)
{
    const QString s = text.trimmed();
    if (s.isEmpty())
        return std::nullopt;
    if (IsDigit(s[0]) || s[0] == u'+' || s[0] == u'-' || s[0] == u'.')
        return DecimalDegrees(s);

    qsizetype i = 0;
    const std::optional<double> lat = Angle(s, i, u'N', u'S', 90);
    if (!lat)
        return std::nullopt;
    // The comma between the two angles is optional, because the hemisphere letter already ends the
    // latitude: "N47 27 E8 32" reads the same as with a comma.
    SkipMarks(s, i);
    if (i < s.size() && s[i] == u',')
        ++i;
    const std::optional<double> lon = Angle(s, i, u'E', u'W', 180);
    if (!lon)
        return std::nullopt;
    PlanPosition p{*lat, *lon, std::nullopt};
    SkipMarks(s, i);
    if (i < s.size() && s[i] == u',') {
        ++i;
        while (i < s.size() && s[i].isSpace())
            ++i;
        // A comma with nothing after it leaves the elevation unset instead of failing.
        if (i < s.size()) {
            // The elevation may carry a decimal comma too: nothing follows it.
            double sign = 1;
            if (s[i] == u'+' || s[i] == u'-')
                sign = s[i++] == u'-' ? -1 : 1;
            const std::optional<double> feet = UnsignedNumber(s, i);
            if (!feet)
                return std::nullopt;
            p.elevation = sign * *feet;
        }
    }
    return OnlyBlanksFrom(s, i) ? std::optional<PlanPosition>(p) : std::nullopt;
}

std::optional<PlanPosition> ReadRouteCoordinate(const QString& token)
{
    // Degrees, minutes and seconds run together before the hemisphere letter.
    static const QRegularExpression trailing(
        QStringLiteral("^(\\d{2})(\\d{2})?(\\d{2})?([NS])(\\d{3})(\\d{2})?(\\d{2})?([EW])$"));
    // The hemisphere letter first, minutes with decimals.
    static const QRegularExpression leading(
        QStringLiteral("^([NS])(\\d{2})(\\d{2}(?:\\.\\d{1,4})?)?([EW])(\\d{3})(\\d{2}(?:\\.\\d{1,4})?)?$"));
    double lat = 0;
    double lon = 0;
    QRegularExpressionMatch m = trailing.match(token);
    if (m.hasMatch()) {
        // Seconds need minutes: "563015N" is 56 30 15, never 56 and 3015.
        if ((m.captured(3).size() && m.captured(2).isEmpty()) || (m.captured(7).size() && m.captured(6).isEmpty()))
            return std::nullopt;
        // The patterns fix the number of digits but not their value, so "5675N03500E" matches and
        // is refused here. A group that was not captured converts to 0 and passes.
        if (m.captured(2).toInt() >= 60 || m.captured(3).toInt() >= 60 || m.captured(6).toInt() >= 60
            || m.captured(7).toInt() >= 60)
            return std::nullopt;
        // "563015N0350020E" gives 56 + 30/60 + 15/3600 = 56.504167 and 35 + 0/60 + 20/3600 =
        // 35.005556. The sign is applied after the sum, so that minutes and seconds count away
        // from zero.
        lat = m.captured(1).toDouble() + Minutes(m.captured(2), m.captured(3));
        lon = m.captured(5).toDouble() + Minutes(m.captured(6), m.captured(7));
        if (m.captured(4) == u"S")
            lat = -lat;
        if (m.captured(8) == u"W")
            lon = -lon;
    } else {
        m = leading.match(token);
        if (!m.hasMatch())
            return std::nullopt;
        if (m.captured(3).toDouble() >= 60 || m.captured(6).toDouble() >= 60)
            return std::nullopt;
        // This form has no seconds: "N5630.5" is 56 + 30.5/60 = 56.508333.
        lat = m.captured(2).toDouble() + Minutes(m.captured(3), {});
        lon = m.captured(5).toDouble() + Minutes(m.captured(6), {});
        if (m.captured(1) == u"S")
            lat = -lat;
        if (m.captured(4) == u"W")
            lon = -lon;
    }
    // Two and three digits can still exceed the globe, as in "95N035E" or "56N181E".
    if (!InRange(lat, lon))
        return std::nullopt;
    return PlanPosition{lat, lon, std::nullopt};
}

std::optional<PlanPosition> ReadLatLonName(const QString& name)
{
    // Up to three digits are allowed on both sides, so the range check below has to refuse a
    // latitude such as 120.
    static const QRegularExpression form(QStringLiteral("^([+-]?\\d{1,3}(?:\\.\\d{1,8})?)_([+-]?\\d{1,3}(?:\\.\\d{1,8})?)$"));
    const QRegularExpressionMatch m = form.match(name.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const double lat = m.captured(1).toDouble();
    const double lon = m.captured(2).toDouble();
    if (!InRange(lat, lon))
        return std::nullopt;
    return PlanPosition{lat, lon, std::nullopt};
}

QString PositionId(double lat, double lon)
{
    // The conversion to int drops the fraction: 53.99 becomes 53. With the caps and the zero
    // padding the ID has seven characters. The letter comes from the signed value, so -0.5 and 0.5
    // give S00 and N00 although both have 0 degrees.
    const int latDeg = int(std::min(90.0, std::fabs(lat)));
    const int lonDeg = int(std::min(180.0, std::fabs(lon)));
    return QStringLiteral("%1%2%3%4")
        .arg(QChar(lat < 0 ? u'S' : u'N'))
        .arg(latDeg, 2, 10, QLatin1Char('0'))
        .arg(QChar(lon < 0 ? u'W' : u'E'))
        .arg(lonDeg, 3, 10, QLatin1Char('0'));
}

QString CleanPlanText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    // A blank is remembered here and written only before the next kept character. Runs therefore
    // shrink to one and none is left at either end: "A\t\t B\n" becomes "A B".
    bool blank = false;
    for (const QChar c : text) {
        // Tabs and line breaks are control characters, so this test must single them out before
        // isSpace is asked. A dropped format character joins its neighbours: a zero-width space
        // inside "LFPG" leaves "LFPG". The text is walked by UTF-16 units, so a character outside
        // the basic plane counts as two surrogates and disappears.
        const QChar::Category cat = c.category();
        if (cat == QChar::Other_Control || cat == QChar::Other_Format || cat == QChar::Other_NotAssigned
            || cat == QChar::Other_Surrogate || c == QChar(0xFFFD)) {
            // Tabs and line breaks part words; the rest is dropped.
            if (c == u'\t' || c == u'\n' || c == u'\r')
                blank = !out.isEmpty();
            continue;
        }
        if (c.isSpace()) {
            blank = !out.isEmpty();
            continue;
        }
        if (blank)
            out += u' ';
        blank = false;
        out += c;
    }
    return out;
}

}  // namespace arvel::exchange
