/*
 * Drives the route creation dialog through its real controls, then reads back the database rows,
 * the shared routes list and the recorded messages. init gives each test a fresh database with one
 * route and four points, and builds the dialog on f->routes, the same list the tests query
 * afterwards for the new current route. The dialog opens its airport lists when it is shown, so
 * tests that need missing data or a failing table change the database first and show the dialog
 * last. OK then saves the route row and its two points in separate transactions, which is why the
 * failure cases expect different leftovers.
 */
#include "app/language.h"
#include "app/widgets/datagrid.h"
#include "app/widgets/searchedit.h"
#include "routes/routedata.h"
#include "routes/tf_points.h"
#include "app/widgets/tf_ppmsel.h"
#include "routes/tf_rcreate.h"
#include "tests/routes/routesfixture.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace arvel;
using arvel::test::RecordingMessages;
using arvel::test::RoutesFixture;

class TestRCreate : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<RoutesFixture> f;
    std::unique_ptr<TF_RCreate> rc;
    // Codes of two fixture airports, set again by init for each test and used to build the
    // existing route and to place the airport lists.
    qint64 sheremetyevo = 0;
    qint64 pulkovo = 0;

    // Finds a control by its object name inside the dialog, so renaming a control such as BOK or
    // GAPFrom there breaks these tests.
    template <class W>
    W* child(const char* name)
    {
        return test::Child<W>(rc.get(), name);
    }

    // Waits for the window to be exposed because simulated clicks and focus changes need a window
    // that is really on screen. A failed QVERIFY leaves only this helper; the calling test runs
    // on, already marked as failed.
    void showDialog()
    {
        rc->show();
        QVERIFY(QTest::qWaitForWindowExposed(rc.get()));
    }

    void clickOK() { QTest::mouseClick(child<QPushButton>("BOK"), Qt::LeftButton); }

    int count(const QString& table) { return db::Scalar(f->db, "SELECT count(*) FROM " + table).toInt(); }

private Q_SLOTS:
    // Runs before each test function and again before each data row, so no test sees rows written
    // by another. The starting counts are one route and two points.
    void init()
    {
        f = std::make_unique<RoutesFixture>();
        // The one point that is not an airport: it stays in Punkts when okWithoutAirportsSaysWhy
        // deletes the airports.
        f->punkt("AR", "NDB", "Arzamas", "N55*23.00", "E043*50.00");
        sheremetyevo = f->punkt("UUEE", "Airport", "Sheremetyevo", "N55*58.40", "E037*24.90", 10.0, 627);
        f->punkt("UUDD", "Airport", "Domodedovo", "N55*24.50", "E037*54.40", 10.0, 588);
        // The elevation 78.04 is chosen with a second decimal so that rounding shows: the flight
        // plan text must read +000078.00.
        pulkovo = f->punkt("ULLI", "Airport", "Pulkovo", "N59*48.00", "E030*16.00", 8.0, 78.04);
        f->route("Existing route", {sheremetyevo, pulkovo}, true);
        f->routes.open();
        rc = std::make_unique<TF_RCreate>(f->routes);
    }

    void cleanup()
    {
        // The dialog was built on f->routes, so it has to go before the fixture that owns that
        // list.
        rc.reset();
        f.reset();
    }

    void everyCaptionFindsItsControl()
    {
        // The returned list names captions that matched no control, so an empty list means that
        // each one was placed.
        QCOMPARE(ApplyWindowCaptions(rc.get(), "TF_RCreate", QString()), QStringList());
        QCOMPARE(rc->windowTitle(), QString("Creating the route"));
    }

    void flightPlanAirportText_data()
    {
        QTest::addColumn<QString>("lat");
        QTest::addColumn<QString>("lon");
        QTest::addColumn<QVariant>("h");
        QTest::addColumn<QString>("expected");
        QTest::newRow("eastern degrees lose one leading zero")
            << "N55*58.40" << "E037*24.90" << QVariant(627) << "UUEE, N55* 58.40', E37* 24.90', +000627.00";
        // The sign follows the value and the number is padded to six whole digits, so -11 gives
        // -000011.00. W151 has no leading zero to lose.
        QTest::newRow("western, below sea level")
            << "S33*56.57" << "W151*10.39" << QVariant(-11) << "UUEE, S33* 56.57', W151* 10.39', -000011.00";
        // W000 becomes W00, not W0. The elevation is rounded to one decimal but printed with two:
        // 83.26 becomes 83.3 and then +000083.30.
        QTest::newRow("one zero at most") << "N51*28.70" << "W000*27.70" << QVariant(83.26)
                                          << "UUEE, N51* 28.70', W00* 27.70', +000083.30";
        QTest::newRow("no elevation reads as 0") << "N55*58.40" << "E006*01.00" << QVariant()
                                                 << "UUEE, N55* 58.40', E06* 01.00', +000000.00";
    }

    void flightPlanAirportText()
    {
        QFETCH(QString, lat);
        QFETCH(QString, lon);
        QFETCH(QVariant, h);
        QFETCH(QString, expected);
        routes::Airport a;
        a.id = "UUEE";
        a.lat = lat;
        a.lon = lon;
        a.h = h;
        QCOMPARE(routes::FlightPlanAirportText(a), expected);
    }

    // The whole road: search both lists, OK, the rows written, the routes
    // list on the new route and the route editor open on it.
    void okCreatesTheRouteAndOpensTheEditor()
    {
        RecordingMessages messages;
        TF_PPMSel picker;
        TF_Points editor(f->routes, picker);
        // The lambda refers to locals of this test while the connection lasts until cleanup
        // destroys the dialog, so the signal must not be emitted after the test returns.
        connect(rc.get(), &TF_RCreate::viewEditRequested, this, [&] {
            rc->accept();  // the main window's View/Edit closes the dialog first
            editor.show();
        });
        showDialog();

        auto* fromID = child<IncrementalSearchEdit>("PAPFromFind1");
        fromID->setFocus();
        // Typed in lower case on purpose: the field turns the text into capitals, as the next
        // check shows.
        QTest::keyClicks(fromID, "uue");
        QCOMPARE(fromID->text(), QString("UUE"));
        // The list may follow the typing with a delay, so the check is repeated until it holds or
        // times out.
        QTRY_COMPARE(rc->QAPFrom().text("ID"), QString("UUEE"));
        QTest::keyClick(fromID, Qt::Key_Return);
        QVERIFY(child<DataGrid>("GAPFrom")->hasFocus());
        QVERIFY(fromID->text().isEmpty());  // leaving the field clears it

        // The second search field of a list looks in the names: "pul" finds Pulkovo, whose ID is
        // ULLI.
        auto* toName = child<IncrementalSearchEdit>("PAPToFind2");
        toName->setFocus();
        QTest::keyClicks(toName, "pul");
        QTRY_COMPARE(rc->QAPTo().text("ID"), QString("ULLI"));
        QTest::keyClick(toName, Qt::Key_Return);
        QVERIFY(child<DataGrid>("GAPTo")->hasFocus());

        clickOK();
        QCOMPARE(messages.texts(), QStringList());

        // Leaves out the fixture's route, so the one row found is the new one; the later failing
        // next() proves that OK wrote no second route.
        db::Query q(f->db, "SELECT * FROM Routes WHERE Name <> 'Existing route'");
        q.exec();
        QVERIFY(q.next());
        const qint64 route = q.integer("Code");
        QCOMPARE(q.text("Name"), QString("Sheremetyevo - Pulkovo"));
        QCOMPARE(q.text("AP_V"), QString("UUEE"));
        QCOMPARE(q.text("AP_P"), QString("ULLI"));
        QCOMPARE(q.text("Dep_ID"), QString("UUEE, N55* 58.40', E37* 24.90', +000627.00"));
        QCOMPARE(q.text("Dest_ID"), QString("ULLI, N59* 48.00', E30* 16.00', +000078.00"));
        QCOMPARE(q.value("FCalc").toInt(), 0);
        // A new route has no calculated results yet: these columns must be null, not zero.
        QVERIFY(q.isNull("S") && q.isNull("Vilka") && q.isNull("FL"));
        QVERIFY(!q.next());
        QCOMPARE(f->pointsOf(route), QString("1:UUEE 2:ULLI"));

        // The list the dialog was given has to be reloaded and placed on the new route, since the
        // editor takes its route from there.
        QCOMPARE(f->routes.rowCount(), 2);
        QCOMPARE(f->routes.integer("Code"), route);
        QVERIFY(!f->routes.boolean("FCalc"));
        QVERIFY(!rc->isVisible());
        QVERIFY(editor.isVisible());
        QCOMPARE(editor.routeCode(), route);
        QCOMPARE(editor.QPPM().rowCount(), 2);
        editor.reject();
    }

    void departureAndDestinationMayBeTheSameAirport()
    {
        showDialog();
        QVERIFY(rc->QAPFrom().locate("Code", pulkovo));
        QVERIFY(rc->QAPTo().locate("Code", pulkovo));
        clickOK();
        const qint64 route = f->routes.integer("Code");
        QCOMPARE(f->routes.text("Name"), QString("Pulkovo - Pulkovo"));
        QCOMPARE(f->pointsOf(route), QString("1:ULLI 2:ULLI"));
        QVERIFY(!rc->isVisible());  // nobody opened the editor: the dialog closes by itself
    }

    // Without airports nothing is created, and OK says why and what to do.
    void okWithoutAirportsSaysWhy()
    {
        RecordingMessages messages;
        // Done before the dialog is shown, because showing it opens the airport lists.
        db::Exec(f->db, "DELETE FROM Punkts WHERE Type = 'Airport'");
        showDialog();
        QSignalSpy editorAsked(rc.get(), &TF_RCreate::viewEditRequested);
        clickOK();
        QCOMPARE(messages.errors(), QStringList{"There are no airports in the database. A route runs from one airport "
                                                "to another: add airports (points of type Airport) or import the world "
                                                "data first."});
        // The message must belong to the dialog, not to some other window.
        QCOMPARE(messages.messages.front().owner, rc.get());
        QCOMPARE(count("Routes"), 1);
        QCOMPARE(editorAsked.count(), 0);
        QVERIFY(rc->isVisible());
    }

    void cancelWritesNothing()
    {
        showDialog();
        QTest::mouseClick(child<QPushButton>("BCancel"), Qt::LeftButton);
        QVERIFY(!rc->isVisible());
        QCOMPARE(count("Routes"), 1);
        QCOMPARE(count("Points"), 2);
    }

    // A failed save is reported, keeps the dialog open and leaves what the
    // earlier transaction committed.
    void failedSaves_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("routes");
        QTest::addColumn<int>("points");
        // The route row is saved first, so its failure leaves just the fixture's one route and two
        // points.
        QTest::newRow("route row") << "Routes" << "Error of saving record [Routes]" << 1 << 2;
        // The route is already committed when its points fail, hence two routes. The first point
        // is rolled back with the second; without that the count would be 3, not 2.
        QTest::newRow("second point: route stays without points")
            << "Points" << "Error of saving record [Points]" << 2 << 2;
    }

    void failedSaves()
    {
        QFETCH(QString, table);
        QFETCH(QString, message);
        QFETCH(int, routes);
        QFETCH(int, points);
        RecordingMessages messages;
        // Refuses the second point only, so that the rollback of the first one shows.
        const QString when = table == "Points" ? " WHEN NEW.Number = 2" : "";
        // The fixture's own rows are already in place and are not affected. For Routes the
        // condition is empty and each insert is refused.
        db::Exec(f->db, QString("CREATE TRIGGER refuse BEFORE INSERT ON %1%2 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                            .arg(table, when));
        showDialog();
        // Neither list is moved, so OK uses the airport on which each one opened.
        clickOK();
        QCOMPARE(messages.errors(), QStringList(message));
        QCOMPARE(count("Routes"), routes);
        QCOMPARE(count("Points"), points);
        QVERIFY(rc->isVisible());
        // The failure path must also take back any wait cursor, or the whole program would keep
        // showing it.
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    void listsThatCannotBeOpenedCloseTheDialog()
    {
        RecordingMessages messages;
        db::Exec(f->db, "ALTER TABLE Punkts RENAME TO PunktsAway");
        // Not showDialog: the dialog may close before it is ever exposed, and waiting for that
        // would fail the test.
        rc->show();
        QTRY_VERIFY(!rc->isVisible());
        QCOMPARE(messages.errors(), QStringList("Error"));
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    // Not a check: with ARVEL_SCREENSHOT_DIR set, saves the dialog for a look by eye.
    void screenshot()
    {
        const QString dir = qEnvironmentVariable("ARVEL_SCREENSHOT_DIR");
        if (dir.isEmpty())
            QSKIP("ARVEL_SCREENSHOT_DIR is not set");
        showDialog();
        QVERIFY(rc->QAPTo().locate("Code", pulkovo));
        // Lets pending layout and paint events run before the picture is taken.
        QTest::qWait(50);
        QVERIFY(rc->grab().save(dir + "/rcreate.png"));
    }
};

// The tests use widgets, so this main creates a QApplication. The .moc include is needed because a
// Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestRCreate)
#include "tst_rcreate.moc"
