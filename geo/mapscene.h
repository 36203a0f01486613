#pragma once

#include "geo/projection.h"
#include "nav/sphere.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>
#include <span>
#include <vector>

// What a map shows, as plain values read from the database: the points and
// beacons of the whole database (with a grid index for culling), a route with
// its legs' correction beacons, an airport with its runways and MO points.
// Positions are read strictly (nav::ReadStoredPosition); a row whose
// coordinates cannot be read is left out and named, never put at 0,0.
namespace arvel::geo {

enum class MapPointKind : quint8 { Airport, Ndb, Vor, Intersection, VorDme, Rsbn, MOPoint };

struct MapPoint
{
    nav::Position pos;
    QString id;
    MapPointKind kind = MapPointKind::Intersection;
    qint64 code = 0;                  // Punkts.Code, RSBN.Code or GOPunkts.Code
    std::optional<double> declination;  // degrees, east positive (Punkts.MS)
};

// The points of the whole database in cells of a fixed size, so that a view
// looks only at the cells its cap of the sphere touches.
class PointIndex
{
public:
    void assign(std::vector<MapPoint> points);
    const std::vector<MapPoint>& points() const { return m_points; }
    bool empty() const { return m_points.empty(); }

    // What a repaint needs of a point, kept together in cell order so that a
    // frame over tens of thousands of points reads memory straight through.
    struct Located
    {
        UnitVector vec;
        quint32 index;  // into points()
        MapPointKind kind;
    };

    // The runs of points in the cells that the cap of `radius` radians round
    // `centre` touches (a superset of the points within the cap).
    std::vector<std::span<const Located>> candidateRuns(nav::Position centre, double radius) const;
    // The same as point indexes.
    std::vector<quint32> candidates(nav::Position centre, double radius) const;

    // The first point whose ID equals `id` (case ignored), by kind order
    // airports first; nullopt when none.
    std::optional<size_t> findId(const QString& id) const;

private:
    static constexpr int kCellDeg = 2;
    static constexpr int kCols = 360 / kCellDeg, kRows = 180 / kCellDeg;
    std::vector<MapPoint> m_points;
    std::vector<quint32> m_cellStart;  // kRows * kCols + 1 offsets into m_located
    std::vector<Located> m_located;
};

struct DatabasePoints
{
    std::vector<MapPoint> points;
    QStringList unreadable;  // IDs of the rows left out
};

// Punkts (airports, NDB, VOR, intersections) and RSBN (VOR-DME, RSBN).
// Throws db::SqlError.
DatabasePoints ReadDatabasePoints(const QSqlDatabase& db);

struct MapBeacon
{
    nav::Position pos;
    QString id;
    double rangeKm = 0;
    bool vorDme = true;
};

struct MapRoutePoint
{
    QString id;
    std::optional<nav::Position> pos;  // empty: the coordinates cannot be read
    std::optional<MapBeacon> beacon;   // the correction beacon of the leg starting here
};

struct MapRoute
{
    std::vector<MapRoutePoint> points;  // in Number order
    // The points left out, by ID, for the map's corner.
    QStringList unreadable() const;
};

// The route's points in order with their legs' beacons. Throws db::SqlError.
MapRoute ReadMapRoute(const QSqlDatabase& db, qint64 routeCode);

struct MapRunway
{
    QString name;
    nav::Position threshold;
    double trueCourse = 0;  // degrees
    // The opposite threshold when the database holds it (the reciprocal
    // runway of the same airport); else the runway is drawn a fixed short
    // length from its threshold.
    std::optional<nav::Position> end;
};

struct MapAirport
{
    MapPoint airport;
    std::vector<MapRunway> runways;
    std::optional<MapBeacon> beacon;
    std::vector<MapPoint> moPoints;
    QStringList unreadable;
};

// Airport `punktCode` with its runways (those with thresholds), its
// correction beacon and its MO points; nullopt when there is no such point.
// Throws db::SqlError.
std::optional<MapAirport> ReadMapAirport(const QSqlDatabase& db, qint64 punktCode);

}  // namespace arvel::geo
