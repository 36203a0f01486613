#pragma once

#include "exchange/planstore.h"

#include <QSqlDatabase>
#include <QString>

#include <optional>

class QObject;

// Flight plan import: one *.pln file becomes a new, not calculated route.
namespace arvel::exchange {


// Imports `fileName` into `db`: a Routes row named after the file (without
// folder and extension, apostrophes turned into backquotes), FL from
// cruising_altitude (feet -> whole metres, halves to even), AP_V / AP_P the
// IDs of departure_id / destination_id and those entries whole in Dep_ID /
// Dest_ID, FCalc FALSE; a Points row per waypoint in file order; a Punkts row
// for each waypoint the database lacks, its declination MS from the
// declination table at `magDecTable` (nav::ProgramMagDecTablePath) and its
// elevation H from the file.
//
// A waypoint is the stored point with the same ID (any case) and type within
// kMatchRadiusKm of the file's position, the nearest of several (StorePlan):
// importing a plan again adds no point, and an ID shared by airports of
// several countries takes the one the plan means. A waypoint at 0 N 0 E has
// no usable position: it is the stored point of
// its ID and type, and the summary warns when there were several.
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

// The same on the file's bytes, already read; `fileName` names the route and the messages.
std::optional<ImportedRoute> ImportFlightPlanBytes(const QSqlDatabase& db, const QByteArray& bytes,
                                                   const QString& fileName, const QString& magDecTable,
                                                   QObject* owner = nullptr);

// The bytes of a plan file, or nullopt after "Error of reading the file NAME".
std::optional<QByteArray> ReadPlanFile(const QString& fileName, QObject* owner = nullptr);

// The route name of a flight plan file: the file name without its folder and
// without the text from its last "." on, apostrophes turned into backquotes.
QString RouteNameOfFile(const QString& fileName);

}  // namespace arvel::exchange
