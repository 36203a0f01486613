/*
 * Drives the main window of the program through start-up, the route list, menus, deletion, import,
 * shutdown, language change and the About window, and checks the results on disk, in the database
 * and in the recorded messages. A test first prepares files in a temporary program folder, then
 * builds the window with replaceable start-up services, and then calls FormShow(), which runs the
 * start. The order matters, because the start reads what the preparation wrote. The window, the
 * message recorder and the folder are renewed for each test, while CurrentSettings() and the
 * database connection are reached through global functions.
 */
#include "app/arvelapplication.h"
#include "app/language.h"
#include "app/routeslist.h"
#include "app/tf_about.h"
#include "app/tf_main.h"
#include "app/tf_setup.h"
#include "app/tf_shell.h"
#include "app/tf_start.h"
#include "app/widgets/datagrid.h"
#include "app/widgets/progressmeter.h"
#include "app/widgets/searchedit.h"
#include "db/database.h"
#include "db/sql.h"
#include "foundation/inifile.h"
#include "foundation/messages.h"
#include "foundation/settings.h"
#include "tests/support/testsupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

#include <optional>

using namespace arvel;

namespace {

// Expected messages are joined with the program's own separator, so they stay right if its value
// changes.
const QString kBreak = arvel::kMessageBreak;

// The order is the order of the start itself. The connecting text appears twice, so a start that
// stops at a missing database has shown exactly the first three entries, which mid(0, 3) picks
// out.
QStringList SuccessfulStatuses()
{
    return {QStringLiteral("Reading settings..."), QStringLiteral("Start the interface..."),
            QStringLiteral("Connecting to database..."), QStringLiteral("Reading MSFS2004..."),
            QStringLiteral("Connecting to database..."), QStringLiteral("Compression database..."),
            QStringLiteral("Opening routes...")};
}

// Loads the file anew on each call, so it shows what has reached the disk. CurrentSettings() can
// hold a different value at the same moment, and several tests depend on that difference.
QString SettingOf(const test::TempProgramFolder& folder, const QString& key)
{
    return IniFile::load(folder.file(QStringLiteral("arvel.ini"))).readString(QStringLiteral("SETUP"), key);
}

// A simulator folder below the program folder; `cell` fills its declination table.
// A simulator folder whose table holds `cell` everywhere, or only at the
// start-up test position (62E 57N) with `elsewhere` in every other cell.
QString SimulatorFolder(const test::TempProgramFolder& folder, const QString& name, qint16 cell,
                        std::optional<qint16> elsewhere = std::nullopt)
{
    // The name is appended without a separator, so this relies on path() ending in one. Otherwise
    // the folder would lie beside the program folder instead of below it.
    const QString fs = folder.path() + name;
    test::WriteMagDecTable(fs + QStringLiteral("/Scenery/BASE/Scenery/magdec.bgl"), [=](int column, int row) {
        // The conditional binds weaker than ||, so the whole expression before the question mark
        // is the condition, and elsewhere is read only when it holds a value. Rows count degrees
        // from the south pole: 57N is row 57 + 90 = 147, and 62E is column 62. With cell 0 and
        // elsewhere 1000, that one cell reads 0 and the others read 1000.
        return !elsewhere || (column == 62 && row == 147) ? cell : *elsewhere;
    });
    return fs;
}

}  // namespace

// Qt Test runs the private slots as tests, with init() before and cleanup() after each one. Slots
// ending in _data supply the rows for the test of the same name, and the helpers in the plain
// private section are not run as tests.
class TestShell : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // A new folder means that no settings file, database or language file passes from one test
        // to the next. The title is set again because creating the main window adds the version to
        // it.
        m_folder = std::make_unique<test::TempProgramFolder>();
        m_messages = std::make_unique<test::RecordingMessages>();
        SetApplicationTitle(QStringLiteral("Arvel"));
    }

    void cleanup()
    {
        // The window goes first, while the message recorder and the folder it works with still
        // exist. Qt Test calls cleanup() after a failed test as well, so a test that returned
        // early leaves no window behind.
        m_main.reset();
        m_messages.reset();
        m_folder.reset();
    }

    // ---- start-up ---------------------------------------------------------------

    // A first start without a database: the message that it was not found
    // comes with the offer to make one (tst_firststart walks the offer);
    // Quit ends the program as before, without a database.
    void missingDatabaseEndsOnQuit()
    {
        // The splash window is created with new and handed over to the main window. The QPointer
        // turns null when the splash is destroyed, which is how the test sees that the start
        // disposed of it.
        auto* splash = new TF_Start;
        QPointer<TF_Start> alive(splash);
        int chooser = 0;
        // The three services are the splash window, the function that asks for the simulator
        // folder and the function that asks for a flight plan. The counter shows whether the
        // folder chooser was called at all.
        makeMain({splash, [&](QWidget*) { ++chooser; }, {}});
        QString offered;
        // FormShow() blocks in the event loop of the modal dialog, so the answer has to be queued
        // beforehand. The timer fires inside that loop, when the dialog is already the active
        // modal widget.
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog || !dialog->inherits("arvel::TF_FirstStart")) {
                // An unexpected dialog is closed, so that FormShow() can return. The text in
                // offered then stays empty and the comparison below fails, where the test would
                // otherwise hang.
                if (dialog)
                    dialog->close();
                return;
            }
            // The text is copied before the click, because the dialog may be gone once Quit has
            // been handled.
            offered = dialog->findChild<QLabel*>(QStringLiteral("LNotFound"))->text();
            QTest::mouseClick(dialog->findChild<QAbstractButton*>(QStringLiteral("BQuit")), Qt::LeftButton);
        });
        QVERIFY(!m_main->FormShow());
        QCOMPARE(offered, QStringLiteral("File of database not found\n")
                              + QDir::toNativeSeparators(m_folder->file(QStringLiteral("arveldb.adb"))));
        QVERIFY(m_messages->errors().isEmpty());
        QVERIFY(!QFileInfo::exists(m_folder->file(QStringLiteral("arveldb.adb"))));
        QCOMPARE(m_main->startupStatuses(), SuccessfulStatuses().mid(0, 3));
        // No simulator folder was set either, yet the chooser was not called: the start ends at
        // the missing database before it asks for a folder.
        QCOMPARE(chooser, 0);
        QVERIFY(alive.isNull());
        QVERIFY(!QApplication::overrideCursor());
        // The first start wrote the settings file with its defaults.
        QCOMPARE(SettingOf(*m_folder, QStringLiteral("NADataPath_Varnek")), QStringLiteral("Gauges\\Varnek_cfg\\"));
        QVERIFY(IniFile::load(m_folder->file(QStringLiteral("arvel.ini"))).hasKey(QStringLiteral("SETUP"), QStringLiteral("Language")));
        // The main window's captions, applied at its creation, gave the title its version.
        QCOMPARE(ApplicationTitle(), QStringLiteral("Arvel 4.0b"));
    }

    // A single 0 at the test position does not disqualify a folder that comes from the settings,
    // as long as other cells hold values. A table of nothing but zeros is refused, as the next
    // test shows.
    void folderFromSettingsIsTakenAsItIs()
    {
        makeDatabase();
        // Even a table that reads 0 at the test position: that test is for chosen folders only.
        const QString fs = SimulatorFolder(*m_folder, QStringLiteral("FS9"), 0, 1000);
        writeSettings(FolderSetting(fs));
        auto* splash = new TF_Start;
        QPointer<TF_Start> alive(splash);
        int chooser = 0;
        makeMain({splash, [&](QWidget*) { ++chooser; }, {}});
        // Building the window has already moved the meter to 2, before FormShow() runs. It has to
        // be read here, because the splash no longer exists after the start.
        QCOMPARE(splash->meter()->position(), 2);
        QVERIFY(m_main->FormShow());
        QCOMPARE(chooser, 0);
        QCOMPARE(m_messages->messages.size(), 0);
        QCOMPARE(m_main->startupStatuses(), SuccessfulStatuses());
        QVERIFY(alive.isNull());
        QVERIFY(db::IsConnectionOpen());
        // The current row after the start is the first by name, although makeDatabase() inserts
        // Omsk - Sochi first.
        QCOMPARE(m_main->QRoutes().rowCount(), 3);
        QCOMPARE(m_main->QRoutes().text(QStringLiteral("Name")), QStringLiteral("Adler - Riga"));
        QVERIFY(!QApplication::overrideCursor());
    }

    // A table overwritten with zeros gives no declination: the folder of the
    // settings is refused like a missing one, and the chooser comes up.
    void damagedTableInSettingsBringsTheChooser()
    {
        makeDatabase();
        writeSettings(FolderSetting(SimulatorFolder(*m_folder, QStringLiteral("Zeros"), 0)));
        const QString good = SimulatorFolder(*m_folder, QStringLiteral("Good"), 1000);
        int chooser = 0;
        // The chooser returns nothing. It gives its answer by changing CurrentSettings().FSPath,
        // and the start reads the folder from there when the call is over.
        makeMain({nullptr, [&](QWidget*) { ++chooser; CurrentSettings().FSPath = FolderSetting(good); }, {}});
        QVERIFY(m_main->FormShow());
        QCOMPARE(chooser, 1);
        QCOMPARE(SettingOf(*m_folder, QStringLiteral("FSPath")), FolderSetting(good));
    }

    void chooserUntilAFolderIsAccepted()
    {
        makeDatabase();
        const QString empty = m_folder->path() + QStringLiteral("Empty");
        QDir().mkpath(empty);
        const QString zero = SimulatorFolder(*m_folder, QStringLiteral("Zero"), 0);
        const QString good = SimulatorFolder(*m_folder, QStringLiteral("Good"), 1000);
        // Each call of the chooser takes the next answer, so the empty list after the start proves
        // that all three folders were tried: one without a table, one with a table of zeros, and
        // one that is accepted.
        QStringList answers = {empty, zero, good};
        makeMain({nullptr, [&](QWidget*) { CurrentSettings().FSPath = FolderSetting(answers.takeFirst()); }, {}});
        QVERIFY(m_main->FormShow());
        QVERIFY(answers.isEmpty());
        const QString emptyTable = QDir::toNativeSeparators(empty + QStringLiteral("/Scenery/BASE/Scenery/magdec.bgl"));
        const QString zeroTable = QDir::toNativeSeparators(zero + QStringLiteral("/Scenery/BASE/Scenery/magdec.bgl"));
        // The two messages are built in opposite order: for a missing table the path follows the
        // text, for an unusable one the path comes before it. No error is recorded for the
        // accepted third folder.
        QCOMPARE(m_messages->errors(),
                 (QStringList{QStringLiteral("The file of the magnetic declensions not found") + kBreak + emptyTable,
                              zeroTable + kBreak + QStringLiteral("is not a file of the magnetic declensions")}));
        // The accepted folder is stored at once.
        QCOMPARE(SettingOf(*m_folder, QStringLiteral("FSPath")), FolderSetting(good));
        QCOMPARE(m_main->startupStatuses(), SuccessfulStatuses());
    }

    void cancelledChooserEndsAfterStartUpRanThrough()
    {
        makeDatabase();
        writeSettings(FolderSetting(m_folder->path() + QStringLiteral("Gone")));
        int chooser = 0;
        // Leaving the path as it was brings the chooser up again, while an empty path ends the
        // questions. This difference is what separates closing the window from pressing Cancel.
        makeMain({nullptr,
                  [&](QWidget*) {
                      // First the title bar's close (the setting stays), then Cancel.
                      if (++chooser == 2)
                          CurrentSettings().FSPath.clear();
                  },
                  {}});
        QVERIFY(!m_main->FormShow());
        // Two calls of the chooser leave a single error between them. The return value is false
        // although the remaining steps of the start have been carried out, so callers must not
        // take false to mean that no connection is open.
        QCOMPARE(chooser, 2);
        QCOMPARE(m_messages->errors().size(), 1);
        QVERIFY(m_messages->errors().first().startsWith(QStringLiteral("The file of the magnetic declensions not found")));
        // Run through: settings written with the empty folder, connected, routes listed.
        QCOMPARE(SettingOf(*m_folder, QStringLiteral("FSPath")), QString());
        QCOMPARE(m_main->startupStatuses(), SuccessfulStatuses());
        QVERIFY(db::IsConnectionOpen());
        QCOMPARE(m_main->QRoutes().rowCount(), 3);
    }

    // An empty file or another program's database under the database's name
    // is refused as no database, and left exactly as it was.
    void notADatabaseEndsUntouched_data()
    {
        // The flag chooses how the file is made, and the cause is the last part of the expected
        // message. The two rows differ in nothing else.
        QTest::addColumn<bool>("sqlite");
        QTest::addColumn<QString>("cause");
        QTest::newRow("empty file") << false << "The file is empty.";
        QTest::newRow("another program's database") << true << "The file is a database of another program.";
    }
    void notADatabaseEndsUntouched()
    {
        QFETCH(bool, sqlite);
        QFETCH(QString, cause);
        if (sqlite) {
            {
                // The inner block ends the life of this connection object before removeDatabase(),
                // since Qt warns about a connection still in use when a copy of it exists. Its own
                // name keeps it apart from the program's connection. Creating a table makes SQLite
                // write a real database file, which merely opening a new one does not do.
                QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
                other.setDatabaseName(m_folder->file(QStringLiteral("arveldb.adb")));
                QVERIFY(other.open());
                db::Exec(other, QStringLiteral("CREATE TABLE Notes (Text TEXT)"));
            }
            QSqlDatabase::removeDatabase(QStringLiteral("other"));
        } else {
            m_folder->write(QStringLiteral("arveldb.adb"), QByteArray());
        }
        // The bytes are taken before the start and compared afterwards, so any write to the
        // foreign file would show, even one that left it readable.
        const QByteArray before = m_folder->read(QStringLiteral("arveldb.adb"));
        writeSettings(FolderSetting(SimulatorFolder(*m_folder, QStringLiteral("FS9"), 1000)));
        makeMain({nullptr, {}, {}});
        QVERIFY(!m_main->FormShow());
        // The message has three parts joined by the separator: the general text, the path with
        // native separators and the cause from the data row.
        QCOMPARE(m_messages->errors(), QStringList{QStringLiteral("Error of the connection to database file") + kBreak
                                                   + QDir::toNativeSeparators(m_folder->file(QStringLiteral("arveldb.adb")))
                                                   + kBreak + cause});
        QCOMPARE(m_folder->read(QStringLiteral("arveldb.adb")), before);
        QVERIFY(!QFileInfo::exists(m_folder->file(QStringLiteral("temp.adb"))));
        QVERIFY(!QApplication::overrideCursor());
    }

    // Found while compacting: told once, with what to do; the program goes on
    // with the file as it is.
    void damagedDatabaseIsToldOnce()
    {
        makeDatabase();
        const QString file = m_folder->file(QStringLiteral("arveldb.adb"));
        QVERIFY(db::OpenConnection(file));
        // SQLite by default does not shrink a file when rows are deleted. Inserting 500 rows and
        // removing those with a Code above 5 therefore leaves unused pages in the file, which
        // gives the compaction something to remove.
        for (int i = 0; i < 500; ++i)
            db::Exec(db::Connection(), QStringLiteral("INSERT INTO Punkts (ID, Type, LAT, LON) VALUES "
                                                      "('X', 'VOR', 'N55*00.00', 'E037*00.00')"));
        db::Exec(db::Connection(), QStringLiteral("DELETE FROM Punkts WHERE Code > 5"));
        // The connection is closed before the file is damaged directly, so that SQLite has written
        // everything and holds no pages of its own that could hide or overwrite the damage.
        db::CloseConnection();
        test::DamageTable(file, QStringLiteral("Punkts"));
        const QByteArray before = m_folder->read(QStringLiteral("arveldb.adb"));
        writeSettings(FolderSetting(SimulatorFolder(*m_folder, QStringLiteral("FS9"), 1000)));
        makeMain({nullptr, {}, {}});
        QVERIFY(m_main->FormShow());
        // Exactly one error may be recorded, although the start opens the file, tries to compact
        // it and then reads the routes from it. The damage is in Punkts, so the three routes can
        // still be listed.
        QCOMPARE(m_messages->errors().size(), 1);
        QVERIFY(m_messages->errors().first().startsWith(QStringLiteral("The database file is damaged.")));
        QVERIFY(m_messages->errors().first().endsWith(kBreak + QDir::toNativeSeparators(file)));
        QCOMPARE(m_main->QRoutes().rowCount(), 3);
        QCOMPARE(m_main->startupStatuses(), SuccessfulStatuses());
        QVERIFY(!QApplication::overrideCursor());
        // Closing first makes the comparison cover anything that SQLite would write when the
        // connection ends.
        db::CloseConnection();
        QCOMPARE(m_folder->read(QStringLiteral("arveldb.adb")), before);
    }

    // The chosen folder cannot be stored on a full disk: the settings file
    // keeps every byte it had.
    void fullDiskLeavesTheSettingsAsTheyWere()
    {
        makeDatabase();
        writeSettings(FolderSetting(m_folder->path() + QStringLiteral("Gone")));
        // Gives the file a language besides the folder, so the comparison also covers a setting
        // that the start has no reason to change.
        IniWriteString(m_folder->file(QStringLiteral("arvel.ini")), QStringLiteral("SETUP"),
                       QStringLiteral("Language"), QStringLiteral("Russian.lng"));
        // Both copies are taken after the last preparing write and before the limit applies. The
        // simulator folder is also built beforehand, because its table has to be written without
        // the limit.
        const QByteArray settings = m_folder->read(QStringLiteral("arvel.ini"));
        const QByteArray database = m_folder->read(QStringLiteral("arveldb.adb"));
        const QString good = SimulatorFolder(*m_folder, QStringLiteral("Good"), 1000);
        makeMain({nullptr, [&](QWidget*) { CurrentSettings().FSPath = FolderSetting(good); }, {}});
        {
            // The limit lasts as long as this object, so the block also has to contain the closing
            // of the connection. The comparisons after it run under normal conditions again.
            test::FullDisk full(32);
            if (!full.available())
                QSKIP("no file size limit on this system");
            // The result is left unchecked, because what counts here is the state of the files and
            // not whether the start went through.
            m_main->FormShow();
            db::CloseConnection();
        }
        QCOMPARE(m_folder->read(QStringLiteral("arvel.ini")), settings);
        QCOMPARE(m_folder->read(QStringLiteral("arveldb.adb")), database);
        QVERIFY(!QFileInfo::exists(m_folder->file(QStringLiteral("temp.adb"))));
    }

    void unreadableRoutesLeaveAnEmptyList()
    {
        // Dropping the table leaves a valid database that can be connected to, so the failure
        // comes from the routes query alone. The start still succeeds, with one error and an empty
        // list.
        m_folder->openDatabase();
        db::Exec(db::Connection(), QStringLiteral("DROP TABLE Routes"));
        db::CloseConnection();
        writeSettings(FolderSetting(SimulatorFolder(*m_folder, QStringLiteral("FS9"), 1000)));
        auto* splash = new TF_Start;
        QPointer<TF_Start> alive(splash);
        makeMain({splash, {}, {}});
        QVERIFY(m_main->FormShow());
        QCOMPARE(m_messages->errors(), QStringList{QStringLiteral("Error of query opening [Routes]")});
        QVERIFY(alive.isNull());
        QCOMPARE(m_main->QRoutes().rowCount(), 0);
        QVERIFY(!QApplication::overrideCursor());
        // Commands on the empty list do nothing.
        QSignalSpy edit(m_main.get(), &TF_Main::editRequested);
        m_main->BEditClick();
        m_main->BDelClick();
        m_main->G1DblClick();
        QCOMPARE(edit.count(), 0);
        // The single message is the error from the start, so the delete command asked no question
        // and the other commands reported nothing.
        QCOMPARE(m_messages->messages.size(), 1);
    }

    void folderChooserWindow()
    {
        const QString fs = SimulatorFolder(*m_folder, QStringLiteral("FS9"), 1000);
        // The setting has to be in place before the window is created and shown, because the
        // window takes its first folder from it.
        CurrentSettings().FSPath = FolderSetting(fs);
        TF_Shell shell;
        QCOMPARE(shell.windowTitle(), QStringLiteral("Choose FS9 directory"));
        shell.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shell));
        // Opens on the folder of the setting and shows its path.
        QCOMPARE(QDir::cleanPath(shell.selectedFolder()), QDir::cleanPath(fs));
        QCOMPARE(shell.findChild<QLineEdit*>(QStringLiteral("Edit1"))->text(), QDir::toNativeSeparators(fs));

        // Another folder is selected and the setting is replaced by a marker, so a write by
        // reject() would be seen. The selection outlives reject(), and the OK handler called next
        // stores it.
        QVERIFY(shell.selectFolder(m_folder->path()));
        CurrentSettings().FSPath = QStringLiteral("unchanged");
        shell.reject();  // the title bar's close
        QCOMPARE(CurrentSettings().FSPath, QStringLiteral("unchanged"));
        shell.BOKClick();
        QCOMPARE(CurrentSettings().FSPath, FolderSetting(m_folder->path()));
        QVERIFY(CurrentSettings().FSPath.endsWith(QDir::separator()));
        QVERIFY(!CurrentSettings().NoSimulator);
        // Cancel empties the path, whereas reject() left it alone. The start depends on this to
        // tell the two apart.
        shell.BCancelClick();
        QCOMPARE(CurrentSettings().FSPath, QString());
        QVERIFY(!CurrentSettings().NoSimulator);
        // It says what it looks for, and offers a way on without the simulator.
        QVERIFY(shell.findChild<QLabel*>(QStringLiteral("LHint"))->text().contains(QStringLiteral("magdec.bgl")));
        // The path is filled again, because Cancel has just emptied it and the effect of the next
        // button could not be seen otherwise. That button empties it as well, but also sets
        // NoSimulator.
        CurrentSettings().FSPath = FolderSetting(fs);
        QTest::mouseClick(shell.findChild<QPushButton*>(QStringLiteral("BNoSim")), Qt::LeftButton);
        QCOMPARE(CurrentSettings().FSPath, QString());
        QVERIFY(CurrentSettings().NoSimulator);
        // The flag belongs to CurrentSettings() and not to this window, so it would stay set after
        // the window is gone.
        CurrentSettings().NoSimulator = false;
    }

    // ---- the main window ----------------------------------------------------------

    void routesGrid()
    {
        startMain();
        DataGrid* grid = m_main->routesGrid();
        QCOMPARE(m_main->windowTitle(), QStringLiteral(" Navigational calculator  4.0b"));
        QCOMPARE(ApplicationTitle(), QStringLiteral("Arvel 4.0b"));
        // The window is as high as its form and as wide as the grid's columns
        // need, at least the form's 780 pixels.
        QCOMPARE(m_main->height(), 535);
        QVERIFY(m_main->width() >= 780);
        QCOMPARE(m_main->minimumSize(), m_main->maximumSize());
        // The name takes what the other columns leave in the fixed window,
        // never less than its form's width.
        QVERIFY(grid->columnWidth(0) >= 259);
        // Every column after the first must have its fitted width, and the visible widths together
        // must fill the viewport exactly. The first column therefore absorbs the remainder,
        // leaving neither a gap nor a need to scroll sideways.
        int total = 0;
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            if (c > 0)
                QCOMPARE(grid->columnWidth(c), grid->fittedWidth(c));
            total += grid->isColumnHidden(c) ? 0 : grid->columnWidth(c);
        }
        QCOMPARE(total, grid->viewport()->width());
        QCOMPARE(grid->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Distance"));
        // Sorted by name at start: Adler - Riga, Omsk - Sochi, Ufa - Perm.
        const RowSetModel* model = grid->gridModel();
        // Distance and fork are shown with one decimal, and thousands are set apart by a space:
        // 1234.56 becomes 1 234.6, -3.25 becomes -3.3, and the level 10100 becomes 10 100.
        QCOMPARE(model->displayText(0, 3), QStringLiteral("1 234.6"));
        QCOMPARE(model->displayText(0, 4), QStringLiteral("-3.3"));
        QCOMPARE(model->displayText(0, 5), QStringLiteral("10 100"));
        QCOMPARE(model->displayText(2, 3), QString());  // not calculated: no distance yet

        // Calculated routes in dark green, the others in red; white on the current row.
        const CellStyle calculated = grid->styleOf({0, 0, false, true});
        QCOMPARE(calculated.foreground, QColor(0, 64, 0));
        const CellStyle notCalculated = grid->styleOf({2, 0, false, true});
        QCOMPARE(notCalculated.foreground, QColor(255, 0, 0));
        QCOMPARE(grid->styleOf({2, 1, true, true}).background, QColor(176, 0, 0));
        QCOMPARE(grid->styleOf({0, 1, true, true}).background, QColor(0, 64, 0));
        QCOMPARE(grid->styleOf({0, 1, true, true}).foreground, QColor(Qt::white));

        // The current-route helpers other windows use.
        db::RowSet& routes = m_main->QRoutes();
        QVERIFY(CurrentRouteCalculated(routes));
        routes.last();
        // This is the code of Ufa - Perm, the last by name and the one route that is not
        // calculated. It is kept to find the same route again after the requery.
        const qint64 code = CurrentRouteCode(routes);
        QVERIFY(!CurrentRouteCalculated(routes));
        routes.first();
        // Changes the flag in the loaded rows but not in the file. The requery below reads the
        // rows anew and so drops the change, which is why the first route counts as calculated
        // again at the end.
        SetCurrentRouteNotCalculated(routes);
        QVERIFY(!CurrentRouteCalculated(routes));
        RequeryRoutesAt(routes, code);
        QCOMPARE(CurrentRouteCode(routes), code);
        QVERIFY(CurrentRouteCalculated(routes) == false);
        routes.first();
        QVERIFY(CurrentRouteCalculated(routes));  // the file still says calculated
    }

    void titleClicks()
    {
        startMain();
        db::RowSet& routes = m_main->QRoutes();
        // Mouse positions are relative to the header's viewport. Ten pixels to the right of a
        // section's left edge and half the height down is inside the title and away from the
        // border used for resizing.
        auto click = [&](int column) {
            QHeaderView* h = m_main->routesGrid()->horizontalHeader();
            QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                              QPoint(h->sectionViewportPosition(column) + 10, h->height() / 2));
        };
        auto names = [&] {
            QStringList out;
            for (int r = 0; r < routes.rowCount(); ++r)
                out << routes.valueAt(r, QStringLiteral("Name")).toString();
            return out;
        };
        // Name starts ascending, so the first click sorts descending.
        click(0);
        QCOMPARE(names(), (QStringList{QStringLiteral("Ufa - Perm"), QStringLiteral("Omsk - Sochi"),
                                       QStringLiteral("Adler - Riga")}));
        // A first click on another sortable column sorts ascending.
        click(1);
        // The departure codes are UNOO, UUDD and UWUU, so the first row shows the direction: UNOO
        // when ascending, UWUU after the second click. The mark on the name column has to vanish
        // when another column takes over.
        QCOMPARE(routes.valueAt(0, QStringLiteral("AP_V")).toString(), QStringLiteral("UNOO"));
        QCOMPARE(m_main->routesGrid()->gridModel()->sortMark(0), RowSetModel::SortMark::None);
        click(1);
        QCOMPARE(routes.valueAt(0, QStringLiteral("AP_V")).toString(), QStringLiteral("UWUU"));
        // Distance sorts as numbers, the route without one first.
        click(3);
        // The ascending order is no value, 1234.56, 3200.0, so the rows are Ufa - Perm, Adler -
        // Riga and Omsk - Sochi.
        QCOMPARE(routes.valueAt(0, QStringLiteral("Name")).toString(), QStringLiteral("Ufa - Perm"));
        QCOMPARE(routes.valueAt(2, QStringLiteral("Name")).toString(), QStringLiteral("Omsk - Sochi"));
        // Fork and FL do not sort.
        const QStringList before = names();
        click(4);
        click(5);
        QCOMPARE(names(), before);
        // The clicks on columns 4 and 5 must leave the mark on Distance as well as the order of
        // the rows.
        QCOMPARE(m_main->routesGrid()->gridModel()->sortMark(3), RowSetModel::SortMark::Ascending);
    }

    void nameSearch()
    {
        startMain();
        m_main->show();
        // Keyboard focus needs an active window, so the test waits for that before it sets the
        // focus and sends keys.
        QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
        auto* pname = m_main->findChild<IncrementalSearchEdit*>(QStringLiteral("PName"));
        QCOMPARE(pname->maxLength(), 100);
        QCOMPARE(pname->toolTip(), QStringLiteral("Search by name"));
        db::RowSet& routes = m_main->QRoutes();
        pname->setFocus();
        QTest::keyClicks(pname, QStringLiteral("om"));
        // The search may run some time after the key press, so the comparison is repeated until it
        // holds or times out. Lower-case letters find the capitalised name.
        QTRY_COMPARE(routes.text(QStringLiteral("Name")), QStringLiteral("Omsk - Sochi"));
        // The arrow keys move the current row of the list while the focus stays in the field.
        // Record numbers start at 1: from Omsk - Sochi at 2, Up gives 1 and then stays, and three
        // times Down gives 2, 3 and 3.
        QTest::keyClick(pname, Qt::Key_Up);
        QCOMPARE(routes.recNo(), 1);
        QTest::keyClick(pname, Qt::Key_Up);  // the first row stays
        QCOMPARE(routes.recNo(), 1);
        QTest::keyClick(pname, Qt::Key_Down);
        QTest::keyClick(pname, Qt::Key_Down);
        QTest::keyClick(pname, Qt::Key_Down);  // the last row stays
        QCOMPARE(routes.recNo(), 3);
        // Return hands the focus to the list and clears the field, so the next search starts from
        // nothing.
        QTest::keyClick(pname, Qt::Key_Return);
        QVERIFY(m_main->routesGrid()->hasFocus());
        QVERIFY(pname->text().isEmpty());
        // The empty field says what it searches by.
        QCOMPARE(pname->placeholderText(), QStringLiteral("Search by name"));

        // Enter on the list opens the route, on the keypad too.
        QSignalSpy edit(m_main.get(), &TF_Main::editRequested);
        QTest::keyClick(m_main->routesGrid(), Qt::Key_Return);
        QTest::keyClick(m_main->routesGrid(), Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(edit.count(), 2);
    }

    // Every menu item can be reached by Alt and a letter, a different letter
    // for each item of a menu, in every language.
    void menusHaveMnemonics_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << QString();
        QTest::newRow("Russian") << QStringLiteral("ru.lng");
    }
    void menusHaveMnemonics()
    {
        QFETCH(QString, language);
        // A language file is looked up by its name in the program folder, so the file from the
        // build's folder is copied into the temporary one before the language is applied.
        if (!language.isEmpty()) {
            QFile file(QStringLiteral(ARVEL_BIN_DIR "/") + language);
            QVERIFY(file.open(QIODevice::ReadOnly));
            m_folder->write(language, file.readAll());
        }
        startMain();
        ApplyLanguageToAllWindows(language);
        auto* bar = m_main->findChild<QMenuBar*>();
        QVERIFY(bar);
        // The function calls itself for submenus, which a lambda held by auto could not do by its
        // own name. The set of letters is local to each call, so a submenu may use a letter that
        // its parent menu also uses.
        std::function<void(QWidget*)> check = [&](QWidget* menu) {
            QSet<QChar> letters;
            for (QAction* a : menu->actions()) {
                if (a->isSeparator())
                    continue;
                const QString text = a->text();
                // In &Route the mark is at position 0 and the letter is R. A text without the
                // mark, with the mark at its end or with a doubled mark fails. Letters are
                // compared in lower case, since Alt shortcuts do not distinguish case.
                const qsizetype at = text.indexOf(u'&');
                QVERIFY2(at >= 0 && at + 1 < text.size() && text[at + 1].isLetterOrNumber(), qPrintable(text));
                QVERIFY2(!letters.contains(text[at + 1].toLower()), qPrintable(text));
                letters.insert(text[at + 1].toLower());
                if (a->menu())
                    check(a->menu());
            }
        };
        check(bar);
        // Applying the language again gives the same letters.
        const QString route = m_main->menuAction(QStringLiteral("N1"))->text();
        ApplyLanguageToAllWindows(language);
        QCOMPARE(m_main->menuAction(QStringLiteral("N1"))->text(), route);
    }

    void deleteRoute()
    {
        startMain();
        db::RowSet& routes = m_main->QRoutes();
        // Record numbers start at 1, so this is the second route by name, Omsk - Sochi. As a
        // middle row it lets the test see where the current row goes after the deletion.
        routes.setRecNo(2);
        const qint64 code = CurrentRouteCode(routes);

        // Answers are given in advance, because the question is asked and answered inside
        // BDelClick(). After a refusal both the route and its two points must still be there.
        m_messages->answers = {false};
        m_main->BDelClick();
        QCOMPARE(m_messages->messages.size(), 1);
        QCOMPARE(m_messages->messages.first().kind, test::RecordingMessages::Kind::Question);
        QCOMPARE(m_messages->messages.first().text, QStringLiteral("Delete route Omsk - Sochi ?"));
        QCOMPARE(routes.rowCount(), 3);
        QCOMPARE(pointsOf(code), 2);

        // Without the clearing, the question from the first attempt would still be among the
        // recorded messages.
        m_messages->clear();
        m_messages->answers = {true};
        QTest::mouseClick(m_main->button(QStringLiteral("BDel")), Qt::LeftButton);
        QCOMPARE(m_messages->errors(), QStringList());
        QCOMPARE(routes.rowCount(), 2);
        QCOMPARE(routes.text(QStringLiteral("Name")), QStringLiteral("Ufa - Perm"));  // the row that followed
        QCOMPARE(pointsOf(code), 0);
        // Asks the database itself, because the shorter list alone does not prove that the row has
        // left the table.
        QCOMPARE(db::Scalar(db::Connection(), QStringLiteral("SELECT count(*) FROM Routes WHERE Code = %1").arg(code)).toInt(), 0);
        QVERIFY(!QApplication::overrideCursor());
    }

    void deleteRouteFailures()
    {
        startMain();
        db::RowSet& routes = m_main->QRoutes();
        const qint64 code = CurrentRouteCode(routes);
        const QSqlDatabase c = db::Connection();
        // The trigger aborts each DELETE on Points, and SQLite undoes what that statement had
        // done, so both points remain. The route is not touched either, as its deletion comes
        // after the points. No answer is queued, yet the deletion proceeds, so the recorder agrees
        // by default.
        db::Exec(c, QStringLiteral("CREATE TRIGGER KeepPoints BEFORE DELETE ON Points BEGIN SELECT RAISE(ABORT, 'locked'); END"));
        m_main->BDelClick();
        QCOMPARE(m_messages->errors(), QStringList{QStringLiteral("Error of removing [PPM]")});
        QCOMPARE(routes.rowCount(), 3);
        QCOMPARE(pointsOf(code), 2);
        QVERIFY(!QApplication::overrideCursor());

        m_messages->clear();
        // With the first trigger removed the deletion of the points succeeds, and the second
        // trigger stops the step after it. The two halves together fix the order of the steps and
        // the message that belongs to each.
        db::Exec(c, QStringLiteral("DROP TRIGGER KeepPoints"));
        db::Exec(c, QStringLiteral("CREATE TRIGGER KeepRoutes BEFORE DELETE ON Routes BEGIN SELECT RAISE(ABORT, 'locked'); END"));
        m_main->BDelClick();
        QCOMPARE(m_messages->errors(), QStringList{QStringLiteral("Error of removing [Route]")});
        QCOMPARE(routes.rowCount(), 3);
        QCOMPARE(pointsOf(code), 0);  // the points went first
    }

    void commandsAreSignals()
    {
        startMain();
        // The window announces its commands as signals and leaves the work to whoever is
        // connected. The counts show that a menu item and its button lead to the same signal: one
        // trigger and one click make two requests.
        QSignalSpy create(m_main.get(), &TF_Main::createRequested);
        QSignalSpy edit(m_main.get(), &TF_Main::editRequested);
        QSignalSpy points(m_main.get(), &TF_Main::pointsRequested);
        QSignalSpy about(m_main.get(), &TF_Main::aboutRequested);
        m_main->menuAction(QStringLiteral("NNew"))->trigger();
        QTest::mouseClick(m_main->button(QStringLiteral("BCreate")), Qt::LeftButton);
        QCOMPARE(create.count(), 2);
        QCOMPARE(m_main->menuAction(QStringLiteral("N1"))->text(), QStringLiteral("&Route"));

        // View/Edit closes route creation first when it is showing.
        QDialog creation;
        // A plain dialog is enough here, because the window has to do no more than close it.
        creation.show();
        m_main->setRouteCreationWindow(&creation);
        m_main->menuAction(QStringLiteral("ViewEdit1"))->trigger();
        QCOMPARE(edit.count(), 1);
        QVERIFY(!creation.isVisible());
        m_main->menuAction(QStringLiteral("N2"))->trigger();
        m_main->menuAction(QStringLiteral("N4"))->trigger();
        QCOMPARE(points.count(), 1);
        QCOMPARE(about.count(), 1);
    }

    void importChoosesAFlightPlan()
    {
        QString askedIn;
        QString answer;
        // The function captures both strings by reference, so the test can change the answer
        // between two calls and read which folder was offered in the last one.
        startMain({nullptr, {}, [&](QWidget*, const QString& folder) {
                       askedIn = folder;
                       return answer;
                   }});
        QSignalSpy import(m_main.get(), &TF_Main::importRequested);
        m_main->BNewClick();  // cancelled
        // With no path for flight plans stored yet, the question starts in the program folder.
        // Cancelling sends no signal and stores nothing.
        QCOMPARE(askedIn, m_folder->path());
        QCOMPARE(import.count(), 0);
        QCOMPARE(SettingOf(*m_folder, QStringLiteral("PLNPath")), QString());

        const QString plans = m_folder->path() + QStringLiteral("Plans");
        QDir().mkpath(plans);
        // The file itself is not created. The command passes the chosen path on and stores its
        // folder, without opening the plan.
        answer = plans + QStringLiteral("/UUEE-URSS.pln");
        m_main->menuAction(QStringLiteral("Importpln1"))->trigger();
        QCOMPARE(import.count(), 1);
        QCOMPARE(import.first().first().toString(), answer);
        QCOMPARE(SettingOf(*m_folder, QStringLiteral("PLNPath")), FolderSetting(plans));
        m_main->BNewClick();
        // The stored folder becomes the starting point of the next question. Both sides are
        // cleaned before the comparison, because the stored form may differ in its separators or
        // its ending.
        QCOMPARE(QDir::cleanPath(askedIn), QDir::cleanPath(plans));
    }

    void shutdownSavesPathsAndCloses()
    {
        startMain();
        // Both values are changed in memory alone. Quitting has to save the path for flight plans
        // but not the language, which is written when it is chosen in the settings window.
        CurrentSettings().PLNPath = QStringLiteral("somewhere\\");
        CurrentSettings().Language = QStringLiteral("never-written.lng");
        m_main->show();
        m_main->button(QStringLiteral("BQuit"))->click();
        QVERIFY(!m_main->isVisible());
        // Quitting closes the row set and the connection, not just the window, while the window
        // object itself lives on until cleanup().
        QVERIFY(!db::IsConnectionOpen());
        QVERIFY(!m_main->QRoutes().isOpen());
        QCOMPARE(SettingOf(*m_folder, QStringLiteral("PLNPath")), QStringLiteral("somewhere\\"));
        QCOMPARE(SettingOf(*m_folder, QStringLiteral("Language")), QString());
    }

    // ---- settings and About -------------------------------------------------------

    void languageSwitch()
    {
        // The texts are an ini file with two sections, one for phrases in messages and one for
        // window texts. It holds just a few entries, so the test also sees what happens to texts
        // without a translation.
        m_folder->write(QStringLiteral("test.lng"),
                        "[PHRASES]\r\nDeleteRoute=Remove the route\r\n[LANGUAGE]\r\nFMainTitle=Calculator\r\n"
                        "Name=Route name\r\nFAboutTitle=About Arvel\r\nSettings=Options\r\n");
        m_folder->write(QStringLiteral("other.lng"), "[LANGUAGE]\r\n");
        startMain();
        // Both windows exist before the language changes, since the test is about windows that are
        // already open taking on new texts.
        TF_About about(m_main.get());
        TF_Setup setup(m_main.get());
        QCOMPARE(about.windowTitle(), QStringLiteral("About"));
        QCOMPARE(setup.languageFiles(), (QStringList{QStringLiteral("other.lng"), QStringLiteral("test.lng")}));

        // Item 0 is English and item 1 a language file, and the file list is visible for item 1
        // only. A file must be selected there before OK.
        setup.show();  // English in use: item 0
        auto* flb = setup.findChild<QWidget*>(QStringLiteral("FLB"));
        QVERIFY(!flb->isVisible());
        setup.chooseItem(1);
        QVERIFY(flb->isVisible());
        QVERIFY(setup.selectFile(QStringLiteral("test.lng")));
        setup.BOKClick();
        QVERIFY(!setup.isVisible());

        // Every window shows the new texts at once; the About caption stays.
        QCOMPARE(CurrentSettings().Language, QStringLiteral("test.lng"));
        QCOMPARE(SettingOf(*m_folder, QStringLiteral("Language")), QStringLiteral("test.lng"));
        QCOMPARE(m_main->windowTitle(), QStringLiteral(" Calculator  4.0b"));
        QCOMPARE(m_main->routesGrid()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Route name"));
        // The file has no entry for this button, so it keeps its English text.
        QCOMPARE(m_main->button(QStringLiteral("BDel"))->text(), QStringLiteral("Delete"));
        QCOMPARE(setup.windowTitle(), QStringLiteral("Options"));
        // The file does contain a title for this window, but an existing About window keeps its
        // caption. aboutWindow() shows that the title is taken when the window is created.
        QCOMPARE(about.windowTitle(), QStringLiteral("About"));
        m_messages->answers = {false};
        m_main->BDelClick();
        QCOMPARE(m_messages->messages.last().text, QStringLiteral("Remove the route Adler - Riga ?"));

        // Reopened on the file in use; OK without a change writes nothing.
        IniWriteString(m_folder->file(QStringLiteral("arvel.ini")), QStringLiteral("SETUP"),
                       QStringLiteral("Language"), QStringLiteral("marker"));
        setup.show();
        setup.BOKClick();
        QCOMPARE(SettingOf(*m_folder, QStringLiteral("Language")), QStringLiteral("marker"));

        // Back to English.
        setup.show();
        // The English texts must come back in full, in the window title and in the column titles,
        // without leftovers from the file used before.
        setup.chooseItem(0);
        QVERIFY(!flb->isVisible());
        setup.BOKClick();
        QCOMPARE(SettingOf(*m_folder, QStringLiteral("Language")), QString());
        QCOMPARE(m_main->windowTitle(), QStringLiteral(" Navigational calculator  4.0b"));
        QCOMPARE(m_main->routesGrid()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
    }

    void languageSettingEdges()
    {
        startMain();
        // The setting names a file that does not exist in the program folder, so the window has to
        // fall back to the English item when it opens.
        CurrentSettings().Language = QStringLiteral("gone.lng");  // no such file
        TF_Setup setup(m_main.get());
        setup.show();
        QVERIFY(!setup.findChild<QWidget*>(QStringLiteral("FLB"))->isVisible());  // item 0
        // No language file at all: item 1 and OK give English.
        setup.chooseItem(1);
        setup.BOKClick();
        QCOMPARE(CurrentSettings().Language, QString());
        QCOMPARE(SettingOf(*m_folder, QStringLiteral("Language")), QString());
    }

    void aboutWindow()
    {
        // The file and the setting must be in place before the window is created. No main window
        // or database is needed, so the window finds its language by itself.
        m_folder->write(QStringLiteral("test.lng"), "[LANGUAGE]\r\nFAboutTitle=About Arvel\r\n");
        CurrentSettings().Language = QStringLiteral("test.lng");
        TF_About about;
        QCOMPARE(about.windowTitle(), QStringLiteral("About Arvel"));
        QCOMPARE(about.findChild<QLabel*>(QStringLiteral("Version"))->text(), QStringLiteral("V. 4.0b"));
        QCOMPARE(about.findChild<QLabel*>(QStringLiteral("ProgramIcon"))->pixmap().size(), QSize(200, 200));
    }

private:
    // Builds the window without starting it. Callers run FormShow() separately, which lets them
    // look at the state in between and check its result.
    void makeMain(StartupServices services)
    {
        m_main = std::make_unique<TF_Main>(std::move(services));
    }

    void writeSettings(const QString& fsPath)
    {
        // The defaults go in first and the folder is then replaced, since the other order could
        // lose the folder to its default value.
        WriteDefaultSettings();
        IniWriteString(m_folder->file(QStringLiteral("arvel.ini")), QStringLiteral("SETUP"), QStringLiteral("FSPath"),
                       fsPath);
    }

    // Three routes: two calculated, one not, with two points each.
    void makeDatabase()
    {
        // Creates the database and leaves it connected for the inserts below.
        m_folder->openDatabase();
        const auto add = [](const QString& name, const QString& apV, const QVariant& s, const QVariant& vilka,
                             int fl, bool calculated) {
            const QSqlDatabase c = db::Connection();
            db::Exec(c, QStringLiteral("INSERT INTO Routes (Name, AP_V, AP_P, S, Vilka, FL, FCalc) VALUES (?, ?, 'XXXX', ?, ?, ?, ?)"),
                     {name, apV, s, vilka, fl, calculated});
            // Codes grow with each insert in this new database, so the highest one belongs to the
            // route just added. The two points are tied to the route by this code.
            const qint64 code = db::Scalar(c, QStringLiteral("SELECT max(Code) FROM Routes")).toLongLong();
            for (int n = 1; n <= 2; ++n)
                db::Exec(c, QStringLiteral("INSERT INTO Points (Route, Number, Punkt) VALUES (%1, %2, 1)").arg(code).arg(n));
        };
        // A null of type double is bound as SQL NULL, which is how a route without a calculated
        // distance is stored.
        const QVariant null(QMetaType(QMetaType::Double));
        // The routes are not inserted in the order of their names, so a list that comes up as
        // Adler, Omsk, Ufa proves that it was sorted.
        add(QStringLiteral("Omsk - Sochi"), QStringLiteral("UNOO"), 3200.0, 12.5, 10600, true);
        add(QStringLiteral("Adler - Riga"), QStringLiteral("UUDD"), 1234.56, -3.25, 10100, true);
        add(QStringLiteral("Ufa - Perm"), QStringLiteral("UWUU"), null, null, 900, false);
        // The program has to open the file itself during the start, so the connection used for the
        // preparation is closed first.
        db::CloseConnection();
    }

    // Brings the window to a finished start with three routes and a usable simulator folder.
    // Messages from the start are cleared, so a test counts from zero.
    void startMain(StartupServices services = {})
    {
        makeDatabase();
        writeSettings(FolderSetting(SimulatorFolder(*m_folder, QStringLiteral("FS9"), 1000)));
        makeMain(std::move(services));
        QVERIFY(m_main->FormShow());
        m_messages->clear();
    }

    int pointsOf(qint64 route)
    {
        // Counts in the database through the program's open connection, independent of what the
        // route list has loaded.
        return db::Scalar(db::Connection(), QStringLiteral("SELECT count(*) FROM Points WHERE Route = %1").arg(route)).toInt();
    }

    // The window is declared last, so it would also be destroyed first if cleanup() had not
    // already done so. It stays null until makeMain() runs, and some tests never create it.
    std::unique_ptr<test::TempProgramFolder> m_folder;
    std::unique_ptr<test::RecordingMessages> m_messages;
    std::unique_ptr<TF_Main> m_main;
};

int main(int argc, char** argv)
{
    // Qt needs the application object before any widget is created, so it comes before the tests
    // and outlives them. The exit code is the result of qExec(), which is 0 when no test failed.
    arvel::ArvelApplication app(argc, argv);
    TestShell test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_shell.moc"
