#pragma once

#include "nav/turnanticipation.h"

#include <QString>
#include <QtGlobal>

#include <functional>

class QObject;

// The route calculation: every leg value the crew sets into the navigation
// computer or reads from the flight log, written into the route's Points rows,
// then the route's total distance, fork and calculated flag into its Routes row.
//
// Units: tracks and corrections in degrees (0..360 for tracks, 360 kept apart
// from 0), distances in km. Every stored value is rounded once, to tenths with
// halves to even (RoundTenth), when it is written; the arithmetic before that
// is unrounded. A leg's length is stored negated.
//
// All work goes through the program's connection (db::Connection()); messages
// go through foundation/messages.h, captioned with the application title.
namespace arvel::nav {

struct RouteCalculationContext
{
    // Owns the completion message (the route editor).
    QObject* owner = nullptr;
    // Owns the error messages (the main window); null: `owner`.
    QObject* errorOwner = nullptr;
    // Progress: the maximum N - 1 once the route has been read, then the
    // position k after leg k has been written (the commit follows the last
    // leg). Either may be empty.
    std::function<void(int maximum)> setMaximum;
    std::function<void(int position)> setPosition;
};

// Calculates route `routeCode` and shows the completion message
// ("Calculation is complete", a blank line, the distance and the fork).
// Returns true only when every value was written and the message shown.
//
// The whole calculation is one transaction: every leg row (with its turn
// anticipation, LUR), the last point's row and the route's S, Vilka and
// FCalc = TRUE are committed together or not at all. Every stored value is
// checked before the first write (the legs are computed as they are
// written), so any failure (and a kill at any moment) leaves the route's rows
// and its FCalc exactly as they were.

// The route values are written by an UPDATE keyed on Routes.Code: a window
// showing the route list re-queries it afterwards.
//
// Failures (each shown as an error message, result false):
//   - the reading query fails: "Error of query opening [QPoints]";
//   - fewer than two route points (also no points, or no such route):
//     "Route must contain not less two points!", nothing written;
//   - a stored value read as strictly as a typed one fails: a point or beacon
//     position outside the stored form or its limits, a declination or beacon
//     angle that is not a finite number within +-360 (ReadStoredNumber), a
//     point without a declination (Punkts.MS Null) or a route point whose
//     Punkts row is missing: a text naming the point or beacon;
//   - a leg's UPDATE cannot be prepared: "Error of table opening [Points]";
//   - a row cannot be saved: "Error of saving record [Points]" / "[Routes]";
//   - a route point deleted while the calculation runs: a text naming it.
// A Points.RSBN that is Null, 0 or names a deleted beacon means no beacon: the
// leg's Sm, Zm, UKm, Am and Dm become Null. A beacon's Null Angle counts as 0.
bool CalculateRoute(qint64 routeCode, const RouteCalculationContext& context = {});

// The completion message for a total distance r(T) and a fork r(F):
// "Calculation is complete\r\n\r\nDistance = 619.9 km.\r\nFork = -4.1 deg."
// in the current language, numbers in the locale's shortest form.
QString CalculationCompleteText(double roundedDistanceKm, double roundedForkDeg);

// TurnAnticipation: nav/turnanticipation.h.

// The database half of marking a route not calculated: Routes.FCalc = FALSE
// for route `routeCode` (a plain update, no transaction). The route editor
// changes its meter itself. On failure shows "Error of saving record [Routes]"
// owned by `owner` and returns false.
bool SetRouteNotCalculated(qint64 routeCode, QObject* owner = nullptr);

// After a point's position or declination changed: FCalc = FALSE, in one
// statement, for every route that contains point `punktCode` (Punkts.Code),
// however often it passes through it. Other routes keep their flag. On
// failure shows "Error of saving record [Routes]" owned by `owner` and returns
// false.
bool MarkRoutesThroughPointNotCalculated(qint64 punktCode, QObject* owner = nullptr);

}  // namespace arvel::nav
