// The limits of whole jobs as whole processes: SQLite's C API alone doing the
// reading and writing a job needs, and nothing of Qt loaded. Each is paired
// with the arvel-tool command doing the same job on the same database to show
// what the program costs above SQLite (and above starting a process).
//
//     limits DB build-route N       add a route of N points (the benchmarks'
//                                   zigzag, a beacon beside every second leg),
//                                   not calculated; prints its code
//     limits DB calc CODE           the calculation: its reading, checks, leg
//                                   values (the same rows as the program's)
//                                   and writes
//     limits DB export-pln CODE FILE  the route read as the export reads it,
//                                   its waypoint lines formatted and written
//     limits DB build-airport       add an airport of 10 threshold runways and
//                                   200 MO points; prints its code
//     limits DB mo AIRPORT          the MO calculation's reading, its 200 rows
//                                   written in one transaction, read back and
//                                   printed

#include "bench/limits.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace arvel::bench::limit;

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
        std::printf("%lld\n", static_cast<long long>(Build(db, std::atoi(argv[3]))));
        rc = 0;
    } else if (what == "calc" && argc == 4) {
        double distance = 0;
        rc = Calculate(db, std::atoll(argv[3]), &distance);
        if (rc == 0)
            std::printf("Distance = %.1f km.\n", distance);
    } else if (what == "export-pln" && argc == 5) {
        rc = ExportPln(db, std::atoll(argv[3]), argv[4]);
    } else if (what == "build-airport" && argc == 3) {
        std::printf("%lld\n", static_cast<long long>(BuildAirport(db)));
        rc = 0;
    } else if (what == "mo" && argc == 4) {
        std::string rows;
        rc = MO(db, std::atoll(argv[3]), rows);
        std::fputs(rows.c_str(), stdout);
    }
    sqlite3_close(db);
    return rc;
}
