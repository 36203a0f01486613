// The MO calculation of a large airport: 10 threshold runways and 200 MO
// points read, every X and Y computed, GOCalc emptied and its 200 rows
// written in one transaction and read back as the report and arvel-tool
// read them, on a database file like the program's. The previous
// calculation's rows are there to be replaced, as in use. Goal: within 1.3
// times its limit through SQLite's C API (CPU time), timed pair by pair.

#include "bench/benchsupport.h"
#include "db/database.h"
#include "db/sql.h"
#include "foundation/messages.h"
#include "nav/mocalc.h"

#include <QCoreApplication>

#ifdef ARVEL_BENCH_SQLITE
#include "bench/limits.h"
#include "db/direct.h"
#endif

using namespace arvel;

namespace {

constexpr int kRunways = 10;
constexpr int kMOPoints = 200;

QString Text(int hundredths, bool latitude)
{
    return QStringLiteral("%1%2*%3.%4")
        .arg(latitude ? QStringLiteral("N") : QStringLiteral("E"))
        .arg(hundredths / 6000, latitude ? 2 : 3, 10, QLatin1Char('0'))
        .arg(hundredths / 100 % 60, 2, 10, QLatin1Char('0'))
        .arg(hundredths % 100, 2, 10, QLatin1Char('0'));
}

qint64 BuildAirport(const QSqlDatabase& db)
{
    db::Transaction transaction(db);
    db::Exec(db, "INSERT INTO Punkts (ID, Type, Name, LAT, LON, MS) VALUES ('UUEE', 'Airport', 'Big', 'N55*58.40', 'E037*24.90', 10)");
    const qint64 ap = db::Scalar(db, "SELECT MAX(Code) FROM Punkts").toLongLong();
    const int lat = 55 * 6000 + 58 * 100 + 40, lon = 37 * 6000 + 24 * 100 + 90;
    for (int r = 0; r < kRunways; ++r) {
        db::Exec(db, QStringLiteral("INSERT INTO Runways (AP, Runway, TMCourse, FT, TLat, TLon, TMS, TFHMS) "
                                    "VALUES (%1, ?, ?, TRUE, ?, ?, 10.0, ?)").arg(ap),
                 {QStringLiteral("R%1").arg(r), 36.0 * r + 0.5, Text(lat + 13 * r, true), Text(lon + 7 * r, false), r % 2});
    }
    for (int p = 0; p < kMOPoints; ++p) {
        db::Exec(db, QStringLiteral("INSERT INTO GOPunkts (AP, ID, Lat, Lon) VALUES (%1, ?, ?, ?)").arg(ap),
                 {QStringLiteral("MO%1").arg(p, 3, 10, QLatin1Char('0')), Text(lat - 600 + (p * 37) % 1200, true),
                  Text(lon - 900 + (p * 53) % 1800, false)});
    }
    transaction.commit();
    return ap;
}

#ifdef ARVEL_BENCH_SQLITE
// The calculation, its rows read back as the report reads them, against the
// limit through SQLite's C API (bench/limits.h: the runways and MO points
// read, GOCalc emptied and its rows written in one transaction by one
// prepared statement, read back and formatted), pair by pair on one
// connection.
void CalculateMOAgainstLimit(benchmark::State& state)
{
    const bench::TempDatabase database;
    if (!database.ok)
        return state.SkipWithError("cannot create the database");
    const qint64 airport = BuildAirport(db::Connection());
    bench::SilentMessages messages;
    ScopedMessages scope(&messages);
    sqlite3* handle = db::SqliteHandle(db::Connection());
    const auto program = [&] {
        if (nav::CalculateMOPoints(airport).outcome != nav::MOCalculationResult::Outcome::Done)
            return false;
        benchmark::DoNotOptimize(nav::ReadMOResults(db::Connection()));
        return true;
    };
    const auto limit = [&] {
        std::string rows;
        const bool ok = bench::limit::MO(handle, airport, rows) == 0;
        benchmark::DoNotOptimize(rows);
        return ok;
    };
    if (!bench::RunPairs(state, program, limit))
        state.SkipWithError(messages.lastError.isEmpty() ? "the limit's writes failed" : qPrintable(messages.lastError));
    state.counters["rows"] = kMOPoints;
    state.counters["runways"] = kRunways;
    db::CloseConnection();
}
#endif

}  // namespace

#ifdef ARVEL_BENCH_SQLITE
// Enough pairs for a steady median: a few seconds.
BENCHMARK(CalculateMOAgainstLimit)->Iterations(1000)->Unit(benchmark::kMillisecond);
const bool kCompared = (bench::ComparePaired("CalculateMOAgainstLimit", "mo", "its limit", 1.3), true);
#endif

int main(int argc, char** argv)
{
    return bench::RunBenchmarks<QCoreApplication>(argc, argv);
}
