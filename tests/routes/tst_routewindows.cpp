/*
 * Joins the main window, the creation dialog and the route editor with ConnectRouteWindows and
 * follows a user's way through them. All three work on main->QRoutes(), so a change made in the
 * editor can be checked in the main window while the editor is still open. The commands return
 * only after the opened window has closed. What happens inside is therefore registered with
 * WhenShown beforehand, and each callback has to close its window or the test would hang.
 */
#include "app/tf_main.h"
#include "app/widgets/datagrid.h"
#include "routes/routewindows.h"
#include "routes/tf_points.h"
#include "app/widgets/tf_ppmsel.h"
#include "routes/tf_rcreate.h"
#include "tests/routes/routesfixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QPushButton>
#include <QtTest>

using namespace arvel;
using arvel::test::RecordingMessages;
using arvel::test::RoutesFixture;
using arvel::test::WhenShown;

// The route windows behind the main window's commands, as the program puts them together.
class TestRouteWindows : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<RoutesFixture> f;
    std::unique_ptr<RecordingMessages> messages;
    std::unique_ptr<TF_Main> main;
    std::unique_ptr<TF_PPMSel> picker;
    std::unique_ptr<TF_RCreate> creation;
    std::unique_ptr<TF_Points> editor;
    qint64 uuee = 0;
    qint64 ulli = 0;
    qint64 klo = 0;

    // The text colour the main window gives the current route's row when it is not selected.
    QColor routeColour()
    {
        CellContext c;
        c.row = main->QRoutes().currentRow();
        return main->routesGrid()->styleOf(c).foreground;
    }

private Q_SLOTS:
    void init()
    {
        // Comes first because the windows read their data from the fixture's database.
        f = std::make_unique<RoutesFixture>();
        messages = std::make_unique<RecordingMessages>();
        uuee = f->punkt("UUEE", "Airport", "Sheremetyevo", "N55*58.40", "E037*24.90", 10.0, 627);
        klo = f->punkt("KLO", "VOR", "Kaluga", "N56*30.00", "E035*00.00", 9.5);
        ulli = f->punkt("ULLI", "Airport", "Pulkovo", "N59*48.00", "E030*16.00", 8.0, 78);
        f->route("Adler - Riga", {uuee, ulli}, true);
        main = std::make_unique<TF_Main>();
        main->QRoutes().open();
        picker = std::make_unique<TF_PPMSel>(main.get());
        creation = std::make_unique<TF_RCreate>(main->QRoutes(), main.get());
        editor = std::make_unique<TF_Points>(main->QRoutes(), *picker, main.get());
        ConnectRouteWindows(*main, *creation, *editor);
        main->show();
        // Drops anything reported during start-up, so that a test can demand an empty list.
        messages->clear();
    }

    void cleanup()
    {
        // These windows have the main window as parent, and a Qt parent deletes its children. They
        // must go before it, or the unique_ptrs would delete them a second time.
        editor.reset();
        creation.reset();
        picker.reset();
        main.reset();
        messages.reset();
        f.reset();
    }

    // Create, pick two airports, OK: the creation dialog gives way to the
    // editor on the new route; a point added there turns the route red in
    // the main window at once.
    void createThenEdit()
    {
        // Proves that the inner callback ran: if the editor never opened, its checks would simply
        // be skipped and the test would pass.
        bool editorSawNewRoute = false;
        WhenShown(*creation, [&] {
            QVERIFY(creation->QAPFrom().locate("Code", ulli));
            QVERIFY(creation->QAPTo().locate("Code", uuee));
            // Registered before OK is clicked, because that click opens the editor and does not
            // return until it closes.
            WhenShown(*editor, [&] {
                QVERIFY(!creation->isVisible());
                editorSawNewRoute = editor->QPPM().rowCount() == 2 && editor->QPPM().text("ID") == "ULLI"
                                    && main->QRoutes().text("Name") == "Pulkovo - Sheremetyevo";
                QCOMPARE(routeColour(), QColor(255, 0, 0));
                editor->reject();
            });
            QTest::mouseClick(creation->findChild<QPushButton*>("BOK"), Qt::LeftButton);
        });
        main->button("BCreate")->click();
        QVERIFY(editorSawNewRoute);
        QCOMPARE(main->QRoutes().rowCount(), 2);
        QCOMPARE(main->QRoutes().text("Name"), QString("Pulkovo - Sheremetyevo"));
        QCOMPARE(messages->texts(), QStringList());
    }

    void viewEditOpensTheCurrentRouteAndShowsItsNewState()
    {
        // The colour of a calculated route, checked first so that the later red is known to come
        // from the edit.
        QCOMPARE(routeColour(), QColor(0, 64, 0));
        WhenShown(*editor, [&] {
            // The editor's current row decides where the new point goes: from here KLO becomes
            // number 2 and ULLI moves from 2 to 3.
            editor->QPPM().setRecNo(1);
            WhenShown(*picker, [&] {
                QVERIFY(picker->QP().locate("Code", klo));
                picker->BOKClick();
            });
            editor->findChild<QPushButton*>("BNewP")->click();
            // Seen in the main window before the editor closes.
            QVERIFY(!main->QRoutes().boolean("FCalc"));
            QCOMPARE(routeColour(), QColor(255, 0, 0));
            editor->reject();
        });
        main->menuAction("ViewEdit1")->trigger();
        // Reads the database itself, so the edit is known to be stored and not just shown.
        QCOMPARE(f->pointsOf(main->QRoutes().integer("Code")), QString("1:UUEE 2:KLO 3:ULLI"));
        QVERIFY(!f->calculated(main->QRoutes().integer("Code")));
    }
};

QTEST_MAIN(TestRouteWindows)
#include "tst_routewindows.moc"
