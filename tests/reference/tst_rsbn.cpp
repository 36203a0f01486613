/*
 * Drives a beacon list window and its editor through real mouse and key events, then checks the
 * result in the row set, the grid, the recorded messages and the database. A test builds its own
 * BeaconsFixture, usually fills it through Sample, and then calls showWindow, so the rows are
 * normally in place before the list is read. Helper functions find widgets by object name, and
 * QRSBN supplies the rows and the cursor that the checks compare. Where an action opens the
 * editor, a WhenShown callback has to be armed before the click, because it does its work on the
 * editor once that is shown.
 */
#include "tests/reference/beaconsfixture.h"

#include "app/language.h"
#include "app/widgets/datagrid.h"
#include "foundation/phrasebook.h"
#include "foundation/settings.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace arvel;
using test::BeaconsFixture;
using test::Child;
using test::WhenShown;

namespace {

DataGrid* Grid(BeaconsFixture& f)
{
    return Child<DataGrid>(f.window.get(), "G1");
}

void Click(BeaconsFixture& f, const char* button)
{
    QTest::mouseClick(Child<QPushButton>(f.window.get(), button), Qt::LeftButton);
}

QString CurrentID(BeaconsFixture& f)
{
    return f.window->QRSBN().text("ID");
}

// Reads by row number through a const reference, so collecting the IDs leaves the cursor where it
// was; tests can therefore check the order first and CurrentID afterwards.
QStringList IDs(BeaconsFixture& f)
{
    QStringList ids;
    const db::RowSet& rows = f.window->QRSBN();
    for (int r = 0; r < rows.rowCount(); ++r)
        ids << rows.valueAt(r, "ID").toString();
    return ids;
}

// Four beacons: VOR-DMEs with a one-decimal angle, a longer angle and no
// angle, and an RSBN station.
struct Sample
{
    // The keys the fixture returns for the inserted records. Tests use them to compare with Code,
    // to place the cursor with locateKey and to link routes and airports to a beacon.
    qint64 akv = 0, mr = 0, tvr = 0, uw = 0;

    // Inserts in the order TVR, MR, UW, AKV, which is neither ID nor name order, so a list that
    // merely kept insertion order would fail the sorting checks.
    explicit Sample(BeaconsFixture& f)
    {
        // 9.25 is exact in binary, so it is a true tie: 92.5 tenths goes to the even 92 and shows
        // as 9.2, where rounding halves up would give 9.3. The lower-case name tests sorting too,
        // since a case-sensitive order would put "tver" after "Vnukovo".
        tvr = f.addVor("TVR", "N56*50.00", "E035*54.00", 9.25, 300, 113.8, "tver");
        mr = f.addRsbn("MR", "N55*00.00", "E037*00.00", 7, "Moscow");
        uw = f.addVor("UW", "N55*35.50", "E037*16.00", 10.0, 200, 115.0, "Vnukovo");
        // The null QVariant stands for a VOR-DME without an angle, which must give an empty cell
        // and not a zero.
        akv = f.addVor("AKV", "N56*00.00", "E038*00.00", QVariant(), 150, 109.05, "Akulovo");
    }
};

}  // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies rows to the slot of
// the same name. That slot runs once per row, so its fixture is built afresh each time and rows
// cannot affect one another.
class TestBeaconsWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listsEveryBeaconInIdOrder()
    {
        BeaconsFixture f;
        Sample s(f);
        f.showWindow();
        // The form's size, wider where the columns need it.
        QCOMPARE(f.window->height(), 505);
        QVERIFY(f.window->width() >= 724);
        QCOMPARE(f.window->windowTitle(), QString("VORDME/RSBN database"));
        QVERIFY(ApplyWindowCaptions(f.window.get(), "TF_RSBN", QString()).isEmpty());
        QCOMPARE(Child<QLineEdit>(f.window.get(), "PID")->toolTip(), QString("Search by ID"));
        QCOMPARE(Child<QLineEdit>(f.window.get(), "PName")->toolTip(), QString("Search by Name"));

        QCOMPARE(IDs(f), (QStringList{"AKV", "MR", "TVR", "UW"}));
        // The cursor starts on the first row of the sorted list, although AKV was inserted last.
        QCOMPARE(f.window->QRSBN().integer("Code"), s.akv);
        RowSetModel* model = Grid(f)->gridModel();
        const QStringList titles{"ID", "Name", "Type", "Angle", "Latitude", "Longitude", "Channel", "Frequency"};
        const int widths[] = {65, 212, 62, 48, 76, 82, 44, 66};
        for (int c = 0; c < 8; ++c) {
            QCOMPARE(model->headerData(c, Qt::Horizontal).toString(), titles[c]);
            QCOMPARE(model->column(c).width, widths[c]);
            // Wider only where the font needs it.
            QVERIFY(Grid(f)->columnWidth(c) >= widths[c]);
        }
        QCOMPARE(model->sortMark(0), RowSetModel::SortMark::Ascending);
        // Frequencies are shown with three decimals, so 109.05 becomes 109.050. Channels are
        // padded to two digits, so 7 becomes 07, and the RSBN row has an empty frequency.
        QCOMPARE(model->displayText(0, 7), QString("109.050"));
        QCOMPARE(model->displayText(1, 6), QString("07"));
        QCOMPARE(model->displayText(1, 7), QString());
        QCOMPARE(model->displayText(2, 4), QString("N56*50.00"));
        QCOMPARE(model->displayText(2, 5), QString("E035*54.00"));
        QVERIFY(model->displayText(2, 2).isEmpty());  // drawn by the window
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Grid(f)));
    }

    void rowsAreDrawnByTypeAndStripe()
    {
        BeaconsFixture f;
        Sample s(f);
        f.showWindow();
        DataGrid* grid = Grid(f);
        // Builds the cell context by hand, taking the selected flag from the cursor at the moment
        // of the call. The same row and column can therefore give another style after
        // setCurrentRow.
        auto style = [&](int row, int column) {
            CellContext c;
            c.row = row;
            c.column = column;
            c.selected = row == f.window->QRSBN().currentRow();
            return grid->styleOf(c);
        };
        // Row 0 (AKV) is current.
        QCOMPARE(style(0, 0).background, QColor(0, 0, 102));
        QCOMPARE(style(0, 0).foreground, QColor(Qt::white));
        QCOMPARE(style(1, 0).background, QColor(255, 255, 255));  // record 2: even
        QCOMPARE(style(2, 0).background, QColor(255, 251, 240));  // record 3: odd, cream
        QCOMPARE(style(2, 0).foreground, QColor(Qt::black));

        QCOMPARE(style(1, 2).mark, QString("RSBN"));
        QCOMPARE(style(1, 2).markColor, QColor(128, 128, 0));
        QCOMPARE(style(2, 2).mark, QString("VORDME"));
        QCOMPARE(style(2, 2).markColor, QColor(0, 0, 255));
        QCOMPARE(style(2, 2).markOffset, QPoint(8, 2));
        f.window->QRSBN().setCurrentRow(2);
        QCOMPARE(style(2, 2).mark, QString("VORDME"));
        QVERIFY(!style(2, 2).markColor.isValid());  // white on the highlight
        QCOMPARE(style(2, 2).foreground, QColor(Qt::white));

        // The angle in tenths, halves to even, in its shortest form; none for
        // an RSBN station or a VOR-DME without one.
        QCOMPARE(style(2, 3).mark, QString("9.2"));
        QCOMPARE(style(2, 3).markOffset, QPoint(4, 2));
        // Shortest form means that a zero decimal is dropped: 10.0 shows as 10, not 10.0.
        QCOMPARE(style(3, 3).mark, QString("10"));
        QVERIFY(style(1, 3).mark.isEmpty());
        QVERIFY(style(0, 3).mark.isEmpty());
        QVERIFY(style(2, 1).mark.isEmpty());
    }

    void angleUsesTheLocaleSeparator()
    {
        BeaconsFixture f;
        f.addVor("TVR", "N56*50.00", "E035*54.00", 7.5);
        // A default-constructed QLocale copies the current default, which keeps it for restoring
        // below.
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        f.showWindow();
        CellContext c;
        c.column = 3;
        const QString shown = Grid(f)->styleOf(c).mark;
        // The default locale is restored before the comparison because a failing QCOMPARE returns
        // from the function at once, which would leave the German locale set for the tests that
        // follow.
        QLocale::setDefault(before);
        QCOMPARE(shown, QString("7,5"));
    }

    void titleClicksSortFirstThreeColumns()
    {
        BeaconsFixture f;
        Sample s(f);
        f.showWindow();
        QHeaderView* header = Grid(f)->horizontalHeader();
        RowSetModel* model = Grid(f)->gridModel();
        // Clicks five pixels inside the section at half its height, clear of the left edge where a
        // header takes a press as the start of a resize.
        const auto clickTitle = [&](int column) {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
        };
        // Name order happens to equal ID order for this sample, so the list alone would not show
        // that the click worked; the sort marks do, and so does the reversed list after the second
        // click.
        clickTitle(1);
        QCOMPARE(IDs(f), (QStringList{"AKV", "MR", "TVR", "UW"}));  // Akulovo Moscow tver Vnukovo
        QCOMPARE(model->sortMark(1), RowSetModel::SortMark::Ascending);
        QCOMPARE(model->sortMark(0), RowSetModel::SortMark::None);
        clickTitle(1);
        QCOMPARE(IDs(f), (QStringList{"UW", "TVR", "MR", "AKV"}));
        // Three of the four beacons share a type, so only the first row is checked.
        clickTitle(2);
        QCOMPARE(IDs(f).first(), QString("MR"));  // RSBN (FVOR false) first
        QCOMPARE(model->sortMark(2), RowSetModel::SortMark::Ascending);
        QCOMPARE(model->sortMark(1), RowSetModel::SortMark::None);
        // The first click sorts by ID ascending and the second turns it round. Descending order is
        // a useful start for the loop below, as a fall back to the opening order would be noticed.
        clickTitle(0);
        clickTitle(0);
        QCOMPARE(IDs(f), (QStringList{"UW", "TVR", "MR", "AKV"}));
        for (int other : {3, 4, 5, 6, 7}) {
            clickTitle(other);
            QCOMPARE(IDs(f), (QStringList{"UW", "TVR", "MR", "AKV"}));
            QCOMPARE(model->sortMark(0), RowSetModel::SortMark::Descending);
        }
        // The next opening starts in ID order again.
        f.window->close();
        // The model pointer taken before closing is used again here, so the test relies on the
        // grid keeping its model from one opening to the next.
        f.showWindow();
        QCOMPARE(IDs(f), (QStringList{"AKV", "MR", "TVR", "UW"}));
        QCOMPARE(model->sortMark(0), RowSetModel::SortMark::Ascending);
    }

    void searchOnEnter_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("found");  // empty: not found
        // Lower-case "tv" has to find TVR, so letter case must not matter in the ID field either.
        QTest::newRow("ID beginning") << "PID" << "tv" << "TVR";
        QTest::newRow("ID not there") << "PID" << "X" << "";
        QTest::newRow("name beginning, any case") << "PName" << "VNU" << "UW";
        QTest::newRow("name not there") << "PName" << "Omsk" << "";
    }
    void searchOnEnter()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, found);
        BeaconsFixture f;
        Sample s(f);
        f.showWindow();
        auto* edit = Child<QLineEdit>(f.window.get(), qPrintable(field));
        edit->setFocus();
        QTest::keyClicks(edit, typed);
        QCOMPARE(CurrentID(f), QString("AKV"));  // nothing moves before Enter
        QTest::keyClick(edit, Qt::Key_Return);
        // Enter belongs to the search field and must not close the window.
        QVERIFY(f.window->isVisible());
        if (found.isEmpty()) {
            QCOMPARE(CurrentID(f), QString("AKV"));
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(edit));
            // After a failed search the whole text stays selected, so the next key typed replaces
            // it.
            QCOMPARE(edit->selectedText(), edit->text());
            // A successful search has already moved the focus to the grid. Here it is moved by
            // hand, so that in both branches the field has lost it before the final check that its
            // text is cleared.
            Child<QPushButton>(f.window.get(), "BNew")->setFocus();
        } else {
            QCOMPARE(CurrentID(f), found);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Grid(f)));
        }
        QVERIFY(edit->text().isEmpty());  // left: cleared
    }

    void emptyListIgnoresEditAndDelete()
    {
        BeaconsFixture f;
        f.showWindow();
        for (const char* b : {"BEdit", "BDel"})
            Click(f, b);
        // With no rows there is no cell rectangle to aim at, so a fixed point near the top of the
        // viewport is used.
        QTest::mouseDClick(Grid(f)->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
        QVERIFY(f.messages.messages.isEmpty());
        QVERIFY(!f.editor->isVisible());
    }

    // BNew opens the editor in add mode; BEdit and a double click in edit
    // mode on the current beacon. The record is closed afterwards.
    void buttonsOpenTheEditor()
    {
        BeaconsFixture f;
        Sample s(f);
        f.showWindow();
        QVERIFY(f.window->QRSBN().locateKey(s.tvr));
        QStringList seen;
        // Arms a callback that notes the title and the ID field and then rejects the editor. It is
        // armed again before each opening, and the rejection lets the test go on to the next step.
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
        // The cursor was on TVR, so the expected MR shows that the double click first makes the
        // row under the mouse current and then edits it.
        QTest::mouseDClick(Grid(f)->viewport(), Qt::LeftButton, {},
                           Grid(f)->visualRect(Grid(f)->model()->index(1, 1)).center());
        QCOMPARE(seen, (QStringList{"Add VORDME/RSBN/", "Edit VORDME/RSBN/TVR", "Edit VORDME/RSBN/MR"}));
        QVERIFY(!f.table->isOpen());
    }

    void savedBeaconBecomesCurrent()
    {
        BeaconsFixture f;
        Sample s(f);
        f.showWindow();
        WhenShown(*f.editor, [&] {
            TF_Beacon& e = *f.editor;
            auto* rsbn = Child<QRadioButton>(&e, "RType_1");
            // The click is aimed near the left edge, at the indicator. The default centre point
            // can miss when the button is wider than its label, because a radio button reacts only
            // within its indicator and text.
            QTest::mouseClick(rsbn, Qt::LeftButton, {}, QPoint(6, rsbn->height() / 2));
            QTest::keyClicks(Child<QLineEdit>(&e, "PID"), "NEW");
            Child<QLineEdit>(&e, "PLAT")->setText("50*00.00");
            Child<QLineEdit>(&e, "PLON")->setText("030*00.00");
            QTest::keyClicks(Child<QLineEdit>(&e, "PChannel"), "4");
            QTest::mouseClick(Child<QPushButton>(&e, "BOK"), Qt::LeftButton);
        });
        Click(f, "BNew");
        // A refused save would leave a message, and its text is printed to explain the failure.
        QVERIFY2(f.messages.messages.isEmpty(), qPrintable(f.messages.texts().join('|')));
        // NEW sorts between MR and TVR and so lands in row 2. The list has been read again in
        // order rather than extended at the end, and the cursor has followed the new record there.
        QCOMPARE(IDs(f), (QStringList{"AKV", "MR", "NEW", "TVR", "UW"}));
        QCOMPARE(CurrentID(f), QString("NEW"));
        QCOMPARE(Grid(f)->gridModel()->displayText(2, 6), QString("04"));
        QVERIFY(!f.table->isOpen());
    }

    // The cursor after a delete: the same row number, the new last row when
    // the last was deleted, the first when the first was.
    void deleteKeepsTheCursorInPlace_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("current");
        QTest::newRow("first") << 0 << "MR TVR UW" << "MR";
        // Removing row 1 (MR) moves TVR up into row 1, where the cursor stays.
        QTest::newRow("middle") << 1 << "AKV TVR UW" << "TVR";
        // Removing row 3 leaves rows 0 to 2, so the cursor has to step back to row 2, TVR.
        QTest::newRow("last") << 3 << "AKV MR TVR" << "TVR";
    }
    void deleteKeepsTheCursorInPlace()
    {
        QFETCH(int, row);
        QFETCH(QString, after);
        QFETCH(QString, current);
        BeaconsFixture f;
        Sample s(f);
        f.showWindow();
        f.window->QRSBN().setCurrentRow(row);
        // Queues a refusal for the first question only, after which all four records must remain.
        // The second click finds no queued answer and relies on the fixture's default, which has
        // to let the deletion through.
        f.messages.answers << false;
        Click(f, "BDel");
        QCOMPARE(f.messages.texts(), QStringList{"Delete record?"});
        QCOMPARE(f.count("SELECT COUNT(*) FROM RSBN"), 4);
        Click(f, "BDel");
        QCOMPARE(IDs(f).join(' '), after);
        QCOMPARE(CurrentID(f), current);
        QCOMPARE(f.count("SELECT COUNT(*) FROM RSBN"), 3);
        QVERIFY(!f.table->isOpen());
    }

    // Deleting a beacon unlinks it from its users and clears their values in
    // the same transaction; a failure leaves all of it as it was.
    void deleteClearsTheUsersOrNothing_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("deleted") << false;
        QTest::newRow("failure") << true;
    }
    void deleteClearsTheUsersOrNothing()
    {
        QFETCH(bool, fails);
        BeaconsFixture f;
        Sample s(f);
        const qint64 route = f.addRoute("Route", s.tvr);
        const qint64 airport = f.addAirport("UUEE", s.tvr);
        // A second route and airport use another beacon; they must stay untouched in both cases,
        // which shows that the clearing is limited to users of the deleted one.
        const qint64 otherRoute = f.addRoute("Other", s.uw);
        const qint64 otherAirport = f.addAirport("UUWW", s.uw);
        // The trigger aborts updates of Runways, so the deletion breaks while the users' values
        // are being cleared. The beacon and its links must then still be there.
        if (fails)
            db::Exec(f.db(), "CREATE TRIGGER NoRunwayUpdate BEFORE UPDATE ON Runways BEGIN SELECT RAISE(ABORT, 'locked'); END");
        f.showWindow();
        QVERIFY(f.window->QRSBN().locateKey(s.tvr));
        Click(f, "BDel");
        // The delete question is not among the errors, so the list is empty when the deletion
        // succeeds.
        QCOMPARE(f.messages.errors(), fails ? QStringList{"Error of removing"} : QStringList{});
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM RSBN WHERE Code = %1").arg(s.tvr)), fails ? 1 : 0);
        QCOMPARE(f.usersOf(route, airport), fails ? f.untouchedUsers(s.tvr) : f.clearedUsers());
        QCOMPARE(f.usersOf(otherRoute, otherAirport), f.untouchedUsers(s.uw));
        QCOMPARE(f.window->QRSBN().rowCount(), fails ? 4 : 3);
        QVERIFY(!f.table->isOpen());
    }

    void listThatCannotOpenLeavesWindowEmpty()
    {
        BeaconsFixture f;
        Sample s(f);
        // Renaming the table before the window is shown makes the list query itself fail.
        db::Exec(f.db(), "ALTER TABLE RSBN RENAME TO Beacons");
        f.showWindow();
        QCOMPARE(f.messages.errors(), QStringList{"Error of query opening [RSBN]"});
        QVERIFY(f.window->isVisible());
        QCOMPARE(f.window->QRSBN().rowCount(), 0);
        Click(f, "BEdit");
        Click(f, "BDel");
        // Still one message: with no current row, Edit and Delete do nothing and add no error of
        // their own.
        QCOMPARE(f.messages.messages.size(), 1);
        // The record cannot be opened either: Add says so instead of doing nothing.
        Click(f, "BNew");
        QCOMPARE(f.messages.errors(), (QStringList{"Error of query opening [RSBN]", "Error of table opening [RSBN]"}));
        QVERIFY(!f.editor->isVisible());
    }

    void recordThatCannotOpenIsReported()
    {
        BeaconsFixture f;
        Sample s(f);
        f.showWindow();
        // The rename comes after the window is shown, so the list already has its rows and the
        // failure occurs only when a button opens the record.
        db::Exec(f.db(), "ALTER TABLE RSBN RENAME TO Beacons");
        for (const char* b : {"BEdit", "BDel"}) {
            // Clearing first lets each button be checked for exactly one error of its own.
            f.messages.clear();
            Click(f, b);
            QCOMPARE(f.messages.errors(), QStringList{"Error of table opening [RSBN]"});
            QVERIFY(!f.editor->isVisible());
            QVERIFY(!f.table->isOpen());
        }
    }

    // Not a check: with ARVEL_SCREENSHOT_DIR set, saves the window and the
    // editor of both types for a look by eye, in the language file named by
    // ARVEL_SCREENSHOT_LANGUAGE when that is set.
    void screenshot()
    {
        const QString dir = qEnvironmentVariable("ARVEL_SCREENSHOT_DIR");
        if (dir.isEmpty())
            QSKIP("ARVEL_SCREENSHOT_DIR is not set");
        BeaconsFixture f;
        Sample s(f);
        const QString language = qEnvironmentVariable("ARVEL_SCREENSHOT_LANGUAGE");
        // The base name of the language file goes into the picture names, so a file called de.lng
        // gives the suffix _de and runs in different languages do not overwrite each other.
        const QString suffix = language.isEmpty() ? QString() : QStringLiteral("_") + QFileInfo(language).baseName();
        if (!language.isEmpty()) {
            QFile file(language);
            QVERIFY(file.open(QIODevice::ReadOnly));
            // The file is copied into the fixture's folder under a fixed name, and the setting,
            // the window and the editor are then all given that same name.
            f.folder.write("shot.lng", file.readAll());
            CurrentSettings().Language = "shot.lng";
            f.window->ApplyLanguage("shot.lng");
            f.editor->ApplyLanguage("shot.lng");
        }
        // Adds 30 beacons to the four of the sample, numbered B00 to B29. Every third is an RSBN
        // station with channel i; the others get angles such as -3.67 for i = 1 and 5.67 for i =
        // 29, so negative and rounded values appear in the picture.
        for (int i = 0; i < 30; ++i) {
            const QString id = QStringLiteral("B%1").arg(i, 2, 10, QLatin1Char('0'));
            const QString name = QStringLiteral("Beacon number %1").arg(i);
            if (i % 3 == 0)
                f.addRsbn(id, "N56*00.00", "E038*00.00", i, name);
            else
                f.addVor(id, "N56*00.00", "E038*00.00", i / 3.0 - 4, 100 + i, 108 + i / 10.0, name);
        }
        f.showWindow();
        QVERIFY(f.window->QRSBN().locateKey(s.tvr));
        QVERIFY(f.window->grab().save(dir + "/rsbn" + suffix + ".png"));
        f.window->close();
        f.showEditor(TF_Beacon::Mode::Edit, s.tvr);
        QVERIFY(f.editor->grab().save(dir + "/beacon_vordme" + suffix + ".png"));
        f.editor->reject();
        // The first record is closed by hand before the editor is shown for the second one, as the
        // list window is closed by now and takes no part.
        f.table->close();
        f.showEditor(TF_Beacon::Mode::Edit, s.mr);
        QVERIFY(f.editor->grab().save(dir + "/beacon_rsbn" + suffix + ".png"));
        f.editor->reject();
    }
};

// Supplies a main function with a QApplication, which widgets need. The moc file is included after
// it because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestBeaconsWindow)
#include "tst_rsbn.moc"
