#pragma once

#include <QSqlDatabase>
#include <QString>

#include <optional>

class QObject;

// Flight plan import: one *.pln file becomes a new, not calculated route.
namespace arvel::exchange {

struct ImportedRoute
{
    qint64 routeCode = 0;
    int waypoints = 0;  // route points written, one per waypoint of the file
    int newPoints = 0;  // Punkts rows the database did not hold yet
    // For the user when not empty: the identifiers longer than a stored ID,
    // stored by their first 10 characters (PlanIdsShortened and the list).
    QString note;
};

// Imports `fileName` into `db`: a Routes row named after the file (without
// folder and extension, apostrophes turned into backquotes), FL from
// cruising_altitude (feet -> whole metres, halves to even), AP_V / AP_P the
// IDs of departure_id / destination_id and those entries whole in Dep_ID /
// Dest_ID, FCalc FALSE; a Points row per waypoint in file order; a Punkts row
// for each waypoint the database lacks, its declination MS from the
// declination table at `magDecTable` (nav::ProgramMagDecTablePath) and its
// elevation H from the file.
//
// An identifier longer than 10 characters (a waypoint's, or the departure's
// or destination's in AP_V / AP_P) is stored by its first 10; the result's
// note names them.
//
// A waypoint is the stored point with the same ID (any case) and type and,
// unless it is an airport, the same position: importing a plan again adds no
// point. Among several such points the oldest is taken.
//
// All or nothing: the whole file is read and checked first, then the route,
// the new points and the route points are written in one transaction. On any
// failure nothing is stored, the message is shown (owner `owner`) and the
// result is nullopt:
//   - the file cannot be read, or holds no waypoint: "Error of reading the file NAME";
//   - any other fault of the file (ReadFlightPlan): "Wrong format of the file NAME";
//   - a new point is needed and the declination table is missing or damaged:
//     ImportMagDecNotRead with the table's path;
//   - a row cannot be written: "Error of saving record [Routes|Punkts|Points]".
std::optional<ImportedRoute> ImportFlightPlan(const QSqlDatabase& db, const QString& fileName, const QString& magDecTable,
                                              QObject* owner = nullptr);

// The route name of a flight plan file: the file name without its folder and
// without the text from its last "." on, apostrophes turned into backquotes.
QString RouteNameOfFile(const QString& fileName);

}  // namespace arvel::exchange
