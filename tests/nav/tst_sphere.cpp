/*
 * Checks the spherical navigation functions: distance, true course, meridian convergence and
 * correction, and angle normalization. Coordinates go in as radians, turned from stored text or
 * from degrees, while courses and convergence come out in degrees. legs_data and
 * normalization_data fill tables whose rows QtTest feeds one at a time to legs and normalization;
 * the other tests build their own positions. No state is kept between tests, so they can run
 * singly and in any order.
 */
#include "nav/coords.h"
#include "nav/sphere.h"

#include <QtTest>

using namespace arvel::nav;

namespace {

Position P(const char* lat, const char* lon)
{
    return {StoredCoordToRadians(QString::fromLatin1(lat)), StoredCoordToRadians(QString::fromLatin1(lon))};
}

}  // namespace

class TestSphere : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Reference values to 4 decimals; each pair also checked in reverse.
    void legs_data()
    {
        QTest::addColumn<QString>("lat1");
        QTest::addColumn<QString>("lon1");
        QTest::addColumn<QString>("lat2");
        QTest::addColumn<QString>("lon2");
        // In kilometres, at 111.12 per degree of arc: the ten degrees of the "due north" row give
        // 1111.2.
        QTest::addColumn<double>("distance");
        QTest::addColumn<double>("course");
        // The course from the second point to the first.
        QTest::addColumn<double>("back");
        QTest::addColumn<double>("convergence");  // MeridianConvergence(second, first)

        // The back course less 180 differs from the course by the convergence: 277.6926 - 180 -
        // 82.3074 = 15.3852, which is 15.3853 before the courses are rounded. The sign is positive
        // because the second point lies east of the first.
        QTest::newRow("along 50N eastward") << "N50*00.00" << "E000*00.00" << "N50*00.00" << "E020*00.00"
                                            << 1424.2576 << 82.3074 << 277.6926 << 15.3853;
        // The second point lies to the west, so the convergence is negative: 132.1275 + 180 -
        // 318.1877 = -6.0602.
        QTest::newRow("Moscow to St Petersburg") << "N55*58.40" << "E037*24.90" << "N59*48.00" << "E030*16.00"
                                                 << 598.6458 << 318.1877 << 132.1275 << -6.0602;
        // On one meridian the course formula uses a substitute longitude difference,
        // so due north is 359.9995 (360.0 once rounded), not 0.
        QTest::newRow("due north") << "N50*00.00" << "E030*00.00" << "N60*00.00" << "E030*00.00" << 1111.2
                                   << 359.9995 << 180.0006 << -0.0011;
        // The first row mirrored in the equator: the course becomes 180 - 82.3074 = 97.6926, but
        // the convergence stays positive, as its sign follows the longitudes and not the
        // hemisphere.
        QTest::newRow("southern hemisphere eastward") << "S50*00.00" << "E000*00.00" << "S50*00.00" << "E020*00.00"
                                                      << 1424.2576 << 97.6926 << 262.3074 << 15.3853;
        // Regression: signed longitudes put W179 west of E179 and reversed the
        // course of every leg across the 180th meridian.
        QTest::newRow("across the antimeridian eastward") << "N60*00.00" << "E179*00.00" << "N60*00.00" << "W179*00.00"
                                                          << 111.1158 << 89.1340 << 270.8660 << 1.7321;
        QTest::newRow("across the antimeridian, south") << "S60*00.00" << "E179*00.00" << "S60*00.00" << "W179*00.00"
                                                        << 111.1158 << 90.8660 << 269.1340 << 1.7321;
        // Half the globe apart there is no short way round: the signed longitudes decide.
        QTest::newRow("exactly 180 apart") << "N60*00.00" << "W090*00.00" << "N50*00.00" << "E090*00.00"
                                           << 7778.4 << 0.0 << 360.0 << 180.0;
    }
    void legs()
    {
        QFETCH(QString, lat1);
        QFETCH(QString, lon1);
        QFETCH(QString, lat2);
        QFETCH(QString, lon2);
        QFETCH(double, distance);
        QFETCH(double, course);
        QFETCH(double, back);
        QFETCH(double, convergence);
        const Position a{StoredCoordToRadians(lat1), StoredCoordToRadians(lon1)};
        const Position b{StoredCoordToRadians(lat2), StoredCoordToRadians(lon2)};
        // Half a unit of the fourth decimal, the precision of the reference values.
        constexpr double tol = 0.00005;
        QVERIFY2(std::fabs(GreatCircleDistance(a, b) - distance) < tol, qPrintable(QString::number(GreatCircleDistance(a, b), 'f', 6)));
        QCOMPARE(GreatCircleDistance(b, a), GreatCircleDistance(a, b));
        QVERIFY2(std::fabs(TrueCourse(a, b) - course) < tol, qPrintable(QString::number(TrueCourse(a, b), 'f', 6)));
        QVERIFY2(std::fabs(TrueCourse(b, a) - back) < tol, qPrintable(QString::number(TrueCourse(b, a), 'f', 6)));
        // The arguments are swapped against the courses: the second point comes first, as the
        // column is defined.
        QVERIFY2(std::fabs(MeridianConvergence(b, a) - convergence) < tol,
                 qPrintable(QString::number(MeridianConvergence(b, a), 'f', 6)));
    }

    // Courses and convergence depend on the longitude difference only: a leg
    // across the 180th meridian must match the same leg turned half a globe
    // away from it.
    void crossingLegsMatchTheSameLegTurnedAway()
    {
        // The fixed seed gives the same 2000 legs in each run, so a failure can be repeated.
        QRandomGenerator random(20261215);
        for (int i = 0; i < 2000; ++i) {
            // Staying within 70 degrees of the equator keeps the legs away from the poles, where
            // courses change too fast for a tight tolerance.
            const double lat1 = random.bounded(140.0) - 70.0;
            const double lat2 = random.bounded(140.0) - 70.0;
            const double lon1 = 170.0 + random.bounded(10.0);   // east of 170E
            const double lon2 = -180.0 + random.bounded(10.0);  // west of 170W
            const Position a{lat1 * kDegToRad, lon1 * kDegToRad};
            const Position b{lat2 * kDegToRad, lon2 * kDegToRad};
            // Both points turn by 180 degrees: E175 to W175 becomes W005 to E005. The leg is still
            // 10 degrees eastward, but the signed longitudes now differ by 10 and not by -350.
            const Position a0{lat1 * kDegToRad, (lon1 - 180.0) * kDegToRad};
            const Position b0{lat2 * kDegToRad, (lon2 + 180.0) * kDegToRad};
            QVERIFY(std::fabs(TrueCourse(a, b) - TrueCourse(a0, b0)) < 1e-6);
            QVERIFY(std::fabs(TrueCourse(b, a) - TrueCourse(b0, a0)) < 1e-6);
            QVERIFY(std::fabs(MeridianConvergence(b, a) - MeridianConvergence(b0, a0)) < 1e-6);
            QVERIFY(std::fabs(MeridianConvergence(a, b) - MeridianConvergence(a0, b0)) < 1e-6);
        }
    }

    void convergenceOnOneMeridianIsNegativeBothWays()
    {
        const Position south = P("N50*00.00", "E030*00.00");
        const Position north = P("N60*00.00", "E030*00.00");
        QVERIFY(std::fabs(MeridianConvergence(south, north) + 0.0011) < 0.00005);
        QVERIFY(std::fabs(MeridianConvergence(north, south) + 0.0011) < 0.00005);
        // 359.9995 rounds up to 360.0 and must not wrap to 0.
        QCOMPARE(RoundTenth(TrueCourse(south, north)), 360.0);
    }

    void westPointConvergenceIsNegative()
    {
        const Position west = P("N50*00.00", "E000*00.00");
        const Position east = P("N50*00.00", "E020*00.00");
        QVERIFY(std::fabs(MeridianConvergence(west, east) + 15.3853) < 0.00005);
        // The difference of the last two arguments comes off the convergence: 15.3853 - (10 - 8) =
        // 13.3853.
        QVERIFY(std::fabs(MeridianCorrection(east, west, 10.0, 8.0) - (15.3853 - 2.0)) < 0.00005);
    }

    void degeneratePositions()
    {
        const Position p = P("N57*20.00", "E061*55.00");
        // QCOMPARE allows doubles a relative error only, so against 0.0 the result has to be
        // exactly zero.
        QCOMPARE(TrueCourse(p, p), 0.0);
        QCOMPARE(MeridianConvergence(p, p), 0.0);
        QCOMPARE(GreatCircleDistance(p, p), 0.0);
        // Both on the equator: the cotangent is 0 and the course is a right angle.
        const Position e1 = P("N00*00.00", "E010*00.00");
        const Position e2 = P("N00*00.00", "E020*00.00");
        QCOMPARE(TrueCourse(e1, e2), 90.0);
        QCOMPARE(TrueCourse(e2, e1), 270.0);
        // Antipodes: the clamped cosine gives half the circumference.
        const Position n = P("N90*00.00", "E000*00.00");
        const Position s = P("S90*00.00", "E000*00.00");
        // A NaN would fail here too, since it compares false with any limit.
        QVERIFY(std::fabs(GreatCircleDistance(n, s) - 180 * kKmPerDegree) < 1e-6);
    }

    void normalization_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("once");
        QTest::addColumn<double>("repeated");
        QTest::newRow("370") << 370.0 << 10.0 << 10.0;
        QTest::newRow("-10") << -10.0 << 350.0 << 350.0;
        // Tells the two functions apart: one turn off 725 leaves 365, and only the repeated form
        // goes on to 5.
        QTest::newRow("725") << 725.0 << 365.0 << 5.0;
        // Both ends of the range stand: 360 is not folded to 0, nor 0 raised to 360.
        QTest::newRow("360 stays") << 360.0 << 360.0 << 360.0;
        QTest::newRow("0 stays") << 0.0 << 0.0 << 0.0;
        QTest::newRow("-370") << -370.0 << -10.0 << 350.0;
    }
    void normalization()
    {
        QFETCH(double, x);
        QFETCH(double, once);
        QFETCH(double, repeated);
        QCOMPARE(NormalizeAngleOnce(x), once);
        QCOMPARE(NormalizeAngle(x), repeated);
    }
};

QTEST_GUILESS_MAIN(TestSphere)
#include "tst_sphere.moc"
