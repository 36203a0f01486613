// A map frame over the whole world database (OurAirports: about 48,000
// airports and 10,000 beacons) with the GSHHG coastlines: one repaint at
// world, continent and airport zoom into a 1200 x 800 picture, against the
// 16 ms of a fluid pan. The database is imported once, before the runs.

#include "benchsupport.h"

#include "exchange/worlddata.h"
#include "exchange/worldimport.h"
#include "geo/maprender.h"
#include "nav/magdecfile.h"
#include "nav/wmm.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <numbers>

namespace {

using namespace arvel;

constexpr double kRad = std::numbers::pi / 180;

struct WorldMap
{
    // Holds the declination table, apart from the database's own folder; QTemporaryDir deletes it
    // when the map is destroyed.
    QTemporaryDir dir;
    bench::TempDatabase database;
    geo::PointIndex index;
    std::shared_ptr<geo::CoastlineAtlas> atlas;
    // Empty means the map is usable: Frame tests this before it touches the index or the atlas.
    QString error;

    // The order matters: the declination table must be on disk before the import is given its
    // path, and the index is filled from the rows the import stored. A failure returns early,
    // leaving the index empty and the atlas null.
    WorldMap()
    {
        exchange::WorldImportOptions options;
        options.dataFolder = QStringLiteral(ARVEL_DATA);
        options.magDecTable = dir.filePath(QStringLiteral("magdec.bgl"));
        const auto model = nav::MagneticModel::load(options.dataFolder + u'/' + exchange::kWmmFile);
        if (!model || !nav::WriteMagDecTable(options.magDecTable, nav::MagDecTableBytes(*model, 2026.0))) {
            error = QStringLiteral("no declination table");
            return;
        }
        const exchange::WorldImportResult r = exchange::ImportWorld(db::Connection(), options);
        if (r.outcome != exchange::WorldImportResult::Outcome::Done) {
            error = r.error;
            return;
        }
        index.assign(geo::ReadDatabasePoints(db::Connection()).points);
        atlas = std::make_shared<geo::CoastlineAtlas>(QStringLiteral(ARVEL_BIN_DIR "/data/gshhg"));
    }
};

WorldMap& World()
{
    // Built on the first call and shared by every later run, so the import happens once; a failed
    // one is not retried, and each benchmark then skips with the same error.
    static WorldMap world;
    return world;
}

// Takes the centre in degrees and converts it to radians. The map is fetched before the timed
// loop, which keeps the import out of the measurement.
void Frame(benchmark::State& state, double lat, double lon, double kmPerPixel)
{
    WorldMap& w = World();
    if (!w.error.isEmpty()) {
        state.SkipWithError(qPrintable(w.error));
        return;
    }
    const geo::AzimuthalProjection proj(nav::Position{lat * kRad, lon * kRad}, kmPerPixel, QSizeF(1200, 800));
    geo::MapRenderer renderer(w.atlas);
    geo::MapContent content;
    content.database = &w.index;
    QImage image(1200, 800, QImage::Format_ARGB32_Premultiplied);
    {
        // The first frame at a resolution reads its coastline file: not a repaint.
        QPainter p(&image);
        renderer.paint(p, proj, content, geo::MapLayers());
    }
    for (auto _ : state) {
        // A picture takes one active painter at a time, so each is destroyed before the next
        // begins; its setup and end are timed with the frame.
        QPainter p(&image);
        renderer.paint(p, proj, content, geo::MapLayers());
    }
    // The size of the whole index, not the number of points drawn in this view.
    state.counters["points"] = double(w.index.points().size());
}

// At 25 km per pixel the 1200 pixels span 30,000 km; at 3 they span 3,600 km, and at 0.01 only 12
// km.
void WorldZoom(benchmark::State& state) { Frame(state, 45, 20, 25); }
void ContinentZoom(benchmark::State& state) { Frame(state, 50, 15, 3); }
void AirportZoom(benchmark::State& state) { Frame(state, 55.97, 37.41, 0.01); }

BENCHMARK(WorldZoom)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(ContinentZoom)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(AirportZoom)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Initialised before main, so the goals are set before the benchmarks run. The names must match
// the registered functions; 0.016 is in seconds, 16 ms.
const bool kGoals = [] {
    bench::WithinTime("WorldZoom", 0.016, true, "world database, 1200x800");
    bench::WithinTime("ContinentZoom", 0.016, true, "world database, 1200x800");
    bench::WithinTime("AirportZoom", 0.016, true, "world database, 1200x800");
    return true;
}();

}  // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin when the application object is constructed, so this must come
    // first. Offscreen needs no display; a value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return arvel::bench::RunBenchmarks<QGuiApplication>(argc, argv);
}
