// The runway beacon correction: the values of one runway against its
// airport's beacon, the readiness rule and the update both windows apply.

#include "db/database.h"
#include "db/sql.h"
#include "nav/coords.h"
#include "nav/runwaycorrection.h"
#include "tests/support/airportrows.h"
#include "tests/support/testsupport.h"

#include <QtTest>

using namespace arvel;
using namespace arvel::nav;
using test::AirportRows;
using test::RecordingMessages;

namespace {

// Turns a coordinate pair written as the database stores it into a Position. The result is
// dereferenced without a check, so both texts must be readable; unreadable coordinates are tried
// through database rows in update() instead.
Position P(const QString& lat, const QString& lon)
{
    return *ReadStoredPosition(lat, lon);
}

// Gives a test its own database and message recorder. Members are built before the constructor
// body runs, so the recorder already exists when the database is opened. Tests that use
// AirportRows must create this first, because its calls name no database and work on the one
// opened here.
struct Fixture
{
    test::TempProgramFolder folder;
    RecordingMessages messages;
    Fixture() { folder.openDatabase(); }
};

}  // namespace

// The first tests call ComputeRunwayCorrection with plain values and need no database. The later
// ones go through stored rows, each with a Fixture of its own, so no test depends on rows left by
// another.
class TestRunwayCorrection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The worked example: every intermediate value and the stored ones.
    void workedExample()
    {
        const Position threshold = P("N55*58.40", "E037*24.90");
        const Position beacon = P("N56*00.00", "E037*30.00");
        // The tolerance is half a unit of the fourth decimal, so these two checks pin the
        // unrounded inputs of the values below.
        QVERIFY(std::abs(GreatCircleDistance(beacon, threshold) - 6.0577) < 5e-5);
        QVERIFY(std::abs(TrueCourse(threshold, beacon) - 60.6794) < 5e-5);
        // The course is 250 + 10 = 260, and the beacon's angle turns the frame to 260 + 9 = 269.
        // The bearing to the beacon relative to it is 60.6794 - 269 = -208.3206 degrees. Then
        // 6.0577 * cos gives -5.333 and 6.0577 * sin gives 2.874, expected as -5.3 and 2.9: the
        // beacon is behind the threshold and to the right.
        const RunwayCorrection c = ComputeRunwayCorrection(threshold, 250.0, 10.0, beacon, 9.0);
        QCOMPARE(c.izpu, 260.0);
        QCOMPARE(c.sm, -5.3);
        QCOMPARE(c.zm, 2.9);
    }

    void trueCourse_data()
    {
        QTest::addColumn<double>("tmCourse");
        QTest::addColumn<double>("tms");
        QTest::addColumn<double>("izpu");
        // The sum is brought back into range only when it leaves 0..360: 365 becomes 5 and -5
        // becomes 355. Both ends are kept as they come, so a course of north can be 0 or 360
        // depending on the inputs.
        QTest::newRow("355 + 10") << 355.0 << 10.0 << 5.0;
        QTest::newRow("5 - 10") << 5.0 << -10.0 << 355.0;
        QTest::newRow("350 + 10 stays 360") << 350.0 << 10.0 << 360.0;
        QTest::newRow("0 + 0") << 0.0 << 0.0 << 0.0;
    }
    void trueCourse()
    {
        QFETCH(double, tmCourse);
        QFETCH(double, tms);
        QFETCH(double, izpu);
        const Position t = P("N55*58.40", "E037*24.90");
        QCOMPARE(ComputeRunwayCorrection(t, tmCourse, tms, P("N56*00.00", "E037*30.00"), 0).izpu, izpu);
    }

    // The beacon straight ahead on the runway's course, straight behind, and
    // abeam on either side; its angle turns the frame the other way.
    void beaconFrame_data()
    {
        QTest::addColumn<double>("trueCourse");
        QTest::addColumn<double>("angle");
        QTest::addColumn<double>("sm");
        QTest::addColumn<double>("zm");
        // The beacon lies 1' (1.852 km) due east of the threshold on the equator.
        QTest::newRow("course east: ahead") << 90.0 << 0.0 << 1.9 << 0.0;
        QTest::newRow("course west: behind") << 270.0 << 0.0 << -1.9 << 0.0;
        QTest::newRow("course north: right") << 0.0 << 0.0 << 0.0 << 1.9;
        QTest::newRow("course south: left") << 180.0 << 0.0 << 0.0 << -1.9;
        // The angle is added to the course: 0 + 90 gives the same frame as the first row, so the
        // results match.
        QTest::newRow("angle 90 with course north: ahead") << 0.0 << 90.0 << 1.9 << 0.0;
    }
    void beaconFrame()
    {
        QFETCH(double, trueCourse);
        QFETCH(double, angle);
        QFETCH(double, sm);
        QFETCH(double, zm);
        // With a declination of 0 the course passes through unchanged, leaving only the frame's
        // rotation under test.
        const RunwayCorrection c =
            ComputeRunwayCorrection(P("N00*00.00", "E010*00.00"), trueCourse, 0, P("N00*00.00", "E010*01.00"), angle);
        // QCOMPARE on doubles is relative, so an expected 0 is met only by an exact zero. The
        // abeam and straight-ahead rows therefore also show that a residue of about 1e-16 from
        // sine or cosine is rounded away.
        QCOMPARE(c.sm, sm);
        QCOMPARE(c.zm, zm);
    }

    // UpdateRunwayCorrection on one runway of a database, per state of the
    // runway and its airport's beacon.
    void update_data()
    {
        QTest::addColumn<QString>("state");
        // Holds the expected course, Sm and Zm of the row, and implies the outcome too: a "Failed:
        // " prefix means Failed, a leading Null means Cleared, anything else Calculated.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("errors");
        QTest::newRow("ready") << "ready" << "260 -5.3 2.9" << QStringList{};
        QTest::newRow("no threshold (FT false)") << "no ft" << "Null Null Null" << QStringList{};
        QTest::newRow("no declination") << "no tms" << "Null Null Null" << QStringList{};
        QTest::newRow("no course") << "no course" << "Null Null Null" << QStringList{};
        // The table is renamed as well, so an attempt to read it would record an error. The empty
        // error list shows that an airport without a beacon is settled before RSBN is queried.
        QTest::newRow("airport without beacon, table unreadable too")
            << "no beacon" << "Null Null Null" << QStringList{};
        QTest::newRow("beacon row gone") << "beacon gone" << "Null Null Null" << QStringList{};
        // A failed query is reported, unlike a missing row, yet the outcome is still Cleared and
        // not Failed.
        QTest::newRow("beacon table unreadable")
            << "beacon table" << "Null Null Null" << QStringList{"Error of query opening [RSBN]"};
        // Without the 9 degrees the relative bearing is 60.6794 - 260 = -199.3206, which gives
        // -5.717 and 2.004, so -5.7 and 2.
        QTest::newRow("Null angle counts as 0") << "null angle" << "260 -5.7 2" << QStringList{};
        // A failed correction must not leave the values of the runway's
        // previous threshold or beacon for the flight log to print.
        QTest::newRow("unreadable threshold")
            << "bad threshold" << "Failed: Null Null Null" << QStringList{"Error of calculating: Sm, Zm"};
        QTest::newRow("unreadable beacon angle")
            << "bad angle" << "Failed: Null Null Null" << QStringList{"Error of calculating: Sm, Zm"};
    }
    void update()
    {
        QFETCH(QString, state);
        QFETCH(QString, stored);
        QFETCH(QStringList, errors);
        Fixture f;
        const QVariant angle = state == "null angle" ? QVariant() : (state == "bad angle" ? QVariant("9x") : QVariant(9.0));
        const qint64 beacon = AirportRows::beacon("N56*00.00", "E037*30.00", angle);
        const qint64 ap = AirportRows::airport("UUEE", "N55*58.40", "E037*24.90",
                                               state == "no beacon" ? QVariant() : QVariant(beacon));
        const qint64 rw = AirportRows::runway(ap, "25", state == "no course" ? QVariant() : QVariant(250.0),
                                              state == "bad threshold" ? "N5X*58.40" : "N55*58.40", "E037*24.90",
                                              state == "no tms" ? QVariant() : QVariant(10.0));
        // Starts from non-Null values, so that a Null expected below proves the row was really
        // cleared and not just never written.
        db::Exec(AirportRows::db(), QStringLiteral("UPDATE Runways SET IZPU_P = 1, Sm_P = 2, Zm_P = 3"));
        if (state == "no ft")
            db::Exec(AirportRows::db(), QStringLiteral("UPDATE Runways SET FT = FALSE"));
        if (state == "beacon gone")
            db::Exec(AirportRows::db(), QStringLiteral("DELETE FROM RSBN"));
        if (state == "beacon table" || state == "no beacon")
            db::Exec(AirportRows::db(), QStringLiteral("ALTER TABLE RSBN RENAME TO Gone"));

        const RunwayCorrectionOutcome outcome = UpdateRunwayCorrection(nullptr, rw);
        QCOMPARE(f.messages.errors(), errors);
        const bool failed = stored.startsWith("Failed: ");
        // Drops the 8 characters of "Failed: " to leave the row's text.
        QCOMPARE(AirportRows::correction(rw), failed ? stored.mid(8) : stored);
        const RunwayCorrectionOutcome expected = failed ? RunwayCorrectionOutcome::Failed
            : stored.startsWith("Null")                 ? RunwayCorrectionOutcome::Cleared
                                                        : RunwayCorrectionOutcome::Calculated;
        QCOMPARE(int(outcome), int(expected));
    }

    // A beacon that vanished after the readiness test: false, no message of
    // its own, the row untouched.
    void calculateWithMissingBeacon()
    {
        Fixture f;
        const qint64 ap = AirportRows::airport("UUEE");
        const qint64 rw = AirportRows::runway(ap, "25", 250.0, "N55*58.40", "E037*24.90", 10.0);
        // Calls the calculation directly with a beacon code that no row has, bypassing the
        // readiness test that UpdateRunwayCorrection applies.
        QVERIFY(!CalculateRunwayCorrection(nullptr, rw, 12345));
        QVERIFY(f.messages.messages.isEmpty());
        QCOMPARE(AirportRows::correction(rw), QString("Null Null Null"));
    }

    // Every runway of the airport, in order; one runway of another airport
    // keeps its values.
    void wholeAirport()
    {
        Fixture f;
        const qint64 beacon = AirportRows::beacon("N56*00.00", "E037*30.00", 9.0);
        const qint64 ap = AirportRows::airport("UUEE", "N55*58.40", "E037*24.90", beacon);
        // Shares the first airport's beacon, so the update has to pick runways by airport and not
        // by beacon.
        const qint64 other = AirportRows::airport("UUWW", "N55*35.50", "E037*16.00", beacon);
        const qint64 ready = AirportRows::runway(ap, "25", 250.0, "N55*58.40", "E037*24.90", 10.0);
        const qint64 bare = AirportRows::runway(ap, "07", 70.0);
        const qint64 elsewhere = AirportRows::runway(other, "01", 10.0);
        db::Exec(AirportRows::db(), QStringLiteral("UPDATE Runways SET IZPU_P = 1, Sm_P = 2, Zm_P = 3"));
        // The count covers calculated runways only: the one with just a course is cleared and does
        // not add to it.
        QCOMPARE(UpdateAirportRunwayCorrections(nullptr, ap), 1);
        QCOMPARE(AirportRows::correction(ready), QString("260 -5.3 2.9"));
        QCOMPARE(AirportRows::correction(bare), QString("Null Null Null"));
        QCOMPARE(AirportRows::correction(elsewhere), QString("1 2 3"));
        QVERIFY(f.messages.messages.isEmpty());
    }

    // A row that cannot be written throws to the caller, which holds the
    // transaction and rolls back.
    void writeFailureThrows()
    {
        Fixture f;
        const qint64 ap = AirportRows::airport("UUEE");
        // Has a course but no threshold, so this runway would only be cleared; that is an UPDATE
        // too and fires the trigger.
        const qint64 rw = AirportRows::runway(ap, "07", 70.0);
        db::Exec(AirportRows::db(),
                 "CREATE TRIGGER NoRunwayUpdate BEFORE UPDATE ON Runways BEGIN SELECT RAISE(ABORT, 'locked'); END");
        QVERIFY_THROWS_EXCEPTION(db::SqlError, UpdateRunwayCorrection(nullptr, rw));
    }
};

QTEST_GUILESS_MAIN(TestRunwayCorrection)
#include "tst_runwaycorrection.moc"
