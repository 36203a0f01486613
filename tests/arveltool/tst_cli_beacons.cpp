// arvel-tool beacons-in-range: the beacon search of the route editor and the
// airport window, run on a program folder from the command line and checked
// against a computation of its own.

#include "db/database.h"
#include "db/sql.h"
#include "tests/support/independentsphere.h"
#include "tests/support/testsupport.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>

using namespace arvel;
using test::RunTool;
using test::ToolRun;
using test::Coordinate;
using test::Distance;

namespace {

// Inserts one beacon over the open connection and returns its row id, which the tests compare with
// the code the tool prints. FVOR is TRUE for every row. An invalid QVariant as range is stored as
// NULL.
qint64 AddBeacon(const QString& lat, const QString& lon, const QVariant& range, const QString& id = "B")
{
    db::Query q(db::Connection(), "INSERT INTO RSBN (ID, LAT, LON, FVOR, Range) VALUES (?, ?, ?, TRUE, ?)");
    // An absent range is bound as a null of type double, so the column receives SQL NULL and not a
    // zero.
    q.bind(id).bind(lat).bind(lon).bind(range.isValid() ? range : QVariant(QMetaType(QMetaType::Double))).exec();
    return q.lastInsertId();
}

// A program folder with a database of its own, closed for the tool to open.
struct Folder
{
    test::TempProgramFolder folder;
    Folder() { folder.openDatabase(); }
    // Closes the test's connection before the tool starts, so every beacon has to be added before
    // the first run. A test may call it again, as edges() does, and then the connection is already
    // closed.
    ToolRun run(const QString& lat, const QString& lon, const QString& locale = QStringLiteral("C.UTF-8"))
    {
        db::CloseConnection();
        return RunTool({"--dir", folder.path(), "beacons-in-range", lat, lon}, locale);
    }
};

}  // namespace

class TestCliBeacons : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Random beacon sets: the tool lists exactly the beacons whose range
    // covers the position, each with its distance in tenths, nearest first
    // and a tie by Code.
    void matchesAnIndependentComputation_data()
    {
        QTest::addColumn<quint32>("seed");
        for (quint32 seed : {1u, 2u, 3u, 4u, 5u})
            QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
    }
    void matchesAnIndependentComputation()
    {
        QFETCH(quint32, seed);
        // The row's seed fixes the whole sequence of draws, so a failing row can be repeated.
        // Adding or reordering a draw below changes every later value.
        QRandomGenerator random(seed);
        Folder f;
        // The position is drawn from a smaller area than the beacons (45 to 60 by 25 to 45,
        // against 40 to 65 by 15 to 55), so beacons can lie on each side of it.
        const QString lat = Coordinate(random, true, 45, 60);
        const QString lon = Coordinate(random, false, 25, 45);
        struct Expected { qint64 code; double d; };
        QList<Expected> expected;
        // All 300 rows go in under one transaction. It has to be committed before run() closes the
        // connection.
        db::Transaction t(db::Connection());
        for (int i = 0; i < 300; ++i) {
            const QString blat = Coordinate(random, true, 40, 65);
            const QString blon = Coordinate(random, false, 15, 55);
            // The distance is computed from the same coordinate texts that are stored, so rounding
            // in the text affects both sides alike.
            const double d = Distance(lat, lon, blat, blon);
            // Ranges run from 50.0 to 999.9 in steps of a tenth.
            double range = random.bounded(50, 1000) + random.bounded(10) / 10.0;
            // Clear of the limit, where the two computations' last digits decide.
            if (std::abs(range - d) < 1e-3)
                range += 1;
            const qint64 code = AddBeacon(blat, blon, range);
            if (d <= range)
                expected << Expected{code, d};
        }
        t.commit();

        const ToolRun r = f.run(lat, lon);
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
        // The count is what catches a beacon left out, because the loop below only sees beacons
        // that were printed. The check after it keeps an empty result from passing as a match.
        QCOMPARE(lines.size(), expected.size());
        QVERIFY(!expected.isEmpty());
        QHash<qint64, double> distances;
        for (const Expected& e : expected)
            distances.insert(e.code, e.d);
        // Below any distance, so the first line passes the order check even when it reads 0.0.
        double lastL = -1;
        qint64 lastCode = 0;
        for (const QString& line : lines) {
            const QStringList parts = line.split(u' ');
            QCOMPARE(parts.size(), 2);
            const qint64 code = parts[0].toLongLong();
            const double l = parts[1].toDouble();
            QVERIFY2(distances.contains(code), qPrintable(line));
            // Exactly one digit must follow the point: "12.0" passes, "12" and "12.00" do not.
            QVERIFY(parts[1].contains(u'.') && parts[1].section(u'.', 1).size() == 1);
            // Rounding to tenths moves a value by at most 0.05, and the extra 1e-6 absorbs the
            // difference between the two computations.
            QVERIFY2(std::abs(l - distances[code]) <= 0.05 + 1e-6, qPrintable(line));
            // Order is judged on the printed tenths. Beacons at 100.01 and 100.04 both print as
            // 100.0, so the lower code must come first even if it is the farther one. Two equal
            // texts parse to the same double, which makes the exact comparison sound.
            QVERIFY2(l > lastL || (l == lastL && code > lastCode), qPrintable(line));
            lastL = l;
            lastCode = code;
        }
    }

    // 0.01' due north is 18.52 m: 8097 of them are 149.956 km, 8102 are 150.049 km.
    void edges_data()
    {
        QTest::addColumn<QString>("beaconLat");
        QTest::addColumn<QVariant>("range");
        QTest::addColumn<QString>("listed");
        QTest::newRow("149.96 km in range 150") << "N56*20.97" << QVariant(150.0) << "150.0";
        // 150.049 km would also round to 150.0, so this row fails if the range is compared with
        // the rounded distance.
        QTest::newRow("150.05 km out of range 150") << "N56*21.02" << QVariant(150.0) << "";
        // A null range acts as a range of zero: only a beacon exactly at the position is listed.
        QTest::newRow("Null range at the position") << "N55*00.00" << QVariant() << "0.0";
        // 0.0185 km would print as 0.0, yet it is more than zero and so out of range.
        QTest::newRow("Null range 18.5 m away") << "N55*00.01" << QVariant() << "";
    }
    void edges()
    {
        QFETCH(QString, beaconLat);
        QFETCH(QVariant, range);
        QFETCH(QString, listed);
        Folder f;
        const qint64 code = AddBeacon(beaconLat, "E037*00.00", range);
        // A decimal comma in the locale changes nothing in the output.
        for (const QString& locale : {QStringLiteral("C.UTF-8"), QStringLiteral("de_DE.UTF-8")}) {
            const ToolRun r = f.run("N55*00.00", "E037*00.00", locale);
            QCOMPARE(r.exitCode, 0);
            // Finding nothing is still a success: the exit code stays 0, stdout is empty and the
            // notice goes to stderr.
            if (listed.isEmpty()) {
                QCOMPARE(r.out, QString());
                QCOMPARE(r.err, QString("VORDME/RSBN is not found within range\n"));
            } else {
                QCOMPARE(r.err, QString());
                QCOMPARE(r.out, QStringLiteral("%1 %2\n").arg(code).arg(listed));
            }
        }
    }

    void unreadableBeaconIsNamedAndSkipped()
    {
        Folder f;
        const qint64 good = AddBeacon("N55*10.00", "E037*00.00", 100.0, "GOOD");
        // The X among the longitude's digits is the only difference from the good beacon apart
        // from the ID, so a bad row must cost neither the other result nor the exit code.
        AddBeacon("N55*10.00", "E0X7*00.00", 100.0, "BAD");
        const ToolRun r = f.run("N55*00.00", "E037*00.00");
        QCOMPARE(r.exitCode, 0);
        // Ten minutes of latitude are 18.52 km, printed as 18.5.
        QCOMPARE(r.out, QStringLiteral("%1 18.5\n").arg(good));
        QCOMPARE(r.err, QString("warning: Beacon BAD (N55*10.00 E0X7*00.00): the coordinates cannot be read\n"));
    }

    void failures_data()
    {
        // The second column holds SQL to run on the prepared database, an empty text for no
        // change, or the marker "no database", which failures() compares and never executes.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("sabotage");
        QTest::addColumn<QString>("error");
        QTest::newRow("bad latitude") << QStringList{"N95*00.00", "E037*00.00"} << "" << "bad latitude 'N95*00.00'";
        QTest::newRow("bad longitude") << QStringList{"N55*00.00", "037*00.00"} << "" << "bad longitude '037*00.00'";
        QTest::newRow("one coordinate") << QStringList{"N55*00.00"} << "" << "beacons-in-range takes LAT LON";
        // The database still opens here; only the query on the renamed table fails.
        QTest::newRow("no beacons table") << QStringList{"N55*00.00", "E037*00.00"}
                                          << "ALTER TABLE RSBN RENAME TO Gone" << "Error of query opening [RSBN]";
        QTest::newRow("no database") << QStringList{"N55*00.00", "E037*00.00"} << "no database"
                                     << "cannot open the database";
    }
    void failures()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, sabotage);
        QFETCH(QString, error);
        test::TempProgramFolder folder;
        if (sabotage != "no database") {
            folder.openDatabase();
            // A beacon at the position itself would be listed by a successful run, so the empty
            // stdout below means that the run really stopped.
            AddBeacon("N55*00.00", "E037*00.00", 100.0);
            if (!sabotage.isEmpty())
                db::Exec(db::Connection(), sabotage);
            db::CloseConnection();
        }
        const ToolRun r = RunTool(QStringList{"--dir", folder.path(), "beacons-in-range"} + args);
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.out, QString());
        QVERIFY2(r.err.startsWith("error: " + error), qPrintable(r.err));
    }
};

QTEST_GUILESS_MAIN(TestCliBeacons)
#include "tst_cli_beacons.moc"
