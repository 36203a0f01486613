#pragma once

#include "geo/gshhg.h"
#include "geo/projection.h"

#include <QPointF>
#include <QString>

#include <array>
#include <memory>
#include <mutex>
#include <vector>

// The map's land, water and borders, built from the GSHHG files of the
// program folder's data/gshhg/ (crude, low and intermediate resolutions).
//
// Each bin's land is a set of rings whose even-odd fill is exactly the land
// of the bin: every shoreline crossed flips land and water (levels alternate
// land, lake, island, pond), so the bin's square (when its south-west corner
// is on land), its closed shorelines, and each open shoreline closed along
// the bin's border the way that leaves the south-west corner out, filled
// together even-odd, give the land. This needs no knowledge of which way the
// file runs its shorelines round.
namespace arvel::geo {

enum class AtlasResolution { Crude, Low, Intermediate };

struct AtlasBin
{
    double west = 0, south = 0, size = 0;  // degrees, longitude 0..360
    // The corners, side middles and centre, for culling the bin against a view.
    std::array<UnitVector, 9> samples;
    // As unit vectors, made once at loading: a repaint then projects without trigonometry.
    std::vector<std::vector<UnitVector>> land;     // rings; even-odd fill
    std::vector<std::vector<UnitVector>> coast;    // shoreline polylines, without the parts along the bin's border
    std::vector<std::vector<UnitVector>> borders;  // national borders
};

struct AtlasLevel
{
    AtlasResolution resolution = AtlasResolution::Crude;
    std::vector<AtlasBin> bins;
};

// The bin's land rings (see above), with the bin's border followed in steps
// of at most size/8 so that it bends with the projection.
std::vector<std::vector<QPointF>> LandRings(const ShoreBin& bin);

class CoastlineAtlas
{
public:
    // `folder` holds binned_GSHHS_{c,l,i}.nc and binned_border_{c,l,i}.nc.
    explicit CoastlineAtlas(QString folder);

    // The resolution fit for a scale: crude for whole continents, low for a
    // country, intermediate closer in.
    static AtlasResolution ResolutionFor(double kmPerPixel);

    // The level of that resolution, read on first use and kept: each file is
    // read once. A missing or unreadable file gives the next coarser level
    // that reads, or nullptr when none does (problem() says why).
    const AtlasLevel* level(AtlasResolution resolution);

    // Empty while every file asked for has read; else the text for the map's
    // corner: no coastlines found, or the file that cannot be read and why.
    QString problem() const;

private:
    struct Slot
    {
        bool tried = false;
        std::unique_ptr<AtlasLevel> level;
    };
    const AtlasLevel* load(AtlasResolution resolution);

    QString m_folder;
    mutable std::mutex m_mutex;
    std::array<Slot, 3> m_slots;
    QString m_problem;
    bool m_noneFound = false;
};

// The atlas of the program folder's data/gshhg/, shared by every map of the
// process (so each file is read once whatever the number of maps).
std::shared_ptr<CoastlineAtlas> ProgramAtlas();

// Where ProgramAtlas looks: the world data folder's gshhg/ when there is
// one, else data/gshhg/ beside the executable.
QString CoastlineFolder();

}  // namespace arvel::geo
