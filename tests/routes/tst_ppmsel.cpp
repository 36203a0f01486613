/*
 * Tests a dialog for choosing a stored point, by driving it with simulated keys and mouse clicks
 * against a small database. init() builds a fresh fixture, its points and a picker for a test. A
 * typical test then sets the mode, queues its steps with WhenShown, and calls exec(), which blocks
 * until one of those steps closes the dialog. What the dialog returned is compared afterwards,
 * against codes noted when the points were stored.
 */
#include "app/language.h"
#include "app/widgets/datagrid.h"
#include "app/widgets/searchedit.h"
#include "app/widgets/tf_ppmsel.h"
#include "tests/routes/routesfixture.h"

#include <QPushButton>
#include <QtTest>

using namespace arvel;
using arvel::test::RecordingMessages;
using arvel::test::RoutesFixture;
using arvel::test::WhenShown;

// Qt Test runs the private slots as test functions, with init() and cleanup() around them, once
// per data row where a _data slot exists. Tests therefore need no particular order and may alter
// the database freely.
class TestPPMSel : public QObject
{
    Q_OBJECT

private:
    // Declared before picker, so that the picker is destroyed first even without cleanup().
    std::unique_ptr<RoutesFixture> f;
    std::unique_ptr<TF_PPMSel> picker;
    // Needed because two points share the ID KLO and so cannot be told apart by it. Looking up a
    // name that was never stored gives 0, which is also what resultCode() gives when nothing was
    // chosen, so names must be spelt exactly.
    QHash<QString, qint64> code;  // by a name of the test's own

    // Finds the field by its Qt object name; the result is null if the picker has no such child of
    // this type.
    IncrementalSearchEdit* edit(const char* name) { return picker->findChild<IncrementalSearchEdit*>(name); }
    DataGrid* grid() { return picker->findChild<DataGrid*>("GM"); }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<RoutesFixture>();
        // UUEE is stored before UUDD on purpose: a list in order of storing would put UUEE first,
        // while ID order gives AR, BUBIS, KLO, KLO, ULLI, UUDD, UUEE. Tests below rely on that
        // sequence.
        code["UUEE"] = f->punkt("UUEE", "Airport", "Sheremetyevo", "N55*58.40", "E037*24.90");
        code["UUDD"] = f->punkt("UUDD", "Airport", "Domodedovo", "N55*24.50", "E037*54.40");
        code["KLO-AP"] = f->punkt("KLO", "Airport", "Kaluga", "N54*30.00", "E036*22.00");
        code["KLO-VOR"] = f->punkt("KLO", "VOR", "Kaluga VOR", "N54*31.00", "E036*23.00");
        // The decimal commas differ from the dots of the other points, so
        // copyReturnsTheStoredTexts() can tell the stored text from a reformatted one.
        code["ULLI"] = f->punkt("ULLI", "Airport", "Pulkovo", "N59*48,00", "E030*16,00");
        code["BUBIS"] = f->punkt("BUBIS", "Intersection", "", "N56*00.00", "E036*00.00");
        code["AR"] = f->punkt("AR", "NDB", "Arzamas", "N55*23.00", "E043*50.00");
        picker = std::make_unique<TF_PPMSel>();
    }

    void cleanup()
    {
        // The picker's query reads the fixture's database, so the picker has to go first.
        picker.reset();
        f.reset();
    }

    // The captions go straight onto the constructed picker; neither setMode() nor exec() is
    // needed.
    void everyCaptionFindsItsControl()
    {
        QCOMPARE(ApplyWindowCaptions(picker.get(), "TF_PPMSel", QString()), QStringList());
        QCOMPARE(picker->windowTitle(), QString("Select point"));
    }

    // Typing the beginning of an ID or a name, then Enter, returns the first
    // point in ID order that matches, whatever the case typed.
    void searchThenEnter_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ID prefix, first in ID order") << "PID" << "UU" << "UUDD";
        QTest::newRow("ID typed in lower case") << "PID" << "uue" << "UUEE";
        QTest::newRow("shared ID: the one listed first") << "PID" << "KL" << "KLO-AP";
        QTest::newRow("name, any case") << "PName" << "pULK" << "ULLI";
        // The typed text must run past "Kaluga", since that much matches both KLO points; the "v"
        // leaves only "Kaluga VOR".
        QTest::newRow("name of the second KLO") << "PName" << "kaluga v" << "KLO-VOR";
        QTest::newRow("nothing matches: stays on the first row") << "PID" << "ZZ" << "AR";
    }

    void searchThenEnter()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        picker->setMode(TF_PPMSel::Mode::Insert);
        WhenShown(*picker, [&] {
            // The temporary byte array lives until the end of this statement, long enough for the
            // lookup inside edit().
            IncrementalSearchEdit* e = edit(field.toLatin1().constData());
            QTest::keyClicks(e, typed);
            QTest::qWait(150);  // the search runs 100 ms after the last key
            QTest::keyClick(e, Qt::Key_Return);
        });
        picker->exec();
        QCOMPARE(picker->resultCode(), code[expected]);
        // Insert mode answers with the code alone and leaves the texts empty; Copy mode does the
        // reverse.
        QVERIFY(picker->resultID().isEmpty());
        // The query is closed once exec() returns, so tests that look at rows do it inside their
        // WhenShown steps.
        QVERIFY(!picker->QP().isOpen());
    }

    void replaceOpensOnThePointOfTheRow()
    {
        // ULLI is fifth in ID order, so a picker that merely opened on its first row would show AR
        // and fail.
        picker->setMode(TF_PPMSel::Mode::Replace, code["ULLI"]);
        QString shown;
        WhenShown(*picker, [&] {
            // Kept for comparing after exec(): a failed QCOMPARE in here would leave only the
            // lambda, with the dialog still open.
            shown = picker->QP().text("ID");
            QTest::keyClick(grid(), Qt::Key_Return);
        });
        picker->exec();
        QCOMPARE(shown, QString("ULLI"));
        QCOMPARE(picker->resultCode(), code["ULLI"]);
    }

    void copyReturnsTheStoredTexts()
    {
        picker->setMode(TF_PPMSel::Mode::Copy);
        WhenShown(*picker, [&] {
            QVERIFY(picker->QP().locate("Code", code["ULLI"]));
            QTest::mouseClick(picker->findChild<QPushButton*>("BOK"), Qt::LeftButton);
        });
        picker->exec();
        QCOMPARE(picker->resultCode(), qint64(0));
        QCOMPARE(picker->resultID(), QString("ULLI"));
        QCOMPARE(picker->resultLAT(), QString("N59*48,00"));
        QCOMPARE(picker->resultLON(), QString("E030*16,00"));
    }

    // A result is never carried over: Cancel after a search, and after an
    // earlier OK, returns nothing.
    void cancelClearsTheResult()
    {
        picker->setMode(TF_PPMSel::Mode::Insert);
        // Key_Enter is the keypad key; the other tests press Key_Return.
        WhenShown(*picker, [&] { QTest::keyClick(grid(), Qt::Key_Enter); });
        picker->exec();
        QVERIFY(picker->resultCode() != 0);

        picker->setMode(TF_PPMSel::Mode::Copy);
        WhenShown(*picker, [&] { QTest::mouseClick(picker->findChild<QPushButton*>("BOK"), Qt::LeftButton); });
        picker->exec();
        QVERIFY(!picker->resultID().isEmpty());

        picker->setMode(TF_PPMSel::Mode::Copy);
        WhenShown(*picker, [&] {
            // Moves to Pulkovo first, so there is a current row that Cancel must not return.
            QTest::keyClicks(edit("PName"), "pul");
            QTest::qWait(150);
            QTest::mouseClick(picker->findChild<QPushButton*>("BCancel"), Qt::LeftButton);
        });
        QCOMPARE(picker->exec(), int(QDialog::Rejected));
        QCOMPARE(picker->resultCode(), qint64(0));
        QVERIFY(picker->resultID().isEmpty() && picker->resultLAT().isEmpty() && picker->resultLON().isEmpty());
    }

    // Up and Down step through the list without leaving the search field,
    // and stop at its ends.
    void upAndDownStepFromTheSearchField()
    {
        picker->setMode(TF_PPMSel::Mode::Insert);
        QStringList seen;
        WhenShown(*picker, [&] {
            IncrementalSearchEdit* e = edit("PID");
            // From the KLO airport, Down gives the KLO VOR and then ULLI. Three Ups go back over
            // both KLO rows to BUBIS, a fourth reaches AR, and the last Down returns to BUBIS,
            // which Return chooses.
            QTest::keyClicks(e, "KLO");
            QTest::qWait(150);
            seen << picker->QP().text("Type");
            QTest::keyClick(e, Qt::Key_Down);
            seen << picker->QP().text("Type");
            QTest::keyClick(e, Qt::Key_Down);
            seen << picker->QP().text("ID");
            QTest::keyClick(e, Qt::Key_Up);
            QTest::keyClick(e, Qt::Key_Up);
            QTest::keyClick(e, Qt::Key_Up);
            seen << picker->QP().text("ID");
            QTest::keyClick(e, Qt::Key_Up);
            seen << picker->QP().text("ID");
            QVERIFY(e->hasFocus());
            QTest::keyClick(e, Qt::Key_Down);
            QTest::keyClick(e, Qt::Key_Return);
        });
        picker->exec();
        QCOMPARE(seen, QStringList({"Airport", "VOR", "ULLI", "BUBIS", "AR"}));
        QCOMPARE(picker->resultCode(), code["BUBIS"]);
    }

    void doubleClickChoosesTheRow()
    {
        picker->setMode(TF_PPMSel::Mode::Insert);
        WhenShown(*picker, [&] {
            DataGrid* g = grid();
            const int row = picker->QP().rowCount() - 1;  // UUEE, last in ID order
            // visualRect() gives viewport coordinates, so the clicks go to the viewport and not to
            // the grid itself.
            const QPoint at = g->visualRect(g->model()->index(row, 1)).center();
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, at);
        });
        picker->exec();
        QCOMPARE(picker->resultCode(), code["UUEE"]);
    }

    void okOnAnEmptyListChoosesNothing()
    {
        // Done before the picker opens, so it starts with no current row. OK must still close it.
        db::Exec(f->db, "DELETE FROM Punkts");
        picker->setMode(TF_PPMSel::Mode::Insert);
        WhenShown(*picker, [&] { QTest::mouseClick(picker->findChild<QPushButton*>("BOK"), Qt::LeftButton); });
        picker->exec();
        QCOMPARE(picker->resultCode(), qint64(0));
        QVERIFY(!picker->isVisible());
    }

    void listThatCannotBeOpenedIsReported()
    {
        // Must exist before exec() so that it receives the error; the exact list compared below
        // also fails if the error is reported twice.
        RecordingMessages messages;
        db::Exec(f->db, "ALTER TABLE Punkts RENAME TO PunktsAway");
        picker->setMode(TF_PPMSel::Mode::Insert);
        WhenShown(*picker, [&] { QTest::mouseClick(picker->findChild<QPushButton*>("BOK"), Qt::LeftButton); });
        picker->exec();
        QCOMPARE(messages.errors(), QStringList("Error of query opening [PPMSel]"));
        QCOMPARE(picker->resultCode(), qint64(0));
    }

    // Namesakes come nearest the route's neighbouring point first: "MR" typed
    // near Moscow is the Moscow VOR, not the NDB of another continent, which
    // comes first in Code order; each row shows its position, distance and
    // track from the neighbour.
    void namesakesNearestTheNeighbourFirst_data()
    {
        QTest::addColumn<QString>("lat");
        QTest::addColumn<QString>("lon");
        QTest::addColumn<QString>("expected");
        // This neighbour lies 28.8 minutes of latitude south of MR-VOR, while the second row's
        // lies 30 minutes south of MR-NDB, so the two rows must choose opposite namesakes.
        QTest::newRow("near Moscow") << "N55*30.00" << "E037*30.00" << "MR-VOR";
        QTest::newRow("in the Americas") << "N40*00.00" << "W075*00.00" << "MR-NDB";
    }
    void namesakesNearestTheNeighbourFirst()
    {
        QFETCH(QString, lat);
        QFETCH(QString, lon);
        QFETCH(QString, expected);
        code["MR-NDB"] = f->punkt("MR", "NDB", "Far away", "N40*30.00", "W074*00.00");
        code["MR-VOR"] = f->punkt("MR", "VOR", "Sheremetyevo", "N55*58.80", "E037*24.00");
        // Also begins with "MR" but sorts after both namesakes, so it must not be chosen.
        code["MRA"] = f->punkt("MRA", "NDB", "After", "N55*00.00", "E037*00.00");
        picker->setMode(TF_PPMSel::Mode::Insert);
        // Has to follow setMode(), which forgets any neighbour set earlier.
        picker->setNeighbour(TF_PPMSel::Neighbour{lat, lon});
        QStringList shown;
        WhenShown(*picker, [&] {
            // Read before typing, while the first row is current. recNo() counts from 1 and the
            // model's rows from 0, hence the subtraction.
            const RowSetModel* model = grid()->gridModel();
            for (int c = 0; c < model->columnCount(); ++c)
                shown << model->displayText(picker->QP().recNo() - 1, c);
            QTest::keyClicks(edit("PID"), "MR");
            // Takes the place of the 150 ms wait used in other tests.
            edit("PID")->searchNow();
            QTest::keyClick(edit("PID"), Qt::Key_Return);
        });
        picker->exec();
        QCOMPARE(picker->resultCode(), code[expected]);
        // The first row, AR at N55*23 E043*50: its type, position, distance and track.
        QCOMPARE(shown.mid(0, 5), (QStringList{"AR", "Arzamas", "NDB", "N55*23.00", "E043*50.00"}));
        // Columns 5 and 6 hold distance and track; they are only required to be filled, and the
        // whole row is printed on failure.
        QVERIFY2(!shown.at(5).isEmpty() && !shown.at(6).isEmpty(), qPrintable(shown.join(u'|')));
    }

    // Without a neighbour (a new route's first point) the list keeps its ID
    // order and shows no distances; a neighbour of an earlier opening is forgotten.
    void noNeighbourNoDistances()
    {
        picker->setMode(TF_PPMSel::Mode::Insert);
        picker->setNeighbour(TF_PPMSel::Neighbour{"N40*00.00", "W075*00.00"});
        // The second call is the point of the test: it must drop the neighbour set just above.
        picker->setMode(TF_PPMSel::Mode::Insert);
        // A starting value that is not empty, so the check for an empty distance fails if the
        // steps never ran.
        QString distance = "unset";
        QString id;
        WhenShown(*picker, [&] {
            distance = grid()->gridModel()->displayText(0, 5);
            QTest::keyClicks(edit("PID"), "KLO");
            edit("PID")->searchNow();
            QTest::keyClick(edit("PID"), Qt::Key_Return);
        });
        picker->exec();
        QCOMPARE(distance, QString());
        QCOMPARE(picker->resultCode(), code["KLO-AP"]);
    }

    void typeColumnIsColouredByType()
    {
        picker->setMode(TF_PPMSel::Mode::Insert);
        QHash<QString, QColor> colours;
        WhenShown(*picker, [&] {
            // The points from init() cover the four types compared below. A type missing from the
            // list would leave an invalid colour in the hash and fail its comparison.
            for (int row = 0; row < picker->QP().rowCount(); ++row) {
                CellContext c;
                c.row = row;
                c.column = 2;
                colours[picker->QP().valueAt(row, "Type").toString()] = grid()->styleOf(c).foreground;
                c.selected = true;
                QVERIFY(!grid()->styleOf(c).foreground.isValid());  // readable on the highlight
                c.selected = false;
                c.column = 1;
                QVERIFY(!grid()->styleOf(c).foreground.isValid());
                QVERIFY(!grid()->styleOf(c).background.isValid());  // no stripes
            }
            // Nothing is chosen here, so the dialog is closed directly to let exec() return.
            picker->reject();
        });
        picker->exec();
        QCOMPARE(colours["Intersection"], QColor(0, 128, 0));
        QCOMPARE(colours["Airport"], QColor(255, 0, 255));
        QCOMPARE(colours["VOR"], QColor(0, 0, 255));
        QCOMPARE(colours["NDB"], QColor(255, 0, 0));
    }
};

// The class with Q_OBJECT is declared in this .cpp, so its moc output has to be included here,
// after the class.
QTEST_MAIN(TestPPMSel)
#include "tst_ppmsel.moc"
