// The navigation-computer files: cell files and route files against golden
// files, exact whole numbers, no signed zero, the 65-leg limit, the refusals.

#include "exchange/navcomputer.h"
#include "exchange/planexport.h"
#include "tests/exchange/exchangefixture.h"

#include <QDir>
#include <QtEndian>
#include <QtTest>

#include <bit>
#include <cstring>

using namespace arvel;
using namespace arvel::exchange;
using arvel::test::ExchangeData;
using arvel::test::ExchangeFixture;
using arvel::test::LegValues;
using arvel::test::ReadBytes;
using arvel::test::RecordingMessages;

namespace {

// The flag picks the kind of station. The RSBN beacons here carry a channel and angle 0, the
// VOR-DME one has no channel but an angle, which the Oskelo cell adds to UKm: 2.0 + 9.5 = 11.5.
nav::ReportBeacon Beacon(bool vorDme, std::optional<qint64> channel, double angle)
{
    nav::ReportBeacon b;
    b.fvor = vorDme;
    b.channel = channel;
    b.angle = angle;
    return b;
}

// The three numbers are optional because an empty value and a zero mean different things to the
// writers. A destination is usually built with all three empty, since a route has one leg fewer
// than it has points.
nav::RoutePointReport Leg(const QString& id, std::optional<double> s, std::optional<double> ozmpuV,
                          std::optional<double> ipu)
{
    nav::RoutePointReport p;
    p.id = id;
    p.s = s;
    p.ozmpuV = ozmpuV;
    p.ipu = ipu;
    return p;
}

// Sets the beacon's code, its data and the five numbers of the leg in one call, so a leg built
// here is complete. emptyValues then clears single numbers from such a leg.
void SetBeacon(nav::RoutePointReport& p, qint64 code, const nav::ReportBeacon& b, double sm, double zm, double ukm,
               double am, double dm)
{
    p.rsbn = code;
    p.beacon = b;
    p.sm = sm;
    p.zm = zm;
    p.ukm = ukm;
    p.am = am;
    p.dm = dm;
}

// The route of the golden files: an RSBN leg, a VOR-DME leg, a leg of
// lengths and tracks that round to zero, the destination.
nav::RouteReport GoldenRoute()
{
    nav::RouteReport r;
    r.apV = "UUEE";
    r.apP = "ULLI";
    // Not a whole tenth, so the cell shows whether it was rounded: -4.06 becomes -4.1.
    r.vilka = -4.06;
    r.calculated = true;
    nav::RoutePointReport a = Leg("UUEE", -123.44, 87.3, 85.2);
    // -3.25 and 56.75 are exact in binary and so lie truly halfway between two tenths. The tests
    // expect -3.2 in the cell and 568 tenths in the route file, both with an even last digit.
    SetBeacon(a, 5, Beacon(false, 34, 0.0), 12.34, -3.25, 10.05, 271.5, 56.75);
    nav::RoutePointReport b = Leg("KL", -32.3, 359.96, 12.25);
    SetBeacon(b, 7, Beacon(true, std::nullopt, 9.5), 5.0, 1.0, 2.0, 0.0, 3.04);
    r.points = {a, b, Leg("ARTOM", -0.04, -0.04, std::nullopt), Leg("ULLI", std::nullopt, std::nullopt, std::nullopt)};
    return r;
}

double NumberAt(const QByteArray& cell, int row, int column)
{
    const int k = row * kNAColumns + column;
    // A cell is a plain table of little-endian doubles, row after row, eight bytes each. Row 2
    // starting at byte 1152 means 72 columns, so row 7, column 7 is number 7 * 72 + 7 = 511, at
    // byte 4088. Reading through quint64 keeps the result the same on a big-endian machine.
    return std::bit_cast<double>(qFromLittleEndian<quint64>(cell.constData() + 8 * k));
}

nav::RouteReport LongRoute(int points)
{
    nav::RouteReport r;
    // Without a fork the cell is refused, as emptyValues shows, so the long route needs one to get
    // a cell at all.
    r.vilka = 1.0;
    for (int i = 0; i < points; ++i) {
        // The length grows by one with each leg, so a column tells which leg it holds: the leg in
        // column 65 must read 65.0. The last point gets a length too, which must not turn it into
        // a leg.
        nav::RoutePointReport p = Leg(QStringLiteral("P%1").arg(i), -(i + 1.0), 10.0, 20.0);
        SetBeacon(p, 1, Beacon(false, 3, 0.0), 1.0, 2.0, 3.0, 4.0, 5.0);
        r.points.push_back(p);
    }
    return r;
}

}  // namespace

// Qt Test runs each private slot as a test, once for every row its _data slot adds. The slots up
// to emptyValues call the byte writers on reports built in memory; the last three go through a
// database and a simulator folder, where paths, messages and files left on disk count as well.
class TestNavComputer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cellGolden_data()
    {
        QTest::addColumn<int>("aircraft");
        QTest::addColumn<QString>("golden");
        // The aircraft travels through the table as an int and is cast back in the test.
        QTest::newRow("Varnek") << int(Aircraft::Varnek) << "golden/nvu_dat_varnek.dat";
        QTest::newRow("Oskelo") << int(Aircraft::Oskelo) << "golden/nvu_dat_oskelo.dat";
    }
    void cellGolden()
    {
        QFETCH(int, aircraft);
        QFETCH(QString, golden);
        const std::optional<QByteArray> cell = NACellBytes(Aircraft(aircraft), GoldenRoute());
        // QVERIFY leaves the function when it fails, so the dereferences below are reached only
        // with a cell in hand.
        QVERIFY(cell);
        QCOMPARE(cell->size(), kNACellSize);
        QCOMPARE(*cell, ReadBytes(ExchangeData(golden)));
    }

    // The values at their documented offsets, and zeros without a sign.
    void cellValues()
    {
        const QByteArray cell = *NACellBytes(Aircraft::Oskelo, GoldenRoute());
        // Points are counted here, not legs: the golden route has four points and three legs.
        QCOMPARE(NumberAt(cell, 0, 0), 4.0);
        QCOMPARE(NumberAt(cell, 0, 1), -4.1);
        QCOMPARE(NumberAt(cell, 2, 1), 123.4);   // byte 1152 + 8
        // 359.96 rounds up to 360.0 and stays there; it is not brought round to 0.
        QCOMPARE(NumberAt(cell, 3, 2), 360.0);
        QCOMPARE(NumberAt(cell, 4, 1), -3.2);
        QCOMPARE(NumberAt(cell, 6, 2), 11.5);    // UKm + the VOR-DME's angle
        QCOMPARE(NumberAt(cell, 7, 1), 1.0);     // an RSBN station
        QCOMPARE(NumberAt(cell, 7, 2), 0.0);     // a VOR-DME: no flag for this aircraft
        // -0.04 rounds to a zero of eight zero bytes.
        QCOMPARE(cell.mid(8 * (2 * kNAColumns + 3), 8), QByteArray(8, '\0'));
        // -0.0 compares equal to 0.0, so NumberAt could not tell them apart. Only the bytes show
        // the sign bit.
        QCOMPARE(cell.mid(8 * (3 * kNAColumns + 3), 8), QByteArray(8, '\0'));
        nav::RouteReport r = GoldenRoute();
        // The fork is number 1 of the cell, bytes 8 to 15. A zero that comes in with a sign must
        // lose it too, not only one made by rounding.
        r.vilka = -0.0;
        QCOMPARE(NACellBytes(Aircraft::Varnek, r)->mid(8, 8), QByteArray(8, '\0'));
    }

    void routeFileGolden()
    {
        QCOMPARE(NARouteFileBytes(GoldenRoute()), ReadBytes(ExchangeData("golden/trumava.dat")));
    }

    // x10 and x1000 come from the tenths: 32.3 km is 32300 m, not 32299.
    void routeFileExact_data()
    {
        QTest::addColumn<double>("s");
        QTest::addColumn<double>("am");
        QTest::addColumn<QString>("fields");
        // The nearest double to 32.3 gives slightly less than 32300 when multiplied by 1000, and
        // cutting that off would lose a metre. Rounding to 323 tenths first and multiplying that
        // whole number by 100 is exact.
        QTest::newRow("32.3 km") << -32.3 << 0.3 << "32300,0,5,3,";
        QTest::newRow("-123.44 km") << -123.44 << 271.5 << "123400,0,5,2715,";
        // The double nearest to 4.35 lies just below it, so the length is 4.3 km and not 4.4. The
        // -0.04 beside it must come out as a bare 0.
        QTest::newRow("4.35 km") << 4.35 << -0.04 << "4300,0,5,0,";
        QTest::newRow("1.15 km") << 1.15 << 8.2 << "1100,0,5,82,";
        QTest::newRow("large") << -9999.95 << 359.95 << "10000000,0,5,3599,";  // 359.95 lies below
        // Both limits fit one bound of 9e16 tenths: times 100 for metres it gives 9e18, still
        // below the 64-bit maximum of about 9.22e18, and the angle is written in tenths as it is.
        // The length loses its sign, the angle keeps it.
        QTest::newRow("damaged, held at the limit") << 1e300 << -1e300 << "9000000000000000000,0,5,-90000000000000000,";
    }
    void routeFileExact()
    {
        QFETCH(double, s);
        QFETCH(double, am);
        QFETCH(QString, fields);
        nav::RouteReport r;
        // The track of -0.04 gives the leading 0.00 of the line, so the first field is checked for
        // a signed zero in every row as well.
        r.points = {Leg("A", s, -0.04, std::nullopt), Leg("B", std::nullopt, std::nullopt, std::nullopt)};
        r.points[0].am = am;
        const QByteArray line = NARouteFileBytes(r);
        // Only the start of the line is compared, as the rest does not vary with the row's
        // subject. The whole line is printed on failure.
        QVERIFY2(line.startsWith("0.00,0,0,0," + fields.toLatin1()), line.constData());
        QVERIFY(!line.contains("-0"));
    }

    // The route file is Windows-1251, or UTF-8 throughout when an ID has a
    // character the code page lacks; control characters become blanks.
    void routeFileEncoding_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QByteArray>("names");
        // In Windows-1251 Д is C4, Б is C1 and А is C0. The tab inside the second ID becomes the
        // one blank between C1 and C0.
        QTest::newRow("Cyrillic") << QStringLiteral("ДБ") << QStringLiteral("Б\tА") << QByteArray("\"\xC4\xC1-\xC1 \xC0\"");
        // One character outside the code page changes the encoding of the whole text, so the
        // Cyrillic first ID is expected in UTF-8 as well.
        QTest::newRow("beyond the code page") << QStringLiteral("ДБ") << QStringLiteral("X\u6771")
                                              << QStringLiteral("\"ДБ-X\u6771\"").toUtf8();
    }
    void routeFileEncoding()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QByteArray, names);
        nav::RouteReport r;
        r.points = {Leg(first, 1.0, 10.0, 20.0), Leg(second, std::nullopt, std::nullopt, std::nullopt)};
        // The numbers are the same for both rows, being plain ASCII in either encoding: 10.00 is
        // the track, 1000 the 1.0 km in metres, 200 the 20.0 degrees of ipu in tenths.
        QCOMPARE(NARouteFileBytes(r), "10.00,0,0,0,1000,0,5,0,0,200,0,0," + names + "\r\n");
    }

    // 70 points: all counted, 65 legs in the cell, 69 lines in the route file.
    void longRoutes()
    {
        const nav::RouteReport r = LongRoute(70);
        const QByteArray cell = *NACellBytes(Aircraft::Varnek, r);
        // The count stays at the full 70 although the legs stop at 65, so it cannot be used to
        // tell how many columns are filled.
        QCOMPARE(NumberAt(cell, 0, 0), 70.0);
        QCOMPARE(NumberAt(cell, 2, 65), 65.0);
        QCOMPARE(NumberAt(cell, 2, 66), 0.0);
        QCOMPARE(NumberAt(cell, 6, 65), 3.0);
        // Legs beyond the seventh carry no flag: row 7 ends the file.
        QCOMPARE(NumberAt(cell, 7, 7), 1.0);
        QCOMPARE(NARouteFileBytes(r).count("\r\n"), 69);
        QCOMPARE(NARouteFileBytes(LongRoute(2)).count("\r\n"), 1);
    }

    void emptyValues_data()
    {
        // The two bool columns say whether each aircraft still gets a cell when the named value is
        // empty.
        QTest::addColumn<QString>("empty");
        QTest::addColumn<bool>("varnek");
        QTest::addColumn<bool>("oskelo");
        QTest::newRow("fork") << "vilka" << false << false;
        QTest::newRow("length") << "s" << false << false;
        QTest::newRow("Zm") << "zm" << false << false;
        QTest::newRow("Sm") << "sm" << false << false;
        // The one value on which the aircraft differ: Varnek refuses the cell, Oskelo accepts it.
        QTest::newRow("UKm") << "ukm" << false << true;
        // The golden destination has no length to begin with, so this row also stands for the
        // unchanged route: a point that starts no leg needs none.
        QTest::newRow("length of the last point") << "last s" << true << true;
        QTest::newRow("track") << "ozmpuV" << true << true;
    }
    void emptyValues()
    {
        QFETCH(QString, empty);
        QFETCH(bool, varnek);
        QFETCH(bool, oskelo);
        // A new copy for every row, so a value cleared for one row is present again in the next.
        nav::RouteReport r = GoldenRoute();
        nav::RoutePointReport& p = r.points[0];
        if (empty == "vilka") r.vilka.reset();
        if (empty == "s") p.s.reset();
        if (empty == "zm") p.zm.reset();
        if (empty == "sm") p.sm.reset();
        if (empty == "ukm") p.ukm.reset();
        if (empty == "last s") r.points[3].s.reset();
        if (empty == "ozmpuV") p.ozmpuV.reset();
        QCOMPARE(NACellBytes(Aircraft::Varnek, r).has_value(), varnek);
        QCOMPARE(NACellBytes(Aircraft::Oskelo, r).has_value(), oskelo);
    }

    // The whole export on a simulator folder.
    void exportFiles()
    {
        ExchangeFixture f;
        RecordingMessages messages;
        const qint64 beacon = f.beacon("RSB", false, 34, 0.0);
        LegValues first;
        // Lengths are stored negative here and expected positive in the file: -123.44 becomes
        // 123400 metres.
        first.s = -123.44; first.ozmpuV = 87.3; first.ipu = 85.2; first.rsbn = beacon;
        first.sm = 12.34; first.zm = -3.25; first.ukm = 10.05; first.am = 271.5; first.dm = 56.75;
        LegValues second;
        second.s = -20.0; second.ozmpuV = 10.0;
        // Two legs for three points. The departure and destination given last are apart from the
        // point IDs: "../ULLI" goes into the file name, while the line of the last leg still reads
        // KL-ULLI.
        const qint64 route = f.route({f.punkt("UUEE", "Airport", "N55*58.40", "E037*24.90"),
                                      f.punkt("KL", "NDB", "N56*17.33", "E037*45.50"),
                                      f.punkt("ULLI", "Airport", "N59*48.02", "E030*15.75")},
                                     {first, second}, true, 2.0, 9449, "UUEE", "../ULLI");
        Settings settings = CurrentSettings();

        // Folders are made with their parents; cells are files of their own.
        ExportResult r = ExportNA(f.db, route, Aircraft::Varnek, 3, settings);
        QVERIFY(r.written);
        QCOMPARE(messages.texts(), QStringList());
        QCOMPARE(r.path, f.fsPath() + "Gauges/Varnek_cfg/nvu_dat_3.dat");
        QCOMPARE(ReadBytes(r.path).size(), kNACellSize);
        QVERIFY(ExportNA(f.db, route, Aircraft::Oskelo, 20, settings).written);
        QVERIFY(QFileInfo::exists(f.fsPath() + "Gauges/NVU_Calc_Dat/nvu_dat_20.dat"));

        // The file name made of airport IDs stays in its folder.
        r = ExportNA(f.db, route, Aircraft::Trumava, 1, settings);
        QVERIFY(r.written);
        // Each of the two dots and the slash becomes an underscore, hence three of them. Left as
        // they were, they would lead one folder up.
        QCOMPARE(r.path, f.fsPath() + "Aircraft/Trumava/Utils/RoutePlanner/Data/UUEE-___ULLI.dat");
        // The 5 after the channel is no beacon code: the second leg has no beacon and carries it
        // too. The angle 2715 and distance 568 appear twice, before and after the 852 of ipu.
        QCOMPARE(ReadBytes(r.path), QByteArray("87.30,0,0,0,123400,34,5,2715,568,852,2715,568,\"UUEE-KL\"\r\n"
                                               "10.00,0,0,0,20000,0,5,0,0,0,0,0,\"KL-ULLI\"\r\n"));

        // An existing cell of another case is replaced in place.
        settings.NADataPath_Varnek = "gauges\\VARNEK_CFG\\";
        // The folder was made by the first export as Varnek_cfg. The setting now spells it in
        // other letters and with backslashes, and the path returned must still use the names found
        // on disk.
        test::WriteBytes(f.fsPath() + "Gauges/Varnek_cfg/NVU_DAT_4.DAT", "old");
        r = ExportNA(f.db, route, Aircraft::Varnek, 4, settings);
        QVERIFY(r.written);
        QCOMPARE(r.path, f.fsPath() + "Gauges/Varnek_cfg/NVU_DAT_4.DAT");
        QCOMPARE(ReadBytes(r.path).size(), kNACellSize);
        // Two entries prove that no second nvu_dat_4.dat was made beside the old file. QDir sorts
        // by name without regard to case, which puts 3 before 4.
        QCOMPARE(QDir(f.fsPath() + "Gauges/Varnek_cfg").entryList(QDir::Files),
                 (QStringList{"nvu_dat_3.dat", "NVU_DAT_4.DAT"}));
    }

    void exportRefusals()
    {
        ExchangeFixture f;
        RecordingMessages messages;
        const Settings settings = CurrentSettings();
        const QString cell = f.fsPath() + "Gauges/Varnek_cfg/nvu_dat_1.dat";
        // Stands where the refused export would write, so the test can see that a refusal leaves
        // an earlier cell as it was.
        test::WriteBytes(cell, "older cell");

        LegValues noLength;
        noLength.ozmpuV = 1.0;
        const qint64 empty = f.route({f.punkt("A", "VOR", "N50*00.00", "E010*00.00"),
                                      f.punkt("B", "VOR", "N51*00.00", "E010*00.00")},
                                     {noLength});
        QVERIFY(!ExportNA(f.db, empty, Aircraft::Varnek, 1, settings).written);
        QCOMPARE(messages.errors(), QStringList{"Error of apropriation"});
        QCOMPARE(ReadBytes(cell), QByteArray("older cell"));

        // errors() is compared as a whole list, so the messages of the step before have to go
        // first.
        messages.clear();
        // The false marks the route as not calculated, and that alone must stop the export.
        const qint64 uncalculated = f.route({f.punkt("C", "VOR", "N50*00.00", "E010*00.00")}, {}, false);
        QVERIFY(!ExportNA(f.db, uncalculated, Aircraft::Trumava, 1, settings).written);
        QCOMPARE(messages.errors(), QStringList{"Route no calculate"});

        // A data folder that cannot be made: a file stands in its way.
        messages.clear();
        test::WriteBytes(f.fsPath() + "Gauges/NVU_Calc_Dat", "a file");
        QVERIFY(!ExportNA(f.db, f.plainRoute(3), Aircraft::Oskelo, 1, settings).written);
        QCOMPARE(messages.errors().size(), 1);
        // Only the beginning is fixed; what follows in the brackets is left open.
        QVERIFY(messages.errors()[0].startsWith("Error ["));

        // More than 66 points: 65 legs, and the user is told.
        messages.clear();
        const ExportResult r = ExportNA(f.db, f.plainRoute(70), Aircraft::Varnek, 2, settings);
        QVERIFY(r.written);
        // 70 points make 69 legs, and 69 - 65 = 4 are left out. The file counts as written all the
        // same.
        QCOMPARE(r.note, QString("The cell holds 65 legs. Legs of the route not written: 4"));
        // The route file has no such limit, so the same route gives no note.
        QCOMPARE(ExportNA(f.db, f.plainRoute(70), Aircraft::Trumava, 1, settings).note, QString());
    }

    // A damaged stored value is refused with its row named, never held at a
    // writer's limit or written as zero: FL 2^63-1 went out as
    // cruising_altitude=1000000000000000, a leg length 'x' as a line of zeros.
    void damagedValuesRefused_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("error");
        QTest::newRow("huge FL") << "UPDATE Routes SET FL = 9223372036854775807"
                                 << "Route {route}: the FL '9223372036854775807' cannot be read";
        // A number that can be read and fits an integer, yet is too high for the plan's altitude
        // in feet, gets the same refusal as an unreadable one.
        QTest::newRow("FL beyond the plan's feet") << "UPDATE Routes SET FL = 700000000"
                                                   << "Route {route}: the FL '700000000' cannot be read";
        // Numbers start at 1 and the IDs of plainRoute at P0, so point 2 is P1.
        QTest::newRow("leg length x") << "UPDATE Points SET S = 'x' WHERE Number = 2"
                                      << "Route point 2 (P1): the S 'x' cannot be read";
        QTest::newRow("huge leg length") << "UPDATE Points SET S = -1e300 WHERE Number = 2"
                                         << "Route point 2 (P1): the S '-1e+300' cannot be read";
        QTest::newRow("elevation inf") << "UPDATE Punkts SET H = 'inf' WHERE ID = 'P0'"
                                       << "Route point 1 (P0): the H 'inf' cannot be read";
        // With the Number itself damaged the point cannot be named by it, so the message falls
        // back on the row's Code.
        QTest::newRow("text Number") << "UPDATE Points SET Number = 'x' WHERE Number = 2"
                                     << "Route point (row {row}): the Number 'x' cannot be read";
    }
    void damagedValuesRefused()
    {
        QFETCH(QString, damage);
        QFETCH(QString, error);
        ExchangeFixture f;
        RecordingMessages messages;
        const qint64 route = f.plainRoute(3);
        // Has to be read before the damage is done: once the Number is 'x', no row with Number 2
        // is left to find.
        const qint64 second =
            db::Scalar(f.db, QStringLiteral("SELECT Code FROM Points WHERE Route = %1 AND Number = 2").arg(route)).toLongLong();
        db::Exec(f.db, damage);
        // The codes are known only at run time, so the table holds placeholders that are filled in
        // here.
        const QString reason =
            QString(error).replace("{route}", QString::number(route)).replace("{row}", QString::number(second));
        const QString plan = f.folder.path() + "plan.pln";
        QVERIFY(!ExportFlightPlan(f.db, route, plan).written);
        QVERIFY(!ExportNA(f.db, route, Aircraft::Trumava, 1, CurrentSettings()).written);
        // One message from each export, in the order of the calls. The first line names the query
        // that failed, the reason below it is the same for both.
        QCOMPARE(messages.errors(), (QStringList{"Error of query opening [Routes]\n" + reason,
                                                 "Error of query opening [QPrint]\n" + reason}));
        QVERIFY(!QFile::exists(plan));
    }
};

// Runs with a QCoreApplication, so no display is needed. The .moc include below is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestNavComputer)
#include "tst_navcomputer.moc"
