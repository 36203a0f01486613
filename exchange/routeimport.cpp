/*
 * Imports a plan file or a typed route as a new stored route. A file is recognised by its content
 * and goes to the reader for its format. Route text is split into words, each name is looked up,
 * and one of several points with the same ID is chosen by its distance from a neighbour. The
 * lookups all come before the first choice, since that choice may depend on later words. Failures
 * come back as nullopt.
 */
#include "exchange/routeimport.h"

#include "db/sql.h"
#include "exchange/planformats.h"
#include "exchange/planimport.h"
#include "foundation/messages.h"
#include "foundation/phrasebook.h"
#include "nav/coords.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

namespace arvel::exchange {
namespace {

constexpr double kFeetPerMetre = 3.280839895;

std::optional<ImportedRoute> Fail(QObject* owner, const QString& text)
{
    ShowError(owner, text);
    return std::nullopt;
}

// A speed/level group: `feet` is its level (0 for VFR).
struct SpeedLevel
{
    bool group = false;
    int feet = 0;
};

// F and A levels count hundreds of feet, S and M tens of metres: F330 is 33000 feet, S1010 is
// 10100 m and rounds to 33136 feet. VFR leaves both letter captures empty and gives a group with
// level 0.
SpeedLevel ReadSpeedLevel(const QString& word)
{
    static const QRegularExpression group(QStringLiteral("^(?:N\\d{4}|M\\d{3}|K\\d{4})(?:([FA])(\\d{3})|([SM])(\\d{4})|VFR)$"));
    const QRegularExpressionMatch m = group.match(word);
    if (!m.hasMatch())
        return {};
    if (!m.captured(1).isEmpty())
        return {true, m.captured(2).toInt() * 100};
    if (!m.captured(3).isEmpty())
        return {true, int(std::lround(m.captured(4).toInt() * 10 * kFeetPerMetre))};
    return {true, 0};
}

// Plan positions are in degrees, nav::Position is in radians.
std::optional<nav::Position> Radians(const PlanPosition& p)
{
    return nav::Position{p.lat * nav::kDegToRad, p.lon * nav::kDegToRad};
}

}  // namespace

// The shape alone does not tell an airway from a point, so the import asks this only after the
// database has no such ID, to choose the error text.
bool LooksLikeAirway(const QString& word)
{
    static const QRegularExpression airway(QStringLiteral("^[A-Z]{1,3}\\d{1,4}[A-Z]?$"));
    return airway.match(word).hasMatch();
}

RouteTextReading ParseRouteText(const QString& text)
{
    RouteTextReading r;
    const QStringList words = CleanPlanText(text).toUpper().split(u' ', Qt::SkipEmptyParts);
    for (QString word : words) {
        // The suffix is read for a level before it is cut off: "MR/N0430F330" gives 33000 feet and
        // the word MR, while a runway such as "/24L" is no group and adds nothing. A word that
        // begins with the slash ends up empty and is skipped below.
        if (const qsizetype slash = word.indexOf(u'/'); slash >= 0) {
            const SpeedLevel level = ReadSpeedLevel(word.mid(slash + 1));
            if (level.feet && !r.cruisingAltitude)
                r.cruisingAltitude = level.feet;
            word.truncate(slash);
        }
        if (word.isEmpty() || word == u"DCT" || word == u"SID" || word == u"STAR" || word == u"IFR" || word == u"VFR")
            continue;
        if (const SpeedLevel level = ReadSpeedLevel(word); level.group) {
            // Level 0 does not count as an altitude, so after N0120VFR a later group can still set
            // it.
            if (level.feet && !r.cruisingAltitude)
                r.cruisingAltitude = level.feet;
            continue;
        }
        RouteWord w;
        w.text = word;
        w.position = ReadRouteCoordinate(word);
        r.points.push_back(std::move(w));
    }
    return r;
}

std::optional<ImportedRoute> ImportRouteText(const QSqlDatabase& db, const QString& text, const QString& magDecTable,
                                             QObject* owner, const QString& routeName)
{
    const RouteTextReading reading = ParseRouteText(text);
    // Each word in points becomes one waypoint, so this check also makes front() and back() on the
    // waypoints valid further down.
    if (reading.points.size() < 2)
        return Fail(owner, Tr(phrase::RouteTextTooShort));

    // The candidates of every named point first, so that the first point can
    // be chosen by the next one whose position is known.
    std::vector<std::vector<StoredPoint>> candidates(reading.points.size());
    try {
        PointFinder finder(db);
        for (size_t k = 0; k < reading.points.size(); ++k) {
            const RouteWord& w = reading.points[k];
            // A coordinate keeps an empty list, so candidates stays parallel to reading.points.
            // For a name an empty list ends the import, so the choice below has at least one
            // candidate.
            if (w.position)
                continue;
            candidates[k] = finder.withId(w.text);
            if (candidates[k].empty()) {
                // An airway needs a point on both sides. When A1 is not stored, "UUEE A1 ULLI"
                // gets the airway message and "A1 ULLI" the one for an unknown word.
                if (LooksLikeAirway(w.text) && k > 0 && k + 1 < reading.points.size())
                    return Fail(owner, Tr(phrase::RouteTextAirway).arg(w.text));
                return Fail(owner, Tr(phrase::RouteTextUnknown).arg(w.text));
            }
        }
    } catch (const db::SqlError&) {
        return Fail(owner, Tr(phrase::ErrorSavingRecord) + QStringLiteral(" [Punkts]"));
    }

    FlightPlan plan;
    plan.cruisingAltitude = reading.cruisingAltitude.value_or(0);
    QStringList warnings;
    std::optional<nav::Position> previous;
    for (size_t k = 0; k < reading.points.size(); ++k) {
        const RouteWord& w = reading.points[k];
        FlightPlanWaypoint p;
        if (w.position) {
            // A word such as 5630N03500E has 11 characters, one more than a stored ID may hold, so
            // StorePlan gives it a short ID.
            p.id = w.text;
            p.type = QStringLiteral("Intersection");
            p.lat = nav::StoredLatitude(w.position->lat);
            p.lon = nav::StoredLongitude(w.position->lon);
            previous = Radians(*w.position);
            plan.waypoints.push_back(std::move(p));
            continue;
        }
        const std::vector<StoredPoint>& c = candidates[k];
        std::optional<nav::Position> reference = previous;
        // Looks ahead only while no earlier position is known. It stops at the first later
        // coordinate or name with a single candidate; names with several are still undecided and
        // passed over. In "MR DCT 5630N03500E" an ambiguous MR is measured from the coordinate. A
        // single candidate with a damaged position leaves reference empty, and the search goes on.
        for (size_t j = k + 1; !reference && j < reading.points.size(); ++j) {
            if (reading.points[j].position)
                reference = Radians(*reading.points[j].position);
            else if (candidates[j].size() == 1)
                reference = candidates[j].front().position;
        }
        const StoredPoint* chosen = reference ? NearestPoint(c, *reference) : nullptr;
        if (!chosen) {
            // With no reference or no nearest point, the first airport is taken, else the first
            // candidate. The warning is kept for names where there was more than one to choose
            // from.
            for (const StoredPoint& s : c) {
                if (!chosen || (s.type == QLatin1String("Airport") && chosen->type != QLatin1String("Airport")))
                    chosen = &s;
            }
            if (c.size() > 1)
                warnings << Tr(phrase::PlanSeveralCandidates).arg(w.text, chosen->type).arg(c.size());
        }
        // The stored values are passed on unchanged, so StorePlan, which matches by ID, type and
        // position, can find the same point again.
        p.id = chosen->id;
        p.type = chosen->type;
        p.lat = chosen->lat;
        p.lon = chosen->lon;
        p.elevation = chosen->elevation;
        // A damaged position leaves previous as it was, so the next name is measured from the last
        // known position.
        if (chosen->position)
            previous = chosen->position;
        plan.waypoints.push_back(std::move(p));
    }
    // StorePlan takes the text before the first comma as the airport field, so a bare ID works for
    // ends that are not airports.
    const auto entry = [](const FlightPlanWaypoint& w) {
        return w.type == QLatin1String("Airport") ? AirportEntry(w) : w.id;
    };
    plan.departureId = entry(plan.waypoints.front());
    plan.destinationId = entry(plan.waypoints.back());
    const QString name = routeName.isEmpty()
        ? plan.waypoints.front().id + QStringLiteral(" - ") + plan.waypoints.back().id
        : routeName;
    std::optional<ImportedRoute> imported = StorePlan(db, plan, name, magDecTable, owner);
    // Warnings from choosing the points come before those from storing them.
    if (imported)
        imported->warnings = warnings + imported->warnings;
    return imported;
}

std::optional<ImportedRoute> ImportPlanFile(const QSqlDatabase& db, const QString& fileName, const QString& magDecTable,
                                            QObject* owner)
{
    const std::optional<QByteArray> bytes = ReadPlanFile(fileName, owner);
    if (!bytes)
        return std::nullopt;
    const QString shownName = QFileInfo(fileName).fileName();
    PlanReading reading;
    // Two formats have a complete import of their own and return at once. The other readers only
    // fill reading and share the error check and the StorePlan call below; an unknown format joins
    // them by setting the error text.
    switch (DetectPlanFormat(*bytes)) {
    case PlanFormat::Fs9:
        return ImportFlightPlanBytes(db, *bytes, fileName, magDecTable, owner);
    case PlanFormat::RouteText:
        // Latin-1 maps every byte to a character, so decoding cannot fail.
        return ImportRouteText(db, QString::fromLatin1(*bytes), magDecTable, owner, RouteNameOfFile(fileName));
    case PlanFormat::Xml:
        reading = ReadXmlFlightPlan(*bytes);
        break;
    case PlanFormat::Fms:
        reading = ReadFmsPlan(*bytes);
        break;
    case PlanFormat::Unknown:
        reading.error = Tr(phrase::PlanNotAPlan);
        break;
    }
    if (!reading.ok())
        return Fail(owner, Tr(phrase::WrongFormatOfTheFile) + shownName + QStringLiteral(" (") + reading.error + u')');
    return StorePlan(db, reading.plan, RouteNameOfFile(fileName), magDecTable, owner);
}

}  // namespace arvel::exchange
