// arvel-tool import-pln, import-plan, import-route, export-pln, export-xml, export-q40, export-na on random
// calculated routes, compared byte for byte with a writer of the file layouts
// written here from their description alone (plain C formatting over the
// stored rows), and a plan exported and imported again.

#include "db/database.h"
#include "db/sql.h"
#include "foundation/settings.h"
#include "nav/routecalc.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QRandomGenerator>
#include <QtTest>

#include <cerrno>

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace arvel;
using test::RunTool;
using test::ToolRun;

namespace {

// ---- the independent writer ---------------------------------------------------------

struct Row
{
    // The texts are held as std::string for the C formatting below. The numbers stay QVariant
    // because the layouts treat NULL and 0 differently in places.
    std::string id, type, lat, lon;
    QVariant h, s, ozmpuV, ipu, sm, zm, ukm, am, dm, rsbn, fvor, channel, angle;
};

// The route's own columns, with its points in order of their number.
struct Route
{
    std::string apV, apP, depID, destID;
    QVariant fl, vilka;
    std::vector<Row> rows;
};

// Reads a route straight from the tables with plain QSqlQuery. A code that does not exist gives
// empty texts, null values and no rows, so callers compare the number of rows before they index
// them.
Route ReadRoute(const QSqlDatabase& db, qint64 code)
{
    Route r;
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT AP_V, AP_P, Dep_ID, Dest_ID, FL, Vilka FROM Routes WHERE Code = %1").arg(code));
    q.next();
    r.apV = q.value(0).toString().toStdString();
    r.apP = q.value(1).toString().toStdString();
    r.depID = q.value(2).toString().toStdString();
    r.destID = q.value(3).toString().toStdString();
    r.fl = q.value(4);
    r.vilka = q.value(5);
    // The LEFT JOIN keeps points without a beacon and leaves their FVOR, Channel and Angle null;
    // an inner join would drop those points from the route. The column order is tied to the list
    // of fields below.
    q.exec(QStringLiteral("SELECT k.ID, k.Type, k.LAT, k.LON, k.H, p.S, p.OZMPU_V, p.IPU, p.Sm, p.Zm, p.UKm, p.Am, "
                          "p.Dm, p.RSBN, b.FVOR, b.Channel, b.Angle FROM Points p JOIN Punkts k ON k.Code = p.Punkt "
                          "LEFT JOIN RSBN b ON b.Code = p.RSBN WHERE p.Route = %1 ORDER BY p.Number").arg(code));
    while (q.next()) {
        Row w;
        w.id = q.value(0).toString().toStdString();
        w.type = q.value(1).toString().toStdString();
        w.lat = q.value(2).toString().toStdString();
        w.lon = q.value(3).toString().toStdString();
        // The order must follow the SELECT from its fifth column on: p.S is column 5 and lands in
        // w.s. A column added to one list has to be added to the other, and the 13 in the loop
        // changed with it.
        QVariant* fields[] = {&w.h, &w.s, &w.ozmpuV, &w.ipu, &w.sm, &w.zm, &w.ukm, &w.am, &w.dm, &w.rsbn, &w.fvor, &w.channel, &w.angle};
        for (int i = 0; i < 13; ++i)
            *fields[i] = q.value(4 + i);
        r.rows.push_back(w);
    }
    return r;
}

// Whole part toward zero, then the tenths rounded halves to even.
double Tenths10(double x)
{
    const double whole = std::trunc(x);
    // 12.25 gives 12 + 2/10 = 12.2, because 2.5 rounds to the even 2, while 12.75 gives 12.8.
    // Adding 0.0 turns a negative zero, as from -0.04, into a plain zero; the cell file is
    // compared byte for byte, and the sign bit would show.
    return whole + std::nearbyint((x - whole) * 10.0) / 10.0 + 0.0;
}

long long TenthsInt(double x)
{
    const double whole = std::trunc(x);
    return static_cast<long long>(whole) * 10 + static_cast<long long>(std::nearbyint((x - whole) * 10.0));
}

// Turns a stored coordinate into the form used in a plan: E037*24.90 becomes E37* 24.90'.
std::string PlanCoordinate(std::string stored, bool longitude)
{
    stored.insert(stored.find('*') + 1, " ");
    // Only one leading zero goes, and only from a longitude: E007 becomes E07, W170 stays, and a
    // latitude such as N05 keeps its zero.
    if (longitude && stored.size() > 1 && stored[1] == '0')
        stored.erase(1, 1);
    // A stored decimal comma is written as a point.
    for (char& c : stored)
        if (c == ',')
            c = '.';
    return stored + "'";
}

// Builds the expected plan from the stored rows, with CRLF after each line and waypoints numbered
// from 0.
QByteArray PlanFile(const Route& r)
{
    std::string out = "[flightplan]\r\ntitle=" + r.apV + " to " + r.apP + "\r\ndescription=" + r.apV + ", " + r.apP
        + "\r\ntype=VFR\r\nroutetype=1\r\n";
    char buf[64];
    // The factor converts metres to feet, rounded to a whole number: 1000 gives 3281.
    std::snprintf(buf, sizeof buf, "cruising_altitude=%.0f\r\n", std::nearbyint(r.fl.toDouble() * 3.280839895));
    out += buf;
    out += "departure_id=" + r.depID + "\r\ndestination_id=" + r.destID + "\r\n";
    for (std::size_t k = 0; k < r.rows.size(); ++k) {
        const Row& w = r.rows[k];
        const double h = w.h.isNull() ? 0.0 : w.h.toDouble();
        // The height is rounded before its sign is chosen, so -0.4 comes out as +000000.00 and not
        // with a minus. A null height counts as 0.
        const long long feet = h == 0.0 ? 0 : std::llrint(h);
        std::snprintf(buf, sizeof buf, "%c%06lld.00", feet < 0 ? '-' : '+', std::llabs(feet));
        out += "waypoint." + std::to_string(k) + "=" + w.id + ", " + (w.type.empty() ? "I" : w.type.substr(0, 1)) + ", "
            + PlanCoordinate(w.lat, false) + ", " + PlanCoordinate(w.lon, true) + ", " + buf + ", \r\n";
    }
    return QByteArray::fromStdString(out);
}

// Builds the expected configuration: the given head, the route's points, then the tail unchanged.
QByteArray Q40File(const Route& r, const QByteArray& head, const QByteArray& tail)
{
    QByteArray out = head;
    int number = 0;
    // Two digits without the multiples of ten leave 90 numbers, from 01 to 99, so later points
    // have no place.
    for (std::size_t i = 0; i < r.rows.size() && i < 90; ++i) {
        // Numbers ending in 0 are skipped: the ninth point is ppm_09, the tenth ppm_11 and the
        // ninetieth ppm_99.
        do
            ++number;
        while (number % 10 == 0);
        // The hemisphere letter is cut off, so a point south or west could not be told from its
        // mirror image. That is why the test exports only the north-east routes in this format.
        std::string lat = r.rows[i].lat.substr(1), lon = r.rows[i].lon.substr(1);
        char buf[64];
        std::snprintf(buf, sizeof buf, "ppm_%02d=%s,%s\r\n", number, lat.c_str(), lon.c_str());
        out += buf;
        // A blank line closes each full group of nine; an unfinished last group gets none.
        if (number % 10 == 9)
            out += "\r\n";
    }
    return out + tail;
}

// Builds the expected cell file, 512 doubles in 4096 bytes. The values of leg j, counted from 1,
// sit at fixed offsets 72 cells apart, and whatever is not set stays zero.
QByteArray CellFile(const Route& r, bool oskelo)
{
    double cell[512] = {};
    const int points = int(r.rows.size());
    cell[0] = points;
    cell[1] = Tenths10(r.vilka.toDouble());
    // A leg belongs to the point it starts from, so there is one fewer than points. At most 65 are
    // written: 66 points still fit, while 67 lose their last leg.
    for (int j = 1; j <= std::min(points - 1, 65); ++j) {
        const Row& w = r.rows[std::size_t(j - 1)];
        cell[144 + j] = Tenths10(std::fabs(w.s.toDouble()));
        cell[216 + j] = Tenths10(w.ozmpuV.toDouble());
        // Without a beacon the leg keeps zeros in the remaining blocks. Both NULL and 0 mean that
        // there is none.
        if (w.rsbn.isNull() || w.rsbn.toLongLong() == 0)
            continue;
        cell[288 + j] = Tenths10(w.zm.toDouble());
        cell[360 + j] = Tenths10(w.sm.toDouble());
        // The oskelo variant adds the beacon's angle before rounding, and a null angle adds
        // nothing.
        cell[432 + j] = Tenths10(oskelo ? w.ukm.toDouble() + w.angle.toDouble() : w.ukm.toDouble());
        // Cell 504 + 7 is 511, the last one, so an eighth leg would write past the array. Without
        // oskelo any beacon sets the mark; with it, only a beacon whose FVOR is false does.
        if (j <= 7 && (!oskelo || !w.fvor.toBool()))
            cell[504 + j] = 1.0;
    }
    QByteArray out(4096, '\0');
    for (int k = 0; k < 512; ++k) {
        unsigned char bytes[8];
        std::memcpy(bytes, &cell[k], 8);  // the test machine is little-endian
        std::memcpy(out.data() + 8 * k, bytes, 8);
    }
    return out;
}

// Builds one line per leg, named by the IDs of its two end points. The last point starts no leg
// and appears only as an end.
QByteArray RouteFile(const Route& r)
{
    std::string out;
    // Written as j + 1 < size because size() - 1 would wrap around for a route without rows.
    for (std::size_t j = 0; j + 1 < r.rows.size(); ++j) {
        const Row& w = r.rows[j];
        const auto t = [](const QVariant& v) { return v.isNull() ? 0LL : TenthsInt(v.toDouble()); };
        const long long track = t(w.ozmpuV);
        char buf[256];
        // The sign is printed apart from the digits, since -5 tenths divided by 10 is 0 and the
        // minus would be lost: the result is -0.50. A track of 1234 tenths prints as 123.40.
        std::snprintf(buf, sizeof buf, "%s%lld.%lld0,0,0,0,%lld,%lld,5,%lld,%lld,%lld,%lld,%lld,\"%s-%s\"\r\n",
                      track < 0 ? "-" : "", std::llabs(track) / 10, std::llabs(track) % 10,
                      w.s.isNull() ? 0LL : TenthsInt(std::fabs(w.s.toDouble())) * 100,
                      w.channel.isNull() ? 0LL : w.channel.toLongLong(), t(w.am), t(w.dm), t(w.ipu), t(w.am), t(w.dm),
                      w.id.c_str(), r.rows[j + 1].id.c_str());
        out += buf;
    }
    return QByteArray::fromStdString(out);
}

// ---- random calculated routes -----------------------------------------------------------

QString CoordinateText(double degrees, bool latitude)
{
    const char hemisphere = latitude ? (degrees < 0 ? 'S' : 'N') : (degrees < 0 ? 'W' : 'E');
    // The whole angle is rounded to hundredths of a minute before it is split, so the carry
    // reaches the degrees: 55.99999 gives 336000 hundredths and N56*00.00, never 60 minutes.
    const long long hundredths = std::llround(std::fabs(degrees) * 6000.0);
    return QString::asprintf(latitude ? "%c%02lld*%02lld.%02lld" : "%c%03lld*%02lld.%02lld", hemisphere,
                             hundredths / 6000, hundredths % 6000 / 100, hundredths % 100);
}

// A file that cannot be opened reads as empty, which then fails the comparison with the expected
// bytes.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QByteArray kQ40Head = "[general]\r\nsound=1\r\n[ppm]\r\n";
// The tail ends its lines with a bare LF while the head uses CRLF, so an export that normalises
// line ends on the way through is caught.
const QByteArray kQ40Tail = "[tail]\ncolour=2\r\n";

}  // namespace

// One folder, filled once in initTestCase, serves all the tests. Its routes are created and
// calculated in this process; the tool then exports them from its own process, and the files are
// compared with those built above from the rows. Imports add routes to the same database, so the
// tests compare counts taken before and after instead of fixed totals.
class TestCliExchange : public QObject
{
    Q_OBJECT

private:
    test::TempProgramFolder folder;
    QList<qint64> routes;
    // Kept apart for the Q40 export, which drops the hemisphere letters.
    QList<qint64> northEastRoutes;
    qint64 uncalculated = 0;

    QString fs() const { return folder.path() + "fs/"; }

private Q_SLOTS:
    void initTestCase()
    {
        folder.openDatabase();
        QSqlDatabase db = db::Connection();
        // The settings have to be saved to the folder, since the tool runs as a process of its own
        // and sees nothing of this one's memory.
        CurrentSettings().FSPath = fs();
        CurrentSettings().NADataPath_Varnek = kDefaultVarnekPath;
        CurrentSettings().NADataPath_Oskelo = kDefaultOskeloPath;
        CurrentSettings().NADataPath_Trumava = kDefaultTrumavaPath;
        QVERIFY(SaveSettings());
        // The table's values vary with both column and row, so a lookup in the wrong cell does not
        // give the same number. It is written before any route is calculated.
        test::WriteMagDecTable(fs() + "Scenery/BASE/Scenery/magdec.bgl", [](int c, int r) { return qint16(c * 7 - r * 3); });

        // A fixed seed gives the same beacons and routes in every run. An extra draw anywhere
        // below shifts all that follow.
        QRandomGenerator random(20240614);
        QList<qint64> beacons;
        for (int i = 0; i < 12; ++i) {
            // Every third beacon has FVOR set; it gets no channel but an angle between -10 and 10.
            // The others get a channel from 1 to 98 and a zero angle, so both branches of the
            // writers are used.
            const bool vorDme = i % 3 == 0;
            db::Query b(db, "INSERT INTO RSBN (ID, LAT, LON, FVOR, Channel, Angle, Range) VALUES (?, ?, ?, ?, ?, ?, 360)");
            // bounded() with a negative limit returns values between it and zero, so the latitudes
            // fall between 15 and 65.
            b.bind(QStringLiteral("B%1").arg(i)).bind(CoordinateText(random.bounded(-50.0) + 65.0, true))
                .bind(CoordinateText(random.bounded(300.0) - 150.0, false)).bind(vorDme)
                .bind(vorDme ? QVariant(QMetaType(QMetaType::LongLong)) : QVariant(random.bounded(1, 99)))
                .bind(vorDme ? random.bounded(20.0) - 10.0 : 0.0).exec();
            beacons << b.lastInsertId();
        }
        const QStringList types{"Airport", "NDB", "VOR", "Intersection"};
        int serial = 0;
        bool calculatedAll = true;
        // Stores a route of the given length as a random walk and returns its code. Point IDs come
        // from the shared serial number and never repeat, which lets an import find each point
        // again by ID and position.
        const auto makeRoute = [&](int points, bool northEast, bool calculate) {
            db::Query r(db, "INSERT INTO Routes (Name, AP_V, AP_P, Dep_ID, Dest_ID, FL, FCalc) VALUES (?, ?, ?, ?, ?, ?, FALSE)");
            // The serial grows with every point, so each route gets airport names of its own, and
            // with them a route file of its own in the Trumava export.
            r.bind("random").bind(QStringLiteral("D%1").arg(serial)).bind(QStringLiteral("A%1").arg(serial))
                .bind(QStringLiteral("D%1, N55* 58.40', E37* 24.90', +000630.00").arg(serial))
                .bind(QStringLiteral("A%1, S33* 23.57', W70* 47.65', -000012.00").arg(serial))
                .bind(random.bounded(300, 12500)).exec();
            const qint64 code = r.lastInsertId();
            double lat = northEast ? random.bounded(60.0) + 5.0 : random.bounded(120.0) - 60.0;
            double lon = northEast ? random.bounded(150.0) + 5.0 : random.bounded(358.0) - 179.0;
            for (int k = 0; k < points; ++k) {
                // Each step moves the latitude by up to 2 degrees. The lower bound of 0.5 keeps a
                // north-east route off the southern hemisphere.
                lat = std::clamp(lat + random.bounded(4.0) - 2.0, northEast ? 0.5 : -75.0, 75.0);
                lon += random.bounded(6.0) - 2.0;
                if (lon > 180.0)
                    lon = northEast ? 179.5 : lon - 360.0;
                if (lon < -180.0)
                    lon += 360.0;
                const QString type = types[random.bounded(4)];
                db::Query p(db, "INSERT INTO Punkts (ID, Type, LAT, LON, MS, H) VALUES (?, ?, ?, ?, ?, ?)");
                // The value is rounded to tenths, between -20.0 and 20.0.
                p.bind(QStringLiteral("P%1").arg(++serial)).bind(type).bind(CoordinateText(lat, true))
                    .bind(CoordinateText(lon, false)).bind(std::round(random.bounded(40.0) * 10 - 200) / 10)
                    .bind(random.bounded(3) == 0 ? QVariant(QMetaType(QMetaType::Double))
                                                 : QVariant(random.bounded(2000.0) - 100.0))
                    .exec();
                // The last point never gets a beacon, as no leg starts there.
                const bool beacon = k + 1 < points && random.bounded(3) == 0;
                db::Exec(db, QStringLiteral("INSERT INTO Points (Route, Number, Punkt, RSBN) VALUES (%1, %2, %3, %4)")
                                 .arg(code).arg(k + 1).arg(p.lastInsertId()).arg(beacon ? beacons[random.bounded(beacons.size())] : 0));
            }
            if (calculate)
                calculatedAll = nav::CalculateRoute(code) && calculatedAll;
            return code;
        };
        test::RecordingMessages quiet;
        // 66 and 67 points lie on both sides of the limit of 65 legs in the cell file; the
        // shortest route has a single leg.
        for (int points : {2, 3, 7, 12, 33, 66, 67, 70})
            routes << makeRoute(points, false, true);
        // 9 and 10 points test the skipped number and the blank line of the Q40 layout, 90 and 95
        // its limit.
        for (int points : {2, 9, 10, 45, 90, 95})
            northEastRoutes << makeRoute(points, true, true);
        uncalculated = makeRoute(4, true, false);
        // Checked here and not in the lambda, because QVERIFY leaves the function with a bare
        // return and the lambda has to return a code.
        QVERIFY(calculatedAll);
        db = QSqlDatabase();
        db::CloseConnection();
    }

    // A check that fails halfway through a test leaves that test's connection open, so it is
    // closed here before the folder goes.
    void cleanupTestCase() { db::CloseConnection(); }

    // Each export against the independent writer; a plan imported back gives the same points.
    void exportsMatchTheLayouts()
    {
        QVERIFY(db::OpenConnection(folder.file(db::kDatabaseFileName)));
        std::vector<Route> data;
        // All expected data is read before the first run, while only the original routes exist.
        for (qint64 code : routes + northEastRoutes)
            data.push_back(ReadRoute(db::Connection(), code));
        // Taken before any import, as the number that must not grow.
        const int storedPoints = db::Scalar(db::Connection(), "SELECT count(*) FROM Punkts").toInt();
        db::CloseConnection();

        const QList<qint64> all = routes + northEastRoutes;
        for (int i = 0; i < all.size(); ++i) {
            const QString code = QString::number(all[i]);
            const Route& route = data[std::size_t(i)];
            const QString tag = QStringLiteral("route %1 of %2 points").arg(code).arg(route.rows.size());

            const QString plan = folder.path() + "plans/" + code + ".pln";
            QDir().mkpath(folder.path() + "plans");
            // The first route is exported under a locale with a decimal comma, which must not
            // reach the file.
            ToolRun r = RunTool({"--dir", folder.path(), "export-pln", code, plan}, i == 0 ? "de_DE.UTF-8" : "C.UTF-8");
            QVERIFY2(r.exitCode == 0 && r.err.isEmpty(), qPrintable(tag + r.err));
            QCOMPARE(r.out, QDir::toNativeSeparators(plan) + "\n");
            QVERIFY2(ReadFile(plan) == PlanFile(route), qPrintable(tag));

            const QString dataFolder = fs() + "Gauges/Varnek_cfg/nvu_dat_5.dat";
            r = RunTool({"--dir", folder.path(), "export-na", code, "Varnek", "5"});
            QVERIFY2(r.exitCode == 0 && r.err.isEmpty(), qPrintable(tag + r.err));
            QVERIFY2(ReadFile(dataFolder) == CellFile(route, false), qPrintable(tag));
            // More than 66 points means more than 65 legs, and the tool has to say that some were
            // left out.
            QCOMPARE(r.out.contains("Legs of the route not written"), route.rows.size() > 66);
            // The aircraft's name is accepted in lower case, and 20 is the highest cell used;
            // refusals_data() shows 21 being rejected.
            r = RunTool({"--dir", folder.path(), "export-na", code, "oskelo", "20"});
            QVERIFY2(r.exitCode == 0 && r.err.isEmpty(), qPrintable(tag + r.err));
            QVERIFY2(ReadFile(fs() + "Gauges/NVU_Calc_Dat/nvu_dat_20.dat") == CellFile(route, true), qPrintable(tag));
            r = RunTool({"--dir", folder.path(), "export-na", code, "Trumava"});
            QVERIFY2(r.exitCode == 0 && r.err.isEmpty(), qPrintable(tag + r.err));
            const QString routeFile = fs() + QStringLiteral("Aircraft/Trumava/Utils/RoutePlanner/Data/%1-%2.dat")
                                                 .arg(QString::fromStdString(route.apV), QString::fromStdString(route.apP));
            QCOMPARE(r.out, QDir::toNativeSeparators(routeFile) + "\n");
            QVERIFY2(ReadFile(routeFile) == RouteFile(route), qPrintable(tag));

            if (northEastRoutes.contains(all[i])) {
                const QString config = fs() + "Gauges/q40_cfg/Q40_PPM.CFG";
                QDir().mkpath(QFileInfo(config).path());
                QFile c(config);
                QVERIFY(c.open(QIODevice::WriteOnly));
                // The configuration is written afresh for each route. Its old entry and the blank
                // line after it must disappear, while head and tail stay as they were.
                c.write(kQ40Head + "ppm_01=old\r\n\r\n" + kQ40Tail);
                c.close();
                r = RunTool({"--dir", folder.path(), "export-q40", code});
                QVERIFY2(r.exitCode == 0 && r.err.isEmpty(), qPrintable(tag + r.err));
                QVERIFY2(ReadFile(config) == Q40File(route, kQ40Head, kQ40Tail), qPrintable(tag));
                // Of 95 points 90 fit, which leaves the 5 in the message.
                QCOMPARE(r.out.contains("Points of the route not written: 5"), route.rows.size() == 95);
            }

            // Imported back: the same points, and no new one.
            r = RunTool({"--dir", folder.path(), "import-pln", plan});
            QVERIFY2(r.exitCode == 0 && r.err.isEmpty(), qPrintable(tag + r.err));
            QVERIFY(db::OpenConnection(folder.file(db::kDatabaseFileName)));
            const Route back = ReadRoute(db::Connection(), r.out.trimmed().toLongLong());
            const int punkts = db::Scalar(db::Connection(), "SELECT count(*) FROM Punkts").toInt();
            db::CloseConnection();
            // The sizes are compared first, since a shorter route would be indexed past its end in
            // the loop.
            QCOMPARE(back.rows.size(), route.rows.size());
            for (std::size_t k = 0; k < back.rows.size(); ++k) {
                QCOMPARE(back.rows[k].id, route.rows[k].id);
                QCOMPARE(back.rows[k].type, route.rows[k].type);
                QCOMPARE(back.rows[k].lat, route.rows[k].lat);
                QCOMPARE(back.rows[k].lon, route.rows[k].lon);
            }
            // The import creates a route but must reuse the stored points, so the number of points
            // stays the same.
            QCOMPARE(punkts, storedPoints);

            // As an XML flight plan, read back by import-plan: the same points again.
            const QString xml = folder.path() + "plans/" + code + ".xml.pln";
            r = RunTool({"--dir", folder.path(), "export-xml", code, xml});
            QVERIFY2(r.exitCode == 0 && r.err.isEmpty(), qPrintable(tag + r.err));
            QVERIFY(ReadFile(xml).contains("<SimBase.Document"));
            r = RunTool({"--dir", folder.path(), "import-plan", xml});
            QVERIFY2(r.exitCode == 0 && r.err.isEmpty(), qPrintable(tag + r.err));
            const QStringList lines = r.out.trimmed().split(u'\n');
            // The output is the new route's code, the points found and the points added, in that
            // order; the lines are indexed below.
            QCOMPARE(lines.size(), 3);
            QCOMPARE(lines[1], QStringLiteral("Points found in the database: %1").arg(route.rows.size()));
            QCOMPARE(lines[2], QString("New points: 0"));
            QVERIFY(db::OpenConnection(folder.file(db::kDatabaseFileName)));
            const Route fromXml = ReadRoute(db::Connection(), lines[0].toLongLong());
            db::CloseConnection();
            QCOMPARE(fromXml.rows.size(), route.rows.size());
            for (std::size_t k = 0; k < fromXml.rows.size(); ++k) {
                QCOMPARE(fromXml.rows[k].id, route.rows[k].id);
                QCOMPARE(fromXml.rows[k].lat, route.rows[k].lat);
                QCOMPARE(fromXml.rows[k].lon, route.rows[k].lon);
            }
        }
    }

    // A route text becomes a route: its code and the summary are printed.
    void importRoute()
    {
        QVERIFY(db::OpenConnection(folder.file(db::kDatabaseFileName)));
        const Route route = ReadRoute(db::Connection(), routes.front());
        db::CloseConnection();
        // The text mixes two known IDs with a bare coordinate and a speed and level group. Only
        // the coordinate makes a new point, and the group must not be counted as one.
        QString text = QString::fromStdString(route.rows.front().id) + " DCT 5630N03500E N0430F330 "
            + QString::fromStdString(route.rows.back().id);
        const ToolRun r = RunTool({"--dir", folder.path(), "import-route", text});
        QVERIFY2(r.exitCode == 0 && r.err.isEmpty(), qPrintable(r.err));
        const QStringList lines = r.out.trimmed().split(u'\n');
        QCOMPARE(lines.mid(1, 2), (QStringList{"Points found in the database: 2", "New points: 1"}));
        QVERIFY(lines.size() >= 3);
        // replace() changes the text in place, so the same route now names an airway where it said
        // DCT, and the import has to refuse it.
        const ToolRun airway = RunTool({"--dir", folder.path(), "import-route", text.replace("DCT", "UL984")});
        QCOMPARE(airway.exitCode, 1);
        QVERIFY2(airway.err.startsWith("error: UL984 is an airway"), qPrintable(airway.err));
    }

    void refusals_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("error");
        QTest::newRow("export-pln arguments") << QStringList{"export-pln", "1"} << "error: export-pln takes CODE FILE";
        QTest::newRow("bad code") << QStringList{"export-q40", "x"} << "error: bad route code 'x'";
        QTest::newRow("unknown aircraft") << QStringList{"export-na", "1", "Tu134"} << "error: unknown aircraft 'Tu134'";
        QTest::newRow("cell 21") << QStringList{"export-na", "1", "Varnek", "21"} << "error: bad cell '21'";
        QTest::newRow("cell for Trumava") << QStringList{"export-na", "1", "Trumava", "2"} << "error: Trumava takes no CELL";
        QTest::newRow("no route") << QStringList{"export-na", "9999", "Varnek"} << "error: no route with code 9999";
        QTest::newRow("no route for a plan") << QStringList{"export-pln", "999", "x.pln"} << "error: no route with code 999";
        // UNCALCULATED is a marker that refusals() replaces with the code of the route left
        // without a calculation.
        QTest::newRow("not calculated") << QStringList{"export-pln", "UNCALCULATED", "x.pln"} << "error: Route no calculate";
        QTest::newRow("no file") << QStringList{"import-pln", "missing.pln"} << "error: Error of reading the file missing.pln";
        QTest::newRow("no plan file") << QStringList{"import-plan", "missing.fms"} << "error: Error of reading the file missing.fms";
        QTest::newRow("export-xml arguments") << QStringList{"export-xml", "1"} << "error: export-xml takes CODE FILE";
    }
    void refusals()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, error);
        args.replaceInStrings("UNCALCULATED", QString::number(uncalculated));
        const ToolRun r = RunTool(QStringList{"--dir", folder.path()} + args);
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.out, QString());
        // Only the start is compared, as the system's reason or other details may follow.
        QVERIFY2(r.err.startsWith(error), qPrintable(r.err));
    }

    // As the route editor's save dialog: a name without ".pln" gets ".PLN".
    void planNameGetsItsExtension()
    {
        const QString code = QString::number(routes.first());
        const ToolRun r = RunTool({"--dir", folder.path(), "export-pln", code, folder.path() + "plan"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, QDir::toNativeSeparators(folder.path() + "plan.PLN") + "\n");
        QVERIFY(QFileInfo::exists(folder.path() + "plan.PLN"));
        QVERIFY(!QFileInfo::exists(folder.path() + "plan"));
    }

    // A full disk while the flight log is written: the old PDF stays whole,
    // the reason is the system's, nothing is left beside it.
    void flightLogOnAFullDisk()
    {
#ifndef Q_OS_UNIX
        QSKIP("needs a per-process file size limit");
#endif
        // QFile::copy() does not overwrite, so it returns false when the form is already there;
        // the second condition accepts that case.
        QVERIFY(QFile::copy(ARVEL_RESOURCES_DIR "/pp.fr3", folder.file("pp.fr3")) || QFileInfo::exists(folder.file("pp.fr3")));
        QTemporaryDir out;
        const QString pdf = out.filePath("log.pdf");
        {
            // The inner block closes the file, so the old text is on disk before the tool runs.
            QFile old(pdf);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old log");
        }
        const ToolRun r = test::RunToolLimited({"--dir", folder.path(), "print-log", QString::number(routes.first()), pdf},
                                               {{}, 2000});
        QCOMPARE(r.exitCode, 1);
        // Exceeding a size limit is reported as EFBIG, not as a full disk, so the expected text is
        // taken from the system for that code.
        QVERIFY2(r.err.contains(QString::fromLocal8Bit(strerror(EFBIG))), qPrintable(r.err));
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("old log"));
        // Hidden files are listed too, so a temporary file with a leading dot would also be
        // noticed.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"log.pdf"});
    }

    // A file with one bad entry stores nothing.
    void importAllOrNothing()
    {
        QVERIFY(db::OpenConnection(folder.file(db::kDatabaseFileName)));
        const int before = db::Scalar(db::Connection(), "SELECT count(*) FROM Routes").toInt();
        db::CloseConnection();
        // The first two entries are valid and only the third has impossible minutes (99), so an
        // import that stored entries as it read them would leave NEW1 and NEW2 behind.
        folder.write("bad.pln", "[flightplan]\r\nwaypoint.0=NEW1, I, N10* 00.00', E10* 00.00', +0.00, \r\n"
                                "waypoint.1=NEW2, I, N10* 00.00', E10* 00.00', +0.00, \r\n"
                                "waypoint.2=NEW3, I, N10* 99.00', E10* 00.00', +0.00, \r\n");
        const ToolRun r = RunTool({"--dir", folder.path(), "import-pln", folder.file("bad.pln")});
        QCOMPARE(r.exitCode, 1);
        // The message gives the file's name without its folder and the entry that failed.
        QCOMPARE(r.err, QString("error: Wrong format of the file bad.pln (waypoint.2)\n"));
        QVERIFY(db::OpenConnection(folder.file(db::kDatabaseFileName)));
        QCOMPARE(db::Scalar(db::Connection(), "SELECT count(*) FROM Routes").toInt(), before);
        QCOMPARE(db::Scalar(db::Connection(), "SELECT count(*) FROM Punkts WHERE ID LIKE 'NEW%'").toInt(), 0);
        db::CloseConnection();
    }
};

QTEST_GUILESS_MAIN(TestCliExchange)
#include "tst_cli_exchange.moc"
