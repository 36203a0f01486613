#pragma once

// The limits of whole jobs: SQLite's C API alone doing the reading and
// writing a job needs (the route calculation's rows read, checked, computed
// by the same spherical formulas and written in one transaction, each
// statement prepared once; the flight plan export's reading, with every
// stored number checked as the exports check them, and its lines written
// and synced;
// the MO calculation's rows). Used in process by the benchmarks and as whole
// processes by `limits` (limits.cpp).

#include "bench/zigzag.h"
#include "nav/routequeries.h"
#include "nav/sphere.h"
#include "nav/turnanticipation.h"

#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace arvel::bench::limit {

using arvel::bench::Zigzag;
using arvel::bench::ZigzagPoint;

inline sqlite3* Open(const char* path)
{
    sqlite3* db = nullptr;
    // Without SQLite's own locking, as Qt's driver opens the program's
    // connection: a connection used by one thread needs none.
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "error: cannot open %s\n", path);
        std::exit(1);
    }
    // The program's own settings of every connection.
    sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=NORMAL; PRAGMA cache_spill=OFF;", nullptr,
                 nullptr, nullptr);
    return db;
}

inline sqlite3_stmt* Prepare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "error: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
    return st;
}

inline void Step(sqlite3* db, sqlite3_stmt* st)
{
    if (sqlite3_step(st) != SQLITE_DONE) {
        std::fprintf(stderr, "error: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
    sqlite3_reset(st);
}

inline void BindText(sqlite3_stmt* st, int index, const std::string& text)
{
    sqlite3_bind_text(st, index, text.c_str(), int(text.size()), SQLITE_TRANSIENT);
}

// The route of bench/zigzag.h, as bench::BuildZigzagRoute of the benchmarks makes it.
inline sqlite3_int64 Build(sqlite3* db, int points)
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
        const sqlite3_int64 punktCode = sqlite3_last_insert_rowid(db);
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
    return route;
}

// A stored coordinate ("N55*58.40", "E037*24.90", a comma for the point
// too) checked as strictly as the calculation reads it; false for any other
// text. The same arithmetic as the program's, so the same radians.
inline bool StoredRadians(const unsigned char* t, int bytes, int degreeDigits, int limit, char positive, char negative,
                          double* radians)
{
    if (!t || bytes != degreeDigits + 7 || (t[0] != positive && t[0] != negative) || t[degreeDigits + 1] != '*'
        || (t[degreeDigits + 4] != '.' && t[degreeDigits + 4] != ','))
        return false;
    const auto number = [t](int from, int count) {
        int v = 0;
        for (int i = from; i < from + count; ++i) {
            if (t[i] < '0' || t[i] > '9')
                return -1;
            v = v * 10 + (t[i] - '0');
        }
        return v;
    };
    const int d = number(1, degreeDigits), m = number(degreeDigits + 2, 2), h = number(degreeDigits + 5, 2);
    if (d < 0 || m < 0 || h < 0 || d > limit || m > 60 || (m == 60 && h != 0) || (d == limit && (m != 0 || h != 0)))
        return false;
    const double minutes = (m * 100 + h) / 100.0;
    *radians = (double(d) + minutes / 60.0) * arvel::nav::kDegToRad * (t[0] == negative ? -1.0 : 1.0);
    return true;
}

inline bool StoredPosition(sqlite3_stmt* st, int latColumn, int lonColumn, arvel::nav::Position* p)
{
    return StoredRadians(sqlite3_column_text(st, latColumn), sqlite3_column_bytes(st, latColumn), 2, 90, 'N', 'S', &p->lat)
        && StoredRadians(sqlite3_column_text(st, lonColumn), sqlite3_column_bytes(st, lonColumn), 3, 180, 'E', 'W',
                         &p->lon);
}

// A stored angle: a number within a turn (a Null beacon angle counts as 0).
inline bool StoredAngle(sqlite3_stmt* st, int column, bool nullIsZero, double* angle)
{
    const int type = sqlite3_column_type(st, column);
    if (type == SQLITE_NULL && nullIsZero) {
        *angle = 0;
        return true;
    }
    if (type != SQLITE_INTEGER && type != SQLITE_FLOAT)
        return false;
    *angle = sqlite3_column_double(st, column);
    return std::isfinite(*angle) && std::fabs(*angle) <= 360.0;
}

// Tenths, halves to even (the processor's rounding), never -0.
inline double Tenth(double x)
{
    return std::nearbyint(x * 10.0) / 10.0 + 0.0;
}

struct Row
{
    sqlite3_int64 code;
    arvel::nav::Position position, beaconPosition;
    double ms, angle;
    bool beacon;
};

struct Leg
{
    double values[14];  // the UPDATE's values in its order; NAN for Null
};

// One leg's values, as the calculation computes them: the spherical
// functions of nav/sphere.h (plain C++), the rest written out here.
inline Leg LegOf(const Row& row, const arvel::nav::SpherePoint& pk, const arvel::nav::SpherePoint& pk1,
                 const arvel::nav::SpherePoint& p1, double ms1, double fork, double total, double d)
{
    using namespace arvel::nav;
    const double v = Courses(pk, p1).convergence - (row.ms - ms1);
    const double i = NormalizeAngleOnce(TrueCourse(pk, pk1));
    const double m = NormalizeAngleOnce(i - row.ms);
    Leg leg{{Tenth(i), Tenth(m), 0.0 - Tenth(d), Tenth(total), Tenth(v), Tenth(v - fork),
             Tenth(NormalizeAngle(Tenth(m - v))), Tenth(NormalizeAngle(Tenth(m - (v - fork)))), NAN, NAN, NAN, NAN, NAN,
             NAN}};
    if (row.beacon) {
        const SpherePoint b(row.beaconPosition);
        const double track = i + Courses(b, pk).convergence;
        const double dn = GreatCircleDistance(b, pk1);
        const CoursesBetween toEnd = Courses(b, pk1);
        const double theta = NormalizeAngleOnce(toEnd.qToP - track + toEnd.convergence) * kDegToRad;
        leg.values[8] = Tenth(dn * std::cos(theta));
        leg.values[9] = Tenth(dn * std::sin(theta));
        leg.values[10] = Tenth(track - row.angle);
        leg.values[11] = Tenth(toEnd.pToQ);
        leg.values[12] = Tenth(GreatCircleDistance(pk1, b));
    }
    return leg;
}

// Calculates route `route` as the program does, values and writes: its
// rows read and checked, every leg computed and written in one
// transaction, each statement prepared once. 0, or 1 with a line on stderr
// (this limit handles no damaged value: it refuses the route). `distance`
// receives the route's total.
inline int Calculate(sqlite3* db, sqlite3_int64 route, double* distance = nullptr)
{
    using namespace arvel::nav;
    // The calculation's own reading query.
    sqlite3_stmt* read = Prepare(db, arvel::nav::kRouteCalculationSql);
    sqlite3_bind_int64(read, 1, route);
    std::vector<Row> rows;
    bool readable = true;
    while (readable && sqlite3_step(read) == SQLITE_ROW) {
        Row r;
        r.code = sqlite3_column_int64(read, 0);
        r.beacon = sqlite3_column_type(read, 7) != SQLITE_NULL;
        readable = sqlite3_column_type(read, 1) == SQLITE_INTEGER && sqlite3_column_type(read, 2) != SQLITE_NULL
                   && StoredPosition(read, 4, 5, &r.position) && StoredAngle(read, 6, false, &r.ms)
                   && (!r.beacon || (StoredPosition(read, 9, 10, &r.beaconPosition) && StoredAngle(read, 11, true, &r.angle)));
        rows.push_back(r);
    }
    sqlite3_finalize(read);
    if (!readable || rows.size() < 2) {
        std::fprintf(stderr, "error: fewer than two points, or a value that cannot be read\n");
        return 1;
    }
    const size_t n = rows.size();
    const SpherePoint p1(rows.front().position);
    const double ms1 = rows.front().ms;
    const double fork = MeridianCorrection(rows.back().position, rows.front().position, rows.back().ms, ms1);

    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* legUpdate = Prepare(db,
        "UPDATE Points SET IPU = ?, MPU = ?, S = ?, Sp = ?, P_V = ?, P_P = ?, OZMPU_V = ?, OZMPU_P = ?, "
        "Sm = ?, Zm = ?, UKm = ?, Am = ?, Dm = ?, LUR = ? WHERE Code = ?");
    sqlite3_stmt* last = Prepare(db,
        "UPDATE Points SET IPU = NULL, MPU = NULL, S = NULL, Sp = ?, P_V = NULL, P_P = NULL, OZMPU_V = NULL, "
        "OZMPU_P = NULL, Sm = NULL, Zm = NULL, UKm = NULL, Am = NULL, Dm = NULL WHERE Code = ?");
    sqlite3_stmt* routeRow = Prepare(db, "UPDATE Routes SET S = ?, Vilka = ?, FCalc = TRUE WHERE Code = ?");
    double total = 0;
    SpherePoint pk = p1;
    size_t computed = 0;
    // Computed one ahead: a leg's turn anticipation needs the next leg's track.
    const auto nextLeg = [&] {
        const SpherePoint pk1(rows[computed + 1].position);
        const double d = GreatCircleDistance(pk1, pk);
        const Leg leg = LegOf(rows[computed], pk, pk1, p1, ms1, fork, total, d);
        total += d;
        pk = pk1;
        ++computed;
        return leg;
    };
    Leg leg = nextLeg();
    for (size_t k = 0; k + 1 < n; ++k) {
        Leg following{};
        if (k + 2 < n) {
            following = nextLeg();
            leg.values[13] = double(arvel::nav::TurnAnticipation(leg.values[6], following.values[7]));
        }
        for (int c = 0; c < 14; ++c) {
            if (std::isnan(leg.values[c]))
                sqlite3_bind_null(legUpdate, c + 1);
            else
                sqlite3_bind_double(legUpdate, c + 1, leg.values[c]);
        }
        sqlite3_bind_int64(legUpdate, 15, rows[k].code);
        Step(db, legUpdate);
        leg = following;
    }
    sqlite3_bind_double(last, 1, Tenth(total));
    sqlite3_bind_int64(last, 2, rows.back().code);
    Step(db, last);
    sqlite3_bind_double(routeRow, 1, Tenth(total));
    sqlite3_bind_double(routeRow, 2, Tenth(fork));
    sqlite3_bind_int64(routeRow, 3, route);
    Step(db, routeRow);
    sqlite3_finalize(legUpdate);
    sqlite3_finalize(last);
    sqlite3_finalize(routeRow);
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "error: %s\n", sqlite3_errmsg(db));
        return 1;
    }
    if (distance)
        *distance = Tenth(total);
    return 0;
}


inline const char* Text(sqlite3_stmt* st, int c)
{
    const unsigned char* t = sqlite3_column_text(st, c);
    return t ? reinterpret_cast<const char*>(t) : "";
}

// Replaces `path` with `bytes` as any careful writer does: a new file beside
// it, synced to the disk, renamed over the old one (the program also keeps a
// lock file against a second writer, which this limit does without).
inline bool WriteFileDurably(const std::string& path, const std::string& bytes)
{
    const std::string temporary = path + ".new";
    std::FILE* out = std::fopen(temporary.c_str(), "wb");
    if (!out)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() && std::fflush(out) == 0;
#ifdef _WIN32
    ok = ok && _commit(_fileno(out)) == 0;
#else
    ok = ok && fsync(fileno(out)) == 0;
#endif
    return std::fclose(out) == 0 && ok && std::rename(temporary.c_str(), path.c_str()) == 0;
}

// `value` in decimal, zero-padded to `digits`.
inline void AppendWhole(std::string& out, long long value, int digits = 1)
{
    char text[24];
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, value < 0 ? -value : value);
    if (value < 0)
        out += '-';
    for (int n = int(r.ptr - text); n < digits; ++n)
        out += '0';
    out.append(text, r.ptr);
}

// A stored coordinate "E010*12.34" as the plan writes it: "E10* 12.34'".
inline void AppendPlanCoordinate(std::string& out, const char* stored)
{
    if (!*stored)
        return;
    char* rest = nullptr;
    const long degrees = std::strtol(stored + 1, &rest, 10);
    out += stored[0];
    AppendWhole(out, degrees, 2);
    out += "* ";
    out += *rest == '*' ? rest + 1 : rest;
    out += '\'';
}

// A stored number's text as the exports take one: digits with an optional
// sign and one point or comma; false for any other text.
inline bool StoredTextNumber(const unsigned char* t, double* value)
{
    char form[64];
    size_t n = 0, digits = 0, points = 0;
    for (; t[n]; ++n) {
        if (n + 1 >= sizeof form)
            return false;
        const char c = char(t[n]);
        const bool sign = n == 0 && (c == '+' || c == '-');
        digits += c >= '0' && c <= '9';
        points += c == '.' || c == ',';
        if (!sign && !(c >= '0' && c <= '9') && c != '.' && c != ',')
            return false;
        form[n] = c == ',' ? '.' : c;
    }
    form[n] = '\0';
    if (digits == 0 || points > 1)
        return false;
    *value = std::strtod(form, nullptr);
    return true;
}

// The stored numbers of the route's reading query (nav::kRouteReportPointsSql)
// that every export checks on every row before it writes anything, so that a
// damaged value anywhere refuses the route; `whole` ones must be whole.
struct RouteNumber
{
    int column;
    bool whole;
};
inline constexpr RouteNumber kRouteNumbers[] = {
    {1, true},   {9, false},  {11, false}, {12, false}, {13, true},  {14, true},  {15, false}, {16, false},
    {17, false}, {18, false}, {19, false}, {20, false}, {21, false}, {22, false}, {23, false}, {24, true},
    {25, false}, {26, false}, {27, false}, {28, false}, {29, false}, {34, false}, {35, true},  {36, false},
    {41, false}, {42, true},  {43, false}};

// True when every stored number of the current row can be written: Null
// (but never the point's Number), or a finite number within the exports'
// bound of 1e9, whole where it must be.
inline bool RouteRowReadable(sqlite3_stmt* st)
{
    if (sqlite3_column_type(st, 1) == SQLITE_NULL)
        return false;
    for (const RouteNumber& c : kRouteNumbers) {
        sqlite3_value* v = sqlite3_column_value(st, c.column);
        double d = 0;
        switch (sqlite3_value_type(v)) {
        case SQLITE_NULL: continue;
        case SQLITE_INTEGER:
        case SQLITE_FLOAT: d = sqlite3_value_double(v); break;
        case SQLITE_TEXT:
            if (!StoredTextNumber(sqlite3_value_text(v), &d))
                return false;
            break;
        default: return false;
        }
        if (!std::isfinite(d) || std::fabs(d) > 1e9 || (c.whole && d != std::trunc(d)))
            return false;
    }
    return true;
}

inline int ExportPln(sqlite3* db, sqlite3_int64 route, const char* file)
{
    // The export's own reading query.
    sqlite3_stmt* st = Prepare(db, arvel::nav::kRouteReportPointsSql);
    sqlite3_bind_int64(st, 1, route);
    std::string out = "[flightplan]\r\ntitle= to \r\ndescription=, \r\ntype=VFR\r\nroutetype=1\r\n"
                      "cruising_altitude=0\r\ndeparture_id=\r\ndestination_id=\r\n";
    int k = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        if (!RouteRowReadable(st)) {
            std::fprintf(stderr, "error: route point %d cannot be read\n", k);
            sqlite3_finalize(st);
            return 1;
        }
        const char* type = Text(st, 5);
        const char letter = std::strcmp(type, "Airport") == 0 ? 'A' : std::strcmp(type, "NDB") == 0 ? 'N'
                            : std::strcmp(type, "VOR") == 0 ? 'V' : 'I';
        out += "waypoint.";
        AppendWhole(out, k++);
        out += '=';
        out += Text(st, 3);
        out += ", ";
        out += letter;
        out += ", ";
        AppendPlanCoordinate(out, Text(st, 7));
        out += ", ";
        AppendPlanCoordinate(out, Text(st, 8));
        out += ", ";
        const long long feet = std::llrint(sqlite3_column_double(st, 11));
        out += feet < 0 ? '-' : '+';
        AppendWhole(out, feet < 0 ? -feet : feet, 6);
        out += ".00, \r\n";
    }
    sqlite3_finalize(st);
    if (!WriteFileDurably(file, out)) {
        std::fprintf(stderr, "error: cannot write %s\n", file);
        return 1;
    }
    return 0;
}

// Stored text of hundredths of a minute: "N55*58.40".
inline std::string MinutesText(int hundredths, bool latitude)
{
    char text[32];
    std::snprintf(text, sizeof text, latitude ? "N%02d*%02d.%02d" : "E%03d*%02d.%02d", hundredths / 6000,
                  hundredths / 100 % 60, hundredths % 100);
    return text;
}

// The airport of bench_mocalc: 10 threshold runways, 200 MO points. Returns
// its code.
inline sqlite3_int64 BuildAirport(sqlite3* db)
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
    return ap;
}

// Runs the MO calculation's reading and writing for `airport` and appends
// the rows read back to `out`, as the command prints them.
inline int MO(sqlite3* db, sqlite3_int64 airport, std::string& out)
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
        char text[256];
        std::snprintf(text, sizeof text, "%s\t%s\t%s", Text(st, 1), Text(st, 2), Text(st, 3));
        out += text;
        for (int r = 0; r < 10; ++r) {
            const int first = 4 + r * 4;
            if (sqlite3_column_type(st, first) != SQLITE_NULL) {
                std::snprintf(text, sizeof text, "\t%s\t%g\t%g\t%g", Text(st, first), sqlite3_column_double(st, first + 1),
                              sqlite3_column_double(st, first + 2), sqlite3_column_double(st, first + 3));
                out += text;
            }
        }
        out += '\n';
    }
    sqlite3_finalize(st);
    return 0;
}

}  // namespace arvel::bench::limit
