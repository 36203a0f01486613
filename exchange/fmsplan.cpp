// The X-Plane flight plan reader and the detection of a plan's format.

#include "exchange/planformats.h"
#include "exchange/planpositions.h"
#include "exchange/planstore.h"
#include "foundation/phrasebook.h"
#include "nav/coords.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace arvel::exchange {
namespace {

// The lines of an 8-bit text file (X-Plane writes ASCII; anything else is
// read as Latin-1 and cleaned), CR LF, LF and CR alike.
QStringList Lines(const QByteArray& bytes)
{
    QString text = QString::fromLatin1(bytes);
    // The pair goes first: turning a lone CR into LF before it would make two line breaks of each
    // CR LF. The empty lines would shift the fixed positions the reader relies on, lines[1] for
    // the version and lines[3] for the row count.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text.split(u'\n');
}

QStringList Words(const QString& line)
{
    // Runs of blanks count as one separator and indentation is dropped, so an empty or blank line
    // gives an empty list. Callers check the size before they index.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return line.split(blanks, Qt::SkipEmptyParts);
}

bool IsFmsVersionLine(const QStringList& words)
{
    return words.size() >= 2 && (words[0] == u"3" || words[0] == u"1100")
        && words[1].compare(QLatin1String("version"), Qt::CaseInsensitive) == 0;
}

std::optional<double> Number(const QString& word)
{
    bool ok = false;
    const double v = word.toDouble(&ok);
    if (!ok || !std::isfinite(v) || std::fabs(v) > 1e7)
        return std::nullopt;
    return v;
}

QString FmsType(int code)
{
    switch (code) {
    case 1:
        return QStringLiteral("Airport");
    case 2:
        return QStringLiteral("NDB");
    case 3:
        return QStringLiteral("VOR");
    default:
        return QStringLiteral("Intersection");
    }
}

PlanReading Refused(const QString& error)
{
    PlanReading r;
    r.error = error;
    return r;
}

}  // namespace

// The tests run from the most distinctive mark to the least: a leading "<", the version line, the
// section header, and last plain route words, which have no mark of their own.
PlanFormat DetectPlanFormat(const QByteArray& bytes)
{
    qsizetype i = 0;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        i = 3;
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF") || bytes.startsWith("<\0")
        || bytes.startsWith(QByteArray("\0<", 2)))
        return PlanFormat::Xml;
    // i ends on the first character after a BOM and blanks. The route text test below starts from
    // the same place.
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    if (i < bytes.size() && bytes[i] == '<')
        return PlanFormat::Xml;

    const QStringList lines = Lines(bytes.left(4096));
    if (lines.size() >= 2) {
        const QString first = lines[0].trimmed();
        if ((first == u"I" || first == u"A") && IsFmsVersionLine(Words(lines[1])))
            return PlanFormat::Fms;
    }
    // With the multiline option "^" matches at line starts too, so the section may follow other
    // lines, here within the first 1 MiB.
    static const QRegularExpression section(QStringLiteral("^\\s*\\[\\s*flightplan\\s*\\]"),
                                            QRegularExpression::CaseInsensitiveOption
                                                | QRegularExpression::MultilineOption);
    if (section.match(QString::fromLatin1(bytes.left(1 << 20))).hasMatch())
        return PlanFormat::Fs9;
    // A route typed into a text file: one line of route words.
    static const QRegularExpression route(QStringLiteral("^[A-Za-z0-9/.+\\- ]{3,2000}$"));
    const QString text = QString::fromLatin1(bytes.mid(i).left(4096)).trimmed();
    // The space is required, so "UUEE DCT ULLI" is route text while the single word "UUEE" stays
    // Unknown.
    if (bytes.size() <= 4096 && !text.contains(u'\n') && route.match(text).hasMatch() && text.contains(u' '))
        return PlanFormat::RouteText;
    return PlanFormat::Unknown;
}

// Both versions first work out how many rows are announced, then share one row loop. The first
// refusal ends the reading, so a plan is returned only when every announced row was read.
PlanReading ReadFmsPlan(const QByteArray& bytes)
{
    const QStringList lines = Lines(bytes);
    if (lines.size() < 2 || !IsFmsVersionLine(Words(lines[1])))
        return Refused(Tr(phrase::PlanNotAPlan));
    const bool v11 = Words(lines[1])[0] == u"1100";

    int line = 2;
    qint64 announced = -1;
    QString adep, ades;
    if (v11) {
        // Header lines up to NUMENR, then the rows.
        for (; line < lines.size(); ++line) {
            // Header lines with other keys are passed over. ADEP and ADES count only when they
            // stand before NUMENR, because the loop ends there.
            const QStringList w = Words(lines[line]);
            if (w.isEmpty())
                continue;
            const QString key = w[0].toUpper();
            if (key == u"ADEP" && w.size() > 1)
                adep = CleanPlanText(w[1]);
            else if (key == u"ADES" && w.size() > 1)
                ades = CleanPlanText(w[1]);
            else if (key == u"NUMENR") {
                const std::optional<double> n = w.size() > 1 ? Number(w[1]) : std::nullopt;
                // The count must be whole and not negative: "NUMENR 2.5" is refused. Line numbers
                // in messages start at 1, hence line + 1.
                if (!n || *n < 0 || *n != std::floor(*n))
                    return Refused(Tr(phrase::PlanBadLine).arg(line + 1));
                announced = qint64(*n);
                // Steps past the NUMENR line itself, since break skips the loop's own increment
                // and the row loop goes on from here.
                ++line;
                break;
            }
        }
    } else {
        // The cycle (or a 1), then the number of the last row (rows - 1).
        if (lines.size() < 4)
            return Refused(Tr(phrase::PlanTooFewWaypoints));
        const std::optional<double> n = Number(lines[3].trimmed());
        if (!n || *n < 0 || *n != std::floor(*n))
            return Refused(Tr(phrase::PlanBadLine).arg(4));
        // The file gives the index of the last row, so a 4 there announces five rows.
        announced = qint64(*n) + 1;
        line = 4;
    }
    // Still -1 only when a version 1100 header ran to the end without NUMENR.
    if (announced < 0)
        return Refused(Tr(phrase::PlanNotAPlan));

    PlanReading r;
    double cruise = 0;
    // Reading stops once the announced number is reached, so text after the last row is never
    // looked at. Blank lines between rows do not count as rows.
    for (; line < lines.size() && qint64(r.plan.waypoints.size()) < announced; ++line) {
        const QStringList w = Words(lines[line]);
        if (w.isEmpty())
            continue;
        // v11 rows carry the airway or DCT between the ident and the altitude.
        const int base = w.size() >= 6 ? 1 : 0;
        // Five words reach w[4], and base is 1 only from six words on, so the indexes below stay
        // in range. In "1 UUEE ADEP 622 55.97 37.41" the altitude is w[3]; without the third word
        // it is w[2].
        if (w.size() < 5)
            return Refused(Tr(phrase::PlanBadLine).arg(line + 1));
        bool ok = false;
        const int code = w[0].toInt(&ok);
        const std::optional<double> alt = Number(w[2 + base]);
        const std::optional<double> lat = Number(w[3 + base]);
        const std::optional<double> lon = Number(w[4 + base]);
        FlightPlanWaypoint p;
        p.id = CleanPlanText(w[1]);
        if (!ok || !alt)
            return Refused(Tr(phrase::PlanBadLine).arg(line + 1));
        if (!lat || !lon || std::fabs(*lat) > 90 || std::fabs(*lon) > 180)
            return Refused(Tr(phrase::PlanBadPosition).arg(r.plan.waypoints.size() + 1).arg(p.id.left(40)));
        p.type = FmsType(code);
        p.lat = nav::StoredLatitude(*lat);
        p.lon = nav::StoredLongitude(*lon);
        // An airport's altitude is its elevation and must not affect the cruise level. The highest
        // altitude of the other rows becomes it: NDB 10000 and VOR 12000 give 12000, and a plan of
        // airports alone gives 0.
        if (p.type == QLatin1String("Airport"))
            p.elevation = *alt;
        else
            cruise = std::max(cruise, *alt);
        r.plan.waypoints.push_back(std::move(p));
    }
    if (qint64(r.plan.waypoints.size()) < announced)
        return Refused(Tr(phrase::PlanWaypointCount).arg(announced).arg(r.plan.waypoints.size()));
    // An announced count of 0 or 1 passes the check above and is refused here, which also lets
    // front() and back() rely on two points.
    if (r.plan.waypoints.size() < 2)
        return Refused(Tr(phrase::PlanTooFewWaypoints));
    r.plan.cruisingAltitude = int(std::lround(cruise));
    const FlightPlanWaypoint& first = r.plan.waypoints.front();
    const FlightPlanWaypoint& last = r.plan.waypoints.back();
    // A missing header ID, as in version 3 files, or one equal to the end point's gives the full
    // airport entry, built from that row's position. An ID that differs from the row is kept bare,
    // since the row's position is not known to belong to it.
    const auto entry = [](const QString& id, const FlightPlanWaypoint& end) {
        if (id.isEmpty() || id.compare(end.id, Qt::CaseInsensitive) == 0)
            return end.type == QLatin1String("Airport") ? AirportEntry(end) : id;
        return id;
    };
    r.plan.departureId = entry(adep, first);
    r.plan.destinationId = entry(ades, last);
    return r;
}

}  // namespace arvel::exchange
