// Flight plan import into the database: every waypoint of real files, no
// duplicate points on a second import, and nothing stored on any failure.

#include "db/sql.h"
#include "exchange/planimport.h"
#include "nav/magdec.h"
#include "tests/exchange/exchangefixture.h"

#include <QtTest>

using namespace arvel;
using namespace arvel::exchange;
using arvel::test::ExchangeData;
using arvel::test::ExchangeFixture;
using arvel::test::RecordingMessages;

namespace {

// Imports flight plan files through the one helper `import` and then reads the Routes, Points and
// Punkts tables back to see what was stored. Each test starts from a new fixture and message
// recorder, so the row counts it compares are its own. Most tests build their plan by replacing
// bytes in the text below. A pattern that no longer matches leaves the plan unchanged without any
// error, so the spacing and digits here must stay in step with the replacements further down.
const QByteArray kTwoWaypoints = "[flightplan]\r\ncruising_altitude=31000\r\n"
                                 "departure_id=AAAA, N55* 58.40', E37* 24.90', +000630.00\r\n"
                                 "destination_id=BBBB, N59* 48.02', E30* 15.75', +000078.00\r\n"
                                 "waypoint.0=AAAA, A, N55* 58.40', E37* 24.90', +000630.00, \r\n"
                                 "waypoint.1=XX, V, N57* 00.00', E33* 00.00', +000000.00, \r\n"
                                 "waypoint.2=BBBB, A, N59* 48.02', E30* 15.75', +000078.00, \r\n";

}  // namespace

class TestPlanImport : public QObject
{
    Q_OBJECT

private:
    // Both are rebuilt for every data row, because QtTest calls init and cleanup around each row
    // and not just around each function. Counts such as "Routes is 2" depend on this.
    std::unique_ptr<ExchangeFixture> f;
    std::unique_ptr<RecordingMessages> messages;

    // An empty result means the import was refused; the reason is then looked up in `messages`.
    // The table path lies in the fixture's own folder, which lets declinationTable delete the
    // table without touching another test.
    std::optional<ImportedRoute> import(const QString& path)
    {
        return ImportFlightPlan(f->db, path, nav::MagDecTablePath(f->fsPath()));
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<ExchangeFixture>();
        messages = std::make_unique<RecordingMessages>();
    }
    // Runs after a failed check too, since QVERIFY and QCOMPARE only return from the test
    // function. The order is the reverse of init, so the recorder goes before the fixture.
    void cleanup()
    {
        messages.reset();
        f.reset();
    }

    // Every waypoint of each real file, with its type, coordinate texts and
    // declination; importing the file again adds a route but no point.
    void realFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("waypoints");
        // FL is stored in whole metres while the plan gives feet, hence values such as 9449.
        QTest::addColumn<qint64>("fl");
        QTest::addColumn<QString>("apV");
        QTest::addColumn<QString>("apP");
        QTest::newRow("planner") << "fs9_planner.pln" << 6 << qint64(9449) << "UUEE" << "ULLI";
        QTest::newRow("short form") << "short_form.pln" << 6 << qint64(9449) << "UUEE" << "ULLI";
        QTest::newRow("trailing sections, LF") << "trailing_sections_lf.pln" << 6 << qint64(9449) << "UUEE" << "ULLI";
        QTest::newRow("south and west") << "south_west.pln" << 6 << qint64(10668) << "SBGR" << "SCEL";
        QTest::newRow("180th meridian") << "dateline.pln" << 7 << qint64(10058) << "NZAA" << "NSTU";
        QTest::newRow("52 waypoints") << "long_route_52.pln" << 52 << qint64(11278) << "EGLL" << "UUEE";
        QTest::newRow("Windows-1251, CR") << "cp1251_cr.pln" << 4 << qint64(9754) << "UUEE" << "URSS";
    }
    void realFiles()
    {
        QFETCH(QString, file);
        QFETCH(int, waypoints);
        QFETCH(qint64, fl);
        QFETCH(QString, apV);
        QFETCH(QString, apP);
        const std::optional<ImportedRoute> r = import(ExchangeData("pln/" + file));
        // Any recorded text fails the row, even when the import itself succeeds.
        QCOMPARE(messages->texts(), QStringList());
        QVERIFY(r);
        QCOMPARE(r->waypoints, waypoints);
        db::Query route(f->db, "SELECT Name, FL, AP_V, AP_P, Dep_ID, FCalc FROM Routes WHERE Code = ?");
        route.bind(r->routeCode).exec();
        QVERIFY(route.next());
        // The route is named after the file without its folder and last suffix: "cp1251_cr.pln"
        // gives "cp1251_cr".
        QCOMPARE(route.text("Name"), QFileInfo(file).completeBaseName());
        QCOMPARE(route.integer("FL"), fl);
        QCOMPARE(route.text("AP_V"), apV);
        QCOMPARE(route.text("AP_P"), apP);
        // Dep_ID keeps more than the ID: the text goes on after the comma, as the departure_id
        // value of a plan does.
        QVERIFY(route.text("Dep_ID").startsWith(apV + ", "));
        QCOMPARE(route.integer("FCalc"), qint64(0));
        const QStringList points = f->pointsOf(r->routeCode);
        QCOMPARE(points.size(), waypoints);
        // Holds only because the table is empty before the first import; with points stored
        // beforehand the two numbers would differ.
        QCOMPARE(f->count("Punkts"), r->newPoints);

        // Each new point carries the table's declination at its position and the file's elevation.
        const nav::MagDecTable table = *nav::MagDecTable::load(nav::MagDecTablePath(f->fsPath()));
        // No filter is needed, as every row in Punkts comes from the import just made.
        db::Query q(f->db, "SELECT LAT, LON, MS, FHMS FROM Punkts");
        q.exec();
        while (q.next()) {
            QCOMPARE(q.number("MS"), table.at(q.text("LAT"), q.text("LON")));
            QCOMPARE(q.integer("FHMS"), qint64(0));
        }

        // Taken before the second import, so that the comparison below shows growth caused by that
        // import alone.
        const int punkts = f->count("Punkts");
        const std::optional<ImportedRoute> again = import(ExchangeData("pln/" + file));
        QVERIFY(again);
        QCOMPARE(again->newPoints, 0);
        QCOMPARE(f->count("Punkts"), punkts);
        QCOMPARE(f->pointsOf(again->routeCode), points);
        // The second import has the same file name and so the same route name, yet it adds a route
        // beside the first and does not replace it.
        QCOMPARE(f->count("Routes"), 2);
    }

    void coordinatesAndElevation()
    {
        const std::optional<ImportedRoute> r = import(ExchangeData("pln/dateline.pln"));
        QVERIFY(r);
        // Stored coordinates have two digits of degrees for latitude and three for longitude,
        // without the blank and the minute sign of the plan. ANDOS and PAGOE lie 0.01' to either
        // side of the 180th meridian, so a lost or swapped hemisphere letter shows here.
        QCOMPARE(f->pointsOf(r->routeCode),
                 (QStringList{"NZAA Airport S37*00.48 E174*47.75", "TEPOK Intersection S30*00.00 E177*00.00",
                              "NFFN Airport S17*45.33 E177*26.55", "ANDOS Intersection S16*00.00 E179*59.99",
                              "PAGOE Intersection S15*30.00 W179*59.99", "FAL VOR S15*00.00 W175*00.00",
                              "NSTU Airport S14*19.85 W170*42.67"}));
        QCOMPARE(db::Scalar(f->db, "SELECT H FROM Punkts WHERE ID = 'NFFN'").toDouble(), 59.0);
        QCOMPARE(db::Scalar(f->db, "SELECT H FROM Punkts WHERE ID = 'FAL'").toDouble(), 0.0);
    }

    // Stored points are reused by ID (any case) and type within 5 km of the
    // file's position; farther away a point of the same ID is another point.
    void matchingStoredPoints()
    {
        // The ID matches AAAA apart from case, but the position is thousands of kilometres from
        // the plan's, so this point must not be taken.
        const qint64 elsewhere = f->punkt("aaaa", "Airport", "N10*00.00", "E010*00.00", 5.0);
        // The decimal comma is deliberate: stored coordinates may use it, and the point must still
        // match the plan's N57* 00.00'.
        const qint64 vor = f->punkt("xx", "VOR", "N57*00,00", "E033*00,00");
        // Same ID and place as the VOR but another type. The plan's waypoint has type V, so
        // choosing this one would be wrong.
        f->punkt("XX", "NDB", "N57*00.00", "E033*00.00");
        const std::optional<ImportedRoute> r = import(f->writePlan("plan.pln", kTwoWaypoints));
        QVERIFY(r);
        QCOMPARE(r->newPoints, 2);  // AAAA here, and BBBB
        // Ordering by Number gives the waypoints in flight order: the first row is AAAA, the
        // second XX.
        db::Query q(f->db, QStringLiteral("SELECT Punkt FROM Points WHERE Route = %1 ORDER BY Number").arg(r->routeCode));
        q.exec();
        QVERIFY(q.next());
        QVERIFY(q.integer("Punkt") != elsewhere);
        QVERIFY(q.next());
        QCOMPARE(q.integer("Punkt"), vor);
        // The distant point keeps its own latitude; an import does not move stored points to the
        // plan's position.
        QCOMPARE(db::Scalar(f->db, "SELECT LAT FROM Punkts WHERE Code = ?", {elsewhere}).toString(), QString("N10*00.00"));

        // A VOR moved by a rounding of the planner is the same VOR; 6 km away it is not.
        QByteArray moved = kTwoWaypoints;
        // One minute of latitude is about 1.85 km, so 0.01' is under 20 m, well inside the 5 km
        // limit. AAAA and BBBB are already stored by the first import, which leaves nothing new.
        moved.replace("N57* 00.00'", "N57* 00.01'");
        QCOMPARE(import(f->writePlan("moved.pln", moved))->newPoints, 0);
        // 3.30' is about 6.1 km from the stored VOR, just over the limit, so XX alone becomes a
        // new point.
        moved.replace("N57* 00.01'", "N57* 03.30'");
        QCOMPARE(import(f->writePlan("moved.pln", moved))->newPoints, 1);
    }

    // An airport ID shared by airports of several countries: the plan's CSR
    // in Colombia was matched to the older CSR in Argentina, 4,675 km away.
    void sharedAirportId()
    {
        // Stored first, so a lookup that took the first point of this ID and type would pick it
        // and fail the test.
        f->punkt("CSR", "Airport", "S34*36.00", "W058*25.00");
        const qint64 colombia = f->punkt("CSR", "Airport", "N04*40.10", "W074*08.00");
        QByteArray plan = kTwoWaypoints;
        // The plan writes one digit of degrees, N4*, where the stored point has N04*; the match
        // has to work on the position and not on the text.
        plan.replace("waypoint.1=XX, V, N57* 00.00', E33* 00.00', +000000.00, ",
                     "waypoint.1=CSR, A, N4* 40.10', W74* 08.00', +008360.00, ");
        const std::optional<ImportedRoute> r = import(f->writePlan("csr.pln", plan));
        QVERIFY(r);
        // Number counts from 1 and the waypoint keys from 0, so Number 2 is waypoint.1.
        QCOMPARE(db::Scalar(f->db, "SELECT Punkt FROM Points WHERE Route = ? AND Number = 2", {r->routeCode}).toLongLong(),
                 colombia);
    }

    // A waypoint at 0 N 0 E has no usable position: it is the stored point of
    // its ID and type, with a warning when there are several.
    void withoutUsablePosition()
    {
        f->punkt("XX", "VOR", "N10*00.00", "E010*00.00");
        // Stored second and about 26 km from AAAA, the waypoint before XX; the other candidate is
        // thousands of kilometres away.
        const qint64 near = f->punkt("XX", "VOR", "N56*00.00", "E037*00.00");
        QByteArray plan = kTwoWaypoints;
        plan.replace("N57* 00.00', E33* 00.00'", "N0* 00.00', E0* 00.00'");
        const std::optional<ImportedRoute> r = import(f->writePlan("zero.pln", plan));
        QVERIFY(r);
        QCOMPARE(db::Scalar(f->db, "SELECT Punkt FROM Points WHERE Route = ? AND Number = 2", {r->routeCode}).toLongLong(),
                 near);
        // An ambiguous match does not stop the import. The warning travels in the result, and its
        // figure 2 counts the candidates found.
        QCOMPARE(r->warnings.size(), 1);
        QVERIFY(r->warnings[0].startsWith("XX (VOR): 2 points of this ID and type are in the database"));
    }

    // A point met twice in one file is stored once.
    void repeatedWaypoint()
    {
        QByteArray loop = kTwoWaypoints;
        // The last waypoint moves to key 3 and the second XX is appended as key 2, so the file
        // lists the keys as 0, 1, 3, 2.
        loop.replace("waypoint.2=BBBB", "waypoint.3=BBBB");
        loop += "waypoint.2=XX, V, N57* 00.00', E33* 00.00', +000000.00, \r\n";
        const std::optional<ImportedRoute> r = import(f->writePlan("loop.pln", loop));
        QVERIFY(r);
        QCOMPARE(r->waypoints, 4);
        // AAAA, XX and BBBB. None of them is stored beforehand, so the second XX has to find the
        // point that this same import has just created.
        QCOMPARE(r->newPoints, 3);
        QCOMPARE(f->count("Punkts"), 3);
    }

    void routeNames_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("name");
        // Apostrophes in the file name become backquotes in the route name.
        QTest::newRow("apostrophes") << "Flight 'A'.pln" << "Flight `A`";
        QTest::newRow("two dots") << "a.b.pln" << "a.b";
        QTest::newRow("no extension") << "plan" << "plan";
    }
    void routeNames()
    {
        QFETCH(QString, file);
        QFETCH(QString, name);
        // The folder does not exist: the name is worked out from the path text alone.
        QCOMPARE(RouteNameOfFile("/some/folder/" + file), name);
    }

    void cruisingAltitude_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<qint64>("fl");
        // 31000 x 0.3048 = 9448.8, rounded to 9449.
        QTest::newRow("31000 ft") << QByteArray("cruising_altitude=31000") << qint64(9449);
        // Neither a missing nor an unreadable altitude refuses the plan; FL becomes 0 and the
        // import goes on.
        QTest::newRow("missing") << QByteArray("comment=none") << qint64(0);
        QTest::newRow("not a whole number") << QByteArray("cruising_altitude=FL310") << qint64(0);
    }
    void cruisingAltitude()
    {
        QFETCH(QByteArray, line);
        QFETCH(qint64, fl);
        QByteArray plan = kTwoWaypoints;
        plan.replace("cruising_altitude=31000", line);
        const std::optional<ImportedRoute> r = import(f->writePlan("fl.pln", plan));
        QVERIFY(r);
        QCOMPARE(db::Scalar(f->db, "SELECT FL FROM Routes").toLongLong(), fl);
    }

    // A broken file is refused whole, with the old messages and the file name.
    void refusedFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QByteArray badLast = kTwoWaypoints;
        // The comma and blank in the pattern confine the change to waypoint.2: destination_id has
        // the same elevation but ends right after it. The fault sits in the last waypoint, so the
        // ones before it are well formed and must still not be stored.
        badLast.replace("+000078.00, \r\n", "+0000x8.00, \r\n");
        QTest::newRow("bad last waypoint") << badLast << "Wrong format of the file bad.pln (waypoint.2)";
        QTest::newRow("no waypoint") << QByteArray("[flightplan]\r\ntitle=x\r\n") << "Error of reading the file bad.pln";
        // The line itself is well formed, but a single waypoint is not accepted as a route.
        QTest::newRow("only waypoint.0") << QByteArray("[flightplan]\r\nwaypoint.0=A, A, N1* 00.00', E1* 00.00', +0.00, ")
                                         << "Wrong format of the file bad.pln (waypoint.0)";
        QTest::newRow("no section") << QByteArray("title=x\r\n") << "Wrong format of the file bad.pln";
    }
    void refusedFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QVERIFY(!import(f->writePlan("bad.pln", bytes)));
        // Exactly one message is expected, with the bare file name and no folder.
        QCOMPARE(messages->errors(), QStringList{message});
        f->verifyNothingStored();
    }

    void unreadableFile()
    {
        // Only the path is made here, no file is written.
        QVERIFY(!import(f->folder.file("missing.pln")));
        QCOMPARE(messages->errors(), QStringList{"Error of reading the file missing.pln"});
        f->verifyNothingStored();
    }

    // New points need the declination table; points already stored do not.
    void declinationTable()
    {
        QFile::remove(nav::MagDecTablePath(f->fsPath()));
        QVERIFY(!import(f->writePlan("plan.pln", kTwoWaypoints)));
        // One message for the whole import, although three points would have needed the table.
        QCOMPARE(messages->errors().size(), 1);
        QVERIFY(messages->errors()[0].startsWith(
            "The magnetic declination of the new points cannot be read from the simulator's table."));
        QVERIFY(messages->errors()[0].contains("magdec.bgl"));
        f->verifyNothingStored();

        // The recorder accumulates, so the error above would otherwise fail the check for no
        // messages below.
        messages->clear();
        // Together these cover all waypoints of the plan, in the stored spelling. With no new
        // point the import succeeds while the table is still deleted.
        f->punkt("AAAA", "Airport", "N55*58.40", "E037*24.90");
        f->punkt("XX", "VOR", "N57*00.00", "E033*00.00");
        f->punkt("BBBB", "Airport", "N59*48.02", "E030*15.75");
        const std::optional<ImportedRoute> r = import(f->writePlan("plan.pln", kTwoWaypoints));
        QVERIFY(r);
        QCOMPARE(messages->texts(), QStringList());
        QCOMPARE(f->count("Punkts"), 3);
    }

    // A write that fails part-way leaves no route, no point and no route point.
    void databaseFailure_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("message");
        // Two route points have already gone in when this one fails, so there is partial work to
        // undo.
        QTest::newRow("route point 3") << "AFTER INSERT ON Points WHEN NEW.Number = 3"
                                       << "Error of saving record [Points]";
        // XX follows AAAA in the plan, so one new point is already inserted when the trigger
        // fires.
        QTest::newRow("second new point") << "AFTER INSERT ON Punkts WHEN NEW.ID = 'XX'"
                                          << "Error of saving record [Punkts]";
        QTest::newRow("route row") << "BEFORE INSERT ON Routes" << "Error of saving record [Routes]";
    }
    void databaseFailure()
    {
        QFETCH(QString, trigger);
        QFETCH(QString, message);
        // In SQLite, RAISE(ABORT) undoes only the statement that failed and leaves the transaction
        // open, so removing the earlier rows is up to the import. The text 'disk full' does not
        // reach the user's message.
        db::Exec(f->db, "CREATE TEMP TRIGGER fail " + trigger + " BEGIN SELECT RAISE(ABORT, 'disk full'); END");
        QVERIFY(!import(f->writePlan("plan.pln", kTwoWaypoints)));
        QCOMPARE(messages->errors(), QStringList{message});
        f->verifyNothingStored();
        db::Exec(f->db, "DROP TRIGGER fail");
        // The same connection must be usable again: a transaction left open or a leftover row from
        // the failed attempt could spoil this second import.
        QVERIFY(import(f->writePlan("plan.pln", kTwoWaypoints)));
    }
};

// Runs with a QCoreApplication, so no display is needed. The .moc include after it is required
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestPlanImport)
#include "tst_planimport.moc"
