#include "geo/mapscene.h"

#include "db/sql.h"
#include "nav/coords.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace arvel::geo {
namespace {

constexpr double kDeg = 180.0 / std::numbers::pi;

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

int CellRow(double lat) { return std::clamp(int(std::floor((90 - lat * kDeg) / 2)), 0, 89); }
int CellCol(double lon)
{
    double d = std::fmod(lon * kDeg + 180, 360.0);
    if (d < 0)
        d += 360;
    return std::clamp(int(d / 2), 0, 179);
}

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

void PointIndex::assign(std::vector<MapPoint> points)
{
    m_points = std::move(points);
    std::vector<quint32> count(size_t(kRows * kCols) + 1, 0);
    std::vector<quint32> cellOf(m_points.size());
    for (size_t i = 0; i < m_points.size(); ++i) {
        cellOf[i] = quint32(CellRow(m_points[i].pos.lat) * kCols + CellCol(m_points[i].pos.lon));
        ++count[cellOf[i] + 1];
    }
    for (size_t c = 1; c < count.size(); ++c)
        count[c] += count[c - 1];
    m_cellStart = count;
    m_located.assign(m_points.size(), Located{});
    for (size_t i = 0; i < m_points.size(); ++i)
        m_located[count[cellOf[i]]++] = Located{ToUnitVector(m_points[i].pos), quint32(i), m_points[i].kind};
}

std::vector<quint32> PointIndex::candidates(nav::Position centre, double radius) const
{
    std::vector<quint32> out;
    for (const std::span<const Located> run : candidateRuns(centre, radius))
        for (const Located& l : run)
            out.push_back(l.index);
    return out;
}

std::vector<std::span<const PointIndex::Located>> PointIndex::candidateRuns(nav::Position centre, double radius) const
{
    std::vector<std::span<const Located>> out;
    if (m_points.empty())
        return out;
    const double latMin = centre.lat - radius, latMax = centre.lat + radius;
    int colFirst = 0, colLast = kCols - 1;
    bool allCols = latMax >= std::numbers::pi / 2 || latMin <= -std::numbers::pi / 2 || radius >= std::numbers::pi / 2;
    if (!allCols) {
        // The cap's longitudes: asin(sin r / cos lat0) either side.
        const double dLon = std::asin(std::min(1.0, std::sin(radius) / std::cos(centre.lat)));
        colFirst = CellCol(centre.lon - dLon);
        colLast = CellCol(centre.lon + dLon);
        if (dLon * kDeg >= 178)
            allCols = true;
    }
    const int rowFirst = CellRow(std::min(latMax, std::numbers::pi / 2));
    const int rowLast = CellRow(std::max(latMin, -std::numbers::pi / 2));
    auto addCell = [&](int row, int col) {
        const int c = row * kCols + col;
        if (m_cellStart[c + 1] > m_cellStart[c])
            out.emplace_back(m_located.data() + m_cellStart[c], m_cellStart[c + 1] - m_cellStart[c]);
    };
    for (int row = rowFirst; row <= rowLast; ++row) {
        if (allCols) {
            for (int col = 0; col < kCols; ++col)
                addCell(row, col);
        } else {
            // Across the 180th meridian the range wraps.
            for (int col = colFirst;; col = (col + 1) % kCols) {
                addCell(row, col);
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
    for (size_t i = 0; i < m_points.size(); ++i)
        if (m_points[i].id.compare(id, Qt::CaseInsensitive) == 0 && (!best || m_points[i].kind < m_points[*best].kind))
            best = i;
    return best;
}

DatabasePoints ReadDatabasePoints(const QSqlDatabase& db)
{
    DatabasePoints out;
    db::Query punkts(db, QStringLiteral("SELECT Code, ID, Type, LAT, LON, MS FROM Punkts"));
    punkts.exec();
    while (punkts.next()) {
        const auto pos = nav::ReadStoredPosition(punkts.text(QStringLiteral("LAT")), punkts.text(QStringLiteral("LON")));
        if (!pos) {
            out.unreadable << punkts.text(QStringLiteral("ID"));
            continue;
        }
        out.points.push_back(MapPoint{*pos, punkts.text(QStringLiteral("ID")), KindOfType(punkts.text(QStringLiteral("Type"))),
                                      punkts.integer(QStringLiteral("Code")), nav::ReadStoredNumber(punkts.value(QStringLiteral("MS")))});
    }
    db::Query beacons(db, QStringLiteral("SELECT Code, ID, LAT, LON, FVOR FROM RSBN"));
    beacons.exec();
    while (beacons.next()) {
        const auto pos = nav::ReadStoredPosition(beacons.text(QStringLiteral("LAT")), beacons.text(QStringLiteral("LON")));
        if (!pos) {
            out.unreadable << beacons.text(QStringLiteral("ID"));
            continue;
        }
        out.points.push_back(MapPoint{*pos, beacons.text(QStringLiteral("ID")),
                                      beacons.boolean(QStringLiteral("FVOR")) ? MapPointKind::VorDme : MapPointKind::Rsbn,
                                      beacons.integer(QStringLiteral("Code")), std::nullopt});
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
        out.runways.push_back(MapRunway{rw.text(QStringLiteral("Runway")), *t, course, std::nullopt});
    }
    // The reciprocal runway: the threshold within 8 km lying ahead (within 10
    // degrees of the course) whose own course points back.
    for (MapRunway& r : out.runways) {
        double best = 8.0;
        for (const MapRunway& o : out.runways) {
            if (&o == &r)
                continue;
            const double d = nav::GreatCircleDistance(r.threshold, o.threshold);
            if (d < 0.2 || d > best)
                continue;
            const double ahead = std::abs(std::remainder(nav::TrueCourse(r.threshold, o.threshold) - r.trueCourse, 360.0));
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
