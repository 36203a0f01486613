#pragma once

#include "exchange/exportfile.h"

#include <QSqlDatabase>
#include <QString>

class QObject;

// Flight plan export: a calculated route written as a *.pln file.
namespace arvel::exchange {

// Writes route `routeCode` of `db` to `fileName` (WriteFlightPlan), replacing
// the file when it exists; the name is taken as it stands (the caller has
// applied WithFlightPlanExtension and asked about replacing). Shows its
// refusals and failures itself, owner `owner`:
//   - the route cannot be read, is missing or has no points: "Error of query opening [Routes]";
//   - the route is not calculated: "Route no calculate";
//   - the file cannot be written: "Error of saving to file [path]" and the
//     reason; an existing file stays as it was.
ExportResult ExportFlightPlan(const QSqlDatabase& db, qint64 routeCode, const QString& fileName, QObject* owner = nullptr);

// The same as an XML flight plan (WriteXmlFlightPlan), for the simulators
// after FS2004 and the planners for them.
ExportResult ExportXmlFlightPlan(const QSqlDatabase& db, qint64 routeCode, const QString& fileName,
                                 QObject* owner = nullptr);

}  // namespace arvel::exchange
