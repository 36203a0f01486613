#pragma once

#include "nav/routereport.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The simulator's flight plan file (*.pln): INI text whose section
// [flightplan] holds the route.
//
//   [flightplan]
//   title=UUEE to ULLI
//   description=UUEE, ULLI
//   type=VFR
//   routetype=1
//   cruising_altitude=31001                       feet
//   departure_id=UUEE, N55* 58.23', E37* 24.93', +000622.00
//   destination_id=ULLI, N59* 48.02', E30* 15.75', +000078.00
//   waypoint.0=UUEE, A, N55* 58.23', E37* 24.93', +000622.00,      short form
//   waypoint.1=UU, KL, , KL, N, N56* 17.33', E37* 45.50', +000000.00,   long form
//
// A waypoint value is ID, type letter (A airport, N NDB, V VOR, anything else
// an intersection), latitude, longitude ("N55* 58.23'": hemisphere, degrees,
// "*", minutes with two decimals, "'") and elevation in feet ("+000630.00"),
// each followed by ", "; the long form the simulator's own planner writes puts
// three more fields (region, ID, airway) in front.
namespace arvel::exchange {

struct FlightPlanWaypoint
{
    QString id;
    QString type;       // Punkts.Type: "Airport", "NDB", "VOR" or "Intersection"
    QString lat;        // stored form "N55*58.23"
    QString lon;        // stored form "E037*24.93"
    double elevation = 0;  // feet
};

struct FlightPlan
{
    int cruisingAltitude = 0;  // feet; 0 when missing or not a whole number
    QString departureId;       // the whole departure_id entry, "" when missing
    QString destinationId;
    std::vector<FlightPlanWaypoint> waypoints;  // waypoint.0 first
    // Identifiers longer than a stored ID (kPlanIdLength), as the file gives
    // them; the waypoints hold their first kPlanIdLength characters.
    QStringList shortenedIds;
};

// The length of Punkts.ID and of the route's airport IDs (AP_V, AP_P).
inline constexpr int kPlanIdLength = 10;

// Why a file was refused. Unreadable: the file cannot be read or holds no
// waypoint entry ("Error of reading the file"). WrongFormat: anything else
// ("Wrong format of the file"): no [flightplan] section, only waypoint.0, a
// waypoint.K missing between 0 and the last index, an entry with fewer than
// five fields, an empty type, a coordinate or elevation that cannot be read,
// a control character (NUL, CR, LF, TAB...) in an identifier or in the
// departure or destination entry, which are stored and written out again.
enum class FlightPlanProblem { None, Unreadable, WrongFormat };

struct FlightPlanReading
{
    FlightPlan plan;                                      // valid when problem is None
    FlightPlanProblem problem = FlightPlanProblem::None;
    QString where;  // the key of the refused entry ("waypoint.3"), when one is to blame
};

// Reads a flight plan from the bytes of a file. Section and key names match
// without regard to case; a UTF-8 BOM is skipped; CR LF, LF and CR all end
// lines; the text is UTF-8 when the bytes are valid UTF-8, else Windows-1251.
// Entries may stand in any order and the section may be followed by others or
// by blank lines: the last waypoint is the highest index among the
// "waypoint.K" keys of [flightplan]. Short or long form is decided for each
// entry by where its latitude stands. Never throws; any input is safe.
FlightPlanReading ReadFlightPlan(const QByteArray& bytes);

// The type letter of a Punkts.Type ("I" for an empty type) and back.
QString WaypointTypeLetter(const QString& type);
QString WaypointTypeName(const QString& letter);

// A stored coordinate in flight-plan form: "N57*20.00" -> "N57* 20.00'",
// "E061*55.00" -> "E61* 55.00'" (one leading zero of the longitude dropped).
QString FlightPlanLatitude(const QString& stored);
QString FlightPlanLongitude(const QString& stored);

// The flight plan of a route: title, description, type VFR, routetype 1,
// cruising_altitude = FL (metres; Null counts as 0) in feet rounded halves to
// even, the stored departure and destination entries, and one short-form
// waypoint per route point in order. Every line ends with CR LF; the text is
// encoded by SimulatorText.
QByteArray WriteFlightPlan(const nav::RouteReport& route);

// Reads route `routeCode` for a flight plan and writes the plan as it reads
// (nav::ReadRoutePoints, no point kept): `route` receives the route's
// row and `points` their number; the result is what WriteFlightPlan makes of
// the route read whole (nothing when there are no points). Throws as
// nav::ReadRoutePoints.
QByteArray ReadFlightPlanBytes(const QSqlDatabase& db, qint64 routeCode, std::optional<nav::RouteReport>& route,
                               qint64& points);

// The file name the save dialog proposes: "AAAA to BBBB (by Arvel).PLN",
// made safe as a file name (SafeFileName).
QString ProposedFlightPlanName(const QString& apV, const QString& apP);

// The chosen name with ".PLN" appended unless it contains ".pln", ".PLN" or
// ".Pln" anywhere ("route" -> "route.PLN", "route.pLn" -> "route.pLn.PLN").
QString WithFlightPlanExtension(const QString& fileName);

}  // namespace arvel::exchange
