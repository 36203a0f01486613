#pragma once

// What every benchmark program shares: a database of its own, and main().

#include "db/database.h"
#include "db/sql.h"
#include "foundation/messages.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>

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

// Keeps the last error and answers No; the messages a benchmark runs into
// (a completion message, say) are not what it measures.
class SilentMessages : public MessageSink
{
public:
    void error(QObject*, const QString&, const QString& text) override { lastError = text; }
    bool question(QObject*, const QString&, const QString&) override { return false; }
    void information(QObject*, const QString&, const QString&) override {}
    QString lastError;
};

// Stored text of a coordinate in degrees: "N50*12.00", "E010*06.00".
inline QString Stored(double degrees, bool latitude)
{
    const QChar hemisphere = latitude ? (degrees < 0 ? u'S' : u'N') : (degrees < 0 ? u'W' : u'E');
    const double a = std::fabs(degrees);
    int whole = int(a);
    int hundredths = int(std::lround((a - whole) * 6000.0));
    if (hundredths == 6000) {
        ++whole;
        hundredths = 0;
    }
    return hemisphere + QStringLiteral("%1*%2.%3")
                            .arg(whole, latitude ? 2 : 3, 10, QChar(u'0'))
                            .arg(hundredths / 100, 2, 10, QChar(u'0'))
                            .arg(hundredths % 100, 2, 10, QChar(u'0'));
}

// A route of `points` intersections zigzagging eastward from central Europe
// into Siberia, with a beacon beside every second leg's start point; not
// calculated. Returns its Code.
inline qint64 BuildZigzagRoute(const QSqlDatabase& db, int points)
{
    db::Transaction t(db);
    db::Query r(db, "INSERT INTO Routes (Name, FCalc) VALUES ('bench', FALSE)");
    r.exec();
    const qint64 route = r.lastInsertId();
    for (int i = 0; i < points; ++i) {
        const double lat = 50.0 + (i % 2) * 0.4 + i * 0.02;
        const double lon = 10.0 + i * 0.45;
        db::Query p(db, "INSERT INTO Punkts (ID, Type, LAT, LON, MS) VALUES ('P', 'Intersection', ?, ?, ?)");
        p.bind(Stored(lat, true)).bind(Stored(lon, false)).bind(std::round(i * 0.7) / 10.0).exec();
        QVariant beacon(QMetaType(QMetaType::LongLong));
        if (i % 2 == 0 && i + 1 < points) {
            db::Query b(db, "INSERT INTO RSBN (ID, LAT, LON, FVOR, Angle, Range) VALUES ('B', ?, ?, TRUE, 2.5, 360)");
            b.bind(Stored(lat + 0.5, true)).bind(Stored(lon + 0.3, false)).exec();
            beacon = b.lastInsertId();
        }
        db::Exec(db, QStringLiteral("INSERT INTO Points (Route, Number, Punkt, RSBN) VALUES (%1, %2, %3, ?)")
                         .arg(route).arg(i + 1).arg(p.lastInsertId()), {beacon});
    }
    t.commit();
    return route;
}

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
