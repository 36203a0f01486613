// The MO calculation: an MO point's place relative to a runway, the airport
// list with its count of threshold runways, and the GOCalc table written in
// one transaction.

#include "db/database.h"
#include "db/sql.h"
#include "nav/coords.h"
#include "nav/mocalc.h"
#include "tests/support/airportrows.h"
#include "tests/support/testsupport.h"

#include <QtTest>

#include <cmath>

using namespace arvel;
using namespace arvel::nav;
using test::AirportRows;
using test::RecordingMessages;

namespace {

constexpr double kKmPerRadian = 1.852 * 60.0 / kDegToRad;

struct Fixture
{
    test::TempProgramFolder folder;
    RecordingMessages messages;
    Fixture() { folder.openDatabase(); }
};

// One GOCalc row as "ID Lat Lon | VPP MC X Y | ..." for the filled groups,
// and the number of groups that are not empty.
QStringList Results()
{
    QStringList lines;
    for (const MOResultRow& r : ReadMOResults(db::Connection())) {
        QString line = r.id + u' ' + r.lat + u' ' + r.lon;
        for (const MOResultRow::Group& g : r.groups) {
            if (g.runway.isEmpty() && g.mc.isNull() && g.x.isNull() && g.y.isNull())
                continue;
            line += QStringLiteral(" | ") + g.runway + u' ' + test::StoredText(g.mc) + u' ' + test::StoredText(g.x)
                + u' ' + test::StoredText(g.y);
        }
        lines << line;
    }
    return lines;
}

}  // namespace

class TestMOCalc : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A runway on the equator heading east (true course 90): points 2 km
    // ahead and behind, 1 km to either side, and on the threshold.
    void offsets_data()
    {
        QTest::addColumn<double>("northKm");
        QTest::addColumn<double>("eastKm");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::newRow("2 km ahead") << 0.0 << 2.0 << 0.0 << 2.0;
        QTest::newRow("2 km behind") << 0.0 << -2.0 << 0.0 << -2.0;
        QTest::newRow("1 km right") << -1.0 << 0.0 << 1.0 << 0.0;
        QTest::newRow("1 km left") << 1.0 << 0.0 << -1.0 << 0.0;
        QTest::newRow("on the threshold") << 0.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("3 km right, 4 km ahead") << -3.0 << 4.0 << 3.0 << 4.0;
    }
    void offsets()
    {
        QFETCH(double, northKm);
        QFETCH(double, eastKm);
        QFETCH(double, x);
        QFETCH(double, y);
        const Position threshold{0.0, 10.0 * kDegToRad};
        const Position point{northKm / kKmPerRadian, threshold.lon + eastKm / kKmPerRadian};
        const MOOffset o = ComputeMOOffset(threshold, 90.0, point);
        QCOMPARE(o.x, x);
        QCOMPARE(o.y, y);
        QVERIFY(!std::signbit(o.x) || o.x != 0.0);
    }

    // FFT counts the threshold runways: Null without runways, 0 when none has
    // a threshold. Only airports are listed, in ID order; ready ones have
    // threshold runways and MO points.
    void airportList_data()
    {
        QTest::addColumn<bool>("readyOnly");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("all") << false << QStringList{"AAAA:2", "BBBB:0", "CCCC:Null", "DDDD:1", "EEEE:0"};
        QTest::newRow("ready only") << true << QStringList{"AAAA:2"};
    }
    void airportList()
    {
        QFETCH(bool, readyOnly);
        QFETCH(QStringList, listed);
        Fixture f;
        const qint64 c = AirportRows::airport("CCCC");
        const qint64 a = AirportRows::airport("AAAA");
        const qint64 b = AirportRows::airport("BBBB");
        Q_UNUSED(c);
        AirportRows::runway(a, "06", 60.0, "N55*58.40", "E037*24.90", 10.0);
        AirportRows::runway(a, "24", 240.0, "N55*58.40", "E037*24.90", 10.0);
        AirportRows::runway(a, "11", 110.0);
        AirportRows::runway(b, "11", 110.0);
        AirportRows::moPoint(a, "P1", "N56*00.00", "E037*30.00");
        AirportRows::moPoint(b, "P2", "N56*00.00", "E037*30.00");
        // Thresholds without MO points, as the world data brings airports; MO points without thresholds.
        AirportRows::runway(AirportRows::airport("DDDD"), "07", 70.0, "N55*58.40", "E037*24.90", 10.0);
        const qint64 e = AirportRows::airport("EEEE");
        AirportRows::moPoint(e, "P3", "N56*00.00", "E037*30.00");
        AirportRows::runway(e, "18", 180.0);
        db::Exec(AirportRows::db(), "INSERT INTO Punkts (ID, Type, LAT, LON) VALUES ('NDB1', 'NDB', 'N55*00.00', 'E037*00.00')");
        db::Query q(AirportRows::db(), MOAirportsSql(readyOnly));
        q.exec();
        QStringList got;
        while (q.next())
            got << q.text("ID") + u':' + test::StoredText(q.value("FFT"));
        QCOMPARE(got, listed);
    }

    // Three threshold runways fill groups 1 to 3 in Runways order, the one
    // without threshold is left out, a hand-typed declination marks its
    // runway, MC is the stored magnetic course; rows come in ID order.
    void fillsGroups()
    {
        Fixture f;
        const qint64 ap = AirportRows::airport("UUEE");
        // True course 350 + 15 = 5: a point 10 km due north lies 5 degrees left.
        AirportRows::runway(ap, "35", 350.0, "N55*00.00", "E037*00.00", 15.0, true);
        AirportRows::runway(ap, "NOFT", 90.0);
        AirportRows::runway(ap, "09", 80.0, "N55*00.00", "E037*00.00", 10.0);
        AirportRows::runway(ap, "27", 260.0, "N55*00.00", "E037*00.00", 10.0);
        // 10 km north: 5.3996' of latitude; 5.40' is 10.0008 km.
        AirportRows::moPoint(ap, "NORTH", "N55*05.40", "E037*00.00");
        AirportRows::moPoint(ap, "AT", "N55*00.00", "E037*00.00");
        const MOCalculationResult r = CalculateMOPoints(ap);
        QCOMPARE(int(r.outcome), int(MOCalculationResult::Outcome::Done));
        QCOMPARE(r.points, 2);
        QCOMPARE(r.runways, 3);
        QVERIFY(f.messages.messages.isEmpty());
        QCOMPARE(Results(), (QStringList{
                                "AT N55*00.00 E037*00.00 | 35 * 350 0 0 | 09 80 0 0 | 27 260 0 0",
                                "NORTH N55*05.40 E037*00.00 | 35 * 350 -0.9 10 | 09 80 -10 0 | 27 260 10 0",
                            }));
    }

    // A new calculation replaces every row; one without MO points or without
    // threshold runways leaves GOCalc empty.
    void replacesAndEmpties_data()
    {
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("rows");
        QTest::newRow("another airport") << "other" << "" << 1;
        QTest::newRow("no MO points") << "no points" << "MO points for airport not found" << 0;
        QTest::newRow("no threshold runway") << "no runways" << "MO runways for airport not found" << 0;
    }
    void replacesAndEmpties()
    {
        QFETCH(QString, second);
        QFETCH(QString, message);
        QFETCH(int, rows);
        Fixture f;
        const qint64 first = AirportRows::airport("UUEE");
        AirportRows::runway(first, "06", 60.0, "N55*58.40", "E037*24.90", 10.0);
        AirportRows::moPoint(first, "P1", "N56*00.00", "E037*30.00");
        AirportRows::moPoint(first, "P2", "N56*01.00", "E037*30.00");
        QCOMPARE(int(CalculateMOPoints(first).outcome), int(MOCalculationResult::Outcome::Done));
        QCOMPARE(AirportRows::count("SELECT COUNT(*) FROM GOCalc"), 2);

        const qint64 other = AirportRows::airport("UUWW");
        if (second != "no runways")
            AirportRows::runway(other, "01", 10.0, "N55*35.50", "E037*16.00", 10.0);
        else
            AirportRows::runway(other, "01", 10.0);
        if (second != "no points")
            AirportRows::moPoint(other, "Q1", "N55*40.00", "E037*16.00");
        CalculateMOPoints(other);
        QCOMPARE(f.messages.errors(), message.isEmpty() ? QStringList{} : QStringList{message});
        QCOMPARE(AirportRows::count("SELECT COUNT(*) FROM GOCalc"), rows);
        if (rows == 1)
            QCOMPARE(Results().front().section(u' ', 0, 0), QString("Q1"));
    }

    // An old file with twelve threshold runways: the first ten by Code are
    // calculated and the other two named.
    void moreThanTenRunways()
    {
        Fixture f;
        const qint64 ap = AirportRows::airport("UUEE");
        for (int i = 1; i <= 12; ++i)
            AirportRows::runway(ap, QStringLiteral("R%1").arg(i), 10.0 * i, "N55*58.40", "E037*24.90", 10.0);
        AirportRows::moPoint(ap, "P", "N56*00.00", "E037*30.00");
        const MOCalculationResult r = CalculateMOPoints(ap);
        QCOMPARE(int(r.outcome), int(MOCalculationResult::Outcome::Done));
        QCOMPARE(r.runways, 10);
        QCOMPARE(r.leftOut, (QStringList{"R11", "R12"}));
        QCOMPARE(f.messages.texts(),
                 QStringList{"Only the first 10 runways with a threshold are calculated; left out: R11, R12"});
        const MOResultRow row = ReadMOResults(db::Connection()).front();
        QCOMPARE(row.groups.size(), kMaxRunways);
        QCOMPARE(row.groups[0].runway, QString("R1"));
        QCOMPARE(row.groups[9].runway, QString("R10"));
    }

    // Failures leave the results of the last calculation whole.
    void failuresKeepPreviousResults_data()
    {
        QTest::addColumn<QString>("sabotage");
        QTest::addColumn<QString>("message");
        QTest::newRow("unreadable MO point")
            << "UPDATE GOPunkts SET Lat = 'N56*0O.00' WHERE ID = 'P2'"
            << "MO point P2 (N56*0O.00 E037*30.00): the coordinates cannot be read";
        QTest::newRow("unreadable declination")
            << "UPDATE Runways SET TMS = 'ten'" << "Runway 06: the magnetic declination 'ten' cannot be read";
        QTest::newRow("rows cannot be written")
            << "CREATE TRIGGER NoResults BEFORE INSERT ON GOCalc WHEN NEW.ID = 'P2' BEGIN SELECT RAISE(ABORT, 'full'); END"
            << "Error of saving record [GOCalc]";
        QTest::newRow("table cannot be emptied")
            << "CREATE TRIGGER Keep BEFORE DELETE ON GOCalc BEGIN SELECT RAISE(ABORT, 'kept'); END"
            << "Error of saving record [GOCalc]";
    }
    void failuresKeepPreviousResults()
    {
        QFETCH(QString, sabotage);
        QFETCH(QString, message);
        Fixture f;
        const qint64 ap = AirportRows::airport("UUEE");
        AirportRows::runway(ap, "06", 60.0, "N55*58.40", "E037*24.90", 10.0);
        AirportRows::moPoint(ap, "P1", "N56*00.00", "E037*30.00");
        QCOMPARE(int(CalculateMOPoints(ap).outcome), int(MOCalculationResult::Outcome::Done));
        const QStringList before = Results();
        AirportRows::moPoint(ap, "P2", "N56*01.00", "E037*30.00");
        db::Exec(AirportRows::db(), sabotage);
        QCOMPARE(int(CalculateMOPoints(ap).outcome), int(MOCalculationResult::Outcome::Failed));
        QCOMPARE(f.messages.errors(), QStringList{message});
        QCOMPARE(Results(), before);
    }

    void reportAirportText()
    {
        QCOMPARE(MOReportAirportText("UUEE", "Sheremetyevo"), QString("UUEE  Sheremetyevo"));
    }
};

QTEST_GUILESS_MAIN(TestMOCalc)
#include "tst_mocalc.moc"
