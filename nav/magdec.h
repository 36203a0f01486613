#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The simulator's magnetic declination table, Scenery\BASE\Scenery\magdec.bgl
// below the simulator folder: a 136-byte header, then 360 columns (whole
// degrees of longitude east of Greenwich, 0..359) of 181 cells (whole degrees
// of latitude, -90 at cell 0 to +90 at cell 180), each a little-endian signed
// 16-bit integer in units of 360/65536 degree, east positive.
namespace arvel::nav {

inline constexpr int kMagDecHeaderSize = 136;
inline constexpr int kMagDecColumns = 360;
inline constexpr int kMagDecRows = 181;
inline constexpr double kMagDecUnit = 360.0 / 65536.0;
inline const QString kMagDecRelativePath = QStringLiteral("Scenery\\BASE\\Scenery\\magdec.bgl");

// The table file below a simulator folder as stored in the settings (with its
// trailing backslash), found whatever the case of its path components.
QString MagDecTablePath(const QString& fsPath);

// Grid node of a position given as stored coordinate texts. The hundredths
// digit of the minutes is ignored; degrees round to the nearest whole degree,
// halves to even. A west longitude rounding to 0 names column 0, the same
// meridian. Throws CoordinateError for a text that cannot be read.
struct MagDecCell
{
    int column = 0;
    int row = 0;
};
MagDecCell MagDecCellOf(const QString& latitudeText, const QString& longitudeText);

// How far the grid's cells (the 2 x 360 x 181 bytes after the header) lie
// from the World Magnetic Model at its epoch: the median, over nodes every 10
// degrees from 60 S to 60 N where the horizontal field is at least 6000 nT,
// of the absolute difference in degrees (0..180).
double MagDecDeviationFromModel(const QByteArray& cells);
// The largest median deviation of a table taken as a declination table.
//
// Calibrated (tst_magdec) on the tables the program writes from the model:
// 0.3 degrees for 2030, 0.5 for 2017, 1.0 for 2010 and 1.5 for 2003 (the
// model's secular variation carried linearly back). The real field's drift
// since 2003 is not linear, but its yearly change is a few tenths of a degree
// at most nodes, and the fast-moving polar regions are left out: a real table
// of any year since the 1990s stays within a few degrees. A table of zeros
// but a few cells (a placeholder, or a test's) lies about 10 degrees off. A
// damaged file of the right size is far off: random bytes and swapped bytes
// about 88, text (two printable characters a cell: 45 to 178 degrees east)
// over 150, cells saturated at either limit 170. 30 degrees keeps a margin
// of more than 25 degrees below and more than 55 above.
inline constexpr double kMaxMagDecDeviation = 30.0;

// The table read into memory. A file shorter than the full grid, one whose
// cells are all zero (a file overwritten with zeros, a placeholder), or one
// whose median deviation from the model exceeds kMaxMagDecDeviation (random
// bytes, text, saturated cells) is no table: a declination read from it
// would be stored as if it were real.
class MagDecTable
{
public:
    // nullopt when the file is missing, unreadable, short, all zeros or far
    // from the model;
    // `reason` (may be null) then says which.
    static std::optional<MagDecTable> load(const QString& tablePath, QString* reason = nullptr);
    // The same checks on the whole file's bytes (header included).
    static std::optional<MagDecTable> fromBytes(const QByteArray& file, QString* reason = nullptr);

    // Declination in degrees, rounded to one decimal, at the grid node nearest
    // to the position. Throws CoordinateError for a text that cannot be read.
    double at(const QString& latitudeText, const QString& longitudeText) const;

private:
    QByteArray m_cells;  // 360 x 181 little-endian int16, column after column
};

// The table made from the World Magnetic Model in the program folder, used
// when the user goes on without the simulator (Settings::NoSimulator).
inline const QString kOwnMagDecFileName = QStringLiteral("magdec.bgl");
QString OwnMagDecTablePath();  // ProgramFolder() + kOwnMagDecFileName

// The table the program's declinations come from, by the current settings:
// the simulator's below FSPath, or the program folder's without a simulator.
QString ProgramMagDecTablePath();

// True when the table below the simulator folder can be read (MagDecTable::load).
bool MagDecTableUsable(const QString& fsPath, QString* reason = nullptr);

// Declination at a position from the table at `tablePath`, or nullopt when the
// table is missing or damaged (see MagDecTable). Throws CoordinateError for a
// coordinate text that cannot be read.
std::optional<double> MagneticDeclinationFromTable(const QString& latitudeText, const QString& longitudeText,
                                                   const QString& tablePath);

// The same, reading the table below the simulator folder `fsPath`.
std::optional<double> MagneticDeclination(const QString& latitudeText, const QString& longitudeText,
                                          const QString& fsPath);

}  // namespace arvel::nav
