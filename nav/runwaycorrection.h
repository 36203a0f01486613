#pragma once

#include "nav/sphere.h"

#include <QtGlobal>

class QObject;

// The runway beacon correction: for a runway whose threshold is known, its
// true course and the position of the airport's correction beacon in the
// runway's own frame, stored in IZPU_P, Sm_P and Zm_P of its Runways row and
// printed in the flight log's runway tables.
//
// Both the runway editor (after a runway is saved) and the airport window
// (after the beacon is chosen or removed, for every runway) apply
// UpdateRunwayCorrection. The functions work through the program's connection
// (db::Connection()) and never open a transaction of their own: the caller
// runs them inside the transaction that saves the runway or the airport's
// beacon, so that the values and what they were computed from are stored
// together or not at all. A statement that cannot write throws db::SqlError;
// the caller rolls back and reports. Messages go through foundation/messages.h,
// owned by `owner`.
namespace arvel::nav {

// Values written into the runway row.
struct RunwayCorrection
{
    double izpu = 0;  // runway true course, degrees 0..360, unrounded
    double sm = 0;    // beacon along the course from the threshold, km, tenths (halves to even)
    double zm = 0;    // beacon across the course, positive to the right, km, tenths
};

// Z = NormalizeAngleOnce(tmCourse + tms); D = GreatCircleDistance(beacon,
// threshold); beta = TrueCourse(threshold, beacon); x = beta - beaconAngle;
// theta = 0 when x is exactly 0, else NormalizeAngleOnce(x - Z);
// sm = D cos theta, zm = D sin theta, each rounded to tenths, halves to even.
// Courses, declinations and the angle in degrees.
RunwayCorrection ComputeRunwayCorrection(Position threshold, double tmCourse, double tms, Position beacon,
                                         double beaconAngle);

// True when runway `runwayCode` and its airport's beacon have every value the
// calculation needs: FT true; TLat, TLon, TMCourse and TMS not Null; the
// airport's Punkts.RSBN not Null (otherwise false at once, no beacon query
// runs); the beacon's row found with LAT and LON not Null. When the beacon
// cannot be read: "Error of query opening [RSBN]", false. Throws db::SqlError
// when the runway itself cannot be read.
bool RunwayCorrectionReady(QObject* owner, qint64 runwayCode);

// Computes the correction of runway `runwayCode` against beacon `beaconCode`
// (a Null Angle counts as 0) and writes IZPU_P, Sm_P and Zm_P. False, the row
// untouched, when the beacon's row is missing, when it cannot be read ("Error
// of query opening [RSBN]") or when a stored value of the runway or the beacon
// cannot be read as strictly as the route calculation reads it. Throws
// db::SqlError when the row cannot be written.
bool CalculateRunwayCorrection(QObject* owner, qint64 runwayCode, qint64 beaconCode);

enum class RunwayCorrectionOutcome {
    Calculated,  // IZPU_P, Sm_P, Zm_P written
    Cleared,     // the runway is not ready: the three set to Null
    Failed,      // "Error of calculating: Sm, Zm" shown; the three set to Null, never left stale
};

// The rule of both callers: CalculateRunwayCorrection with the airport's
// beacon when the runway is ready, else IZPU_P, Sm_P and Zm_P set to Null.
// Throws db::SqlError when a statement cannot write.
RunwayCorrectionOutcome UpdateRunwayCorrection(QObject* owner, qint64 runwayCode);

// UpdateRunwayCorrection for every runway of airport `airportCode` in Runways
// order (Code); a failed calculation is reported and the next runway follows.
// Returns how many were calculated. Throws db::SqlError as above.
int UpdateAirportRunwayCorrections(QObject* owner, qint64 airportCode);

}  // namespace arvel::nav
