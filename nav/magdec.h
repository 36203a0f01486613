#pragma once

#include <QString>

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

// Declination in degrees, rounded to one decimal, at the grid node nearest to
// the position, read from the table at `tablePath`. A table that cannot be
// opened or is too short, or a node outside the grid, gives 0.0.
// Throws CoordinateError for a coordinate text that cannot be read.
double MagneticDeclinationFromTable(const QString& latitudeText, const QString& longitudeText,
                                   const QString& tablePath);

// The same, reading the table below the simulator folder `fsPath`.
double MagneticDeclination(const QString& latitudeText, const QString& longitudeText, const QString& fsPath);

}  // namespace arvel::nav
