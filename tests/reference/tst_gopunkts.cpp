// The MO points window and the MO point editor.

#include "tests/reference/airportfixture.h"

#include "app/widgets/datagrid.h"

#include <QComboBox>

using namespace arvel;
using test::AirportFixture;
using test::Child;
using test::WhenShown;

namespace {

// The fixture keeps ownership of the window; callers get a plain pointer for finding children and
// clicking.
QWidget* GO(AirportFixture& f)
{
    return f.moWindow.get();
}

QWidget* GOP(AirportFixture& f)
{
    return f.moEditor.get();
}

// Reads the IDs from the row set, not from the grid, and in its order, so comparing the result
// checks the sorting as well as the content.
QStringList Listed(AirportFixture& f)
{
    QStringList ids;
    const db::RowSet& rows = f.moPoints.rows();
    for (int r = 0; r < rows.rowCount(); ++r)
        ids << rows.valueAt(r, "ID").toString();
    return ids;
}

// Without a row number, text() reads the row the list currently stands on.
QString Current(AirportFixture& f)
{
    return f.moPoints.rows().text("ID");
}

// Two airports, each with MO points.
struct Sample
{
    // Keys of the inserted records, used later to locate rows and to build queries.
    qint64 airport = 0, other = 0, p1 = 0, p2 = 0;

    explicit Sample(AirportFixture& f)
    {
        airport = f.airport("UUEE", "N55*58.40", "E037*24.90", {}, "Sheremetyevo");
        other = f.airport("UUWW");
        // KM20 goes in before KM10, so a list in ID order cannot be mistaken for one in order of
        // insertion.
        p2 = f.moPoint(airport, "KM20", "N56*05.00", "E037*30.00");
        p1 = f.moPoint(airport, "KM10", "S56*00.00", "W037*30.00");
        // Belongs to the other airport: it must stay out of the list, but it counts in queries
        // over the whole table.
        f.moPoint(other, "OTHER", "N55*00.00", "E037*00.00");
    }

    void show(AirportFixture& f)
    {
        // The window is not told its airport: the points list has to be open and standing on it
        // before the window is shown.
        f.points->open();
        QVERIFY(f.points->locate(airport));
        f.show(f.moWindow.get());
    }
};

// Fills the editor once it shows and presses Save or Cancel.
void WhenEditorShown(AirportFixture& f, const QString& id, const QString& lat, const QString& lon, bool save,
                     QString* caption = nullptr, QString* shown = nullptr)
{
    // Call this before the click that opens the editor, because the tests check the outcome
    // straight after that click.
    TF_GOP* editor = f.moEditor.get();
    // The texts are captured by copy because the action runs after this function has returned. The
    // fixture and the two output strings are reached by reference or pointer, so they must outlive
    // the editor's showing.
    WhenShown(*editor, [=, &f] {
        if (caption)
            *caption = editor->windowTitle();
        // Taken before anything is filled in, so it holds what the editor itself loaded, such as
        // "KM10 S56*00.00 W037*30.00".
        if (shown)
            *shown = f.in(editor, "PID")->text() + u' ' + Child<QComboBox>(editor, "PNS")->currentText()
                + f.in(editor, "PLAT")->text() + u' ' + Child<QComboBox>(editor, "PEW")->currentText()
                + f.in(editor, "PLON")->text();
        // A null string leaves the field as loaded, while an empty one is not null and would clear
        // it. The edit test relies on this to change the ID and keep both coordinates.
        if (!id.isNull())
            f.type(editor, "PID", id);
        if (!lat.isNull())
            f.in(editor, "PLAT")->setText(lat);
        if (!lon.isNull())
            f.in(editor, "PLON")->setText(lon);
        f.click(editor, save ? "BSave" : "BCancel");
    });
}

}  // namespace

class TestMOPointsWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listsTheAirportsPointsOnly()
    {
        AirportFixture f;
        Sample s(f);
        s.show(f);
        QCOMPARE(f.in(GO(f), "PID")->text(), QString("UUEE"));
        QCOMPARE(f.in(GO(f), "PName")->text(), QString("Sheremetyevo"));
        QCOMPARE(Listed(f), (QStringList{"KM10", "KM20"}));
        QCOMPARE(QApplication::focusWidget(), Child<DataGrid>(GO(f), "G1"));
        QVERIFY(ApplyWindowCaptions(GO(f), "TF_GOPunkts", QString()).isEmpty());
        QVERIFY(ApplyWindowCaptions(GOP(f), "TF_GOP", QString()).isEmpty());
        GO(f)->close();
        // Closing the window must also close the list it opened.
        QVERIFY(!f.moPoints.isOpen());
    }

    // A new point becomes current in ID order, its ID without blanks; a
    // cancelled add leaves the previous row current.
    void add()
    {
        AirportFixture f;
        Sample s(f);
        s.show(f);
        // Starting on KM20 makes sure that KM15 being current afterwards comes from the add.
        f.moPoints.rows().locateKey(s.p2);
        QString caption, shown;
        WhenEditorShown(f, "  km15 ", "56*02.50", "037*31.00", true, &caption, &shown);
        f.click(GO(f), "BAdd");
        QCOMPARE(caption, QString("Add point"));
        // The ID is empty, and text() of a masked line edit drops the blanks, so an untouched
        // coordinate leaves just its separators "*.".
        QCOMPARE(shown, QString(" N*. E*."));
        QVERIFY2(f.messages.messages.isEmpty(), qPrintable(f.messages.texts().join('|')));
        QCOMPARE(Listed(f), (QStringList{"KM10", "KM15", "KM20"}));
        QCOMPARE(Current(f), QString("KM15"));
        QCOMPARE(f.moPoints.rows().text("Lat") + f.moPoints.rows().text("Lon"), QString("N56*02.50E037*31.00"));
        QCOMPARE(f.moPoints.state(), MOPointsList::State::Browse);

        // The values would pass the checks, so it is Cancel alone that keeps KM99 out.
        WhenEditorShown(f, "KM99", "56*02.50", "037*31.00", false);
        f.click(GO(f), "BAdd");
        QCOMPARE(Current(f), QString("KM15"));
        QCOMPARE(Listed(f).size(), 3);
        QCOMPARE(f.moPoints.state(), MOPointsList::State::Browse);
    }

    void edit()
    {
        AirportFixture f;
        Sample s(f);
        s.show(f);
        QCOMPARE(Current(f), QString("KM10"));
        QString caption, shown;
        // KM30 sorts after KM20, so the edited row changes its place and has to stay current after
        // the move.
        WhenEditorShown(f, "KM30", QString(), QString(), true, &caption, &shown);
        QTest::mouseDClick(Child<DataGrid>(GO(f), "G1")->viewport(), Qt::LeftButton, {}, QPoint(20, 8));
        QCOMPARE(caption, QString("Edit point"));
        QCOMPARE(shown, QString("KM10 S56*00.00 W037*30.00"));
        QCOMPARE(Listed(f), (QStringList{"KM20", "KM30"}));
        QCOMPARE(Current(f), QString("KM30"));
        // Looking up the old key shows that the same record was renamed, not replaced by a new
        // one, and that its latitude was kept.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM GOPunkts WHERE Code = %1 AND Lat = 'S56*00.00'").arg(s.p1)), 1);
    }

    // The editor's checks in order: the coordinates before the identifier.
    void editorChecks_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("lat");
        QTest::addColumn<QString>("lon");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty form") << "" << "" << "" << "Error of entering coordinates";
        // The ID is empty here too, so getting the latitude error shows that the coordinates are
        // checked first.
        QTest::newRow("latitude over 90") << "" << "91*00.00" << "037*00.00" << "Error of entering latitude";
        // One zero coordinate is enough for a refusal, even beside a valid latitude.
        QTest::newRow("zero longitude") << "X" << "55*00.00" << "000*00.00" << "Error of entering coordinates";
        QTest::newRow("blank ID") << "   " << "55*00.00" << "037*00.00" << "Field not filled [ID]";
    }
    void editorChecks()
    {
        QFETCH(QString, id);
        QFETCH(QString, lat);
        QFETCH(QString, lon);
        QFETCH(QString, error);
        AirportFixture f;
        Sample s(f);
        f.moPoints.open(s.airport);
        // Appending directly and showing the editor without the Add button lets the test go on
        // while the editor is open, so it can press Save and look at the window afterwards.
        f.moPoints.append();
        f.show(GOP(f));
        f.type(GOP(f), "PID", id);
        f.in(GOP(f), "PLAT")->setText(lat);
        f.in(GOP(f), "PLON")->setText(lon);
        f.click(GOP(f), "BSave");
        QCOMPARE(f.messages.errors(), QStringList{error});
        QVERIFY(GOP(f)->isVisible());
        // The sample's own three points, two of this airport and one of the other: the refused one
        // was not stored.
        QCOMPARE(f.count("SELECT COUNT(*) FROM GOPunkts"), 3);
    }

    void editorSaveFailureStaysOpen()
    {
        AirportFixture f;
        Sample s(f);
        // The trigger makes the database refuse the insert, so the input passes the editor's
        // checks and the failure comes from the save itself.
        db::Exec(f.db(), "CREATE TRIGGER Locked BEFORE INSERT ON GOPunkts BEGIN SELECT RAISE(ABORT, 'locked'); END");
        f.moPoints.open(s.airport);
        f.moPoints.append();
        f.show(GOP(f));
        f.type(GOP(f), "PID", "NEW");
        f.in(GOP(f), "PLAT")->setText("55*00.00");
        f.in(GOP(f), "PLON")->setText("037*00.00");
        f.click(GOP(f), "BSave");
        QCOMPARE(f.messages.errors(), QStringList{"Error of saving record [QGOPunkts]"});
        QVERIFY(GOP(f)->isVisible());
        db::Exec(f.db(), "DROP TRIGGER Locked");
        // Nothing is typed again: after a failed save the entered values and the pending record
        // must still be there for a second try.
        f.click(GOP(f), "BSave");
        QVERIFY(!GOP(f)->isVisible());
        QCOMPARE(f.count("SELECT COUNT(*) FROM GOPunkts WHERE ID = 'NEW'"), 1);
    }

    // Delete asks with the ID; Yes deletes the point with its result row.
    void deletePoint_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("Yes") << true << false << QStringList{} << QStringList{"KM20"};
        QTest::newRow("No") << false << false << QStringList{} << QStringList{"KM10", "KM20"};
        QTest::newRow("fails") << true << true << QStringList{"Error of removing"} << QStringList{"KM10", "KM20"};
    }
    void deletePoint()
    {
        QFETCH(bool, answer);
        QFETCH(bool, locked);
        QFETCH(QStringList, errors);
        QFETCH(QStringList, left);
        AirportFixture f;
        Sample s(f);
        // A calculation result tied to KM10 through PointCode, to see whether it goes or stays
        // together with the point.
        db::Exec(f.db(), QStringLiteral("INSERT INTO GOCalc (PointCode, ID) VALUES (%1, 'KM10')").arg(s.p1));
        if (locked)
            db::Exec(f.db(), "CREATE TRIGGER Keep BEFORE DELETE ON GOPunkts BEGIN SELECT RAISE(ABORT, 'kept'); END");
        s.show(f);
        // The reply has to be in place before the click, since the question is asked while the
        // click is handled.
        f.messages.answers = {answer};
        f.click(GO(f), "BDel");
        QCOMPARE(f.messages.texts().front(), QString("Delete point [KM10]?"));
        QCOMPARE(f.messages.errors(), errors);
        QCOMPARE(Listed(f), left);
        // One ID left means KM10 was deleted, so its result must be gone too. With both left,
        // after No or a failed delete, the result must remain.
        QCOMPARE(f.count("SELECT COUNT(*) FROM GOCalc"), left.size() == 1 ? 0 : 1);
    }

    // "From database" copies the chosen point's ID and coordinate texts, a
    // stored comma read as the point; cancelling adds nothing.
    void fromDatabase_data()
    {
        QTest::addColumn<bool>("choose");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("chosen") << true << QStringList{"AKPAM", "KM10", "KM20"};
        QTest::newRow("cancelled") << false << QStringList{"KM10", "KM20"};
    }
    void fromDatabase()
    {
        QFETCH(bool, choose);
        QFETCH(QStringList, listed);
        AirportFixture f;
        Sample s(f);
        db::Exec(f.db(), "DELETE FROM Punkts WHERE Type = 'Airport' AND ID = 'UUWW'");
        const qint64 fix = f.addPoint("AKPAM", "Intersection", "N56*00,50", "E038*00,25");
        s.show(f);
        TF_PPMSel* picker = f.pointPicker.get();
        WhenShown(*picker, [&, picker] {
            // The row is chosen in both cases, so the button pressed is the one difference between
            // them.
            QVERIFY(picker->QP().locateKey(fix));
            f.click(picker, choose ? "BOK" : "BCancel");
        });
        f.click(GO(f), "BFromDB");
        QVERIFY(f.messages.messages.isEmpty());
        QCOMPARE(Listed(f), listed);
        if (choose) {
            QCOMPARE(Current(f), QString("AKPAM"));
            QCOMPARE(f.moPoints.rows().text("Lat") + f.moPoints.rows().text("Lon"), QString("N56*00.50E038*00.25"));
            // No link to the point: changing it later does not reach the copy.
            db::Exec(f.db(), "UPDATE Punkts SET LAT = 'N10*00.00' WHERE ID = 'AKPAM'");
            QCOMPARE(f.count("SELECT COUNT(*) FROM GOPunkts WHERE Lat = 'N56*00.50'"), 1);
        }
    }

    // Not a check: with ARVEL_SCREENSHOT_DIR set, saves both windows for a
    // look by eye, in the language file named by ARVEL_SCREENSHOT_LANGUAGE.
    void screenshot()
    {
        const QString dir = qEnvironmentVariable("ARVEL_SCREENSHOT_DIR");
        if (dir.isEmpty())
            QSKIP("ARVEL_SCREENSHOT_DIR is not set");
        AirportFixture f;
        const QString suffix = f.screenshotLanguage();
        Sample s(f);
        // Gives P00 to P19, padded to two digits so that ID order matches number order.
        for (int i = 0; i < 20; ++i)
            f.moPoint(s.airport, QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')), "N56*01.00", "E037*31.00");
        s.show(f);
        QVERIFY(GO(f)->grab().save(dir + "/mopoints" + suffix + ".png"));
        // Puts the current point in editing without the window's own route, so the caption is set
        // by hand below.
        f.moPoints.edit();
        f.moEditor->setWindowTitle(Tr(language::EditPoint));
        f.show(GOP(f));
        QVERIFY(GOP(f)->grab().save(dir + "/mopoint" + suffix + ".png"));
    }
};

QTEST_MAIN(TestMOPointsWindows)
#include "tst_gopunkts.moc"
