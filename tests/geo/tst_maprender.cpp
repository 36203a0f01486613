/*
 * Draws maps into images without a window and checks the result by pixel colour, by the notes for
 * the map's corner and by what lies under a given screen position. A projection made from a
 * centre, a scale and a view size turns positions into pixels; the renderer paints with it, and
 * the tests use the same projection to find the pixel to look at. The renderer remembers what it
 * painted last, and hitTest, routePointPosition and cornerNotes answer from that, so Render has to
 * come first.
 */
#include "geo/maprender.h"

#include "nav/coords.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QtTest>

#include <numbers>

using namespace arvel;

namespace {

constexpr double kRad = std::numbers::pi / 180;
// Positions are held in radians, while the tests give degrees with north and east positive.
nav::Position Deg(double lat, double lon) { return {lat * kRad, lon * kRad}; }

std::shared_ptr<geo::CoastlineAtlas> BuildAtlas()
{
    return std::make_shared<geo::CoastlineAtlas>(QStringLiteral(ARVEL_BIN_DIR "/data/gshhg"));
}

// Looks for the crude file alone, as a sign that the data folder was filled.
bool HaveData() { return QFile::exists(QStringLiteral(ARVEL_BIN_DIR "/data/gshhg/binned_GSHHS_c.nc")); }

QImage Render(geo::MapRenderer& renderer, const geo::AzimuthalProjection& proj, const geo::MapContent& content,
              const geo::MapLayers& layers)
{
    // The image has the size of the projection's view, so screen coordinates are pixel
    // coordinates.
    QImage image(proj.viewSize().toSize(), QImage::Format_RGB32);
    // Neither land nor water is magenta, so a spot the renderer left unpainted fails the colour
    // checks.
    image.fill(Qt::magenta);
    QPainter p(&image);
    renderer.paint(p, proj, content, layers);
    return image;
}

geo::MapLayers LandOnly()
{
    geo::MapLayers l;
    // Lines and symbols are switched off because they could cover the pixel whose colour is
    // checked.
    l.borders = l.graticule = l.airports = l.ndb = l.vor = l.intersections = l.vorDme = l.rsbn = false;
    return l;
}

}  // namespace

class TestMapRender : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void landAndWater_data();
    void landAndWater();
    void routePointsOnTheirPixels_data();
    void routePointsOnTheirPixels();
    void withoutCoastlines();
    void hitTest();
    void databaseLayers();
};

void TestMapRender::landAndWater_data()
{
    QTest::addColumn<double>("kmPerPixel");
    QTest::addColumn<double>("centreLat");
    QTest::addColumn<double>("centreLon");
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");
    QTest::addColumn<bool>("land");
    QTest::newRow("inland Spain, world") << 25.0 << 30.0 << 0.0 << 40.0 << -3.7 << true;
    QTest::newRow("mid-Atlantic, world") << 25.0 << 30.0 << 0.0 << 35.0 << -40.0 << false;
    QTest::newRow("inland Spain, country") << 2.0 << 40.0 << -4.0 << 40.0 << -3.7 << true;
    QTest::newRow("Bay of Biscay, country") << 2.0 << 40.0 << -4.0 << 45.0 << -5.0 << false;
    QTest::newRow("Moscow, close") << 0.5 << 55.9 << 37.5 << 55.75 << 37.6 << true;
    // A lake is water within land, so painting each outline as land would fail here.
    QTest::newRow("Caspian Sea, a lake") << 5.0 << 42.0 << 50.0 << 42.0 << 50.5 << false;
    QTest::newRow("Australia across 180 centre") << 30.0 << -30.0 << 179.0 << -25.0 << 134.0 << true;
    // The point lies one degree east of the centre but has a longitude of the opposite sign. It
    // must land about 111 km, or some 4 pixels, beside the centre and not a globe away.
    QTest::newRow("Pacific across 180") << 30.0 << 0.0 << 180.0 << 0.0 << -179.0 << false;
    // A pole as centre has no single longitude, so these rows check that the projection and the
    // land shapes hold there.
    QTest::newRow("Greenland from the pole") << 20.0 << 90.0 << 0.0 << 75.0 << -40.0 << true;
    QTest::newRow("Arctic Ocean at the pole") << 20.0 << 90.0 << 0.0 << 88.0 << 30.0 << false;
    QTest::newRow("Antarctica from the south pole") << 20.0 << -90.0 << 0.0 << -80.0 << 60.0 << true;
}

void TestMapRender::landAndWater()
{
    if (!HaveData())
        QSKIP("no GSHHG files in the build");
    QFETCH(double, kmPerPixel);
    QFETCH(double, centreLat);
    QFETCH(double, centreLon);
    QFETCH(double, lat);
    QFETCH(double, lon);
    QFETCH(bool, land);
    geo::MapRenderer renderer(BuildAtlas());
    const geo::AzimuthalProjection proj(Deg(centreLat, centreLon), kmPerPixel, QSizeF(900, 700));
    const QImage image = Render(renderer, proj, {}, LandOnly());
    // ARVEL_SCREENSHOT_DIR: keep the pictures, with every layer, to look at.
    if (const QString dir = qEnvironmentVariable("ARVEL_SCREENSHOT_DIR"); !dir.isEmpty())
        Render(renderer, proj, {}, geo::MapLayers()).save(dir + QStringLiteral("/map_%1.png").arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'))));
    // toPoint() rounds to the nearest pixel, and the check below makes sure that it exists before
    // its colour is read.
    const QPoint px = proj.toScreen(Deg(lat, lon)).toPoint();
    QVERIFY(image.rect().contains(px));
    QCOMPARE(QColor(image.pixel(px)), land ? geo::kLandColour : geo::kWaterColour);
    // No notes means that the coastlines were loaded and nothing had to be left out.
    QVERIFY(renderer.cornerNotes().isEmpty());
}

void TestMapRender::routePointsOnTheirPixels_data()
{
    // Degrees and minutes are separated by an asterisk: N55*58.40 is 55 + 58.40 / 60, about 55.973
    // degrees.
    QTest::addColumn<QStringList>("points");  // "ID LAT LON" in the stored form
    QTest::addColumn<QStringList>("leftOut");
    QTest::newRow("Moscow-Petersburg") << QStringList{"UUEE N55*58.40 E037*24.90", "ULLI N59*48.00 E030*15.60"} << QStringList{};
    // A single point has no extent, yet FitFrame still has to give a usable scale.
    QTest::newRow("one point") << QStringList{"UUEE N55*58.40 E037*24.90"} << QStringList{};
    QTest::newRow("poles") << QStringList{"NP N90*00.00 E000*00.00", "A N80*00.00 E100*00.00", "SP S90*00.00 W179*00.00"}
                           << QStringList{};
    QTest::newRow("across 180") << QStringList{"UHMA N64*44.10 E177*44.50", "PAOM N64*30.70 W165*26.70", "B N62*00.00 E179*59.00"}
                                << QStringList{};
    // The last point lies one minute west of the first, so the route runs almost all the way round
    // and the frame has to take in the whole equator.
    QTest::newRow("round the globe") << QStringList{"A N00*00.00 E000*00.00", "B N00*00.00 E090*00.00", "C N00*00.00 E180*00.00",
                                                    "D N00*00.00 W090*00.00", "E N00*00.00 W000*01.00"}
                                     << QStringList{};
    QTest::newRow("unreadable") << QStringList{"UUEE N55*58.40 E037*24.90", "BAD X55*xx.00 E037*24.90", "ULLI N59*48.00 E030*15.60"}
                                << QStringList{"BAD"};
}

void TestMapRender::routePointsOnTheirPixels()
{
    QFETCH(QStringList, points);
    QFETCH(QStringList, leftOut);
    geo::MapRoute route;
    std::vector<nav::Position> readable;
    for (const QString& line : points) {
        const QStringList f = line.split(QLatin1Char(' '));
        geo::MapRoutePoint p{f[0], nav::ReadStoredPosition(f[1], f[2]), std::nullopt};
        // Only readable positions decide the frame. The unreadable point still joins the route, so
        // indices match between route.points and the renderer.
        if (p.pos)
            readable.push_back(*p.pos);
        route.points.push_back(p);
    }
    // The beacon's position is not among those given to FitFrame, so it does not influence the
    // frame. front() is readable in every row.
    route.points.front().beacon = geo::MapBeacon{Deg(56.0, 38.0), QStringLiteral("BCN"), 200, true};
    const QSizeF size(800, 600);
    const geo::MapFrame frame = geo::FitFrame(readable, size);
    const geo::AzimuthalProjection proj(frame.centre, frame.kmPerPixel, size);
    // Without an atlas the map is drawn with no coastlines, which has to appear among the notes
    // below.
    geo::MapRenderer renderer(nullptr);
    geo::MapContent content;
    // The content holds a pointer to the route, so the route has to outlive the painting.
    content.route = &route;
    // In the "one point" row there is no leg 0, and painting has to cope with that.
    content.selectedLeg = 0;
    const QImage image = Render(renderer, proj, content, geo::MapLayers());
    for (size_t i = 0; i < route.points.size(); ++i) {
        const auto px = renderer.routePointPosition(i);
        if (!route.points[i].pos) {
            QVERIFY(!px);  // never drawn at 0,0
            continue;
        }
        QVERIFY(px);
        // The renderer must report exactly the projected position, with no rounding.
        QCOMPARE(*px, proj.toScreen(*route.points[i].pos));
        QVERIFY(image.rect().contains(px->toPoint()));
        // The point's symbol: white in the middle.
        QCOMPARE(QColor(image.pixel(px->toPoint())), QColor(Qt::white));
    }
    const QString notes = renderer.cornerNotes().join(QLatin1Char('\n'));
    QVERIFY(notes.contains(QStringLiteral("No coastlines found")));
    for (const QString& id : leftOut)
        QVERIFY2(notes.contains(QStringLiteral("Left out, coordinates cannot be read: ") + id), qPrintable(notes));
}

void TestMapRender::withoutCoastlines()
{
    QTemporaryDir empty;
    geo::MapRenderer renderer(std::make_shared<geo::CoastlineAtlas>(empty.path()));
    const geo::AzimuthalProjection proj(Deg(40, -4), 2, QSizeF(400, 300));
    const QImage image = Render(renderer, proj, {}, LandOnly());
    // The centre is in Spain, yet it is painted as water: with no coastlines the whole map keeps
    // the water colour.
    QCOMPARE(QColor(image.pixel(200, 150)), geo::kWaterColour);
    QCOMPARE(renderer.cornerNotes(), QStringList{QStringLiteral("No coastlines found")});
}

void TestMapRender::hitTest()
{
    geo::MapRoute route;
    route.points.push_back({QStringLiteral("A"), Deg(55, 37), std::nullopt});
    route.points.push_back({QStringLiteral("B"), Deg(56, 40), std::nullopt});
    const geo::AzimuthalProjection proj(Deg(55.5, 38.5), 1, QSizeF(600, 400));
    geo::MapRenderer renderer(nullptr);
    geo::MapContent content;
    content.route = &route;
    Render(renderer, proj, content, geo::MapLayers());
    const QPointF b = proj.toScreen(Deg(56, 40));
    // Nearly 3 pixels off still counts as a hit. The leg ends here too, so the point has to win
    // over the leg.
    QCOMPARE(int(renderer.hitTest(b + QPointF(2, 2)).kind), int(geo::MapHit::Kind::RoutePoint));
    QCOMPARE(renderer.hitTest(b).index, size_t(1));
    // The leg is drawn along the great circle, so its middle is computed the same way. At 1 km per
    // pixel it lies about 110 pixels from either end, too far to hit a route point.
    const QPointF mid = proj.toScreen(geo::GreatCirclePoint(Deg(55, 37), Deg(56, 40), 0.5));
    QCOMPARE(int(renderer.hitTest(mid).kind), int(geo::MapHit::Kind::RouteLeg));
    QCOMPARE(int(renderer.hitTest(QPointF(5, 5)).kind), int(geo::MapHit::Kind::None));
}

void TestMapRender::databaseLayers()
{
    std::vector<geo::MapPoint> pts;
    pts.push_back({Deg(55.97, 37.41), QStringLiteral("UUEE"), geo::MapPointKind::Airport, 1, 11.0});
    pts.push_back({Deg(55.5, 37.0), QStringLiteral("MR"), geo::MapPointKind::VorDme, 2, std::nullopt});
    pts.push_back({Deg(-33.9, 151.2), QStringLiteral("YSSY"), geo::MapPointKind::Airport, 3, std::nullopt});
    geo::PointIndex index;
    // The points are passed on without being moved, because pts is used again for the positions
    // below.
    index.assign(pts);
    // Identifiers are found whatever their case, and the result is the position in the assigned
    // list.
    QCOMPARE(index.findId(QStringLiteral("uuee")), std::optional<size_t>(0));
    QVERIFY(!index.findId(QStringLiteral("none")));
    // The radius is an angle in radians. Two degrees round N56 E37 takes in the first two points
    // and leaves out the one near Sydney.
    const auto near = index.candidates(Deg(56, 37), 2 * kRad);
    QCOMPARE(near.size(), size_t(2));
    // No two points on a sphere are more than pi apart, so this radius reaches every point.
    QCOMPARE(index.candidates(Deg(0, 0), std::numbers::pi).size(), size_t(3));
    const geo::AzimuthalProjection proj(Deg(55.7, 37.2), 0.5, QSizeF(600, 400));
    geo::MapRenderer renderer(nullptr);
    geo::MapContent content;
    content.database = &index;
    geo::MapLayers layers;
    Render(renderer, proj, content, layers);
    QCOMPARE(int(renderer.hitTest(proj.toScreen(pts[0].pos)).kind), int(geo::MapHit::Kind::DatabasePoint));
    layers.airports = false;
    // Hits follow the last painting, so the switched-off layer takes effect only after drawing
    // again. The other point is about 100 pixels away and cannot be hit in the airport's place.
    Render(renderer, proj, content, layers);
    QCOMPARE(int(renderer.hitTest(proj.toScreen(pts[0].pos)).kind), int(geo::MapHit::Kind::None));
    // The index refers to the assigned list and does not shift when the airport before it is
    // hidden.
    QCOMPARE(renderer.hitTest(proj.toScreen(pts[1].pos)).index, size_t(1));
    QCOMPARE(geo::CursorPositionText(Deg(55 + 58.4 / 60, 37 + 24.9 / 60)), QStringLiteral("N55*58.40 E037*24.90"));
    // Longitudes beyond 180 are wrapped: 190 east is 190 - 360 = -170, shown as W170.
    QCOMPARE(geo::CursorPositionText(Deg(-10.5, 190)), QStringLiteral("S10*30.00 W170*00.00"));
}

// Unlike the guiless variant, this main creates a GUI application, which QPainter needs for
// drawing text, even into an image.
QTEST_MAIN(TestMapRender)
#include "tst_maprender.moc"
