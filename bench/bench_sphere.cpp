// The spherical functions (distance, course) before and after the program's
// database is opened. Opening it loads the SQLite driver, and on the way Qt
// hashes strings for its plugin tables: on processors with VAES, Qt 6.4's
// string hash runs 256-bit AVX instructions and returns without vzeroupper,
// so that every later plain SSE instruction waits on the upper halves of the
// registers (the AVX-SSE transition penalty), until something clears them.
// Any QHash<QString, ...> does the same, so the functions clear them
// themselves (foundation/vectorstate.h). With the database open, the
// functions are timed pair by pair (bench::RunPairs) right after a string
// hash as Qt's tables make it, against the same right after the upper halves
// were cleared, as before any of Qt's hashing. Measured on a Xeon with
// AVX-512: 87 ns before, 1313 ns after without the clearing, 89 ns with it.
//
// Goal: after the hash / after the clearing within 1.2.

#include "bench/benchsupport.h"
#include "nav/sphere.h"

#include "foundation/vectorstate.h"

#include <QCoreApplication>
#include <QHash>

using namespace arvel;

namespace {

constexpr int kPairs = 1024;

struct Positions
{
    nav::Position from[kPairs];
    nav::Position to[kPairs];

    Positions()
    {
        for (int i = 0; i < kPairs; ++i) {
            from[i] = {0.9 + 0.0001 * i, 0.5 - 0.0002 * i};
            to[i] = {0.3 - 0.0003 * i, 1.9 + 0.0001 * i};
        }
    }
};

const Positions& Data()
{
    static const Positions p;
    return p;
}

void DistanceAndCourse(benchmark::State& state)
{
    const Positions& p = Data();
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(nav::GreatCircleDistance(p.from[i], p.to[i]));
        benchmark::DoNotOptimize(nav::TrueCourse(p.from[i], p.to[i]));
        i = (i + 1) % kPairs;
    }
}

// Both functions over every pair of positions, sixteen times over: about a
// millisecond and a half, well above the clock's grain.
bool AllPairs()
{
    const Positions& p = Data();
    double sum = 0;
    for (int round = 0; round < 16; ++round) {
        for (int i = 0; i < kPairs; ++i)
            sum += nav::GreatCircleDistance(p.from[i], p.to[i]) + nav::TrueCourse(p.from[i], p.to[i]);
    }
    benchmark::DoNotOptimize(sum);
    return true;
}

// What any QHash<QString, ...> does to a key: Qt's seeded string hash, which
// leaves the upper halves dirty where it runs 256-bit instructions.
void HashAsQtTablesDo()
{
    static const QString key = QStringLiteral("QSQLITE driver plugin key, long enough for the wide path");
    benchmark::DoNotOptimize(qHash(key, QHashSeed::globalSeed()));
}

// Opens a program database (the QSQLITE driver loads) and reads from it.
std::unique_ptr<bench::TempDatabase> g_database;

void OpenDatabase(benchmark::State& state)
{
    for (auto _ : state) {
        g_database = std::make_unique<bench::TempDatabase>();
        if (!g_database->ok)
            state.SkipWithError("cannot create the database");
        db::Scalar(db::Connection(), QStringLiteral("SELECT count(*) FROM Punkts"));
    }
}

void DistanceAndCourseWithTheDatabaseOpen(benchmark::State& state)
{
    if (!g_database || !g_database->ok)
        return state.SkipWithError("the database is not open");
    bench::RunPairs(state, [] { HashAsQtTablesDo(); return AllPairs(); },
                    [] { ClearUpperVectorState(); return AllPairs(); });
}

const bool kRegistered = [] {
    benchmark::RegisterBenchmark("DistanceAndCourseBeforeTheDatabase", DistanceAndCourse)->Repetitions(5)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("OpenDatabase", OpenDatabase)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("DistanceAndCourseWithTheDatabaseOpen", DistanceAndCourseWithTheDatabaseOpen)
        ->Iterations(200)->Unit(benchmark::kMillisecond);
    bench::ComparePaired("DistanceAndCourseWithTheDatabaseOpen", "after a string hash", "after the clearing", 1.2);
    return true;
}();

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunBenchmarks<QCoreApplication>(argc, argv);
}
