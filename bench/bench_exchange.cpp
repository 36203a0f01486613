// The exchange with the simulator over a full navigation database
// (ARVEL_BENCH_POINTS points, default 100,000): reading a 60-waypoint flight
// plan, importing it (every waypoint looked up, the first time also stored),
// and writing the files of a
// 66-point route.
//
// Target: an import under 100 ms, so the hourglass barely shows.

#include "bench/benchsupport.h"
#include "db/database.h"
#include "db/sql.h"
#include "exchange/flightplan.h"
#include "exchange/navcomputer.h"
#include "exchange/planimport.h"
#include "exchange/q40.h"
#include "nav/magdec.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

using namespace arvel;

namespace {

const int kPunkts = bench::SizeFromEnvironment("POINTS", 100000);
constexpr int kWaypoints = 60;

QByteArray Plan()
{
    QByteArray out = "[flightplan]\r\ntitle=EGLL to UUEE\r\ncruising_altitude=35000\r\n"
                     "departure_id=EGLL, N51* 28.65', W0* 27.68', +000083.00\r\n"
                     "destination_id=UUEE, N55* 58.40', E37* 24.90', +000630.00\r\n";
    for (int i = 0; i < kWaypoints; ++i)
        out += QStringLiteral("waypoint.%1=EG, W%1, L980, W%1, I, N%2* %3.00', E%4* 30.00', +000000.00, \r\n")
                   .arg(i).arg(50 + i % 10).arg(10 + i % 40).arg(i % 40)
                   .toLatin1();
    return out;
}

struct Fixture
{
    bench::TempDatabase database;
    QString fsPath;
    QString planFile;
    bool ok = false;

    Fixture()
    {
        if (!database.ok)
            return;
        fsPath = database.dir.filePath("fs/");
        QDir().mkpath(fsPath + "Scenery/BASE/Scenery");
        QFile table(fsPath + "Scenery/BASE/Scenery/magdec.bgl");
        if (!table.open(QIODevice::WriteOnly))
            return;
        QByteArray cells(136 + 2 * 360 * 181, '\1');
        table.write(cells);
        table.close();
        planFile = database.dir.filePath("plan.pln");
        QFile plan(planFile);
        if (!plan.open(QIODevice::WriteOnly))
            return;
        plan.write(Plan());
        plan.close();

        const QSqlDatabase db = db::Connection();
        db::Transaction t(db);
        static const char* types[] = {"Intersection", "Airport", "NDB", "VOR"};
        db::Query q(db, "INSERT INTO Punkts (ID, Type, LAT, LON, MS) VALUES (?, ?, ?, ?, 5)");
        for (int i = 0; i < kPunkts; ++i) {
            const int k = int((i * 7919LL) % kPunkts);
            q.rebind().bind(QStringLiteral("P%1").arg(k, 5, 36, QLatin1Char('0')).toUpper()).bind(types[k % 4])
                .bind(QStringLiteral("N%1*%2.00").arg(40 + k % 30).arg(k % 60, 2, 10, QLatin1Char('0')))
                .bind(QStringLiteral("E0%1*00.00").arg(10 + k % 80)).exec();
        }
        t.commit();
        ok = true;
    }
};

Fixture& Shared()
{
    static Fixture f;
    return f;
}

nav::RouteReport Route66()
{
    nav::RouteReport r;
    r.apV = "EGLL";
    r.apP = "UUEE";
    r.vilka = 3.5;
    r.fl = 10650;
    for (int i = 0; i < 66; ++i) {
        nav::RoutePointReport p;
        p.id = QStringLiteral("W%1").arg(i);
        p.type = "Intersection";
        p.lat = QStringLiteral("N%1*10.00").arg(50 + i % 10);
        p.lon = QStringLiteral("E0%1*30.00").arg(10 + i % 40);
        p.s = -42.35;
        p.ozmpuV = 87.25;
        p.ipu = 86.0;
        if (i % 3 == 0) {
            p.rsbn = 1;
            p.beacon = nav::ReportBeacon{};
            p.sm = 12.3;
            p.zm = -4.5;
            p.ukm = 1.2;
            p.am = 271.5;
            p.dm = 56.7;
        }
        r.points.push_back(p);
    }
    return r;
}

void BM_ReadFlightPlan(benchmark::State& state)
{
    const QByteArray bytes = Plan();
    for (auto _ : state)
        benchmark::DoNotOptimize(exchange::ReadFlightPlan(bytes));
}
BENCHMARK(BM_ReadFlightPlan)->Unit(benchmark::kMicrosecond);

// The first run stores the 60 points; every later one finds them all.
void BM_ImportFlightPlan(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!f.ok) {
        state.SkipWithError("no database");
        return;
    }
    for (auto _ : state) {
        if (!exchange::ImportFlightPlan(db::Connection(), f.planFile, nav::MagDecTablePath(f.fsPath))) {
            state.SkipWithError("import failed");
            return;
        }
    }
}
BENCHMARK(BM_ImportFlightPlan)->Unit(benchmark::kMillisecond);

void BM_WriteFiles(benchmark::State& state)
{
    const nav::RouteReport route = Route66();
    const QByteArray config = "[main]\r\nx=1\r\n[ppm]\r\nppm_01=1\r\n[next]\r\ny=2\r\n";
    for (auto _ : state) {
        benchmark::DoNotOptimize(exchange::WriteFlightPlan(route));
        benchmark::DoNotOptimize(exchange::WriteQ40Config(config, route));
        benchmark::DoNotOptimize(exchange::NACellBytes(exchange::Aircraft::Oskelo, route));
        benchmark::DoNotOptimize(exchange::NARouteFileBytes(route));
    }
}
BENCHMARK(BM_WriteFiles)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunBenchmarks<QCoreApplication>(argc, argv);
}
