/*
 * Opens a connection, builds a test route in it and rewrites that route's rows, with thin wrappers
 * that prepare, bind and step. Calculate first reads the whole route into memory, then updates one
 * row per leg, the last point and the route itself. The numbers it writes follow from a row's
 * position and its beacon's angle, not from the coordinates, so the cost is that of SQLite's
 * reading and writing. A failed open, prepare or step ends the process; only a route too short or
 * a failed commit comes back as a return value.
 */
#pragma once

// The route calculation's limit: SQLite's C API alone reading a route's
// points with their geographic points and beacons, and writing every row the
// calculation writes in one transaction, each statement prepared once. Used
// in process by bench_routecalc and as a whole process by `limits DB calc CODE`.

#include "bench/zigzag.h"
#include "nav/routequeries.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace arvel::bench::limit {

using arvel::bench::Zigzag;
using arvel::bench::ZigzagPoint;

// Without SQLITE_OPEN_CREATE a missing file is an error, not a new empty database. The caller owns
// the connection.
inline sqlite3* Open(const char* path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "error: cannot open %s\n", path);
        std::exit(1);
    }
    // The program's own settings of every connection.
    sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=NORMAL; PRAGMA cache_spill=OFF;", nullptr,
                 nullptr, nullptr);
    return db;
}

// The caller finalizes the statement.
inline sqlite3_stmt* Prepare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "error: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
    return st;
}

// For statements that return no rows: even SQLITE_ROW counts as a failure here. The reset readies
// the statement for its next run but keeps its bindings, so a parameter not bound again carries
// over from the row before.
inline void Step(sqlite3* db, sqlite3_stmt* st)
{
    if (sqlite3_step(st) != SQLITE_DONE) {
        std::fprintf(stderr, "error: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
    sqlite3_reset(st);
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, so the string may change or go away before the
// step.
inline void BindText(sqlite3_stmt* st, int index, const std::string& text)
{
    sqlite3_bind_text(st, index, text.c_str(), int(text.size()), SQLITE_TRANSIENT);
}

// The route of bench/zigzag.h, as bench::BuildZigzagRoute of the benchmarks makes it.
inline int Build(sqlite3* db, int points)
{
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "INSERT INTO Routes (Name, FCalc) VALUES ('bench', FALSE)", nullptr, nullptr, nullptr);
    const sqlite3_int64 route = sqlite3_last_insert_rowid(db);
    sqlite3_stmt* punkt = Prepare(db, "INSERT INTO Punkts (ID, Type, LAT, LON, MS) VALUES ('P', 'Intersection', ?, ?, ?)");
    sqlite3_stmt* beacon = Prepare(db, "INSERT INTO RSBN (ID, LAT, LON, FVOR, Angle, Range) VALUES ('B', ?, ?, TRUE, 2.5, 360)");
    sqlite3_stmt* point = Prepare(db, "INSERT INTO Points (Route, Number, Punkt, RSBN) VALUES (?, ?, ?, ?)");
    for (int i = 0; i < points; ++i) {
        const ZigzagPoint z = Zigzag(i, points);
        BindText(punkt, 1, z.lat);
        BindText(punkt, 2, z.lon);
        sqlite3_bind_double(punkt, 3, z.ms);
        Step(db, punkt);
        // Read before the beacon's insert, which replaces the connection's last rowid.
        const sqlite3_int64 punktCode = sqlite3_last_insert_rowid(db);
        // Clears the beacon bound for an earlier point, which the reset in Step leaves in place.
        sqlite3_bind_null(point, 4);
        if (z.hasBeacon) {
            BindText(beacon, 1, z.beaconLat);
            BindText(beacon, 2, z.beaconLon);
            Step(db, beacon);
            sqlite3_bind_int64(point, 4, sqlite3_last_insert_rowid(db));
        }
        sqlite3_bind_int64(point, 1, route);
        sqlite3_bind_int64(point, 2, i + 1);
        sqlite3_bind_int64(point, 3, punktCode);
        Step(db, point);
    }
    sqlite3_finalize(punkt);
    sqlite3_finalize(beacon);
    sqlite3_finalize(point);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    std::printf("%lld\n", static_cast<long long>(route));
    return 0;
}

// One point of the route as read. The beacon's texts and angle are set only where beacon is true.
struct Row
{
    sqlite3_int64 code;
    std::string lat, lon, beaconLat, beaconLon;
    double ms, angle;
    bool beacon;
};

// Writes route `route` as the calculation does; 0, or 1 with a line on
// stderr. `distance` receives the route's total.
inline int Calculate(sqlite3* db, sqlite3_int64 route, double* distance = nullptr)
{
    // The calculation's own reading query.
    sqlite3_stmt* read = Prepare(db, arvel::nav::kRouteCalculationSql);
    sqlite3_bind_int64(read, 1, route);
    std::vector<Row> rows;
    while (sqlite3_step(read) == SQLITE_ROW) {
        Row r;
        r.code = sqlite3_column_int64(read, 0);
        // SQLite's text pointer lasts only until the next step, so the strings take copies.
        r.lat = reinterpret_cast<const char*>(sqlite3_column_text(read, 4));
        r.lon = reinterpret_cast<const char*>(sqlite3_column_text(read, 5));
        r.ms = sqlite3_column_double(read, 6);
        r.beacon = sqlite3_column_type(read, 7) != SQLITE_NULL;
        if (r.beacon) {
            r.beaconLat = reinterpret_cast<const char*>(sqlite3_column_text(read, 9));
            r.beaconLon = reinterpret_cast<const char*>(sqlite3_column_text(read, 10));
            r.angle = sqlite3_column_double(read, 11);
        }
        rows.push_back(std::move(r));
    }
    // The reading ends before the first update, so no open cursor walks the rows being changed.
    sqlite3_finalize(read);
    // One point makes no leg. Returning before BEGIN leaves no transaction open.
    if (rows.size() < 2) {
        std::fprintf(stderr, "error: fewer than two points\n");
        return 1;
    }

    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* leg = Prepare(db,
        "UPDATE Points SET IPU = ?, MPU = ?, S = ?, Sp = ?, P_V = ?, P_P = ?, OZMPU_V = ?, OZMPU_P = ?, "
        "Sm = ?, Zm = ?, UKm = ?, Am = ?, Dm = ?, LUR = ? WHERE Code = ?");
    sqlite3_stmt* last = Prepare(db,
        "UPDATE Points SET IPU = NULL, MPU = NULL, S = NULL, Sp = ?, P_V = NULL, P_P = NULL, OZMPU_V = NULL, "
        "OZMPU_P = NULL, Sm = NULL, Zm = NULL, UKm = NULL, Am = NULL, Dm = NULL WHERE Code = ?");
    sqlite3_stmt* routeRow = Prepare(db, "UPDATE Routes SET S = ?, Vilka = ?, FCalc = TRUE WHERE Code = ?");
    const size_t n = rows.size();
    double total = 0;
    // Legs are one fewer than points; the last point has its own statement below.
    for (size_t k = 0; k + 1 < n; ++k) {
        // Values of the calculation's magnitudes, each a tenth as stored.
        const double d = 12.3 + double(k % 50);
        for (int c = 1; c <= 8; ++c)
            sqlite3_bind_double(leg, c, std::round((double(k % 360) + c) * 10.0) / 10.0);
        // S and Sp replace what the loop above bound. Sp is the sum before this leg: with three
        // points the legs store 0 and 12.3, and the last point 25.6 (12.3 + 13.3).
        sqlite3_bind_double(leg, 3, -d);
        sqlite3_bind_double(leg, 4, std::round(total * 10.0) / 10.0);
        for (int c = 9; c <= 13; ++c) {
            if (rows[k].beacon)
                sqlite3_bind_double(leg, c, rows[k].angle + c);
            else
                sqlite3_bind_null(leg, c);
        }
        // With four points, legs 0 and 1 get 5.0 and leg 2 gets NULL.
        if (k + 2 < n)
            sqlite3_bind_double(leg, 14, 5.0);
        else
            sqlite3_bind_null(leg, 14);
        sqlite3_bind_int64(leg, 15, rows[k].code);
        Step(db, leg);
        total += d;
    }
    sqlite3_bind_double(last, 1, std::round(total * 10.0) / 10.0);
    sqlite3_bind_int64(last, 2, rows.back().code);
    Step(db, last);
    sqlite3_bind_double(routeRow, 1, std::round(total * 10.0) / 10.0);
    sqlite3_bind_double(routeRow, 2, -4.1);
    sqlite3_bind_int64(routeRow, 3, route);
    Step(db, routeRow);
    sqlite3_finalize(leg);
    sqlite3_finalize(last);
    sqlite3_finalize(routeRow);
    // The updates become permanent only here, so the total is handed out after this succeeds.
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "error: %s\n", sqlite3_errmsg(db));
        return 1;
    }
    if (distance)
        *distance = std::round(total * 10.0) / 10.0;
    return 0;
}

}  // namespace arvel::bench::limit
