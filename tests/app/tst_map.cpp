// The map of the whole database: a search by ID centres on the point found
// and marks it, an unknown ID says so, a click on a point tells its ID, type,
// position and declination, and points whose coordinates cannot be read are
// named in the corner instead of being drawn.

#include "app/tf_map.h"
#include "app/widgets/mapview.h"
#include "nav/coords.h"
#include "tests/routes/routesfixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QtTest>

using namespace arvel;
using namespace arvel::test;

class TestMap : public QObject
{
    Q_OBJECT

private:
    // Members are destroyed in reverse order, so the window goes before the fixture, as in
    // cleanup.
    std::unique_ptr<RoutesFixture> f;
    std::unique_ptr<TF_Map> window;

    QString info() { return Child<QLabel>(window.get(), "MapInfo")->text(); }

private Q_SLOTS:
    // The points are stored before the window is made, so that it finds them when it reads the
    // database.
    void init()
    {
        f = std::make_unique<RoutesFixture>();
        f->punkt("UUEE", "Airport", "Sheremetyevo", "N55*58.40", "E037*24.90", 10.0, 627);
        f->punkt("ULLI", "Airport", "Pulkovo", "N59*48.00", "E030*16.00", 8.0, 78);
        f->punkt("AR", "NDB", "Arzamas", "N55*23.00", "E043*50.00", 11.0);
        // A latitude of 95 degrees lies beyond the pole, so this point cannot be read; the others
        // can.
        f->punkt("BAD", "Intersection", "", "N95*00.00", "E030*00.00");
        f->beacon("TVR", "Tver", "N56*50.00", "E035*54.00", 9.0);
        window = std::make_unique<TF_Map>();
        window->resize(900, 650);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void cleanup()
    {
        window.reset();
        f.reset();
    }

    void searchCentresOnThePoint_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("info");
        QTest::newRow("airport, any case") << "ulli" << "ULLI Airport N59*48.00 E030*16.00 declination 8.0";
        QTest::newRow("beacon") << "TVR" << "TVR VOR-DME N56*50.00 E035*54.00";
        QTest::newRow("unknown") << "XYZ" << "No point with this ID: XYZ";
    }

    void searchCentresOnThePoint()
    {
        QFETCH(QString, typed);
        QFETCH(QString, info);
        MapView& view = window->mapPane().view();
        // A copy taken before the search, to be compared with the frame afterwards.
        const geo::MapFrame before = view.frame();
        QTest::keyClicks(Child<QLineEdit>(window.get(), "MapFind"), typed);
        QTest::keyClick(Child<QLineEdit>(window.get(), "MapFind"), Qt::Key_Return);
        QCOMPARE(this->info(), info);
        // The typed text goes in unchanged, so "ulli" also shows that findId ignores case.
        const auto found = view.database()->findId(typed);
        if (!found) {
            // An unknown ID must leave the map where it was, and there is no point to compare with
            // after that.
            QCOMPARE(view.frame().centre.lat, before.centre.lat);
            return;
        }
        const nav::Position p = view.database()->points()[*found].pos;
        // Positions are in radians, so the tolerance of 1e-9 amounts to a few millimetres on the
        // ground.
        QVERIFY(std::abs(view.frame().centre.lat - p.lat) < 1e-9 && std::abs(view.frame().centre.lon - p.lon) < 1e-9);
        // The point is drawn at the middle of the map.
        view.grab();
        const QPointF middle(view.width() / 2.0, view.height() / 2.0);
        // The projection is read after the grab, which has painted the map with its new centre.
        // Less than one pixel of difference is allowed.
        const QPointF at = view.projection().toScreen(p);
        QVERIFY(std::hypot(at.x() - middle.x(), at.y() - middle.y()) < 1);
    }

    void clickShowsThePoint()
    {
        MapView& view = window->mapPane().view();
        view.centreOn(nav::Position{nav::StoredCoordToRadians("N55*23.00"), nav::StoredCoordToRadians("E043*50.00")}, 1.0);
        view.grab();
        const auto ar = view.database()->findId("AR");
        QVERIFY(ar);
        const QPointF at = view.projection().toScreen(view.database()->points()[*ar].pos);
        // The click lands about two pixels off the point, so a near hit has to count as well.
        QTest::mouseClick(&view, Qt::LeftButton, {}, at.toPoint() + QPoint(2, 1));
        QCOMPARE(info(), QString("AR NDB N55*23.00 E043*50.00 declination 11.0"));
    }

    void unreadablePointIsNamedNotDrawn()
    {
        MapView& view = window->mapPane().view();
        // UUEE, ULLI, AR and the beacon TVR make four; BAD is kept out of the points and cannot be
        // found by ID.
        QCOMPARE(view.database()->points().size(), size_t(4));
        QVERIFY(!view.database()->findId("BAD"));
        view.grab();
        QVERIFY(view.renderer().cornerNotes().join(' ').contains("BAD"));
    }
};

QTEST_MAIN(TestMap)
#include "tst_map.moc"
