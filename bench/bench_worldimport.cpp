// The world data import: the whole world into an empty database (target:
// under 30 s), one country (Russia; target: under 2 s), and the whole world
// again over itself, which finds every row unchanged. Each iteration starts
// from a fresh database outside the timing. "Time" is the wall clock, "CPU"
// the processor time of the import's one thread: on a loaded machine the
// second tells more.

#include "benchsupport.h"

#include "db/database.h"
#include "exchange/worlddata.h"
#include "exchange/worldimport.h"
#include "foundation/filepaths.h"
#include "nav/magdecfile.h"
#include "nav/wmm.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <memory>

namespace {

using namespace arvel;

const QString kData = QStringLiteral(ARVEL_DATA);

struct World
{
    QTemporaryDir dir;
    exchange::WorldImportOptions options;
    bool ok = false;

    World()
    {
        options.dataFolder = kData;
        options.magDecTable = dir.filePath(QStringLiteral("magdec.bgl"));
        const auto model = nav::MagneticModel::load(kData + u'/' + exchange::kWmmFile);
        ok = model && nav::WriteMagDecTable(options.magDecTable, nav::MagDecTableBytes(*model, 2026.0));
    }
};

void Import(benchmark::State& state, const QStringList& countries, bool overItself)
{
    World world;
    world.options.countries = countries;
    if (!world.ok) {
        state.SkipWithError("no declination table");
        return;
    }
    exchange::WorldImportResult result;
    for (auto _ : state) {
        state.PauseTiming();
        auto database = std::make_unique<bench::TempDatabase>();
        if (overItself)
            exchange::ImportWorld(db::Connection(), world.options);
        state.ResumeTiming();
        result = exchange::ImportWorld(db::Connection(), world.options);
        state.PauseTiming();
        db::CloseConnection();
        database.reset();
        state.ResumeTiming();
    }
    if (result.outcome != exchange::WorldImportResult::Outcome::Done) {
        state.SkipWithError(qPrintable(result.error));
        return;
    }
    const exchange::WorldImportSummary& s = result.summary;
    state.counters["airports"] = s.airports.added + s.airports.unchanged;
    state.counters["runways"] = s.runways.added + s.runways.unchanged;
    state.counters["points"] = s.ndb.added + s.vor.added + s.ndb.unchanged + s.vor.unchanged;
    state.counters["beacons"] = s.beacons.added + s.beacons.unchanged;
}

void WholeWorld(benchmark::State& state)
{
    Import(state, {}, false);
}

void OneCountry(benchmark::State& state)
{
    Import(state, {QStringLiteral("RU")}, false);
}

void WholeWorldAgain(benchmark::State& state)
{
    Import(state, {}, true);
}

}  // namespace

BENCHMARK(WholeWorld)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(false);
BENCHMARK(OneCountry)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(WholeWorldAgain)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(2);

const bool kGoals = [] {
    bench::WithinTime("WholeWorld", 30.0, true, {});
    bench::WithinTime("OneCountry", 2.0, true, {});
    return true;
}();

int main(int argc, char** argv)
{
    return arvel::bench::RunBenchmarks<QCoreApplication>(argc, argv);
}
