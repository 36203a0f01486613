// Start-up compaction of a navigation database of ARVEL_BENCH_POINTS points
// (default 100,000), judged on CPU time against its limit, SQLite's own
// VACUUM INTO of the same file (bare C API):
// - half of the points deleted since the last start: copied, checked, swapped in;
// - a tenth deleted (less than a quarter of the file free): left alone after a
//   look at its header, as is a file without free pages.

#include "bench/benchsupport.h"
#include "db/compact.h"
#include "db/database.h"
#include "db/sql.h"

#include <QCoreApplication>
#include <QFile>

#include <sqlite3.h>

using namespace arvel;

namespace {

const int kPunkts = bench::SizeFromEnvironment("POINTS", 100000);

// The database with kPunkts points and no free pages, and copies of it with a
// block of points deleted at once (an import taken back frees whole pages;
// single points deleted here and there leave their pages in use).
struct Templates
{
    bench::TempDatabase database;
    QString full;
    QString tenth;  // a tenth of the points deleted
    QString half;   // half of them deleted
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
            for (int i = 0; i < kPunkts; ++i) {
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
        }
        db::CloseConnection();
        full = database.dir.filePath("full.adb");
        tenth = database.dir.filePath("tenth.adb");
        half = database.dir.filePath("half.adb");
        const QString work = database.dir.filePath(db::kDatabaseFileName);
        ok = QFile::copy(work, full) && Thinned(tenth, kPunkts / 10) && Thinned(half, kPunkts / 2);
    }

    bool Thinned(const QString& target, int deleted)
    {
        const QString work = database.dir.filePath(db::kDatabaseFileName);
        QFile::remove(work);
        if (!QFile::copy(full, work) || !db::OpenConnection(work))
            return false;
        db::Exec(db::Connection(), QStringLiteral("DELETE FROM Punkts WHERE Code > %1").arg(kPunkts - deleted));
        db::CloseConnection();
        return QFile::copy(work, target);
    }
};

Templates& Data()
{
    static Templates t;
    return t;
}

// A program folder whose database is made a fresh copy of a template,
// outside the timing.
struct Folder
{
    QTemporaryDir dir;
    QString file = dir.filePath(db::kDatabaseFileName);

    bool freshCopyOf(const QString& from)
    {
        QFile::remove(file);
        QFile::remove(dir.filePath(db::kCompactFileName));
        return QFile::copy(from, file);
    }
};

void Compact(benchmark::State& state, const QString& from, db::CompactResult expected)
{
    if (!Data().ok)
        return state.SkipWithError("cannot make the databases");
    Folder folder;
    for (auto _ : state) {
        state.PauseTiming();
        const bool copied = folder.freshCopyOf(from);
        state.ResumeTiming();
        if (!copied || db::CompactDatabaseFile(folder.dir.path()) != expected)
            return state.SkipWithError("unexpected result");
    }
    state.counters["MB"] = double(QFile(from).size()) / 1e6;
}

// The limit: what SQLite itself needs to copy the file compactly.
bool VacuumIntoAlone(const Folder& folder)
{
    sqlite3* handle = nullptr;
    bool ok = sqlite3_open_v2(folder.file.toUtf8().constData(), &handle, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    const QByteArray sql = "VACUUM INTO '" + folder.dir.filePath(db::kCompactFileName).toUtf8() + "'";
    ok = ok && sqlite3_exec(handle, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(handle);
    return ok;
}

// Half the file free: the compaction against VACUUM INTO alone, pair by
// pair, each on a fresh copy.
void CompactHalfFree(benchmark::State& state)
{
    if (!Data().ok)
        return state.SkipWithError("cannot make the databases");
    Folder folder;
    bool copied = folder.freshCopyOf(Data().half);
    const auto again = [&] { copied = folder.freshCopyOf(Data().half); };
    const auto compact = [&] {
        return copied && db::CompactDatabaseFile(folder.dir.path()) == db::CompactResult::Compacted;
    };
    if (!bench::RunPairs(state, compact, [&] { return copied && VacuumIntoAlone(folder); }, again, again))
        return state.SkipWithError("unexpected result");
    state.counters["MB"] = double(QFile(Data().half).size()) / 1e6;
}

void CompactTenthFree(benchmark::State& state)
{
    Compact(state, Data().tenth, db::CompactResult::NothingToReclaim);
}

void CompactWithoutFreePages(benchmark::State& state)
{
    Compact(state, Data().full, db::CompactResult::NothingToReclaim);
}

}  // namespace

BENCHMARK(CompactHalfFree)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(CompactTenthFree)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(CompactWithoutFreePages)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    // The start waits for a compaction at most 1.3 times SQLite's own copy.
    bench::ComparePaired("CompactHalfFree", "the compaction", "VACUUM INTO alone", 1.3);
    return bench::RunBenchmarks<QCoreApplication>(argc, argv);
}
