// The limits of whole jobs as whole processes: SQLite's C API alone doing the
// reading and writing a job needs, and nothing of Qt loaded. Each is paired
// with the arvel-tool command doing the same job on the same database to show
// what the program costs above SQLite (and above starting a process).
//
//     limits DB build-route N       add a route of N points (the benchmarks'
//                                   zigzag, a beacon beside every second leg),
//                                   not calculated; prints its code
//     limits DB calc CODE           the calculation's reading and writes
//     limits DB export-pln CODE FILE  the route read as the export reads it,
//                                   its waypoint lines formatted and written
//     limits DB build-airport       add an airport of 10 threshold runways and
//                                   200 MO points; prints its code
//     limits DB mo AIRPORT          the MO calculation's reading, its 200 rows
//                                   written in one transaction, read back and
//                                   printed

#include "bench/calclimit.h"
#include "nav/routequeries.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace arvel::bench::limit;

namespace {

const char* Text(sqlite3_stmt* st, int c)
{
    const unsigned char* t = sqlite3_column_text(st, c);
    return t ? reinterpret_cast<const char*>(t) : "";
}

// A stored coordinate "E010*12.34" as the plan writes it: "E10* 12.34'".
std::string PlanCoordinate(const char* stored)
{
    if (!*stored)
        return {};
    char* rest = nullptr;
    const long degrees = std::strtol(stored + 1, &rest, 10);
    char out[48];
    std::snprintf(out, sizeof out, "%c%02ld* %s'", stored[0], degrees, *rest == '*' ? rest + 1 : rest);
    return out;
}

int ExportPln(sqlite3* db, sqlite3_int64 route, const char* file)
{
    // The export's own reading query.
    sqlite3_stmt* st = Prepare(db, arvel::nav::kRouteReportPointsSql);
    sqlite3_bind_int64(st, 1, route);
    const std::string temporary = std::string(file) + ".new";
    std::FILE* out = std::fopen(temporary.c_str(), "wb");
    if (!out) {
        std::fprintf(stderr, "error: cannot write %s\n", file);
        return 1;
    }
    std::fprintf(out, "[flightplan]\r\ntitle= to \r\ndescription=, \r\ntype=VFR\r\nroutetype=1\r\n"
                      "cruising_altitude=0\r\ndeparture_id=\r\ndestination_id=\r\n");
    int k = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const char* type = Text(st, 5);
        const char letter = std::strcmp(type, "Airport") == 0 ? 'A' : std::strcmp(type, "NDB") == 0 ? 'N'
                            : std::strcmp(type, "VOR") == 0 ? 'V' : 'I';
        std::fprintf(out, "waypoint.%d=%s, %c, %s, %s, %+010.2f, \r\n", k++, Text(st, 3), letter,
                     PlanCoordinate(Text(st, 7)).c_str(), PlanCoordinate(Text(st, 8)).c_str(), sqlite3_column_double(st, 11));
    }
    sqlite3_finalize(st);
    std::fclose(out);
    return std::rename(temporary.c_str(), file) == 0 ? 0 : 1;
}

// Stored text of hundredths of a minute: "N55*58.40".
std::string MinutesText(int hundredths, bool latitude)
{
    char text[32];
    std::snprintf(text, sizeof text, latitude ? "N%02d*%02d.%02d" : "E%03d*%02d.%02d", hundredths / 6000,
                  hundredths / 100 % 60, hundredths % 100);
    return text;
}

// The airport of bench_mocalc.
int BuildAirport(sqlite3* db)
{
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "INSERT INTO Punkts (ID, Type, Name, LAT, LON, MS) VALUES ('UUEE', 'Airport', 'Big', 'N55*58.40', "
                     "'E037*24.90', 10)", nullptr, nullptr, nullptr);
    const sqlite3_int64 ap = sqlite3_last_insert_rowid(db);
    const int lat = 55 * 6000 + 58 * 100 + 40, lon = 37 * 6000 + 24 * 100 + 90;
    sqlite3_stmt* runway = Prepare(db, "INSERT INTO Runways (AP, Runway, TMCourse, FT, TLat, TLon, TMS, TFHMS) "
                                       "VALUES (?, ?, ?, TRUE, ?, ?, 10.0, ?)");
    for (int r = 0; r < 10; ++r) {
        sqlite3_bind_int64(runway, 1, ap);
        BindText(runway, 2, "R" + std::to_string(r));
        sqlite3_bind_double(runway, 3, 36.0 * r + 0.5);
        BindText(runway, 4, MinutesText(lat + 13 * r, true));
        BindText(runway, 5, MinutesText(lon + 7 * r, false));
        sqlite3_bind_int(runway, 6, r % 2);
        Step(db, runway);
    }
    sqlite3_stmt* point = Prepare(db, "INSERT INTO GOPunkts (AP, ID, Lat, Lon) VALUES (?, ?, ?, ?)");
    for (int p = 0; p < 200; ++p) {
        char id[16];
        std::snprintf(id, sizeof id, "MO%03d", p);
        sqlite3_bind_int64(point, 1, ap);
        BindText(point, 2, id);
        BindText(point, 3, MinutesText(lat - 600 + (p * 37) % 1200, true));
        BindText(point, 4, MinutesText(lon - 900 + (p * 53) % 1800, false));
        Step(db, point);
    }
    sqlite3_finalize(runway);
    sqlite3_finalize(point);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    std::printf("%lld\n", static_cast<long long>(ap));
    return 0;
}

int MO(sqlite3* db, sqlite3_int64 airport)
{
    struct Runway
    {
        std::string name;
        double course;
    };
    std::vector<Runway> runways;
    sqlite3_stmt* st = Prepare(db, "SELECT Runway, TLat, TLon, TMCourse, TMS, TFHMS FROM Runways WHERE AP = ? AND FT ORDER BY Code");
    sqlite3_bind_int64(st, 1, airport);
    while (sqlite3_step(st) == SQLITE_ROW)
        runways.push_back({Text(st, 0), sqlite3_column_double(st, 3)});
    sqlite3_finalize(st);

    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "DELETE FROM GOCalc", nullptr, nullptr, nullptr);
    std::string fields = "PointCode, ID, Lat, Lon", marks = "?, ?, ?, ?";
    for (int n = 1; n <= 10; ++n) {
        const std::string k = std::to_string(n);
        fields += ", VPP" + k + ", MC" + k + ", X" + k + ", Y" + k;
        marks += ", ?, ?, ?, ?";
    }
    sqlite3_stmt* insert = Prepare(db, ("INSERT INTO GOCalc (" + fields + ") VALUES (" + marks + ")").c_str());
    st = Prepare(db, "SELECT Code, ID, Lat, Lon FROM GOPunkts WHERE AP = ? ORDER BY ID, Code");
    sqlite3_bind_int64(st, 1, airport);
    while (sqlite3_step(st) == SQLITE_ROW) {
        sqlite3_bind_int64(insert, 1, sqlite3_column_int64(st, 0));
        for (int c = 1; c <= 3; ++c)
            BindText(insert, c + 1, Text(st, c));
        for (size_t r = 0; r < 10; ++r) {
            const int first = 5 + int(r) * 4;
            if (r < runways.size()) {
                BindText(insert, first, runways[r].name);
                sqlite3_bind_double(insert, first + 1, runways[r].course);
                sqlite3_bind_double(insert, first + 2, std::round(std::sin(double(r)) * 100.0) / 10.0);
                sqlite3_bind_double(insert, first + 3, std::round(std::cos(double(r)) * 100.0) / 10.0);
            } else {
                for (int c = 0; c < 4; ++c)
                    sqlite3_bind_null(insert, first + c);
            }
        }
        Step(db, insert);
    }
    sqlite3_finalize(st);
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);

    // Read back and printed as the command prints its rows.
    st = Prepare(db, ("SELECT " + fields + " FROM GOCalc ORDER BY Code").c_str());
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::printf("%s\t%s\t%s", Text(st, 1), Text(st, 2), Text(st, 3));
        for (int r = 0; r < 10; ++r) {
            const int first = 4 + r * 4;
            if (sqlite3_column_type(st, first) != SQLITE_NULL)
                std::printf("\t%s\t%g\t%g\t%g", Text(st, first), sqlite3_column_double(st, first + 1),
                            sqlite3_column_double(st, first + 2), sqlite3_column_double(st, first + 3));
        }
        std::printf("\n");
    }
    sqlite3_finalize(st);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: limits DB build-route N | calc CODE | export-pln CODE FILE | build-airport | mo AIRPORT\n");
        return 2;
    }
    sqlite3* db = Open(argv[1]);
    const std::string what = argv[2];
    int rc = 2;
    if (what == "build-route" && argc == 4) {
        rc = Build(db, std::atoi(argv[3]));
    } else if (what == "calc" && argc == 4) {
        double distance = 0;
        rc = Calculate(db, std::atoll(argv[3]), &distance);
        if (rc == 0)
            std::printf("Distance = %.1f km.\n", distance);
    } else if (what == "export-pln" && argc == 5) {
        rc = ExportPln(db, std::atoll(argv[3]), argv[4]);
    } else if (what == "build-airport" && argc == 3) {
        rc = BuildAirport(db);
    } else if (what == "mo" && argc == 4) {
        rc = MO(db, std::atoll(argv[3]));
    }
    sqlite3_close(db);
    return rc;
}
