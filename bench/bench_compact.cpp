// Start-up compaction of a navigation database of ARVEL_BENCH_POINTS points
// (default 100,000): a file with free pages (points deleted since the last
// start) is copied, checked and swapped in; a file without them is left
// alone after one look at its header.

#include "bench/benchsupport.h"
#include "db/compact.h"
#include "db/database.h"
#include "db/sql.h"

#include <QCoreApplication>
#include <QFile>

using namespace arvel;

namespace {

const int kPunkts = bench::SizeFromEnvironment("POINTS", 100000);
const int kDeleted = kPunkts / 10;  // freed before the start that compacts

// Two database files made once: `full` without free pages, `thinned` with the
// pages of kDeleted deleted points on its free list.
struct Templates
{
    bench::TempDatabase database;
    QString full;
    QString thinned;
    bool ok = false;

    Templates()
    {
        if (!database.ok)
            return;
        {
            const QSqlDatabase db = db::Connection();
            db::Transaction t(db);
            db::Query q(db, "INSERT INTO Punkts (ID, Type, Name, Freq, LAT, LON, MS, FHMS) VALUES (?, ?, ?, ?, ?, ?, ?, 0)");
            static const char* types[] = {"Intersection", "Airport", "NDB", "VOR"};
            for (int i = 0; i < kPunkts + kDeleted; ++i) {
                q.rebind().bind(QStringLiteral("P%1").arg(i, 5, 36, QLatin1Char('0')).toUpper())
                    .bind(QString::fromLatin1(types[i % 4]))
                    .bind(QStringLiteral("Point number %1").arg(i))
                    .bind(QStringLiteral("%1").arg(108 + i % 10))
                    .bind(QStringLiteral("N55*%1.00").arg(i % 60, 2, 10, QLatin1Char('0')))
                    .bind(QStringLiteral("E037*%1.00").arg(i % 60, 2, 10, QLatin1Char('0')))
                    .bind(double(i % 200) / 10.0)
                    .exec();
            }
            t.commit();
            // A block of points deleted at once (an import taken back) frees
            // whole pages; single points deleted here and there leave their
            // pages in use, and those are not worth a copy.
            db::Exec(db, QStringLiteral("DELETE FROM Punkts WHERE Code > %1").arg(kPunkts));
        }
        // Closed only once no handle of it is left.
        db::CloseConnection();
        const QString work = database.dir.filePath(db::kDatabaseFileName);
        thinned = database.dir.filePath("thinned.adb");
        full = database.dir.filePath("full.adb");
        if (!QFile::copy(work, thinned))
            return;
        if (db::CompactDatabaseFile(database.dir.path()) != db::CompactResult::Compacted
            || !QFile::copy(work, full))
            return;
        ok = true;
    }
};

Templates& Data()
{
    static Templates t;
    return t;
}

void Compact(benchmark::State& state, bool freePages, db::CompactResult expected)
{
    const Templates& data = Data();
    if (!data.ok) {
        state.SkipWithError("cannot make the databases");
        return;
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(db::kDatabaseFileName);
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(file);
        const bool copied = QFile::copy(freePages ? data.thinned : data.full, file);
        state.ResumeTiming();
        if (!copied || db::CompactDatabaseFile(dir.path()) != expected) {
            state.SkipWithError("unexpected compaction result");
            return;
        }
    }
    state.counters["MB"] = double(QFile(file).size()) / 1e6;
}

void CompactWithFreePages(benchmark::State& state)
{
    Compact(state, true, db::CompactResult::Compacted);
}

void CompactWithoutFreePages(benchmark::State& state)
{
    Compact(state, false, db::CompactResult::NothingToReclaim);
}

}  // namespace

BENCHMARK(CompactWithFreePages)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(CompactWithoutFreePages)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    return bench::RunBenchmarks<QCoreApplication>(argc, argv);
}
