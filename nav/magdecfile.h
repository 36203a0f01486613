#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

#include <optional>

// Declination tables in the simulator's format (nav/magdec.h) written from the
// World Magnetic Model (nav/wmm.h): the demo simulator's table, `arvel-tool
// make-magdec` and the Settings window's "Update the simulator's declination
// table" all go through here.
namespace arvel::nav {

class MagneticModel;

// The backup of a replaced table beside it: "magdec.bgl" keeps "magdec.bgl.org".
inline const QString kMagDecBackupSuffix = QStringLiteral(".org");

// The whole table file: `header` (cut or padded with zeros to the 136 header
// bytes; when empty, a short ASCII note naming the model and the year), then
// 360 columns (longitude 0..359 east) of 181 cells (latitude -90..90) of the
// model's declination at sea level in decimal `year`, little-endian int16 in
// units of 360/65536 degree. The program reads a cell back (MagDecTable::at)
// within 0.05 degree plus half a unit of the model's value at the node.
QByteArray MagDecTableBytes(const MagneticModel& model, double year, const QByteArray& header = {});

// The decimal year at the start of `date` (2026-07-02 gives 2026.5).
double DecimalYear(const QDate& date);

// A new table for the file at `tablePath`, made but not yet written.
struct MagDecUpdate
{
    double year = 0;
    QByteArray file;          // the new file; the present file's header is kept when it has one
    bool oldReadable = false; // the present file could be read as a table (MagDecTable::load)
    // Largest |new - old| over the grid nodes where the model's horizontal
    // field is at least 6000 nT, degrees; 0 when !oldReadable. Nearer the
    // magnetic poles (the model's caution and blackout zones) a compass is
    // unreliable and declination turns by degrees a year, which would say
    // nothing about the table where people fly.
    double largestChange = 0;
    int changeLatitude = 0;   // the node of the largest change: degrees, north positive
    int changeLongitude = 0;  // degrees, east positive, -179..180
};

// Makes the update for `tablePath` (which need not exist) for decimal `year`.
// nullopt, with *error set, for a year outside the model's five years of
// validity (the secular variation is not meant to be carried further).
std::optional<MagDecUpdate> PlanMagDecUpdate(const QString& tablePath, const MagneticModel& model, double year,
                                             QString* error = nullptr);

// Writes `file` to `tablePath`. An existing file is first copied to
// tablePath + ".org" unless that backup exists already: the first backup is
// the simulator's own table and is never overwritten. The new content
// replaces the file in one step (WriteWholeFile), so a failure at any point leaves
// the old file as it was. False, with *error set, on failure.
bool WriteMagDecTable(const QString& tablePath, const QByteArray& file, QString* error = nullptr);

}  // namespace arvel::nav
