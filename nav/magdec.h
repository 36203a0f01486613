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

// The table read into memory. A file shorter than the full grid, or one whose
// cells are all zero (a file overwritten with zeros, a placeholder), is no
// table: a declination of 0.0 read from it would be stored as if it were real.
class MagDecTable
{
public:
    // nullopt when the file is missing, unreadable, short or all zeros;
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
