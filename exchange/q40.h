#pragma once

#include "exchange/exportfile.h"
#include "nav/routereport.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>

class QObject;

// The Q-40 gauge's configuration file, Gauges\q40_cfg\Q40_PPM.CFG below the
// simulator folder. Its route points are the lines of the section whose
// header begins with "[ppm":
//
//   [ppm]
//   ppm_01=57*20.00,061*55.00
//   ...
//   ppm_09=...
//   <empty line>
//   ppm_11=...
//
// Latitude and longitude are the stored texts without the hemisphere letter
// ("," read as "."): the gauge knows only north and east. Numbers run 01-09,
// 11-19, ... 91-99 (no multiple of 10), an empty line after each ninth: 90
// points at most.
namespace arvel::exchange {

inline constexpr int kQ40MaxPoints = 90;
inline const QString kQ40Folder = QStringLiteral("Gauges\\q40_cfg\\");
inline const QString kQ40ConfigName = QStringLiteral("Q40_PPM.CFG");
inline const QString kQ40BackupSuffix = QStringLiteral(".org");

enum class Q40Problem {
    None,
    NoPointSection,  // no line begins with "[ppm" (after blanks, any case)
    SouthOrWest,     // a point to be written lies south of the equator or west of Greenwich
};

struct Q40Writing
{
    QByteArray bytes;  // the new file (problem None)
    int written = 0;   // points written
    int leftOut = 0;   // points after the 90th
    Q40Problem problem = Q40Problem::None;
    int pointIndex = -1;  // SouthOrWest: index of the point in route.points
};

// The configuration `oldConfig` with its point list replaced by the points of
// `route`: every line up to and including the "[ppm" header and every line
// from the next section header on keep their bytes and line ends; the old
// point lines between them are dropped; the new point lines end with CR LF.
// A header that ends the file gets a CR LF before the points.
Q40Writing WriteQ40Config(const QByteArray& oldConfig, const nav::RouteReport& route);
// The same for a route of `pointCount` points of which `route` holds the
// first ones, at least as many as are written (a long route's others are
// only counted).
Q40Writing WriteQ40Config(const QByteArray& oldConfig, const nav::RouteReport& route, qint64 pointCount);

// Exports route `routeCode` into the configuration file below `fsPath`.
// Before the first export a copy of the file is kept as Q40_PPM.CFG.org,
// never overwritten afterwards. Shows its refusals and failures itself
// (owner `owner`), leaving the configuration file as it was:
//   - the gauge folder is missing: "Directory not found [folder] !" / "Export impossible";
//   - the configuration file is missing: "File not found PATH!";
//   - the route cannot be read / is not calculated: as ReadRouteForExport (" [QPrint]");
//   - a point in the south or west: Q40NorthEastOnly with the point;
//   - no "[ppm" section, or the backup or the file cannot be read or
//     written: "Error of saving to file [path]" and the reason.
// The result's note says how many points were left out after the 90th.
ExportResult ExportQ40Config(const QSqlDatabase& db, qint64 routeCode, const QString& fsPath,
                             QObject* owner = nullptr);

}  // namespace arvel::exchange
