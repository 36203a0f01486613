#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

// The world data import: airports with their runways, NDB and VOR points and
// VOR-DME beacons of the whole world or of chosen countries, from the
// OurAirports files of the data folder (mapping: exchange/worlddata.h), into
// the navigation database. `arvel-tool import-world`, the main window's
// "World data" and the first start all run ImportWorld.
//
// What it writes:
//   Punkts   airports (ICAO identifier, name, position, elevation, ATIS), NDB
//            and VOR points with their frequency (a VOR-DME or VORTAC is a VOR
//            point too, at the beacon's position); declination from the
//            simulator's table at the point, as for every new point
//   Runways  both ends of every open runway with two designators, up to the
//            ten an airport may hold: threshold, declination there, magnetic
//            course from the true course; fields the data lacks stay Null
//   RSBN     VOR-DME and VORTAC stations as VOR-DME beacons
//   WorldRows  its own bookkeeping: which row it made from which data row
//   WorldImport  what the last import that wrote read (a fingerprint of the
//            files, the declination table and the countries) and the file's
//            change counter after its commit: a rerun finding both the same
//            reports the summary kept there without reading the rows, since
//            nothing can have changed them (any write raises the counter)
//
// It is idempotent: a row it made before (found through WorldRows) is
// updated to the data, a data row it never took is added, so importing again
// or a wider set of countries never duplicates a point. A row it made that
// the user has changed or deleted since (its values differ from those
// WorldRows keeps as written, whatever changed them) is the user's from then
// on: it is left as it is, deleted rows are not made again, and the summary
// counts them (exchange/worldedits.h lists and restores them). It never
// changes a row it did not make: a point or beacon the user has with the same
// identity (identifier, type and position, as the editors define it) is left
// alone and the data row skipped; routes and MO points are not touched.
// Fields the user keeps on imported rows stay: a declination typed by hand,
// an airport's transition level and height and correction beacon, a
// runway's locator and ILS frequencies; so does every value the data lacks
// (an elevation, an ATIS frequency, a threshold, a course) and the row holds. When an update moves a point or
// changes its declination, the routes through it become not calculated;
// when it moves a beacon or changes its angle, the values computed from the
// beacon are cleared, as the editors do; when it changes a runway's
// threshold or course, the runway's correction values are cleared.
//
// A rerun that finds nothing to change writes nothing (the file keeps its
// change counter and modification time).
//
// The whole import is one transaction: a failure or a cancel leaves the
// database as it was (a database without WorldRows keeps working; the table
// appears with the first import that commits).
namespace arvel::exchange {

struct WorldImportOptions
{
    QString dataFolder;     // holds ourairports/ (WorldDataFolder() by default)
    QStringList countries;  // ISO 3166-1 alpha-2 codes; empty: the whole world
    QString magDecTable;    // path of the simulator's declination table
};

struct WorldImportCounts
{
    int added = 0;
    int updated = 0;
    int unchanged = 0;
};

struct WorldImportSummary
{
    WorldImportCounts airports, runways, ndb, vor, beacons;
    // Data rows skipped as bad or incomplete.
    int noIdentifier = 0;
    int noPosition = 0;
    int noFrequency = 0;  // VOR-DME without a usable frequency
    // Data rows whose point or beacon exists already as the user's own
    // (same identity), left to the user; their runways are not imported.
    int usersOwn = 0;
    // Data rows giving the same point or beacon as another data row.
    int repeated = 0;
    // Runway ends beyond the ten rows an airport may hold.
    int runwaysOverLimit = 0;
    // Rows made by an earlier import that the user has changed or deleted
    // since, left as they are.
    int keptEdited = 0;
    int keptDeleted = 0;

    int skipped() const { return noIdentifier + noPosition + noFrequency + usersOwn + repeated + runwaysOverLimit; }
};

struct WorldImportResult
{
    enum class Outcome { Done, Cancelled, Failed };
    Outcome outcome = Outcome::Failed;
    QString error;  // why, when Failed
    WorldImportSummary summary;
};

// Told now and then how far the import is: a stage text in the current
// language, the data rows done and the rows in all (0 while the files are
// read). Returning false cancels the import.
using WorldImportProgress = std::function<bool(const QString& stage, qint64 done, qint64 total)>;

// Runs the import on `db` (which must hold the program's tables). Checks
// first, writing nothing: the data files, the country codes (against
// countries.csv), the declination table (without a readable table no
// declination could be given, and none is stored as 0).
WorldImportResult ImportWorld(const QSqlDatabase& db, const WorldImportOptions& options,
                              const WorldImportProgress& progress = {});

// The summary as lines in the current language: the counts of each kind,
// then the skipped rows by reason (reasons with none are left out).
QStringList WorldImportSummaryLines(const WorldImportSummary& summary);

}  // namespace arvel::exchange
