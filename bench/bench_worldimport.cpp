// The world data import: the whole world into an empty database (target:
// under 30 s), one country (Russia; target: under 2 s), and the whole world
// again over itself, which finds every row unchanged: at once on a file
// nobody has written since (goal: at most half a first import), and by the
// full comparison after a write in between (printed for reference). Each
// iteration starts from a fresh database outside the timing. "Time" is the
// wall clock, "CPU" the processor time of the import's one thread: on a
// loaded machine the second tells more, and the verdicts are on it. The
// limit of a first import, the sqlite3 shell importing the same rows, is a
// whole process: bench/worldimport_limit.sh prepares the pair.

#include "benchsupport.h"

#include "db/database.h"
#include "db/sql.h"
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

enum class Over { Nothing, Itself, ItselfWrittenSince };

void Import(benchmark::State& state, const QStringList& countries, Over over)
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
        if (over != Over::Nothing)
            exchange::ImportWorld(db::Connection(), world.options);
        // A write that changes no row: the file is no longer as the import left it.
        if (over == Over::ItselfWrittenSince) {
            db::Exec(db::Connection(), QStringLiteral("CREATE TABLE Scratch (A)"));
            db::Exec(db::Connection(), QStringLiteral("DROP TABLE Scratch"));
        }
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
    Import(state, {}, Over::Nothing);
}

void OneCountry(benchmark::State& state)
{
    Import(state, {QStringLiteral("RU")}, Over::Nothing);
}

void WholeWorldAgain(benchmark::State& state)
{
    Import(state, {}, Over::Itself);
}

void WholeWorldCompared(benchmark::State& state)
{
    Import(state, {}, Over::ItselfWrittenSince);
}

}  // namespace

BENCHMARK(WholeWorld)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(false);
BENCHMARK(OneCountry)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(WholeWorldAgain)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(WholeWorldCompared)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(2);

const bool kGoals = [] {
    bench::WithinTime("WholeWorld", 30.0, true, {});
    bench::WithinTime("OneCountry", 2.0, true, {});
    bench::CompareTo("WholeWorldAgain", "WholeWorld", 0.5);
    return true;
}();

int main(int argc, char** argv)
{
    return arvel::bench::RunBenchmarks<QCoreApplication>(argc, argv);
}
