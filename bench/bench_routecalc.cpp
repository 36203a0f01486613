// The whole route calculation of a long route: reading its points, every leg's
// values, one committed transaction per leg, then the route row with the turn
// anticipation pass, on a database file like the program's. The baseline is
// what a script of the same UPDATE statements, a transaction per row, costs
// SQLite alone (sqlite3_exec of their text, as the sqlite3 shell runs a script).
//
// Sizes: 200 points (the target of a long real route: under 100 ms) and
// ARVEL_BENCH_ROUTE_POINTS (default 20,000) with a quarter of it, to show the
// growth is linear.

#include "bench/benchsupport.h"
#include "db/database.h"
#include "db/sql.h"
#include "foundation/messages.h"
#include "nav/routecalc.h"

#include <QCoreApplication>

#ifdef ARVEL_BENCH_SQLITE
#include <sqlite3.h>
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
// The same writes as a script: every leg row, the last point's row, each in a
// transaction of its own, then the route row and the LUR values together.
void ScriptOfTheSameUpdates(benchmark::State& state)
{
    const int points = int(state.range(0));
    const bench::TempDatabase database;
    if (!database.ok) {
        state.SkipWithError("cannot create the database");
        return;
    }
    const qint64 route = bench::BuildZigzagRoute(db::Connection(), points);
    QList<qint64> codes;
    db::Query q(db::Connection(), QStringLiteral("SELECT Code FROM Points WHERE Route = %1 ORDER BY Number").arg(route));
    q.exec();
    while (q.next())
        codes << q.integer(QStringLiteral("Code"));
    const QString path = database.dir.filePath(db::kDatabaseFileName);
    db::CloseConnection();
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &handle, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        state.SkipWithError("cannot open the database");
        return;
    }
    sqlite3_exec(handle, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=NORMAL; PRAGMA cache_spill=OFF;", nullptr, nullptr, nullptr);
    for (auto _ : state) {
        for (int k = 0; k + 1 < codes.size(); ++k) {
            const QByteArray sql = QStringLiteral(
                "BEGIN; UPDATE Points SET IPU = 82.3, MPU = 70.1, S = -%1.5, Sp = %1.0, P_V = 1.2, P_P = -3.4, "
                "OZMPU_V = 71.3, OZMPU_P = 74.7, Sm = 12.3, Zm = -4.5, UKm = 80.1, Am = 200.2, Dm = 33.3 "
                "WHERE Code = %2; COMMIT;").arg(k).arg(codes[k]).toUtf8();
            sqlite3_exec(handle, sql.constData(), nullptr, nullptr, nullptr);
        }
        sqlite3_exec(handle, QStringLiteral("BEGIN; UPDATE Points SET IPU = NULL, MPU = NULL, S = NULL, Sp = 619.9, "
                                            "P_V = NULL, P_P = NULL, OZMPU_V = NULL, OZMPU_P = NULL, Sm = NULL, "
                                            "Zm = NULL, UKm = NULL, Am = NULL, Dm = NULL WHERE Code = %1; COMMIT;")
                                 .arg(codes.last()).toUtf8().constData(),
                     nullptr, nullptr, nullptr);
        QByteArray last = QStringLiteral("BEGIN; UPDATE Routes SET S = 619.9, Vilka = -4.1, FCalc = TRUE WHERE Code = %1;")
                              .arg(route).toUtf8();
        for (int k = 0; k + 1 < codes.size(); ++k)
            last += QStringLiteral(" UPDATE Points SET LUR = 5 WHERE Code = %1;").arg(codes[k]).toUtf8();
        last += " COMMIT;";
        sqlite3_exec(handle, last.constData(), nullptr, nullptr, nullptr);
    }
    sqlite3_close(handle);
}
#endif

void Sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(200)->Arg(kLarge / 4)->Arg(kLarge);
}

const bool kRegistered = [] {
    benchmark::RegisterBenchmark("CalculateRoute", CalculateRoute)
        ->Apply(Sizes)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
#ifdef ARVEL_BENCH_SQLITE
    benchmark::RegisterBenchmark("ScriptOfTheSameUpdates", ScriptOfTheSameUpdates)
        ->Apply(Sizes)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
    bench::CompareTo("CalculateRoute/" + std::to_string(kLarge), "ScriptOfTheSameUpdates/" + std::to_string(kLarge), 1.3);
#endif
    // Linear growth: four times the points, about four times the time. A
    // committed row costs SQLite itself more as the database grows (the
    // script's time per row grows too), so the calculation's growth is
    // measured against the script's.
    bench::CompareTo("CalculateRoute/" + std::to_string(kLarge), "CalculateRoute/" + std::to_string(kLarge / 4), 4.4);
#ifdef ARVEL_BENCH_SQLITE
    bench::CompareGrowth("CalculateRoute", "ScriptOfTheSameUpdates", std::to_string(kLarge / 4), std::to_string(kLarge),
                         1.1);
#endif
    return true;
}();

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunBenchmarks<QCoreApplication>(argc, argv);
}
