// The windows of the exchange: the navigation-computer dialog TF_PSH, the
// route editor's three export buttons, and the main window's import opening
// the route editor on the new route.

#include "app/language.h"
#include "app/tf_main.h"
#include "routes/routewindows.h"
#include "routes/tf_points.h"
#include "app/widgets/tf_ppmsel.h"
#include "exchange/planformats.h"
#include "routes/tf_psh.h"
#include "routes/tf_rcreate.h"
#include "tests/exchange/exchangefixture.h"
#include "tests/support/widgettesting.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

using namespace arvel;
using arvel::test::Child;
using arvel::test::ExchangeData;
using arvel::test::ExchangeFixture;
using arvel::test::ReadBytes;
using arvel::test::RecordingMessages;
using arvel::test::WhenShown;

namespace {

// The point is given because mouseClick defaults to the centre of the widget. A radio button
// stretched wider than its text reacts just over its indicator and label, so a click in the middle
// could miss it, while (4, 4) lies near the start.
void Click(QAbstractButton* b)
{
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, 4));
}

// Saves `w` for a look by eye when ARVEL_SCREENSHOT_DIR is set.
void Screenshot(QWidget* w, const QString& name)
{
    // An unset variable reads as an empty string, so ordinary runs write no picture. A failed save
    // marks the test as failed, but QVERIFY returns from this helper and the calling test goes on.
    const QString dir = qEnvironmentVariable("ARVEL_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        QVERIFY(w->grab().save(dir + u'/' + name));
}

}  // namespace

// Drives real windows against a scratch database and simulator folder. init() builds a new set for
// each test, and user dialogs are replaced by callbacks and recorded messages, so nothing waits
// for a person. A window that runs its own event loop is handled by WhenShown, which must be armed
// before the click or exec() that opens it.
class TestExchangeWindows : public QObject
{
    Q_OBJECT

private:
    // The pointers are declared in the order init() fills them. The later windows are built on
    // main or on its route list, so they have to be released before it.
    std::unique_ptr<ExchangeFixture> f;
    std::unique_ptr<RecordingMessages> messages;
    std::unique_ptr<TF_Main> main;
    std::unique_ptr<TF_PPMSel> picker;
    std::unique_ptr<TF_RCreate> creation;
    std::unique_ptr<TF_Points> editor;
    std::unique_ptr<TF_PSH> psh;
    QString planToImport;
    // Keys of the two routes init() stores: one the exports accept, and one they refuse with
    // "Route no calculate".
    qint64 calculated = 0;
    qint64 uncalculated = 0;

    // Looks up a child of the NA dialog by object name. The type defaults to plain QWidget, so a
    // test names the class when it needs isChecked(), text() or the like.
    template <class W = QWidget>
    W* pshChild(const char* name) { return Child<W>(psh.get(), name); }
    template <class W = QPushButton>
    W* editorChild(const char* name) { return Child<W>(editor.get(), name); }

    // Makes the route current in the main list before showing the editor, because the editor works
    // on the list's current record. The wait matters for the mouse clicks that follow. A failed
    // QVERIFY leaves this helper, not the calling test.
    void openEditorOn(qint64 route)
    {
        QVERIFY(main->QRoutes().locateKey(route));
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<ExchangeFixture>();
        messages = std::make_unique<RecordingMessages>();
        StartupServices services;
        // Captures `this` rather than a copy of the path, so a path assigned after init() still
        // reaches the import.
        services.chooseFlightPlan = [this](QWidget*, const QString&) { return planToImport; };
        main = std::make_unique<TF_Main>(services);
        // The main window has read the (default) settings: point them at the test's simulator folder.
        CurrentSettings().FSPath = f->fsPath();
        // Both routes are stored before QRoutes().open() below, so the opened list contains them.
        // failedImportOpensNothing relies on exactly these two rows.
        calculated = f->plainRoute(3);
        // The last argument, false, is what makes this route uncalculated. Its two points are
        // otherwise ordinary.
        uncalculated = f->route({f->punkt("A", "VOR", "N50*00.00", "E010*00.00"),
                                 f->punkt("B", "VOR", "N51*00.00", "E010*00.00")},
                                {}, false);
        main->QRoutes().open();
        picker = std::make_unique<TF_PPMSel>(main.get());
        creation = std::make_unique<TF_RCreate>(main->QRoutes(), main.get());
        editor = std::make_unique<TF_Points>(main->QRoutes(), *picker, main.get());
        psh = std::make_unique<TF_PSH>(main->QRoutes(), main.get());
        // The editor needs the dialog for its BToPSh button, and ConnectRouteWindows then ties the
        // main window to the creation and editor windows. Without these two steps the export and
        // import tests would have no window to open.
        editor->setExportDialog(*psh);
        ConnectRouteWindows(*main, *creation, *editor);
        main->show();
        // Drops whatever start-up recorded, since the tests compare the complete list of messages.
        messages->clear();
    }

    void cleanup()
    {
        // Released in the reverse order of init(). The windows were given main at construction, so
        // destroying it first could leave the other smart pointers holding windows already
        // deleted. The fixture goes last, after the windows using its database.
        psh.reset();
        editor.reset();
        creation.reset();
        picker.reset();
        main.reset();
        messages.reset();
        f.reset();
    }

    void pshChoices()
    {
        QCOMPARE(psh->windowTitle(), QString("Export to NA"));
        QCOMPARE(pshChild<QRadioButton>("RGAir_0")->text(), QString("Varnek"));
        QCOMPARE(pshChild<QRadioButton>("RGAir_2")->text(), QString("Trumava"));
        psh->show();
        QVERIFY(QTest::qWaitForWindowExposed(psh.get()));
        // The state before any click: first aircraft, cell 1. cell() counts from 1, while the
        // radio buttons' names count from 0.
        QVERIFY(pshChild<QRadioButton>("RGAir_0")->isChecked());
        QCOMPARE(psh->cell(), 1);
        QVERIFY(pshChild<QGroupBox>("GB1")->isVisible());

        // Measured while GB1 is visible. Choosing Trumava hides that group, and the dialog must
        // keep its size instead of shrinking around the gap.
        const QSize size = psh->size();
        Click(pshChild<QRadioButton>("RGAir_2"));
        QCOMPARE(psh->aircraft(), exchange::Aircraft::Trumava);
        QVERIFY(!pshChild<QGroupBox>("GB1")->isVisible());
        QCOMPARE(psh->size(), size);
        // Going from Trumava to Oskelo shows that the group comes back, not just that it can be
        // hidden.
        Click(pshChild<QRadioButton>("RGAir_1"));
        QCOMPARE(psh->aircraft(), exchange::Aircraft::Oskelo);
        QVERIFY(pshChild<QGroupBox>("GB1")->isVisible());

        // Each cell button chooses its own number and is the only one down.
        for (int cell = 1; cell <= 20; ++cell) {
            // Object names pad the number to two digits and button texts do not: cell 3 is "B03"
            // with the text "3", cell 12 is "B12" with "12".
            const QByteArray name = QStringLiteral("B%1").arg(cell, 2, 10, QLatin1Char('0')).toLatin1();
            auto* b = pshChild<QToolButton>(name.constData());
            QCOMPARE(b->text(), QString::number(cell));
            Click(b);
            QCOMPARE(psh->cell(), cell);
            // Counts the pressed tool buttons in the whole dialog. Checking `b` alone would not
            // notice a previous cell that stayed down.
            int down = 0;
            for (QToolButton* other : psh->findChildren<QToolButton*>())
                down += other->isChecked() ? 1 : 0;
            QCOMPARE(down, 1);
            Click(b);  // pressing the button that is down keeps it down
            QVERIFY(b->isChecked());
        }
        psh->reject();
    }

    // OK exports the current route for the chosen aircraft and cell, says so
    // and closes; the choice is there again at the next opening.
    void pshExport()
    {
        QVERIFY(main->QRoutes().locateKey(calculated));
        // exec() blocks in its own event loop, so the clicks are handed over beforehand and run
        // once the dialog is on screen. BOK ends that loop and lets exec() return.
        WhenShown(*psh, [&] {
            Click(pshChild<QRadioButton>("RGAir_1"));
            Click(pshChild<QToolButton>("B12"));
            Screenshot(psh.get(), "tf_psh.png");
            Click(pshChild<QPushButton>("BOK"));
        });
        QCOMPARE(psh->exec(), int(QDialog::Accepted));
        QCOMPARE(messages->texts(), QStringList{"Export is made successfully"});
        // Cell 12 goes to the file with 12 in its name, and the file holds the data of exactly one
        // cell.
        QCOMPARE(ReadBytes(f->fsPath() + "Gauges/NVU_Calc_Dat/nvu_dat_12.dat").size(), exchange::kNACellSize);

        // The choice is copied into a flag and checked after exec(). A failing QVERIFY inside the
        // callback would return from it before BCancel was clicked and leave the dialog open.
        bool keptChoice = false;
        WhenShown(*psh, [&] {
            keptChoice = psh->aircraft() == exchange::Aircraft::Oskelo && psh->cell() == 12;
            Click(pshChild<QPushButton>("BCancel"));
        });
        QCOMPARE(psh->exec(), int(QDialog::Rejected));
        QVERIFY(keptChoice);
        // Still the one message of the first export: Cancel adds none.
        QCOMPARE(messages->texts().size(), 1);

        // A failed export closes the dialog as well.
        QVERIFY(main->QRoutes().locateKey(uncalculated));
        WhenShown(*psh, [&] { Click(pshChild<QPushButton>("BOK")); });
        psh->exec();
        QVERIFY(!psh->isVisible());
        // The list was not cleared, so the success message is still in front and the refusal is
        // the last entry.
        QCOMPARE(messages->texts().last(), QString("Route no calculate"));
    }

    void pshLanguage()
    {
        // The file has no entry for Oskelo, to show that a text without a translation keeps what
        // it had.
        f->folder.write("ru.lng", QString::fromUtf8("[LANGUAGE]\r\nFNA=Экспорт в НВУ\r\nAircraft=Самолёт\r\n"
                                                     "ChooseCell=Выберите номер ячейки\r\nCancel=Отмена\r\n"
                                                     "[AIRCRAFTS]\r\nVarnek=Ту-134 Варнек\r\nTrumava=Як-42 Трумава\r\n")
                                         .toUtf8());
        // Moves the choice away from the first aircraft. Applying the language puts it back, so
        // the check for Varnek below would prove nothing without this click.
        Click(pshChild<QRadioButton>("RGAir_2"));
        ApplyLanguageToAllWindows("ru.lng");
        QCOMPARE(psh->windowTitle(), QString::fromUtf8("Экспорт в НВУ"));
        QCOMPARE(pshChild<QGroupBox>("RGAir")->title(), QString::fromUtf8("Самолёт"));
        QCOMPARE(pshChild<QRadioButton>("RGAir_0")->text(), QString::fromUtf8("Ту-134 Варнек"));
        QCOMPARE(pshChild<QRadioButton>("RGAir_1")->text(), QString("Oskelo"));
        QCOMPARE(pshChild<QRadioButton>("RGAir_2")->text(), QString::fromUtf8("Як-42 Трумава"));
        QCOMPARE(psh->aircraft(), exchange::Aircraft::Varnek);
        psh->show();
        QVERIFY(QTest::qWaitForWindowExposed(psh.get()));
        Screenshot(psh.get(), "tf_psh_ru.png");
        psh->reject();
        ApplyLanguageToAllWindows(QString());
    }

    void editorExportToNA()
    {
        openEditorOn(calculated);
        bool opened = false;
        // Rejecting from the callback is what lets the click on BToPSh return if the dialog is
        // modal.
        WhenShown(*psh, [&] {
            opened = true;
            psh->reject();
        });
        Click(editorChild("BToPSh"));
        QVERIFY(opened);
        editor->reject();

        openEditorOn(uncalculated);
        Click(editorChild("BToPSh"));
        // With an uncalculated route the editor refuses before opening the dialog, so no WhenShown
        // is armed for this click.
        QCOMPARE(messages->errors(), QStringList{"Route no calculate"});
        QVERIFY(!psh->isVisible());
        editor->reject();
    }

    // The save dialog proposes the name in PLNPath; ".PLN" is added; an
    // existing file is replaced only after Yes, and No asks for a name again.
    void editorExportToPln()
    {
        CurrentSettings().PLNPath = f->folder.path() + "plans/";
        const QString out = f->folder.path() + "out/";
        QDir().mkpath(out);
        QStringList proposed;
        // The first export takes one answer and the second takes two, because No asks again. After
        // that the list is empty and the chooser returns an empty path, which counts as Cancel.
        QStringList answers{out + "myplan", out + "myplan", out + "myplan.PLN"};
        editor->setFlightPlanSaveChooser([&](QWidget*, const QString& path) {
            proposed << path;
            return answers.isEmpty() ? QString() : answers.takeFirst();
        });
        openEditorOn(calculated);
        Click(editorChild("BToPLN"));
        // The name is proposed with its extension, made from the departure and arrival IDs.
        QCOMPARE(proposed, QStringList{f->folder.path() + "plans/UUEE to ULLI (by Arvel).PLN"});
        QCOMPARE(messages->texts(), QStringList{"Export is made successfully"});
        QVERIFY(ReadBytes(out + "myplan.PLN").startsWith("[flightplan]\r\ntitle=UUEE to ULLI\r\n"));
        // The folder of the chosen file becomes the next proposal's folder, stored with the
        // platform's separators.
        QCOMPARE(CurrentSettings().PLNPath, QDir::toNativeSeparators(out));

        // Exists: No shows the dialog again on the last name, Yes replaces.
        test::WriteBytes(out + "myplan.PLN", "old plan");
        messages->clear();
        // Replies to the replace question in order: No, then Yes. The messages are therefore
        // question, question, success, and the chooser has been called 1 + 2 = 3 times in total.
        messages->answers = {false, true};
        Click(editorChild("BToPLN"));
        QCOMPARE(proposed.size(), 3);
        QCOMPARE(proposed[2], out + "myplan.PLN");
        QCOMPARE(messages->messages.size(), 3);
        // The chooser answered "myplan", yet the question names "myplan.PLN": the extension is
        // added before the check for an existing file. Otherwise the existing plan would be
        // overwritten without asking.
        QCOMPARE(messages->messages[0].text, "File exists: " + QDir::toNativeSeparators(out + "myplan.PLN")
                                                 + "\nReplace the file?");
        QCOMPARE(messages->messages[2].text, QString("Export is made successfully"));
        QVERIFY(ReadBytes(out + "myplan.PLN").startsWith("[flightplan]"));

        // Cancel: nothing.
        messages->clear();
        Click(editorChild("BToPLN"));
        QCOMPARE(messages->texts(), QStringList());
        editor->reject();
    }

    void editorExportToQ40()
    {
        const QString config = f->fsPath() + "Gauges/q40_cfg/Q40_PPM.CFG";
        // The gauge's file exists with an empty section before the export. The points are then
        // written under that header, with ppm_01 first and no hemisphere letters.
        test::WriteBytes(config, "[ppm]\r\n");
        openEditorOn(calculated);
        Click(editorChild("BToQ40"));
        QCOMPARE(messages->texts(), QStringList{"Export is made successfully"});
        QVERIFY(ReadBytes(config).startsWith("[ppm]\r\nppm_01=50*00.00,030*30.00\r\n"));
        editor->reject();
    }

    // Import FS *.pln: the new route opens in the route editor and is the
    // current route of the list afterwards.
    void importOpensTheEditor()
    {
        planToImport = ExchangeData("pln/fs9_planner.pln");
        qint64 shownRoute = 0;
        int shownPoints = 0;
        // The editor opens while the click on BNew is being handled. The values are read before
        // reject() and compared after the click has returned.
        WhenShown(*editor, [&] {
            shownRoute = editor->routeCode();
            shownPoints = editor->QPPM().rowCount();
            Screenshot(editor.get(), "import_editor.png");
            editor->reject();
        });
        Click(main->button("BNew"));
        // The fixture's points are not among the plan's six waypoints, so nothing is found and six
        // points are added.
        QCOMPARE(messages->texts(), QStringList{"Points found in the database: 0\nNew points: 6"});
        QVERIFY(shownRoute != 0);
        QCOMPARE(shownPoints, 6);
        // The list has moved to the imported route, and its name is the file name without the
        // extension.
        QCOMPARE(main->QRoutes().integer("Code"), shownRoute);
        QCOMPARE(main->QRoutes().text("Name"), QString("fs9_planner"));
        QVERIFY(CurrentSettings().PLNPath.endsWith(QDir::toNativeSeparators("exchange/pln/")));
    }

    // The same dialog takes the other formats; Paste route takes a route text.
    void importOtherFormats_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("points");
        QTest::newRow("XML") << "xml/scel_sawh_bom.pln" << 4;
        QTest::newRow("X-Plane") << "fms/eddf_egll_v11.fms" << 5;
    }
    void importOtherFormats()
    {
        QFETCH(QString, file);
        QFETCH(int, points);
        planToImport = ExchangeData(file);
        int shownPoints = 0;
        WhenShown(*editor, [&] {
            shownPoints = editor->QPPM().rowCount();
            editor->reject();
        });
        main->menuAction("Importpln1")->trigger();
        // Just the errors are compared, because the summary of found and new points differs from
        // file to file.
        QCOMPARE(messages->errors(), QStringList());
        QCOMPARE(shownPoints, points);
    }

    void pasteRoute()
    {
        // The two airports are stored in advance, so they count as found. The coordinate point is
        // the one new point, and DCT adds none, which makes three in all.
        f->punkt("UUEE", "Airport", "N55*58.23", "E037*24.93");
        f->punkt("ULLI", "Airport", "N59*48.02", "E030*15.75");
        QString entered = "UUEE DCT 5630N03500E ULLI";
        // Captures `entered` by reference, so the second paste gets the text assigned to it later.
        main->setEnterRouteText([&](QWidget*) { return entered; });
        int shownPoints = 0;
        WhenShown(*editor, [&] {
            shownPoints = editor->QPPM().rowCount();
            editor->reject();
        });
        main->menuAction("PasteRoute1")->trigger();
        // "5630N03500E" has 11 characters, one more than a stored ID holds, so a shorter ID is
        // made from the whole degrees: N56E035.
        QCOMPARE(messages->texts(), QStringList{"Points found in the database: 2\nNew points: 1\n"
                                                "Short IDs made for long names: 5630N03500E → N56E035"});
        QCOMPARE(shownPoints, 3);
        QCOMPARE(main->QRoutes().text("Name"), QString("UUEE - ULLI"));

        messages->clear();
        entered = "UUEE B145 ULLI";
        shownPoints = 0;
        main->menuAction("PasteRoute1")->trigger();
        QCOMPARE(messages->errors(),
                 QStringList{"B145 is an airway: airways are not in the database. Give the points of the route instead."});
        QCOMPARE(shownPoints, 0);
    }

    // Export as XML flight plan: the same dialog, a name of its own, a file our import reads back.
    void editorExportToXml()
    {
        CurrentSettings().PLNPath = f->folder.path() + "plans/";
        QStringList proposed;
        editor->setFlightPlanSaveChooser([&](QWidget*, const QString& path) {
            proposed << path;
            // The first request gets a path. A further one would get an empty path and so end as
            // Cancel instead of looping.
            return proposed.size() == 1 ? f->folder.path() + "xmlplan.pln" : QString();
        });
        openEditorOn(calculated);
        Click(editorChild("BToXML"));
        // The XML export proposes ".pln" in lower case, while the other plan export proposes
        // ".PLN".
        QCOMPARE(proposed, QStringList{f->folder.path() + "plans/UUEE to ULLI (by Arvel).pln"});
        QCOMPARE(messages->texts(), QStringList{"Export is made successfully"});
        editor->reject();
        const QByteArray xml = ReadBytes(f->folder.path() + "xmlplan.pln");
        QVERIFY(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<SimBase.Document"));
        // The route was made with three points, and as many must come back through the reader.
        QCOMPARE(exchange::ReadXmlFlightPlan(xml).plan.waypoints.size(), size_t(3));
    }

    void failedImportOpensNothing()
    {
        // The line itself is well formed. It is refused because a plan needs at least two
        // waypoints, and the message names the one that stands alone.
        f->folder.write("broken.pln", "[flightplan]\r\nwaypoint.0=A, A, N1* 00.00', E1* 00.00', +0.00, \r\n");
        planToImport = f->folder.file("broken.pln");
        bool editorShown = false;
        WhenShown(*editor, [&] {
            editorShown = true;
            editor->reject();
        });
        main->menuAction("Importpln1")->trigger();
        QCOMPARE(messages->errors(), QStringList{"Wrong format of the file broken.pln (waypoint.0)"});
        QVERIFY(!editorShown);
        // Still the two routes of init(): a refused file leaves no partly imported route behind.
        QCOMPARE(main->QRoutes().rowCount(), 2);
    }
};

// Widgets need a full QApplication, which this macro creates.
QTEST_MAIN(TestExchangeWindows)
#include "tst_exchangewindows.moc"
