/*
 * Turns binned shoreline and border data into levels of unit-vector rings and lines that a map can
 * project directly. ProgramAtlas() hands out one shared atlas per data folder; nothing is read
 * until level() is called, which tries the asked resolution and then coarser ones through load().
 * There LandRings() closes the shorelines into fillable rings in degrees, while the coast lines
 * are cut separately from the same segments, and Vectors() converts both. Results, failures and
 * the problem text stay in the atlas under its mutex.
 */
#include "geo/coastlines.h"

#include "exchange/worlddata.h"
#include "foundation/phrasebook.h"
#include "foundation/vectorstate.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cmath>
#include <map>

namespace arvel::geo {
namespace {

// A power of two, so repeated adding stays exact and the corners 1, 2 and 3 are hit precisely; a
// walk along the border therefore never cuts a corner.
constexpr double kPerimeterStep = 1.0 / 8;

// Level parity: land for land and islands.
bool IsLandLevel(int level) { return level % 2 == 1; }

// Position along the bin's border, counter-clockwise from the south-west
// corner: south side 0..1, east 1..2, north 2..3, west 3..4.
double PerimeterParam(BinSide side, double u, double v)
{
    switch (side) {
    case BinSide::South: return u;
    case BinSide::East: return 1 + v;
    case BinSide::North: return 3 - u;
    case BinSide::West: return 4 - v;
    case BinSide::None: break;
    }
    return 0;
}

QPointF PerimeterPoint(const ShoreBin& bin, double t)
{
    double u = 0, v = 0;
    if (t <= 1) { u = t; v = 0; }
    else if (t <= 2) { u = 1; v = t - 1; }
    else if (t <= 3) { u = 3 - t; v = 1; }
    else { u = 0; v = 4 - t; }
    return {bin.west + u * bin.size, bin.south + v * bin.size};
}

// The border from parameter `from` to `to`, monotonic, never through 0 (the
// south-west corner), with the points strictly between the ends.
void AppendPerimeter(const ShoreBin& bin, double from, double to, std::vector<QPointF>& ring)
{
    // The first point is the next multiple of the step strictly past `from`: both 0.25 and 0.3
    // start at 0.375 going up, and 0.5 starts at 0.375 going down. Equal ends add nothing.
    if (from < to) {
        for (double t = std::floor(from / kPerimeterStep + 1) * kPerimeterStep; t < to; t += kPerimeterStep)
            ring.push_back(PerimeterPoint(bin, t));
    } else {
        for (double t = std::ceil(from / kPerimeterStep - 1) * kPerimeterStep; t > to; t -= kPerimeterStep)
            ring.push_back(PerimeterPoint(bin, t));
    }
}

// Compares exactly: a point even slightly off the edge counts as inside the bin, and its stretch
// is kept as coast.
bool OnSameSide(const ShoreBin& bin, QPointF a, QPointF b)
{
    const double e = bin.west + bin.size, n = bin.south + bin.size;
    return (a.x() == bin.west && b.x() == bin.west) || (a.x() == e && b.x() == e) || (a.y() == bin.south && b.y() == bin.south)
           || (a.y() == n && b.y() == n);
}

// Antarctica by its ice front, which the default corner levels go with: the
// grounding line (level 6) is left out.
bool KeptSegment(const ShoreSegment& s) { return s.level < 5; }

// x is the longitude and y the latitude, while Position takes the latitude first, in radians.
UnitVector LonLatVector(QPointF lonLatDeg)
{
    constexpr double kRad = 3.14159265358979323846 / 180;
    return ToUnitVector(nav::Position{lonLatDeg.y() * kRad, lonLatDeg.x() * kRad});
}

std::vector<UnitVector> Vectors(const std::vector<QPointF>& lonLatDeg)
{
    // A level is hundreds of thousands of sines and cosines, read after the
    // report or the window has hashed its strings.
    ClearUpperVectorState();
    std::vector<UnitVector> out;
    out.reserve(lonLatDeg.size());
    for (const QPointF& g : lonLatDeg)
        out.push_back(LonLatVector(g));
    return out;
}

}  // namespace

std::vector<std::vector<QPointF>> LandRings(const ShoreBin& bin)
{
    std::vector<std::vector<QPointF>> rings;
    // cornerLevels[3] is the south-west corner, the one the border walks below never pass. The
    // square stops short of t = 4, which would repeat its first point.
    if (IsLandLevel(bin.cornerLevels[3])) {
        std::vector<QPointF> square;
        for (double t = 0; t < 4; t += kPerimeterStep)
            square.push_back(PerimeterPoint(bin, t));
        rings.push_back(std::move(square));
    }
    for (const ShoreSegment& s : bin.segments) {
        if (!KeptSegment(s) || s.points.size() < 2)
            continue;
        std::vector<QPointF> ring = s.points;
        // An open shoreline is closed from its exit back to its entry. One entering at t = 0.25
        // (south) and leaving at 1.5 (east) gets the points 1.375 down to 0.375, round the
        // south-east corner. With the square present this ring cuts water out of it; without it,
        // the ring adds land.
        if (s.entry != BinSide::None) {
            const QPointF first = s.points.front(), last = s.points.back();
            const double tIn = PerimeterParam(s.entry, (first.x() - bin.west) / bin.size, (first.y() - bin.south) / bin.size);
            const double tOut = PerimeterParam(s.exit, (last.x() - bin.west) / bin.size, (last.y() - bin.south) / bin.size);
            AppendPerimeter(bin, tOut, tIn, ring);
        }
        rings.push_back(std::move(ring));
    }
    return rings;
}

CoastlineAtlas::CoastlineAtlas(QString folder) : m_folder(std::move(folder)) {}

AtlasResolution CoastlineAtlas::ResolutionFor(double kmPerPixel)
{
    // The limits belong to the finer level: exactly 6 gives Low, exactly 1.2 Intermediate.
    if (kmPerPixel > 6)
        return AtlasResolution::Crude;
    if (kmPerPixel > 1.2)
        return AtlasResolution::Low;
    return AtlasResolution::Intermediate;
}

const AtlasLevel* CoastlineAtlas::level(AtlasResolution resolution)
{
    // Held while files are read, so a second caller waits for the level instead of reading it
    // again. The returned pointer stays valid as long as the atlas, since a filled slot is never
    // replaced.
    const std::lock_guard lock(m_mutex);
    for (int r = int(resolution); r >= 0; --r)
        if (const AtlasLevel* l = load(AtlasResolution(r)))
            return l;
    m_noneFound = true;
    return nullptr;
}

QString CoastlineAtlas::problem() const
{
    const std::lock_guard lock(m_mutex);
    // An unreadable file is reported even when a coarser level took its place; a file that is
    // merely absent adds no text of its own.
    if (!m_problem.isEmpty())
        return m_problem;
    return m_noneFound ? Tr(phrase::MapNoCoastlines) : QString();
}

// The caller must hold m_mutex.
const AtlasLevel* CoastlineAtlas::load(AtlasResolution resolution)
{
    Slot& slot = m_slots[size_t(resolution)];
    if (slot.tried)
        return slot.level.get();
    // Set before reading, so a failure is remembered too: a file added later is not noticed by
    // this atlas.
    slot.tried = true;
    // Indexed by the enum's value, so the order must follow AtlasResolution.
    static const char kLetters[] = {'c', 'l', 'i'};
    const QChar letter = QLatin1Char(kLetters[int(resolution)]);
    const QString shorePath = m_folder + QStringLiteral("/binned_GSHHS_%1.nc").arg(letter);
    if (!QFileInfo::exists(shorePath))
        return nullptr;
    const BinnedReading shores = ReadBinnedShorelines(shorePath);
    if (!shores.data) {
        if (m_problem.isEmpty())
            m_problem = Tr(phrase::MapCoastlineFileUnreadable) + QFileInfo(shorePath).fileName() + QStringLiteral(": ")
                        + shores.error;
        return nullptr;
    }
    // Borders are an extra: a missing border file leaves the coast.
    const BinnedReading borders = ReadBinnedBorders(m_folder + QStringLiteral("/binned_border_%1.nc").arg(letter));
    // Borders are matched to shores by bin index, so a file with another bin count is left out as
    // a whole.
    const bool bordersFit = borders.data && borders.data->bins.size() == shores.data->bins.size();

    auto level = std::make_unique<AtlasLevel>();
    level->resolution = resolution;
    level->bins.reserve(shores.data->bins.size());
    for (size_t b = 0; b < shores.data->bins.size(); ++b) {
        const ShoreBin& bin = shores.data->bins[b];
        AtlasBin out;
        out.west = bin.west;
        out.south = bin.south;
        out.size = bin.size;
        // i steps east and j north: index 2 is the north-west corner, 4 the centre.
        for (int i = 0; i <= 2; ++i)
            for (int j = 0; j <= 2; ++j)
                out.samples[size_t(i * 3 + j)] = LonLatVector(QPointF(bin.west + i * bin.size / 2, bin.south + j * bin.size / 2));
        for (const std::vector<QPointF>& ring : LandRings(bin))
            out.land.push_back(Vectors(ring));
        for (const ShoreSegment& s : bin.segments) {
            if (!KeptSegment(s))
                continue;
            std::vector<QPointF> line;
            // Steps along the bin's border are dropped, or the bin edges would be drawn as coast.
            // If only the step from the third to the fourth of five points runs along it, the
            // lines are points 1 to 3 and 4 to 5.
            for (size_t i = 0; i < s.points.size(); ++i) {
                if (i > 0 && OnSameSide(bin, s.points[i - 1], s.points[i])) {
                    if (line.size() >= 2)
                        out.coast.push_back(Vectors(line));
                    line.clear();
                }
                line.push_back(s.points[i]);
            }
            if (line.size() >= 2)
                out.coast.push_back(Vectors(line));
        }
        if (bordersFit)
            for (const BorderLine& l : borders.data->bins[b].borders)
                if (l.level == 1)
                    out.borders.push_back(Vectors(l.points));
        level->bins.push_back(std::move(out));
    }
    slot.level = std::move(level);
    return slot.level.get();
}

QString CoastlineFolder()
{
    const QString data = exchange::WorldDataFolder() + QStringLiteral("gshhg");
    if (QFileInfo(data).isDir())
        return data;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/data/gshhg");
}

std::shared_ptr<CoastlineAtlas> ProgramAtlas()
{
    static std::mutex mutex;
    // Keyed by folder, so a changed CoastlineFolder() gets a fresh atlas while holders of the
    // earlier one keep theirs.
    static std::map<QString, std::shared_ptr<CoastlineAtlas>> atlases;
    const std::lock_guard lock(mutex);
    std::shared_ptr<CoastlineAtlas>& atlas = atlases[CoastlineFolder()];
    if (!atlas)
        atlas = std::make_shared<CoastlineAtlas>(CoastlineFolder());
    return atlas;
}

}  // namespace arvel::geo
