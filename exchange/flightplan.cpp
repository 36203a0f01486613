#include "exchange/flightplan.h"

#include "exchange/exportfile.h"
#include "foundation/cp1251.h"
#include "foundation/inifile.h"
#include "nav/coords.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace arvel::exchange {
namespace {

const QString kSection = QStringLiteral("flightplan");
const QString kWaypointPrefix = QStringLiteral("waypoint.");
constexpr double kFeetPerMetre = 3.280839895;

// Index of a "waypoint.K" key, -1 for any other key. An index too large for
// an int still counts as a waypoint key (INT_MAX), so that the file is
// refused for the gap it leaves rather than read without it.
int WaypointIndex(const QString& key)
{
    if (!key.startsWith(kWaypointPrefix, Qt::CaseInsensitive))
        return -1;
    const QString digits = key.mid(kWaypointPrefix.size());
    if (digits.isEmpty())
        return -1;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return -1;
    }
    bool ok = false;
    const int index = digits.toInt(&ok);
    return ok ? index : std::numeric_limits<int>::max();
}

bool StartsWithHemisphere(const QString& field, QLatin1StringView letters)
{
    const QString t = field.trimmed();
    return !t.isEmpty() && letters.contains(t.front().toUpper()) && t.contains(u'*');
}

// A flight-plan coordinate in stored form, or a null string when it is not
// one: the hemisphere letter must fit the axis, and the result must be a
// stored text within the coordinate ranges.
QString StoredCoordinate(const QString& field, bool latitude)
{
    const QString t = field.trimmed().toUpper();
    if (!StartsWithHemisphere(t, latitude ? QLatin1StringView("NS") : QLatin1StringView("EW")))
        return {};
    const QString stored = latitude ? nav::NormalizeLatitudeText(t) : nav::NormalizeLongitudeText(t);
    const bool valid = latitude ? nav::IsStoredLatitudeText(stored) : nav::IsStoredLongitudeText(stored);
    return valid ? stored : QString();
}

// "+000630.00", "-000020.00": read as strictly as a typed number.
std::optional<double> Elevation(const QString& field)
{
    QString t = field.trimmed();
    t.remove(u'+');
    return nav::ReadStoredNumber(t);
}

std::optional<FlightPlanWaypoint> ReadWaypoint(const QString& value)
{
    QStringList fields = value.split(u',');
    // The trailing ", " of every entry leaves one blank field behind.
    if (fields.size() > 1 && fields.last().trimmed().isEmpty())
        fields.removeLast();
    if (fields.size() < 5)
        return std::nullopt;
    // Long form: three fields before the ID; its latitude is the sixth field.
    const bool longForm = fields.size() >= 8 && StartsWithHemisphere(fields[5], QLatin1StringView("NS"))
        && !StartsWithHemisphere(fields[2], QLatin1StringView("NS"));
    const int base = longForm ? 3 : 0;

    FlightPlanWaypoint w;
    w.id = fields[base].trimmed();
    if (nav::HasControlChars(w.id))
        return std::nullopt;
    const QString letter = fields[base + 1].trimmed();
    if (letter.isEmpty())
        return std::nullopt;
    w.type = WaypointTypeName(letter);
    w.lat = StoredCoordinate(fields[base + 2], true);
    w.lon = StoredCoordinate(fields[base + 3], false);
    const std::optional<double> elevation = Elevation(fields[base + 4]);
    if (w.lat.isNull() || w.lon.isNull() || !elevation)
        return std::nullopt;
    w.elevation = *elevation;
    return w;
}

FlightPlanReading Refused(FlightPlanProblem problem, const QString& where = {})
{
    FlightPlanReading r;
    r.problem = problem;
    r.where = where;
    return r;
}

QString WaypointKey(int index)
{
    return kWaypointPrefix + QString::number(index);
}

// A stored coordinate in flight-plan form, appended to `out`: a blank after
// the degree mark, "." for a ",", a closing "'"; a longitude loses one
// leading zero of its degrees.
template<typename Sink>
void AppendCoordinate(Sink& out, QStringView stored, bool longitude)
{
    QVarLengthArray<QChar, 24> form;
    QStringView rest = stored;
    if (longitude && (rest.startsWith(u"E0") || rest.startsWith(u"W0"))) {
        form.append(rest.front());
        rest = rest.mid(2);
    }
    bool spaced = false;
    for (const QChar c : rest) {
        form.append(c == u',' ? QChar(u'.') : c);
        if (c == u'*' && !spaced) {
            form.append(QChar(u' '));
            spaced = true;
        }
    }
    form.append(QChar(u'\''));
    out(QStringView(form.data(), form.size()));
}

// The plan's text as CP1251 bytes, written as it is made; `ok` turns false
// at the first character the code page lacks.
struct Cp1251Sink
{
    QByteArray bytes;
    bool ok = true;
    void operator()(QStringView text)
    {
        ok = ok && AppendCp1251(bytes, text);
    }
    void operator()(QLatin1StringView ascii) { bytes.append(ascii.data(), ascii.size()); }
    void operator()(qint64 number) { bytes.append(QByteArray::number(number)); }
};

// The same text as UTF-16, for a plan that cannot be CP1251.
struct TextSink
{
    QString text;
    void operator()(QStringView piece) { text += piece; }
    void operator()(QLatin1StringView ascii) { text += ascii; }
    void operator()(qint64 number) { text += QString::number(number); }
};

// Feet as a whole number, halves to even. A damaged stored value far beyond
// any altitude is held at +-1e15 rather than overflow the conversion.
qint64 WholeFeet(double feet)
{
    return qint64(std::clamp(nav::RoundHalfEven(feet), -1e15, 1e15));
}

QString ElevationText(const std::optional<double>& h)
{
    if (!h || *h == 0.0 || !std::isfinite(*h))
        return QStringLiteral("+000000.00");
    return nav::SignedAltitudeText(WholeFeet(*h));
}

}  // namespace

FlightPlanReading ReadFlightPlan(const QByteArray& bytes)
{
    const IniFile ini = IniFile::fromBytes(bytes);
    if (!ini.hasSection(kSection))
        return Refused(FlightPlanProblem::WrongFormat);

    // The first of two equal keys wins, as for every other entry.
    std::map<int, QString> entries;
    for (const auto& [key, value] : ini.entries(kSection)) {
        const int index = WaypointIndex(key);
        if (index >= 0)
            entries.emplace(index, value);
    }
    if (entries.empty())
        return Refused(FlightPlanProblem::Unreadable);
    const int last = entries.rbegin()->first;
    if (last == 0)
        return Refused(FlightPlanProblem::WrongFormat, WaypointKey(0));
    if (qint64(entries.size()) != qint64(last) + 1) {
        int missing = 0;
        while (entries.count(missing))
            ++missing;
        return Refused(FlightPlanProblem::WrongFormat, WaypointKey(missing));
    }

    FlightPlanReading r;
    r.plan.cruisingAltitude = ini.readInteger(kSection, QStringLiteral("cruising_altitude"), 0);
    r.plan.departureId = ini.readString(kSection, QStringLiteral("departure_id"));
    r.plan.destinationId = ini.readString(kSection, QStringLiteral("destination_id"));
    if (nav::HasControlChars(r.plan.departureId))
        return Refused(FlightPlanProblem::WrongFormat, QStringLiteral("departure_id"));
    if (nav::HasControlChars(r.plan.destinationId))
        return Refused(FlightPlanProblem::WrongFormat, QStringLiteral("destination_id"));
    r.plan.waypoints.reserve(entries.size());
    for (const auto& [index, value] : entries) {
        std::optional<FlightPlanWaypoint> w = ReadWaypoint(value);
        if (!w)
            return Refused(FlightPlanProblem::WrongFormat, WaypointKey(index));
        if (w->id.size() > kPlanIdLength) {
            if (!r.plan.shortenedIds.contains(w->id))
                r.plan.shortenedIds << w->id;
            w->id.truncate(kPlanIdLength);
        }
        r.plan.waypoints.push_back(std::move(*w));
    }
    for (const QString& entry : {r.plan.departureId, r.plan.destinationId}) {
        const QString id = nav::FirstCommaField(entry);
        if (id.size() > kPlanIdLength && !r.plan.shortenedIds.contains(id))
            r.plan.shortenedIds << id;
    }
    return r;
}

QString WaypointTypeLetter(const QString& type)
{
    return type.isEmpty() ? QStringLiteral("I") : type.left(1);
}

QString WaypointTypeName(const QString& letter)
{
    // Hand-edited files write the letter in either case.
    const QChar c = letter.isEmpty() ? QChar() : letter.front().toUpper();
    if (c == u'A')
        return QStringLiteral("Airport");
    if (c == u'N')
        return QStringLiteral("NDB");
    if (c == u'V')
        return QStringLiteral("VOR");
    return QStringLiteral("Intersection");
}

QString FlightPlanLatitude(const QString& stored)
{
    TextSink out;
    AppendCoordinate(out, stored, false);
    return out.text;
}

QString FlightPlanLongitude(const QString& stored)
{
    TextSink out;
    AppendCoordinate(out, stored, true);
    return out.text;
}

namespace {

template<typename Sink>
void WritePlan(const nav::RouteReport& route, Sink& out)
{
    const qint64 feet = WholeFeet(double(route.fl.value_or(0)) * kFeetPerMetre);
    const QLatin1StringView lineEnd("\r\n");
    const QLatin1StringView comma(", ");
    // A stored text with a line break would end its entry early and make the
    // rest a line of its own.
    const auto one = [](const QString& text) { return nav::ControlCharsToBlanks(text); };
    out(QLatin1StringView("[flightplan]\r\ntitle="));
    out(one(route.apV));
    out(QLatin1StringView(" to "));
    out(one(route.apP));
    out(lineEnd);
    out(QLatin1StringView("description="));
    out(one(route.apV));
    out(comma);
    out(one(route.apP));
    out(lineEnd);
    out(QLatin1StringView("type=VFR\r\nroutetype=1\r\ncruising_altitude="));
    out(feet);
    out(lineEnd);
    out(QLatin1StringView("departure_id="));
    out(one(route.depID));
    out(lineEnd);
    out(QLatin1StringView("destination_id="));
    out(one(route.destID));
    out(lineEnd);
    qint64 k = 0;
    for (const nav::RoutePointReport& p : route.points) {
        out(QLatin1StringView("waypoint."));
        out(k++);
        out(QLatin1StringView("="));
        out(one(p.id));
        out(comma);
        out(WaypointTypeLetter(one(p.type)));
        out(comma);
        AppendCoordinate(out, p.lat, false);
        out(comma);
        AppendCoordinate(out, p.lon, true);
        out(comma);
        out(ElevationText(p.h));
        out(comma);
        out(lineEnd);
    }
}

}  // namespace

QByteArray WriteFlightPlan(const nav::RouteReport& route)
{
    // Written straight as CP1251 bytes: a route of thousands of points would
    // otherwise be built as one text and converted after.
    Cp1251Sink bytes;
    bytes.bytes.reserve(256 + qsizetype(route.points.size()) * 72);
    WritePlan(route, bytes);
    if (bytes.ok)
        return bytes.bytes;
    TextSink text;
    WritePlan(route, text);
    return SimulatorText(text.text);
}

QString ProposedFlightPlanName(const QString& apV, const QString& apP)
{
    return SafeFileName(apV + QStringLiteral(" to ") + apP + QStringLiteral(" (by Arvel).PLN"));
}

QString WithFlightPlanExtension(const QString& fileName)
{
    for (const char* ext : {".pln", ".PLN", ".Pln"}) {
        if (fileName.contains(QLatin1String(ext)))
            return fileName;
    }
    return fileName + QStringLiteral(".PLN");
}

}  // namespace arvel::exchange
