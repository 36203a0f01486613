// The exchange with the simulator over a full navigation database
// (ARVEL_BENCH_POINTS points, default 100,000): reading a 60-waypoint flight
// plan, importing it (every waypoint looked up, the first time also stored),
// and writing the files of a
// 66-point route; the import of one 2,000-waypoint route as an FS2004 plan
// and as an XML flight plan, and the XML reader on 2,000 and 10,000 waypoints.
//
// Targets (CPU time): an import under 100 ms, so the hourglass barely shows;
// the XML plan's import within 1.3 times the FS2004 plan's of the same route,
// pair by pair (run one after the other, their ratio read 1.51 in one run
// and 1.07 pair by pair on the same build);
// the XML reader's time growing with the waypoints, no faster; the *.pln
// export of 2,000 and 20,000 points within 1.3 times its limit.

#include "bench/benchsupport.h"
#include "db/database.h"
#include "db/direct.h"
#include "db/sql.h"
#include "exchange/flightplan.h"
#include "exchange/navcomputer.h"
#include "exchange/planexport.h"
#include "exchange/planformats.h"
#include "exchange/planimport.h"
#include "exchange/routeimport.h"
#include "exchange/q40.h"
#include "nav/magdec.h"

#include <QCoreApplication>

#ifdef ARVEL_BENCH_SQLITE
#include "bench/limits.h"
#endif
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

constexpr int kLongRoute = 2000;

// One long route across Asia in both plan formats, point for point.
QByteArray LongFs9Plan()
{
    QByteArray out = "[flightplan]\r\ncruising_altitude=35000\r\n"
                     "departure_id=W0, N40* 00.00', E10* 00.00', +000000.00\r\n"
                     "destination_id=W1999, N59* 59.00', E89* 59.00', +000000.00\r\n";
    for (int i = 0; i < kLongRoute; ++i)
        out += QStringLiteral("waypoint.%1=W%1, I, N%2* %3.00', E%4* %3.00', +000000.00, \r\n")
                   .arg(i).arg(40 + i % 20).arg(i % 60, 2, 10, QLatin1Char('0')).arg(10 + i % 80)
                   .toLatin1();
    return out;
}

QByteArray XmlPlanOf(int waypoints)
{
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<SimBase.Document Type=\"AceXML\" version=\"1,0\">\r\n"
                     "    <FlightPlan.FlightPlan>\r\n        <CruisingAlt>35000</CruisingAlt>\r\n"
                     "        <DepartureID>W0</DepartureID>\r\n";
    for (int i = 0; i < waypoints; ++i) {
        // Whole minutes: seconds 0, so the position is the FS2004 plan's to the hundredth.
        out += QStringLiteral("        <ATCWaypoint id=\"W%1\">\r\n"
                              "            <ATCWaypointType>Intersection</ATCWaypointType>\r\n"
                              "            <WorldPosition>N%2° %3' 0.00\",E%4° %3' 0.00\",+000000.00</WorldPosition>\r\n"
                              "            <ICAO>\r\n                <ICAOIdent>W%1</ICAOIdent>\r\n            </ICAO>\r\n"
                              "        </ATCWaypoint>\r\n")
                   .arg(i).arg(40 + i % 20).arg(i % 60).arg(10 + i % 80)
                   .toUtf8();
    }
    return out + "    </FlightPlan.FlightPlan>\r\n</SimBase.Document>\r\n";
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

        longFs9 = database.dir.filePath("long.pln");
        longXml = database.dir.filePath("long_xml.pln");
        for (const auto& [path, bytes] : {std::pair{longFs9, LongFs9Plan()}, std::pair{longXml, XmlPlanOf(kLongRoute)}}) {
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly))
                return;
            f.write(bytes);
        }
        // The long route's points stored once, so that both imports match them all.
        if (!exchange::ImportFlightPlan(db, longFs9, nav::MagDecTablePath(fsPath)))
            return;
        ok = true;
    }

    QString longFs9;
    QString longXml;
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

// The same route as an XML plan and as an FS2004 plan, pair by pair: one
// reader each, the same matching and storing.
void BM_ImportXmlPlanAgainstFs9(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!f.ok)
        return state.SkipWithError("no database");
    const QString magDec = nav::MagDecTablePath(f.fsPath);
    const auto import = [&](const QString& file) {
        const std::optional<exchange::ImportedRoute> r = exchange::ImportPlanFile(db::Connection(), file, magDec);
        return r && r->newPoints == 0;
    };
    if (!bench::RunPairs(state, [&] { return import(f.longXml); }, [&] { return import(f.longFs9); }))
        state.SkipWithError("import failed or stored new points");
}
BENCHMARK(BM_ImportXmlPlanAgainstFs9)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_ReadXmlPlan(benchmark::State& state)
{
    const QByteArray bytes = XmlPlanOf(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(exchange::ReadXmlFlightPlan(bytes));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadXmlPlan)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);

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

// The *.pln export of a calculated route of 2,000 and 20,000 points (its own
// database, after every benchmark over the large one), file written and
// synced, against its limit pair by pair: the export's reading query through SQLite's C
// API, every stored number of every row checked as the exports must, the
// waypoint lines formatted, written and synced (bench/limits.h).
struct ExportFixture
{
    bench::TempDatabase database;
    qint64 route = 0;
    QString file;

    explicit ExportFixture(int points)
    {
        if (!database.ok)
            return;
        route = bench::BuildZigzagRoute(db::Connection(), points);
        db::Exec(db::Connection(), QStringLiteral("UPDATE Routes SET FCalc = TRUE WHERE Code = %1").arg(route));
        file = database.dir.filePath("route.pln");
    }
};

#ifdef ARVEL_BENCH_SQLITE
// The export against its limit, pair by pair on one fixture.
void ExportPlnAgainstLimit(benchmark::State& state)
{
    const ExportFixture f(int(state.range(0)));
    if (!f.route)
        return state.SkipWithError("cannot build the route");
    bench::SilentMessages messages;
    ScopedMessages scope(&messages);
    const QByteArray file = f.file.toLocal8Bit();
    const auto program = [&] { return exchange::ExportFlightPlan(db::Connection(), f.route, f.file).written; };
    const auto limit = [&] {
        return bench::limit::ExportPln(db::SqliteHandle(db::Connection()), f.route, file.constData()) == 0;
    };
    if (!bench::RunPairs(state, program, limit))
        state.SkipWithError(messages.lastError.isEmpty() ? "the limit's export failed" : qPrintable(messages.lastError));
}
// Enough pairs for a steady median: a few seconds at either size.
BENCHMARK(ExportPlnAgainstLimit)->Arg(2000)->Iterations(150)->Unit(benchmark::kMillisecond);
BENCHMARK(ExportPlnAgainstLimit)->Arg(20000)->Iterations(40)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

int main(int argc, char** argv)
{
    bench::ComparePaired("BM_ImportXmlPlanAgainstFs9", "the XML plan's import", "the FS2004 plan's", 1.3);
    for (const char* size : {"2000", "20000"})
        bench::ComparePaired(std::string("ExportPlnAgainstLimit/") + size, "export-pln", "its limit", 1.3);
    return bench::RunBenchmarks<QCoreApplication>(argc, argv);
}
