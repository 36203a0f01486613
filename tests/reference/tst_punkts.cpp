/*
 * Checks the window that lists the points: the order and drawing of its rows, the two searches,
 * sorting by title, and the buttons that edit, delete or open an airport. Tests mostly store the
 * four points of Sample first and then show the window, which opens the list, so the rows have to
 * exist by then. Input goes through real widgets by way of Click and key events, while results are
 * read from the shared points list, the grid's model, the recorded messages and the database.
 * Where a click opens the editor, the code to run inside it is registered with WhenShown
 * beforehand.
 */
#include "tests/reference/pointsfixture.h"

#include "app/language.h"
#include "app/widgets/datagrid.h"
#include "app/widgets/searchedit.h"
#include "foundation/phrasebook.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

using namespace arvel;
using test::Child;
using test::PointsFixture;
using test::WhenShown;

namespace {

// The window and the list belong to the fixture, so the grid can be fetched afresh wherever it is
// needed.
DataGrid* Grid(PointsFixture& f)
{
    return Child<DataGrid>(f.window.get(), "G1");
}

// Sends a mouse event and doesn't call the slot, so a disabled button stays without effect, as it
// does for the user.
void Click(PointsFixture& f, const char* button)
{
    QTest::mouseClick(Child<QPushButton>(f.window.get(), button), Qt::LeftButton);
}

// Asks the list and not the grid, so it tells which point a command would act on.
QString CurrentID(PointsFixture& f)
{
    return f.points->value("ID").toString();
}

// Four points, one of each type; the airport has a beacon, the VOR a typed declination.
struct Sample
{
    // Database keys of the four points, for use with locate(); rows change place with the sorting,
    // keys don't.
    qint64 airport = 0, ndb = 0, vor = 0, fix = 0;

    // The points are stored out of ID order, so the expected AKPAM, MR, SF, UUEE can only come
    // from sorting. Two names begin with the same letters in different case, which the name search
    // needs.
    explicit Sample(PointsFixture& f)
    {
        db::Exec(f.db(), "INSERT INTO RSBN (ID, Name, LAT, LON, FVOR) VALUES ('MR', 'Moscow RSBN', 'N55*00.00', "
                         "'E037*00.00', 0)");
        airport = f.addPoint("UUEE", "Airport", "N55*58.40", "E037*24.90", 11.0, false, "Sheremetyevo");
        // Refers to the beacon inserted above by its key 1, so the beacon table has to be empty
        // before this.
        db::Exec(f.db(), QStringLiteral("UPDATE Punkts SET RSBN = 1 WHERE Code = %1").arg(airport));
        ndb = f.addPoint("SF", "NDB", "N55*50.00", "E037*30.00", 7, false, "sheremetyevo NDB");
        vor = f.addPoint("MR", "VOR", "N55*40.00", "E037*10.00", 12.25, true, "Moscow");
        fix = f.addPoint("AKPAM", "Intersection", "N56*00.00", "E038*00.00", -3, false, "Akpam");
    }
};

}  // namespace

class TestPointsWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // With the rows in ID order, row 0 is AKPAM, 1 is MR, 2 is SF and 3 is UUEE; the row numbers
    // in the checks below follow from this.
    void listsEveryPointInIdOrder()
    {
        PointsFixture f;
        Sample s(f);
        f.showWindow();
        // The form's size, wider where the columns need it.
        QCOMPARE(f.window->height(), 505);
        QVERIFY(f.window->width() >= 724);
        QCOMPARE(f.window->windowTitle(), QString("Points database"));
        QVERIFY(ApplyWindowCaptions(f.window.get(), "TF_Punkts", QString()).isEmpty());

        db::RowSet& rows = f.points->rows();
        QCOMPARE(rows.rowCount(), 4);
        QStringList ids;
        for (int r = 0; r < rows.rowCount(); ++r)
            ids << rows.valueAt(r, "ID").toString();
        QCOMPARE(ids, (QStringList{"AKPAM", "MR", "SF", "UUEE"}));
        QCOMPARE(f.points->currentCode(), s.fix);
        QVERIFY(f.points->locate(s.airport));
        // The beacon's ID and name are joined by a space. A point without a beacon gives just that
        // space, not an empty text, as the VOR shows.
        QCOMPARE(f.points->value("RSBNName").toString(), QString("MR Moscow RSBN"));
        QVERIFY(f.points->locate(s.vor));
        QCOMPARE(f.points->value("RSBNName").toString(), QString(" "));

        RowSetModel* model = Grid(f)->gridModel();
        const QStringList titles{"ID", "Name", "Type", "Frequency", "Latitude", "Longitude", "Mag. dec.", ""};
        // Least widths, matched to the titles by position. A column may be wider if its contents
        // need it, so only the lower limit is compared.
        const int widths[] = {74, 236, 72, 66, 74, 80, 56, 10};
        for (int c = 0; c < 8; ++c) {
            QCOMPARE(model->headerData(c, Qt::Horizontal).toString(), titles[c]);
            // The name takes what the others leave in the fixed window.
            if (c != 1) {
                QCOMPARE(Grid(f)->columnWidth(c), Grid(f)->fittedWidth(c));
                QVERIFY(Grid(f)->columnWidth(c) >= widths[c]);
            }
        }
        QCOMPARE(model->sortMark(0), RowSetModel::SortMark::Ascending);
        // 12.25 has an exact binary form, so this is a true half: rounding halves to even would
        // show 12.2.
        QCOMPARE(model->displayText(1, 6), QString("12.3"));  // "0.0", halves away from zero
        QCOMPARE(model->displayText(2, 6), QString("7.0"));
        QCOMPARE(model->displayText(0, 6), QString("-3.0"));
        QCOMPARE(model->displayText(3, 4), QString("N55*58.40"));
        // Both sides of the comparison must have the same type, hence the cast of the grid to a
        // plain widget.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Grid(f)));
    }

    void rowsAreDrawnByTypeAndStripe()
    {
        PointsFixture f;
        Sample s(f);
        f.showWindow();
        DataGrid* grid = Grid(f);
        // Asks for the style as painting would, with the selection taken from the list's current
        // row. No pixels are compared, so the test doesn't depend on fonts or screen.
        auto style = [&](int row, int column) {
            CellContext c;
            c.row = row;
            c.column = column;
            c.selected = row == f.points->rows().currentRow();
            return grid->styleOf(c);
        };
        // Row 0 (AKPAM, intersection) is current.
        QCOMPARE(style(0, 0).background, QColor(0, 0, 102));
        QCOMPARE(style(0, 0).foreground, QColor(Qt::white));
        // The type column keeps the colour of its type even in the current row, where the other
        // text turns white.
        QCOMPARE(style(0, 2).foreground, QColor(0, 128, 0));
        QCOMPARE(style(1, 0).background, QColor(255, 255, 255));  // record 2: even
        QCOMPARE(style(2, 0).background, QColor(235, 245, 245));  // record 3: odd
        QCOMPARE(style(2, 0).foreground, QColor(Qt::black));
        QCOMPARE(style(1, 2).foreground, QColor(0, 0, 255));    // VOR
        QCOMPARE(style(2, 2).foreground, QColor(255, 0, 0));    // NDB
        QCOMPARE(style(3, 2).foreground, QColor(255, 0, 255));  // Airport
        QCOMPARE(style(1, 7).mark, QString("*"));               // typed declination
        QVERIFY(style(2, 7).mark.isEmpty());
        // The mark belongs to the narrow last column alone; the declination column of the same
        // point stays without it.
        QVERIFY(style(1, 6).mark.isEmpty());
    }

    void idSearchIsExact()
    {
        PointsFixture f;
        Sample s(f);
        f.showWindow();
        auto* pid = Child<QLineEdit>(f.window.get(), "PID");
        pid->setFocus();
        // The field turns the typed letters into capitals, so uue is searched as UUE.
        QTest::keyClicks(pid, "uue");
        QCOMPARE(pid->text(), QString("UUE"));
        QTest::keyClick(pid, Qt::Key_Return);
        QCOMPARE(CurrentID(f), QString("AKPAM"));  // a beginning is not an ID
        // After a miss the text stays selected with the focus in place. The next key clicks
        // replace it, so UUEE can be typed without clearing the field.
        QCOMPARE(pid->selectedText(), QString("UUE"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(pid));
        QTest::keyClicks(pid, "UUEE");
        QTest::keyClick(pid, Qt::Key_Return);
        QCOMPARE(CurrentID(f), QString("UUEE"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Grid(f)));
        QVERIFY(pid->text().isEmpty());  // cleared on leaving
    }

    void nameSearchFindsBeginningAnyCase()
    {
        PointsFixture f;
        Sample s(f);
        f.showWindow();
        auto* name = Child<IncrementalSearchEdit>(f.window.get(), "PName");
        name->setFocus();
        // The letters fit both SF and UUEE, whatever their case. SF wins because it comes first in
        // the list.
        QTest::keyClicks(name, "SHEREM");
        // Searches at once instead of waiting for the field's delay, which keeps the test quick
        // and independent of timing.
        name->searchNow();
        QCOMPARE(CurrentID(f), QString("SF"));  // first in ID order: "sheremetyevo NDB"
        // Added to what is already there, this makes SHEREMetyevo n, which fits only the NDB; the
        // airport's name ends before the space.
        QTest::keyClicks(name, "etyevo n");
        name->searchNow();
        QCOMPARE(CurrentID(f), QString("SF"));
        name->clear();
        QTest::keyClicks(name, "mos");
        // Nothing calls searchNow() here, so the comparison is repeated until the delayed search
        // has moved the list or the time runs out.
        QTRY_COMPARE(CurrentID(f), QString("MR"));  // after the search field's own delay
    }

    void titleClicksSortFirstThreeColumns()
    {
        PointsFixture f;
        Sample s(f);
        f.showWindow();
        DataGrid* grid = Grid(f);
        RowSetModel* model = grid->gridModel();
        QHeaderView* header = grid->horizontalHeader();
        // Reads the IDs from the row set in its present order, so the sorting itself is checked
        // and not just the mark in the title.
        auto ids = [&] {
            QStringList list;
            for (int r = 0; r < f.points->rows().rowCount(); ++r)
                list << f.points->rows().valueAt(r, "ID").toString();
            return list;
        };
        // The header takes mouse events in its viewport, so the click goes there, five pixels
        // inside the left edge of the section.
        auto clickTitle = [&](int column) {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
        };
        QVERIFY(f.points->locate(s.vor));
        clickTitle(0);  // marked ascending at opening: now descending
        QCOMPARE(ids(), (QStringList{"UUEE", "SF", "MR", "AKPAM"}));
        QCOMPARE(model->sortMark(0), RowSetModel::SortMark::Descending);
        QCOMPARE(CurrentID(f), QString("MR"));  // the current point stays current
        clickTitle(1);
        // By name: Akpam, Moscow, Sheremetyevo, sheremetyevo NDB. The former column loses its
        // mark, so only one title shows a direction.
        QCOMPARE(ids(), (QStringList{"AKPAM", "MR", "UUEE", "SF"}));
        QCOMPARE(model->sortMark(0), RowSetModel::SortMark::None);
        QCOMPARE(model->sortMark(1), RowSetModel::SortMark::Ascending);
        clickTitle(2);
        // A newly clicked column starts ascending: Airport, Intersection, NDB, VOR. The second
        // click on the same title reverses it.
        QCOMPARE(ids(), (QStringList{"UUEE", "AKPAM", "SF", "MR"}));
        clickTitle(2);
        QCOMPARE(ids(), (QStringList{"MR", "SF", "AKPAM", "UUEE"}));
        QCOMPARE(model->sortMark(2), RowSetModel::SortMark::Descending);
        clickTitle(4);  // other titles do nothing
        QCOMPARE(ids(), (QStringList{"MR", "SF", "AKPAM", "UUEE"}));
        QCOMPARE(model->sortMark(2), RowSetModel::SortMark::Descending);

        // A new opening starts in ID order again.
        f.window->close();
        // The model pointer fetched at the start is used again below, which relies on the window
        // keeping its grid and model while closed.
        f.showWindow();
        QCOMPARE(ids(), (QStringList{"AKPAM", "MR", "SF", "UUEE"}));
        QCOMPARE(model->sortMark(0), RowSetModel::SortMark::Ascending);
        QCOMPARE(model->sortMark(2), RowSetModel::SortMark::None);
    }

    void airportButtonFollowsType()
    {
        PointsFixture f;
        Sample s(f);
        f.showWindow();
        QSignalSpy airport(f.window.get(), &TF_Punkts::airportRequested);
        auto* bap = Child<QPushButton>(f.window.get(), "BAP");
        // The button has to follow each move of the current row, so it is checked after every
        // locate() and not only once the window opens.
        for (qint64 code : {s.fix, s.ndb, s.vor}) {
            QVERIFY(f.points->locate(code));
            QVERIFY(!bap->isEnabled());
        }
        QVERIFY(f.points->locate(s.airport));
        QVERIFY(bap->isEnabled());
        Click(f, "BAP");
        QCOMPARE(airport.count(), 1);
    }

    void emptyListIgnoresCommands()
    {
        PointsFixture f;
        f.showWindow();
        QVERIFY(!Child<QPushButton>(f.window.get(), "BAP")->isEnabled());
        QSignalSpy airport(f.window.get(), &TF_Punkts::airportRequested);
        for (const char* b : {"BEdit", "BDel"})
            Click(f, b);
        // Calls the slot directly because the disabled button would swallow a click; the slot must
        // itself cope with an empty list.
        f.window->BAPClick();
        // Aims at the place where the first row would be, so a double-click on empty space must
        // not open the editor.
        QTest::mouseDClick(Grid(f)->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
        QVERIFY(f.messages.messages.isEmpty());
        QVERIFY(!f.editor->isVisible());
        QCOMPARE(airport.count(), 0);
    }

    // BNew opens the editor in add mode; BEdit and a double-click in edit mode
    // on the current point.
    void buttonsOpenTheEditor()
    {
        PointsFixture f;
        Sample s(f);
        f.showWindow();
        QVERIFY(f.points->locate(s.vor));
        QStringList seen;
        // Registers what to do once the editor appears: note its title and ID, then cancel. It has
        // to come before each click, as the click returns only after the editor is closed, and it
        // serves for one showing.
        auto look = [&] {
            WhenShown(*f.editor, [&] {
                seen << f.editor->windowTitle() + u'/' + Child<QLineEdit>(f.editor.get(), "PID")->text();
                f.editor->reject();
            });
        };
        look();
        Click(f, "BNew");
        look();
        Click(f, "BEdit");
        look();
        // Row 2 is SF while MR is still current, so the double-click has to move the current row
        // first and edit the point under the mouse.
        QTest::mouseDClick(Grid(f)->viewport(), Qt::LeftButton, {},
                           Grid(f)->visualRect(Grid(f)->model()->index(2, 1)).center());
        QCOMPARE(seen, (QStringList{"Add point/", "Edit point/MR", "Edit point/SF"}));
        QCOMPARE(f.points->state(), PointsList::State::Browse);
    }

    void refusalListsRoutes_data()
    {
        // Every name is preceded by a line break, so the list can be appended to a message.
        // Repeated names are kept, up to ten are written out, and from the eleventh on only the
        // first is named, followed by dots.
        QTest::addColumn<QStringList>("routes");
        QTest::addColumn<QString>("list");
        QTest::newRow("one") << QStringList{"A - B"} << "\nA - B";
        QTest::newRow("twice in one, once in another") << QStringList{"A - B", "A - B", "C - D"}
                                                       << "\nA - B\nA - B\nC - D";
        QStringList ten, eleven;
        QString tenList;
        for (int i = 0; i < 10; ++i) {
            ten << QStringLiteral("R%1").arg(i);
            tenList += QStringLiteral("\nR%1").arg(i);
        }
        eleven = ten;
        eleven << "R10";
        QTest::newRow("ten: all named") << ten << tenList;
        QTest::newRow("eleven: first and dots") << eleven << "\nR0\n...";
        const QString longName(100, u'x');
        // Three names of 100 characters with their line breaks make 303 characters, of which the
        // first 255 remain.
        QTest::newRow("cut at 255") << QStringList{longName, longName, longName}
                                    << QString("\n" + longName + "\n" + longName + "\n" + longName).left(255);
    }
    void refusalListsRoutes()
    {
        QFETCH(QStringList, routes);
        QFETCH(QString, list);
        QCOMPARE(RouteListForRefusal(routes), list);
        QVERIFY(RouteListForRefusal(routes).size() <= 255);
    }

    void pointOnRoutesIsNotDeleted()
    {
        PointsFixture f;
        Sample s(f);
        // The route named Second is stored first and is expected first in the message, so the list
        // isn't sorted by name. The other route passes the point twice and is named twice.
        f.addRoute("Second", {s.fix, s.vor});
        f.addRoute("First", {s.vor, s.ndb, s.vor});
        f.showWindow();
        QVERIFY(f.points->locate(s.vor));
        Click(f, "BDel");
        QCOMPARE(f.messages.errors(),
                 QStringList{"Deleting impossible, point there is in route:\n\nSecond\nFirst\nFirst"});
        QCOMPARE(f.messages.messages.front().owner, f.window.get());
        QCOMPARE(f.count("SELECT COUNT(*) FROM Punkts"), 4);
        QCOMPARE(f.points->rowCount(), 4);
    }

    void airportIsDeletedWithWhatItOwns_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void airportIsDeletedWithWhatItOwns()
    {
        QFETCH(bool, answer);
        PointsFixture f;
        Sample s(f);
        // Its ID comes right after UUEE in the list, so it is the point expected to move up after
        // the deletion.
        const qint64 other = f.addPoint("UUWW", "Airport", "N55*35.50", "E037*16.00");
        for (qint64 ap : {s.airport, other}) {
            f.addRunway(ap, "01");
            f.addRunway(ap, "19");
            db::Exec(f.db(), QStringLiteral("INSERT INTO GOPunkts (AP, ID, Lat, Lon) VALUES (%1, 'MO1', "
                                            "'N55*50.00', 'E037*20.00')")
                                 .arg(ap));
            // The highest code is that of the MO point inserted just before, so each calculation
            // row is tied to the right airport.
            db::Exec(f.db(), QStringLiteral("INSERT INTO GOCalc (PointCode, ID) VALUES (%1, 'MO1')")
                                 .arg(f.count("SELECT MAX(Code) FROM GOPunkts")));
        }
        f.showWindow();
        QVERIFY(f.points->locate(s.airport));
        const int row = f.points->rows().currentRow();
        // Queued before the click, since the question is asked while the click is being handled.
        f.messages.answers << answer;
        Click(f, "BDel");
        QCOMPARE(f.messages.texts(), QStringList{"Delete point [UUEE Sheremetyevo]?"});
        const QString own = QStringLiteral(" WHERE AP = %1").arg(s.airport);
        QCOMPARE(f.count("SELECT COUNT(*) FROM Punkts WHERE Code = " + QString::number(s.airport)), answer ? 0 : 1);
        QCOMPARE(f.count("SELECT COUNT(*) FROM Runways" + own), answer ? 0 : 2);
        QCOMPARE(f.count("SELECT COUNT(*) FROM GOPunkts" + own), answer ? 0 : 1);
        // One calculation row was stored per airport, so one must remain after a yes. Counting the
        // whole table also finds a row left without its MO point.
        QCOMPARE(f.count("SELECT COUNT(*) FROM GOCalc"), answer ? 1 : 2);
        // The other airport keeps everything.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Runways WHERE AP = %1").arg(other)), 2);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM GOPunkts WHERE AP = %1").arg(other)), 1);
        QCOMPARE(f.points->rowCount(), answer ? 4 : 5);
        // The airport stands at row 3 of five. After the deletion the number is the same but UUWW
        // is there; after a no it is still UUEE.
        QCOMPARE(f.points->rows().currentRow(), row);  // the following point takes its place
        QCOMPARE(CurrentID(f), QString(answer ? "UUWW" : "UUEE"));
    }

    void failedDeletionKeepsEverything()
    {
        PointsFixture f;
        Sample s(f);
        f.addRunway(s.airport, "01");
        // Refuses the deletion of the point itself. The runway must still be there afterwards, so
        // nothing deleted along with the point may outlast the failure.
        db::Exec(f.db(), "CREATE TRIGGER NoDelete BEFORE DELETE ON Punkts BEGIN SELECT RAISE(ABORT, 'locked'); END");
        f.showWindow();
        QVERIFY(f.points->locate(s.airport));
        Click(f, "BDel");
        QCOMPARE(f.messages.errors(), QStringList{"Error of removing"});
        QCOMPARE(f.count("SELECT COUNT(*) FROM Runways"), 1);
        QCOMPARE(f.count("SELECT COUNT(*) FROM Punkts"), 4);
        QCOMPARE(f.points->rowCount(), 4);
    }

    void listThatCannotOpenLeavesWindowEmpty()
    {
        PointsFixture f;
        Sample s(f);
        // The list shows the beacon's name and can't be opened without this table. Sample writes
        // to it and so has to run before the renaming.
        db::Exec(f.db(), "ALTER TABLE RSBN RENAME TO Beacons");
        f.showWindow();
        QCOMPARE(f.messages.errors(), QStringList{"Error of query opening [Punkts]"});
        QVERIFY(f.window->isVisible());
        QCOMPARE(f.points->rowCount(), 0);
        Click(f, "BEdit");
        Click(f, "BDel");
        // The one message is the failed opening; the two clicks on the empty list must add none.
        QCOMPARE(f.messages.messages.size(), 1);
    }

    // Point edits may have made routes not calculated: closing shows it in the
    // routes list, on the same route.
    void closingRefreshesTheRoutesList()
    {
        PointsFixture f;
        Sample s(f);
        const qint64 a = f.addRoute("A", {s.vor});
        const qint64 b = f.addRoute("B", {s.ndb});
        db::RowSet routes;
        routes.setQuery("SELECT Code, Name, FCalc FROM Routes ORDER BY Name");
        routes.open();
        // The routes list is put on B, the second row, so that a refresh falling back to the first
        // row would be noticed.
        QVERIFY(routes.locateKey(b));
        f.window->setRoutesList(&routes);
        f.showWindow();
        // Changed directly in the database, so the open routes list keeps its old value until it
        // is read again; the closing has to bring that about.
        db::Exec(f.db(), QStringLiteral("UPDATE Routes SET FCalc = FALSE WHERE Code = %1").arg(b));
        Click(f, "BClose");
        QVERIFY(!f.window->isVisible());
        QVERIFY(!f.points->isOpen());
        QCOMPARE(routes.integer("Code"), b);
        QVERIFY(!routes.boolean("FCalc"));
        // The other route was not touched and must still read as calculated after the refresh.
        QVERIFY(routes.locateKey(a));
        QVERIFY(routes.boolean("FCalc"));
    }

    // The editor's save repositions the list on the saved point and shows it
    // with its mark.
    void savedPointIsCurrentWithItsMark()
    {
        PointsFixture f;
        Sample s(f);
        f.showWindow();
        // Registered before BNew is clicked, because the whole entry and its save happen inside
        // that click.
        WhenShown(*f.editor, [&] {
            TF_PPM& e = *f.editor;
            QTest::keyClicks(Child<QLineEdit>(&e, "PID"), "ZZZ");
            Child<QLineEdit>(&e, "PLAT")->setText("50*00.00");
            Child<QLineEdit>(&e, "PLON")->setText("030*00.00");
            // A new point opens with the box unticked, so one click ticks it and the declination
            // can be typed.
            QTest::mouseClick(Child<QCheckBox>(&e, "CHMS"), Qt::LeftButton);
            QTest::keyClicks(Child<QLineEdit>(&e, "PHMS"), "12.3");
            QTest::mouseClick(Child<QPushButton>(&e, "BOK"), Qt::LeftButton);
        });
        Click(f, "BNew");
        QVERIFY(f.messages.messages.isEmpty());
        QCOMPARE(CurrentID(f), QString("ZZZ"));
        QCOMPARE(f.points->rowCount(), 5);
        // The row number is taken from the list, so the check holds wherever the order puts the
        // new point.
        const int row = f.points->rows().currentRow();
        QCOMPARE(Grid(f)->gridModel()->displayText(row, 6), QString("12.3"));
        CellContext c;
        c.row = row;
        c.column = 7;
        c.selected = true;
        QCOMPARE(Grid(f)->styleOf(c).mark, QString("*"));
    }

    // Not a check: with ARVEL_SCREENSHOT_DIR set, saves the window and the
    // editor for a look by eye.
    void screenshot()
    {
        // Both screenshot tests write nothing and count as skipped unless the folder is given.
        const QString dir = qEnvironmentVariable("ARVEL_SCREENSHOT_DIR");
        if (dir.isEmpty())
            QSKIP("ARVEL_SCREENSHOT_DIR is not set");
        PointsFixture f;
        Sample s(f);
        // Thirty more rows fill the grid with a mixture: types alternate, every third declination
        // is typed, and thirds such as 0.333 show the rounding. The IDs are padded to two digits,
        // P00 to P29, so they sort in number order.
        for (int i = 0; i < 30; ++i)
            f.addPoint(QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')), i % 2 ? "NDB" : "Intersection",
                       "N56*00.00", "E038*00.00", i / 3.0, i % 3 == 0, QStringLiteral("Point number %1").arg(i));
        f.showWindow();
        QVERIFY(f.points->locate(s.airport));
        QVERIFY(f.window->grab().save(dir + "/punkts.png"));
        QVERIFY(f.points->locate(s.vor));
        f.showEditor(TF_PPM::Mode::Edit);
        QVERIFY(f.editor->grab().save(dir + "/ppm.png"));
        // Ends the edit, so the list isn't left in its edit state when the fixture goes.
        f.editor->reject();
    }
};

// This source has a main() of its own, so it is built as a separate test program from the one for
// the editor.
QTEST_MAIN(TestPointsWindow)
#include "tst_punkts.moc"
