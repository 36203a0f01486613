#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The demo program folder: everything the desktop program needs for a first
// look, made from public data.
//
//   <program folder>/arveldb.adb    a small real data set of the Moscow - St Petersburg
//                                   area (OurAirports): airports with their runways, NDB
//                                   and VOR points, VOR-DME beacons, a few illustrative
//                                   intersections and RSBN stations, one route
//   <program folder>/arvel.ini      defaults, FSPath = the demo simulator folder
//   <program folder>/demo-fs9/Scenery/BASE/Scenery/magdec.bgl
//                                   the simulator's declination table, from the World
//                                   Magnetic Model
//   <program folder>/demo-fs9/Gauges/q40_cfg/Q40_PPM.CFG
//                                   a Q-40 gauge configuration with its point list section
//
// A file that exists already is never overwritten; each is checked on its own.
// The rows taken from the data are mapped as the world data import maps them
// (exchange/worlddata.h); the table is written by nav/magdecfile.h.
namespace arvel::tools {

inline const QString kDemoSimulatorFolder = QStringLiteral("demo-fs9");
inline const QString kDemoMagDecPath = QStringLiteral("Scenery/BASE/Scenery/magdec.bgl");
inline const QString kDemoQ40Path = QStringLiteral("Gauges/q40_cfg/Q40_PPM.CFG");
// The declinations are those of the start of this year, so that the folder
// comes out the same whenever it is made.
inline constexpr double kDemoDeclinationYear = 2026.0;

struct DemoOptions
{
    QString programFolder;  // where arvel.ini and arveldb.adb go
    QString dataFolder;     // holds ourairports/ and wmm/ (exchange/worlddata.h names the files)
    double declinationYear = kDemoDeclinationYear;
};

struct DemoResult
{
    bool ok = false;
    QString error;        // why nothing more was made, when !ok
    QStringList created;  // absolute paths of the files made by this run
    QStringList kept;     // absolute paths of the files that were there already
};

// Makes what is missing of the demo folder. The input files needed for the
// missing outputs are checked before anything is written; a database that
// cannot be filled is removed again, so a later run can retry.
DemoResult BuildDemoFolder(const DemoOptions& options);

}  // namespace arvel::tools
