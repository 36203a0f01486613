// The flight plan file: reading real planners' files and refusing broken
// ones, the writer against a golden file, and the file name rules.

#include "exchange/exportfile.h"
#include "exchange/flightplan.h"
#include "exchange/planexport.h"
#include "tests/exchange/exchangefixture.h"

#include <QtTest>

using namespace arvel;
using namespace arvel::exchange;
using arvel::test::ExchangeData;
using arvel::test::ReadBytes;

namespace {

// "ID Type LAT LON elevation" of every waypoint.
QStringList Summary(const FlightPlan& plan)
{
    // Turns a plan into strings so that one comparison covers all fields and a failure shows the
    // differing waypoint. The elevation uses the default number format, so 630.00 becomes "630"
    // and 10.5 stays "10.5".
    QStringList out;
    for (const FlightPlanWaypoint& w : plan.waypoints)
        out << QStringLiteral("%1 %2 %3 %4 %5").arg(w.id, w.type, w.lat, w.lon).arg(w.elevation);
    return out;
}

// Shared by three rows of realFiles_data: the same route in different spellings must give the same
// waypoints.
const QStringList kMoscowPetersburg{
    "UUEE Airport N55*58.40 E037*24.90 630", "KL NDB N56*17.33 E037*45.50 0",
    "ARTOM Intersection N57*03.12 E035*36.40 0", "BZ VOR N58*01.50 E033*22.10 0",
    "OKLAK Intersection N58*55.33 E031*47.20 0", "ULLI Airport N59*48.02 E030*15.75 78"};

// `h` is optional, and std::nullopt means the point has no elevation. That differs from 0.0 here,
// although both are written as zero.
nav::RoutePointReport Point(const QString& id, const QString& type, const QString& lat, const QString& lon,
                            std::optional<double> h)
{
    nav::RoutePointReport p;
    p.id = id;
    p.type = type;
    p.lat = lat;
    p.lon = lon;
    p.h = h;
    return p;
}

// Each point carries a case for the writer: 630.4 is rounded to 630, KL has no elevation, WPT has
// no type and a comma for the decimal point, DEEP lies at zero degrees west and below sea level.
// Changing a value here also changes what the golden file must contain.
nav::RouteReport GoldenRoute()
{
    nav::RouteReport r;
    r.apV = "UUEE";
    r.apP = "ULLI";
    r.depID = "UUEE, N55* 58.40', E37* 24.90', +000630.00";
    r.destID = "ULLI, N59* 48.02', E30* 15.75', +000078.00";
    // The cruising level in metres. 9449 / 0.3048 = 31000.66, which the plan gives as 31001 feet.
    r.fl = 9449;
    r.calculated = true;
    r.points = {Point("UUEE", "Airport", "N55*58.40", "E037*24.90", 630.4),
                Point("KL", "NDB", "N56*17.33", "E006*10.00", std::nullopt),
                Point("WPT", "", "N57*20,00", "W123*05.50", 0.0),
                Point("DEEP", "Intersection", "S07*12.30", "W000*30.00", -20.0),
                Point("ULLI", "Airport", "N59*48.02", "E030*15.75", 78.0)};
    return r;
}

// A minimal plan around the given waypoint lines.
QByteArray Plan(const QByteArray& waypoints)
{
    // Supplies the section header and the entries before the waypoints, so that a test row shows
    // just the lines it is about.
    return "[flightplan]\r\ntitle=A to B\r\ncruising_altitude=10000\r\n" + waypoints;
}

}  // namespace

// Most tests are table-driven: a `_data` slot fills the rows, and the slot of the same name runs
// once per row. Reader tests compare a summary of the plan or the refusal with its place. Writer
// tests compare bytes, because line ends and encoding are part of the format.
class TestFlightPlan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Files as the simulator's planner, other planners and hand editing make them.
    void realFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("cruise");
        QTest::addColumn<QString>("departure");
        QTest::addColumn<QStringList>("waypoints");
        // The departure entry is kept as the file spells it, with blanks and the six-digit
        // elevation, and is not brought into the stored form as waypoints are.
        const QString uuee = "UUEE, N55* 58.40', E37* 24.90', +000630.00";
        QTest::newRow("simulator planner, long form") << "fs9_planner.pln" << 31000 << uuee << kMoscowPetersburg;
        QTest::newRow("short form") << "short_form.pln" << 31001 << uuee << kMoscowPetersburg;
        // Neither a byte order mark nor bare LF line ends may hide the first section, and sections
        // after the plan must not add to it.
        QTest::newRow("BOM, LF, other case, trailing sections")
            << "trailing_sections_lf.pln" << 31000 << uuee << kMoscowPetersburg;
        // The waypoints are expected in the order of their numbers, whatever order the lines have
        // in the file.
        QTest::newRow("south and west, no ', ,', out of order")
            << "south_west.pln" << 35000 << "SBGR, S23* 26.12', W46* 28.40', +002461.00"
            << QStringList{"SBGR Airport S23*26.12 W046*28.40 2461", "OSAMU Intersection S24*10.00 W049*05.50 0",
                           "FOZ VOR S25*35.80 W054*29.30 0", "ESIPO Intersection S28*40.25 W060*12.00 0",
                           "DOZ NDB S32*52.10 W068*47.90 0", "SCEL Airport S33*23.57 W070*47.65 1555"};
        // Longitude passes from E179*59.99 to W179*59.99. Each point keeps its own hemisphere
        // letter, so no value may run past 180.
        QTest::newRow("across the 180th meridian")
            << "dateline.pln" << 33000 << "NZAA, S37* 00.48', E174* 47.75', +000023.00"
            << QStringList{"NZAA Airport S37*00.48 E174*47.75 23", "TEPOK Intersection S30*00.00 E177*00.00 0",
                           "NFFN Airport S17*45.33 E177*26.55 59", "ANDOS Intersection S16*00.00 E179*59.99 0",
                           "PAGOE Intersection S15*30.00 W179*59.99 0", "FAL VOR S15*00.00 W175*00.00 0",
                           "NSTU Airport S14*19.85 W170*42.67 32"};
        QTest::newRow("Windows-1251, CR line ends")
            << "cp1251_cr.pln" << 32000 << uuee
            << QStringList{"UUEE Airport N55*58.40 E037*24.90 630", "KL NDB N56*17.33 E037*45.50 0",
                           "RUKOP Intersection N47*10.00 E039*05.00 0", "URSS Airport N43*26.98 E039*56.48 89"};
    }
    void realFiles()
    {
        QFETCH(QString, file);
        QFETCH(int, cruise);
        QFETCH(QString, departure);
        QFETCH(QStringList, waypoints);
        // The reader gets raw bytes, not text, because finding the encoding is part of its work.
        // The rows include a file with a byte order mark and one in Windows-1251.
        const FlightPlanReading r = ReadFlightPlan(ReadBytes(ExchangeData("pln/" + file)));
        QCOMPARE(int(r.problem), int(FlightPlanProblem::None));
        QCOMPARE(r.plan.cruisingAltitude, cruise);
        QCOMPARE(r.plan.departureId, departure);
        QCOMPARE(Summary(r.plan), waypoints);
    }

    void longRoute()
    {
        // With 52 waypoints the numbers have two digits. Sorted as text, waypoint.10 would come
        // before waypoint.2, so the order has to be numeric. The first two points also keep W and
        // E at zero degrees.
        const FlightPlanReading r = ReadFlightPlan(ReadBytes(ExchangeData("pln/long_route_52.pln")));
        QCOMPARE(int(r.problem), int(FlightPlanProblem::None));
        QCOMPARE(r.plan.waypoints.size(), std::size_t(52));
        const QStringList s = Summary(r.plan);
        QCOMPARE(s.first(), QString("EGLL Airport N51*28.65 W000*27.68 83"));
        QCOMPARE(s[1], QString("BH NDB N51*34.86 E000*16.88 0"));
        QCOMPARE(s.last(), QString("UUEE Airport N55*58.40 E037*24.90 630"));
    }

    void refused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("problem");
        // The entry to name in the message to the user, or an empty string when no single entry is
        // to blame.
        QTest::addColumn<QString>("where");
        const int unreadable = int(FlightPlanProblem::Unreadable);
        const int wrong = int(FlightPlanProblem::WrongFormat);
        // Two good lines. Most rows put one damaged line beside a good one, so the refusal can
        // come from that line alone.
        const QByteArray a = "waypoint.0=AAAA, A, N55* 58.40', E37* 24.90', +000630.00, \r\n";
        const QByteArray b = "waypoint.1=BBBB, A, N59* 48.02', E30* 15.75', +000078.00, \r\n";
        QTest::newRow("empty file") << QByteArray() << wrong << "";
        QTest::newRow("no flightplan section") << "[plan]\r\n" + a + b << wrong << "";
        // A plan section without any waypoint has a problem code of its own. A missing section or
        // an empty file counts as a wrong format.
        QTest::newRow("no waypoint") << Plan("departure_id=AAAA\r\n") << unreadable << "";
        QTest::newRow("only waypoint.0") << Plan(a) << wrong << "waypoint.0";
        // Numbers must follow on without a gap. The place named is the first number missing, not
        // the line found after the gap.
        QTest::newRow("waypoint.1 missing")
            << Plan(a + "waypoint.2=CCCC, A, N59* 48.02', E30* 15.75', +000078.00, \r\n") << wrong << "waypoint.1";
        // 99999999999 does not fit into a 32-bit int. It must neither wrap round to a small index
        // nor be dropped silently, and the gap is reported at waypoint.2, the first number missing
        // after 0 and 1.
        QTest::newRow("index beyond int") << Plan(a + b + "waypoint.99999999999=X, I, N1* 1.00', E1* 1.00', +0.00, \r\n")
                                          << wrong << "waypoint.2";
        QTest::newRow("four fields") << Plan(a + "waypoint.1=BBBB, A, N59* 48.02', E30* 15.75'\r\n") << wrong << "waypoint.1";
        // An empty type is refused, while an unknown letter is accepted as an intersection (see
        // "other letter" in tolerated_data).
        QTest::newRow("empty type") << Plan(a + "waypoint.1=BBBB, , N59* 48.02', E30* 15.75', +000078.00, \r\n")
                                    << wrong << "waypoint.1";
        QTest::newRow("latitude not a number") << Plan(a + "waypoint.1=BBBB, A, N5x* 48.02', E30* 15.75', +0.00, \r\n")
                                               << wrong << "waypoint.1";
        // E is a valid hemisphere letter but not for a latitude, so each coordinate is checked
        // against its own pair of letters.
        QTest::newRow("latitude with E") << Plan(a + "waypoint.1=BBBB, A, E59* 48.02', E30* 15.75', +0.00, \r\n")
                                         << wrong << "waypoint.1";
        QTest::newRow("minutes over 60") << Plan(a + "waypoint.1=BBBB, A, N59* 61.00', E30* 15.75', +0.00, \r\n")
                                         << wrong << "waypoint.1";
        QTest::newRow("longitude over 180") << Plan(a + "waypoint.1=BBBB, A, N59* 48.02', W181* 00.00', +0.00, \r\n")
                                            << wrong << "waypoint.1";
        // Coordinates are kept with two decimals of a minute, so a third one is refused instead of
        // being cut off.
        QTest::newRow("three decimals") << Plan(a + "waypoint.1=BBBB, A, N59* 48.021', E30* 15.75', +0.00, \r\n")
                                        << wrong << "waypoint.1";
        QTest::newRow("altitude not a number") << Plan(a + "waypoint.1=BBBB, A, N59* 48.02', E30* 15.75', +00x.00, \r\n")
                                               << wrong << "waypoint.1";
        // An empty altitude is an error here. It is not read as zero.
        QTest::newRow("altitude empty") << Plan(a + "waypoint.1=BBBB, A, N59* 48.02', E30* 15.75', , \r\n")
                                        << wrong << "waypoint.1";
        // Identifiers and entries are stored and written out again: a control
        // character in them would end up inside a line of the next export.
        QTest::newRow("NUL in an ID") << Plan(a + "waypoint.1=BB" + '\0' + "BB, A, N59* 48.02', E30* 15.75', +0.00, \r\n")
                                      << wrong << "waypoint.1";
        // The literal is split after \x01 because a hex escape takes in all hex digits that
        // follow, and B is one of them.
        QTest::newRow("control character in an ID")
            << Plan(a + "waypoint.1=BB\x01" "BB, A, N59* 48.02', E30* 15.75', +0.00, \r\n") << wrong << "waypoint.1";
        QTest::newRow("tab inside an ID") << Plan(a + "waypoint.1=BB\tBB, A, N59* 48.02', E30* 15.75', +0.00, \r\n")
                                          << wrong << "waypoint.1";
        // A bare CR is a line end, so waypoint.1 is left with the single field "BB" and fails for
        // want of fields.
        QTest::newRow("CR inside an ID, which ends the line")
            << Plan(a + "waypoint.1=BB\rBB, A, N59* 48.02', E30* 15.75', +0.00, \r\n") << wrong << "waypoint.1";
        // The waypoints are good here, so the refusal shows that the departure entry is checked
        // too, and the place is given by its own name.
        QTest::newRow("control character in departure_id")
            << Plan("departure_id=AA\x02" "AA, N55* 58.40', E37* 24.90', +000630.00\r\n" + a + b) << wrong << "departure_id";
    }
    void refused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, problem);
        QFETCH(QString, where);
        const FlightPlanReading r = ReadFlightPlan(bytes);
        QCOMPARE(int(r.problem), problem);
        QCOMPARE(r.where, where);
    }

    // What hand editing leaves and the reader still takes.
    void tolerated_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("waypoint");
        QTest::newRow("no trailing comma") << QByteArray("BBBB, V, N59* 48.02', E30* 15.75', +000078.00")
                                           << "BBBB VOR N59*48.02 E030*15.75 78";
        // The hemisphere letters come out in upper case, but the ID keeps its small letters.
        QTest::newRow("lower case letters") << QByteArray("bbbb, a, n59* 48.02', w30* 15.75', -000020.00, ")
                                            << "bbbb Airport N59*48.02 W030*15.75 -20";
        // Blanks around fields are dropped and short parts filled up to the stored width: S7* 2.3'
        // becomes S07*02.30 and E5* 3.5' becomes E005*03.50.
        QTest::newRow("blanks and one-digit parts") << QByteArray("  BBBB ,  N ,S7* 2.3',E5* 3.5' ,  +000010.5, ")
                                                    << "BBBB NDB S07*02.30 E005*03.50 10.5";
        QTest::newRow("other letter") << QByteArray("WP1, U, N59* 48.02', E30* 15.75', +000000.00, ")
                                      << "WP1 Intersection N59*48.02 E030*15.75 0";
        // The long form puts more fields before the ID, and some may be empty. The fields that
        // count are the ID, type, coordinates and altitude at the end.
        QTest::newRow("long form") << QByteArray(", BBBB, , BBBB, A, N59* 48.02', E30* 15.75', +000078.00, ")
                                   << "BBBB Airport N59*48.02 E030*15.75 78";
        // The airway N871 starts with N, as a latitude does, so the first letter alone cannot tell
        // the reader where the coordinates begin.
        QTest::newRow("long form, airway like a latitude letter")
            << QByteArray("UL, OKLAK, N871, OKLAK, I, N58* 55.33', E31* 47.20', +000000.00, ")
            << "OKLAK Intersection N58*55.33 E031*47.20 0";
    }
    void tolerated()
    {
        QFETCH(QByteArray, entry);
        QFETCH(QString, waypoint);
        // A good waypoint.0 comes first because a plan needs two. The tested entry ends the data
        // without a line break, which the reader must also accept.
        const FlightPlanReading r =
            ReadFlightPlan(Plan("waypoint.0=AAAA, A, N55* 58.40', E37* 24.90', +000630.00, \r\nwaypoint.1=" + entry));
        QCOMPARE(int(r.problem), int(FlightPlanProblem::None));
        QCOMPARE(Summary(r.plan).last(), waypoint);
    }

    // An ID longer than a stored one is kept to its first 10 characters and
    // named for the user's note.
    void longIdsShortened()
    {
        // Lengths on both sides of the limit: 12 and 11 characters are cut to 10, and exactly 10
        // stay as they are.
        const FlightPlanReading r = ReadFlightPlan(
            Plan("departure_id=AAAAAAAAAAAA, N55* 58.40', E37* 24.90', +000630.00\r\n"
                 "waypoint.0=AAAAAAAAAAAA, A, N55* 58.40', E37* 24.90', +000630.00, \r\n"
                 "waypoint.1=ABCDEFGHIJK, I, N59* 48.02', E30* 15.75', +0.00, \r\n"
                 "waypoint.2=ABCDEFGHIJ, I, N59* 48.02', E30* 15.75', +0.00, \r\n"));
        QCOMPARE(int(r.problem), int(FlightPlanProblem::None));
        QCOMPARE(r.plan.waypoints[0].id, QString("AAAAAAAAAA"));
        QCOMPARE(r.plan.waypoints[1].id, QString("ABCDEFGHIJ"));
        // The second and third waypoints now have the same ID. The reader keeps both, as they are
        // separate points of the route.
        QCOMPARE(r.plan.waypoints[2].id, QString("ABCDEFGHIJ"));
        // The long departure ID stands in two entries but is listed once, and the ID of exactly 10
        // characters is not listed.
        QCOMPARE(r.plan.shortenedIds, (QStringList{"AAAAAAAAAAAA", "ABCDEFGHIJK"}));
    }

    // Stored texts with line breaks (from before the world import cleaned
    // them) never break a line of the plan, and the plan reads back.
    void writerKeepsValuesOnTheirLine()
    {
        // Covers CR LF, a lone LF and a lone CR, in a point, the departure entry and the title.
        // Each break becomes one blank, so "K\r\nL" is written as "K L" with a single space.
        nav::RouteReport route = GoldenRoute();
        route.points[1].id = "K\r\nL";
        route.depID = "UUEE\n, N55* 58.40', E37* 24.90', +000630.00";
        route.apP = "UL\rLI";
        const QByteArray bytes = WriteFlightPlan(route);
        QVERIFY(bytes.contains("waypoint.1=K L, N, "));
        QVERIFY(bytes.contains("departure_id=UUEE , N55* 58.40'"));
        QVERIFY(bytes.contains("title=UUEE to UL LI\r\n"));
        // Equal counts mean that each LF belongs to a CR LF pair, so no stray break from a value
        // is left.
        QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
        QCOMPARE(int(ReadFlightPlan(bytes).problem), int(FlightPlanProblem::None));
    }

    void writerGolden()
    {
        // Compares the whole file byte for byte, including line ends, blanks and the order of
        // entries.
        QCOMPARE(WriteFlightPlan(GoldenRoute()), ReadBytes(ExchangeData("golden/route.pln")));
    }

    void writerRoundTrip()
    {
        nav::RouteReport route = GoldenRoute();
        const FlightPlanReading r = ReadFlightPlan(WriteFlightPlan(route));
        QCOMPARE(int(r.problem), int(FlightPlanProblem::None));
        QCOMPARE(r.plan.cruisingAltitude, 31001);
        QCOMPARE(r.plan.departureId, route.depID);
        // What the writer changes shows up here: no elevation becomes 0, no type becomes
        // Intersection, and the comma in "N57*20,00" becomes a point. W000 and -20 keep their
        // sides of zero.
        QCOMPARE(Summary(r.plan), (QStringList{"UUEE Airport N55*58.40 E037*24.90 630", "KL NDB N56*17.33 E006*10.00 0",
                                               "WPT Intersection N57*20.00 W123*05.50 0",
                                               "DEEP Intersection S07*12.30 W000*30.00 -20",
                                               "ULLI Airport N59*48.02 E030*15.75 78"}));
    }

    void writerValues_data()
    {
        QTest::addColumn<qint64>("fl");
        QTest::addColumn<QString>("cruise");
        QTest::newRow("FL 9449") << qint64(9449) << "cruising_altitude=31001\r\n";
        QTest::newRow("FL 0") << qint64(0) << "cruising_altitude=0\r\n";
        // The column holds plain integers, so -1 stands for "no level". The test turns it into
        // std::nullopt, which is written like level 0.
        QTest::newRow("FL empty") << qint64(-1) << "cruising_altitude=0\r\n";
    }
    void writerValues()
    {
        QFETCH(qint64, fl);
        QFETCH(QString, cruise);
        nav::RouteReport route = GoldenRoute();
        route.fl = fl < 0 ? std::nullopt : std::optional<qint64>(fl);
        QVERIFY(WriteFlightPlan(route).contains(cruise.toLatin1()));
        // A damaged elevation is written, not converted past the integer range.
        route.points[1].h = 1e300;
        QVERIFY(WriteFlightPlan(route).contains("KL, N, N56* 17.33', E06* 10.00', +1000000000000000.00, "));
        // Names beyond ASCII reach the simulator in its code page.
        route.apV = QString::fromUtf8("ШРМ");
        QVERIFY(WriteFlightPlan(route).contains("title=\xD8\xD0\xCC to ULLI\r\n"));
        // Omega has no Windows-1251 byte, so the title is expected in UTF-8 instead of with a
        // replacement character.
        route.apV = QString::fromUtf8("Ω€");
        QVERIFY(WriteFlightPlan(route).contains(QString::fromUtf8("title=Ω€ to").toUtf8()));
    }

    // The export writes each point as it reads it, from the stored bytes;
    // its file is what the writer makes of the route read whole, for texts
    // beyond ASCII, with line breaks, without a Windows-1251 byte, and for
    // stored forms the plan rewrites.
    void exportMatchesTheWriter_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("lat");
        QTest::addColumn<QString>("lon");
        // A QVariant, so that a row can leave the elevation empty, as in the row with the line
        // break.
        QTest::addColumn<QVariant>("h");
        QTest::newRow("plain") << "KL" << "NDB" << "N56*17.33" << "E037*45.50" << QVariant(1234.56);
        QTest::newRow("Cyrillic ID") << QString::fromUtf8("Шрм") << "VOR" << "N56*17.33" << "E137*45.50" << QVariant(-20);
        QTest::newRow("line break in ID") << "K\r\nL" << "Airport" << "S07*12.30" << "W000*30.00" << QVariant();
        QTest::newRow("no Windows-1251 byte") << QString::fromUtf8("Ωx") << "Intersection" << "N56*17.33"
                                              << "E006*10.00" << QVariant(0.4);
        // Here one comma stands where the degree sign belongs and the other is the decimal point.
        // Both ways of writing the plan must rewrite them alike, and -0.4 must round to the same
        // signed zero in both.
        QTest::newRow("comma for the point") << "WPT" << "Intersection" << "N57,20.00" << "W123*05,50" << QVariant(-0.4);
    }
    void exportMatchesTheWriter()
    {
        QFETCH(QString, id);
        QFETCH(QString, type);
        QFETCH(QString, lat);
        QFETCH(QString, lon);
        QFETCH(QVariant, h);
        test::ExchangeFixture f;
        // The tested point lies between two ordinary airports, so a difference in the files comes
        // from its own line and not from the title or the departure entry.
        const qint64 route = f.route({f.punkt("UUEE", "Airport", "N55*58.40", "E037*24.90", 630.0),
                                      f.punkt(id, type, lat, lon, h),
                                      f.punkt("ULLI", "Airport", "N59*48.02", "E030*15.75", 78.0)},
                                     {});
        const QString plan = f.folder.path() + "route.pln";
        QVERIFY(ExportFlightPlan(f.db, route, plan).written);
        // The two sides take different ways through the code: the export straight from the
        // database, and the writer from the report read whole. A change to the formatting of one
        // has to be made in the other too, or this comparison fails.
        QCOMPARE(ReadBytes(plan), WriteFlightPlan(*nav::ReadRouteReport(f.db, route)));
    }

    void fileNames_data()
    {
        // Three spellings of the extension are accepted as they are, and the test is
        // case-sensitive: ".pLn" is not one of them and gets ".PLN" added. A name with ".pln"
        // further inside, such as "my.plnfiles", is left alone.
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::newRow("no extension") << "route" << "route.PLN";
        QTest::newRow(".pln") << "route.pln" << "route.pln";
        QTest::newRow(".PLN") << "ROUTE.PLN" << "ROUTE.PLN";
        QTest::newRow(".Pln") << "Route.Pln" << "Route.Pln";
        QTest::newRow(".pLn") << "route.pLn" << "route.pLn.PLN";
        QTest::newRow(".pln inside") << "my.plnfiles" << "my.plnfiles";
    }
    void fileNames()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QCOMPARE(WithFlightPlanExtension(chosen), written);
    }

    // Airport IDs come from users and files: the names made of them stay names.
    void safeNames_data()
    {
        // Each unwanted character becomes one underscore, so the length stays the same. A single
        // dot inside the name is kept, but dots in a row are replaced one by one: "A..B...C.dat"
        // gives "A__B___C.dat".
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("safe");
        QTest::newRow("ordinary") << "UUEE to ULLI (by Arvel).PLN" << "UUEE to ULLI (by Arvel).PLN";
        QTest::newRow("one dot") << "UUEE-ULLI.dat" << "UUEE-ULLI.dat";
        QTest::newRow("separators") << "../a\\b/c.dat" << "___a_b_c.dat";
        QTest::newRow("dots") << "A..B...C.dat" << "A__B___C.dat";
        QTest::newRow("drive and wildcards") << "C:*?\"<>|.dat" << "C_______.dat";
        QTest::newRow("control characters") << QString("A\tB\nC\x7f.dat") << "A_B_C_.dat";
        QTest::newRow("trailing blank and dot") << "ABC. " << "ABC__";
        QTest::newRow("Cyrillic") << QString::fromUtf8("Шереметьево-Сочи.dat") << QString::fromUtf8("Шереметьево-Сочи.dat");
    }
    void safeNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, safe);
        QCOMPARE(SafeFileName(name), safe);
        // Ties the two helpers together: what SafeFileName returns must be accepted by
        // FileInFolder, which refuses names that could lead out of the folder.
        QVERIFY(FileInFolder("/tmp/data", SafeFileName(name)).has_value());
    }

    void proposedName()
    {
        QCOMPARE(ProposedFlightPlanName("AAAA", "BBBB"), QString("AAAA to BBBB (by Arvel).PLN"));
        // "../../etc" has two dots and a slash, twice over, which makes six underscores before
        // "etc".
        QCOMPARE(ProposedFlightPlanName("../../etc", "X"), QString("______etc to X (by Arvel).PLN"));
        // A slash at the end of the folder is not doubled in the result.
        QCOMPARE(FileInFolder("/tmp/data/", "a.dat"), std::optional<QString>("/tmp/data/a.dat"));
        // Names that are empty, consist of dots or contain either kind of separator give no path.
        // The message argument shows which name was accepted by mistake.
        for (const char* bad : {"", ".", "..", "../a.dat", "a/b.dat", "a\\b.dat"})
            QVERIFY2(!FileInFolder("/tmp/data", bad).has_value(), bad);
    }
};

// No widget is used here, so a QCoreApplication is enough and the tests run without a display.
QTEST_GUILESS_MAIN(TestFlightPlan)
#include "tst_flightplan.moc"
