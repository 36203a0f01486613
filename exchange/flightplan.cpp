#include "exchange/flightplan.h"

#include "exchange/exportfile.h"
#include "foundation/inifile.h"
#include "nav/coords.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <type_traits>
#include <utility>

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
// leading zero of its degrees. `stored` is UTF-16 (QStringView) or ASCII
// bytes (QByteArrayView).
template<typename Sink, typename View>
void AppendCoordinate(Sink& out, View stored, bool longitude)
{
    using Char = std::remove_cv_t<typename View::value_type>;
    QVarLengthArray<Char, 24> form;
    View rest = stored;
    if (longitude && rest.size() >= 2 && (rest[0] == Char('E') || rest[0] == Char('W')) && rest[1] == Char('0')) {
        form.append(Char(rest[0]));
        rest = rest.sliced(2);
    }
    bool spaced = false;
    for (const Char c : rest) {
        form.append(c == Char(',') ? Char('.') : c);
        if (c == Char('*') && !spaced) {
            form.append(Char(' '));
            spaced = true;
        }
    }
    form.append(Char('\''));
    out(View(form.data(), form.size()));
}

// The same text as UTF-16, for the coordinate texts.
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

// "+000630.00": the elevation in whole feet (SignedAltitudeText), zero for
// none.
template<typename Sink>
void AppendElevation(Sink& out, const std::optional<double>& h)
{
    if (!h || *h == 0.0 || !std::isfinite(*h)) {
        out(QLatin1StringView("+000000.00"));
        return;
    }
    const qint64 feet = WholeFeet(*h);
    char text[32];
    const int n = std::snprintf(text, sizeof text, "%c%06lld.00", feet < 0 ? '-' : '+',
                                static_cast<long long>(feet < 0 ? -feet : feet));
    out(QLatin1StringView(text, n));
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
    AppendCoordinate(out, QStringView(stored), false);
    return out.text;
}

QString FlightPlanLongitude(const QString& stored)
{
    TextSink out;
    AppendCoordinate(out, QStringView(stored), true);
    return out.text;
}

namespace {

const QLatin1StringView kLineEnd("\r\n");
const QLatin1StringView kComma(", ");

// Everything before the waypoints. A stored text with a line break would end
// its entry early and make the rest a line of its own.
void WritePlanHead(const nav::RouteReport& route, SimulatorTextSink& out)
{
    const qint64 feet = WholeFeet(double(route.fl.value_or(0)) * kFeetPerMetre);
    const auto one = [](const QString& text) { return nav::ControlCharsToBlanks(text); };
    out(QLatin1StringView("[flightplan]\r\ntitle="));
    out(one(route.apV));
    out(QLatin1StringView(" to "));
    out(one(route.apP));
    out(kLineEnd);
    out(QLatin1StringView("description="));
    out(one(route.apV));
    out(kComma);
    out(one(route.apP));
    out(kLineEnd);
    out(QLatin1StringView("type=VFR\r\nroutetype=1\r\ncruising_altitude="));
    out(feet);
    out(kLineEnd);
    out(QLatin1StringView("departure_id="));
    out(one(route.depID));
    out(kLineEnd);
    out(QLatin1StringView("destination_id="));
    out(one(route.destID));
    out(kLineEnd);
}

void WriteWaypointTail(const std::optional<double>& h, SimulatorTextSink& out)
{
    out(kComma);
    AppendElevation(out, h);
    out(kComma);
    out(kLineEnd);
}

void WriteWaypoint(qint64 k, const nav::RoutePointReport& p, SimulatorTextSink& out)
{
    out(QLatin1StringView("waypoint."));
    out(k);
    out(QLatin1StringView("="));
    out(nav::ControlCharsToBlanks(p.id));
    out(kComma);
    out(WaypointTypeLetter(nav::ControlCharsToBlanks(p.type)));
    out(kComma);
    AppendCoordinate(out, QStringView(p.lat), false);
    out(kComma);
    AppendCoordinate(out, QStringView(p.lon), true);
    WriteWaypointTail(p.h, out);
}

// The same line from the stored texts' UTF-8 bytes: plain ASCII, nearly
// every text, goes straight in; any other text as WriteWaypoint writes it.
void WriteWaypoint(qint64 k, const nav::RoutePointView& p, SimulatorTextSink& out)
{
    const QByteArrayView id = p.id(), type = p.type();
    out(QLatin1StringView("waypoint."));
    out(k);
    out(QLatin1StringView("="));
    out.stored(id);
    out(kComma);
    if (type.isEmpty())
        out(QLatin1StringView("I"));
    else if (nav::IsPlainAscii(type.first(1)))
        out(QLatin1StringView(type.first(1)));
    else
        out(WaypointTypeLetter(nav::ControlCharsToBlanks(QString::fromUtf8(type))));
    out(kComma);
    for (const auto& [stored, longitude] : {std::pair{p.lat(), false}, std::pair{p.lon(), true}}) {
        if (nav::IsPlainAscii(stored))
            AppendCoordinate(out, stored, longitude);
        else
            AppendCoordinate(out, QStringView(QString::fromUtf8(stored)), longitude);
        if (!longitude)
            out(kComma);
    }
    WriteWaypointTail(p.values.h, out);
}

}  // namespace

QByteArray WriteFlightPlan(const nav::RouteReport& route)
{
    SimulatorTextSink out;
    out.ascii.reserve(256 + route.points.size() * 72);
    WritePlanHead(route, out);
    qint64 k = 0;
    for (const nav::RoutePointReport& p : route.points)
        WriteWaypoint(k++, p, out);
    return out.bytes();
}

QByteArray ReadFlightPlanBytes(const QSqlDatabase& db, qint64 routeCode, std::optional<nav::RouteReport>& route,
                               qint64& points)
{
    SimulatorTextSink out;
    qint64 k = 0;
    route = nav::ReadRoutePoints(
        db, routeCode,
        [&](const nav::RouteReport& row, const nav::RoutePointView& p) {
            if (k == 0)
                WritePlanHead(row, out);
            WriteWaypoint(k++, p, out);
        },
        &points);
    return out.bytes();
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
