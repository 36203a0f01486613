/*
 * Works out where an airport's correction beacon lies relative to a runway's threshold and course,
 * and keeps that result in the runway's row. An update first checks that the needed values are
 * present, then reads the rows again, parses them strictly, computes and writes; if the runway is
 * not ready or the calculation fails, it writes Nulls instead. No state is held between these
 * steps apart from the shared connection, so each one sees what the database holds at that moment.
 * The airport-wide update repeats this runway by runway.
 */
#include "nav/runwaycorrection.h"

#include "db/database.h"
#include "db/sql.h"
#include "foundation/messages.h"
#include "foundation/phrasebook.h"
#include "nav/coords.h"

#include <QVariant>

#include <cmath>
#include <optional>

namespace arvel::nav {
namespace {

// The runway's values as stored, with its airport's beacon reference.
struct RunwayRow
{
    bool ft = false;
    // QVariant keeps Null apart from a stored 0, which is a valid course or declination.
    QVariant tlat, tlon, tmCourse, tms;
    QVariant airportBeacon;  // Punkts.RSBN of the airport
};

// The LEFT JOIN still returns a runway whose airport row is missing; its AirportBeacon is then
// Null, which reads as not ready rather than as an error.
RunwayRow ReadRunway(qint64 runwayCode)
{
    db::Query q(db::Connection(),
                QStringLiteral("SELECT Runways.FT, Runways.TLat, Runways.TLon, Runways.TMCourse, Runways.TMS,"
                               " Punkts.RSBN AS AirportBeacon"
                               " FROM Runways LEFT JOIN Punkts ON Runways.AP = Punkts.Code"
                               " WHERE Runways.Code = %1")
                    .arg(runwayCode));
    q.exec();
    if (!q.next())
        throw db::SqlError(QStringLiteral("runway %1 not found").arg(runwayCode), QStringLiteral("SELECT Runways"), {});
    RunwayRow row;
    row.ft = q.boolean(QStringLiteral("FT"));
    row.tlat = q.value(QStringLiteral("TLat"));
    row.tlon = q.value(QStringLiteral("TLon"));
    row.tmCourse = q.value(QStringLiteral("TMCourse"));
    row.tms = q.value(QStringLiteral("TMS"));
    row.airportBeacon = q.value(QStringLiteral("AirportBeacon"));
    return row;
}

struct BeaconRow
{
    QVariant lat, lon, angle;
};

// The beacon's query failed; its message has been shown.
struct BeaconQueryFailed
{
};

// The beacon's row; nullopt when there is none. Shows "Error of query
// opening [RSBN]" and throws BeaconQueryFailed when the query fails.

std::optional<BeaconRow> ReadBeacon(QObject* owner, qint64 beaconCode)
{
    try {
        db::Query q(db::Connection(),
                    QStringLiteral("SELECT Code, LAT, LON, Angle FROM RSBN WHERE Code = %1").arg(beaconCode));
        q.exec();
        if (!q.next())
            return std::nullopt;
        return BeaconRow{q.value(QStringLiteral("LAT")), q.value(QStringLiteral("LON")),
                         q.value(QStringLiteral("Angle"))};
    } catch (const db::SqlError&) {
        ShowError(owner, Tr(phrase::ErrorQueryOpen) + QStringLiteral(" [RSBN]"));
        // A separate type lets callers tell a failed query, already reported, from a beacon that
        // has no row.
        throw BeaconQueryFailed{};
    }
}

// The three values bind by position, in the order of the SET list. Anything but exactly one
// changed row throws, so a runway that has vanished cannot pass for a saved result.
void WriteCorrection(qint64 runwayCode, const QVariant& izpu, const QVariant& sm, const QVariant& zm)
{
    db::Query q(db::Connection(),
                QStringLiteral("UPDATE Runways SET IZPU_P = ?, Sm_P = ?, Zm_P = ? WHERE Code = %1").arg(runwayCode));
    q.bind(izpu).bind(sm).bind(zm).exec();
    if (q.rowsAffected() != 1)
        throw db::SqlError(QStringLiteral("runway %1 not found").arg(runwayCode), QStringLiteral("UPDATE Runways"),
                           {});
}

QVariant NullNumber()
{
    return QVariant(QMetaType(QMetaType::Double));
}

// Tenths, halves to even; a negative zero becomes zero so that "-0.0" is
// never stored or shown.
double Tenths(double x)
{
    // Adding 0.0 turns -0.0 into +0.0 and leaves every other value as it is.
    return RoundTenth(x) + 0.0;
}

}  // namespace

RunwayCorrection ComputeRunwayCorrection(Position threshold, double tmCourse, double tms, Position beacon,
                                         double beaconAngle)
{
    // The sum can pass 360: a course of 350 with a declination of 15 gives 365, stored as 5.
    const double z = NormalizeAngleOnce(tmCourse + tms);
    const double d = GreatCircleDistance(beacon, threshold);
    const double beta = TrueCourse(threshold, beacon);
    // Example: with z = 90, beta = 120, beaconAngle = 0 and d = 10 km, theta is 30 degrees, so sm
    // = 8.7 and zm = 5.0, ahead of the threshold and to the right.
    const double x = beta - beaconAngle;
    // The beacon's bearing from the threshold, corrected by its angle,
    // measured from the runway's true course.
    const double theta = (x == 0.0 ? 0.0 : NormalizeAngleOnce(x - z)) * kDegToRad;
    return {z, Tenths(d * std::cos(theta)), Tenths(d * std::sin(theta))};
}

// Tests only for presence, not whether the values can be parsed, so CalculateRunwayCorrection may
// still fail after a true result.
bool RunwayCorrectionReady(QObject* owner, qint64 runwayCode)
{
    const RunwayRow runway = ReadRunway(runwayCode);
    if (!runway.ft || runway.tlat.isNull() || runway.tlon.isNull() || runway.tmCourse.isNull() || runway.tms.isNull())
        return false;
    // Must come before toLongLong, which would turn a Null into beacon code 0.
    if (runway.airportBeacon.isNull())
        return false;
    try {
        const std::optional<BeaconRow> beacon = ReadBeacon(owner, runway.airportBeacon.toLongLong());
        // Angle is not required here because the calculation takes a Null one as 0.
        return beacon && !beacon->lat.isNull() && !beacon->lon.isNull();
    } catch (const BeaconQueryFailed&) {
        return false;
    }
}

bool CalculateRunwayCorrection(QObject* owner, qint64 runwayCode, qint64 beaconCode)
{
    const RunwayRow runway = ReadRunway(runwayCode);
    std::optional<BeaconRow> beacon;
    try {
        beacon = ReadBeacon(owner, beaconCode);
    } catch (const BeaconQueryFailed&) {
        return false;
    }
    if (!beacon)
        return false;

    const std::optional<Position> threshold = ReadStoredPosition(runway.tlat.toString(), runway.tlon.toString());
    const std::optional<double> tmCourse = ReadStoredAngle(runway.tmCourse);
    const std::optional<double> tms = ReadStoredAngle(runway.tms);
    const std::optional<Position> beaconPosition = ReadStoredPosition(beacon->lat.toString(), beacon->lon.toString());
    // Only a Null Angle becomes 0; one that is present but unreadable leaves the optional empty
    // and ends the calculation below.
    const std::optional<double> angle = beacon->angle.isNull() ? 0.0 : ReadStoredAngle(beacon->angle);
    if (!threshold || !tmCourse || !tms || !beaconPosition || !angle)
        return false;

    const RunwayCorrection c = ComputeRunwayCorrection(*threshold, *tmCourse, *tms, *beaconPosition, *angle);
    // Reached only once every input has parsed, so the earlier returns leave the row as it was.
    WriteCorrection(runwayCode, c.izpu, c.sm, c.zm);
    return true;
}

RunwayCorrectionOutcome UpdateRunwayCorrection(QObject* owner, qint64 runwayCode)
{
    if (RunwayCorrectionReady(owner, runwayCode)) {
        // Not Null here, since the readiness check has just required it.
        const qint64 beacon = ReadRunway(runwayCode).airportBeacon.toLongLong();
        if (CalculateRunwayCorrection(owner, runwayCode, beacon))
            return RunwayCorrectionOutcome::Calculated;
        // The values in the row belong to the runway's previous threshold or
        // beacon; kept, the flight log would print them as if current.
        WriteCorrection(runwayCode, NullNumber(), NullNumber(), NullNumber());
        ShowError(owner, Tr(phrase::ErrorOfCalculating) + QStringLiteral(": Sm, Zm"));
        return RunwayCorrectionOutcome::Failed;
    }
    // Also reached when the beacon query failed during the readiness check; its message has been
    // shown by then.
    WriteCorrection(runwayCode, NullNumber(), NullNumber(), NullNumber());
    return RunwayCorrectionOutcome::Cleared;
}

int UpdateAirportRunwayCorrections(QObject* owner, qint64 airportCode)
{
    // The codes are collected first and the query closed by its scope, so no SELECT on Runways is
    // still open while the loop updates that table.
    QList<qint64> runways;
    {
        db::Query q(db::Connection(),
                    QStringLiteral("SELECT Code FROM Runways WHERE AP = %1 ORDER BY Code").arg(airportCode));
        q.exec();
        while (q.next())
            runways << q.value(0).toLongLong();
    }
    int calculated = 0;
    for (qint64 runway : runways) {
        // Cleared and Failed runways are not counted, but a db::SqlError leaves the loop and the
        // remaining runways are not visited.
        if (UpdateRunwayCorrection(owner, runway) == RunwayCorrectionOutcome::Calculated)
            ++calculated;
    }
    return calculated;
}

}  // namespace arvel::nav
