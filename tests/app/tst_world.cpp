/*
 * Plays the user through the first start, the world data import and the settings window, then
 * checks the database, arvel.ini, the files on disk and the messages shown. Modal windows block
 * inside exec(), so a test queues its clicks with WhenModal first and opens the window afterwards;
 * the queued steps run in that window's own event loop. The settings and the database connection
 * are shared by the whole process, so init() and cleanup() give each test a new folder, fresh
 * settings and a new message recorder. Messages are recorded instead of shown, and queued answers
 * stand for the user's Yes or No.
 */
#include "app/arvelapplication.h"
#include "app/tf_main.h"
#include "app/tf_setup.h"
#include "app/tf_shell.h"
#include "app/tf_start.h"
#include "app/language.h"
#include "app/tf_world.h"
#include "app/tf_worldedits.h"
#include "exchange/q40.h"
#include "exchange/worldimport.h"
#include "foundation/inifile.h"
#include "foundation/phrasebook.h"
#include "nav/magdec.h"
#include "app/widgets/progressmeter.h"
#include "db/database.h"
#include "db/sql.h"
#include "foundation/messages.h"
#include "foundation/settings.h"
#include "tests/exchange/worldfixture.h"
#include "tests/support/testsupport.h"
#include "tests/support/widgettesting.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QRadioButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QTabWidget>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace arvel;

namespace {

// Runs `action` on the modal window of class `className` once it is up
// (inside the exec() of the code under test); gives up after about five
// seconds, closing whatever other window is modal then.
void WhenModal(const char* className, std::function<void(QWidget*)> action, int triesLeft = 500)
{
    // The values are copied into the timer because this function returns long before it fires. An
    // action that itself captures by reference still needs its test's locals, which live on while
    // the test is blocked in exec().
    QTimer::singleShot(10, [=] {
        QWidget* w = QApplication::activeModalWidget();
        // inherits() compares with the meta-object's class name, so callers must give the
        // namespace too, as in "arvel::TF_World".
        if (w && w->inherits(className) && w->isVisible()) {
            action(w);
            return;
        }
        if (triesLeft > 0) {
            // Each try is a new 10 ms timer, so the event loop stays free to build the awaited
            // window; 500 tries make the five seconds.
            WhenModal(className, action, triesLeft - 1);
            return;
        }
        // This is only a warning. Closing the other window lets its exec() return, so the test
        // goes on to its own checks instead of hanging.
        qWarning("no modal %s", className);
        if (w)
            w->close();
    });
}

void Click(QWidget* window, const char* name)
{
    // The click is handled before this returns. If the button opens a modal window or runs an
    // import, the call comes back only when that is over, so whatever must happen meanwhile has to
    // be queued beforehand.
    QTest::mouseClick(test::Child<QAbstractButton>(window, name), Qt::LeftButton);
}

// Ticks the country `code` in the scope chooser of `window`.
void Tick(QWidget* window, const QString& code)
{
    auto* list = test::Child<QListWidget>(window, "LCountries");
    for (int i = 0; i < list->count(); ++i) {
        // Matches the code at the end, as in "Latvia (LV)", so the name in front may be in
        // whatever language. A code not in the list ticks nothing.
        if (list->item(i)->text().endsWith(u'(' + code + u')'))
            list->item(i)->setCheckState(Qt::Checked);
    }
}

// With ARVEL_SCREENSHOTS set to a folder, the walk leaves pictures of its windows there.
void Screenshot(QWidget* window, const QString& name)
{
    const QString folder = qEnvironmentVariable("ARVEL_SCREENSHOTS");
    if (!folder.isEmpty())
        window->grab().save(folder + u'/' + name + QStringLiteral(".png"));
}

}  // namespace

class TestWorld : public QObject
{
    Q_OBJECT

private:
    // Held by pointers so that init() can build and cleanup() can destroy them around each test;
    // the test object itself lives for the whole run.
    std::unique_ptr<test::TempProgramFolder> m_folder;
    std::unique_ptr<test::RecordingMessages> m_messages;
    std::unique_ptr<TF_Main> m_main;
    QString m_fs;  // the simulator folder, as stored

    // Where the program keeps its database in the temporary folder; tests also use it to check
    // that no file was left.
    QString database() const { return m_folder->file(QStringLiteral("arveldb.adb")); }
    // Serves for any query that gives one whole number, not only count(*): some tests read a
    // single column with it.
    qint64 count(const QString& sql) const { return test::Count(db::Connection(), sql); }

    // The chooser answers with the simulator folder, or cancels.
    StartupServices services(bool chooseFolder = true)
    {
        StartupServices s;
        s.splash = new TF_Start;
        // The answer goes straight into the shared settings, as start-up expects it; an empty path
        // means the user cancelled. m_fs is read when the chooser is called, not when it is made.
        s.chooseFolder = [this, chooseFolder](QWidget*) { CurrentSettings().FSPath = chooseFolder ? m_fs : QString(); };
        return s;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Points the import at the small test data once; it applies to the whole process, so the
        // tests need not repeat it.
        exchange::SetWorldDataFolder(test::kWorldData);
    }

    void init()
    {
        // The folder comes first, because the simulator folder is made inside it.
        m_folder = std::make_unique<test::TempProgramFolder>();
        m_messages = std::make_unique<test::RecordingMessages>();
        // Without this reset a path, a language or the NoSimulator flag set by one test would leak
        // into the next.
        CurrentSettings() = Settings{};
        m_fs = test::MakeSimulatorFolder(m_folder->path());
        // A failure in init() makes Qt Test skip the test function, so no test runs without its
        // simulator folder.
        QVERIFY(!m_fs.isEmpty());
    }

    void cleanup()
    {
        // The order matters: the main window goes while its connection is still open, and the
        // connection is closed before the folder that holds the database file is removed. Qt Test
        // calls this after a failed test as well.
        m_main.reset();
        db::CloseConnection();
        m_messages.reset();
        m_folder.reset();
    }

    // The walk of a first start in an empty folder: the offer, two countries
    // chosen, Create; the simulator folder; the import runs with its meter,
    // shows its summary, and the main window is ready with the data.
    void firstStartFillsTheDatabaseFromTheWorldData()
    {
        bool offered = false;
        // Captures by reference are fine here: the locals outlive the window, which runs inside
        // FormShow() below.
        WhenModal("arvel::TF_FirstStart", [&](QWidget* w) {
            offered = true;
            // The import is the choice already marked when the window opens. A failed check in
            // this lambda leaves only the lambda, but still counts against the test.
            QVERIFY(test::Child<QRadioButton>(w, "RGKind_1")->isChecked());
            QVERIFY(test::Child<QLabel>(w, "LNotFound")->text().startsWith(QStringLiteral("File of database not found\n")));
            // Picks the import by countries, so that the two ticks below decide its scope.
            Click(w, "RCountries");
            Tick(w, QStringLiteral("LV"));
            Tick(w, QStringLiteral("LT"));
            // The label goes by code: LV was ticked first and Latvia also comes before Lithuania
            // by name, yet LT stands first.
            QCOMPARE(test::Child<QLabel>(w, "LChosen")->text(), QStringLiteral("LT, LV"));
            Screenshot(w, QStringLiteral("first-start"));
            Click(w, "BCreate");
        });
        int meterSeen = 0;
        // Looks in on the import from the event loop, which works only if the import lets events
        // through while it runs. The function refers to itself and to meterSeen by reference, so
        // no timer of it may be left once this test returns.
        std::function<void()> watch = [&] {
            auto* world = qobject_cast<TF_World*>(QApplication::activeModalWidget());
            // Counts a sighting only when the meter has moved off zero, which an idle window would
            // not show.
            if (world && world->running() && test::Child<ProgressMeter>(world, "Meter")->position() > 0) {
                if (++meterSeen == 1)
                    Screenshot(world, QStringLiteral("world-import-progress"));
            }
            // Stops after three sightings, or once a message is recorded, since the summary or an
            // error means that the import is over.
            if (meterSeen < 3 && m_messages->messages.isEmpty())
                QTimer::singleShot(1, watch);
        };
        QTimer::singleShot(1, watch);

        m_main = std::make_unique<TF_Main>(services());
        // Runs the whole start, from the offer to the summary, and returns only when the main
        // window is ready or the start was given up.
        const bool shown = m_main->FormShow();
        // The watch's last timer runs out here, while what it refers to lives.
        const int seen = std::exchange(meterSeen, 3);
        QTest::qWait(20);
        QVERIFY(shown);
        QVERIFY(offered);
        QVERIFY(seen > 0);
        QCOMPARE(m_messages->errors(), QStringList());
        QCOMPARE(m_messages->messages.size(), 1);
        const QString summary = m_messages->messages.first().text;
        QVERIFY2(summary.startsWith(QStringLiteral("The world data is imported.\n\nAirports: ")), qPrintable(summary));
        QCOMPARE(m_main->startupStatuses().size(), 7);
        QCOMPARE(CurrentSettings().FSPath, m_fs);
        QVERIFY(db::IsConnectionOpen());
        // Exactly one row shows that the airport arrived and was not entered twice.
        QVERIFY(count("SELECT count(*) FROM Punkts WHERE ID = 'EVRA'") == 1);
        QVERIFY(count("SELECT count(*) FROM Punkts WHERE ID = 'EYVI'") == 1);
        // An airport of a country that was not ticked must stay out.
        QCOMPARE(count("SELECT count(*) FROM Punkts WHERE ID = 'UUEE'"), qint64(0));
        // A wait cursor set during the import must have been taken back, or the whole program
        // would keep showing it.
        QVERIFY(!QApplication::overrideCursor());
        m_main->show();
        Screenshot(m_main.get(), QStringLiteral("main-window"));
    }

    void firstStartEmptyDatabase()
    {
        WhenModal("arvel::TF_FirstStart", [](QWidget* w) {
            Click(w, "RGKind_0");
            // An empty database needs no countries, so the choice of scope is switched off with
            // this option.
            QVERIFY(!test::Child<QWidget>(w, "Scope")->isEnabled());
            Click(w, "BCreate");
        });
        m_main = std::make_unique<TF_Main>(services());
        QVERIFY(m_main->FormShow());
        // Without an import there is no summary either: the start goes through without a message.
        QVERIFY(m_messages->messages.isEmpty());
        QCOMPARE(count("SELECT count(*) FROM Punkts"), qint64(0));
        // Empty means without rows, not without tables: the schema is there.
        QCOMPARE(count("SELECT count(*) FROM sqlite_master WHERE name = 'Punkts'"), qint64(1));
    }

    // The import waits for the simulator folder: without one the program
    // ends as every start without a folder does, and says that no database
    // was made; the next start offers it again.
    void firstStartWithoutSimulatorFolder()
    {
        // Takes the window as it stands and only presses Create, since the start is to fail later,
        // at the folder.
        WhenModal("arvel::TF_FirstStart", [](QWidget* w) { Click(w, "BCreate"); });
        m_main = std::make_unique<TF_Main>(services(false));
        QVERIFY(!m_main->FormShow());
        QCOMPARE(m_messages->texts(), QStringList{Tr(phrase::NoDatabaseWithoutSimulator)});
        // Not even an empty file may stay behind, or the next start would find a database and not
        // make the offer again.
        QVERIFY(!QFileInfo::exists(database()));

        bool offered = false;
        WhenModal("arvel::TF_FirstStart", [&](QWidget* w) {
            offered = true;
            Click(w, "RCountries");
            Tick(w, QStringLiteral("LV"));
            Click(w, "BCreate");
        });
        // The new main window is built before the assignment destroys the one from the failed
        // start.
        m_main = std::make_unique<TF_Main>(services());
        QVERIFY(m_main->FormShow());
        QVERIFY(offered);
        // The second start is complete, data included; nothing from the failed one stands in its
        // way.
        QVERIFY(count("SELECT count(*) FROM Punkts WHERE ID = 'EVRA'") == 1);
    }

    // "Continue without the simulator": the declinations come from a table
    // made from the World Magnetic Model in the program folder, the import
    // runs with it, and the exports into the simulator's folders say they
    // need the simulator.
    void firstStartWithoutTheSimulator()
    {
        WhenModal("arvel::TF_FirstStart", [](QWidget* w) {
            Click(w, "RCountries");
            Tick(w, QStringLiteral("LV"));
            Click(w, "BCreate");
        });
        StartupServices s = services();
        // Replaces the usual answer: the path is emptied and the flag set, which tells this choice
        // from a cancel, where the path is empty but the flag stays off.
        s.chooseFolder = [](QWidget*) {
            CurrentSettings().FSPath.clear();
            CurrentSettings().NoSimulator = true;
        };
        m_main = std::make_unique<TF_Main>(s);
        QVERIFY(m_main->FormShow());
        QCOMPARE(m_messages->errors(), QStringList());
        const QString own = m_folder->file(QStringLiteral("magdec.bgl"));
        QVERIFY(nav::MagDecTable::load(own));
        // From now on the program must use the table it made itself, not one in a simulator
        // folder.
        QCOMPARE(nav::ProgramMagDecTablePath(), own);
        // The choice has to reach the file, not just the settings in memory, to hold for later
        // starts.
        QCOMPARE(IniReadString(m_folder->file(QStringLiteral("arvel.ini")), QStringLiteral("SETUP"),
                               QStringLiteral("NoSimulator")),
                 QStringLiteral("1"));
        // The airport must carry a value other than zero, which shows that the import really used
        // the new table.
        QVERIFY(count("SELECT count(*) FROM Punkts WHERE ID = 'EVRA' AND MS <> 0") == 1);

        // Cleared so that the list below holds only what the export says.
        m_messages->messages.clear();
        // With an empty path there is nowhere to write, so the export must report that nothing was
        // written and give one clear error.
        const auto written = exchange::ExportQ40Config(db::Connection(), 1, CurrentSettings().FSPath, this);
        QVERIFY(!written.written);
        QCOMPARE(m_messages->errors(), QStringList{Tr(phrase::NeedsSimulatorFolder)});

        // The next start takes the program folder's table without asking.
        m_main.reset();
        // The second start has to open the database by itself, as a new run of the program would.
        db::CloseConnection();
        StartupServices again;
        again.splash = new TF_Start;
        // Being called at all is the failure here; a start that finds its table has nothing to
        // ask.
        again.chooseFolder = [](QWidget*) { QFAIL("asked for the simulator folder"); };
        m_main = std::make_unique<TF_Main>(again);
        QVERIFY(m_main->FormShow());
    }

    // The World data window lists the rows the user changed and puts one
    // back as the world data has it.
    void worldDataListsAndRestoresTheUsersChanges()
    {
        // Opens a database directly, without the main window, since only the World data window is
        // under test.
        m_folder->openDatabase();
        CurrentSettings().FSPath = m_fs;
        exchange::WorldImportOptions o;
        o.dataFolder = test::kWorldData;
        o.countries = {QStringLiteral("LV")};
        o.magDecTable = nav::ProgramMagDecTablePath();
        // Imports without a window; the rest makes sense only if Latvia's rows are really in, so
        // any other outcome ends the test here.
        QVERIFY(exchange::ImportWorld(db::Connection(), o).outcome == exchange::WorldImportResult::Outcome::Done);
        // Plays the user's edit directly in the table. The window has to find it by itself, by how
        // the row differs from the world data.
        db::Exec(db::Connection(), "UPDATE Punkts SET Name = 'My Riga' WHERE ID = 'EVRA'");

        TF_World world;
        int rows = 0;
        QString shown;
        WhenModal("arvel::TF_WorldEdits", [&](QWidget* w) {
            auto* grid = test::Child<QTableWidget>(w, "GEdits");
            rows = grid->rowCount();
            // Copied out as text, because the row is gone after the restore and the window after
            // Close.
            shown = grid->item(0, 1)->text() + u' ' + grid->item(0, 2)->text() + u' ' + grid->item(0, 3)->text();
            Screenshot(w, QStringLiteral("world-edits"));
            // No answer is queued, and the recorder then says Yes to the question.
            Click(w, "BRestore");
            // The restored row leaves the list at once, without the window being opened again.
            QCOMPARE(test::Child<QTableWidget>(w, "GEdits")->rowCount(), 0);
            Click(w, "BClose");
        });
        Click(&world, "BEdits");
        QCOMPARE(rows, 1);
        QCOMPARE(shown, QStringLiteral("EVRA My Riga changed"));
        QVERIFY(world.restoredRows());
        // Both messages name the airport as the user had it, "My Riga", although the second
        // appears after the name was put back.
        QCOMPARE(m_messages->texts(),
                 (QStringList{Tr(phrase::WorldRestoreAsk).arg(QStringLiteral("Airport EVRA My Riga")),
                              Tr(phrase::WorldRestored).arg(QStringLiteral("Airport EVRA My Riga"))}));
        QCOMPARE(count("SELECT count(*) FROM Punkts WHERE ID = 'EVRA' AND Name = 'Riga International Airport'"), qint64(1));
        m_messages->messages.clear();
        // With nothing changed no window opens, only a message, so no WhenModal is queued this
        // time.
        Click(&world, "BEdits");
        QCOMPARE(m_messages->texts(), QStringList{Tr(phrase::WorldEditsNone)});
    }

    // The countries: several codes at once, names in the interface language,
    // and the last choice remembered.
    void countriesBySeveralCodesAndInTheInterfaceLanguage()
    {
        m_folder->openDatabase();
        CurrentSettings().FSPath = m_fs;
        // The filter hides rows rather than removing them, so the list is read by what is not
        // hidden.
        const auto visible = [](QWidget* w) {
            auto* list = test::Child<QListWidget>(w, "LCountries");
            QStringList out;
            for (int i = 0; i < list->count(); ++i) {
                if (!list->item(i)->isHidden())
                    out << list->item(i)->text();
            }
            return out;
        };
        {
            TF_World world;
            Click(&world, "RCountries");
            auto* filter = test::Child<QLineEdit>(&world, "PFilter");
            // Typed key by key, as a user would, so the filter also runs on the unfinished text in
            // between.
            QTest::keyClicks(filter, QStringLiteral("RU,BY"));
            // The result keeps the order of the list, Belarus before Russia, not the order in
            // which the codes were typed.
            QCOMPARE(visible(&world), (QStringList{QStringLiteral("Belarus (BY)"), QStringLiteral("Russia (RU)")}));
            filter->clear();
            // A space divides codes as well as a comma does, and small letters match too.
            QTest::keyClicks(filter, QStringLiteral("lv lt"));
            QCOMPARE(visible(&world), (QStringList{QStringLiteral("Latvia (LV)"), QStringLiteral("Lithuania (LT)")}));
            Tick(&world, QStringLiteral("LV"));
            Tick(&world, QStringLiteral("LT"));
            // The click returns when the import is over; the choice has to be remembered by then,
            // because this window is destroyed right after.
            Click(&world, "BImport");
        }
        QCOMPARE(m_messages->errors(), QStringList());
        {
            // A new window object, so the ticks it shows can only come from what was remembered.
            TF_World world;
            QVERIFY(test::Child<QRadioButton>(&world, "RCountries")->isChecked());
            QCOMPARE(test::Child<QLabel>(&world, "LChosen")->text(), QStringLiteral("LT, LV"));
        }

        // The path is put together at compile time from the build folder, so the test uses the
        // language file that was built with the program.
        QFile ru(QStringLiteral(ARVEL_BIN_DIR "/ru.lng"));
        QVERIFY(ru.open(QIODevice::ReadOnly));
        // The setting below holds a bare file name, so the file is copied into the program folder.
        m_folder->write(QStringLiteral("ru.lng"), ru.readAll());
        // Set before the next window is made, so that its country names are built in Russian.
        CurrentSettings().Language = QStringLiteral("ru.lng");
        TF_World world;
        Click(&world, "RCountries");
        // Typed as text: the test's key clicks take Latin-1 only.
        test::Child<QLineEdit>(&world, "PFilter")->setText(QStringLiteral("Росс"));
        // Part of a name is enough; the filter is not limited to codes.
        QCOMPARE(visible(&world), QStringList{QStringLiteral("Российская Федерация (RU)")});
        Screenshot(&world, QStringLiteral("world-countries-ru"));
        // Qt's own dialogs speak the language too.
        QVERIFY(InstallQtTranslations(QStringLiteral("ru.lng")));
        QCOMPARE(QCoreApplication::translate("QFileDialog", "&Open"), QStringLiteral("&Открыть"));
        // An empty name takes Qt's translation out again and returns false. It applies to the
        // whole application, so leaving it in would turn Qt's own texts Russian for the tests that
        // follow.
        QVERIFY(!InstallQtTranslations(QString()));
        QCOMPARE(QCoreApplication::translate("QFileDialog", "&Open"), QStringLiteral("&Open"));
        CurrentSettings().Language.clear();
    }

    // Settings, the simulator page: a folder without a declination table is
    // refused as at start-up; a good one and the data folders are stored.
    void settingsSimulatorPage()
    {
        CurrentSettings().FSPath = m_fs;
        WriteDefaultSettings();
        // The program folder itself serves as the wrong answer: it exists but holds no declination
        // table.
        const QString bad = FolderSetting(m_folder->path());
        const QString ini = m_folder->file(QStringLiteral("arvel.ini"));
        TF_Setup setup;
        // The chooser refers to this variable, so changing it later changes what the next press of
        // the button brings.
        QString answer = bad;
        setup.setFolderChooser([&](QWidget*) { CurrentSettings().FSPath = answer; });
        WhenModal("arvel::TF_Setup", [&](QWidget* w) {
            test::Child<QTabWidget>(w, "PC")->setCurrentIndex(2);
            Screenshot(w, QStringLiteral("settings-simulator"));
            Click(w, "BFSPath");
            QCOMPARE(test::Child<QLineEdit>(w, "PFSPath")->text(), bad);
            // The chooser writes into the shared settings, but the window must put the old path
            // back and keep the new one only in its field until OK.
            QCOMPARE(CurrentSettings().FSPath, m_fs);
            Click(w, "BOK");
            // A refused OK leaves the window open, so the user can correct the folder without
            // starting over.
            QVERIFY(w->isVisible());
            QCOMPARE(m_messages->errors().size(), 1);
            answer = m_fs;
            Click(w, "BFSPath");
            test::Child<QLineEdit>(w, "PVarnek")->setText(QStringLiteral("Gauges\\Mine"));
            Click(w, "BOK");
        });
        setup.exec();
        // Still the one error from the wrong folder: the second OK went through without another.
        QCOMPARE(m_messages->errors().size(), 1);
        QVERIFY2(m_messages->errors().first().startsWith(Tr(phrase::MagDecFileNotFound)), qPrintable(m_messages->errors().first()));
        QCOMPARE(IniReadString(ini, QStringLiteral("SETUP"), QStringLiteral("FSPath")), m_fs);
        QCOMPARE(CurrentSettings().NADataPath_Varnek, QStringLiteral("Gauges\\Mine\\"));
        QCOMPARE(IniReadString(ini, QStringLiteral("SETUP"), QStringLiteral("NADataPath_Varnek")),
                 QStringLiteral("Gauges\\Mine\\"));

        // Without the simulator: the program folder's table is made.
        WhenModal("arvel::TF_Setup", [&](QWidget* w) {
            // The same window object is run a second time, so it must take up the settings as they
            // are now.
            test::Child<QCheckBox>(w, "CNoSim")->setChecked(true);
            Click(w, "BOK");
        });
        setup.exec();
        QVERIFY(CurrentSettings().NoSimulator);
        QVERIFY(nav::MagDecTable::load(m_folder->file(QStringLiteral("magdec.bgl"))));
        QCOMPARE(IniReadString(ini, QStringLiteral("SETUP"), QStringLiteral("NoSimulator")), QStringLiteral("1"));
    }

    // Settings, "Refresh stored declinations": says what changes, then
    // changes it; routes through a changed point are to be calculated again.
    void settingsRefreshStoredDeclinations()
    {
        m_folder->openDatabase();
        CurrentSettings().FSPath = m_fs;
        const QSqlDatabase db = db::Connection();
        // Two points alike in all but name and the FHMS flag: the first is to be refreshed, the
        // second to keep its value because the flag is set.
        db::Exec(db, "INSERT INTO Punkts (ID, Type, LAT, LON, MS, FHMS) VALUES ('OLD', 'NDB', 'N55*45.00', 'E037*20.00', 1.0, FALSE)");
        db::Exec(db, "INSERT INTO Punkts (ID, Type, LAT, LON, MS, FHMS) VALUES ('TYPED', 'NDB', 'N55*45.00', 'E037*20.00', 1.0, TRUE)");
        db::Exec(db, "INSERT INTO Routes (Name, FCalc) VALUES ('R', TRUE)");
        // The rows refer to each other by number: in an empty database the first route and the
        // first point, OLD, both get 1.
        db::Exec(db, "INSERT INTO Points (Route, Number, Punkt) VALUES (1, 1, 1)");
        TF_Setup setup;
        // Attached before the window runs, since the spy only counts signals sent after it exists.
        QSignalSpy refreshed(&setup, &TF_Setup::declinationsRefreshed);
        WhenModal("arvel::TF_Setup", [&](QWidget* w) {
            // One No is queued for the first press; once it is used up, the recorder answers the
            // second question with Yes.
            m_messages->answers << false;
            Click(w, "BRefreshMs");  // No
            QCOMPARE(count("SELECT MS FROM Punkts WHERE ID = 'OLD'"), qint64(1));
            Click(w, "BRefreshMs");  // Yes
            Click(w, "BRefreshMs");  // nothing left
            Click(w, "BCancel");
        });
        setup.exec();
        // No leaves one question, Yes leaves a question and a report with the same numbers, and
        // the third press only says that nothing is left: four messages in all.
        QCOMPARE(m_messages->texts(),
                 (QStringList{Tr(phrase::RefreshMsAsk).arg(1).arg(0).arg(1), Tr(phrase::RefreshMsAsk).arg(1).arg(0).arg(1),
                              Tr(phrase::RefreshMsDone).arg(1).arg(0).arg(1), Tr(phrase::RefreshMsNone)}));
        // Sent for the Yes alone, not for the refused press or the one that found nothing to do.
        QCOMPARE(refreshed.count(), 1);
        // The window was closed with Cancel, yet the new value stays: the refresh writes at once
        // and does not wait for OK.
        QVERIFY(db::Scalar(db, "SELECT MS FROM Punkts WHERE ID = 'OLD'").toDouble() != 1.0);
        QCOMPARE(db::Scalar(db, "SELECT MS FROM Punkts WHERE ID = 'TYPED'").toDouble(), 1.0);
        // The route's mark went from true to 0, because it runs through the changed point.
        QCOMPARE(count("SELECT FCalc FROM Routes"), qint64(0));
    }

    void firstStartNeedsACountry()
    {
        WhenModal("arvel::TF_FirstStart", [this](QWidget* w) {
            Click(w, "RCountries");
            Click(w, "BCreate");
            // The error leaves the window open with nothing ticked, so Quit can still be pressed.
            QCOMPARE(m_messages->errors(), QStringList{QStringLiteral("Choose at least one country.")});
            Click(w, "BQuit");
        });
        m_main = std::make_unique<TF_Main>(services());
        QVERIFY(!m_main->FormShow());
        // Quitting must leave no database behind, so that the next start makes the offer again.
        QVERIFY(!QFileInfo::exists(database()));
    }

    // From the menu: Cancel in the middle leaves the database as it was;
    // the window stays for another try.
    void menuImportCancelled()
    {
        // Opened and closed once only to leave a database file for the main window to find.
        m_folder->openDatabase();
        db::CloseConnection();
        WriteDefaultSettings();
        CurrentSettings().FSPath = m_fs;
        // The folder is also written to arvel.ini, so a start that reads its settings from there
        // finds it.
        SaveSettings();
        // No splash and no chooser are given: with a database and a folder in place, start-up has
        // no need to ask.
        m_main = std::make_unique<TF_Main>(StartupServices{});
        QVERIFY(m_main->FormShow());
        // A digest of the database before the import, to tell afterwards whether a trace of it
        // stayed.
        const QByteArray before = test::DatabaseDigest(db::Connection());

        bool cancelled = false;
        WhenModal("arvel::TF_World", [&](QWidget* w) {
            Click(w, "RCountries");
            Tick(w, QStringLiteral("RU"));
            // The click on Import does not return until the import ends, so Cancel has to come
            // from a timer that looks every millisecond whether it is running. The function calls
            // itself by reference, which holds because this lambda stays on the stack until that
            // click returns.
            std::function<void()> cancelWhenRunning = [&, w] {
                if (static_cast<TF_World*>(w)->running()) {
                    Click(w, "BCancel");
                    cancelled = true;
                    return;
                }
                QTimer::singleShot(1, cancelWhenRunning);
            };
            // Must be queued before the Import click; afterwards it would be too late.
            QTimer::singleShot(0, cancelWhenRunning);
            Click(w, "BImport");
            QVERIFY(cancelled);
            QVERIFY(w->isVisible());
            // Import is ready to be pressed again, so another try needs no new window.
            QVERIFY(test::Child<QAbstractButton>(w, "BImport")->isEnabled());
            Click(w, "BClose");
        });
        // Returns only when the window is closed, so the checks below see the final state.
        m_main->menuAction(QStringLiteral("WorldData1"))->trigger();
        QVERIFY(cancelled);
        QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("The import is cancelled; the database is as it was.")});
        // Equal digests mean that what the import had written before the Cancel was taken back.
        QCOMPARE(test::DatabaseDigest(db::Connection()), before);
    }

    // Settings, the declination page: the question names the year and the
    // largest change; Yes replaces the table and keeps the old one beside it.
    void settingsUpdateTheDeclinationTable()
    {
        const QString table = m_fs + QStringLiteral("Scenery/BASE/Scenery/magdec.bgl");
        const auto model = nav::MagneticModel::load(test::kWorldData + u'/' + exchange::kWmmFile);
        QVERIFY(model);
        QFile old(table);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // Writes a table for a fixed year over the one in the simulator folder, so the old
        // contents are known byte for byte and can be looked for in the backup.
        const QByteArray oldBytes = nav::MagDecTableBytes(*model, 2025.0);
        old.write(oldBytes);
        old.close();
        CurrentSettings().FSPath = m_fs;

        TF_Setup setup;
        WhenModal("arvel::TF_Setup", [&](QWidget* w) {
            // Stored with forward slashes but shown with the system's own separators.
            QCOMPARE(test::Child<QLabel>(w, "LMagDecPath")->text(), QDir::toNativeSeparators(table));
            // Both answers are queued now and used up in order by the two presses below.
            m_messages->answers << false << true;
            Click(w, "BMagDec");  // No: nothing changes
            QFile unchanged(table);
            QVERIFY(unchanged.open(QIODevice::ReadOnly) && unchanged.readAll() == oldBytes);
            // A No must not leave a backup either, since nothing was replaced.
            QVERIFY(!QFileInfo::exists(table + QStringLiteral(".org")));
            Click(w, "BMagDec");  // Yes
            test::Child<QTabWidget>(w, "PC")->setCurrentIndex(1);
            Screenshot(w, QStringLiteral("settings-declination"));
            // Cancel closes the window but does not undo the update: the table was replaced when
            // the question was answered.
            Click(w, "BCancel");
        });
        setup.exec();
        QLocale locale;
        // Without this a locale may write the year with a group separator, such as 2,025.50
        // instead of 2025.50, and the texts would not match.
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        const QString year = locale.toString(nav::DecimalYear(QDate::currentDate()), 'f', 2);
        // The refused question, the accepted question and the report, which is why the report is
        // number 2 below.
        QCOMPARE(m_messages->messages.size(), 3);
        const QString question = m_messages->messages[0].text;
        // Only the start and the end are compared: the size of the largest change depends on the
        // day the test runs.
        QVERIFY2(question.startsWith(QStringLiteral("Replace the simulator's declination table with the World Magnetic "
                                                    "Model's for %1?\nLargest change: ").arg(year)),
                 qPrintable(question));
        QVERIFY(question.endsWith(QStringLiteral("The present file is kept as magdec.bgl.org.")));
        QCOMPARE(m_messages->messages[2].text,
                 QStringLiteral("The declination table is updated for %1. Points already in the database keep their "
                                "declinations.").arg(year));
        QFile now(table), backup(table + QStringLiteral(".org"));
        QVERIFY(now.open(QIODevice::ReadOnly) && backup.open(QIODevice::ReadOnly));
        QCOMPARE(backup.readAll(), oldBytes);
        // The new table is expected to be built with the first 136 bytes of the old file, so these
        // are handed over when the expected contents are worked out.
        QCOMPARE(now.readAll(), nav::MagDecTableBytes(*model, nav::DecimalYear(QDate::currentDate()), oldBytes.left(136)));
    }

    // A table path that cannot wrap (one long name here, a path of
    // backslashes on the system the program is made for) is shortened in the
    // middle to the page's width rather than cut at its edge; the tool tip
    // holds it whole.
    void settingsShortenALongTablePath()
    {
        const QString fs = test::MakeSimulatorFolder(m_folder->file(
            QStringLiteral("Microsoft_Flight_Simulator_2004_A_Century_of_Flight_for_the_Soviet_airliners_of_our_club")));
        QVERIFY(!fs.isEmpty());
        CurrentSettings().FSPath = fs;
        const QString table = QDir::toNativeSeparators(fs + QStringLiteral("Scenery/BASE/Scenery/magdec.bgl"));
        // Measured while the window is up but compared after exec(), so a mismatch cannot skip the
        // click that closes the window.
        QString text, tip;
        int needs = 0, has = 0, right = 0, pageWidth = 0;
        TF_Setup setup;
        WhenModal("arvel::TF_Setup", [&](QWidget* w) {
            // The page has to be the current one, because Qt does not lay out a hidden page to its
            // final size.
            test::Child<QTabWidget>(w, "PC")->setCurrentIndex(1);
            auto* page = test::Child<QWidget>(w, "Tab2");
            // Carries out a layout still pending, so the widths read below are the final ones.
            page->layout()->activate();
            auto* label = test::Child<QLabel>(w, "LMagDecPath");
            text = label->text();
            tip = label->toolTip();
            // What the shortened text needs, against the width the label was given; if it needed
            // more, the text would be cut.
            needs = label->minimumSizeHint().width();
            has = label->width();
            right = label->geometry().right();
            pageWidth = page->width();
            Screenshot(w, QStringLiteral("settings-long-path"));
            Click(w, "BCancel");
        });
        setup.exec();
        QCOMPARE(tip, table);
        // The start of the path and the file name stay readable; only the middle gives way.
        QVERIFY2(text.startsWith(table.left(8)) && text.endsWith(QStringLiteral("magdec.bgl")), qPrintable(text));
        // The text carries the measured numbers, since fonts and styles differ between machines
        // and a bare failure would not show by how much it missed.
        QVERIFY2(needs <= has && right < pageWidth,
                 qPrintable(QStringLiteral("needs %1 px, has %2, ends at %3 in a page of %4")
                                .arg(needs).arg(has).arg(right).arg(pageWidth)));
        // Merely looking at the page must neither ask nor report anything.
        QCOMPARE(m_messages->texts(), QStringList());
    }
};

int main(int argc, char** argv)
{
    // Declared first, so it is there before the test object and is destroyed after it, with any
    // windows the test object might still hold.
    arvel::ArvelApplication app(argc, argv);
    TestWorld test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_world.moc"
