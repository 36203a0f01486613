/*
 * Holds the SQL that creates routes and edits their points. A route's points are numbered from 1,
 * and callers keep the numbers consecutive by pairing ShiftRoutePoints with an insert or a delete.
 * Integer keys are formatted into the statements, while texts are bound. Nothing is caught here,
 * so an error reaches the calling window.
 */
#include "routes/routedata.h"

#include "db/sql.h"
#include "nav/coords.h"

namespace arvel::routes {

// Longitude "E061*55.00" first becomes "E061* 55.00", then "E61* 55.00"; latitude keeps its
// digits. A Null elevation converts to 0.
QString FlightPlanAirportText(const Airport& airport)
{
    const QString lat = nav::SpaceAfterDegreeMark(airport.lat);
    const QString lon = nav::DropLongitudeLeadingZero(nav::SpaceAfterDegreeMark(airport.lon));
    const QString sep = QStringLiteral(", ");
    return airport.id + sep + lat + u'\'' + sep + lon + u'\'' + sep + nav::SignedElevationText(airport.h.toDouble());
}

NewRoute NewRouteBetween(const Airport& departure, const Airport& destination)
{
    return {departure.name + QStringLiteral(" - ") + destination.name, departure.id, destination.id,
            FlightPlanAirportText(departure), FlightPlanAirportText(destination)};
}

qint64 InsertRoute(const QSqlDatabase& db, const NewRoute& route)
{
    db::Transaction t(db);
    // FCalc starts FALSE because a new route has no calculated legs yet.
    db::Query q(db, QStringLiteral("INSERT INTO Routes (Name, AP_V, AP_P, Dep_ID, Dest_ID, FCalc) "
                                   "VALUES (?, ?, ?, ?, ?, FALSE)"));
    q.bind(route.name).bind(route.apV).bind(route.apP).bind(route.depID).bind(route.destID).exec();
    // The key is read from the query that made the insert, before the transaction is committed.
    const qint64 code = q.lastInsertId();
    t.commit();
    return code;
}

void InsertRouteEnds(const QSqlDatabase& db, qint64 route, qint64 departurePunkt, qint64 destinationPunkt)
{
    // One transaction covers both rows, so that a route is not stored with its departure alone.
    db::Transaction t(db);
    const QString sql = QStringLiteral("INSERT INTO Points (Route, Number, Punkt) VALUES (%1, %2, %3)");
    db::Exec(db, sql.arg(route).arg(1).arg(departurePunkt));
    db::Exec(db, sql.arg(route).arg(2).arg(destinationPunkt));
    t.commit();
}

// The LEFT JOIN keeps points that have no beacon, with Null in RSBN_ID and RSBN_Name. The grid and
// the editor look columns up by these names.
QString RoutePointsSql(qint64 route)
{
    return QStringLiteral(
               "SELECT Points.Number, Points.Code, Points.Punkt, Punkts.ID, Punkts.Name, Punkts.FHMS, "
               "Punkts.Type, Punkts.LAT, Punkts.LON, Points.MPU, Points.S, Points.RSBN, "
               "RSBN.ID AS RSBN_ID, RSBN.Name AS RSBN_Name, Points.Dm "
               "FROM (Points INNER JOIN Punkts ON Points.Punkt = Punkts.Code) "
               "LEFT JOIN RSBN ON Points.RSBN = RSBN.Code "
               "WHERE Points.Route = %1 ORDER BY Points.Number")
        .arg(route);
}

// The point at `number` itself stays. With points 1, 2, 3, number 1 and delta +1, the result is 1,
// 3, 4, which frees number 2. The brackets let a negative delta read as "Number + (-1)".
void ShiftRoutePoints(const QSqlDatabase& db, qint64 route, qint64 number, int delta)
{
    db::Exec(db, QStringLiteral("UPDATE Points SET Number = Number + (%1) WHERE Route = %2 AND Number > %3")
                     .arg(delta)
                     .arg(route)
                     .arg(number));
}

qint64 InsertRoutePoint(const QSqlDatabase& db, qint64 route, qint64 number, qint64 punkt)
{
    db::Transaction t(db);
    db::Query q(db, QStringLiteral("INSERT INTO Points (Route, Number, Punkt) VALUES (%1, %2, %3)")
                        .arg(route)
                        .arg(number)
                        .arg(punkt));
    q.exec();
    const qint64 code = q.lastInsertId();
    t.commit();
    return code;
}

void ReplaceRoutePoint(const QSqlDatabase& db, qint64 pointCode, qint64 punkt)
{
    db::Exec(db, QStringLiteral("UPDATE Points SET Punkt = %1, MPU = NULL, S = NULL, RSBN = NULL, Dm = NULL "
                                "WHERE Code = %2")
                     .arg(punkt)
                     .arg(pointCode));
}

void DeleteRoutePoint(const QSqlDatabase& db, qint64 pointCode)
{
    db::Exec(db, QStringLiteral("DELETE FROM Points WHERE Code = %1").arg(pointCode));
}

void SetRoutePointBeacon(const QSqlDatabase& db, qint64 pointCode, std::optional<qint64> rsbn)
{
    // The value is either digits or the keyword NULL, so it can stand in the statement unquoted.
    const QString value = rsbn ? QString::number(*rsbn) : QStringLiteral("NULL");
    db::Exec(db, QStringLiteral("UPDATE Points SET RSBN = %1 WHERE Code = %2").arg(value).arg(pointCode));
}

void DeleteRoutePoints(const QSqlDatabase& db, qint64 route)
{
    db::Exec(db, QStringLiteral("DELETE FROM Points WHERE Route = %1").arg(route));
}

void DeleteRouteRow(const QSqlDatabase& db, qint64 route)
{
    db::Exec(db, QStringLiteral("DELETE FROM Routes WHERE Code = %1").arg(route));
}

void SaveRouteHeader(const QSqlDatabase& db, qint64 route, const QString& name, const QString& apV,
                     std::optional<qint64> flightLevel)
{
    // The key is formatted in and the three values are bound in the order of the question marks.
    // An absent level is bound as a typed Null, not as 0.
    db::Exec(db, QStringLiteral("UPDATE Routes SET Name = ?, AP_V = ?, FL = ? WHERE Code = %1").arg(route),
             {name, apV, flightLevel ? QVariant(*flightLevel) : QVariant(QMetaType(QMetaType::LongLong))});
}

}  // namespace arvel::routes
