// The XML flight plan: reader and writer.

#include "exchange/exportfile.h"
#include "exchange/planformats.h"
#include "exchange/planpositions.h"
#include "exchange/planstore.h"
#include "foundation/cp1251.h"
#include "foundation/phrasebook.h"
#include "nav/coords.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

namespace arvel::exchange {
namespace {

// Holds one of three outcomes of DecodeXml: text already decoded, UTF-8 bytes passed on untouched,
// or the name of an encoding nobody here can read. A non-null `utf8` is what makes XmlPlanReader
// take the bytes instead of the text.
struct Decoded
{
    QString text;
    QByteArray utf8;          // the bytes themselves when the reader can take them as they are
    QString unknownEncoding;  // set when the declaration names one we cannot read
};

// The encoding named by the XML declaration at the start of 8-bit bytes.
QString DeclaredEncoding(const QByteArray& bytes)
{
    // Only the part before the first "?>" is searched, so an "encoding=" further down in the plan
    // can't match. A declaration with encoding="Windows-1251" gives "windows-1251"; no
    // declaration, or one without an encoding, gives an empty string, which DecodeXml treats like
    // UTF-8.
    const qsizetype end = bytes.indexOf("?>");
    if (!bytes.startsWith("<?xml") || end < 0)
        return {};
    static const QRegularExpression encoding(QStringLiteral("encoding\\s*=\\s*[\"']([A-Za-z0-9._-]{1,40})[\"']"));
    const QRegularExpressionMatch m = encoding.match(QString::fromLatin1(bytes.left(end)));
    return m.hasMatch() ? m.captured(1).toLower() : QString();
}

QString DecodeUtf16(const QByteArray& bytes, QStringConverter::Encoding encoding)
{
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

// We decode ourselves and hand the reader a string: Qt's reader knows only
// the Unicode encodings and Latin-1 by name, and one damaged byte in a
// declared UTF-8 file would end the whole plan.
Decoded DecodeXml(QByteArray bytes)
{
    // Byte order marks are tested before the declaration, so a mark wins over whatever encoding
    // the declaration names. The mark itself is cut off, three bytes here and two for UTF-16.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return {{}, bytes.mid(3), {}};
    if (bytes.startsWith("\xFF\xFE"))
        return {DecodeUtf16(bytes.mid(2), QStringConverter::Utf16LE), {}, {}};
    if (bytes.startsWith("\xFE\xFF"))
        return {DecodeUtf16(bytes.mid(2), QStringConverter::Utf16BE), {}, {}};
    // UTF-16 without a mark shows itself by the zero half of its first character: "<" is 3C 00 in
    // little-endian and 00 3C in big-endian order. This has to come before DeclaredEncoding, which
    // looks for 8-bit text and would find no declaration in such bytes.
    if (bytes.size() >= 2 && bytes[0] == '<' && bytes[1] == '\0')
        return {DecodeUtf16(bytes, QStringConverter::Utf16LE), {}, {}};
    if (bytes.size() >= 2 && bytes[0] == '\0' && bytes[1] == '<')
        return {DecodeUtf16(bytes, QStringConverter::Utf16BE), {}, {}};

    const QString name = DeclaredEncoding(bytes);
    if (name.isEmpty() || name == u"utf-8" || name == u"utf8") {
        // Valid UTF-8 goes to the reader as it is: decoding it here first
        // cost as much as the whole reading.
        if (QByteArrayView(bytes).isValidUtf8())
            return {{}, bytes, {}};
        // Latin-1 has a character for every byte, so a damaged byte costs some garbled letters and
        // not the whole plan. The tags and numbers are ASCII and come through unchanged, but valid
        // multi-byte letters elsewhere in the file turn into several characters each.
        return {QString::fromLatin1(bytes), {}, {}};
    }
    if (name == u"windows-1251" || name == u"cp1251")
        return {DecodeCp1251(bytes), {}, {}};
    // These encodings share their ASCII half, which is all that tags and numbers need, and
    // Latin-1, Windows-1252 and ISO-8859-15 also agree on the degree sign (byte B0). One decoder
    // therefore serves them all.
    if (name == u"iso-8859-1" || name == u"latin1" || name == u"windows-1252" || name == u"cp1252"
        || name == u"us-ascii" || name == u"ascii" || name == u"iso-8859-15")
        return {QString::fromLatin1(bytes), {}, {}};
    if (name == u"utf-16" || name == u"utf-16le")
        return {DecodeUtf16(bytes, QStringConverter::Utf16LE), {}, {}};
    // The last resort is whatever converter Qt itself has under that name. If it has none, the
    // name goes back in `unknownEncoding`, and ReadXmlFlightPlan puts it into the error message.
    QStringDecoder other(name.toLatin1().constData(), QStringConverter::Flag::Stateless);
    if (other.isValid())
        return {other.decode(bytes), {}, {}};
    return {{}, {}, name};
}

// Returns the type in one fixed spelling, so "AIRPORT" becomes "Airport" and later code such as
// Entry() can compare it exactly. Unknown types, an empty one and "User" all become
// "Intersection".
QString WaypointType(const QString& xmlType)
{
    for (const char* t : {"Airport", "VOR", "NDB", "Intersection"}) {
        if (xmlType.compare(QLatin1String(t), Qt::CaseInsensitive) == 0)
            return QLatin1String(t);
    }
    return QStringLiteral("Intersection");
}

// Ignores case, although XML itself distinguishes it, so plans with differently capitalised tags
// are still read.
bool IsName(const QXmlStreamReader& xml, const char* name)
{
    return xml.name().compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// The strings of one ATCWaypoint much as the file gives them. They are interpreted only in
// build(), after the whole document has proved to be well formed.
struct RawWaypoint
{
    QString attributeId;
    QString ident;
    QString type;
    QString position;
    bool hasPosition = false;
};

// Works in two stages: read() walks the stream once and gathers strings in the members, then
// build() turns them into a plan. An object serves for a single reading. Each branch that handles
// a child element must leave the stream on that child's end tag, because nextChild() takes the
// next end tag it meets for the parent's.
class XmlPlanReader
{
public:
    explicit XmlPlanReader(const Decoded& decoded)
    {
        if (decoded.utf8.isNull())
            m_xml.addData(decoded.text);
        else
            m_xml.addData(decoded.utf8);
    }

    PlanReading read()
    {
        if (!nextElement())
            return failed();
        if (!IsName(m_xml, "SimBase.Document"))
            return Refused(Tr(phrase::PlanNotAPlan));
        bool found = false;
        while (nextChild()) {
            // Only the first FlightPlan element is read; further ones are skipped like unknown
            // elements, so their waypoints can't mix with those of the first.
            if (IsName(m_xml, "FlightPlan.FlightPlan") && !found) {
                found = true;
                if (!readFlightPlan())
                    return failed();
            } else {
                m_xml.skipCurrentElement();
            }
        }
        // nextChild() returns false both at the closing tag and on an error, so the end of the
        // loop alone doesn't tell whether the document was read properly.
        if (m_error || m_xml.hasError())
            return failed();
        // Whatever follows the root must be well formed too.
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            if (!checkToken())
                return failed();
        }
        if (m_xml.hasError())
            return failed();
        // Asked only after the stream has been read to its end, so a damaged file is reported as
        // damaged rather than as not being a plan.
        if (!found)
            return Refused(Tr(phrase::PlanNotAPlan));
        return build();
    }

private:
    static PlanReading Refused(const QString& error)
    {
        PlanReading r;
        r.error = error;
        return r;
    }

    PlanReading failed()
    {
        // The order decides the message: a refused declaration or entity comes first, then a
        // stream that held no element yet raised no error, and last damaged XML with the line
        // where the reader stopped.
        if (m_dtd)
            return Refused(Tr(phrase::PlanXmlDtd));
        if (!m_xml.hasError() && !m_error)
            return Refused(Tr(phrase::PlanNotAPlan));
        return Refused(Tr(phrase::PlanXmlDamaged).arg(m_xml.lineNumber()));
    }

    // Refuses a document type declaration and entity references: a plan has
    // no use for them, and they are the way to the expansion bombs.
    bool checkToken()
    {
        if (m_xml.tokenType() == QXmlStreamReader::DTD || m_xml.tokenType() == QXmlStreamReader::EntityReference) {
            // `m_dtd` picks the message in failed(), while `m_error` stops the loops. The XML
            // reader sees nothing wrong in such a token, so its own hasError() would stay false.
            m_dtd = true;
            m_error = true;
            return false;
        }
        return true;
    }

    // The next start element: anywhere, or with `child` only inside the
    // element just started. False at the end (of that element) or on an error.
    bool nextElement(bool child = false)
    {
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            if (!checkToken())
                return false;
            if (m_xml.isStartElement())
                return true;
            // Text, comments and the like are passed over. With `child`, the first end tag seen
            // belongs to the enclosing element, provided that the caller has consumed each earlier
            // child with text(), skipCurrentElement() or a loop of its own.
            if (child && m_xml.isEndElement())
                return false;
        }
        return false;
    }

    bool nextChild() { return nextElement(true); }

    QString text()
    {
        // Nested elements are skipped together with their content instead of raising an error.
        // Afterwards the stream stands on the end tag of this element, as nextChild() requires.
        const QString t = m_xml.readElementText(QXmlStreamReader::SkipChildElements);
        return t;
    }

    bool readFlightPlan()
    {
        // The children may come in any order. If a single-valued element is repeated, the last one
        // wins, whereas each ATCWaypoint adds to the list, so their order in the file is the order
        // of the route.
        while (nextChild()) {
            if (IsName(m_xml, "CruisingAlt"))
                m_cruising = text();
            else if (IsName(m_xml, "DepartureID"))
                m_departureId = CleanPlanText(text());
            else if (IsName(m_xml, "DepartureLLA"))
                m_departureLla = text();
            else if (IsName(m_xml, "DestinationID"))
                m_destinationId = CleanPlanText(text());
            else if (IsName(m_xml, "DestinationLLA"))
                m_destinationLla = text();
            else if (IsName(m_xml, "ATCWaypoint"))
                readWaypoint();
            else
                m_xml.skipCurrentElement();
            if (m_error)
                return false;
        }
        return !m_error && !m_xml.hasError();
    }

    void readWaypoint()
    {
        RawWaypoint w;
        // Attributes belong to the current start tag, so the id has to be taken before nextChild()
        // moves the stream on.
        w.attributeId = m_xml.attributes().value(QLatin1String("id")).toString();
        while (nextChild()) {
            if (IsName(m_xml, "ATCWaypointType")) {
                w.type = text().trimmed();
            } else if (IsName(m_xml, "WorldPosition")) {
                w.position = text();
                w.hasPosition = true;
            } else if (IsName(m_xml, "ICAO")) {
                // This inner loop ends at the closing ICAO tag, after which the outer loop carries
                // on with the other children of the waypoint.
                while (nextChild()) {
                    if (IsName(m_xml, "ICAOIdent"))
                        w.ident = text();
                    else
                        m_xml.skipCurrentElement();
                }
            } else {
                m_xml.skipCurrentElement();
            }
        }
        // After an error a half-filled waypoint may be added here, but it goes nowhere:
        // readFlightPlan() then returns false and build() isn't reached.
        m_waypoints.push_back(std::move(w));
    }

    PlanReading build()
    {
        PlanReading r;
        // Besides refusing a route that leads nowhere, this guarantees that front() and back()
        // below have something to return.
        if (m_waypoints.size() < 2)
            return Refused(Tr(phrase::PlanTooFewWaypoints));
        r.plan.waypoints.reserve(m_waypoints.size());
        int number = 0;
        for (const RawWaypoint& raw : m_waypoints) {
            ++number;
            FlightPlanWaypoint w;
            w.type = WaypointType(raw.type);
            // A user waypoint's name is its id; everything else has its ICAO ident.
            const QString ident = CleanPlanText(raw.ident);
            // The test uses the raw type because WaypointType() has already turned "User" into
            // "Intersection". A user waypoint with id "LAKE" and ident "K1" is named "LAKE"; a VOR
            // with id "X" and ident "MR" is named "MR".
            w.id = ident.isEmpty() || raw.type.compare(QLatin1String("User"), Qt::CaseInsensitive) == 0
                ? CleanPlanText(raw.attributeId)
                : ident;
            // Reached by a user waypoint without an id attribute, which falls back to its ident.
            // If both are empty, the name stays empty.
            if (w.id.isEmpty())
                w.id = ident;
            // A missing or blank position is accepted and leaves the coordinates empty. One that
            // is present but unreadable refuses the whole plan, naming the waypoint by its number,
            // counted from 1, and its id cut to 40 characters.
            if (raw.hasPosition && !raw.position.trimmed().isEmpty()) {
                const std::optional<PlanPosition> p = ReadWorldPosition(raw.position);
                if (!p)
                    return Refused(Tr(phrase::PlanBadPosition).arg(number).arg(w.id.left(40)));
                w.lat = nav::StoredLatitude(p->lat);
                w.lon = nav::StoredLongitude(p->lon);
                w.elevation = p->elevation.value_or(0);
            }
            r.plan.waypoints.push_back(std::move(w));
        }
        bool ok = false;
        const double feet = m_cruising.trimmed().toDouble(&ok);
        // Text that isn't a number, such as "FL350", gives 0. The limit keeps the rounded value
        // within an int and also turns away infinities and NaN, for which the comparison is false.
        r.plan.cruisingAltitude = ok && std::fabs(feet) < 1e6 ? int(std::lround(feet)) : 0;
        r.plan.departureId = Entry(m_departureId, m_departureLla, r.plan.waypoints.front());
        r.plan.destinationId = Entry(m_destinationId, m_destinationLla, r.plan.waypoints.back());
        return r;
    }

    // The route's airport entry: the plan's departure (or destination) with
    // its position, else the first (or last) waypoint when it is an airport.
    static QString Entry(const QString& id, const QString& lla, const FlightPlanWaypoint& end)
    {
        if (id.isEmpty())
            return end.type == QLatin1String("Airport") ? AirportEntry(end) : QString();
        // When the end waypoint is the airport itself, its own position is preferred to the
        // separate LLA element. A waypoint without coordinates falls through to the LLA below.
        if (id.compare(end.id, Qt::CaseInsensitive) == 0 && !end.lat.isEmpty())
            return AirportEntry(end);
        FlightPlanWaypoint w;
        w.id = id;
        // An unreadable position here doesn't refuse the plan, unlike that of a waypoint: the
        // entry is made from the id alone.
        if (const std::optional<PlanPosition> p = ReadWorldPosition(lla)) {
            w.lat = nav::StoredLatitude(p->lat);
            w.lon = nav::StoredLongitude(p->lon);
            w.elevation = p->elevation.value_or(0);
        }
        return AirportEntry(w);
    }

    QXmlStreamReader m_xml;
    bool m_dtd = false;
    bool m_error = false;
    QString m_cruising, m_departureId, m_departureLla, m_destinationId, m_destinationLla;
    std::vector<RawWaypoint> m_waypoints;
};

// "N55° 58' 13.80"" from "N55*58.23": hundredths of a minute are 0.6 s exactly.
QString DmsText(const QString& stored, int degreeDigits)
{
    // Relies on the fixed layout of the stored text: a hemisphere letter, the degree digits, a
    // separator, two digits of minutes, a point and two more digits. For "N55*58.23" with two
    // degree digits the minutes start at index 4 and the hundredths at 7, giving 5823. Longitudes
    // have three degree digits, which moves both by one.
    const int hundredths = stored.mid(degreeDigits + 2, 2).toInt() * 100 + stored.mid(degreeDigits + 5, 2).toInt();
    // For 5823 this is 23 * 6 = 138 tenths, so 13 seconds and a fraction of "80". The largest
    // case, 99 * 6 = 594, gives 59.40, so the seconds can't reach 60 and no carry into the minutes
    // is needed.
    const int tenthsOfSecond = hundredths % 100 * 6;  // of the part below a whole minute, in tenths of a second
    const int seconds = tenthsOfSecond / 10;
    return QStringLiteral("%1%2° %3' %4.%5\"")
        .arg(stored[0])
        .arg(stored.mid(1, degreeDigits).toInt())
        .arg(hundredths / 100)
        .arg(seconds)
        .arg(QStringLiteral("%1").arg(tenthsOfSecond % 10 * 10, 2, 10, QLatin1Char('0')));
}

QString WorldPosition(const QString& lat, const QString& lon, const std::optional<double>& h)
{
    // A missing or non-finite height is written as 0. The clamp keeps the value in a range where
    // the conversion to qint64 below is defined.
    const double feet = h && std::isfinite(*h) ? std::clamp(nav::RoundHalfEven(*h), -1e9, 1e9) : 0.0;
    // Lower-case hemisphere letters and a decimal comma are brought to one form, so "n55*58,23"
    // comes out like "N55*58.23".
    return DmsText(lat.toUpper().replace(u',', u'.'), 2) + u',' + DmsText(lon.toUpper().replace(u',', u'.'), 3) + u','
        + nav::SignedAltitudeText(qint64(feet));
}

bool IsIcaoIdent(const QString& id)
{
    static const QRegularExpression ident(QStringLiteral("^[A-Z0-9]{1,5}$"));
    return ident.match(id).hasMatch();
}

// Airports and navaids keep their type whatever their id looks like. Other points are told apart
// by the id: "ABCDE" passes as an intersection, while "N5558E03724" is too long and becomes a user
// waypoint.
QString XmlType(const nav::RoutePointReport& p)
{
    if (p.type == QLatin1String("Airport") || p.type == QLatin1String("VOR") || p.type == QLatin1String("NDB"))
        return p.type;
    return IsIcaoIdent(p.id) ? QStringLiteral("Intersection") : QStringLiteral("User");
}

}  // namespace

PlanReading ReadXmlFlightPlan(const QByteArray& bytes)
{
    const Decoded decoded = DecodeXml(bytes);
    // Must be checked before reading: in this case both the text and the bytes are empty, and the
    // reader would report damaged XML instead of the real reason.
    if (!decoded.unknownEncoding.isEmpty()) {
        PlanReading r;
        r.error = Tr(phrase::PlanXmlEncoding).arg(decoded.unknownEncoding);
        return r;
    }
    XmlPlanReader reader(decoded);
    return reader.read();
}

QByteArray WriteXmlFlightPlan(const nav::RouteReport& route)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    // The layout matters beyond looks: it puts each of these text elements on a line of its own,
    // and the replacement of quotation marks at the end works line by line.
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(4);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("SimBase.Document"));
    xml.writeAttribute(QStringLiteral("Type"), QStringLiteral("AceXML"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1,0"));
    xml.writeTextElement(QStringLiteral("Descr"), QStringLiteral("AceXML Document"));
    xml.writeStartElement(QStringLiteral("FlightPlan.FlightPlan"));
    xml.writeTextElement(QStringLiteral("Title"), route.apV + QStringLiteral(" to ") + route.apP);
    xml.writeTextElement(QStringLiteral("FPType"), QStringLiteral("IFR"));
    xml.writeTextElement(QStringLiteral("RouteType"), QStringLiteral("HighAlt"));
    constexpr double kFeetPerMetre = 3.280839895;
    // `route.fl` is converted from metres, so 10100 gives 33136.48 and is written as 33136. A
    // route without a level gets 0.
    const double feet = std::clamp(nav::RoundHalfEven(double(route.fl.value_or(0)) * kFeetPerMetre), -1e9, 1e9);
    xml.writeTextElement(QStringLiteral("CruisingAlt"), QString::number(qint64(feet)));
    const auto airport = [&](const char* idTag, const char* llaTag, const QString& id, const nav::RoutePointReport* p) {
        // An empty id omits both elements, while a missing point omits only the position.
        if (id.isEmpty())
            return;
        xml.writeTextElement(QLatin1String(idTag), id);
        if (p)
            xml.writeTextElement(QLatin1String(llaTag), WorldPosition(p->lat, p->lon, p->h));
    };
    const auto endPoint = [&](const QString& id, bool first) -> const nav::RoutePointReport* {
        if (route.points.empty())
            return nullptr;
        const nav::RoutePointReport& p = first ? route.points.front() : route.points.back();
        // The position is written only if the end of the route bears the airport's id, ignoring
        // case. Otherwise the coordinates of some other point would be given out as those of the
        // airport.
        return p.id.compare(id, Qt::CaseInsensitive) == 0 ? &p : nullptr;
    };
    airport("DepartureID", "DepartureLLA", route.apV, endPoint(route.apV, true));
    airport("DestinationID", "DestinationLLA", route.apP, endPoint(route.apP, false));
    xml.writeTextElement(QStringLiteral("Descr"), route.apV + QStringLiteral(", ") + route.apP);
    xml.writeStartElement(QStringLiteral("AppVersion"));
    xml.writeTextElement(QStringLiteral("AppVersionMajor"), QStringLiteral("10"));
    xml.writeTextElement(QStringLiteral("AppVersionBuild"), QStringLiteral("61472"));
    xml.writeEndElement();
    for (const nav::RoutePointReport& p : route.points) {
        xml.writeStartElement(QStringLiteral("ATCWaypoint"));
        xml.writeAttribute(QStringLiteral("id"), p.id);
        const QString type = XmlType(p);
        xml.writeTextElement(QStringLiteral("ATCWaypointType"), type);
        xml.writeTextElement(QStringLiteral("WorldPosition"), WorldPosition(p.lat, p.lon, p.h));
        // A user waypoint gets no ICAO block; its name stands in the id attribute, which is where
        // readWaypoint() and build() look for it.
        if (type != QLatin1String("User")) {
            xml.writeStartElement(QStringLiteral("ICAO"));
            xml.writeTextElement(QStringLiteral("ICAOIdent"), p.id);
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    // The simulators write the seconds' mark of a position as it is; the
    // writer would make it an entity, which some planners do not expect.
    QList<QByteArray> lines = out.split('\n');
    for (QByteArray& line : lines) {
        // Restricted to position lines, so that quotation marks in titles or ids stay as the
        // writer escaped them. A bare quotation mark is legal XML in element text, though not in
        // an attribute value delimited by the same mark.
        if (line.contains("<WorldPosition>") || line.contains("LLA>"))
            line.replace("&quot;", "\"");
    }
    // The simulators' own files end their lines with CR LF.
    return lines.join("\r\n");
}

QString ProposedXmlPlanName(const QString& apV, const QString& apP)
{
    // For "UUEE" and "ULLI" the name passed on is "UUEE to ULLI (by Arvel).pln". The codes go in
    // as they are, so making the result fit for a file name is left to SafeFileName.
    return SafeFileName(apV + QStringLiteral(" to ") + apP + QStringLiteral(" (by Arvel).pln"));
}

}  // namespace arvel::exchange
