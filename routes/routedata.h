#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <optional>

// The statements of route creation and of the route editor. Every text a user
// typed or a file supplied is a bound parameter; keys stand in the SQL. Each
// function throws db::SqlError; the windows report it in their own words.
namespace arvel::routes {

// An airport as route creation reads it from Punkts.
struct Airport
{
    qint64 code = 0;
    QString id;
    QString name;
    QString lat;  // stored form "N57*20.00"
    QString lon;  // stored form "E061*55.00"
    QVariant h;   // elevation, feet; Null reads as 0
};

// The airport as a flight-plan entry, as Routes.Dep_ID / Dest_ID hold it:
// ID, ", ", latitude with a blank after "*" and "'", ", ", longitude likewise
// with one leading zero of the degrees dropped and "'", ", ", signed elevation:
//   "UUEE, N55* 58.40', E37* 24.90', +000627.00"
QString FlightPlanAirportText(const Airport& airport);

// The Routes row route creation writes (FCalc FALSE; S, Vilka and FL Null).
struct NewRoute
{
    QString name;    // "departure name - destination name"
    QString apV;     // departure ID
    QString apP;     // destination ID
    QString depID;   // FlightPlanAirportText(departure)
    QString destID;  // FlightPlanAirportText(destination)
};
NewRoute NewRouteBetween(const Airport& departure, const Airport& destination);

// Inserts the route row in a transaction of its own and returns its Code.
qint64 InsertRoute(const QSqlDatabase& db, const NewRoute& route);
// Inserts the route's points 1 (departure) and 2 (destination) in one transaction.
void InsertRouteEnds(const QSqlDatabase& db, qint64 route, qint64 departurePunkt, qint64 destinationPunkt);

// The route editor's point list: Number, Code, Punkt, ID, Name, FHMS, Type,
// LAT, LON (of Punkts), MPU, S, RSBN, RSBN_ID, RSBN_Name, Dm, in Number order.
// Route points whose Punkts row is missing are left out.
QString RoutePointsSql(qint64 route);

// Adds `delta` to Number of every point of the route numbered above `number`.
void ShiftRoutePoints(const QSqlDatabase& db, qint64 route, qint64 number, int delta);
// Inserts a route point in a transaction of its own; returns its Code.
qint64 InsertRoutePoint(const QSqlDatabase& db, qint64 route, qint64 number, qint64 punkt);
// Puts point `punkt` on route point `pointCode`, clearing the leg's MPU, S,
// RSBN and Dm (they belonged to the old point).
void ReplaceRoutePoint(const QSqlDatabase& db, qint64 pointCode, qint64 punkt);
void DeleteRoutePoint(const QSqlDatabase& db, qint64 pointCode);
// Sets or (nullopt) clears the correction beacon of a route point. The leg's
// beacon values stay until the next calculation.
void SetRoutePointBeacon(const QSqlDatabase& db, qint64 pointCode, std::optional<qint64> rsbn);

void DeleteRoutePoints(const QSqlDatabase& db, qint64 route);
void DeleteRouteRow(const QSqlDatabase& db, qint64 route);

// What the route editor's header writes back: name, departure ID and the
// flight level in metres (nullopt: Null).
void SaveRouteHeader(const QSqlDatabase& db, qint64 route, const QString& name, const QString& apV,
                     std::optional<qint64> flightLevel);

}  // namespace arvel::routes
