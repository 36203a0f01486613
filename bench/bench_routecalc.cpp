// The whole route calculation of a long route: reading its points, every leg's
// values, one committed transaction per leg, the route row and the turn
// anticipation pass, on a database file like the program's.

#include "bench/benchsupport.h"
#include "db/database.h"
#include "db/sql.h"
#include "foundation/messages.h"
#include "nav/routecalc.h"

#include <QCoreApplication>

#include <cmath>

using namespace arvel;

namespace {

constexpr int kPoints = 200;

// The completion message is not what is measured.
class SilentMessages : public MessageSink
{
public:
    void error(QObject*, const QString&, const QString& text) override { lastError = text; }
    bool question(QObject*, const QString&, const QString&) override { return false; }
    void information(QObject*, const QString&, const QString&) override {}
    QString lastError;
};

// Stored text of a coordinate in degrees: "N50*12.00", "E010*06.00".
QString Stored(double degrees, bool latitude)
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

// A zigzag eastward from central Europe into Siberia with a beacon beside
// every second leg's start point.
qint64 BuildRoute(const QSqlDatabase& db)
{
    db::Transaction t(db);
    db::Query r(db, "INSERT INTO Routes (Name, FCalc) VALUES ('bench', FALSE)");
    r.exec();
    const qint64 route = r.lastInsertId();
    for (int i = 0; i < kPoints; ++i) {
        const double lat = 50.0 + (i % 2) * 0.4 + i * 0.02;
        const double lon = 10.0 + i * 0.45;
        db::Query p(db, "INSERT INTO Punkts (ID, Type, LAT, LON, MS) VALUES ('P', 'Intersection', ?, ?, ?)");
        p.bind(Stored(lat, true)).bind(Stored(lon, false)).bind(std::round(i * 0.7) / 10.0).exec();
        QVariant beacon(QMetaType(QMetaType::LongLong));
        if (i % 2 == 0 && i + 1 < kPoints) {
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

void CalculateRoute200(benchmark::State& state)
{
    const bench::TempDatabase database;
    if (!database.ok) {
        state.SkipWithError("cannot create the database");
        return;
    }
    const qint64 route = BuildRoute(db::Connection());
    SilentMessages messages;
    ScopedMessages scope(&messages);
    for (auto _ : state) {
        if (!nav::CalculateRoute(route)) {
            state.SkipWithError(qPrintable(messages.lastError));
            break;
        }
    }
    state.counters["legs"] = kPoints - 1;
    db::CloseConnection();
}

}  // namespace

BENCHMARK(CalculateRoute200)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    return bench::RunBenchmarks<QCoreApplication>(argc, argv);
}
