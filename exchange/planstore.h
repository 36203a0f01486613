#pragma once

#include "exchange/flightplan.h"
#include "nav/sphere.h"

#include <QSqlDatabase>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QObject;

// Storing a plan read from any format as a new route: its points matched to
// the database, the missing ones created, all in one transaction.
namespace arvel::exchange {

// A plan point is the stored point of its type with its ID within this
// distance of the plan's position; farther away it is another point.
inline constexpr double kMatchRadiusKm = 5.0;

// A stored ID holds at most this many characters; a longer name gets a short ID.
inline constexpr int kMaxPointIdLength = 10;

struct ImportedRoute
{
    qint64 routeCode = 0;
    int waypoints = 0;  // route points written, one per waypoint of the plan
    int newPoints = 0;  // Punkts rows the database did not hold yet
    int matched = 0;    // route points on a point found in the database (waypoints - newPoints)
    QStringList shortIds;  // "Frankfurt/Main → FRANKFURTM", one per name replaced
    QStringList warnings;  // choices the user should check (several candidates)
};

// The summary for the user: matched and new points, the short IDs made, the warnings.
QStringList ImportSummaryLines(const ImportedRoute& imported);

// A stored point as the matching reads it.
struct StoredPoint
{
    qint64 code = 0;
    QString id;
    QString type;
    QString lat;  // stored texts
    QString lon;
    std::optional<nav::Position> position;  // nullopt for a damaged stored text
    double elevation = 0;                   // feet; 0 for Null
};

// The stored points with an ID (any case), of one type or, with an empty
// type, of any type; prepared once for a whole plan. Throws db::SqlError.
class PointFinder
{
public:
    explicit PointFinder(const QSqlDatabase& db);
    ~PointFinder();
    std::vector<StoredPoint> withId(const QString& id, const QString& type = {});

private:
    struct Queries;
    std::unique_ptr<Queries> m_q;
};

// The point of `points` nearest to `from` within `maxKm`; null when none is.
const StoredPoint* NearestPoint(const std::vector<StoredPoint>& points, nav::Position from,
                                double maxKm = 1e9);

// Writes `plan` as a new, not calculated route named `routeName`:
//   - Routes: Name, FL = cruisingAltitude (feet -> whole metres, halves to even),
//     AP_V / AP_P the first comma fields of departureId / destinationId, those
//     entries whole in Dep_ID / Dest_ID, FCalc FALSE;
//   - per waypoint, in order, a Points row on the stored point of the same
//     type whose ID matches and which lies within kMatchRadiusKm of the
//     waypoint's position, the nearest of several; none: a new Punkts row
//     (declination from the table at `magDecTable`, nav::ProgramMagDecTablePath, elevation from
//     the plan). A waypoint without position (empty lat and lon) is the
//     stored point of its ID and type, the nearest to the previous point
//     when there are several (a warning says so); none is an error;
//   - a waypoint ID longer than kMaxPointIdLength, or empty, is replaced by
//     a short ID (PositionId for positions and nameless points, else the
//     name's letters and digits), distinct within the route from every other
//     point's ID.
// All or nothing: on any failure the message is shown (owner `owner`),
// nothing is stored and the result is nullopt.
std::optional<ImportedRoute> StorePlan(const QSqlDatabase& db, const FlightPlan& plan, const QString& routeName,
                                       const QString& magDecTable, QObject* owner);

// The flight-plan airport entry of a point: "UUEE, N55* 58.40', E37* 24.90', +000630.00".
QString AirportEntry(const FlightPlanWaypoint& w);

}  // namespace arvel::exchange
