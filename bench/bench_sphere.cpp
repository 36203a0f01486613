// The spherical functions (distance, course) before and after the program's
// database is opened. Opening it loads the SQLite driver, and on the way Qt
// hashes strings for its plugin tables: on processors with VAES, Qt 6.4's
// string hash runs 256-bit AVX instructions and returns without vzeroupper,
// so that every later plain SSE instruction waits on the upper halves of the
// registers (the AVX-SSE transition penalty), until something clears them.
// Any QHash<QString, ...> does the same, so the functions clear them
// themselves (foundation/vectorstate.h); this pair shows they keep their
// speed once the database is open. Measured on a Xeon with AVX-512: 87 ns
// before, 1313 ns after without the clearing, 89 ns with it.
//
// Goal: after / before within 1.2.

#include "bench/benchsupport.h"
#include "nav/sphere.h"

#include <QCoreApplication>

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

const bool kRegistered = [] {
    benchmark::RegisterBenchmark("DistanceAndCourseBeforeTheDatabase", DistanceAndCourse)->Repetitions(5)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("OpenDatabase", OpenDatabase)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("DistanceAndCourseWithTheDatabaseOpen", DistanceAndCourse)->Repetitions(5)->ReportAggregatesOnly(true);
    bench::CompareTo("DistanceAndCourseWithTheDatabaseOpen", "DistanceAndCourseBeforeTheDatabase", 1.2);
    return true;
}();

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunBenchmarks<QCoreApplication>(argc, argv);
}
