// The beacons over a world-wide set (ARVEL_BENCH_BEACONS, default 20,000):
// the search within range around a position with about twenty candidates
// (RSBNSelect emptied and filled included) against its limit through
// SQLite's C API (the SELECT of its five columns, the same rows written in
// one transaction), and the beacons window opened until painted against the
// bare SELECT of its list through SQLite's C API.
//
// Targets (CPU time, each pair of subject and limit timed together): the
// search's median under 20 ms and within 1.3 times its limit; the window
// within 1.3 times the SELECT of its list from 100,000 beacons on.

#include "bench/benchsupport.h"
#include "db/database.h"
#include "db/direct.h"
#include "db/sql.h"
#include "nav/beaconsearch.h"
#include "nav/coords.h"
#include "reference/beaconsdata.h"
#include "reference/tf_beacon.h"
#include "reference/tf_rsbn.h"

#include <QApplication>
#include <QRandomGenerator>

#ifdef ARVEL_BENCH_SQLITE
#include <sqlite3.h>
#endif

#include <cmath>

using namespace arvel;

namespace {

const int kBeacons = bench::SizeFromEnvironment("BEACONS", 20000);
const QString kLat = QStringLiteral("N55*45.00");
const QString kLon = QStringLiteral("E037*37.00");

QString CoordinateText(double degrees, bool latitude)
{
    const int hundredths = int(std::lround(std::abs(degrees) * 6000));
    const QChar hemisphere = latitude ? (degrees < 0 ? u'S' : u'N') : (degrees < 0 ? u'W' : u'E');
    return QStringLiteral("%1%2*%3.%4")
        .arg(hemisphere)
        .arg(hundredths / 6000, latitude ? 2 : 3, 10, QLatin1Char('0'))
        .arg(hundredths / 100 % 60, 2, 10, QLatin1Char('0'))
        .arg(hundredths % 100, 2, 10, QLatin1Char('0'));
}

struct Fixture
{
    bench::TempDatabase database;
    bool ok = false;

    Fixture()
    {
        if (!database.ok)
            return;
        const QSqlDatabase db = db::Connection();
        db::Transaction t(db);
        QRandomGenerator random(20000);
        for (int i = 0; i < kBeacons; ++i) {
            // Evenly over the sphere: the sine of the latitude is uniform.
            const double lat = std::asin(random.generateDouble() * 2 - 1) * nav::kRadToDeg;
            const double lon = random.generateDouble() * 360 - 180;
            const bool vor = i % 2 == 0;
            BeaconRecord b;
            b.id = QStringLiteral("B%1").arg(i, 5, 36, QLatin1Char('0')).toUpper();
            b.name = QStringLiteral("Beacon %1").arg(i);
            b.lat = CoordinateText(std::min(lat, 89.99), true);
            b.lon = CoordinateText(std::min(lon, 179.99), false);
            b.vor = vor;
            b.freq = 108 + (i % 100) / 10.0;
            b.channel = vor ? std::nullopt : std::optional<qint64>(i % 100);
            b.angle = vor ? (i % 20) - 10.0 : 0.0;
            b.range = vor ? 200.0 + random.bounded(400) : kRsbnRangeKm;
            InsertBeacon(db, b);
        }
        t.commit();
        ok = true;
    }
};

Fixture& Data()
{
    static Fixture f;
    return f;
}

#ifdef ARVEL_BENCH_SQLITE
// The search's limit through SQLite's C API: its five columns of every beacon
// read as SQLite holds them, then, in one transaction, RSBNSelect emptied and
// the same number of candidates written by one prepared statement.
void LimitSearch(sqlite3* sqlite, int candidates)
{
    sqlite3_exec(sqlite, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_exec(sqlite, "DELETE FROM RSBNSelect", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(sqlite, "SELECT Code, ID, LAT, LON, Range FROM RSBN", -1, &st, nullptr);
    qint64 sum = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        sum += sqlite3_column_int64(st, 0);
        for (int c = 1; c <= 3; ++c) {
            benchmark::DoNotOptimize(sqlite3_column_text(st, c));
            sum += sqlite3_column_bytes(st, c);
        }
        sum += qint64(sqlite3_column_double(st, 4));
    }
    sqlite3_finalize(st);
    sqlite3_prepare_v2(sqlite, "INSERT INTO RSBNSelect (RSBN, L) VALUES (?, ?)", -1, &st, nullptr);
    for (int i = 0; i < candidates; ++i) {
        sqlite3_bind_int64(st, 1, i + 1);
        sqlite3_bind_double(st, 2, 100.0 + i);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(sqlite, "COMMIT", nullptr, nullptr, nullptr);
    benchmark::DoNotOptimize(sum);
}

// The search against its limit, pair by pair.
void SearchAgainstLimit(benchmark::State& state)
{
    if (!Data().ok)
        return state.SkipWithError("cannot build the database");
    const nav::Position here{nav::StoredCoordToRadians(kLat), nav::StoredCoordToRadians(kLon)};
    int candidates = nav::FindBeaconsInRange(here).candidates;
    sqlite3* sqlite = db::SqliteHandle(db::Connection());
    bench::RunPairs(
        state, [&] { return (candidates = nav::FindBeaconsInRange(here).candidates) >= 0; },
        [&] { return LimitSearch(sqlite, candidates), true; });
    state.counters["candidates"] = candidates;
}
// Enough pairs for a steady median: a few seconds.
BENCHMARK(SearchAgainstLimit)->Iterations(200)->Unit(benchmark::kMillisecond);
const bool kSearchCompared = (bench::ComparePaired("SearchAgainstLimit", "the beacon search", "its limit", 1.3),
                               bench::WithinTime("SearchAgainstLimit", 0.020, true, {}, "subject ms"), true);
#endif

#ifdef ARVEL_BENCH_SQLITE
// The beacons window shown until painted against the bare SELECT of its
// list, pair by pair; the window is closed after each opening, untimed.
void OpenBeaconsWindow(benchmark::State& state)
{
    if (!Data().ok)
        return state.SkipWithError("cannot build the database");
    BeaconTable table;
    TF_Beacon editor(table);
    TF_RSBN window(table, editor);
    sqlite3* sqlite = db::SqliteHandle(db::Connection());
    const QByteArray sql = BeaconsListSql().toUtf8();
    const auto open = [&] {
        window.show();
        QApplication::processEvents();
        return window.QRSBN().rowCount() == kBeacons;
    };
    const auto close = [&] {
        window.close();
        QApplication::processEvents();
    };
    if (!bench::RunPairs(state, open, [&] { return bench::BareSelect(sqlite, sql) == kBeacons; }, close))
        return state.SkipWithError("the list is not every beacon");
    state.counters["rows"] = double(kBeacons);
}
BENCHMARK(OpenBeaconsWindow)->Unit(benchmark::kMillisecond)->Iterations(20);
// The fixed cost of showing and painting the window weighs on a short list:
// the goal is for lists of world size.
const bool kListCompared = (bench::ComparePaired("OpenBeaconsWindow", "the beacons window opened", "the bare SELECT",
                                                 1.3, kBeacons >= 100000, "at 100000 beacons and more"),
                            true);
#endif

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return bench::RunBenchmarks<QApplication>(argc, argv);
}
