/*
 * Builds a small, ready-made program folder from the world data files: a declination table and a
 * gauge configuration in a simulator subfolder, a settings file and a filled database.
 * BuildDemoFolder first notes which of these four are absent, checks that the data files they need
 * are there, and then makes the absent ones in a fixed order. The table comes before the database,
 * because MakeDatabase loads it to give points and runways their declination. DatabaseFiller
 * writes the rows inside one transaction, and its later steps find the codes of earlier rows by ID
 * in two maps. What already exists is kept, so no step may leave a half-made file behind.
 */
#include "tools/demofolder.h"

#include "db/database.h"
#include "db/sql.h"
#include "exchange/csvtable.h"
#include "exchange/worlddata.h"
#include "exchange/worldrows.h"
#include "foundation/settings.h"
#include "nav/coords.h"
#include "nav/magdec.h"
#include "nav/magdecfile.h"
#include "nav/sphere.h"
#include "nav/wmm.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <cmath>

namespace arvel::tools {
namespace {

using exchange::CsvTable;
using exchange::kAirportsFile;
using exchange::kNavaidsFile;
using exchange::kRunwaysFile;
using exchange::kWmmFile;

// ---- The data set -----------------------------------------------------------
// Airports of Moscow, Tver, St Petersburg and Pskov, by ICAO identifier.
constexpr std::array kAirports{"UUEE", "UUWW", "UUDD", "UUBW", "UUEM", "ULLI", "ULLP", "ULOO"};

// Navaids by identifier, name and OurAirports type: identifiers alone repeat
// (every airport has its "M" and "N" locators).
struct NavaidPick
{
    // FindNavaid compares all three texts exactly with the columns of the navaids file; a spelling
    // that differs there ends the build with MissingData.
    const char* ident;
    const char* name;
    const char* type;
};

// NDB points along the Moscow - St Petersburg airway and around both cities.
constexpr std::array<NavaidPick, 9> kNdbPoints{{
    {"KU", "Migalovo", "NDB"},
    {"DB", "Pochinok", "NDB"},
    {"UD", "Chudovo", "NDB"},
    {"KR", "Kirishi", "NDB"},
    {"GR", "Gorka", "NDB"},
    {"AJ", "Staritsa", "NDB"},
    {"UM", "Ivanovskoye", "NDB"},
    {"PU", "Pulkovo", "NDB"},
    {"OS", "Osmino", "NDB"},
}};

// Every VOR-DME beacon below is a VOR point too, so that a route can lead to it.
constexpr std::array<NavaidPick, 4> kVorPoints{{
    {"MR", "Sheremetyevo", "VOR-DME"},
    {"SPB", "Sankt-Peterburg", "VOR-DME"},
    {"VTB", "Vitebsk", "VOR-DME"},
    {"WKL", "Velikiye Luki", "VOR"},
}};

// The VOR-DME beacons of the region (the only two in Russia's north-west in
// the data) and their neighbour at Vitebsk.
constexpr std::array<NavaidPick, 3> kVorDmeBeacons{{
    {"MR", "Sheremetyevo", "VOR-DME"},
    {"SPB", "Sankt-Peterburg", "VOR-DME"},
    {"VTB", "Vitebsk", "VOR-DME"},
}};

// RSBN stations are not in any public data set: these three are made up, at
// towns of the region, and say so in their names.
struct DemoRsbn
{
    // The coordinates are already in the stored text form and go into the database as they stand,
    // without a conversion.
    const char* id;
    const char* name;
    const char* lat;
    const char* lon;
    int channel;
};
constexpr std::array<DemoRsbn, 3> kDemoRsbn{{
    {"DEMOR1", "Tver (demo RSBN station)", "N56*50.00", "E035*54.00", 31},
    {"DEMOR2", "Valday (demo RSBN station)", "N57*59.00", "E033*15.00", 12},
    {"DEMOR3", "Pskov (demo RSBN station)", "N57*47.00", "E028*24.00", 40},
}};
constexpr double kRsbnRange = 360.0;

// Intersections are not in the data either: three made-up ones, two on the
// airway leg Pochinok - Chudovo and one halfway from Pulkovo to Pskov.
struct DemoIntersection
{
    // `from` and `to` must name points added before the intersections, that is airports or navaid
    // points, since their places are looked up in m_points.
    const char* id;
    const char* name;
    const char* from;  // point IDs of the great circle it lies on
    const char* to;
    double fraction;   // of the way from `from` to `to`
};
constexpr std::array<DemoIntersection, 3> kDemoIntersections{{
    {"DEMO1", "Demo intersection 1", "DB", "UD", 1.0 / 3.0},
    {"DEMO2", "Demo intersection 2", "DB", "UD", 2.0 / 3.0},
    {"DEMO3", "Demo intersection 3", "ULLI", "ULOO", 0.5},
}};

// The route: Sheremetyevo to Pulkovo along the airway, with the St Petersburg
// VOR-DME as the correction beacon of the leg from Chudovo.
constexpr std::array kRoute{"UUEE", "KU", "DB", "DEMO1", "DEMO2", "UD", "ULLI"};
// Has to be one of the IDs in kRoute: the beacon is written on the row of the point where its leg
// starts, and without a match no row would get it.
constexpr const char* kRouteBeaconLegStart = "UD";
// Has to be an ID that addBeacons enters, as the route finds the beacon's code by it.
constexpr const char* kRouteBeacon = "SPB";
constexpr int kRouteFlightLevel = 8100;  // metres

// Counts runway directions, not strips: a strip with two known courses uses up two of the ten for
// its airport.
constexpr int kMaxRunways = 10;

// MO points of Sheremetyevo: the towns round the airport a crew picks out on
// the approach (their centres, read off a public map).
struct DemoMoPoint
{
    const char* id;
    const char* lat;
    const char* lon;
};
// Must be in kAirports, because addMoPoints takes the airport's code from the points already
// added.
constexpr const char* kMoAirport = "UUEE";
constexpr std::array<DemoMoPoint, 3> kDemoMoPoints{{
    {"LOBNYA", "N56*00.80", "E037*28.80"},
    {"DOLGOPR", "N55*56.30", "E037*30.30"},
    {"KHIMKI", "N55*53.40", "E037*26.70"},
}};

constexpr double kDegToRad = nav::kDegToRad;

// ---- Small helpers ------------------------------------------------------------

struct Place
{
    // The texts are the master form; position() works out the radians from them on each call, so
    // the two cannot drift apart.
    QString lat;  // stored texts
    QString lon;
    nav::Position position() const
    {
        return {nav::StoredCoordToRadians(lat), nav::StoredCoordToRadians(lon)};
    }
};

// Takes degrees, while Place::position() gives radians; Between converts on its way back for this
// reason.
Place PlaceOf(double latDeg, double lonDeg)
{
    return {nav::StoredLatitude(latDeg), nav::StoredLongitude(lonDeg)};
}

// The point `fraction` of the way from a to b along their great circle.
Place Between(const Place& a, const Place& b, double fraction)
{
    const nav::Position p = a.position(), q = b.position();
    // Turns latitude and longitude into a vector of length one from the centre of the sphere, so
    // that the great circle can be worked with by plain sums and products.
    const auto unit = [](const nav::Position& x) {
        return std::array<double, 3>{std::cos(x.lat) * std::cos(x.lon), std::cos(x.lat) * std::sin(x.lon),
                                     std::sin(x.lat)};
    };
    const auto u = unit(p), v = unit(q);
    // The angle between the two vectors. Rounding can push the product of two equal vectors just
    // above 1, where acos gives no number, hence the clamp.
    const double omega = std::acos(std::clamp(u[0] * v[0] + u[1] * v[1] + u[2] * v[2], -1.0, 1.0));
    std::array<double, 3> w{};
    for (int i = 0; i < 3; ++i) {
        // Weights each end by the sine of the angle left to the other one: 0 gives a, 1 gives b,
        // and 0.5 gives both the same weight. For equal points omega is 0 and the division would
        // be 0 by 0, so a is taken as it is.
        w[i] = omega == 0 ? u[i]
                          : (std::sin((1 - fraction) * omega) * u[i] + std::sin(fraction * omega) * v[i])
                / std::sin(omega);
    }
    // atan2 with the length of the horizontal part needs only the direction of w, so a small
    // rounding error in its length does no harm.
    const double lat = std::atan2(w[2], std::hypot(w[0], w[1]));
    const double lon = std::atan2(w[1], w[0]);
    return PlaceOf(lat / kDegToRad, lon / kDegToRad);
}

// QSaveFile puts the new content in place only on commit, so a failed write leaves no partial file
// under `path`. That matters here, because the next run would take any existing file for a
// finished one and keep it.
bool WriteWhole(const QString& path, const QByteArray& bytes, QString* error)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        *error = QStringLiteral("cannot make the folder of %1").arg(path);
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

// ---- The Q-40 gauge configuration ------------------------------------------------

QByteArray Q40Config()
{
    // The gauge's point list follows the "[ppm" line; the export replaces it.
    // The two points are Sheremetyevo and Pulkovo.
    const char* const lines[] = {
        "; Q-40 gauge configuration of the Arvel demo simulator folder",
        "[config]",
        "units=km",
        "",
        "[ppm]",
        "ppm_01=55*58.61,037*24.67",
        "ppm_02=59*48.02,030*15.75",
    };
    // Each line gets its own CR LF, the last one included, whatever the platform.
    QByteArray out;
    for (const char* line : lines)
        out += QByteArray(line) + "\r\n";
    return out;
}

// ---- The database -------------------------------------------------------------------

struct Inputs
{
    CsvTable airports, navaids, runways;
};

// Collects the identifiers first, so that each file is read with a filter and only rows of the
// demo's airports and navaids are kept. For navaids this still lets namesakes through; FindNavaid
// tells them apart by name and type. A set is used because "MR", "SPB" and "VTB" stand in two of
// the lists.
std::optional<Inputs> ReadInputs(const QString& dataFolder, QString* error)
{
    QSet<QString> airportIds;
    for (const char* id : kAirports)
        airportIds << QLatin1String(id);
    QSet<QString> navaidIds;
    for (const NavaidPick& n : kNdbPoints)
        navaidIds << QLatin1String(n.ident);
    for (const NavaidPick& n : kVorPoints)
        navaidIds << QLatin1String(n.ident);
    for (const NavaidPick& n : kVorDmeBeacons)
        navaidIds << QLatin1String(n.ident);

    Inputs in;
    auto airports = exchange::ReadCsvFile(dataFolder + kAirportsFile, {QStringLiteral("ident"), airportIds}, error);
    if (!airports)
        return std::nullopt;
    auto navaids = exchange::ReadCsvFile(dataFolder + kNavaidsFile, {QStringLiteral("ident"), navaidIds}, error);
    if (!navaids)
        return std::nullopt;
    auto runways = exchange::ReadCsvFile(dataFolder + kRunwaysFile, {QStringLiteral("airport_ident"), airportIds}, error);
    if (!runways)
        return std::nullopt;
    in.airports = std::move(*airports);
    in.navaids = std::move(*navaids);
    in.runways = std::move(*runways);
    return in;
}

// Thrown for data that the data set needs and the files lack.
struct MissingData
{
    // A noun phrase that MakeDatabase puts into its message: "airport UUEE" becomes "the data
    // files lack the airport UUEE of the demo data set".
    QString what;
};

// Returns the first row that matches in all three columns. It throws instead of returning a marker
// such as -1, so callers can use the index without a test.
qsizetype FindNavaid(const CsvTable& navaids, const NavaidPick& pick)
{
    for (qsizetype r = 0; r < navaids.rows.size(); ++r) {
        if (navaids.value(r, QStringLiteral("ident")) == QLatin1String(pick.ident)
            && navaids.value(r, QStringLiteral("name")) == QLatin1String(pick.name)
            && navaids.value(r, QStringLiteral("type")) == QLatin1String(pick.type))
            return r;
    }
    throw MissingData{QStringLiteral("navaid %1 %2 (%3)").arg(QLatin1String(pick.ident), QLatin1String(pick.name),
                                                              QLatin1String(pick.type))};
}

// Holds the inputs and the table by reference, so both must outlive the object. It opens no
// transaction and catches nothing itself: MakeDatabase wraps fill() in a transaction and turns
// what is thrown into an error text.
class DatabaseFiller
{
public:
    DatabaseFiller(const QSqlDatabase& db, const Inputs& in, const nav::MagDecTable& table)
        : m_db(db), m_in(in), m_table(table), m_writer(db)
    {
    }

    void fill()
    {
        // The order matters: intersections need the places of airports and navaids, MO points need
        // the airport's code, and the route needs both points and beacons. A look-up in the maps
        // for a missing ID throws nothing and yields an empty default, so a step moved too early
        // would write wrong rows silently.
        addAirports();
        addNavaidPoints();
        addIntersections();
        addBeacons();
        addMoPoints();
        addRoute();
    }

private:
    struct Point
    {
        qint64 code;
        QString name;
        Place place;
        // In feet, from WorldPoint::elevationFt. Empty when the point has none, as with the
        // intersections; FlightPlanEntry then writes 0.
        std::optional<double> elevation;
    };

    // As the program itself gives a new point its declination.
    void addPoint(const exchange::WorldPoint& p)
    {
        const double ms = m_table.at(p.lat, p.lon);
        const qint64 code = m_writer.insertPoint(p, ms);
        // Keyed by ID alone, so IDs must be distinct across airports, navaid points and
        // intersections; a repeated one would replace the earlier entry and send the route to the
        // later point.
        m_points.insert(p.id, Point{code, p.name, Place{p.lat, p.lon}, p.elevationFt});
    }

    void addAirports()
    {
        const CsvTable& a = m_in.airports;
        for (const char* ident : kAirports) {
            const QString id = QLatin1String(ident);
            std::optional<exchange::WorldPoint> p;
            // Stops at the first row that gives a point. A row with the right identifier that
            // yields none does not end the search.
            for (qsizetype r = 0; r < a.rows.size() && !p; ++r) {
                if (a.value(r, QStringLiteral("ident")) == id)
                    p = exchange::AirportPoint(a, r);
            }
            // The second test makes sure the point carries the identifier it was looked up by,
            // since the route and the MO points find airports under that ID.
            if (!p || p->id != id)
                throw MissingData{QStringLiteral("airport %1").arg(id)};
            addPoint(*p);
            // value() returns a copy, not a reference into the map; binding it to a const
            // reference keeps that copy alive to the end of the loop body.
            const Point& airport = m_points.value(id);
            addRunways(id, airport.code, m_table.at(airport.place.lat, airport.place.lon));
        }
    }

    // The demo keeps only directions whose course is known.
    void addRunways(const QString& airport, qint64 apCode, double airportMs)
    {
        const CsvTable& rw = m_in.runways;
        int count = 0;
        for (qsizetype r = 0; r < rw.rows.size(); ++r) {
            if (rw.value(r, QStringLiteral("airport_ident")) != airport)
                continue;
            for (const exchange::WorldRunwayEnd& end : exchange::RunwayEnds(rw, r)) {
                // An end without a true course is neither written nor counted, so it takes no
                // place from a later one.
                if (count < kMaxRunways && end.trueCourse) {
                    m_writer.insertRunway(apCode, exchange::RunwayRowValues(end, m_table, airportMs));
                    ++count;
                }
            }
        }
    }

    exchange::WorldPoint navaidPoint(const NavaidPick& n, const QString& type) const
    {
        // `type` is the type the point gets in the database and may differ from the file's: a
        // "VOR-DME" row is found under that type but entered as a "VOR" point.
        const auto p = exchange::NavaidPoint(m_in.navaids, FindNavaid(m_in.navaids, n), type);
        if (!p)
            throw MissingData{QStringLiteral("position of navaid %1").arg(QLatin1String(n.ident))};
        return *p;
    }

    void addNavaidPoints()
    {
        for (const NavaidPick& n : kNdbPoints)
            addPoint(navaidPoint(n, QStringLiteral("NDB")));
        for (const NavaidPick& n : kVorPoints)
            addPoint(navaidPoint(n, QStringLiteral("VOR")));
    }

    void addIntersections()
    {
        for (const DemoIntersection& x : kDemoIntersections) {
            // Reads the end points back from m_points, so the intersection lies between the
            // positions as stored. DEMO1 and DEMO2 thus fall at one and two thirds of the way from
            // DB to UD.
            const Place place = Between(m_points.value(QLatin1String(x.from)).place,
                                        m_points.value(QLatin1String(x.to)).place, x.fraction);
            exchange::WorldPoint p;
            p.id = QLatin1String(x.id);
            p.type = QStringLiteral("Intersection");
            p.name = QLatin1String(x.name);
            p.lat = place.lat;
            p.lon = place.lon;
            addPoint(p);
        }
    }

    void addBeacons()
    {
        for (const NavaidPick& n : kVorDmeBeacons) {
            const auto b = exchange::NavaidBeacon(m_in.navaids, FindNavaid(m_in.navaids, n));
            if (!b)
                throw MissingData{QStringLiteral("position or frequency of %1").arg(QLatin1String(n.ident))};
            // The new row's code is kept under the identifier, which is how addRoute later refers
            // to the beacon.
            m_beacons.insert(QLatin1String(n.ident), m_writer.insertBeacon(*b));
        }
        for (const DemoRsbn& s : kDemoRsbn) {
            // These stations have a channel in place of a frequency, so Freq is NULL. Three of the
            // nine columns are literals, which leaves six values to bind, in the order of the
            // question marks.
            db::Query q(m_db, QStringLiteral("INSERT INTO RSBN (ID, Name, LAT, LON, FVOR, Freq, Channel, Angle, Range) "
                                             "VALUES (?, ?, ?, ?, FALSE, NULL, ?, 0, ?)"));
            q.bind(QString::fromLatin1(s.id))
                .bind(QString::fromLatin1(s.name))
                .bind(QString::fromLatin1(s.lat))
                .bind(QString::fromLatin1(s.lon))
                .bind(s.channel)
                .bind(kRsbnRange)
                .exec();
            m_beacons.insert(QLatin1String(s.id), q.lastInsertId());
        }
    }

    void addMoPoints()
    {
        // One query serves all the rows; rebind comes before the binds of each, the first
        // included.
        db::Query q(m_db, QStringLiteral("INSERT INTO GOPunkts (AP, ID, Lat, Lon) VALUES (?, ?, ?, ?)"));
        for (const DemoMoPoint& mo : kDemoMoPoints) {
            q.rebind()
                .bind(m_points.value(QLatin1String(kMoAirport)).code)
                .bind(QString::fromLatin1(mo.id))
                .bind(QString::fromLatin1(mo.lat))
                .bind(QString::fromLatin1(mo.lon))
                .exec();
        }
    }

    // A departure or destination as a flight plan names it: ID, lat', lon', elevation.
    static QString FlightPlanEntry(const QString& id, const Point& p)
    {
        // The stored texts carry no minute sign, so an apostrophe is added after each coordinate.
        return id + QStringLiteral(", ") + nav::SpaceAfterDegreeMark(p.place.lat) + QStringLiteral("', ")
            + nav::DropLongitudeLeadingZero(nav::SpaceAfterDegreeMark(p.place.lon)) + QStringLiteral("', ")
            + nav::SignedElevationText(p.elevation.value_or(0.0));
    }

    void addRoute()
    {
        // The ends of kRoute are the departure and the destination, so both must be airports with
        // a point already entered.
        const QString from = QLatin1String(kRoute.front());
        const QString to = QLatin1String(kRoute.back());
        const Point dep = m_points.value(from);
        const Point dest = m_points.value(to);
        db::Query route(m_db, QStringLiteral("INSERT INTO Routes (Name, AP_V, AP_P, Dep_ID, Dest_ID, FL, FCalc) "
                                             "VALUES (?, ?, ?, ?, ?, ?, FALSE)"));
        route.bind(nav::ApostrophesToBackquotes(dep.name + QStringLiteral(" - ") + dest.name))
            .bind(from)
            .bind(to)
            .bind(FlightPlanEntry(from, dep))
            .bind(FlightPlanEntry(to, dest))
            .bind(kRouteFlightLevel)
            .exec();
        // The route row has to be written first, since each row in Points refers to it by this
        // code.
        const qint64 routeCode = route.lastInsertId();
        int number = 0;
        for (const char* id : kRoute) {
            const QString key = QLatin1String(id);
            // Only the row of "UD", the sixth of the seven, carries a beacon. The others bind a
            // null of integer type, which reaches the database as NULL and not as 0.
            const QVariant beacon = key == QLatin1String(kRouteBeaconLegStart)
                ? QVariant(m_beacons.value(QLatin1String(kRouteBeacon)))
                : QVariant(QMetaType(QMetaType::LongLong));
            // `number` is raised before it is bound, so the points are numbered from 1 in the
            // order of kRoute.
            db::Query q(m_db, QStringLiteral("INSERT INTO Points (Route, Number, Punkt, RSBN) VALUES (?, ?, ?, ?)"));
            q.bind(routeCode).bind(++number).bind(m_points.value(key).code).bind(beacon).exec();
        }
    }

    // A QSqlDatabase copy refers to the same connection, so this object must be gone before the
    // connection is closed by name.
    QSqlDatabase m_db;
    const Inputs& m_in;
    const nav::MagDecTable& m_table;
    exchange::WorldRowWriter m_writer;
    QHash<QString, Point> m_points;   // by ID
    QHash<QString, qint64> m_beacons;  // RSBN.Code by ID
};

void RemoveDatabase(const QString& path)
{
    // The empty suffix stands for the database itself; the others are the side files SQLite may
    // keep next to it. Left behind, they could be taken as belonging to a new database of the same
    // name.
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        QFile::remove(path + suffix);
}

bool MakeDatabase(const QString& path, const QString& dataFolder, const QString& tablePath, QString* error)
{
    QString readError;
    // The data files and the table are read before the database file is created, so a failure in
    // either leaves nothing on disk to clear away.
    const auto inputs = ReadInputs(dataFolder, &readError);
    if (!inputs) {
        *error = readError;
        return false;
    }
    QString reason;
    const auto table = nav::MagDecTable::load(tablePath, &reason);
    if (!table) {
        *error = QStringLiteral("the declination table %1 cannot be read: %2").arg(tablePath, reason);
        return false;
    }
    if (!db::CreateDatabaseFile(path, error))
        return false;
    const QString name = QStringLiteral("arvel-demo");
    bool ok = false;
    {
        // The inner block ends the life of `db`, the transaction and the filler before CloseNamed
        // runs; Qt expects no QSqlDatabase object to be using a connection when it is removed.
        QSqlDatabase db = db::OpenNamed(name, path);
        if (!db.isValid()) {
            *error = QStringLiteral("cannot open %1").arg(path);
        } else {
            try {
                db::Transaction t(db);
                DatabaseFiller(db, *inputs, *table).fill();
                // Reached only if fill() threw nothing, and `ok` is set only after the commit
                // itself has gone through.
                t.commit();
                ok = true;
            } catch (const db::SqlError& e) {
                *error = db::UserText(e);
            } catch (const MissingData& m) {
                *error = QStringLiteral("the data files lack the %1 of the demo data set").arg(m.what);
            } catch (const nav::CoordinateError& e) {
                *error = e.message();
            }
        }
    }
    db::CloseNamed(name);
    // Done after the close, as some platforms do not delete a file that is open. A half-filled
    // database must not stay, because the next run would find it and keep it.
    if (!ok)
        RemoveDatabase(path);
    return ok;
}

bool MakeSettings(const QString& folder, const QString& simulatorFolder, QString* error)
{
    // Default settings are written first and read back into a local object; then only the
    // simulator folder is changed and the whole is saved, so the other values stay as they were
    // read.
    if (!WriteDefaultSettings(folder)) {
        *error = QStringLiteral("cannot write %1").arg(folder + kSettingsFileName);
        return false;
    }
    Settings s;
    ReadSettings(s, folder);
    ReadLanguageSetting(s, folder);
    // The stored form of a folder ends with its separator.
    s.FSPath = QDir::toNativeSeparators(simulatorFolder) + QDir::separator();
    if (!SaveSettings(s, folder)) {
        *error = QStringLiteral("cannot write %1").arg(folder + kSettingsFileName);
        return false;
    }
    return true;
}

}  // namespace

DemoResult BuildDemoFolder(const DemoOptions& options)
{
    DemoResult result;
    // Made absolute because the simulator path built from it goes into the settings file, where a
    // relative one would depend on the current folder of whoever reads it.
    const QString folder = WithTrailingSlash(QDir(options.programFolder).absolutePath());
    const QString data = WithTrailingSlash(QDir(options.dataFolder).absolutePath());
    const QString simulator = folder + kDemoSimulatorFolder;
    const QString tablePath = simulator + u'/' + kDemoMagDecPath;
    const QString q40Path = simulator + u'/' + kDemoQ40Path;
    const QString dbPath = folder + db::kDatabaseFileName;
    const QString iniPath = folder + kSettingsFileName;

    // All four are noted before anything is written, so the lists of created and kept files
    // reflect the state the folder was found in.
    const bool needTable = !QFileInfo::exists(tablePath);
    const bool needQ40 = !QFileInfo::exists(q40Path);
    const bool needDb = !QFileInfo::exists(dbPath);
    const bool needIni = !QFileInfo::exists(iniPath);

    // Only the files needed for absent outputs are asked for: a folder that has its table and
    // database can be completed without any data files.
    QStringList inputs;
    if (needTable)
        inputs << kWmmFile;
    if (needDb)
        inputs << kAirportsFile << kNavaidsFile << kRunwaysFile;
    // Missing inputs are gathered and reported together, before the first folder or file is made.
    QStringList missing;
    for (const QString& f : inputs) {
        if (!QFileInfo(data + f).isFile())
            missing << data + f;
    }
    if (!missing.isEmpty()) {
        result.error = QStringLiteral("demo data not found: %1 (the data folder is given with --data)")
                           .arg(missing.join(QStringLiteral(", ")));
        return result;
    }
    if (!QDir().mkpath(folder)) {
        result.error = QStringLiteral("cannot make the folder %1").arg(folder);
        return result;
    }

    const auto note = [&result](bool made, const QString& path) { (made ? result.created : result.kept) << path; };

    if (needTable) {
        const auto model = nav::MagneticModel::load(data + kWmmFile, &result.error);
        // On failure both calls leave their reason in result.error, and result.ok keeps its
        // initial value.
        if (!model || !WriteWhole(tablePath, nav::MagDecTableBytes(*model, options.declinationYear), &result.error))
            return result;
    }
    note(needTable, tablePath);

    if (needQ40 && !WriteWhole(q40Path, Q40Config(), &result.error))
        return result;
    // Reached with needQ40 set only after a successful write, so `created` never names a file that
    // could not be made. The other three notes follow the same pattern.
    note(needQ40, q40Path);

    if (needIni && !MakeSettings(folder, simulator, &result.error))
        return result;
    note(needIni, iniPath);

    // Comes last because it loads the table at tablePath, whether that was made just now or kept
    // from before.
    if (needDb && !MakeDatabase(dbPath, data, tablePath, &result.error))
        return result;
    note(needDb, dbPath);

    // The only place where success is set. After an earlier return the files already made stay,
    // and another run keeps them and goes on with the rest.
    result.ok = true;
    return result;
}

}  // namespace arvel::tools
