// The whole route calculation of a long route: reading its points, every leg's
// values, one committed transaction per leg, the route row and the turn
// anticipation pass, on a database file like the program's.

#include "bench/benchsupport.h"
#include "db/database.h"
#include "db/sql.h"
#include "foundation/messages.h"
#include "nav/routecalc.h"

#include <QCoreApplication>

using namespace arvel;

namespace {

constexpr int kPoints = 200;

void CalculateRoute200(benchmark::State& state)
{
    const bench::TempDatabase database;
    if (!database.ok) {
        state.SkipWithError("cannot create the database");
        return;
    }
    const qint64 route = bench::BuildZigzagRoute(db::Connection(), kPoints);
    bench::SilentMessages messages;
    ScopedMessages scope(&messages);
    for (auto _ : state) {
        if (!nav::CalculateRoute(route)) {
            state.SkipWithError(qPrintable(messages.lastError));
            break;
        }
    }
    state.counters["legs"] = kPoints - 1;
    db::CloseConnection();
}

}  // namespace

BENCHMARK(CalculateRoute200)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    return bench::RunBenchmarks<QCoreApplication>(argc, argv);
}
