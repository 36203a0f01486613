/*
 * Drives the route editor window through its real buttons, fields and grid over a small temporary
 * database, then checks the outcome in the tables, the routes list, the progress meter and the
 * map. Every test starts from fresh windows and data: a test builds a route, puts the routes list
 * on it, shows the editor and picks a row of its point list. Dialogs that a click opens are modal,
 * so the code that answers them has to be queued before the click. Message boxes are caught by a
 * RecordingMessages object, which also supplies the answers to questions. The calculated flag is
 * the state that runs through most of the tests, because edits must clear it in the file, in the
 * list and on screen alike.
 */
#include "app/language.h"
#include "app/windowmemory.h"
#include "app/widgets/datagrid.h"
#include "app/widgets/mapview.h"
#include "app/widgets/progressmeter.h"
#include "app/widgets/pointsdata.h"
#include "reference/tf_ppm.h"
#include "app/widgets/flightleveledit.h"
#include "routes/tf_points.h"
#include "app/widgets/tf_ppmsel.h"
#include "app/widgets/tf_rsbnsel.h"
#include "tests/routes/routesfixture.h"
#include "db/sql.h"
#include "foundation/displayformat.h"
#include "nav/coords.h"
#include "nav/sphere.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QtTest>

using namespace arvel;
using arvel::test::RecordingMessages;
using arvel::test::RoutesFixture;
using arvel::test::WhenShown;

namespace {

// These must match exactly. kGreen is the darker green of the meter's text; its fill is the
// brighter (0, 255, 0), compared separately.
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 128, 0);
const QColor kWhite(255, 255, 255);

}  // namespace

// One object serves all tests and data rows, so what init() does not set again carries over from
// one to the next. A QVERIFY or QCOMPARE that fails inside a helper or a lambda normally returns
// only from that helper, and the test goes on to its next line.
class TestPoints : public QObject
{
    Q_OBJECT

private:
    // The editor works on this fixture's routes list and on the pickers below, so the fixture is
    // made first and released last.
    std::unique_ptr<RoutesFixture> f;
    std::unique_ptr<TF_PPMSel> picker;
    std::unique_ptr<TF_RSBNSel> beaconPicker;
    std::unique_ptr<TF_Points> editor;
    // Key of each test point in Punkts, by its ID. Looking up an unknown ID yields 0, which
    // pickNext takes as Cancel, so a misspelled ID there does not fail at once.
    QHash<QString, qint64> code;
    // Key in RSBN of the beacon TVR, the one that threePointRoute puts on its second point.
    qint64 beacon = 0;

    // Looks the control up by object name in the current editor at each call. A pointer kept from
    // an earlier call dies with its editor, which matters where a test replaces the window.
    template <class W = QWidget>
    W* child(const char* name)
    {
        return test::Child<W>(editor.get(), name);
    }

    // Returns only after the button's handler has finished, including any modal dialog it ran.
    // Queue pickNext or WhenShown, and create the RecordingMessages, before calling it.
    void click(const char* button) { QTest::mouseClick(child<QPushButton>(button), Qt::LeftButton); }

    // The route editor shown on `route`, on row `recNo` of its point list.
    void openOn(qint64 route, int recNo = 1)
    {
        // The editor has no route argument: it shows the row the routes list stands on, so the
        // list is positioned before the window is shown.
        f->selectRoute(route);
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
        // Record numbers count from 1, while currentRow() and grid rows count from 0. Cases with
        // an empty route pass 0.
        editor->QPPM().setRecNo(recNo);
    }

    // Picks point `punkt` in the picker the editor is about to open (0: Cancel).
    void pickNext(qint64 punkt)
    {
        // The action runs later, inside the click that opens the picker, when this function has
        // long returned; that is why punkt is captured by value.
        WhenShown(*picker, [this, punkt] {
            if (punkt == 0) {
                picker->BCancelClick();
                return;
            }
            // The picker opens on a row of its own choosing, so the wanted point is located first;
            // OK then takes the current row.
            QVERIFY(picker->QP().locate("Code", punkt));
            // Read before OK, while the picker still stands on the chosen row. Column 5, counted
            // from 0, holds the distance. A cancelled pick leaves shownDistance as it was.
            shownDistance = picker->findChild<DataGrid*>("GM")->gridModel()->displayText(picker->QP().currentRow(), 5);
            picker->BOKClick();
        });
    }

    // The distance the picker showed for the point picked last.
    QString shownDistance;

    // The distance in whole km between two points of the database, as the picker shows it.
    QString distanceBetween(qint64 a, qint64 b)
    {
        // Coordinates are stored as text such as N55*58.40 and have to become radians before the
        // distance function can use them.
        const auto position = [this](qint64 punkt) {
            arvel::db::Query q(this->f->db, QStringLiteral("SELECT LAT, LON FROM Punkts WHERE Code = %1").arg(punkt));
            q.exec();
            q.next();
            return nav::Position{nav::StoredCoordToRadians(q.value(0).toString()),
                                 nav::StoredCoordToRadians(q.value(1).toString())};
        };
        // Computed from the two points rather than written as a number, so the comparison tells
        // which neighbour the picker measured from, not whether the formula is right.
        return FormatDisplayValue(nav::GreatCircleDistance(position(a), position(b)), QStringLiteral("0"));
    }

    // A calculated three-point route UUEE - KLO (beacon) - ULLI.
    qint64 threePointRoute(bool calculated = true)
    {
        // The beacon list runs parallel to the points: the first entry is null, the second puts
        // TVR on KLO, and ULLI, past the end of the list, gets null from the fixture.
        return f->route("Moscow - St Petersburg", {code["UUEE"], code["KLO"], code["ULLI"]}, calculated,
                        {QVariant(), beacon});
    }

    // Reads the flag from the routes list's current row, whereas f->calculated asks the table. The
    // two agree only if the editor has refreshed the list after its change.
    bool listCalculated() { return f->routes.boolean("FCalc"); }

private Q_SLOTS:
    void init()
    {
        // Gives each test, and each data row, its own program folder and database, so that edits
        // made by one are not seen by the next.
        f = std::make_unique<RoutesFixture>();
        // The points differ on purpose. UUEE and ULLI are airports, which Airport properties
        // needs; KLO is a VOR with its FHMS flag set, which gives the grid's "*" mark; AR stays
        // off the three-point route, so it is free to be added or swapped in.
        code["UUEE"] = f->punkt("UUEE", "Airport", "Sheremetyevo", "N55*58.40", "E037*24.90", 10.0, 627);
        code["KLO"] = f->punkt("KLO", "VOR", "Kaluga", "N56*30.00", "E035*00.00", 9.5, {}, true);
        code["ULLI"] = f->punkt("ULLI", "Airport", "Pulkovo", "N59*48.00", "E030*16.00", 8.0, 78);
        code["AR"] = f->punkt("AR", "NDB", "Arzamas", "N55*23.00", "E043*50.00", 11.0);
        // The fixture gives beacons a Range of 300, which leaves TVR within reach of the route's
        // first two points.
        beacon = f->beacon("TVR", "Tver", "N56*50.00", "E035*54.00", 9.0);
        picker = std::make_unique<TF_PPMSel>();
        beaconPicker = std::make_unique<TF_RSBNSel>();
        // The editor takes the routes list and the point picker at construction; the beacon picker
        // is handed over separately and is needed before Select beacon can be used.
        editor = std::make_unique<TF_Points>(f->routes, *picker);
        editor->setBeaconPicker(*beaconPicker);
    }

    void cleanup()
    {
        // Reverse order of init(): the editor goes before the pickers and the routes list it uses,
        // and the fixture with the database goes last.
        editor.reset();
        beaconPicker.reset();
        picker.reset();
        f.reset();
    }

    void everyCaptionFindsItsControl()
    {
        // The returned list must be empty for the test to count all captions as placed; if a
        // control is renamed without its caption, the odd one shows up in the comparison.
        QCOMPARE(ApplyWindowCaptions(editor.get(), "TF_Points", QString()), QStringList());
        QCOMPARE(editor->windowTitle(), QString("View/edit route"));
        QCOMPARE(child<QPushButton>("BDelM")->text(), QString("Delete correction"));
        // The menu's mnemonics are the program's own, not the language file's.
        QCOMPARE(child<QMenu>("PMenu1")->actions().at(1)->text().remove(u'&'), QString("Airport properties"));
    }

    void showsTheRouteAndItsPoints()
    {
        const qint64 route = threePointRoute();
        // Values with a second decimal show the rounding: 619.94 appears as 619.9 and -4.06 as
        // -4.1. The update comes before openOn so that the editor reads it when it opens.
        db::Exec(f->db, QString("UPDATE Routes SET S = 619.94, Vilka = -4.06, FL = 10100 WHERE Code = %1").arg(route));
        openOn(route);
        QCOMPARE(child<QLineEdit>("PName")->text(), QString("Moscow - St Petersburg"));
        QCOMPARE(child<QLineEdit>("PAP_P")->text(), QString("DEST"));
        QCOMPARE(child<QLineEdit>("PS")->text(), QString("619.9"));
        QCOMPARE(child<QLineEdit>("PVilka")->text(), QString("-4.1"));
        QCOMPARE(child<FlightLevelEdit>("PFL")->text(), QString("10 100"));
        QVERIFY(child<QLineEdit>("PName")->hasFocus());

        // Takes row index 1, the route's second point, because KLO is the one that carries a
        // beacon.
        const RowSetModel* m = child<DataGrid>("GPPM")->gridModel();
        QStringList firstRow;
        for (int c = 0; c < m->columnCount(); ++c)
            firstRow << m->displayText(1, c);
        // The fixture stores S as -20.5, yet the grid shows 20.5: the sign is not displayed. The
        // fourth text is empty for KLO, whose mark in that column is checked in gridDrawing.
        QCOMPARE(firstRow, QStringList({"2", "KLO", "Kaluga", "", "100.5", "20.5", "TVR", "Tver", "7.5"}));
        // Column 8 holds Dm. It is hidden from the user, but the model still delivers its text,
        // which is why 7.5 appears in the row above.
        QVERIFY(child<DataGrid>("GPPM")->isColumnHidden(8));

        const ProgressMeter& meter = editor->meter();
        QCOMPARE(meter.text(), QString("Route calculate"));
        QCOMPARE(meter.textColor(), kGreen);
        QCOMPARE(meter.fillColor(), QColor(0, 255, 0));
    }

    // Stripes by record number, the current row on dark blue with the focus
    // and on grey without, and "*" beside a hand-typed declination.
    void gridDrawing()
    {
        openOn(threePointRoute(), 1);
        DataGrid* grid = child<DataGrid>("GPPM");
        // Asks the grid for a cell's style through a hand-made context, so neither painting nor
        // real keyboard focus is involved. Record 1 is grid row 0, so only row 0 counts as
        // selected here.
        const auto style = [&](int row, int column, bool focused) {
            CellContext c;
            c.row = row;
            c.column = column;
            c.selected = row == editor->QPPM().currentRow();
            c.gridFocused = focused;
            return grid->styleOf(c);
        };
        QCOMPARE(style(0, 1, true).background, QColor(0, 0, 102));
        QCOMPARE(style(0, 1, true).foreground, kWhite);
        QCOMPARE(style(0, 1, false).background, QColor(128, 128, 128));
        // Row 0 is covered by the selection colour, so the stripes are read from the next two:
        // record 2 is white and record 3 pale green.
        QCOMPARE(style(1, 1, true).background, kWhite);
        QCOMPARE(style(2, 1, true).background, QColor(240, 255, 240));
        QCOMPARE(style(2, 1, true).foreground, QColor(0, 0, 0));
        // Only KLO, at row 1, was stored with FHMS true; ULLI at row 2 was not and has no mark.
        QCOMPARE(style(1, 3, true).mark, QString("*"));
        QCOMPARE(style(2, 3, true).mark, QString());
    }

    // Which point commands a row allows.
    void buttonStates_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("enabled");  // Add Change Delete Select beacon, Delete correction, Airport properties
        // Add inserts after the current row and is off on the last point, which a single point
        // also is. The last point starts no leg, so Select beacon is off there too. Delete
        // correction needs a beacon on the row, and the last digit is 1 only on an airport, so KLO
        // gives 0.
        QTest::newRow("one point (an airport)") << 1 << 1 << "000001";
        QTest::newRow("first of three") << 3 << 1 << "100101";
        QTest::newRow("inner, with beacon") << 3 << 2 << "111110";
        QTest::newRow("last of three") << 3 << 3 << "000001";
        QTest::newRow("no points: the first may be added") << 0 << 0 << "100000";
    }

    void buttonStates()
    {
        QFETCH(int, points);
        QFETCH(int, row);
        QFETCH(QString, enabled);
        const QList<qint64> all{code["UUEE"], code["KLO"], code["ULLI"]};
        // mid(0, points) takes the first points of the full route, and none for 0. Surplus beacon
        // entries do no harm, as the fixture walks the points and not the beacons.
        const qint64 route = f->route("R", all.mid(0, points), false, {QVariant(), beacon});
        openOn(route, row);
        QString state;
        for (const char* name : {"BNewP", "BEditP", "BDelP", "BSelectM", "BDelM"})
            state += child<QPushButton>(name)->isEnabled() ? u'1' : u'0';
        // Airport properties is the second action of the popup menu, found by position; inserting
        // an entry before it would shift this check to another command.
        state += child<QMenu>("PMenu1")->actions().at(1)->isEnabled() ? u'1' : u'0';
        QCOMPARE(state, enabled);
    }

    void addInsertsAfterTheCurrentPoint_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("neighbour");  // the picker's distances are from it
        // Adding on row 1 gives AR number 2 and moves KLO from 2 to 3 and ULLI from 3 to 4. There
        // is no case for the last row, where the button is disabled.
        QTest::newRow("on the first row") << 3 << 1 << "1:UUEE 2:AR 3:KLO 4:ULLI" << "UUEE";
        QTest::newRow("on an inner row") << 3 << 2 << "1:UUEE 2:KLO 3:AR 4:ULLI" << "KLO";
        QTest::newRow("into an empty route") << 0 << 0 << "1:AR" << "";
    }

    void addInsertsAfterTheCurrentPoint()
    {
        QFETCH(int, points);
        QFETCH(int, row);
        QFETCH(QString, expected);
        QFETCH(QString, neighbour);
        const QList<qint64> all{code["UUEE"], code["KLO"], code["ULLI"]};
        const qint64 route = f->route("R", all.mid(0, points), true);
        openOn(route, row);
        // Has to come before the click, which does not return until the picker has closed.
        pickNext(code["AR"]);
        click("BNewP");
        QCOMPARE(f->pointsOf(route), expected);
        // An empty route has no point to measure from, so the picker must show no distance at all.
        QCOMPARE(shownDistance, neighbour.isEmpty() ? QString() : distanceBetween(code[neighbour], code["AR"]));
        QCOMPARE(editor->QPPM().text("ID"), QString("AR"));
        // The new point becomes the current row, one below the old one; in an empty route that is
        // 0 + 1 = 1.
        QCOMPARE(editor->QPPM().recNo(), row + 1);
    }

    void deleteClosesTheGap_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("rowAfter");
        // The following points move up one number and the selection keeps its row number. Here
        // ULLI goes from 3 to 2, so row 2 is now the last; with four points AR takes the place of
        // KLO.
        QTest::newRow("second of three: selection on the last row")
            << 3 << 2 << "Delete point 2 - KLO?" << "1:UUEE 2:ULLI" << 2;
        QTest::newRow("second of four: stays on row 2")
            << 4 << 2 << "Delete point 2 - KLO?" << "1:UUEE 2:AR 3:ULLI" << 2;
        QTest::newRow("third of four") << 4 << 3 << "Delete point 3 - AR?" << "1:UUEE 2:KLO 3:ULLI" << 3;
    }

    void deleteClosesTheGap()
    {
        QFETCH(int, points);
        QFETCH(int, row);
        QFETCH(QString, question);
        QFETCH(QString, expected);
        QFETCH(int, rowAfter);
        QList<qint64> punkts{code["UUEE"], code["KLO"], code["AR"], code["ULLI"]};
        // Without AR the list is the usual UUEE, KLO, ULLI, so point 2 is KLO in both lengths.
        if (points == 3)
            punkts.removeAt(2);
        const qint64 route = f->route("R", punkts, true);
        openOn(route, row);

        RecordingMessages messages;
        // Answers No to the first question only. The second click below has no answer queued, and
        // the test counts on that being taken as Yes.
        messages.answers = {false};
        click("BDelP");
        QCOMPARE(messages.texts(), QStringList(question));
        // pointsOf writes one colon per point, so counting colons counts the points left.
        QCOMPARE(f->pointsOf(route).count(':'), points);
        QVERIFY(f->calculated(route));

        click("BDelP");
        QCOMPARE(f->pointsOf(route), expected);
        QCOMPARE(editor->QPPM().recNo(), rowAfter);
        // Checked only after the confirmed deletion; the refused one above must leave the flag
        // set.
        QVERIFY(!f->calculated(route));
    }

    // Which changes clear the calculated flag, in the file, in the routes
    // list and on the meter; what each leaves on the changed row.
    void calculatedFlag_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("calculatedAfter");
        QTest::addColumn<QString>("rowAfter");  // ID MPU S RSBN Dm of row 2
        // Row 2 is read again afterwards, whatever now stands there: adding after KLO leaves KLO
        // at 2, deleting it brings ULLI up. For these two only the ID is compared.
        QTest::newRow("add") << "add" << false << "KLO";
        QTest::newRow("delete") << "delete" << false << "ULLI";
        QTest::newRow("replace by another point") << "replace AR" << false << "AR";
        QTest::newRow("replace by the same point") << "replace KLO" << true << "KLO 100.5 -20.5 beacon 7.5";
        QTest::newRow("picker cancelled") << "replace cancel" << true << "KLO 100.5 -20.5 beacon 7.5";
        // Only the beacon is removed. MPU, S and Dm keep their old values, and the cleared flag
        // marks them as out of date.
        QTest::newRow("delete correction") << "delete correction" << false << "KLO 100.5 -20.5 Null 7.5";
        QTest::newRow("delete correction answered No") << "keep correction" << true << "KLO 100.5 -20.5 beacon 7.5";
    }

    void calculatedFlag()
    {
        QFETCH(QString, operation);
        QFETCH(bool, calculatedAfter);
        QFETCH(QString, rowAfter);
        const qint64 route = threePointRoute(true);
        openOn(route, 2);
        RecordingMessages messages;
        if (operation == "add") {
            pickNext(code["AR"]);
            click("BNewP");
        } else if (operation == "delete") {
            click("BDelP");
        } else if (operation.startsWith("replace")) {
            // The part after the first space names the point, so "replace AR" gives AR, and
            // "replace cancel" becomes 0, which makes pickNext cancel.
            const QString id = operation.section(' ', 1);
            pickNext(id == "cancel" ? 0 : code[id]);
            click("BEditP");
        } else {
            // The comparison itself is the answer: Yes for "delete correction" and No for "keep
            // correction", the only other operation that reaches this branch.
            messages.answers = {operation == "delete correction"};
            click("BDelM");
            QCOMPARE(messages.texts().value(0), QString("Delete correction?"));
        }

        // The flag is checked where it is stored, in the routes list and on the meter, since an
        // edit could update one and forget another.
        QCOMPARE(f->calculated(route), calculatedAfter);
        QCOMPARE(listCalculated(), calculatedAfter);
        const ProgressMeter& meter = editor->meter();
        // The trailing space is part of the expected text when an edit or a failed calculation
        // clears the flag. A route opened as not calculated shows the text without it, so the two
        // cannot share a constant.
        QCOMPARE(meter.text(), calculatedAfter ? QString("Route calculate") : QString("Route no calculate "));
        QCOMPARE(meter.textColor(), calculatedAfter ? kGreen : kRed);
        if (!calculatedAfter)
            QCOMPARE(meter.backgroundColor(), kWhite);

        // Reads the table directly, so S appears with its stored sign, -20.5, unlike in the grid.
        db::Query q(f->db, QString("SELECT Punkts.ID, MPU, S, Points.RSBN, Dm FROM Points INNER JOIN Punkts ON "
                                   "Points.Punkt = Punkts.Code WHERE Route = %1 AND Number = 2").arg(route));
        q.exec();
        QVERIFY(q.next());
        QStringList row{q.text("ID")};
        // Replacing a point by itself or cancelling must leave all four leg values alone. The
        // beacon key is whatever the database assigned, so a value that is not null is written as
        // the word "beacon".
        if (operation != "add" && operation != "delete" && operation != "replace AR") {
            for (const char* field : {"MPU", "S", "RSBN", "Dm"}) {
                const QVariant v = q.value(field);
                row << (v.isNull() ? QString("Null") : QString(field) == "RSBN" ? QString("beacon") : v.toString());
            }
        } else if (operation == "replace AR") {
            // Another point: the old leg's values are gone.
            for (const char* field : {"MPU", "S", "RSBN", "Dm"})
                QVERIFY2(q.isNull(field), field);
        }
        QCOMPARE(row.join(' '), rowAfter);
        QCOMPARE(messages.errors(), QStringList());
    }

    // Select beacon: the picker opens on the row's beacon; a different
    // choice (a row without a beacon counts as different) sets the leg's
    // beacon and makes the route not calculated.
    void selectBeacon_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("pick");        // "cancel", or the beacon's ID
        QTest::addColumn<QString>("openedOn");
        QTest::addColumn<QString>("beaconAfter");  // ID shown on the row afterwards
        QTest::addColumn<bool>("calculatedAfter");
        // TVR is what KLO already has, so picking it again must change nothing, while BKL counts
        // as an edit.
        QTest::newRow("another beacon") << 2 << "BKL" << "TVR" << "BKL" << false;
        QTest::newRow("the same beacon") << 2 << "TVR" << "TVR" << "TVR" << true;
        // With no beacon on the row the picker opens on the nearest one. From UUEE, BKL is roughly
        // 30 km away and TVR roughly 130 km, so it opens on BKL; choosing TVR still clears the
        // flag because the row had none.
        QTest::newRow("a point without one") << 1 << "TVR" << "BKL" << "TVR" << false;
        QTest::newRow("cancelled") << 2 << "cancel" << "TVR" << "TVR" << true;
    }

    void selectBeacon()
    {
        QFETCH(int, row);
        QFETCH(QString, pick);
        QFETCH(QString, openedOn);
        QFETCH(QString, beaconAfter);
        QFETCH(bool, calculatedAfter);
        // Kaluga's own beacon lies nearer to UUEE than Tver does.
        const qint64 bkl = f->beacon("BKL", "Kaluga", "N55*50.00", "E037*00.00", 2.0);
        const qint64 route = threePointRoute(true);
        openOn(route, row);
        RecordingMessages messages;
        QString opened;
        // The lambda may capture locals by reference because the click below runs the modal picker
        // to its end before they go out of scope.
        WhenShown(*beaconPicker, [&] {
            // Noted before any choice is made, as locating a beacon moves the picker's current
            // row.
            opened = beaconPicker->QM().text("ID");
            if (pick == "cancel") {
                beaconPicker->BCancelClick();
                return;
            }
            QVERIFY(beaconPicker->QM().locate("ID", pick));
            beaconPicker->BOKClick();
        });
        click("BSelectM");
        QCOMPARE(opened, openedOn);
        QCOMPARE(messages.errors(), QStringList());
        QCOMPARE(editor->QPPM().recNo(), row);
        QCOMPARE(editor->QPPM().text("RSBN_ID"), beaconAfter);
        // The grid shows the beacon's ID through a join, so the key stored on the point is checked
        // as well.
        const qint64 stored = db::Scalar(f->db, QString("SELECT RSBN FROM Points WHERE Route = %1 AND Number = %2")
                                                    .arg(route).arg(row)).toLongLong();
        QCOMPARE(stored, beaconAfter == "BKL" ? bkl : beacon);
        QCOMPARE(f->calculated(route), calculatedAfter);
        QCOMPARE(listCalculated(), calculatedAfter);
        QCOMPARE(editor->meter().textColor(), calculatedAfter ? kGreen : kRed);
    }

    void selectBeaconWithNoneInRange()
    {
        // TVR lies about 66 km from KLO, so a Range of 1 leaves no candidate. The editor must say
        // so without opening the picker and must keep the beacon already on the leg.
        db::Exec(f->db, "UPDATE RSBN SET Range = 1");
        const qint64 route = threePointRoute(true);
        openOn(route, 2);
        RecordingMessages messages;
        click("BSelectM");
        QCOMPARE(messages.errors(), QStringList{"RSBN is not found within range"});
        QCOMPARE(messages.messages.front().owner, editor.get());
        QVERIFY(!beaconPicker->isVisible());
        QCOMPARE(editor->QPPM().text("RSBN_ID"), QString("TVR"));
        QVERIFY(f->calculated(route));
    }

    void calculateTurnsTheMeterGreenWithTheValues()
    {
        // The worked route: 619.9 km, fork -4.1.
        const qint64 route = threePointRoute(false);
        // Opened on row 2 so that the later check shows the calculation returning to the same row
        // after rereading the list.
        openOn(route, 2);
        ProgressMeter& meter = editor->meter();
        QCOMPARE(meter.text(), QString("Route no calculate"));
        QCOMPARE(meter.textColor(), kRed);
        QCOMPARE(meter.backgroundColor(), kWhite);

        RecordingMessages messages;
        click("BCalc");
        // The message is compared whole, including its line ends and the rounded totals, which
        // must agree with the PS and PVilka fields below.
        QCOMPARE(messages.texts(), QStringList("Calculation is complete\r\n\r\nDistance = 619.9 km.\r\nFork = -4.1 deg."));
        QCOMPARE(messages.messages.first().owner, editor.get());
        QCOMPARE(meter.text(), QString("Route calculate"));
        QCOMPARE(meter.textColor(), kGreen);
        // Once calculated, the meter gives up its white warning background for the window's
        // ordinary button colour.
        QCOMPARE(meter.backgroundColor(), editor->palette().color(QPalette::Button));
        // The maximum matches the two legs of a three-point route, and the position is back at 0
        // once the work is done.
        QCOMPARE(meter.maximum(), 2);
        QCOMPARE(meter.position(), 0);

        QCOMPARE(child<QLineEdit>("PS")->text(), QString("619.9"));
        QCOMPARE(child<QLineEdit>("PVilka")->text(), QString("-4.1"));
        QVERIFY(f->calculated(route));
        QVERIFY(listCalculated());
        // The routes list is read again to pick up the flag and must come back to the same route.
        QCOMPARE(f->routes.integer("Code"), route);
        QCOMPARE(editor->QPPM().recNo(), 2);
        const RowSetModel* m = child<DataGrid>("GPPM")->gridModel();
        // A leg's values stand on the row of its first point: 160.2 on UUEE and 459.7 on KLO add
        // up to the 619.9 shown as total. The fixture stored 100.5, -20.5 and 7.5 there, so these
        // numbers can only come from the calculation.
        QCOMPARE(m->displayText(0, 4) + ' ' + m->displayText(0, 5), QString("282.4 160.2"));
        QCOMPARE(m->displayText(1, 4) + ' ' + m->displayText(1, 5) + ' ' + m->displayText(1, 8),
                 QString("315.4 459.7 465.3"));
    }

    void calculateRefusesFewerThanTwoPoints()
    {
        // One point makes no leg, so the calculation is refused with a message and the flag stays
        // as it was.
        const qint64 route = f->route("R", {code["UUEE"]}, false);
        openOn(route);
        RecordingMessages messages;
        click("BCalc");
        QCOMPARE(messages.errors(), QStringList("The route must contain not less two points"));
        QVERIFY(!f->calculated(route));
    }

    void failedCalculationLeavesTheRouteNotCalculated()
    {
        const qint64 route = threePointRoute(false);
        // Takes away the declination of the last point, which the calculation cannot do without.
        // The route has enough points, so it gets past the count check and fails during the work.
        db::Exec(f->db, QString("UPDATE Punkts SET MS = NULL WHERE Code = %1").arg(code["ULLI"]));
        openOn(route);
        RecordingMessages messages;
        click("BCalc");
        QCOMPARE(messages.errors().size(), 1);
        QCOMPARE(editor->meter().text(), QString("Route no calculate "));
        QCOMPARE(editor->meter().textColor(), kRed);
        QVERIFY(!f->calculated(route));
        // A null override cursor means the wait cursor was taken off again, on the failure path
        // too.
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    // Closing a route without points offers to delete it.
    void closeOnAnEmptyRoute_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("Yes deletes the route") << true;
        QTest::newRow("No keeps it") << false;
    }

    void closeOnAnEmptyRoute()
    {
        QFETCH(bool, answer);
        // A second route, so that after the deletion the list still has a row to stand on.
        const qint64 other = threePointRoute();
        const qint64 route = f->route("Empty", {}, false);
        openOn(route);
        RecordingMessages messages;
        messages.answers = {answer};
        click("BOK");
        QCOMPARE(messages.texts(), QStringList("In route no nor one point\nDelete route?"));
        QVERIFY(!editor->isVisible());
        QCOMPARE(db::Scalar(f->db, QString("SELECT count(*) FROM Routes WHERE Code = %1").arg(route)).toInt(),
                 answer ? 0 : 1);
        // Two routes exist at first. Yes leaves one row, positioned on the other route; No leaves
        // both and keeps the empty route current.
        QCOMPARE(f->routes.rowCount(), answer ? 1 : 2);
        QCOMPARE(f->routes.integer("Code"), answer ? other : route);
    }

    void closeOnARouteWithPointsAsksNothing()
    {
        const qint64 route = threePointRoute();
        openOn(route);
        RecordingMessages messages;
        // Goes through the window's close event and not the OK button, so both ways of closing are
        // covered by the tests.
        editor->close();  // the close box
        QCOMPARE(messages.texts(), QStringList());
        QVERIFY(!editor->isVisible());
        QCOMPARE(f->pointsOf(route), QString("1:UUEE 2:KLO 3:ULLI"));
    }

    // Close writes the header; an apostrophe in the name becomes a backquote.
    void closeSavesNameAndFlightLevel()
    {
        const qint64 route = threePointRoute();
        openOn(route);
        auto* name = child<QLineEdit>("PName");
        name->clear();
        QTest::keyClicks(name, "Pilot's route");
        // Checked straight after typing, before anything is saved: the field itself replaces the
        // apostrophe.
        QCOMPARE(name->text(), QString("Pilot`s route"));
        QTest::keyClick(name, Qt::Key_Return);
        auto* fl = child<FlightLevelEdit>("PFL");
        QVERIFY(fl->hasFocus());
        // Each Up adds 100, so two presses take 10000 to the 10200 expected in the table.
        fl->setValue(10000);
        QTest::keyClick(fl, Qt::Key_Up);
        QTest::keyClick(fl, Qt::Key_Up);
        click("BOK");
        db::Query q(f->db, QString("SELECT Name, FL, FCalc FROM Routes WHERE Code = %1").arg(route));
        q.exec();
        QVERIFY(q.next());
        QCOMPARE(q.text("Name"), QString("Pilot`s route"));
        QCOMPARE(q.integer("FL"), qint64(10200));
        QVERIFY(q.boolean("FCalc"));  // editing the header keeps the route calculated
        QCOMPARE(f->routes.text("Name"), QString("Pilot`s route"));
    }

    // A header that cannot be saved (an empty name, a flight level of 0) is
    // named on Close: No keeps the editor open on the field, Yes closes it
    // with the header as stored. Print refuses it with the same words.
    void headerThatCannotBeSaved_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QString>("focus");
        // Spaces alone count as an empty name. Each case breaks one field and leaves the other
        // valid, so the message and the focused field are unambiguous.
        QTest::newRow("empty name") << "  " << 9100 << "Field not filled [Name]" << "PName";
        QTest::newRow("flight level 0") << "Route" << 0 << "FL, meters: enter a number from 100 to 99999" << "PFL";
    }
    void headerThatCannotBeSaved()
    {
        QFETCH(QString, name);
        QFETCH(int, level);
        QFETCH(QString, problem);
        QFETCH(QString, focus);
        const qint64 route = threePointRoute();
        // A known stored level, so that the end of the test can tell "left as stored" from
        // "written as 0".
        db::Exec(f->db, QString("UPDATE Routes SET FL = 10100 WHERE Code = %1").arg(route));
        openOn(route);
        child<QLineEdit>("PName")->setText(name);
        child<FlightLevelEdit>("PFL")->setValue(level);
        RecordingMessages messages;
        // Print has to save the header before it can print, so it runs into the same problem and
        // stops with an error instead of a question.
        click("BPrint");
        QCOMPARE(messages.errors(), QStringList{problem});
        // Clears the recorded texts so that the next comparison sees only what Close says.
        messages.clear();
        messages.answers = {false};
        click("BOK");
        QCOMPARE(messages.texts(), QStringList{problem + "\nClose without saving these changes?"});
        QVERIFY(editor->isVisible());
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        messages.clear();
        messages.answers = {true};
        // The second attempt uses the close box and gets Yes, so the window goes away after one
        // question.
        editor->close();
        QCOMPARE(messages.texts().size(), 1);
        QVERIFY(!editor->isVisible());
        db::Query q(f->db, QString("SELECT Name, FL FROM Routes WHERE Code = %1").arg(route));
        q.exec();
        QVERIFY(q.next());
        // Neither field is written, not even the valid one: in the flight level case the new name
        // "Route" is dropped together with the level.
        QCOMPARE(q.text("Name"), QString("Moscow - St Petersburg"));
        QCOMPARE(q.integer("FL"), qint64(10100));
    }

    // Regression: Enter in Name left the cursor in the flight level, so typing
    // 5700 over 9700 gave 95700, saved on Close.
    void flightLevelReachedByEnterIsReplacedByTyping()
    {
        const qint64 route = threePointRoute();
        openOn(route);
        auto* fl = child<FlightLevelEdit>("PFL");
        // Gives the field existing text to be replaced. Enter in the name must move the focus and
        // select this text, so that typing 5700 overwrites it instead of being inserted into it.
        fl->setValue(9700);
        QTest::keyClick(child<QLineEdit>("PName"), Qt::Key_Return);
        QVERIFY(fl->hasFocus());
        QTest::keyClicks(fl, "5700");
        click("BOK");
        QCOMPARE(db::Scalar(f->db, QString("SELECT FL FROM Routes WHERE Code = %1").arg(route)).toInt(), 5700);
    }

    // The fixture leaves FL unset. An empty level nobody touched must be stored as null again, and
    // it must not stop Close the way a level set to 0 does.
    void untouchedFlightLevelStaysNull()
    {
        const qint64 route = threePointRoute();
        openOn(route);
        click("BOK");
        QVERIFY(db::Scalar(f->db, QString("SELECT FL FROM Routes WHERE Code = %1").arg(route)).isNull());
    }

    void flightLevelLimits()
    {
        FlightLevelEdit fl;
        // One step up would give 100050, so the value stops at the upper limit of 99999.
        fl.setValue(99950);
        QTest::keyClick(&fl, Qt::Key_Up);
        QCOMPARE(fl.value(), 99999);
        // Zero stands for no level and is shown as empty text.
        fl.setValue(0);
        QCOMPARE(fl.text(), QString());
        fl.selectAll();
        // The field takes five digits; the sixth is ignored, leaving 12345.
        QTest::keyClicks(&fl, "123456");
        QCOMPARE(fl.value(), 12345);
    }

    void exportsRefuseARouteNotCalculated()
    {
        openOn(threePointRoute(false));
        RecordingMessages messages;
        // All three export buttons share one check, so each must give exactly one error with the
        // same words.
        for (const char* button : {"BToPLN", "BToQ40", "BToPSh"})
            click(button);
        QCOMPARE(messages.errors(), QStringList(3, "Route no calculate"));
    }

    // Point properties opens the point editor on the row's point; afterwards
    // the routes list and the point list are read again, and a route the
    // editor made not calculated shows so on the meter.
    void pointPropertiesReloadsAfterTheEditor()
    {
        const qint64 route = threePointRoute(true);
        openOn(route, 2);
        qint64 edited = 0;
        // Stands in for the point editor: it changes the point and clears the flag directly in the
        // tables. The editor under test can know of either change only by reading its lists again.
        editor->setPointPropertiesHandler([&](qint64 punkt) {
            edited = punkt;
            db::Exec(f->db, QString("UPDATE Punkts SET Name = 'Kaluga-2' WHERE Code = %1").arg(punkt));
            db::Exec(f->db, QString("UPDATE Routes SET FCalc = FALSE WHERE Code = %1").arg(route));
            return true;
        });
        DataGrid* grid = child<DataGrid>("GPPM");
        // Aims at the cell in grid row 1, which is record 2, KLO. Item views receive mouse events
        // on their viewport, and visualRect gives coordinates in that viewport.
        const QPoint at = grid->visualRect(grid->model()->index(1, 2)).center();
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(edited, code["KLO"]);
        QCOMPARE(editor->QPPM().recNo(), 2);
        QCOMPARE(editor->QPPM().text("Name"), QString("Kaluga-2"));
        QVERIFY(!listCalculated());
        QCOMPARE(editor->meter().textColor(), kRed);
    }

    // With the real point editor: a new hand-typed declination of a point on
    // the route makes the route not calculated, and the editor says so.
    void pointPropertiesWithThePointEditor()
    {
        PointsList points;
        TF_PPM ppm(points);
        // The editor puts the points list on the wanted point and then calls this function, which
        // runs the point window modally. The lambda refers to the local window, so the handler
        // must not be used after this test.
        editor->setPointEditor(points, [&ppm] {
            ppm.setMode(TF_PPM::Mode::Edit);
            ppm.exec();
        });
        const qint64 route = threePointRoute(true);
        openOn(route, 2);
        RecordingMessages messages;
        WhenShown(ppm, [&] {
            // Shows that the points list was moved to the row's point before the window opened.
            QCOMPARE(points.currentCode(), code["KLO"]);
            auto* hand = ppm.findChild<QLineEdit*>("PHMS");
            // KLO already has a hand-typed declination of 9.5; changing it to 7.0 alters what the
            // route was calculated from, so the flag has to go.
            hand->setText("7.0");
            QTest::mouseClick(ppm.findChild<QPushButton*>("BOK"), Qt::LeftButton);
        });
        // Called by name through the meta-object; the result is false if no such slot exists, so a
        // renamed slot fails here.
        QVERIFY(QMetaObject::invokeMethod(editor.get(), "C1Click"));
        QCOMPARE(messages.errors(), QStringList());
        QCOMPARE(db::Scalar(f->db, QString("SELECT MS FROM Punkts WHERE Code = %1").arg(code["KLO"])).toDouble(), 7.0);
        // The points list was opened only for the editor and must be closed again afterwards.
        QVERIFY(!points.isOpen());
        QVERIFY(!f->calculated(route));
        QVERIFY(!listCalculated());
        QCOMPARE(editor->meter().textColor(), kRed);
        QCOMPARE(editor->QPPM().recNo(), 2);
    }

    // Airport properties opens the airport window on the row's airport
    // through the points list, closed again afterwards; the point list is
    // read again on the same route point. Not on a point that is no airport.
    void airportPropertiesWithTheAirportWindow()
    {
        PointsList points;
        // A plain dialog is enough, because the test looks only at when the window is shown and
        // which point the list stands on.
        QDialog airportWindow;
        editor->setAirportWindow(points, airportWindow);
        const qint64 route = threePointRoute(true);
        openOn(route, 3);
        qint64 shownOn = 0;
        WhenShown(airportWindow, [&] {
            shownOn = points.currentCode();
            // Changes the name behind the editor's back, so the new text can appear in the grid
            // only if the point list is read again.
            db::Exec(f->db, QString("UPDATE Punkts SET Name = 'Pulkovo-1' WHERE Code = %1").arg(shownOn));
            airportWindow.close();
        });
        QVERIFY(editor->findChild<QAction*>("C2")->isEnabled());
        QVERIFY(QMetaObject::invokeMethod(editor.get(), "C2Click"));
        QCOMPARE(shownOn, code["ULLI"]);
        QVERIFY(!points.isOpen());
        QCOMPARE(editor->QPPM().recNo(), 3);
        QCOMPARE(editor->QPPM().text("Name"), QString("Pulkovo-1"));
        // Looking at an airport is no edit of the route, so the flag stays set.
        QVERIFY(listCalculated());

        editor->QPPM().setRecNo(2);
        QVERIFY(!editor->findChild<QAction*>("C2")->isEnabled());
        shownOn = 0;
        // Calling the slot directly bypasses the disabled action. shownOn staying 0 shows that the
        // slot itself also refuses a point that is no airport.
        QVERIFY(QMetaObject::invokeMethod(editor.get(), "C2Click"));
        QCOMPARE(shownOn, 0);
    }

    // The map beside the grid: the route's points and legs' beacons, the
    // current row's leg highlighted, a click on a point or a leg moving the
    // current row, and every edit shown at once.
    void mapFollowsTheList()
    {
        const qint64 route = threePointRoute();
        openOn(route, 1);
        MapView& map = editor->mapPane().view();
        QVERIFY(map.route());
        QCOMPARE(map.route()->points.size(), size_t(3));
        QCOMPARE(map.route()->points[1].id, QString("KLO"));
        QVERIFY(map.route()->points[1].beacon);
        QCOMPARE(map.route()->points[1].beacon->id, QString("TVR"));
        // Legs count from 0 and records from 1, so record 1 goes with leg 0 and record 2 with leg
        // 1.
        QCOMPARE(map.selectedLeg(), 0);
        editor->QPPM().setRecNo(2);
        QCOMPARE(map.selectedLeg(), 1);

        map.grab();  // paints, so that the map knows where it drew
        // Position in the map's own pixels; route points count from 0, so 2 is ULLI.
        const QPointF ulli = *map.renderer().routePointPosition(2);
        QTest::mouseClick(&map, Qt::LeftButton, {}, ulli.toPoint());
        QCOMPARE(editor->QPPM().recNo(), 3);
        const QPointF uuee = *map.renderer().routePointPosition(0);
        const QPointF klo = *map.renderer().routePointPosition(1);
        // Halfway between UUEE and KLO the click hits the leg and neither point. It selects the
        // leg's first point, so the current row goes from 3 to 1.
        QTest::mouseClick(&map, Qt::LeftButton, {}, ((uuee + klo) / 2).toPoint());
        QCOMPARE(editor->QPPM().recNo(), 1);

        editor->QPPM().setRecNo(2);
        // Catches the question that Delete asks; without an answer queued it goes ahead, and KLO
        // disappears from the map too.
        RecordingMessages messages;
        click("BDelP");
        QCOMPARE(map.route()->points.size(), size_t(2));
        QCOMPARE(map.route()->points[1].id, QString("ULLI"));
    }

    // The map also shows the database's airports and beacons (read once the
    // window is up); the Map switch hides it, a hidden map reads nothing and
    // stays hidden when the window comes back, and showing it again brings
    // the route as it is now.
    void mapShowsTheDatabaseAndCanBeHidden()
    {
        const qint64 route = threePointRoute();
        openOn(route, 1);
        MapView& map = editor->mapPane().view();
        // The database is read only after the window is up, so this keeps processing events until
        // the data arrives or the wait times out.
        QTRY_VERIFY(map.database() && !map.database()->empty());
        QCOMPARE(map.database()->points().size(), size_t(5));  // four points and the beacon

        auto* showMap = child<QCheckBox>("CBMap");
        QVERIFY(showMap->isChecked());
        // The second size of the splitter is the map's width; 0 means it is collapsed.
        QVERIFY(child<QSplitter>("SplitMap")->sizes()[1] > 300);
        showMap->click();
        QCOMPARE(child<QSplitter>("SplitMap")->sizes()[1], 0);
        // Saved while the window is still shown and the map hidden, so that the restore below has
        // this state to bring back.
        WindowMemory::save(editor.get());
        editor->hide();

        // A new window, as at the next start of the program.
        editor = std::make_unique<TF_Points>(f->routes, *picker);
        // The new editor knows nothing of the old one's settings, so the beacon picker is handed
        // over again.
        editor->setBeaconPicker(*beaconPicker);
        WindowMemory::restore(editor.get());
        openOn(route, 2);
        // The earlier pointer belonged to the window just replaced and must be looked up anew.
        showMap = child<QCheckBox>("CBMap");
        QVERIFY(!showMap->isChecked());
        QCOMPARE(child<QSplitter>("SplitMap")->sizes()[1], 0);
        // Gives a delayed read the time to happen, as it would with a visible map; only then does
        // finding no data show that a hidden map reads nothing.
        QTest::qWait(20);
        MapView& hidden = editor->mapPane().view();
        QVERIFY(!hidden.database() && !hidden.route());
        RecordingMessages messages;
        // Removes KLO from row 2. The map cannot follow while hidden, so the two points found
        // after it is shown again prove that it reads the current route.
        click("BDelP");  // an edit while the map is hidden
        showMap->click();
        QVERIFY(child<QSplitter>("SplitMap")->sizes()[1] > 300);
        QVERIFY(hidden.route() && hidden.database());
        QCOMPARE(hidden.route()->points.size(), size_t(2));
    }

    // Not a check: with ARVEL_SCREENSHOT_DIR set, saves the route editor as
    // the user sees it before and after Calculate, for a look by eye.
    void screenshots()
    {
        const QString dir = qEnvironmentVariable("ARVEL_SCREENSHOT_DIR");
        if (dir.isEmpty())
            QSKIP("ARVEL_SCREENSHOT_DIR is not set");
        // Adds two points to make a longer route for the pictures; this one has the same ID as the
        // beacon TVR but is a row of Punkts.
        const qint64 tver = f->punkt("TVR", "VOR", "Tver", "N56*50.00", "E035*54.00", 9.0);
        const qint64 bubis = f->punkt("BUBIS", "Intersection", "", "N57*40.00", "E033*10.00", 8.8);
        const qint64 route = f->route("Sheremetyevo - Pulkovo",
                                      {code["UUEE"], code["KLO"], tver, bubis, code["ULLI"]}, false,
                                      {QVariant(), beacon, QVariant(), beacon});
        // Clears the fixture's fixed leg values, so that the first picture shows an uncalculated
        // route without numbers.
        db::Exec(f->db, QString("UPDATE Points SET MPU = NULL, S = NULL, Dm = NULL WHERE Route = %1").arg(route));
        db::Exec(f->db, QString("UPDATE Routes SET FL = 10100 WHERE Code = %1").arg(route));
        openOn(route, 2);
        WhenShown(*picker, [&] {
            // Types the start of an ID into the picker's search field, and the short wait lets the
            // list catch up before the picture is taken. Cancelling leaves the route as it was.
            QTest::keyClicks(picker->findChild<QLineEdit*>("PID"), "TV");
            QTest::qWait(150);
            QVERIFY(picker->grab().save(dir + "/picker.png"));
            picker->BCancelClick();
        });
        click("BNewP");
        child<DataGrid>("GPPM")->setFocus();
        QTest::qWait(50);
        QVERIFY(editor->grab().save(dir + "/points_before.png"));
        // Keeps the message about the finished calculation from opening a real box and blocking
        // the run.
        RecordingMessages messages;
        click("BCalc");
        QTest::qWait(50);
        QVERIFY(editor->grab().save(dir + "/points_after.png"));
    }
};

// Creates the application object that widgets need and runs the private slots, with init and
// cleanup around each data row. The moc output is included after it because the class with
// Q_OBJECT is declared in a source file.
QTEST_MAIN(TestPoints)
#include "tst_points.moc"
