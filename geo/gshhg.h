#pragma once

#include <QPointF>
#include <QString>

#include <array>
#include <optional>
#include <vector>

// The binned shoreline and border files of GSHHG (the Global Self-consistent
// Hierarchical High-resolution Geography, netCDF form). The world is cut into
// square bins of a few degrees, numbered from the north-west: row 0 is the
// band just south of the North Pole, column 0 starts at longitude 0 and runs
// east. Each bin holds the pieces ("segments") of shoreline polygons or of
// border lines that fall inside it, their points stored as 16-bit fractions
// of the bin's side from its south-west corner.
//
// A shoreline segment either is a whole closed polygon inside the bin, or
// enters the bin through one side and leaves it through another. Its level
// is the depth of its polygon: 1 land, 2 lake, 3 island in a lake, 4 pond;
// Antarctica's coast comes twice: its ice front (level 1, flagged as
// Antarctic) and its grounding line (level 6); the default corner levels go
// with the ice front, the second set with the grounding line. The level at each of
// the bin's four corners is stored too, so that a bin without segments (open
// sea, the inside of a continent) is known as land or water.
namespace arvel::geo {

// Sides of a bin, as the file numbers them; None for a closed segment.
enum class BinSide { South = 0, East = 1, North = 2, West = 3, None = 4 };

struct ShoreSegment
{
    int level = 1;                 // 1 land, 2 lake, 3 island in lake, 4 pond
    BinSide entry = BinSide::None;  // side of the first point
    BinSide exit = BinSide::None;   // side of the last point
    std::vector<QPointF> points;   // x longitude, y latitude, degrees; closed segments repeat the first point
    // Flagged by the file as Antarctica's: its ice front.
    bool antarctic = false;
};

struct BorderLine
{
    int level = 1;                 // 1 national boundary, 2 internal, 3 maritime
    std::vector<QPointF> points;   // x longitude, y latitude, degrees
};

struct ShoreBin
{
    double west = 0;   // longitude of the west side, degrees 0..360
    double south = 0;  // latitude of the south side, degrees
    double size = 0;   // side, degrees
    // Level at the north-west, north-east, south-east and south-west corners.
    std::array<int, 4> cornerLevels{};
    std::array<int, 4> cornerLevelsGroundingLine{};
    std::vector<ShoreSegment> segments;
    std::vector<BorderLine> borders;
};

struct BinnedData
{
    int binSizeMinutes = 0;
    int binsAcross = 0;  // bins in 360 degrees of longitude
    int binsDown = 0;    // bins in 180 degrees of latitude
    int polygons = 0;    // shoreline files only
    int segments = 0;    // segments in the file, all of them
    int points = 0;      // points in the file
    std::vector<ShoreBin> bins;  // binsAcross * binsDown, in the file's order
};

struct BinnedReading
{
    std::optional<BinnedData> data;
    QString error;  // why the file could not be read (netCDF's reason or the broken rule); empty on success
};

// Reads a whole binned shoreline file ("binned_GSHHS_c.nc") or a border file
// ("binned_border_c.nc"). Every index of the file is checked against the
// sizes it declares, so a damaged or foreign file gives an error, never a
// crash or a half-read map. The path may hold any characters: the file is
// read into memory by Qt and handed to netCDF from there.
BinnedReading ReadBinnedShorelines(const QString& path);
BinnedReading ReadBinnedBorders(const QString& path);

// Lon/lat of a packed point of a bin: the fraction `relative` (0..65535) of the side.
inline double BinFraction(int relative) { return relative / 65535.0; }

}  // namespace arvel::geo
