/*
 * Writes a parsed plan into the database as a new route, reusing stored points where they fit. For
 * each waypoint in order, RouteIds settles the ID, PointFinder fetches the rows with that ID and
 * type, and NearestPoint picks among them; a waypoint with a position but no match becomes a new
 * point with a declination from the table. The route row comes first because the route points
 * refer to its code. Everything runs in one transaction whose commit is the last step, so an early
 * return or an SQL error leaves it uncommitted.
 */
#include "exchange/planstore.h"

#include "db/sql.h"
#include "exchange/exportfile.h"
#include "exchange/planpositions.h"
#include "foundation/messages.h"
#include "foundation/phrasebook.h"
#include "nav/coords.h"
#include "nav/magdec.h"

#include <QHash>

#include <cmath>

namespace arvel::exchange {
namespace {

constexpr double kFeetPerMetre = 3.280839895;

// The table is read once per import, and only when a point is new.
class LazyDeclinations
{
public:
    explicit LazyDeclinations(const QString& tablePath) : m_path(tablePath) {}

    std::optional<double> at(const QString& lat, const QString& lon)
    {
        // The attempt is remembered apart from its result, so a table that failed to load is not
        // loaded again for the next point.
        if (!m_tried) {
            m_tried = true;
            m_table = nav::MagDecTable::load(m_path);
        }
        if (!m_table)
            return std::nullopt;
        return m_table->at(lat, lon);
    }
    const QString& path() const { return m_path; }

private:
    QString m_path;
    bool m_tried = false;
    std::optional<nav::MagDecTable> m_table;
};

// The IDs of one route: a name too long for an ID gets a short one, and a
// made ID never equals the ID of another point of the route.
class RouteIds
{
public:
    // The plan's own IDs first, so that no made ID takes one of a later point.
    void reserve(const FlightPlan& plan)
    {
        // Keys are upper case because the database compares IDs without regard to case. When two
        // waypoints share an ID, the first one's identity is kept; the plan's own IDs are never
        // altered for that.
        for (const FlightPlanWaypoint& w : plan.waypoints) {
            if (!needsId(w) && !m_taken.contains(w.id.toUpper()))
                m_taken.insert(w.id.toUpper(), Identity(w));
        }
    }

    // The ID to store for `w`; `made` is set when it differs from the plan's.
    QString idFor(const FlightPlanWaypoint& w, bool& made)
    {
        made = needsId(w);
        if (!made)
            return w.id;
        const QString identity = Identity(w);
        // A short name gets here only when it is empty or a coordinate, so length alone settles
        // that case; a long one must be tested. The result decides both the base of the ID and the
        // kind of suffix.
        const bool position = w.id.size() <= kMaxPointIdLength || IsPositionName(w.id);
        // A waypoint that comes back with the same name, type and position gets the ID it was
        // given before.
        const auto cached = m_made.constFind(w.id + u'\n' + identity);
        if (cached != m_made.constEnd())
            return *cached;
        QString base;
        if (!position) {
            for (const QChar c : w.id) {
                if (c.isLetterOrNumber())
                    base += c.toUpper();
            }
            base.truncate(kMaxPointIdLength);
        }
        const std::optional<nav::Position> p = nav::ReadStoredPosition(w.lat, w.lon);
        // Base is empty for a position name and for a long name without letters or digits. The
        // stored position is in radians, hence the conversion: "+53.000_+007.000" at that position
        // gives N53E007.
        if (base.isEmpty())
            base = p ? PositionId(p->lat * nav::kRadToDeg, p->lon * nav::kRadToDeg) : QStringLiteral("WPT");
        QString id = base;
        // An ID held by the same type and position is shared, not avoided. Otherwise suffixes are
        // tried until one is free, starting with "A" for positions and "2" for names.
        for (int n = 1; m_taken.contains(id) && m_taken.value(id) != identity; ++n) {
            // Positions take letters (N53E007A), names numbers (FRANKFURT2).
            const QString suffix = position ? Letters(n) : QString::number(n + 1);
            // The base is shortened by the length of the suffix, so the result still fits a stored
            // ID.
            id = base.left(kMaxPointIdLength - suffix.size()) + suffix;
        }
        m_taken.insert(id, identity);
        m_made.insert(w.id + u'\n' + identity, id);
        return id;
    }

private:
    // Compares the texts, not the numbers: the same place written in two ways counts as two
    // identities.
    static QString Identity(const FlightPlanWaypoint& w) { return w.type + u' ' + w.lat + u' ' + w.lon; }

    static bool IsPositionName(const QString& name)
    {
        return name.isEmpty() || ReadLatLonName(name) || ReadRouteCoordinate(name) || ReadWorldPosition(name);
    }

    // An empty name, a position written as a name, or a name too long for an ID.
    static bool needsId(const FlightPlanWaypoint& w)
    {
        // A short coordinate such as "56N035E" is replaced too, even where it would fit as an ID.
        return w.id.size() > kMaxPointIdLength || w.id.isEmpty() || ReadLatLonName(w.id) || ReadRouteCoordinate(w.id);
    }

    static QString Letters(int n)
    {
        // Counts A to Z, then AA: n = 26 gives Z; n = 27 gives A, leaves 26 / 26 = 1 and puts
        // another A in front.
        QString s;
        for (; n > 0; n = (n - 1) / 26)
            s.prepend(QChar(u'A' + (n - 1) % 26));
        return s;
    }

    QHash<QString, QString> m_taken;  // upper-case ID -> identity of its point
    QHash<QString, QString> m_made;   // name and identity -> made ID
};

qint64 InsertPoint(const QSqlDatabase& db, const FlightPlanWaypoint& w, const QString& id, double ms)
{
    db::Query q(db, QStringLiteral("INSERT INTO Punkts (ID, Type, LAT, LON, MS, FHMS, H) VALUES (?, ?, ?, ?, ?, FALSE, ?)"));
    // The ID comes separately from the waypoint because it may be a made one. Values are bound in
    // the order of the columns.
    q.bind(id).bind(w.type).bind(w.lat).bind(w.lon).bind(ms).bind(w.elevation).exec();
    return q.lastInsertId();
}

qint64 InsertRoute(const QSqlDatabase& db, const QString& name, const FlightPlan& plan)
{
    // Feet become whole metres: 35000 / 3.280839895 is stored as 10668.
    const qint64 fl = qint64(nav::RoundHalfEven(plan.cruisingAltitude / kFeetPerMetre));
    db::Query q(db, QStringLiteral("INSERT INTO Routes (Name, FL, AP_V, AP_P, Dep_ID, Dest_ID, FCalc) "
                                   "VALUES (?, ?, ?, ?, ?, ?, FALSE)"));
    // The airport columns take the text before the first comma of each entry, while Dep_ID and
    // Dest_ID keep the entry whole.
    q.bind(name).bind(fl).bind(nav::FirstCommaField(plan.departureId)).bind(nav::FirstCommaField(plan.destinationId))
        .bind(plan.departureId).bind(plan.destinationId).exec();
    return q.lastInsertId();
}

std::optional<ImportedRoute> Fail(QObject* owner, const QString& text)
{
    ShowError(owner, text);
    return std::nullopt;
}

QString SavingRecordText(const char* table)
{
    return Tr(phrase::ErrorSavingRecord) + QStringLiteral(" [") + QLatin1String(table) + u']';
}

}  // namespace

// Both statements are built once and rebound for each lookup. Ordering by Code makes the first row
// the one with the lowest code, which NearestPoint and StorePlan rely on when they break ties.
struct PointFinder::Queries
{
    explicit Queries(const QSqlDatabase& db)
        : byType(db, QStringLiteral("SELECT Code, ID, Type, LAT, LON, H FROM Punkts WHERE ID = ? COLLATE NOCASE "
                                    "AND Type = ? ORDER BY Code"))
        , any(db, QStringLiteral("SELECT Code, ID, Type, LAT, LON, H FROM Punkts WHERE ID = ? COLLATE NOCASE ORDER BY Code"))
    {
    }
    db::Query byType;
    db::Query any;
};

PointFinder::PointFinder(const QSqlDatabase& db) : m_q(std::make_unique<Queries>(db)) {}

// Defined here, where Queries is a complete type, as the unique_ptr needs in order to delete it.
PointFinder::~PointFinder() = default;

std::vector<StoredPoint> PointFinder::withId(const QString& id, const QString& type)
{
    // The choice of statement and the number of bound values must agree: without a type, only the
    // ID is bound.
    db::Query& q = type.isEmpty() ? m_q->any : m_q->byType;
    q.rebind().bind(id);
    if (!type.isEmpty())
        q.bind(type);
    q.exec();
    std::vector<StoredPoint> out;
    while (q.next()) {
        StoredPoint p;
        p.code = q.integer(QStringLiteral("Code"));
        p.id = q.text(QStringLiteral("ID"));
        p.type = q.text(QStringLiteral("Type"));
        p.lat = q.text(QStringLiteral("LAT"));
        p.lon = q.text(QStringLiteral("LON"));
        // A row with an unreadable position stays in the list. NearestPoint passes over it, but it
        // can still serve a waypoint that has no position itself.
        p.position = nav::ReadStoredPosition(p.lat, p.lon);
        p.elevation = nav::ReadStoredNumber(q.value(QStringLiteral("H"))).value_or(0);
        out.push_back(std::move(p));
    }
    return out;
}

const StoredPoint* NearestPoint(const std::vector<StoredPoint>& points, nav::Position from, double maxKm)
{
    // The result points into the caller's vector and is valid only as long as that vector is. A
    // point at exactly maxKm still counts.
    const StoredPoint* best = nullptr;
    double bestKm = maxKm;
    for (const StoredPoint& p : points) {
        if (!p.position)
            continue;
        const double km = nav::GreatCircleDistance(from, *p.position);
        if (km <= bestKm) {
            // Equal distances keep the older point.
            if (best && km == bestKm)
                continue;
            best = &p;
            bestKm = km;
        }
    }
    return best;
}

QStringList ImportSummaryLines(const ImportedRoute& imported)
{
    QStringList lines;
    lines << Tr(phrase::PlanPointsMatched).arg(imported.matched) << Tr(phrase::PlanPointsCreated).arg(imported.newPoints);
    if (!imported.shortIds.isEmpty())
        lines << Tr(phrase::PlanShortIds).arg(imported.shortIds.join(QStringLiteral(", ")));
    lines << imported.warnings;
    return lines;
}

QString AirportEntry(const FlightPlanWaypoint& w)
{
    // Without a position the entry is the bare ID, with no elevation either.
    if (w.lat.isEmpty())
        return w.id;
    // The elevation is clamped before the cast, because converting a double beyond the range of
    // qint64 is undefined.
    return w.id + QStringLiteral(", ") + FlightPlanLatitude(w.lat) + QStringLiteral(", ") + FlightPlanLongitude(w.lon)
        + QStringLiteral(", ") + nav::SignedAltitudeText(qint64(std::clamp(nav::RoundHalfEven(w.elevation), -1e9, 1e9)));
}

std::optional<ImportedRoute> StorePlan(const QSqlDatabase& db, const FlightPlan& plan, const QString& routeName,
                                       const QString& magDecTable, QObject* owner)
{
    ImportedRoute result;
    LazyDeclinations declinations(magDecTable);
    RouteIds ids;
    ids.reserve(plan);
    // Names the table being worked on, for the error text, so it has to be set before the
    // statements it covers. A failed point lookup is reported under Punkts, a failed commit under
    // Routes.
    const char* table = "Routes";
    try {
        db::Transaction transaction(db);
        PointFinder finder(db);
        db::Query routePoint(db, QStringLiteral("INSERT INTO Points (Route, Number, Punkt) VALUES (?, ?, ?)"));
        result.routeCode = InsertRoute(db, routeName, plan);
        std::optional<nav::Position> previous;
        for (const FlightPlanWaypoint& w : plan.waypoints) {
            table = "Punkts";
            bool made = false;
            const QString id = ids.idFor(w, made);
            if (made) {
                const QString entry = (w.id.isEmpty() ? QStringLiteral("?") : w.id) + QStringLiteral(" → ") + id;
                if (!result.shortIds.contains(entry))
                    result.shortIds << entry;
            }
            // The lookup runs for each waypoint after the earlier inserts, so a new point that the
            // route passes twice is created once and matched the second time.
            const std::vector<StoredPoint> candidates = finder.withId(id, w.type);
            const std::optional<nav::Position> here = nav::ReadStoredPosition(w.lat, w.lon);
            qint64 punkt = 0;
            if (here) {
                if (const StoredPoint* p = NearestPoint(candidates, *here, kMatchRadiusKm)) {
                    punkt = p->code;
                    ++result.matched;
                } else {
                    const std::optional<double> ms = declinations.at(w.lat, w.lon);
                    if (!ms)
                        return Fail(owner, Tr(phrase::ImportMagDecNotRead) + u'\n' + ShownPath(declinations.path()));
                    punkt = InsertPoint(db, w, id, *ms);
                    ++result.newPoints;
                }
                // The position from the file is kept, not that of the matched point, as the
                // reference for a following waypoint without one.
                previous = here;
            } else {
                // A waypoint without a position can only be matched, never created.
                if (candidates.empty())
                    return Fail(owner, Tr(phrase::PlanPointNotFound).arg(id, w.type));
                // The candidate nearest to the last known position is taken. At the start of a
                // route, or when no candidate has a readable position, the one with the lowest
                // code is used.
                const StoredPoint* p = previous ? NearestPoint(candidates, *previous) : nullptr;
                if (!p)
                    p = &candidates.front();
                // The warning is given even when the nearest candidate was chosen, since that
                // choice is a guess.
                if (candidates.size() > 1) {
                    const QString warning = Tr(phrase::PlanSeveralCandidates).arg(id, w.type).arg(candidates.size());
                    if (!result.warnings.contains(warning))
                        result.warnings << warning;
                }
                punkt = p->code;
                ++result.matched;
                if (p->position)
                    previous = p->position;
            }
            table = "Points";
            // The counter is raised before it is bound, so route points are numbered 1, 2, 3 and
            // it ends as the number of waypoints.
            routePoint.rebind().bind(result.routeCode).bind(++result.waypoints).bind(punkt).exec();
        }
        table = "Routes";
        transaction.commit();
    } catch (const db::SqlError& e) {
        return Fail(owner, db::WithCause(SavingRecordText(table), e));
    } catch (const nav::CoordinateError& e) {
        // The readers give stored texts only; this is a last guard.
        return Fail(owner, e.message());
    }
    return result;
}

}  // namespace arvel::exchange
