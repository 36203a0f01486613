// The whole route calculation of a long route: reading its points, every leg's
// values, and every row written in one transaction, on a database file like
// the program's. The baseline is the real limit of that work: SQLite's C API
// alone running the same reading query, computing the legs by the same
// spherical formulas (nav/sphere.*, plain C++) and writing the same rows in
// one transaction, each statement prepared once (bench/limits.h, also the
// whole-process program `limits DB calc CODE`). The two are timed pair by
// pair.
//
// Sizes: 200 points (a long real route: under 100 ms), and
// ARVEL_BENCH_ROUTE_POINTS (default 20,000) with a tenth of it, to show the
// growth is linear. Goal: within 1.3 times the limit in CPU time at every size.

#include "bench/benchsupport.h"
#include "db/database.h"
#include "db/direct.h"
#include "db/sql.h"
#include "foundation/messages.h"
#include "nav/routecalc.h"

#include <QCoreApplication>

#include <algorithm>

#ifdef ARVEL_BENCH_SQLITE
#include "bench/limits.h"
#endif

using namespace arvel;

namespace {

const int kLarge = bench::SizeFromEnvironment("ROUTE_POINTS", 20000);

#ifdef ARVEL_BENCH_SQLITE
// The calculation against its limit pair by pair, both on the program's
// connection to one database file (the limit through its SQLite handle).
void CalculationAgainstLimit(benchmark::State& state)
{
    const int points = int(state.range(0));
    const bench::TempDatabase database;
    if (!database.ok)
        return state.SkipWithError("cannot create the database");
    const qint64 route = bench::BuildZigzagRoute(db::Connection(), points);
    bench::SilentMessages messages;
    ScopedMessages scope(&messages);
    sqlite3* handle = db::SqliteHandle(db::Connection());
    if (!bench::RunPairs(state, [&] { return nav::CalculateRoute(route); },
                         [&] { return bench::limit::Calculate(handle, route) == 0; }))
        state.SkipWithError(messages.lastError.isEmpty() ? "the limit's writes failed" : qPrintable(messages.lastError));
    state.counters["legs"] = points - 1;
    db::CloseConnection();
}

// Enough pairs for a steady median, a few seconds at each size.
const bool kRegistered = [] {
    for (const int size : {200, kLarge / 10, kLarge}) {
        benchmark::RegisterBenchmark("CalculationAgainstLimit", CalculationAgainstLimit)
            ->Arg(size)->Iterations(std::max(10, 600000 / size))->Unit(benchmark::kMillisecond);
        bench::ComparePaired("CalculationAgainstLimit/" + std::to_string(size), "calc", "its limit", 1.3);
    }
    // Linear growth: ten times the points, no more than the limit's growth.
    bench::CompareGrowth("CalculationAgainstLimit", "", std::to_string(kLarge / 10), std::to_string(kLarge), 1.1);
    return true;
}();
#endif

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunBenchmarks<QCoreApplication>(argc, argv);
}
