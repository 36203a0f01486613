// The points list with a full navigation database (ARVEL_BENCH_POINTS points,
// default 100,000): loading it, one step of the incremental search, and a
// title-click sort. Each has to feel immediate.

#include "bench/benchsupport.h"
#include "db/database.h"
#include "db/rowset.h"
#include "db/sql.h"

#include <QCoreApplication>

#include <memory>

using namespace arvel::db;

namespace {

const int kPunkts = arvel::bench::SizeFromEnvironment("POINTS", 100000);
const char* kPunktsSql = "SELECT Code, ID, Name, Type, Freq, LAT, LON, MS, FHMS FROM Punkts ORDER BY ID";

struct Fixture
{
    arvel::bench::TempDatabase database;
    bool ok = false;  // the database is there and filled

    Fixture()
    {
        if (!database.ok)
            return;
        const QSqlDatabase db = Connection();
        Transaction t(db);
        static const char* types[] = {"Intersection", "Airport", "NDB", "VOR"};
        Query q(db, "INSERT INTO Punkts (ID, Type, Name, Freq, LAT, LON, MS, FHMS) VALUES (?, ?, ?, ?, ?, ?, ?, FALSE)");
        for (int i = 0; i < kPunkts; ++i) {
            // Scrambled so that the sort has real work to do.
            const int k = int((i * 7919LL) % kPunkts);
            q.rebind().bind(QStringLiteral("P%1").arg(k, 5, 36, QLatin1Char('0')).toUpper())
                .bind(QString::fromLatin1(types[k % 4]))
                .bind(QStringLiteral("Point name %1").arg((k * 31) % kPunkts))
                .bind(QStringLiteral("%1").arg(108 + k % 10))
                .bind(QStringLiteral("N55*%1.00").arg(k % 60, 2, 10, QLatin1Char('0')))
                .bind(QStringLiteral("E037*%1.00").arg(k % 60, 2, 10, QLatin1Char('0')))
                .bind(double(k % 200) / 10.0)
                .exec();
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

void LoadPunkts(benchmark::State& state)
{
    if (!Data().ok)
        return state.SkipWithError("cannot build the database");
    for (auto _ : state) {
        RowSet rows;
        rows.setQuery(QString::fromLatin1(kPunktsSql));
        rows.open();
        benchmark::DoNotOptimize(rows.rowCount());
    }
}
BENCHMARK(LoadPunkts)->Unit(benchmark::kMillisecond);

void SearchStep(benchmark::State& state)
{
    if (!Data().ok)
        return state.SkipWithError("cannot build the database");
    RowSet rows;
    rows.setQuery(QString::fromLatin1(kPunktsSql));
    rows.open();
    // A name found near the end of the ID order: the search walks almost every row.
    const QString last = rows.valueAt(rows.rowCount() - 1, QStringLiteral("Name")).toString().toLower();
    for (auto _ : state)
        benchmark::DoNotOptimize(rows.locatePrefix(QStringLiteral("Name"), last));
}
BENCHMARK(SearchStep)->Unit(benchmark::kMillisecond);

void SortByName(benchmark::State& state)
{
    if (!Data().ok)
        return state.SkipWithError("cannot build the database");
    RowSet rows;
    rows.setQuery(QString::fromLatin1(kPunktsSql));
    rows.open();
    bool ascending = true;
    for (auto _ : state) {
        rows.sort(QStringLiteral("Name"), ascending ? RowSet::SortOrder::Ascending : RowSet::SortOrder::Descending);
        ascending = !ascending;
    }
}
BENCHMARK(SortByName)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return arvel::bench::RunBenchmarks<QCoreApplication>(argc, argv);
}
