/*
 * Turns database rows into the plain values a map draws, and sorts points into a latitude and
 * longitude grid for culling. The readers for the whole database, a route and an airport each run
 * their queries, parse stored coordinates and record the rows whose position cannot be read.
 * PointIndex is filled once by assign(), which lays the points out cell by cell; candidateRuns()
 * then hands out slices of that layout without copying. Positions are in radians here, while
 * cells, courses and declinations are in degrees.
 */
#include "geo/mapscene.h"

#include "db/direct.h"
#include "db/sql.h"
#include "foundation/vectorstate.h"
#include "nav/coords.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace arvel::geo {
namespace {

constexpr double kDeg = 180.0 / std::numbers::pi;

// The match is exact and case-sensitive; any other text, an empty one included, becomes an
// intersection.
MapPointKind KindOfType(const QString& type)
{
    if (type == QLatin1String("Airport"))
        return MapPointKind::Airport;
    if (type == QLatin1String("NDB"))
        return MapPointKind::Ndb;
    if (type == QLatin1String("VOR"))
        return MapPointKind::Vor;
    return MapPointKind::Intersection;
}

// Rows are two degrees high and count from the north pole: latitude 56.5 gives 33.5 / 2, row 16.
// The south pole would give 90, so the clamp puts it in row 89.
int CellRow(double lat) { return std::clamp(int(std::floor((90 - lat * kDeg) / 2)), 0, 89); }
int CellCol(double lon)
{
    // Longitude 180 and -180 both land in column 0, and -190 wraps to 350, column 175. fmod keeps
    // the sign of its argument, hence the correction for negative values.
    double d = std::fmod(lon * kDeg + 180, 360.0);
    if (d < 0)
        d += 360;
    return std::clamp(int(d / 2), 0, 179);
}

// `prefix` must match the aliases in the caller's SELECT: "B" reads BID, BLAT, BLON, BRange and
// BFVOR. A LEFT JOIN without a partner leaves the ID null, which means no beacon. A beacon with an
// unreadable position also gives nullopt and is not reported anywhere; a null range becomes 0.
std::optional<MapBeacon> BeaconOf(const db::Query& q, const QString& prefix)
{
    if (q.isNull(prefix + QStringLiteral("ID")))
        return std::nullopt;
    const auto pos = nav::ReadStoredPosition(q.text(prefix + QStringLiteral("LAT")), q.text(prefix + QStringLiteral("LON")));
    if (!pos)
        return std::nullopt;
    return MapBeacon{*pos, q.text(prefix + QStringLiteral("ID")), q.optNumber(prefix + QStringLiteral("Range")).value_or(0),
                     q.boolean(prefix + QStringLiteral("FVOR"))};
}

}  // namespace

// A counting sort by cell, linear in the number of points and keeping input order within a cell.
// Cell c ends up in located[start[c]] up to, but excluding, located[start[c + 1]]. It reads
// positions through m_points, so that must be set first.
PointIndex::Cells PointIndex::sorted(std::vector<Located> located) const
{
    Cells cells;
    std::vector<quint32> cellOf(located.size());
    cells.start.assign(size_t(kRows * kCols) + 1, 0);
    for (size_t i = 0; i < located.size(); ++i) {
        const nav::Position& p = m_points[located[i].index].pos;
        cellOf[i] = quint32(CellRow(p.lat) * kCols + CellCol(p.lon));
        // Counting one slot further on makes the running sum give each cell's beginning: counts 2,
        // 0, 3 become offsets 0, 2, 2, 5.
        ++cells.start[cellOf[i] + 1];
    }
    for (size_t c = 1; c < cells.start.size(); ++c)
        cells.start[c] += cells.start[c - 1];
    // A separate write cursor for each cell, because advancing `start` itself would destroy the
    // offsets that lookups need.
    std::vector<quint32> next(cells.start.begin(), cells.start.end() - 1);
    cells.located.resize(located.size());
    for (size_t i = 0; i < located.size(); ++i)
        cells.located[next[cellOf[i]]++] = located[i];
    return cells;
}

void PointIndex::assign(std::vector<MapPoint> points)
{
    m_points = std::move(points);
    ClearUpperVectorState();  // a sine and cosine a point, after the rows' texts were hashed
    std::vector<Located> all;
    all.reserve(m_points.size());
    for (size_t i = 0; i < m_points.size(); ++i)
        all.push_back(Located{ToUnitVector(m_points[i].pos), quint32(i), m_points[i].kind});
    // The coarse set: a point's one-degree cell and kind taken once.
    std::vector<Located> coarse;
    QSet<qint64> seen;
    for (const Located& l : all) {
        const nav::Position& p = m_points[l.index].pos;
        // Row, column and kind packed into one number; the factor 8 leaves room for kinds 0 to 7,
        // so a longer MapPointKind needs a larger one. A VOR at 55.5, 37.5 gives (145 * 360 + 217)
        // * 8 + 2 = 419338. The first point in input order represents its cell and kind.
        const qint64 key = (qint64(std::floor(p.lat * kDeg + 90)) * 360 + qint64(std::floor(std::remainder(p.lon * kDeg, 360.0) + 180)))
                               * 8 + qint64(l.kind);
        if (!seen.contains(key)) {
            seen.insert(key);
            coarse.push_back(l);
        }
    }
    // `all` is moved from here, so the coarse set has to be built before this.
    m_all = sorted(std::move(all));
    m_coarse = sorted(std::move(coarse));
}

std::vector<quint32> PointIndex::candidates(nav::Position centre, double radius) const
{
    std::vector<quint32> out;
    for (const std::span<const Located> run : candidateRuns(centre, radius))
        for (const Located& l : run)
            out.push_back(l.index);
    return out;
}

// The spans point into the index's own storage, so they must not be kept past the next assign().
// Whole cells are returned; a caller that needs the exact cap must test each point itself.
std::vector<std::span<const PointIndex::Located>> PointIndex::candidateRuns(nav::Position centre, double radius,
                                                                            bool coarse) const
{
    const Cells& cells = coarse ? m_coarse : m_all;
    std::vector<std::span<const Located>> out;
    if (m_points.empty())
        return out;
    const double latMin = centre.lat - radius, latMax = centre.lat + radius;
    int colFirst = 0, colLast = kCols - 1;
    // A cap that reaches a pole crosses every meridian, so no column range can bound it. Ruling
    // this out first also keeps cos(centre.lat) away from zero in the division below.
    bool allCols = latMax >= std::numbers::pi / 2 || latMin <= -std::numbers::pi / 2 || radius >= std::numbers::pi / 2;
    if (!allCols) {
        // The cap's longitudes: asin(sin r / cos lat0) either side.
        const double dLon = std::asin(std::min(1.0, std::sin(radius) / std::cos(centre.lat)));
        // At latitude 60 a radius of 10 degrees spans asin(0.1736 / 0.5), about 20.3 degrees,
        // either side. Around longitude 30 that is columns 94 to 115. CellCol wraps, so colFirst
        // may be greater than colLast.
        colFirst = CellCol(centre.lon - dLon);
        colLast = CellCol(centre.lon + dLon);
        if (dLon * kDeg >= 178)
            allCols = true;
    }
    // Rows count southwards, so the northern limit gives the first row.
    const int rowFirst = CellRow(std::min(latMax, std::numbers::pi / 2));
    const int rowLast = CellRow(std::max(latMin, -std::numbers::pi / 2));
    auto addCell = [&](int row, int col) {
        const int c = row * kCols + col;
        if (cells.start[c + 1] > cells.start[c])
            out.emplace_back(cells.located.data() + cells.start[c], cells.start[c + 1] - cells.start[c]);
    };
    for (int row = rowFirst; row <= rowLast; ++row) {
        if (allCols) {
            for (int col = 0; col < kCols; ++col)
                addCell(row, col);
        } else {
            // Across the 180th meridian the range wraps.
            for (int col = colFirst;; col = (col + 1) % kCols) {
                addCell(row, col);
                // Tested after the cell is added, so the last column is included: 178 to 1 visits
                // 178, 179, 0, 1, and equal ends visit one cell.
                if (col == colLast)
                    break;
            }
        }
    }
    return out;
}

std::optional<size_t> PointIndex::findId(const QString& id) const
{
    std::optional<size_t> best;
    // A linear scan over all points; the strict comparison keeps the earliest of several matches
    // of the same kind.
    for (size_t i = 0; i < m_points.size(); ++i)
        if (m_points[i].id.compare(id, Qt::CaseInsensitive) == 0 && (!best || m_points[i].kind < m_points[*best].kind))
            best = i;
    return best;
}

DatabasePoints ReadDatabasePoints(const QSqlDatabase& db)
{
    // By position, straight through SQLite: a window reads the whole world's
    // points each time it is shown.
    DatabasePoints out;
    // Columns are read by number below, so the order of this list must stay in step with those
    // indexes.
    db::DirectQuery punkts(db, QStringLiteral("SELECT Code, ID, Type, LAT, LON, MS FROM Punkts"));
    while (punkts.next()) {
        const auto pos = nav::ReadStoredPosition(punkts, 3, 4);
        if (!pos) {
            out.unreadable << punkts.text(1);
            continue;
        }
        out.points.push_back(MapPoint{*pos, punkts.text(1), KindOfType(punkts.text(2)), punkts.integer(0),
                                      nav::ReadStoredNumber(punkts.value(5))});
    }
    db::DirectQuery beacons(db, QStringLiteral("SELECT Code, ID, LAT, LON, FVOR FROM RSBN"));
    while (beacons.next()) {
        const auto pos = nav::ReadStoredPosition(beacons, 2, 3);
        if (!pos) {
            out.unreadable << beacons.text(1);
            continue;
        }
        out.points.push_back(MapPoint{*pos, beacons.text(1),
                                      beacons.integer(4) != 0 ? MapPointKind::VorDme : MapPointKind::Rsbn,
                                      beacons.integer(0), std::nullopt});
    }
    return out;
}

QStringList MapRoute::unreadable() const
{
    QStringList ids;
    for (const MapRoutePoint& p : points)
        if (!p.pos)
            ids << p.id;
    return ids;
}

// A point with unreadable coordinates stays in the list with an empty `pos`, so indexes still
// follow the route's order. The LEFT JOIN keeps points whose leg has no beacon, while the inner
// join drops entries without a matching Punkts row.
MapRoute ReadMapRoute(const QSqlDatabase& db, qint64 routeCode)
{
    MapRoute route;
    db::Query q(db, QStringLiteral("SELECT k.ID AS ID, k.LAT AS LAT, k.LON AS LON, r.ID AS BID, r.LAT AS BLAT, "
                                   "r.LON AS BLON, r.Range AS BRange, r.FVOR AS BFVOR "
                                   "FROM Points p JOIN Punkts k ON k.Code = p.Punkt LEFT JOIN RSBN r ON r.Code = p.RSBN "
                                   "WHERE p.Route = ? ORDER BY p.Number"));
    q.bind(routeCode).exec();
    while (q.next()) {
        MapRoutePoint p;
        p.id = q.text(QStringLiteral("ID"));
        p.pos = nav::ReadStoredPosition(q.text(QStringLiteral("LAT")), q.text(QStringLiteral("LON")));
        p.beacon = BeaconOf(q, QStringLiteral("B"));
        route.points.push_back(std::move(p));
    }
    return route;
}

std::optional<MapAirport> ReadMapAirport(const QSqlDatabase& db, qint64 punktCode)
{
    db::Query ap(db, QStringLiteral("SELECT k.Code AS Code, k.ID AS ID, k.LAT AS LAT, k.LON AS LON, k.MS AS MS, r.ID AS BID, "
                                    "r.LAT AS BLAT, r.LON AS BLON, r.Range AS BRange, r.FVOR AS BFVOR "
                                    "FROM Punkts k LEFT JOIN RSBN r ON r.Code = k.RSBN WHERE k.Code = ?"));
    ap.bind(punktCode).exec();
    if (!ap.next())
        return std::nullopt;
    MapAirport out;
    out.airport.id = ap.text(QStringLiteral("ID"));
    out.airport.code = punktCode;
    out.airport.kind = MapPointKind::Airport;
    out.airport.declination = nav::ReadStoredNumber(ap.value(QStringLiteral("MS")));
    const auto pos = nav::ReadStoredPosition(ap.text(QStringLiteral("LAT")), ap.text(QStringLiteral("LON")));
    // An unreadable airport position does not end the read: runways and MO points have coordinates
    // of their own. Check `unreadable` before relying on airport.pos.
    if (pos)
        out.airport.pos = *pos;
    else
        out.unreadable << out.airport.id;
    out.beacon = BeaconOf(ap, QStringLiteral("B"));

    db::Query rw(db, QStringLiteral("SELECT Runway, TMCourse, TLat, TLon, TMS FROM Runways WHERE AP = ? AND FT ORDER BY Runway"));
    rw.bind(punktCode).exec();
    while (rw.next()) {
        const auto t = nav::ReadStoredPosition(rw.text(QStringLiteral("TLat")), rw.text(QStringLiteral("TLon")));
        if (!t) {
            out.unreadable << rw.text(QStringLiteral("Runway"));
            continue;
        }
        // The magnetic course and the threshold's east-positive declination give the true course.
        const double course = nav::NormalizeAngle(rw.optNumber(QStringLiteral("TMCourse")).value_or(0)
                                                  + rw.optNumber(QStringLiteral("TMS")).value_or(0));
        // `end` stays empty until all thresholds are known; the pass below fills it.
        out.runways.push_back(MapRunway{rw.text(QStringLiteral("Runway")), *t, course, std::nullopt});
    }
    // The reciprocal runway: the threshold within 8 km lying ahead (within 10
    // degrees of the course) whose own course points back.
    for (MapRunway& r : out.runways) {
        // The limit shrinks to each match found, so the nearest suitable threshold wins.
        double best = 8.0;
        for (const MapRunway& o : out.runways) {
            if (&o == &r)
                continue;
            const double d = nav::GreatCircleDistance(r.threshold, o.threshold);
            // Below 0.2 km the two thresholds are too close together for the course between them
            // to count as a runway's direction.
            if (d < 0.2 || d > best)
                continue;
            const double ahead = std::abs(std::remainder(nav::TrueCourse(r.threshold, o.threshold) - r.trueCourse, 360.0));
            // remainder() folds differences across north: for courses 350 and 170, 170 - 350 - 180
            // = -360 becomes 0, an exact reciprocal.
            const double back = std::abs(std::remainder(o.trueCourse - r.trueCourse - 180, 360.0));
            if (ahead < 10 && back < 10) {
                best = d;
                r.end = o.threshold;
            }
        }
    }
    db::Query mo(db, QStringLiteral("SELECT Code, ID, Lat, Lon FROM GOPunkts WHERE AP = ? ORDER BY ID"));
    mo.bind(punktCode).exec();
    while (mo.next()) {
        const auto p = nav::ReadStoredPosition(mo.text(QStringLiteral("Lat")), mo.text(QStringLiteral("Lon")));
        if (!p) {
            out.unreadable << mo.text(QStringLiteral("ID"));
            continue;
        }
        out.moPoints.push_back(MapPoint{*p, mo.text(QStringLiteral("ID")), MapPointKind::MOPoint, mo.integer(QStringLiteral("Code")), std::nullopt});
    }
    return out;
}

}  // namespace arvel::geo
