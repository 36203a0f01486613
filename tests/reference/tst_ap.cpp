// The airport window: elevation in feet and metres, the runway list and its
// limit, the correction beacon with the recomputed runways, and the save on
// close.

#include "tests/reference/airportfixture.h"

#include "app/widgets/datagrid.h"
#include "foundation/phrasebook.h"
#include "nav/runwaycorrection.h"

#include <QHeaderView>
#include <QSignalSpy>

using namespace arvel;
using test::AirportFixture;
using test::Child;
using test::WhenShown;

namespace {

// An airport with a beacon 6 km away: its runway "25" is the worked example
// (IZPU 260, Sm -5.3, Zm 2.9 once the beacon is chosen), "07" has no threshold.
struct Sample
{
    // Codes of the inserted rows, by which the tests read the database back after working in the
    // window.
    qint64 beacon = 0, airport = 0, ready = 0, bare = 0;

    // Writes into the fixture's open database, so the fixture has to be built first. `withBeacon`
    // only stores the beacon with the airport; the runways are not recomputed for it.
    explicit Sample(AirportFixture& f, bool withBeacon = false)
    {
        beacon = f.beacon("N56*00.00", "E037*30.00", 9.0, 200, "MR");
        airport = f.airport("UUEE", "N55*58.40", "E037*24.90", withBeacon ? QVariant(beacon) : QVariant(),
                            "Sheremetyevo");
        ready = f.runway(airport, "25", 250.0, "N55*58.40", "E037*24.90", 10.0, true);
        bare = f.runway(airport, "07", 70.0);
        // Marker values that no calculation here yields: "1 2 3" read back later means the runway
        // was left alone, Null that it was emptied.
        db::Exec(f.db(), "UPDATE Runways SET IZPU_P = 1, Sm_P = 2, Zm_P = 3");
    }
};

QWidget* AP(AirportFixture& f)
{
    return f.airportWindow.get();
}

// Chooses the current row of the beacon picker once it shows.
void PickBeacon(AirportFixture& f, bool choose)
{
    // Has to be called before the click that opens the picker, since that click returns only after
    // the picker has closed. The lambda captures by value because it runs after this function has
    // returned.
    TF_RSBNSel* picker = f.beaconPicker.get();
    WhenShown(*picker, [picker, choose] {
        if (choose)
            picker->BOKClick();
        else
            picker->BCancelClick();
    });
}

}  // namespace

// Each test, and each row of a data table, builds its own AirportFixture, so it starts with a
// fresh database and fresh windows. Answers to questions are put into `messages.answers`, and
// handlers for inner windows set with WhenShown, before the click that needs them.
class TestAirportWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void feetAndMetresInStep_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        // The text expected in the field that was not typed in.
        QTest::addColumn<QString>("other");
        QTest::newRow("1000 ft") << "PHFt" << "1000" << "304.8";
        // 328 x 0.3048 = 99.97, shown with one decimal as 100.0.
        QTest::newRow("328 ft") << "PHFt" << "328" << "100.0";
        QTest::newRow("-50 ft") << "PHFt" << "-50" << "-15.2";
        // 100 / 0.3048 = 328.08; feet are shown as a whole number.
        QTest::newRow("100 m") << "PHMt" << "100" << "328";
        // 32808 lies past the 32800 that the feet field accepts when typed, yet as a conversion
        // from metres it has to be shown and stored.
        QTest::newRow("10000 m beyond the feet's typing limit") << "PHMt" << "10000" << "32808";
        QTest::newRow("feet emptied") << "PHFt" << "" << "";
        QTest::newRow("metres emptied") << "PHMt" << "" << "";
    }
    void feetAndMetresInStep()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, other);
        AirportFixture f;
        Sample s(f);
        // A known elevation to start from, so that the "emptied" rows have something to clear. 630
        // ft is 192.02 m.
        db::Exec(f.db(), QStringLiteral("UPDATE Punkts SET H = 630 WHERE Code = %1").arg(s.airport));
        f.showAirport(s.airport);
        QCOMPARE(f.in(AP(f), "PHFt")->text(), QString("630"));
        QCOMPARE(f.in(AP(f), "PHMt")->text(), QString("192.0"));
        f.type(AP(f), qPrintable(field), typed);
        const char* otherField = field == "PHFt" ? "PHMt" : "PHFt";
        QCOMPARE(f.in(AP(f), otherField)->text(), other);
        // Leaving the field sets the other the same way.
        f.in(AP(f), otherField)->setFocus();
        QCOMPARE(f.in(AP(f), otherField)->text(), other);
        f.click(AP(f), "BClose");
        QVERIFY(!AP(f)->isVisible());
        const QVariant h = f.field(s.airport, "H");
        // The database holds feet whichever field was typed in: 100 m is stored as 328. An empty
        // field is stored as Null, not as 0.
        QCOMPARE(test::StoredText(h), field == "PHFt" ? (typed.isEmpty() ? "Null" : typed) : (other.isEmpty() ? "Null" : other));
    }

    // Shows one window first on an airport without runways, then on one with two, so whatever the
    // first showing hid or disabled has to come back in the second.
    void runwayListStates()
    {
        AirportFixture f;
        const qint64 empty = f.airport("UUWW");
        f.showAirport(empty);
        // 696 x 426 at the classic font with the map below; wider when the font widens the runway columns.
        QCOMPARE(AP(f)->height(), 736);
        QVERIFY(AP(f)->width() >= 696);
        QVERIFY(ApplyWindowCaptions(AP(f), "TF_AP", QString()).isEmpty());
        QVERIFY(!Child<DataGrid>(AP(f), "G1")->isVisible());
        QVERIFY(!Child<QPushButton>(AP(f), "Bedit")->isEnabled());
        QVERIFY(!Child<QPushButton>(AP(f), "Bdel")->isEnabled());
        QVERIFY(Child<QPushButton>(AP(f), "Badd")->isEnabled());
        // With the grid hidden, the focus falls to the elevation field; with runways it goes to
        // the grid, as checked below.
        QCOMPARE(QApplication::focusWidget(), f.in(AP(f), "PHFt"));
        QVERIFY(!Child<QPushButton>(AP(f), "BRSBNDel")->isEnabled());
        // showAirport opens the points list anew, which it needs to do to find the airport that
        // Sample is about to insert.
        AP(f)->close();

        Sample s(f, true);
        f.showAirport(s.airport);
        auto* grid = Child<DataGrid>(AP(f), "G1");
        QVERIFY(grid->isVisible());
        QCOMPARE(QApplication::focusWidget(), grid);
        QVERIFY(Child<QPushButton>(AP(f), "Bedit")->isEnabled());
        QVERIFY(Child<QPushButton>(AP(f), "BRSBNDel")->isEnabled());
        QCOMPARE(f.in(AP(f), "RSBNName")->text(), QString("MR MR beacon"));
        // Runways in Code order; a hand-typed declination is marked.
        QCOMPARE(f.runways.rows().valueAt(0, "Runway").toString(), QString("25"));
        // Row 0 is runway 25, inserted with the hand mark, and row 1 is 07, inserted without it;
        // column 11 carries the mark.
        QCOMPARE(grid->styleOf({0, 11, false, false}).mark, QString("*"));
        QCOMPARE(grid->styleOf({1, 11, false, false}).mark, QString());
        QCOMPARE(grid->gridModel()->displayText(0, 6), QString("10.0"));
        // Every column is in sight, the hand mark's too.
        int columns = 0;
        // Covers all twelve columns, 0 to 11. If their sum passed the viewport's width, the last
        // ones could be reached only by scrolling.
        for (int c = 0; c < 12; ++c)
            columns += grid->columnWidth(c);
        QVERIFY2(columns <= grid->viewport()->width(), qPrintable(QString::number(columns)));
    }

    // Add is enabled below ten runways only, and again after a delete.
    void tenRunwaysAtMost()
    {
        AirportFixture f;
        const qint64 ap = f.airport("UUEE");
        for (int i = 1; i <= 9; ++i)
            f.runway(ap, QStringLiteral("R%1").arg(i), 10.0 * i);
        f.showAirport(ap);
        // The pointer stays good across the close and the second showing, because the fixture
        // keeps the same window object throughout.
        auto* add = Child<QPushButton>(AP(f), "Badd");
        QVERIFY(add->isEnabled());
        AP(f)->close();
        // Inserted straight into the table while the window is closed, so the window meets the
        // tenth runway only when it is shown again.
        f.runway(ap, "R10", 100.0);
        f.showAirport(ap);
        QVERIFY(!add->isEnabled());
        // Queued before the click, because the question is asked and answered within it.
        f.messages.answers = {true};
        f.click(AP(f), "Bdel");
        QCOMPARE(f.messages.texts(), QStringList{"Delete runway?"});
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Runways WHERE AP = %1").arg(ap)), 9);
        QVERIFY(add->isEnabled());
        // The list is checked as well as the table: it has to have dropped the deleted row too.
        QCOMPARE(f.runways.rowCount(), 9);
    }

    void deleteRunwayAnsweredNoOrFailing_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QStringList>("errors");
        QTest::newRow("No") << false << false << QStringList{};
        QTest::newRow("delete fails") << true << true << QStringList{"Error of removing"};
    }
    void deleteRunwayAnsweredNoOrFailing()
    {
        QFETCH(bool, answer);
        QFETCH(bool, locked);
        QFETCH(QStringList, errors);
        AirportFixture f;
        Sample s(f);
        // The trigger makes SQLite abort the delete, so the failure comes from the database itself
        // after the user has said Yes.
        if (locked)
            db::Exec(f.db(), "CREATE TRIGGER Keep BEFORE DELETE ON Runways BEGIN SELECT RAISE(ABORT, 'kept'); END");
        f.showAirport(s.airport);
        f.messages.answers = {answer};
        f.click(AP(f), "Bdel");
        QCOMPARE(f.messages.errors(), errors);
        QCOMPARE(f.count("SELECT COUNT(*) FROM Runways"), 2);
        QCOMPARE(f.runways.rowCount(), 2);
    }

    // Choosing the beacon recomputes every runway: the ready one gets its
    // values, the other has them emptied. Cancelling changes nothing.
    void chooseBeacon_data()
    {
        QTest::addColumn<bool>("choose");
        QTest::newRow("chosen") << true;
        QTest::newRow("picker cancelled") << false;
    }
    void chooseBeacon()
    {
        QFETCH(bool, choose);
        AirportFixture f;
        Sample s(f);
        f.showAirport(s.airport);
        PickBeacon(f, choose);
        f.click(AP(f), "BRSBNSel");
        // Cancelling the picker is no error: neither row of the table may bring up a message.
        QVERIFY2(f.messages.messages.isEmpty(), qPrintable(f.messages.texts().join('|')));
        QCOMPARE(test::StoredText(f.field(s.airport, "RSBN")), choose ? QString::number(s.beacon) : QString("Null"));
        QCOMPARE(f.correction(s.ready), choose ? QString("260 -5.3 2.9") : QString("1 2 3"));
        // This runway has no threshold to calculate from. Its old values are emptied rather than
        // kept, since they would not belong to the new beacon.
        QCOMPARE(f.correction(s.bare), choose ? QString("Null Null Null") : QString("1 2 3"));
        QCOMPARE(Child<QPushButton>(AP(f), "BRSBNDel")->isEnabled(), choose);
        // The field shows the beacon's ID and name with a space between them, so without a beacon
        // the space alone is left.
        QCOMPARE(f.in(AP(f), "RSBNName")->text(), choose ? QString("MR MR beacon") : QString(" "));
        // The grid shows the new values.
        QCOMPARE(Child<DataGrid>(AP(f), "G1")->gridModel()->displayText(0, 9), choose ? QString("-5.3") : QString("2.0"));
        QVERIFY(AP(f)->isVisible());
    }

    // PickBeacon is not called here: the message has to come in place of the picker, which nothing
    // in this test would close.
    void noBeaconInRange()
    {
        AirportFixture f;
        Sample s(f);
        // The sample beacon stands about 6 km from the airport, so a range of 1 puts the airport
        // outside it.
        db::Exec(f.db(), "UPDATE RSBN SET Range = 1");
        f.showAirport(s.airport);
        f.click(AP(f), "BRSBNSel");
        QCOMPARE(f.messages.errors(), QStringList{"VORDME/RSBN is not found within range"});
        QVERIFY(f.field(s.airport, "RSBN").isNull());
        QCOMPARE(f.correction(s.ready), QString("1 2 3"));
    }

    // A runway that cannot be written rolls the beacon back with it.
    void chosenBeaconFailsWhole()
    {
        AirportFixture f;
        Sample s(f);
        // Fires only when Sm_P is written, so storing the beacon in the airport's row is not what
        // fails. It is created after Sample, whose own update sets Sm_P and would be aborted.
        db::Exec(f.db(), "CREATE TRIGGER Locked BEFORE UPDATE OF Sm_P ON Runways BEGIN SELECT RAISE(ABORT, 'locked'); END");
        f.showAirport(s.airport);
        PickBeacon(f, true);
        f.click(AP(f), "BRSBNSel");
        QCOMPARE(f.messages.errors(), QStringList{"Error of saving record [QAP]"});
        QVERIFY(f.field(s.airport, "RSBN").isNull());
        QCOMPARE(f.correction(s.ready), QString("1 2 3"));
        // The button has to follow the rolled back state, not the choice made in the picker.
        QVERIFY(!Child<QPushButton>(AP(f), "BRSBNDel")->isEnabled());
    }

    void removeBeacon_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("Yes") << true;
        QTest::newRow("No") << false;
    }
    // Yes empties the beacon and the corrections of both runways together, as those values mean
    // nothing without it. No leaves all of them, and the button, as they were.
    void removeBeacon()
    {
        QFETCH(bool, answer);
        AirportFixture f;
        Sample s(f, true);
        f.showAirport(s.airport);
        f.messages.answers = {answer};
        f.click(AP(f), "BRSBNDel");
        QCOMPARE(f.messages.texts(), QStringList{"Remove RSBN?"});
        QCOMPARE(f.field(s.airport, "RSBN").isNull(), answer);
        QCOMPARE(f.correction(s.ready), answer ? QString("Null Null Null") : QString("1 2 3"));
        QCOMPARE(f.correction(s.bare), answer ? QString("Null Null Null") : QString("1 2 3"));
        QCOMPARE(Child<QPushButton>(AP(f), "BRSBNDel")->isEnabled(), !answer);
    }

    // Closing stores what was typed; fields left alone keep their exact
    // stored values (an imported elevation of 630.4 ft is not rounded).
    void closeStoresTheFields()
    {
        AirportFixture f;
        Sample s(f);
        db::Exec(f.db(), QStringLiteral("UPDATE Punkts SET H = 630.4, FL_PER = 1800, ATIS = 128.125 WHERE Code = %1")
                             .arg(s.airport));
        f.showAirport(s.airport);
        // The field shows two decimals of the stored 128.125. Saving that text would change the
        // value, which the check after closing rules out.
        QCOMPARE(f.in(AP(f), "PATIS")->text(), QString("128.13"));
        f.type(AP(f), "PHPer", "900");
        // Esc has to save just as the Close button does; the second half of the test uses the
        // button.
        QTest::keyClick(AP(f), Qt::Key_Escape);
        QVERIFY(!AP(f)->isVisible());
        QCOMPARE(test::StoredText(f.field(s.airport, "H")), QString("630.4"));
        QCOMPARE(test::StoredText(f.field(s.airport, "ATIS")), QString("128.125"));
        QCOMPARE(f.field(s.airport, "FL_PER").toLongLong(), 1800);
        QCOMPARE(f.field(s.airport, "H_PER").toLongLong(), 900);
        // The open points list has to hold the new value too, not only the table.
        QCOMPARE(f.points->value("H_PER").toLongLong(), 900);

        f.showAirport(s.airport);
        f.type(AP(f), "PATIS", "118.2");
        // Emptying a field that held 1800 stores Null.
        f.type(AP(f), "PFLPer", "");
        f.click(AP(f), "BClose");
        QCOMPARE(test::StoredText(f.field(s.airport, "ATIS")), QString("118.2"));
        QVERIFY(f.field(s.airport, "FL_PER").isNull());
    }

    // A field that cannot be stored says why (its range when it holds a
    // number beyond it) and asks: No leaves the window open on the field to
    // put it right, Yes closes it with the airport as stored.
    void invalidFieldOnClose_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("problem");
        // A lone minus sign can be typed but is not a number, so the message is the one for an
        // unfilled field and names no range.
        QTest::newRow("no number") << "PHPer" << "-" << "Field not filled [Height of the transition]";
        QTest::newRow("ATIS above the limit") << "PATIS" << "12000" << "ATIS: enter a number from 0 to 10000";
        QTest::newRow("elevation 99999 ft") << "PHFt" << "99999" << "Elevation, ft: enter a number from -32800 to 32800";
    }
    void invalidFieldOnClose()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, problem);
        AirportFixture f;
        Sample s(f);
        f.showAirport(s.airport);
        // A valid change made beside the invalid one. After Yes it must be gone too: the fields
        // are stored together or not at all.
        f.type(AP(f), "PFLPer", "1500");
        f.type(AP(f), qPrintable(field), typed);
        f.messages.answers = {false};
        f.click(AP(f), "BClose");
        QCOMPARE(f.messages.texts(), QStringList{problem + "\nClose without saving these changes?"});
        QVERIFY(AP(f)->isVisible());
        QCOMPARE(QApplication::focusWidget()->objectName(), field);
        // The rejected text stays in the field for the user to correct; it is neither cleared nor
        // set back.
        QCOMPARE(f.in(AP(f), qPrintable(field))->text(), typed);
        f.messages.clear();
        f.messages.answers = {true};
        // The text is still invalid, so the second attempt asks again, exactly once, and this time
        // the answer lets the window close.
        QTest::keyClick(AP(f), Qt::Key_Escape);
        QCOMPARE(f.messages.texts().size(), 1);
        QVERIFY(!AP(f)->isVisible());
        QVERIFY(f.field(s.airport, "H").isNull());
        QVERIFY(f.field(s.airport, "FL_PER").isNull());
    }

    // A row that cannot be written never holds the window: every way of
    // closing reports the failure once and closes. With nothing changed no
    // write is tried at all, so there is nothing to fail.
    void unwritableRowStillCloses_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("errors");
        const QStringList failed{"Error of saving record [QPunkts]"};
        QTest::newRow("changed, Close") << "700" << "BClose" << failed;
        QTest::newRow("changed, Esc") << "700" << "Esc" << failed;
        QTest::newRow("changed, close box") << "700" << "box" << failed;
        // An empty `typed` means that no field is touched, not that one is emptied.
        QTest::newRow("unchanged, Close") << "" << "BClose" << QStringList{};
        QTest::newRow("unchanged, Esc") << "" << "Esc" << QStringList{};
    }
    void unwritableRowStillCloses()
    {
        QFETCH(QString, typed);
        QFETCH(QString, how);
        QFETCH(QStringList, errors);
        AirportFixture f;
        Sample s(f);
        // Aborts any update of the airport's row, even one writing the same values, so the
        // unchanged rows of the table pass only if no write is tried. Created after Sample so that
        // it cannot disturb the setup.
        db::Exec(f.db(), "CREATE TRIGGER Locked BEFORE UPDATE ON Punkts BEGIN SELECT RAISE(ABORT, 'locked'); END");
        f.showAirport(s.airport);
        if (!typed.isEmpty())
            f.type(AP(f), "PHFt", typed);
        if (how == "BClose")
            f.click(AP(f), "BClose");
        else if (how == "Esc")
            QTest::keyClick(AP(f), Qt::Key_Escape);
        else
            AP(f)->close();
        // Comparing the whole list also catches a failure reported twice.
        QCOMPARE(f.messages.errors(), errors);
        QVERIFY(!AP(f)->isVisible());
        QVERIFY(f.field(s.airport, "H").isNull());
    }

    void enterMovesTheFocus()
    {
        AirportFixture f;
        Sample s(f);
        f.showAirport(s.airport);
        f.in(AP(f), "PID")->setFocus();
        QStringList path;
        for (int i = 0; i < 7; ++i) {
            // The key goes to whichever widget has the focus at that moment, so each press carries
            // on from where the last one led.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            path << QApplication::focusWidget()->objectName();
        }
        // Seven presses go through the six fields after PID and end on the grid.
        QCOMPARE(path, (QStringList{"PName", "PHFt", "PHMt", "PFLPer", "PHPer", "PATIS", "G1"}));
        // Enter must only move the focus, never close the window.
        QVERIFY(AP(f)->isVisible());
    }

    // Add and Edit go through the runway editor with their captions; a saved
    // runway becomes the current row.
    void addAndEditThroughTheEditor()
    {
        AirportFixture f;
        Sample s(f, true);
        f.showAirport(s.airport);
        TF_VPP* editor = f.runwayEditor.get();
        QString caption;
        // Capturing by reference works because the click below returns only after the editor has
        // closed, while the locals still exist. The caption is read while the editor is open.
        WhenShown(*editor, [&] {
            caption = editor->windowTitle();
            f.type(editor, "PRunway", "33");
            f.click(editor, "BOK");
        });
        f.click(AP(f), "Badd");
        QCOMPARE(caption, QString("Add runway"));
        QCOMPARE(f.runways.rowCount(), 3);
        QCOMPARE(f.runways.rows().text("Runway"), QString("33"));

        // Moves off the new runway 33 to the first row, 25, so that the next check cannot pass on
        // the row left current by the add.
        f.runways.rows().setRecNo(1);
        WhenShown(*editor, [&] {
            caption = editor->windowTitle();
            f.click(editor, "BCancel");
        });
        // A double click on the first row stands for Edit. It is sent to the viewport, the widget
        // of an item view that receives the mouse.
        QTest::mouseDClick(Child<DataGrid>(AP(f), "G1")->viewport(), Qt::LeftButton, {}, QPoint(20, 8));
        QCOMPARE(caption, QString("Edit runway"));
        QCOMPARE(f.runways.rows().text("Runway"), QString("25"));
        // Cancelling must also take the list out of its editing state, or the next action would
        // find a record still open.
        QCOMPARE(f.runways.state(), RunwaysList::State::Browse);
    }

    void moPointsButton()
    {
        AirportFixture f;
        Sample s(f);
        f.showAirport(s.airport);
        QString shown;
        // The handler has to close the window itself, otherwise the click on the button would not
        // return. The ID and name it reads show that the window opened on the current airport.
        WhenShown(*f.moWindow, [&] {
            shown = f.in(f.moWindow.get(), "PID")->text() + u' ' + f.in(f.moWindow.get(), "PName")->text();
            f.moWindow->close();
        });
        f.click(AP(f), "BGOPoints");
        QCOMPARE(shown, QString("UUEE Sheremetyevo"));
    }

    // Not a check: with ARVEL_SCREENSHOT_DIR set, saves the window for a look
    // by eye, in the language file named by ARVEL_SCREENSHOT_LANGUAGE when set.
    void screenshot()
    {
        const QString dir = qEnvironmentVariable("ARVEL_SCREENSHOT_DIR");
        if (dir.isEmpty())
            QSKIP("ARVEL_SCREENSHOT_DIR is not set");
        AirportFixture f;
        // Needs the fixture to exist: the language file is written to its program folder and
        // applied to windows already built.
        const QString suffix = f.screenshotLanguage();
        Sample s(f, true);
        db::Exec(f.db(), QStringLiteral("UPDATE Punkts SET H = 630, FL_PER = 1800, H_PER = 900, ATIS = 128.125 WHERE Code = %1")
                             .arg(s.airport));
        db::Exec(f.db(), "UPDATE Runways SET DPRM = 338.5, BPRM = 845.0, ILSFreq = 110.1");
        // Adds 01L to 06L, headed 10 to 160 in steps of 30. With the two of Sample that makes
        // eight runways, still below the limit of ten.
        for (int i = 0; i < 6; ++i)
            f.runway(s.airport, QStringLiteral("%1L").arg(i + 1, 2, 10, QLatin1Char('0')), 10.0 + 30 * i, "N55*59.00",
                     "E037*25.00", -12.5);
        // Sample stored the beacon but left the markers 1, 2, 3 in its runways; this puts
        // calculated values in their place before the window reads them.
        nav::UpdateAirportRunwayCorrections(nullptr, s.airport);
        f.showAirport(s.airport);
        QVERIFY(AP(f)->grab().save(dir + "/airport" + suffix + ".png"));
    }
};

// Needs the full QApplication, since the tests show widgets and send them keys and clicks.
QTEST_MAIN(TestAirportWindow)
#include "tst_ap.moc"
