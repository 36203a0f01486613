// The whole route calculation of a long route: reading its points, every leg's
// values, and every row written in one transaction, on a database file like
// the program's. The baseline is the real limit of that work: SQLite's C API
// alone running the same reading query, computing the legs by the same
// spherical formulas (nav/sphere.*, plain C++) and writing the same rows in
// one transaction, each statement prepared once (bench/limits.h, also the
// whole-process program `limits DB calc CODE`).
//
// Sizes: 200 points (a long real route: under 100 ms), and
// ARVEL_BENCH_ROUTE_POINTS (default 20,000) with a tenth of it, to show the
// growth is linear. Goal: within 1.3 times the limit in CPU time at every size.

#include "bench/benchsupport.h"
#include "db/database.h"
#include "db/sql.h"
#include "foundation/messages.h"
#include "nav/routecalc.h"

#include <QCoreApplication>

#ifdef ARVEL_BENCH_SQLITE
#include "bench/limits.h"
#endif

using namespace arvel;

namespace {

const int kLarge = bench::SizeFromEnvironment("ROUTE_POINTS", 20000);

void CalculateRoute(benchmark::State& state)
{
    const int points = int(state.range(0));
    const bench::TempDatabase database;
    if (!database.ok) {
        state.SkipWithError("cannot create the database");
        return;
    }
    const qint64 route = bench::BuildZigzagRoute(db::Connection(), points);
    bench::SilentMessages messages;
    ScopedMessages scope(&messages);
    for (auto _ : state) {
        if (!nav::CalculateRoute(route)) {
            state.SkipWithError(qPrintable(messages.lastError));
            break;
        }
    }
    state.counters["legs"] = points - 1;
    db::CloseConnection();
}

#ifdef ARVEL_BENCH_SQLITE
// The same reading and writing through SQLite's C API on a connection of its
// own, set up as the program's.
void LimitOfTheCalculation(benchmark::State& state)
{
    const int points = int(state.range(0));
    const bench::TempDatabase database;
    if (!database.ok) {
        state.SkipWithError("cannot create the database");
        return;
    }
    const qint64 route = bench::BuildZigzagRoute(db::Connection(), points);
    const QString path = database.dir.filePath(db::kDatabaseFileName);
    db::CloseConnection();
    sqlite3* handle = bench::limit::Open(path.toUtf8().constData());
    for (auto _ : state) {
        if (bench::limit::Calculate(handle, route) != 0) {
            state.SkipWithError("the limit's writes failed");
            break;
        }
    }
    sqlite3_close(handle);
}
#endif

void Sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(200)->Arg(kLarge / 10)->Arg(kLarge);
}

const bool kRegistered = [] {
    benchmark::RegisterBenchmark("CalculateRoute", CalculateRoute)
        ->Apply(Sizes)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
#ifdef ARVEL_BENCH_SQLITE
    benchmark::RegisterBenchmark("LimitOfTheCalculation", LimitOfTheCalculation)
        ->Apply(Sizes)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
    for (const int size : {200, kLarge / 10, kLarge})
        bench::CompareTo("CalculateRoute/" + std::to_string(size), "LimitOfTheCalculation/" + std::to_string(size), 1.3);
    // Linear growth: ten times the points, no more than the limit's growth.
    bench::CompareGrowth("CalculateRoute", "LimitOfTheCalculation", std::to_string(kLarge / 10), std::to_string(kLarge),
                         1.1);
#endif
    return true;
}();

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunBenchmarks<QCoreApplication>(argc, argv);
}
