#pragma once

// What every benchmark program shares: a database of its own, and main().

#include "db/database.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace arvel::bench {

// A new database with the program's schema in a temporary folder, open as the
// program's connection. ok is false when it could not be made or opened.
// The connection stays open: a benchmark that needs it closed closes it.
struct TempDatabase
{
    QTemporaryDir dir;
    bool ok = false;

    TempDatabase()
    {
        const QString path = dir.filePath(db::kDatabaseFileName);
        ok = db::CreateDatabaseFile(path) && db::OpenConnection(path);
    }
};

// The body of a benchmark program's main(): the application object App
// (QCoreApplication, or QApplication for windows), then the benchmarks the
// command line names. An argument it does not know is an error.
template <class App>
int RunBenchmarks(int argc, char** argv)
{
    App app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace arvel::bench
