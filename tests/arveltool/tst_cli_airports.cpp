// arvel-tool runways and mo: the runway beacon correction and the MO
// calculation of the airport windows, run on random airports from the
// command line and checked against a computation of their own.

#include "db/database.h"
#include "db/sql.h"
#include "tests/report/reporttesting.h"
#include "tests/support/airportrows.h"
#include "tests/support/independentsphere.h"
#include "tests/support/testsupport.h"

#include <QRandomGenerator>
#include <QSqlRecord>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace arvel;
using test::AirportRows;
using test::RunTool;
using test::ToolRun;

namespace {

// What the test wrote of one runway.
struct Runway
{
    // Without ft the position strings stay empty and there is no declination. A threshold runway
    // can still lack tms, so the tests check both before they compute anything.
    QString designator;
    double course = 0;
    std::optional<double> tms;
    bool ft = false;
    bool hand = false;
    QString lat, lon;
};

struct Beacon
{
    QString lat, lon;
    std::optional<double> angle;  // Null counts as 0
};

struct MOPoint
{
    QString id, lat, lon;
};

struct Airport
{
    qint64 code = 0;
    QString lat, lon;
    std::optional<Beacon> beacon;
    QList<Runway> runways;  // in Code order
    QList<MOPoint> points;
};

// The upper bound of bounded() is exclusive, hence the + 1: from and to are both reachable.
// Tenths(random, -300, 300) gives -30.0 to 30.0. Drawing whole tenths keeps courses and
// declinations exact at the one decimal the tool prints.
double Tenths(QRandomGenerator& random, int from, int to)
{
    return random.bounded(from, to + 1) / 10.0;
}

// Takes off or adds one full turn at most, which is enough for course plus declination, between
// -29.9 and 390.0 here. 355.0 + 10.0 becomes 5.0, while exactly 360 stays 360 and exactly 0 stays
// 0.
double Normalized(double x)
{
    if (x > 360)
        x -= 360;
    if (x < 0)
        x += 360;
    return x;
}

// A random airport: a beacon near it (or none), runways with and without
// thresholds around it, MO points on every side. With `complete` every
// threshold runway has its declination (the MO calculation needs it).
Airport MakeAirport(QRandomGenerator& random, bool complete)
{
    Airport a;
    a.lat = test::Coordinate(random, true, -60, 65);
    a.lon = test::Coordinate(random, false, -170, 170);
    if (random.bounded(5) != 0) {
        // Braces evaluate their items from left to right, so latitude is drawn before longitude
        // and a seed gives the same airport with every compiler. Moving the draws into ordinary
        // function arguments would lose that order.
        Beacon b{test::CoordinateNear(random, a.lat, true, 3000), test::CoordinateNear(random, a.lon, false, 3000), {}};
        // Of ten kinds, 0 and 1 leave the angle Null, 2 stores an explicit zero and the rest draw
        // -30.0 to 30.0. Null and zero must give the same correction, so both are made on purpose.
        const int kind = random.bounded(10);
        if (kind >= 2)
            b.angle = kind == 2 ? 0.0 : Tenths(random, -300, 300);
        a.beacon = b;
    }
    a.code = AirportRows::airport("AP", a.lat, a.lon,
                                  a.beacon ? QVariant(AirportRows::beacon(a.beacon->lat, a.beacon->lon,
                                                                          a.beacon->angle ? QVariant(*a.beacon->angle) : QVariant()))
                                           : QVariant());
    const int runways = random.bounded(2, 7);
    for (int i = 0; i < runways; ++i) {
        Runway r;
        // Gives 01 to 36 with L, C or R in turn. The numbers are drawn independently, so two
        // runways may share a designator; the tests therefore match runways by position, never by
        // name.
        r.designator = QStringLiteral("%1%2").arg(random.bounded(1, 37), 2, 10, QLatin1Char('0')).arg(QChar(u"LCR"[i % 3]));
        r.course = Tenths(random, 1, 3600);
        r.ft = random.bounded(5) != 0;
        if (r.ft) {
            r.lat = test::CoordinateNear(random, a.lat, true, 200);
            r.lon = test::CoordinateNear(random, a.lon, false, 200);
            // With complete set the || stops before the draw, so the same seed runs through a
            // different random sequence in the two modes. Adding or removing any draw in this
            // function likewise changes the airports behind every seed.
            if (complete || random.bounded(6) != 0)
                r.tms = Tenths(random, -300, 300);
            r.hand = random.bounded(3) == 0;
        }
        AirportRows::runway(a.code, r.designator, r.course, r.lat, r.lon, r.tms ? QVariant(*r.tms) : QVariant(), r.hand);
        a.runways << r;
    }
    const int points = random.bounded(5, 16);
    for (int i = 0; i < points; ++i) {
        MOPoint p{QStringLiteral("M%1").arg(random.bounded(100000), 5, 10, QLatin1Char('0')),
                  test::CoordinateNear(random, a.lat, true, 1200), test::CoordinateNear(random, a.lon, false, 1200)};
        // One point on a threshold.
        if (i == 0) {
            // The first point moves onto the first threshold runway, which makes the distance
            // exactly the case where no bearing exists. If no runway has a threshold, the point
            // keeps its random position.
            for (const Runway& r : a.runways) {
                if (r.ft) {
                    p.lat = r.lat;
                    p.lon = r.lon;
                    break;
                }
            }
        }
        AirportRows::moPoint(a.code, p.id, p.lat, p.lon);
        a.points << p;
    }
    return a;
}

// The printed value is the computed one rounded to tenths.
void CheckTenths(const QString& printed, double exact, const QString& what)
{
    // Exactly one digit must follow the point, so "10" and "10.25" both fail even when the value
    // is right. A failed check returns from this helper only, and the calling test function
    // carries on.
    QVERIFY2(printed.contains(u'.') && printed.section(u'.', 1).size() == 1, qPrintable(what + ": " + printed));
    // Half a tenth is the rounding error itself; the extra 1e-4 allows for small differences
    // between two separate computations near a rounding edge. A printed 10.2 accepts values from
    // 10.1499 to 10.2501.
    QVERIFY2(std::abs(printed.toDouble() - exact) <= 0.05 + 1e-4,
             qPrintable(QStringLiteral("%1: printed %2, computed %3").arg(what, printed).arg(exact, 0, 'f', 4)));
}

// A program folder with a database of its own, closed for the tool to open.
struct Folder
{
    test::TempProgramFolder folder;
    Folder() { folder.openDatabase(); }
    ToolRun run(const QStringList& args, const QString& locale = QStringLiteral("C.UTF-8"))
    {
        // The connection is closed before the tool starts and opened again afterwards, so rows
        // must be written before this call and results read after it. A query or connection held
        // across the call would refer to the closed one.
        db::CloseConnection();
        const ToolRun r = RunTool(QStringList{"--dir", folder.path()} + args, locale);
        db::OpenConnection(folder.file(db::kDatabaseFileName));
        return r;
    }
};

QString GOCalcDump()
{
    // The fixed order makes two dumps comparable as plain strings. Code is among the dumped
    // columns, so rows deleted and written again under new codes show up as a change; an empty
    // table gives an empty string.
    db::Query q(db::Connection(), "SELECT * FROM GOCalc ORDER BY Code");
    q.exec();
    QStringList rows;
    while (q.next()) {
        QStringList values;
        for (int i = 0; i < q.raw().record().count(); ++i)
            values << test::StoredText(q.value(i)) + u'/' + q.value(i).toString();
        rows << values.join(u',');
    }
    return rows.join(u'\n');
}

}  // namespace

class TestCliAirports : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Holds the shared rows for runways_data and mo_data. Qt Test does not run functions ending in
    // _data as tests, so this slot is never a test itself. Odd seeds later run under the German
    // locale and even ones under C, four of each.
    void seeds_data()
    {
        QTest::addColumn<quint32>("seed");
        for (quint32 seed : {11u, 12u, 13u, 14u, 15u, 16u, 17u, 18u})
            QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
    }

    // Every runway of random airports: IZPU = the magnetic course plus the
    // declination, Sm and Zm the beacon in the runway's frame; "-" for a
    // runway without a complete threshold and at an airport without beacon.
    void runways_data() { seeds_data(); }
    void runways()
    {
        QFETCH(quint32, seed);
        QRandomGenerator random(seed);
        Folder f;
        QList<Airport> airports;
        for (int i = 0; i < 4; ++i)
            airports << MakeAirport(random, false);
        for (const Airport& a : airports) {
            // A decimal comma in the locale changes nothing in the output.
            const ToolRun r = f.run({"runways", QString::number(a.code)}, seed % 2 ? "de_DE.UTF-8" : "C.UTF-8");
            QCOMPARE(r.err, QString());
            QCOMPARE(r.exitCode, 0);
            const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
            QCOMPARE(lines.size(), a.runways.size());
            for (int i = 0; i < lines.size(); ++i) {
                const Runway& rw = a.runways[i];
                const QStringList fields = lines[i].split(u'\t');
                QCOMPARE(fields.size(), 4);
                QCOMPARE(fields[0], rw.designator);
                // All three values stand or fall together: without a beacon even IZPU is "-",
                // although course and declination would be enough to compute it.
                if (!rw.ft || !rw.tms || !a.beacon) {
                    QCOMPARE(fields.mid(1), (QStringList{"-", "-", "-"}));
                    continue;
                }
                const double z = Normalized(rw.course + *rw.tms);
                const double d = test::Distance(a.beacon->lat, a.beacon->lon, rw.lat, rw.lon);
                // The bearing runs from the threshold to the beacon, less the beacon's own angle.
                // Taking z off as well turns it into an angle from the runway direction, so the
                // cosine gives the part along the runway and the sine the part across. With d = 10
                // and theta = 30 degrees, Sm is 8.7 and Zm 5.0.
                const double x = test::Bearing(rw.lat, rw.lon, a.beacon->lat, a.beacon->lon) - a.beacon->angle.value_or(0);
                const double theta = Normalized(x - z) * M_PI / 180;
                CheckTenths(fields[1], z, lines[i]);
                CheckTenths(fields[2], d * std::cos(theta), lines[i]);
                CheckTenths(fields[3], d * std::sin(theta), lines[i]);
            }
            // The command also stores its results. The count of filled rows must match the runways
            // that printed numbers, so a runway shown as "-" has to stay Null in the table.
            QCOMPARE(AirportRows::count(QStringLiteral("SELECT COUNT(*) FROM Runways WHERE AP = %1 AND IZPU_P IS NOT NULL")
                                            .arg(a.code)),
                     qint64(std::count_if(a.runways.begin(), a.runways.end(),
                                          [&](const Runway& rw) { return rw.ft && rw.tms && a.beacon; })));
        }
    }

    // The MO calculation of random airports: one line per MO point in ID
    // order, then per threshold runway in Runways order its designator (" *"
    // for a typed declination), its course, X and Y.
    void mo_data() { seeds_data(); }
    void mo()
    {
        QFETCH(quint32, seed);
        QRandomGenerator random(seed);
        Folder f;
        const Airport a = MakeAirport(random, true);
        QList<Runway> thresholds;
        for (const Runway& r : a.runways) {
            if (r.ft)
                thresholds << r;
        }
        const ToolRun r = f.run({"mo", QString::number(a.code)}, seed % 2 ? "de_DE.UTF-8" : "C.UTF-8");
        // A seed may draw no threshold runway at all. That is a valid outcome with its own error
        // message, so the test ends here instead of looking for lines.
        if (thresholds.isEmpty()) {
            QCOMPARE(r.exitCode, 1);
            QCOMPARE(r.err, QString("error: MO runways for airport not found\n"));
            return;
        }
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        QList<MOPoint> points = a.points;
        // IDs are random and may repeat. The stable sort keeps equal IDs in the order they were
        // inserted, and the tool's lines are held to that order. The five-digit padding makes text
        // order the same as number order.
        std::stable_sort(points.begin(), points.end(), [](const MOPoint& x, const MOPoint& y) { return x.id < y.id; });
        const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), points.size());
        for (int i = 0; i < lines.size(); ++i) {
            const MOPoint& p = points[i];
            const QStringList fields = lines[i].split(u'\t');
            // Three fields describe the point, then each threshold runway adds four. With two
            // runways a line has 11 fields, and the group of the second starts at index 3 + 4 * 1
            // = 7.
            QCOMPARE(fields.size(), 3 + 4 * thresholds.size());
            QCOMPARE(fields.mid(0, 3), (QStringList{p.id, p.lat, p.lon}));
            for (int n = 0; n < thresholds.size(); ++n) {
                const Runway& rw = thresholds[n];
                const QStringList group = fields.mid(3 + 4 * n, 4);
                QCOMPARE(group[0], rw.hand ? rw.designator + " *" : rw.designator);
                CheckTenths(group[1], rw.course, lines[i]);
                // The line prints the course as stored, but X and Y are measured from the course
                // with the declination added. For 250.0 and 10.0 the printed course is 250.0 and
                // the axis lies at 260.0.
                const double tc = Normalized(rw.course + *rw.tms);
                const double d = test::Distance(rw.lat, rw.lon, p.lat, p.lon);
                // A point on the threshold has no bearing, so the angle is set to 0 and both X and
                // Y come out as 0. Here X is the sine part, across the runway, and Y the cosine
                // part along it, the reverse of the order of Sm and Zm.
                const double angle = d == 0 ? 0 : Normalized(test::Bearing(rw.lat, rw.lon, p.lat, p.lon) - tc) * M_PI / 180;
                CheckTenths(group[2], d * std::sin(angle), lines[i]);
                CheckTenths(group[3], d * std::cos(angle), lines[i]);
            }
        }
        // The table holds one row per MO point however many runways there are, since the runways
        // lie side by side in the columns.
        QCOMPARE(AirportRows::count("SELECT COUNT(*) FROM GOCalc"), points.size());
    }

    // The MO report as PDF, from the template in the program folder.
    void moReportPdf()
    {
        Folder f;
        QVERIFY(QFile::copy(ARVEL_RESOURCES_DIR "/pgo.fr3", f.folder.file("pgo.fr3")));
        // The airport has no beacon, which the MO calculation does not need. The apostrophe in the
        // name must come through the database and the report unchanged.
        const qint64 ap = AirportRows::airport("UUEE", "N55*58.40", "E037*24.90", {}, "St John's");
        AirportRows::runway(ap, "25", 250.0, "N55*58.40", "E037*24.90", 10.0, true);
        AirportRows::moPoint(ap, "KM10", "N56*00.00", "E037*30.00");
        const QString pdf = f.folder.file("mo.pdf");
        const ToolRun r = f.run({"mo", QString::number(ap), pdf});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.err.contains("written " + pdf + " (1 pages)"), qPrintable(r.err));
        QVERIFY(r.out.startsWith("KM10\tN56*00.00\tE037*30.00\t25 *\t250.0\t"));
        QVERIFY(QFileInfo(pdf).size() > 0);
        // Page count and text need pdftotext. The exit code, the message and the file itself are
        // checked before this, so they count even where the test is skipped.
        if (!test::HavePoppler())
            QSKIP("pdftotext is not installed");
        QCOMPARE(test::PdfPages(pdf), 1);
        const QString text = test::PdfText(pdf);
        // Text extraction may give one or two spaces between code and name, so both are accepted.
        QVERIFY2(text.contains("UUEE  St John's") || text.contains("UUEE St John's"), qPrintable(text));
        QVERIFY(text.contains("KM10"));
        QVERIFY(text.contains("25 *"));
    }

    // Every failure exits 1 with its message and leaves the database as it was.
    void failures_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("sabotage");
        QTest::addColumn<QString>("error");
        QTest::newRow("runways: no code") << QStringList{"runways"} << "" << "runways takes AIRPORT_CODE";
        QTest::newRow("runways: bad code") << QStringList{"runways", "x1"} << "" << "bad airport code 'x1': expected a whole number";
        QTest::newRow("runways: not an airport") << QStringList{"runways", "NDB"} << "" << "no airport with code";
        // The trigger stops runway 24 only, and runway 06 was inserted before it. A correction
        // already written for 06 must be undone when 24 fails, which the comparison after the run
        // would reveal.
        QTest::newRow("runways: row locked")
            << QStringList{"runways", "AP"}
            << "CREATE TRIGGER Locked BEFORE UPDATE ON Runways WHEN NEW.Runway = '24' BEGIN SELECT RAISE(ABORT, 'locked'); END"
            << "locked";
        QTest::newRow("runways: beacon table gone")
            << QStringList{"runways", "AP"} << "ALTER TABLE RSBN RENAME TO Gone" << "Error of query opening [RSBN]";
        QTest::newRow("mo: no MO points") << QStringList{"mo", "OTHER"} << "" << "MO points for airport not found";
        QTest::newRow("mo: results locked")
            << QStringList{"mo", "AP"}
            << "CREATE TRIGGER Locked BEFORE INSERT ON GOCalc BEGIN SELECT RAISE(ABORT, 'locked'); END"
            << "Error of saving record [GOCalc]";
        // The fixture has a single MO point, so the update without a WHERE hits just KM10. Its
        // latitude has one degree digit where the readable ones have two.
        QTest::newRow("mo: unreadable MO point")
            << QStringList{"mo", "AP"} << "UPDATE GOPunkts SET Lat = 'N5*00.00'"
            << "MO point KM10 (N5*00.00 E037*30.00): the coordinates cannot be read";
        QTest::newRow("mo: no template") << QStringList{"mo", "AP", "out.pdf"} << ""
                                         << "Error of query opening pgo.fr3: ";
    }
    void failures()
    {
        // AP, OTHER, NDB and out.pdf are placeholders, because the codes and the folder exist only
        // once the fixture is built. They are replaced below in the fetched local copy of the
        // list.
        QFETCH(QStringList, args);
        QFETCH(QString, sabotage);
        QFETCH(QString, error);
        Folder f;
        const qint64 beacon = AirportRows::beacon("N56*00.00", "E037*30.00", 9.0);
        const qint64 ap = AirportRows::airport("UUEE", "N55*58.40", "E037*24.90", beacon);
        const qint64 other = AirportRows::airport("UUWW");
        AirportRows::runway(other, "01", 10.0, "N55*35.50", "E037*16.00", 10.0);
        AirportRows::runway(ap, "06", 60.0, "N55*58.40", "E037*24.90", 10.0);
        AirportRows::runway(ap, "24", 240.0, "N55*58.40", "E037*24.90", 10.0);
        AirportRows::moPoint(ap, "KM10", "N56*00.00", "E037*30.00");
        // Gives every runway a known, non-Null correction, so that a failure that clears or
        // overwrites one is visible. It has to come before the sabotage, whose trigger would abort
        // this very update.
        db::Exec(AirportRows::db(), "UPDATE Runways SET IZPU_P = 1, Sm_P = 2, Zm_P = 3");
        db::Exec(AirportRows::db(), "INSERT INTO Punkts (ID, Type, LAT, LON) VALUES ('N', 'NDB', 'N55*00.00', 'E037*00.00')");
        // Reads the highest code as that of the NDB just inserted, so nothing else may be added to
        // Punkts between the two statements. The row exists but is no airport, which sets this
        // case apart from an unknown code.
        const qint64 ndb = db::Scalar(AirportRows::db(), "SELECT MAX(Code) FROM Punkts").toLongLong();
        // The results of an earlier calculation, which a failure must keep.
        db::Exec(AirportRows::db(), "INSERT INTO GOCalc (PointCode, ID, VPP1, X1) VALUES (99, 'OLD', '09', 1.5)");
        if (!sabotage.isEmpty())
            db::Exec(AirportRows::db(), sabotage);
        // Both snapshots are taken after the sabotage and just before the run, so a difference can
        // only come from the tool.
        const QString runwaysBefore = AirportRows::correction(1) + AirportRows::correction(2) + AirportRows::correction(3);
        const QString resultsBefore = GOCalcDump();
        for (QString& a : args) {
            if (a == "AP")
                a = QString::number(ap);
            else if (a == "OTHER")
                a = QString::number(other);
            else if (a == "NDB")
                a = QString::number(ndb);
            else if (a == "out.pdf")
                a = f.folder.file(a);
        }
        const ToolRun r = f.run(args);
        QCOMPARE(r.exitCode, 1);
        // (A printing run may also carry the platform's own notes.)
        QVERIFY2(r.err.startsWith("error: " + error) || r.err.contains("\nerror: " + error), qPrintable(r.err));
        QCOMPARE(AirportRows::correction(1) + AirportRows::correction(2) + AirportRows::correction(3), runwaysBefore);
        // An airport without MO points is the one case that must leave GOCalc empty, old row
        // included. The missing template makes no demand on the table, and every other failure
        // must keep it unchanged.
        if (error.startsWith("MO points for airport not found"))
            QCOMPARE(AirportRows::count("SELECT COUNT(*) FROM GOCalc"), 0);
        else if (!error.startsWith("Error of query opening pgo.fr3"))
            QCOMPARE(GOCalcDump(), resultsBefore);
    }
};

QTEST_GUILESS_MAIN(TestCliAirports)
#include "tst_cli_airports.moc"
