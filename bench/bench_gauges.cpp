// The gauges' exports of a calculated route of 2,000 and 20,000 points, each
// against its limit: the Trumava route file (a line a leg) and the Q-40
// configuration (the first 90 points of the route, the rest counted). Both
// read the whole route as the flight log does, so a damaged stored value
// anywhere refuses them; their limits step the same reading query through
// SQLite's C API, check every stored number of every row as the exports must
// (bench/limits.h), and write and sync the same bytes (checked before
// timing). Each export and its limit are timed pair by pair.
//
// Targets (CPU time): each export within 1.3 times its limit.

#include "bench/benchsupport.h"
#include "bench/limits.h"
#include "db/database.h"
#include "db/direct.h"
#include "db/sql.h"
#include "exchange/navcomputer.h"
#include "exchange/q40.h"
#include "foundation/settings.h"
#include "nav/coords.h"
#include "nav/routecalc.h"
#include "nav/routequeries.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <string>

using namespace arvel;

namespace {

// Columns of the route's reading query.
enum Column { kId = 3, kLat = 7, kLon = 8, kOzmpuV = 15, kS = 17, kIpu = 23, kAm = 28, kDm = 29, kBeaconChannel = 35 };

const char kQ40Start[] = "[general]\r\nmode=1\r\n[ppm]\r\nppm_01=old\r\n[other]\r\nkeep=1\r\n";

struct GaugeFixture
{
    bench::TempDatabase database;
    qint64 route = 0;
    Settings settings;
    QString naFile, q40File;
    QString error;

    explicit GaugeFixture(int points)
    {
        if (!database.ok) {
            error = QStringLiteral("cannot create the database");
            return;
        }
        route = bench::BuildZigzagRoute(db::Connection(), points);
        bench::SilentMessages messages;
        ScopedMessages scope(&messages);
        if (!nav::CalculateRoute(route)) {
            error = messages.lastError;
            return;
        }
        settings.FSPath = database.dir.path() + QStringLiteral("/FS9/");
        settings.NADataPath_Trumava = QStringLiteral("Gauges\\Trumava\\");
        QDir().mkpath(settings.FSPath + QStringLiteral("Gauges/Trumava"));
        QDir().mkpath(settings.FSPath + QStringLiteral("Gauges/q40_cfg"));
        naFile = settings.FSPath + QStringLiteral("Gauges/Trumava/") + exchange::NARouteFileName(QString(), QString());
        q40File = settings.FSPath + QStringLiteral("Gauges/q40_cfg/") + exchange::kQ40ConfigName;
        resetQ40();
    }

    void resetQ40() const
    {
        QFile f(q40File);
        if (f.open(QIODevice::WriteOnly))
            f.write(kQ40Start);
    }
};

QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ---- the limits ----------------------------------------------------------------------

long long TenthsAt(sqlite3_stmt* st, int column)
{
    return sqlite3_column_type(st, column) == SQLITE_NULL ? 0 : nav::TenthsOf(sqlite3_column_double(st, column));
}

// The Trumava route file: a line a leg, finished when the next point's ID is read.
bool LimitNaRouteFile(sqlite3* db, sqlite3_int64 route, const std::string& path)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, nav::kRouteReportPointsSql, -1, &st, nullptr) != SQLITE_OK)
        return false;
    sqlite3_bind_int64(st, 1, route);
    // Each point's line is written up to its own ID; the next ID finishes
    // it, and the last point's, which starts no leg, is cut off.
    std::string out;
    size_t lastLine = 0;
    bool readable = true, first = true;
    while (sqlite3_step(st) == SQLITE_ROW) {
        if (!(readable = bench::limit::RouteRowReadable(st)))
            break;
        const char* id = bench::limit::Text(st, kId);
        if (!first) {
            out += id;
            out += "\"\r\n";
        }
        first = false;
        lastLine = out.size();
        const long long track = TenthsAt(st, kOzmpuV), magnitude = track < 0 ? -track : track;
        const long long metres = sqlite3_column_type(st, kS) == SQLITE_NULL
                                     ? 0 : nav::TenthsOf(std::fabs(sqlite3_column_double(st, kS))) * 100;
        const long long am = TenthsAt(st, kAm), dm = TenthsAt(st, kDm);
        if (track < 0)
            out += '-';
        bench::limit::AppendWhole(out, magnitude / 10);
        out += '.';
        out += char('0' + magnitude % 10);
        out += "0,0,0,0,";
        bench::limit::AppendWhole(out, metres);
        out += ',';
        bench::limit::AppendWhole(out, sqlite3_column_int64(st, kBeaconChannel));
        out += ",5,";
        for (const long long v : {am, dm, TenthsAt(st, kIpu), am, dm}) {
            bench::limit::AppendWhole(out, v);
            out += ',';
        }
        out += '"';
        out += id;
        out += '-';
    }
    out.resize(lastLine);
    sqlite3_finalize(st);
    return readable && bench::limit::WriteFileDurably(path, out);
}

// The gauge's coordinate: the stored text without its hemisphere letter.
void AppendGaugeCoordinate(std::string& out, const char* stored)
{
    if (*stored)
        ++stored;
    for (; *stored; ++stored)
        out += *stored == ',' ? '.' : *stored;
}

// The Q-40 configuration: its [ppm] section replaced by the first 90 points.
bool LimitQ40(sqlite3* db, sqlite3_int64 route, const std::string& path)
{
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in)
        return false;
    std::string old;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
        old.append(buffer, n);
    std::fclose(in);
    const size_t header = old.find("[ppm");
    const size_t body = old.find('\n', header) + 1;
    const size_t next = old.find("\r\n[", body);
    sqlite3_stmt* st = nullptr;
    if (header == std::string::npos || sqlite3_prepare_v2(db, nav::kRouteReportPointsSql, -1, &st, nullptr) != SQLITE_OK)
        return false;
    sqlite3_bind_int64(st, 1, route);
    std::string out = old.substr(0, body);
    int written = 0, number = 1;
    long long leftOut = 0;
    bool readable = true;
    while (sqlite3_step(st) == SQLITE_ROW) {
        if (!(readable = bench::limit::RouteRowReadable(st)))
            break;
        if (written == exchange::kQ40MaxPoints) {
            ++leftOut;
            continue;
        }
        char name[16];
        std::snprintf(name, sizeof name, "ppm_%02d=", number);
        out += name;
        AppendGaugeCoordinate(out, bench::limit::Text(st, kLat));
        out += ',';
        AppendGaugeCoordinate(out, bench::limit::Text(st, kLon));
        out += "\r\n";
        ++written;
        if (++number % 10 == 0) {
            ++number;
            out += "\r\n";
        }
    }
    sqlite3_finalize(st);
    if (next != std::string::npos)
        out += old.substr(next + 2);
    return readable && leftOut >= 0 && bench::limit::WriteFileDurably(path, out);
}

// ---- the benchmarks ------------------------------------------------------------------

// One of the gauges' exports: what the program runs, the file it writes, and
// the limit writing that file.
struct GaugeExport
{
    std::function<bool(const GaugeFixture&)> run;
    QString GaugeFixture::*file;
    std::function<bool(sqlite3*, sqlite3_int64, const std::string&)> limit;
};

const GaugeExport kNaRouteFile{
    [](const GaugeFixture& f) {
        return exchange::ExportNA(db::Connection(), f.route, exchange::Aircraft::Trumava, 1, f.settings).written;
    },
    &GaugeFixture::naFile, LimitNaRouteFile};

const GaugeExport kQ40{
    [](const GaugeFixture& f) { return exchange::ExportQ40Config(db::Connection(), f.route, f.settings.FSPath).written; },
    &GaugeFixture::q40File, LimitQ40};

// The export against its limit, pair by pair on one fixture.
void ExportAgainstLimit(benchmark::State& state, const GaugeExport& e)
{
    const GaugeFixture f(int(state.range(0)));
    if (!f.error.isEmpty())
        return state.SkipWithError(qPrintable(f.error));
    bench::SilentMessages messages;
    ScopedMessages scope(&messages);
    const QString& file = f.*e.file;
    const std::string path = file.toStdString();
    sqlite3* db = db::SqliteHandle(db::Connection());
    // The same bytes as the export's, each from the file as it was, or the
    // comparison means nothing.
    if (!e.run(f))
        return state.SkipWithError(qPrintable(messages.lastError));
    const QByteArray exported = FileBytes(file);
    f.resetQ40();
    if (!e.limit(db, f.route, path) || FileBytes(file) != exported)
        return state.SkipWithError("the limit does not write the export's bytes");
    if (!bench::RunPairs(state, [&] { return e.run(f); }, [&] { return e.limit(db, f.route, path); }))
        state.SkipWithError(messages.lastError.isEmpty() ? "the limit's export failed" : qPrintable(messages.lastError));
}

// Enough pairs for a steady median: a few seconds at either size.
BENCHMARK_CAPTURE(ExportAgainstLimit, NaRouteFile, kNaRouteFile)->Arg(2000)->Iterations(150)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ExportAgainstLimit, NaRouteFile, kNaRouteFile)->Arg(20000)->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ExportAgainstLimit, Q40, kQ40)->Arg(2000)->Iterations(150)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ExportAgainstLimit, Q40, kQ40)->Arg(20000)->Iterations(40)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    for (const char* size : {"2000", "20000"}) {
        bench::ComparePaired(std::string("ExportAgainstLimit/NaRouteFile/") + size, "export-na (Trumava)", "its limit", 1.3);
        bench::ComparePaired(std::string("ExportAgainstLimit/Q40/") + size, "export-q40", "its limit", 1.3);
    }
    return bench::RunBenchmarks<QCoreApplication>(argc, argv);
}
