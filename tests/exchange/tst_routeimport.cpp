// Plans of other programs and route texts into the database: matching by ID,
// type and distance, new points, short IDs, the summary, the XML round trip,
// and nothing stored on any failure.

#include "db/sql.h"
#include "exchange/planformats.h"
#include "exchange/routeimport.h"
#include "nav/coords.h"
#include "nav/magdec.h"
#include "nav/routereport.h"
#include "tests/exchange/exchangefixture.h"

#include <QtTest>

using namespace arvel;
using namespace arvel::exchange;
using arvel::test::ExchangeData;
using arvel::test::ExchangeFixture;
using arvel::test::RecordingMessages;

// Qt Test runs init and cleanup around each test function and around each row of its data table,
// so no test sees points or routes left by another. Tests that need points in the database put
// them there themselves before importing.
class TestRouteImport : public QObject
{
    Q_OBJECT

private:
    // Owns the database that the import writes to and the tests query. It also writes the plan
    // files made up in the tests.
    std::unique_ptr<ExchangeFixture> f;
    // Never passed to an import, yet the tests read the import's errors from it, so it has to
    // exist before the first import of a test.
    std::unique_ptr<RecordingMessages> messages;

    // Both wrappers work on the fixture's database and take the magnetic declination table from
    // the fixture's file tree. An empty result means that the import was refused.
    std::optional<ImportedRoute> importFile(const QString& path) { return ImportPlanFile(f->db, path, nav::MagDecTablePath(f->fsPath())); }
    std::optional<ImportedRoute> importText(const QString& text) { return ImportRouteText(f->db, text, nav::MagDecTablePath(f->fsPath())); }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<ExchangeFixture>();
        messages = std::make_unique<RecordingMessages>();
    }
    void cleanup()
    {
        // Released in the reverse order of creation, so the recorder never outlives the fixture.
        messages.reset();
        f.reset();
    }

    // Each format imports with every waypoint; a second import matches them all.
    void everyFormat_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("waypoints");
        // The expected route name is the file name without folder and extension.
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("fl");
        QTest::addColumn<QString>("apV");
        QTest::newRow("XML") << "xml/eddf_egll_utf8.pln" << 6 << "eddf_egll_utf8" << qint64(10668) << "EDDF";
        QTest::newRow("XML UTF-16") << "xml/uuee_ulli_utf16.pln" << 4 << "uuee_ulli_utf16" << qint64(10058) << "UUEE";
        QTest::newRow("X-Plane 11") << "fms/eddf_egll_v11.fms" << 5 << "eddf_egll_v11" << qint64(10668) << "EDDF";
        QTest::newRow("X-Plane 3") << "fms/uuee_ulli_v3.fms" << 3 << "uuee_ulli_v3" << qint64(9449) << "UUEE";
        QTest::newRow("FS2004") << "pln/short_form.pln" << 6 << "short_form" << qint64(9449) << "UUEE";
    }
    void everyFormat()
    {
        QFETCH(QString, file);
        QFETCH(int, waypoints);
        QFETCH(QString, name);
        QFETCH(qint64, fl);
        QFETCH(QString, apV);
        const std::optional<ImportedRoute> r = importFile(ExchangeData(file));
        // Compared before the result is tested, so that a refused import shows its message in the
        // log and not just a false condition.
        QCOMPARE(messages->texts(), QStringList());
        QVERIFY(r);
        QCOMPARE(r->waypoints, waypoints);
        // A waypoint counts either as new or as matched, so the two numbers add up to the length
        // of the route.
        QCOMPARE(r->newPoints + r->matched, waypoints);
        db::Query route(f->db, "SELECT Name, FL, AP_V, FCalc FROM Routes WHERE Code = ?");
        route.bind(r->routeCode).exec();
        QVERIFY(route.next());
        QCOMPARE(route.text("Name"), name);
        QCOMPARE(route.integer("FL"), fl);
        QCOMPARE(route.text("AP_V"), apV);
        QCOMPARE(route.integer("FCalc"), qint64(0));

        // The same file goes into the same database again. Points stored by the first import must
        // now be found, and the second route must refer to the very same records in the same
        // order, not to copies.
        const std::optional<ImportedRoute> again = importFile(ExchangeData(file));
        QVERIFY(again);
        QCOMPARE(again->newPoints, 0);
        QCOMPARE(again->matched, waypoints);
        QCOMPARE(f->punktsOf(again->routeCode), f->punktsOf(r->routeCode));
    }

    // An ID shared by points far apart: the one within 5 km of the plan's
    // position, the nearest of several; beyond 5 km a new point. The FS2004
    // plan took the first airport of the ID, on another continent.
    void matchingByDistance()
    {
        // Stored before the right airport on purpose: a search that takes the first record with
        // the ID would end up here and fail the test.
        const qint64 argentina = f->punkt("CSR", "Airport", "S34*36.00", "W058*25.00");
        const qint64 colombia = f->punkt("CSR", "Airport", "N04*40.00", "W074*08.00");
        // Two minutes of latitude at 1.852 km each give the 3.7 km. The next VOR is three minutes
        // away, which is 5.6 km and past the limit.
        const qint64 nearVor = f->punkt("BOG", "VOR", "N04*42.00", "W074*08.00");   // 3.7 km from the plan's
        f->punkt("BOG", "VOR", "N04*43.00", "W074*08.00");                         // 5.6 km
        const qint64 farNdb = f->punkt("ZI", "NDB", "N04*50.00", "W074*00.00");     // 23 km: another point
        // One waypoint for each case. CSR lies 6 seconds of latitude, about 185 m, from the
        // Colombian airport; BOG has one VOR within the limit and one beyond it; ZI has only a
        // distant NDB. Just CSR carries the third, altitude part of the position, so reading must
        // work with and without it.
        const QByteArray plan = "<SimBase.Document><FlightPlan.FlightPlan>"
            "<ATCWaypoint id=\"CSR\"><ATCWaypointType>Airport</ATCWaypointType>"
            "<WorldPosition>N4° 40' 6.00\",W74° 8' 0.00\",+008360.00</WorldPosition></ATCWaypoint>"
            "<ATCWaypoint id=\"BOG\"><ATCWaypointType>VOR</ATCWaypointType>"
            "<WorldPosition>N4° 40' 0.00\",W74° 8' 0.00\"</WorldPosition></ATCWaypoint>"
            "<ATCWaypoint id=\"ZI\"><ATCWaypointType>NDB</ATCWaypointType>"
            "<WorldPosition>N4° 40' 0.00\",W74° 10' 0.00\"</WorldPosition></ATCWaypoint>"
            "</FlightPlan.FlightPlan></SimBase.Document>";
        const std::optional<ImportedRoute> r = importFile(f->writePlan("csr.pln", plan));
        QVERIFY(r);
        const QList<qint64> punkts = f->punktsOf(r->routeCode);
        // A failed QCOMPARE leaves the test function, so the indexes below cannot run past the end
        // of a shorter list.
        QCOMPARE(punkts.size(), 3);
        QCOMPARE(punkts[0], colombia);
        QCOMPARE(punkts[1], nearVor);
        // The ID and type agree but the distance does not, so the waypoint gets a record of its
        // own and counts as the one new point.
        QVERIFY(punkts[2] != farNdb);
        QVERIFY(punkts[0] != argentina);
        QCOMPARE(r->matched, 2);
        QCOMPARE(r->newPoints, 1);
        QCOMPARE(ImportSummaryLines(*r), (QStringList{"Points found in the database: 2", "New points: 1"}));
    }

    // Without a position the point is found by ID and type, the nearest to
    // the previous point when there are several, with a warning.
    void waypointWithoutPosition()
    {
        // The wrong MR is stored first, so neither the order of the records nor the ID and type
        // can pick the right one; only the distance to the previous waypoint does.
        f->punkt("MR", "NDB", "N10*00.00", "E010*00.00");
        const qint64 moscow = f->punkt("MR", "NDB", "N56*17.33", "E037*45.50");
        const std::optional<ImportedRoute> r = importFile(ExchangeData("xml/no_position.pln"));
        QVERIFY(r);
        QCOMPARE(f->punktsOf(r->routeCode)[1], moscow);
        QCOMPARE(r->warnings, QStringList{"MR (NDB): 2 points of this ID and type are in the database; the one "
                                          "nearest to the previous point is taken."});
    }

    // Same file as above, but with an empty database there is nothing to take the position from.
    // MR is the second waypoint, so this also shows that the one before it is not left behind.
    void waypointWithoutPositionUnknown()
    {
        QVERIFY(!importFile(ExchangeData("xml/no_position.pln")));
        QCOMPARE(messages->errors(), QStringList{"MR (NDB) has no position in the plan and is not in the database. "
                                                 "The route is not imported."});
        f->verifyNothingStored();
    }

    // Names too long for an ID get short ones that say what they are and stay
    // distinct within the route; the summary lists them.
    void shortIds()
    {
        // Used by the second plan below: an ID of exactly ten characters that is already taken,
        // far from any waypoint of that plan.
        f->punkt("FRANKFURTM", "Intersection", "N10*00.00", "E010*00.00");
        // The type 28 lines are bare coordinates whose names run to 16 characters. 53.0/7.0 and
        // 53.5/7.5 share the whole degrees 53 and 7, so both lead to N53E007 and the second needs
        // a suffix. The third repeats the first and must get the same ID back, not another suffix.
        const QByteArray fms = "I\r\n1100 Version\r\nADEP EDDF\r\nADES EGLL\r\nNUMENR 6\r\n"
                               "1 EDDF ADEP 364 50.033161 8.570678\r\n"
                               "28 +53.000_+007.000 DRCT 35000 53.0 7.0\r\n"
                               "28 +53.500_+007.500 DRCT 35000 53.5 7.5\r\n"
                               "28 +53.000_+007.000 DRCT 35000 53.0 7.0\r\n"
                               "11 ANEKI DCT 35000 50.056944 8.014167\r\n"
                               "1 EGLL ADES 83 51.4775 -0.461333\r\n";
        const std::optional<ImportedRoute> r = importFile(f->writePlan("latlon.fms", fms));
        QVERIFY(r);
        // Decimal degrees become degrees and minutes with two decimals: 50.033161 has 0.033161 ×
        // 60 = 1.99 minutes, so N50*01.99. The negative longitude -0.461333 becomes W000*27.68.
        QCOMPARE(f->pointsOf(r->routeCode),
                 (QStringList{"EDDF Airport N50*01.99 E008*34.24", "N53E007 Intersection N53*00.00 E007*00.00",
                              "N53E007A Intersection N53*30.00 E007*30.00", "N53E007 Intersection N53*00.00 E007*00.00",
                              "ANEKI Intersection N50*03.42 E008*00.85", "EGLL Airport N51*28.65 W000*27.68"}));
        // The first long name occurs twice in the route but is listed once.
        QCOMPARE(r->shortIds, (QStringList{"+53.000_+007.000 → N53E007", "+53.500_+007.500 → N53E007A"}));
        QVERIFY(ImportSummaryLines(*r).contains("Short IDs made for long names: +53.000_+007.000 → N53E007, "
                                                "+53.500_+007.500 → N53E007A"));

        // Upper-cased, stripped of the slash and cut to ten characters, both long names would be
        // FRANKFURTM, which the middle waypoint already has as its real ID. They must give way to
        // it with a digit in the last place.
        const QByteArray twoNames = "<SimBase.Document><FlightPlan.FlightPlan>"
            "<ATCWaypoint id=\"Frankfurt/Main\"><ATCWaypointType>User</ATCWaypointType>"
            "<WorldPosition>N50° 0' 0\",E8° 0' 0\"</WorldPosition></ATCWaypoint>"
            "<ATCWaypoint id=\"FRANKFURTM\"><ATCWaypointType>User</ATCWaypointType>"
            "<WorldPosition>N51° 0' 0\",E8° 0' 0\"</WorldPosition></ATCWaypoint>"
            "<ATCWaypoint id=\"Frankfurt/Main Airport\"><ATCWaypointType>User</ATCWaypointType>"
            "<WorldPosition>N52° 0' 0\",E8° 0' 0\"</WorldPosition></ATCWaypoint>"
            "</FlightPlan.FlightPlan></SimBase.Document>";
        const std::optional<ImportedRoute> n = importFile(f->writePlan("names.pln", twoNames));
        QVERIFY(n);
        // The first name gets FRANKFURT2 although the waypoint that keeps FRANKFURTM comes after
        // it. User waypoints are stored as intersections.
        QCOMPARE(f->pointsOf(n->routeCode),
                 (QStringList{"FRANKFURT2 Intersection N50*00.00 E008*00.00", "FRANKFURTM Intersection N51*00.00 E008*00.00",
                              "FRANKFURT3 Intersection N52*00.00 E008*00.00"}));
    }

    // The same point twice in a row is kept twice, as the plan has it.
    void repeatedInARow()
    {
        const QByteArray w = "<ATCWaypoint id=\"ANEKI\"><ATCWaypointType>Intersection</ATCWaypointType>"
                             "<WorldPosition>N50° 3' 25.00\",E8° 0' 51.00\"</WorldPosition></ATCWaypoint>";
        const std::optional<ImportedRoute> r =
            importFile(f->writePlan("twice.pln", "<SimBase.Document><FlightPlan.FlightPlan>" + w + w + w
                                                  + "</FlightPlan.FlightPlan></SimBase.Document>"));
        QVERIFY(r);
        QCOMPARE(r->waypoints, 3);
        // Only the first of the three waypoints makes a record; the other two refer to it, so the
        // route has three entries and the table one point.
        QCOMPARE(r->newPoints, 1);
        QCOMPARE(f->count("Punkts"), 1);
    }

    // A bad file stores nothing and names the file and what is wrong.
    void refusedFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        // The line number in the message depends on where byte 1500 of the data file falls, so a
        // change near the start of that file shifts it. The same goes for byte 100 of the X-Plane
        // plan below.
        QTest::newRow("cut-off XML") << arvel::test::ReadBytes(ExchangeData("xml/eddf_egll_utf8.pln")).left(1500)
                                     << "Wrong format of the file bad.pln (the XML text is damaged or cut off at line 34)";
        QTest::newRow("another program's file") << QByteArray("[Main]\r\nTitle=x\r\n")
                                                << "Wrong format of the file bad.pln (not a flight plan)";
        // Written under the name bad.pln like the others, yet refused for an unreadable line and
        // not as a foreign file: the format is told from the content, not from the extension.
        QTest::newRow("cut-off X-Plane plan") << arvel::test::ReadBytes(ExchangeData("fms/uuee_ulli_v3.fms")).left(100)
                                              << "Wrong format of the file bad.pln (line 7 cannot be read)";
    }
    void refusedFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QVERIFY(!importFile(f->writePlan("bad.pln", bytes)));
        QCOMPARE(messages->errors(), QStringList{message});
        f->verifyNothingStored();
    }

    // RAISE(ABORT) undoes only the statement that fired the trigger and leaves earlier ones of the
    // transaction in place. The failure comes partway through a route of six waypoints, so the
    // import itself has to take back what it wrote before.
    void databaseFailure()
    {
        db::Exec(f->db, "CREATE TEMP TRIGGER fail AFTER INSERT ON Points WHEN NEW.Number = 4 "
                        "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
        QVERIFY(!importFile(ExchangeData("xml/eddf_egll_utf8.pln")));
        QCOMPARE(messages->errors(), QStringList{"Error of saving record [Points]"});
        f->verifyNothingStored();
    }

    // A route text: points by ID nearest to the previous one, coordinates as
    // new points, DCT and speed/level groups skipped.
    void routeText()
    {
        // The elevation reappears in the departure text checked below.
        const qint64 uuee = f->punkt("UUEE", "Airport", "N55*58.23", "E037*24.93", 622.0);
        f->punkt("MR", "NDB", "N10*00.00", "E010*00.00");
        const qint64 mr = f->punkt("MR", "NDB", "N56*17.33", "E037*45.50");
        const qint64 ulli = f->punkt("ULLI", "Airport", "N59*48.02", "E030*15.75", 78.0);
        // A route text names no types, so the airport and this VOR both answer to ULLI, and the
        // distance to the previous point has to decide.
        f->punkt("ULLI", "VOR", "S10*00.00", "W010*00.00");
        // Holds each kind of token: an airport with a runway after the slash, a speed and level
        // group, DCT, an ID and a coordinate. Only four of them are points.
        const std::optional<ImportedRoute> r = importText("UUEE/24L N0430F330 DCT MR DCT 5630N03500E ULLI");
        QCOMPARE(messages->texts(), QStringList());
        QVERIFY(r);
        const QList<qint64> punkts = f->punktsOf(r->routeCode);
        QCOMPARE(punkts.size(), 4);
        QCOMPARE(punkts[0], uuee);
        QCOMPARE(punkts[1], mr);
        QCOMPARE(punkts[3], ulli);
        // 5630N is 56 degrees 30 minutes. The ID is made from the whole degrees alone, while the
        // position keeps the minutes.
        QCOMPARE(f->pointsOf(r->routeCode)[2], QString("N56E035 Intersection N56*30.00 E035*00.00"));
        db::Query route(f->db, "SELECT Name, FL, AP_V, AP_P, Dep_ID FROM Routes");
        route.exec();
        QVERIFY(route.next());
        QCOMPARE(route.text("Name"), QString("UUEE - ULLI"));
        // F330 is 330 hundreds of feet: 33000 × 0.3048 = 10058.4, stored as whole metres.
        QCOMPARE(route.integer("FL"), qint64(10058));
        QCOMPARE(route.text("AP_P"), QString("ULLI"));
        // Built from the stored point: E037*24.93 loses its leading zero, and the elevation 622 is
        // written with a sign, six digits and two decimals.
        QCOMPARE(route.text("Dep_ID"), QString("UUEE, N55* 58.23', E37* 24.93', +000622.00"));
        QCOMPARE(r->matched, 3);
        QCOMPARE(r->newPoints, 1);
    }

    void refusedRouteTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("airway") << "UUEE UL984 ULLI"
                                << "UL984 is an airway: airways are not in the database. Give the points of the route instead.";
        QTest::newRow("unknown point") << "UUEE XYZZY ULLI" << "XYZZY is not in the database.";
        // DCT and the speed and level group are skipped, which leaves UUEE alone.
        QTest::newRow("one point") << "UUEE DCT N0430F330" << "The route holds fewer than two points.";
        QTest::newRow("nothing") << "\x01\t " << "The route holds fewer than two points.";
    }
    void refusedRouteTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        // Both ends are known, so in the rows with a wrong middle token nothing else can cause the
        // refusal.
        f->punkt("UUEE", "Airport", "N55*58.23", "E037*24.93");
        f->punkt("ULLI", "Airport", "N59*48.02", "E030*15.75");
        QVERIFY(!importText(text));
        QCOMPARE(messages->errors(), QStringList{message});
        QCOMPARE(f->count("Routes"), 0);
        QCOMPARE(f->count("Punkts"), 2);
    }

    // Written as an XML plan and read back, a route is the same points:
    // across the 180th meridian, in every hemisphere, with every type.
    void xmlRoundTrip()
    {
        // ANDOS and PAGOE lie on either side of the 180th meridian. NB is 0.01 minute from the
        // equator and the zero meridian, the smallest step the stored form can show, so a lost
        // sign or a coarser rounding would show up here. NSTU has a negative elevation.
        const QList<qint64> punkts{
            f->punkt("NZAA", "Airport", "S37*00.48", "E174*47.75", 23.0),
            f->punkt("ANDOS", "Intersection", "S16*00.00", "E179*59.99"),
            f->punkt("PAGOE", "Intersection", "S15*30.00", "W179*59.99"),
            f->punkt("FAL", "VOR", "S15*00.00", "W175*00.00"),
            f->punkt("N53E007A", "Intersection", "N53*30.01", "E007*30.59"),
            f->punkt("NB", "NDB", "N00*00.01", "W000*00.01"),
            f->punkt("NSTU", "Airport", "S14*19.85", "W170*42.67", -12.0),
        };
        const qint64 route = f->route(punkts, {}, true, 1.5, 10058, "NZAA", "NSTU");
        const std::optional<nav::RouteReport> report = nav::ReadRouteReport(f->db, route);
        QVERIFY(report);
        const QByteArray xml = WriteXmlFlightPlan(*report);
        // 59.99 minutes are 59 minutes and 0.99 × 60 = 59.40 seconds. A point without an elevation
        // is written with zero.
        QVERIFY(xml.contains("<WorldPosition>S15° 30' 0.00\",W179° 59' 59.40\",+000000.00</WorldPosition>"));
        QVERIFY(xml.contains("<ATCWaypointType>User</ATCWaypointType>"));
        const std::optional<ImportedRoute> r = importFile(f->writePlan("round.pln", xml));
        QVERIFY(r);
        QCOMPARE(r->newPoints, 0);
        // Compares record keys and not just IDs, so each waypoint has to find the point it was
        // written from.
        QCOMPARE(f->punktsOf(r->routeCode), punkts);
        QCOMPARE(db::Scalar(f->db, "SELECT FL FROM Routes WHERE Code = ?", {r->routeCode}).toLongLong(), qint64(10058));
        QCOMPARE(db::Scalar(f->db, "SELECT AP_P FROM Routes WHERE Code = ?", {r->routeCode}).toString(), QString("NSTU"));
    }
};

// Supplies a main function without a GUI application. The .moc include after it is needed because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestRouteImport)
#include "tst_routeimport.moc"
