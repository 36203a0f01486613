/*
 * Checks that the azimuthal map projection agrees with the navigation functions for distance and
 * course, that drawn legs follow the great circle, and that fitting and clipping respect their
 * rectangles. Positions are written in degrees and pass through Deg() into radians. Plane
 * coordinates are kilometres east and north of the centre, while screen coordinates are pixels
 * with y growing downwards. The table-driven tests build a new projection for each row, so no
 * state passes from one row to the next.
 */
#include "geo/projection.h"
#include "nav/sphere.h"

#include <QtTest>

#include <cmath>
#include <numbers>

using namespace arvel;
using geo::AzimuthalProjection;
using geo::kEarthRadiusKm;

namespace {

constexpr double kRad = std::numbers::pi / 180;
// Distances from the centre are true to scale, so a point 90 degrees of arc away is expected at
// kQuarter and the antipode at 2 * kQuarter, the rim of the map.
const double kQuarter = kEarthRadiusKm * std::numbers::pi / 2;  // 90 degrees of arc, km

nav::Position Deg(double lat, double lon) { return {lat * kRad, lon * kRad}; }

// Projects p onto each segment and keeps the smallest distance. With fewer than two points the
// loop does not run and 1e300 comes back, which fails any pixel limit.
double DistanceToPolyline(QPointF p, const std::vector<QPointF>& line)
{
    double best = 1e300;
    for (size_t k = 0; k + 1 < line.size(); ++k) {
        const QPointF a = line[k], d = line[k + 1] - a;
        const double len2 = QPointF::dotProduct(d, d);
        // Clamping t keeps the nearest point within the segment: for p (5, 3) and the segment (0,
        // 0) to (4, 0), t is 20 / 16, clamped to 1, so the distance is taken to the end (4, 0). A
        // segment of zero length uses its start and avoids dividing by zero.
        const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(p - a, d) / len2, 0.0, 1.0) : 0;
        const QPointF q = a + t * d;
        best = std::min(best, std::hypot(q.x() - p.x(), q.y() - p.y()));
    }
    return best;
}

}  // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot it
// is named after, which then runs once per row.
class TestProjection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void forwardAndInverse_data();
    void forwardAndInverse();
    void beyondTheRim();
    void densifiedLegsLieOnTheGreatCircle_data();
    void densifiedLegsLieOnTheGreatCircle();
    void fitFrame_data();
    void fitFrame();
    void clipRing();
};

void TestProjection::forwardAndInverse_data()
{
    QTest::addColumn<double>("centreLat");
    QTest::addColumn<double>("centreLon");
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");
    QTest::addColumn<double>("x");  // km east
    QTest::addColumn<double>("y");  // km north
    QTest::newRow("centre") << 55.97 << 37.41 << 55.97 << 37.41 << 0.0 << 0.0;
    QTest::newRow("equator east") << 0.0 << 0.0 << 0.0 << 90.0 << kQuarter << 0.0;
    QTest::newRow("equator west") << 0.0 << 0.0 << 0.0 << -90.0 << -kQuarter << 0.0;
    QTest::newRow("north pole from equator") << 0.0 << 0.0 << 90.0 << 0.0 << 0.0 << kQuarter;
    QTest::newRow("south pole from equator") << 0.0 << 123.0 << -90.0 << 0.0 << 0.0 << -kQuarter;
    QTest::newRow("pole centre, Greenwich below") << 90.0 << 0.0 << 0.0 << 0.0 << 0.0 << -kQuarter;
    QTest::newRow("pole centre, 90E right") << 90.0 << 0.0 << 0.0 << 90.0 << kQuarter << 0.0;
    QTest::newRow("south pole centre, 90E right") << -90.0 << 0.0 << 0.0 << 90.0 << kQuarter << 0.0;
    QTest::newRow("antimeridian east of centre") << 0.0 << 180.0 << 0.0 << -170.0 << kQuarter / 9 << 0.0;
    QTest::newRow("antimeridian west of centre") << 0.0 << -180.0 << 0.0 << 170.0 << -kQuarter / 9 << 0.0;
    // The great circle between two places on one northern parallel bulges towards the pole, so the
    // direction starts slightly north of east and y is a small positive number, not zero.
    QTest::newRow("across 180 at 60N: 179W is east") << 60.0 << 180.0 << 60.0 << -179.0 << 55.5579 << 0.4199;
    QTest::newRow("near the rim") << 0.0 << 0.0 << 0.0 << 179.0 << kQuarter * 179 / 90 << 0.0;
    // Every direction from the centre leads to the antipode, so its place on the rim is a matter
    // of convention: straight below the centre.
    QTest::newRow("antipode on the rim") << 0.0 << 0.0 << 0.0 << 180.0 << 0.0 << -2 * kQuarter;
}

void TestProjection::forwardAndInverse()
{
    QFETCH(double, centreLat);
    QFETCH(double, centreLon);
    QFETCH(double, lat);
    QFETCH(double, lon);
    QFETCH(double, x);
    QFETCH(double, y);
    const AzimuthalProjection proj(Deg(centreLat, centreLon), 1.0, QSizeF(800, 600));
    const QPointF km = proj.toPlane(Deg(lat, lon));
    QVERIFY2(std::abs(km.x() - x) < 1e-3 && std::abs(km.y() - y) < 1e-3,
             qPrintable(QStringLiteral("(%1, %2)").arg(km.x(), 0, 'f', 4).arg(km.y(), 0, 'f', 4)));
    // The distance from the centre is the navigation distance.
    QVERIFY(std::abs(std::hypot(km.x(), km.y()) - nav::GreatCircleDistance(Deg(centreLat, centreLon), Deg(lat, lon))) < 1e-3);
    // Its direction is the navigation true course from the centre.
    const double d = std::hypot(km.x(), km.y());
    // (At a pole every direction is south or north: no course to compare.)
    if (d > 1 && d < 2 * kQuarter - 1 && std::abs(centreLat) < 90) {
        // TrueCourse gives degrees clockwise from north, hence the sine for east and the cosine
        // for north. The condition leaves out places within 1 km of the centre or its antipode,
        // where a course has no stable meaning.
        const double course = nav::TrueCourse(Deg(centreLat, centreLon), Deg(lat, lon)) * kRad;
        QVERIFY(std::abs(km.x() - d * std::sin(course)) < 1e-3 && std::abs(km.y() - d * std::cos(course)) < 1e-3);
    }
    const auto back = proj.fromPlane(km);
    QVERIFY(back);
    // Back to the same place on the sphere (a pole's longitude is any).
    QVERIFY(nav::GreatCircleDistance(*back, Deg(lat, lon)) < 1e-6);
    const QPointF px = proj.toScreen(Deg(lat, lon));
    // At 1 km per pixel the offsets carry over unchanged from the middle of the 800 by 600 view,
    // with y subtracted because north is up.
    QCOMPARE(px, QPointF(400 + km.x(), 300 - km.y()));
    // The quick path of the map's many fixed points lands within a tenth of a metre.
    const QPointF quick = proj.toPlane(geo::ToUnitVector(Deg(lat, lon)));
    QVERIFY2(std::hypot(quick.x() - km.x(), quick.y() - km.y()) < 1e-4,
             qPrintable(QStringLiteral("(%1, %2)").arg(quick.x(), 0, 'f', 6).arg(quick.y(), 0, 'f', 6)));
}

void TestProjection::beyondTheRim()
{
    const AzimuthalProjection proj(Deg(10, 20), 1.0, QSizeF(100, 100));
    // The plane reaches only half the circumference from the centre. A point 1 km outside that
    // circle has no position, and one 1 km inside it must have one.
    QVERIFY(!proj.fromPlane(QPointF(2 * kQuarter + 1, 0)));
    QVERIFY(proj.fromPlane(QPointF(2 * kQuarter - 1, 0)));
    QCOMPARE(proj.viewRadius() <= std::numbers::pi, true);
}

void TestProjection::densifiedLegsLieOnTheGreatCircle_data()
{
    QTest::addColumn<double>("lat1");
    QTest::addColumn<double>("lon1");
    QTest::addColumn<double>("lat2");
    QTest::addColumn<double>("lon2");
    QTest::addColumn<double>("kmPerPixel");
    QTest::newRow("Moscow-Novosibirsk, continent") << 55.97 << 37.41 << 55.01 << 82.65 << 5.0;
    QTest::newRow("Moscow-Novosibirsk, close") << 55.97 << 37.41 << 55.01 << 82.65 << 0.2;
    // The longitudes differ by 180 degrees, so the arc runs over the pole: 20 degrees up and 20
    // down.
    QTest::newRow("across the pole") << 70.0 << 30.0 << 70.0 << -150.0 << 10.0;
    QTest::newRow("across 180") << 60.0 << 170.0 << 62.0 << -160.0 << 2.0;
    QTest::newRow("half the globe") << 0.0 << 0.0 << 10.0 << 170.0 << 30.0;
    QTest::newRow("short") << 55.97 << 37.41 << 55.98 << 37.45 << 0.01;
}

// Each leg is checked in two ways: the added points must lie on the true arc, and the straight
// lines between them must stay close enough to it on screen.
void TestProjection::densifiedLegsLieOnTheGreatCircle()
{
    QFETCH(double, lat1);
    QFETCH(double, lon1);
    QFETCH(double, lat2);
    QFETCH(double, lon2);
    QFETCH(double, kmPerPixel);
    const nav::Position a = Deg(lat1, lon1), b = Deg(lat2, lon2);
    const geo::MapFrame frame = geo::FitFrame({a, b}, QSizeF(1000, 800));
    // The row's scale is an upper limit, so the map may be closer than the fitted frame but not
    // wider. At 0.2 km per pixel the view spans 200 km and the ends of the long leg fall outside
    // it.
    const AzimuthalProjection proj(frame.centre, std::min(kmPerPixel, frame.kmPerPixel), QSizeF(1000, 800));
    const std::vector<nav::Position> line = geo::DensifyGreatCircle(a, b, proj);
    // A failed check leaves the test here, so front(), back() and line[1] below are not reached
    // with too few points.
    QVERIFY(line.size() >= 2);
    QCOMPARE(line.front().lat, a.lat);
    QCOMPARE(line.back().lon, b.lon);
    const double total = nav::GreatCircleDistance(a, b);
    std::vector<QPointF> px;
    for (const nav::Position& p : line) {
        // On the arc between the ends, by the navigation distances.
        QVERIFY(std::abs(nav::GreatCircleDistance(a, p) + nav::GreatCircleDistance(p, b) - total) < 1e-3);
        px.push_back(proj.toScreen(p));
    }
    // Leaves a on the leg's initial true course.
    QVERIFY(std::abs(std::remainder(nav::TrueCourse(a, line[1]) - nav::TrueCourse(a, b), 360.0)) < 0.01);
    // Every point of the true arc inside the view is within a pixel of the polyline.
    const QRectF view = proj.viewRect();
    // The step of 1/4000 includes both ends of the leg. Samples outside the view are passed over,
    // as accuracy is demanded only where the leg can be seen.
    for (int i = 0; i <= 4000; ++i) {
        const QPointF s = proj.toScreen(geo::GreatCirclePoint(a, b, i / 4000.0));
        if (view.contains(s))
            QVERIFY2(DistanceToPolyline(s, px) < 1.0, qPrintable(QString::number(DistanceToPolyline(s, px))));
    }
}

void TestProjection::fitFrame_data()
{
    QTest::addColumn<QList<double>>("latLon");
    // A single point has no extent, yet the scale must still come out positive and finite.
    QTest::newRow("one point") << QList<double>{55.97, 37.41};
    QTest::newRow("two points") << QList<double>{55.97, 37.41, 59.8, 30.26};
    QTest::newRow("poles") << QList<double>{90, 0, 80, 100, -10, 20};
    QTest::newRow("across 180") << QList<double>{60, 170, 62, -160, 64, -170};
    // These are two pairs of antipodes, so whatever the centre, some point is at least 90 degrees
    // away from it.
    QTest::newRow("round the globe") << QList<double>{0, 0, 0, 90, 0, 180, 0, -90};
}

void TestProjection::fitFrame()
{
    QFETCH(QList<double>, latLon);
    std::vector<nav::Position> pts;
    for (qsizetype i = 0; i + 1 < latLon.size(); i += 2)
        pts.push_back(Deg(latLon[i], latLon[i + 1]));
    const QSizeF size(800, 600);
    const geo::MapFrame f = geo::FitFrame(pts, size, 30);
    QVERIFY(f.kmPerPixel > 0 && std::isfinite(f.kmPerPixel));
    const AzimuthalProjection proj(f.centre, f.kmPerPixel, size);
    for (const nav::Position& p : pts) {
        const QPointF s = proj.toScreen(p);
        // The margin of 30 leaves x from 30 to 770 and y from 30 to 570; the rectangle allows one
        // pixel more on each side.
        QVERIFY2(QRectF(29, 29, 742, 542).contains(s), qPrintable(QStringLiteral("%1 %2").arg(s.x()).arg(s.y())));
    }
}

void TestProjection::clipRing()
{
    const std::vector<QPointF> square{{-10, -10}, {10, -10}, {10, 10}, {-10, 10}};
    const std::vector<QPointF> cut = geo::ClipRingToRect(square, QRectF(0, 0, 100, 100));
    // The quarter of the square inside the rectangle has four corners, so the result must not
    // repeat its first point to close the ring.
    QCOMPARE(cut.size(), size_t(4));
    QVERIFY(QPolygonF(QList<QPointF>(cut.begin(), cut.end())).boundingRect() == QRectF(0, 0, 10, 10));
    QVERIFY(geo::ClipRingToRect(square, QRectF(50, 50, 10, 10)).empty());
}

QTEST_APPLESS_MAIN(TestProjection)
#include "tst_projection.moc"
