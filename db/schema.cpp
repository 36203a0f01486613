/*
 * Describes the navigation database as constant data and turns it into SQL. An array of FieldDef
 * lists a table's columns in creation order, and kTables ties the arrays to table names.
 * SchemaStatements() walks kTables, has ColumnSql() write each column and appends the indexes;
 * CreateSchema() runs the result on a connection. Schema() and FindTable() hand out the same data,
 * so a changed column reaches both the SQL and the readers of the description.
 */
#include "db/schema.h"

#include "db/sql.h"

#include <QStringList>

#include <array>

namespace arvel::db {
namespace {

using F = FieldType;

// The length is written out here and in the arrays below, so a new row needs it raised too. Too
// many rows do not compile; too few leave entries with a null name, which ColumnSql() would still
// write as columns.
constexpr std::array<FieldDef, 10> kRoutes{{
    {"Code", F::Counter, true, "route key"},
    {"Name", F::Text, false, "route name: \"departure name - destination name\", or the flight plan's file name"},
    {"AP_V", F::Text, false, "ID of the departure airport (Punkts.ID), up to 10 characters"},
    {"AP_P", F::Text, false, "ID of the destination airport"},
    {"Dep_ID", F::Text, false, "departure as a flight-plan entry: ID, lat', lon', signed elevation"},
    {"Dest_ID", F::Text, false, "destination as a flight-plan entry"},
    {"S", F::Float, false, "total distance, km, tenths"},
    {"Vilka", F::Float, false, "fork between departure and destination reference meridians, degrees, tenths"},
    {"FL", F::Integer, false, "cruise flight level, whole metres"},
    {"FCalc", F::Boolean, true, "TRUE when the navigation values are calculated and current"},
}};

// A leg is stored with the point where it starts: in a route of three points, rows 1 and 2 hold
// legs, and LUR is NULL on row 2 because no turn follows. The SQL does not enforce the numbering,
// so code that inserts or deletes a point has to renumber the rest.
constexpr std::array<FieldDef, 19> kPoints{{
    {"Code", F::Counter, true, "route-point key"},
    {"Route", F::Key, true, "-> Routes.Code"},
    {"Number", F::Integer, true, "position in the route, 1..N without gaps"},
    {"Punkt", F::Key, true, "-> Punkts.Code, the geographic point"},
    {"RSBN", F::Key, false, "-> RSBN.Code, correction beacon of the leg starting here; NULL: none"},
    {"IPU", F::Float, false, "true track of the leg, degrees 0..360, tenths"},
    {"MPU", F::Float, false, "magnetic track of the leg, degrees 0..360, tenths"},
    {"S", F::Float, false, "leg length, km, tenths, stored negated"},
    {"Sp", F::Float, false, "distance from the route start to this point, km, tenths"},
    {"P_V", F::Float, false, "meridian correction to the departure reference, degrees, tenths"},
    {"P_P", F::Float, false, "meridian correction to the destination reference, degrees, tenths"},
    {"OZMPU_V", F::Float, false, "orthodromic magnetic track referred to the departure, degrees, tenths"},
    {"OZMPU_P", F::Float, false, "orthodromic magnetic track referred to the destination, degrees, tenths"},
    {"LUR", F::Float, false, "turn anticipation at the end of the leg: 5, 10 or 15; NULL for the last leg"},
    {"Sm", F::Float, false, "beacon along-track coordinate from the leg's end point, km, tenths; NULL: no beacon"},
    {"Zm", F::Float, false, "beacon cross-track coordinate, km, positive right of track, tenths"},
    {"UKm", F::Float, false, "map angle for the beacon correction, degrees, tenths"},
    {"Am", F::Float, false, "true azimuth of the leg's end point from the beacon, degrees, tenths"},
    {"Dm", F::Float, false, "distance from the beacon to the leg's end point, km, tenths"},
}};

// Since ID may repeat, other tables refer to Code. LAT and LON are text and compare as text, so
// distances cannot be taken from them in SQL without decoding them first.
constexpr std::array<FieldDef, 14> kPunkts{{
    {"Code", F::Counter, true, "point key"},
    {"ID", F::Text, true, "identifier, upper case, up to 10 characters; not unique by itself"},
    {"Type", F::Text, true, "'Intersection', 'Airport', 'NDB' or 'VOR', never translated"},
    {"Name", F::Text, false, "name, up to 50 characters"},
    {"Freq", F::Text, false, "radio frequency as typed, up to 10 characters"},
    {"LAT", F::Text, true, "latitude, storage form N57*20.00"},
    {"LON", F::Text, true, "longitude, storage form E061*55.00"},
    {"MS", F::Float, false, "magnetic declination, degrees, east positive, tenths"},
    {"FHMS", F::Boolean, true, "TRUE when MS was typed by hand, FALSE when read from the simulator's table"},
    {"H", F::Float, false, "airport elevation, feet"},
    {"ATIS", F::Float, false, "airport ATIS frequency, MHz, two decimals"},
    {"FL_PER", F::Integer, false, "airport transition level"},
    {"H_PER", F::Integer, false, "airport transition height"},
    {"RSBN", F::Key, false, "-> RSBN.Code, the airport's correction beacon; NULL: none"},
}};

// FVOR tells which of the optional columns apply to a row. No constraint ties them to it, so
// whoever writes a row has to keep them in step.
constexpr std::array<FieldDef, 10> kRsbn{{
    {"Code", F::Counter, true, "beacon key"},
    {"ID", F::Text, true, "identifier, upper case, up to 10 characters"},
    {"Name", F::Text, false, "name, up to 50 characters"},
    {"LAT", F::Text, true, "latitude, storage form"},
    {"LON", F::Text, true, "longitude, storage form"},
    {"FVOR", F::Boolean, true, "TRUE for a VOR-DME, FALSE for an RSBN station"},
    {"Freq", F::Float, false, "frequency, MHz, three decimals; NULL allowed for an RSBN station"},
    {"Channel", F::Integer, false, "RSBN channel 0..99; NULL for a VOR-DME"},
    {"Angle", F::Float, false, "VOR-DME angle, degrees, tenths; 0 for an RSBN station"},
    {"Range", F::Float, false, "service range, km (always 360 for an RSBN station)"},
}};

// NULL means absent in the optional columns, and readers must tell it from 0, which is a valid
// track or coordinate. The limit of ten runways is not in the SQL; it matches the numbered columns
// of GOCalc.
constexpr std::array<FieldDef, 16> kRunways{{
    {"Code", F::Counter, true, "runway key"},
    {"AP", F::Key, true, "-> Punkts.Code, the airport"},
    {"Runway", F::Text, false, "designator, upper case, up to 10 characters"},
    {"DPRM", F::Float, false, "outer locator frequency"},
    {"BPRM", F::Float, false, "inner locator frequency"},
    {"ILSFreq", F::Float, false, "ILS frequency, MHz, two decimals"},
    {"TMCourse", F::Float, false, "magnetic course of the runway, degrees, tenths"},
    {"Type", F::Text, false, "runway type, read by the flight log"},
    {"FT", F::Boolean, true, "TRUE when the threshold data are entered"},
    {"TLat", F::Text, false, "threshold latitude, storage form"},
    {"TLon", F::Text, false, "threshold longitude, storage form"},
    {"TMS", F::Float, false, "magnetic declination at the threshold, degrees, east positive, tenths"},
    {"TFHMS", F::Boolean, true, "TRUE when TMS was typed by hand"},
    {"IZPU_P", F::Float, false, "runway track referred to the airport beacon, degrees, tenths; NULL when not calculated"},
    {"Sm_P", F::Float, false, "beacon along-track coordinate from the threshold, km, tenths; NULL when not calculated"},
    {"Zm_P", F::Float, false, "beacon cross-track coordinate from the threshold, km, tenths; NULL when not calculated"},
}};

constexpr std::array<FieldDef, 5> kGoPunkts{{
    {"Code", F::Counter, true, "MO point key"},
    {"AP", F::Key, true, "-> Punkts.Code, the airport"},
    {"ID", F::Text, false, "identifier of the MO point"},
    {"Lat", F::Text, false, "latitude, storage form"},
    {"Lon", F::Text, false, "longitude, storage form"},
}};

// The airport's runways are spread over numbered columns: 5 leading columns and 4 groups (VPP, X,
// Y, MC) of 10 make 45. Counted from 0, runway n has the columns 4+n, 14+n, 24+n and 34+n, so
// runway 3 has 7, 17, 27 and 37. An eleventh runway would need a new column in each group.
constexpr std::array<FieldDef, 45> kGoCalc{{
    {"Code", F::Counter, true, "result row key"},
    {"PointCode", F::Key, false, "-> GOPunkts.Code, the MO point"},
    {"ID", F::Text, false, "copied from the MO point"},
    {"Lat", F::Text, false, "copied from the MO point"},
    {"Lon", F::Text, false, "copied from the MO point"},
    {"VPP1", F::Text, false, "designator of runway 1 of the airport"},
    {"VPP2", F::Text, false, "designator of runway 2 of the airport"},
    {"VPP3", F::Text, false, "designator of runway 3 of the airport"},
    {"VPP4", F::Text, false, "designator of runway 4 of the airport"},
    {"VPP5", F::Text, false, "designator of runway 5 of the airport"},
    {"VPP6", F::Text, false, "designator of runway 6 of the airport"},
    {"VPP7", F::Text, false, "designator of runway 7 of the airport"},
    {"VPP8", F::Text, false, "designator of runway 8 of the airport"},
    {"VPP9", F::Text, false, "designator of runway 9 of the airport"},
    {"VPP10", F::Text, false, "designator of runway 10 of the airport"},
    {"X1", F::Float, false, "MO point relative to runway 1: X, km"},
    {"X2", F::Float, false, "MO point relative to runway 2: X, km"},
    {"X3", F::Float, false, "MO point relative to runway 3: X, km"},
    {"X4", F::Float, false, "MO point relative to runway 4: X, km"},
    {"X5", F::Float, false, "MO point relative to runway 5: X, km"},
    {"X6", F::Float, false, "MO point relative to runway 6: X, km"},
    {"X7", F::Float, false, "MO point relative to runway 7: X, km"},
    {"X8", F::Float, false, "MO point relative to runway 8: X, km"},
    {"X9", F::Float, false, "MO point relative to runway 9: X, km"},
    {"X10", F::Float, false, "MO point relative to runway 10: X, km"},
    {"Y1", F::Float, false, "MO point relative to runway 1: Y, km"},
    {"Y2", F::Float, false, "MO point relative to runway 2: Y, km"},
    {"Y3", F::Float, false, "MO point relative to runway 3: Y, km"},
    {"Y4", F::Float, false, "MO point relative to runway 4: Y, km"},
    {"Y5", F::Float, false, "MO point relative to runway 5: Y, km"},
    {"Y6", F::Float, false, "MO point relative to runway 6: Y, km"},
    {"Y7", F::Float, false, "MO point relative to runway 7: Y, km"},
    {"Y8", F::Float, false, "MO point relative to runway 8: Y, km"},
    {"Y9", F::Float, false, "MO point relative to runway 9: Y, km"},
    {"Y10", F::Float, false, "MO point relative to runway 10: Y, km"},
    {"MC1", F::Float, false, "magnetic course of runway 1, degrees"},
    {"MC2", F::Float, false, "magnetic course of runway 2, degrees"},
    {"MC3", F::Float, false, "magnetic course of runway 3, degrees"},
    {"MC4", F::Float, false, "magnetic course of runway 4, degrees"},
    {"MC5", F::Float, false, "magnetic course of runway 5, degrees"},
    {"MC6", F::Float, false, "magnetic course of runway 6, degrees"},
    {"MC7", F::Float, false, "magnetic course of runway 7, degrees"},
    {"MC8", F::Float, false, "magnetic course of runway 8, degrees"},
    {"MC9", F::Float, false, "magnetic course of runway 9, degrees"},
    {"MC10", F::Float, false, "magnetic course of runway 10, degrees"},
}};

constexpr std::array<FieldDef, 2> kRsbnSelect{{
    {"RSBN", F::Key, false, "-> RSBN.Code, candidate beacon"},
    {"L", F::Float, false, "distance from the point in question to the beacon, km, tenths"},
}};


// The spans point into the arrays above, whose static storage keeps them valid for the whole run.
// No column has a REFERENCES clause, so Points can be created before Punkts.
constexpr std::array<TableDef, 8> kTables{{
    {"Routes", kRoutes, "one row per route"},
    {"Points", kPoints, "the ordered points of a route; each row also holds the leg that starts there"},
    {"Punkts", kPunkts, "geographic points: airports, NDB, VOR, intersections"},
    {"RSBN", kRsbn, "radio beacons: VOR-DME and RSBN stations"},
    {"Runways", kRunways, "runways of an airport, at most 10 per airport"},
    {"GOPunkts", kGoPunkts, "MO points of an airport"},
    {"GOCalc", kGoCalc, "results of the last MO calculation"},
    {"RSBNSelect", kRsbnSelect, "scratch list of beacon candidates of the last search"},
}};

// Lookups by identifier, by name (the incremental searches match without
// regard to case) and along the relations the program walks.
constexpr std::array<const char*, 10> kIndexes{{
    "CREATE INDEX IF NOT EXISTS Points_Route ON Points (Route, Number)",
    "CREATE INDEX IF NOT EXISTS Points_Punkt ON Points (Punkt)",
    "CREATE INDEX IF NOT EXISTS Points_RSBN ON Points (RSBN)",
    "CREATE INDEX IF NOT EXISTS Punkts_ID ON Punkts (ID COLLATE NOCASE)",
    "CREATE INDEX IF NOT EXISTS Punkts_Name ON Punkts (Name COLLATE NOCASE)",
    "CREATE INDEX IF NOT EXISTS RSBN_ID ON RSBN (ID COLLATE NOCASE)",
    "CREATE INDEX IF NOT EXISTS Runways_AP ON Runways (AP)",
    "CREATE INDEX IF NOT EXISTS GOPunkts_AP ON GOPunkts (AP)",
    "CREATE INDEX IF NOT EXISTS Routes_Name ON Routes (Name COLLATE NOCASE)",
    "CREATE INDEX IF NOT EXISTS GOCalc_PointCode ON GOCalc (PointCode)",
}};

// Writes one column definition, such as Number INTEGER NOT NULL. The name goes in unquoted, so it
// has to be an identifier SQLite accepts without quotes.
QString ColumnSql(const FieldDef& f)
{
    QString sql = QLatin1String(f.name) + u' ';
    switch (f.type) {
    // Returns before the NOT NULL step: this column is SQLite's rowid, which cannot be NULL, so
    // the required flag has no effect on it.
    case F::Counter:
        return sql + QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    // SQLite does not check that the row a Key names exists, so code that deletes a beacon or
    // point has to deal with the references to it.
    case F::Key:
    case F::Integer:
        sql += QStringLiteral("INTEGER");
        break;
    case F::Float:
        sql += QStringLiteral("REAL");
        break;
    case F::Text:
        sql += QStringLiteral("TEXT");
        break;
    case F::Boolean:
        // An INSERT that omits the column stores FALSE, and a 2 is refused. NULL would pass the
        // CHECK, since SQLite rejects only a false result, so the NOT NULL added below is what
        // keeps it out.
        sql += QStringLiteral("INTEGER DEFAULT FALSE CHECK (%1 IN (FALSE, TRUE))").arg(QLatin1String(f.name));
        break;
    }
    if (f.required)
        sql += QStringLiteral(" NOT NULL");
    return sql;
}

}  // namespace

std::span<const TableDef> Schema()
{
    return kTables;
}

// Ignores case, as SQLite does for table names. The pointer leads into kTables, so the caller does
// not own it; it is null for an unknown name.
const TableDef* FindTable(const QString& name)
{
    for (const TableDef& t : kTables) {
        if (name.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

QStringList SchemaStatements()
{
    QStringList statements;
    for (const TableDef& t : kTables) {
        QStringList columns;
        for (const FieldDef& f : t.fields)
            columns << ColumnSql(f);
        // RSBNSelect, for example, gets the two lines RSBN INTEGER and L REAL. The closing bracket
        // is left for later so that a table rule can still follow the columns.
        QString sql = QStringLiteral("CREATE TABLE %1 (\n  %2").arg(QLatin1String(t.name), columns.join(QStringLiteral(",\n  ")));
        // FieldDef has no place for allowed values, so this rule goes by table name. It matches
        // exact text, so 'airport' is refused. A new point type has to be added here, and a
        // database created earlier keeps its old CHECK.
        if (QLatin1String(t.name) == QLatin1String("Punkts"))
            sql += QStringLiteral(",\n  CHECK (Type IN ('Intersection', 'Airport', 'NDB', 'VOR'))");
        statements << sql + QStringLiteral("\n)");
    }
    // Indexes come last because CREATE INDEX fails when its table does not exist.
    for (const char* index : kIndexes)
        statements << QLatin1String(index);
    return statements;
}

// Stops at the first failure. CREATE TABLE is written without IF NOT EXISTS, so a database that
// already has Routes fails at once. No transaction is opened here; within one held by the caller,
// a rollback removes the tables already made.
void CreateSchema(const QSqlDatabase& db)
{
    for (const QString& sql : SchemaStatements())
        Exec(db, sql);
}

}  // namespace arvel::db
