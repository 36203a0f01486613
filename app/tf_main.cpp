/*
 * Runs the main window: it takes the program through start-up, keeps the routes list and turns
 * menu and button commands into actions or signals. The constructor sets up the controls and reads
 * the settings and language; FormShow() must follow, as it secures the database file and simulator
 * folder, compacts and connects, and only then opens m_routes. The grid, the name search and the
 * navigator share that one row set, so its current row is the route the commands act on. Windows
 * that live elsewhere are reached by signals, while deletion and the world data import are carried
 * out here. Closing the window closes the list and the connection and saves the settings.
 */
#include "app/tf_main.h"

#include "app/guards.h"
#include "app/language.h"
#include "app/routeslist.h"
#include "app/tf_firststart.h"
#include "app/tf_shell.h"
#include "app/tf_start.h"
#include "app/tf_world.h"
#include "app/widgets/datagrid.h"
#include "app/widgets/enterkey.h"
#include "db/compact.h"
#include "db/database.h"
#include "db/sql.h"
#include "foundation/filepaths.h"
#include "foundation/messages.h"
#include "foundation/phrasebook.h"
#include "foundation/settings.h"
#include "nav/magdec.h"
#include "ui_tf_main.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QScreen>

#include <cmath>

namespace arvel {
namespace {

// One dialog for every format the import reads; it tells them apart by content.
QString FlightPlanFilter()
{
    // Qt separates the entries of a file filter by ";;". The patterns come in both cases because
    // some platforms match file names case-sensitively.
    return QStringList{Tr(phrase::PlanFilterAll) + QStringLiteral(" (*.pln *.PLN *.fms *.FMS *.txt *.TXT)"),
                       Tr(phrase::PlanFilterFs9) + QStringLiteral(" (*.pln *.PLN)"),
                       Tr(phrase::PlanFilterXml) + QStringLiteral(" (*.pln *.PLN)"),
                       Tr(phrase::PlanFilterFms) + QStringLiteral(" (*.fms *.FMS)"),
                       Tr(phrase::PlanFilterText) + QStringLiteral(" (*.txt *.TXT)"),
                       Tr(phrase::PlanFilterAllFiles) + QStringLiteral(" (*.*)")}
        .join(QStringLiteral(";;"));
}

// Line feed, then carriage return: the order the messages of start-up use.
const QString& kBreak = kMessageBreak;

// These two colour the text of an unselected row; the next two are backgrounds of the selected
// row, under white text.
const QColor kCalculatedText(0, 64, 0);
const QColor kNotCalculatedText(255, 0, 0);
const QColor kCalculatedSelected(0, 64, 0);
const QColor kNotCalculatedSelected(176, 0, 0);

// Columns 0 to 3 sort by these fields; Vilka and FL do not sort.
const char* const kSortFields[] = {"Name", "AP_V", "AP_P", "S"};

// The first four columns stand in the order of kSortFields, which G1TitleClick indexes by column
// number, so a column moved here must be moved there too. The first width is only a start, as that
// column is made elastic.
std::vector<GridColumn> RouteColumns()
{
    const auto centre = Qt::AlignHCenter;
    return {
        {QStringLiteral("Name"), 259, Qt::AlignLeft, {}, QStringLiteral("Name")},
        {QStringLiteral("AP_V"), 80, centre, {}, QStringLiteral("Dep. airport")},
        {QStringLiteral("AP_P"), 80, centre, {}, QStringLiteral("Dest. airport")},
        {QStringLiteral("S"), 81, centre, QStringLiteral("### ### ### ###.#"), QStringLiteral("Distance")},
        {QStringLiteral("Vilka"), 50, centre, QStringLiteral("0.0"), QStringLiteral("Fork")},
        {QStringLiteral("FL"), 62, centre, QStringLiteral("### ### ###"), QStringLiteral("FL")},
    };
}

QString ShownPath(const QString& path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

}  // namespace

// The splash pointer is taken from m_services, not from the moved-from parameter; this relies on
// m_services being declared before m_splash in the class.
TF_Main::TF_Main(StartupServices services, QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::TF_Main>()), m_services(std::move(services)),
      m_splash(m_services.splash)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(780, 535);
    // Needs the fixed size set above, since rect() is half of the sum. On a free area of 1920 x
    // 1040 at the origin the centres are (959, 519) and (389, 267), so the window goes to (570,
    // 252). Without a screen the position is left alone.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // Only the query text is set here; the list is opened in FormShow(), once there is a
    // connection to run it on.
    m_routes.setQuery(RoutesListSql());
    ui->G1->setRowSet(&m_routes, RouteColumns());
    // The window has a fixed size: the name gives way when the others widen.
    ui->G1->setElasticColumn(0);
    // The list comes ordered by name, and says so.
    ui->G1->gridModel()->setSortMark(0, RowSetModel::SortMark::Ascending);
    ui->G1->setCellStyler([this](const CellContext& c) {
        CellStyle s;
        // Looks at the row being painted, not the current one, so each route shows its own state;
        // any value but 0 counts as calculated.
        const bool calculated = m_routes.valueAt(c.row, QStringLiteral("FCalc")).toLongLong() != 0;
        if (c.selected) {
            s.background = calculated ? kCalculatedSelected : kNotCalculatedSelected;
            s.foreground = Qt::white;
        } else {
            s.foreground = calculated ? kCalculatedText : kNotCalculatedText;
        }
        return s;
    });
    ui->PName->bind(&m_routes, QStringLiteral("Name"));
    ui->DBNavigator1->bind(&m_routes);

    connect(ui->BCreate, &QPushButton::clicked, this, &TF_Main::BCreateClick);
    connect(ui->NNew, &QAction::triggered, this, &TF_Main::BCreateClick);
    connect(ui->BEdit, &QPushButton::clicked, this, &TF_Main::BEditClick);
    // Enter on the list opens the route, as a double-click does.
    ui->G1->installEventFilter(this);
    connect(ui->ViewEdit1, &QAction::triggered, this, &TF_Main::BEditClick);
    connect(ui->BNew, &QPushButton::clicked, this, &TF_Main::BNewClick);
    connect(ui->Importpln1, &QAction::triggered, this, &TF_Main::BNewClick);
    connect(ui->PasteRoute1, &QAction::triggered, this, &TF_Main::PasteRoute1Click);
    connect(ui->BDel, &QPushButton::clicked, this, &TF_Main::BDelClick);
    connect(ui->Delete1, &QAction::triggered, this, &TF_Main::BDelClick);
    connect(ui->BGO, &QPushButton::clicked, this, &TF_Main::BGOClick);
    connect(ui->GOdata1, &QAction::triggered, this, &TF_Main::BGOClick);
    connect(ui->BQuit, &QPushButton::clicked, this, &TF_Main::BQuitClick);
    connect(ui->Quit1, &QAction::triggered, this, &TF_Main::BQuitClick);
    connect(ui->N2, &QAction::triggered, this, &TF_Main::N2Click);
    connect(ui->N3, &QAction::triggered, this, &TF_Main::N3Click);
    connect(ui->Settings1, &QAction::triggered, this, &TF_Main::Settings1Click);
    connect(ui->N4, &QAction::triggered, this, &TF_Main::N4Click);
    connect(ui->WorldData1, &QAction::triggered, this, &TF_Main::WorldData1Click);
    connect(ui->Map1, &QAction::triggered, this, &TF_Main::Map1Click);
    connect(ui->G1, &DataGrid::rowDoubleClicked, this, &TF_Main::G1DblClick);
    connect(ui->G1, &DataGrid::titleClicked, this, &TF_Main::G1TitleClick);
    // Enter in the search box moves to the list, where a second Enter opens the route found,
    // through eventFilter().
    connect(ui->PName, &IncrementalSearchEdit::enterPressed, this, [this] { ui->G1->setFocus(); });

    // Creation step of start-up.
    if (!SettingsFileExists())
        WriteDefaultSettings();
    // The language is not known yet: the first status is always the built-in text.
    ShowStartupStatus(QString::fromUtf8(phrase::ReadingSettings.text));
    ReadSettings();
    ReadLanguageSetting();
    // From this status on the texts go through Tr(), because the language setting has now been
    // read.
    ShowStartupStatus(Tr(phrase::StartInterface));
    InstallQtTranslations(CurrentSettings().Language);
    ApplyLanguage(CurrentSettings().Language);
    RegisterLanguageWindow(QStringLiteral("TF_Main"), this, [this](const QString& f) { ApplyLanguage(f); });
}

TF_Main::~TF_Main()
{
    SilenceChildren(this);
}

DataGrid* TF_Main::routesGrid() const
{
    return ui->G1;
}

QAbstractButton* TF_Main::button(const QString& name) const
{
    return findChild<QAbstractButton*>(name);
}

QAction* TF_Main::menuAction(const QString& name) const
{
    // This name belongs to a menu, whose action has to be asked of the menu itself; other actions
    // are found by object name, and an unknown name gives null.
    if (name == QLatin1String("N1"))
        return ui->N1->menuAction();
    return findChild<QAction*>(name);
}

void TF_Main::ApplyLanguage(const QString& languageFile)
{
    CaptionHooks hooks;
    // Puts one space before the caption and two between it and the version, so the version is
    // never part of the translated text.
    hooks.windowTitle = [](const QString& text) { return u' ' + text + QStringLiteral("  ") + kVersion; };
    ApplyWindowCaptions(this, "TF_Main", languageFile, hooks);
    SetApplicationTitle(QStringLiteral("Arvel ") + kVersion);
}

void TF_Main::ShowStartupStatus(const QString& text)
{
    // Recorded even without a splash, so startupStatuses() holds the full sequence either way.
    m_statuses << text;
    if (m_splash)
        m_splash->ShowStartupStatus(text);
}

void TF_Main::DestroySplash()
{
    // Can be called more than once: m_splash is a QPointer and turns null on the delete, after
    // which ShowStartupStatus() only records its texts.
    if (m_splash) {
        m_splash->hide();
        delete m_splash.data();
    }
}

// Each exit destroys the splash, and a false result tells the caller to end the program. The steps
// depend on their order: the file must exist before it is compacted, and it is compacted while no
// connection is open.
bool TF_Main::FormShow()
{
    ShowStartupStatus(Tr(phrase::ConnectingToDB));
    const QString dbFile = ProgramFolder() + db::kDatabaseFileName;
    std::optional<QStringList> worldImport;
    // Noted before the offer runs, because OfferNewDatabase() creates the file and a later check
    // would no longer tell a first start from a normal one.
    const bool created = !QFileInfo(dbFile).isFile();
    if (created && !OfferNewDatabase(dbFile, worldImport)) {
        DestroySplash();
        return false;
    }
    WaitCursor wait;

    ShowStartupStatus(Tr(phrase::ReadingMSFS2004));
    const bool folderAccepted = CheckSimulatorFolder();
    // Also with the folder refused: the settings then hold an empty FSPath and
    // the next start asks again.
    SaveSettings();
    // A database made at this start without a folder to go with it would be
    // an empty one the next start opens without a word (and without the world
    // data asked for): it goes, and the next start offers it again.
    if (created && !folderAccepted) {
        // The connection is closed first, as Windows can refuse to delete a file that is still
        // open.
        db::CloseConnection();
        QFile::remove(dbFile);
        wait.restore();
        DestroySplash();
        ShowInformation(this, Tr(phrase::NoDatabaseWithoutSimulator));
        return false;
    }

    ShowStartupStatus(Tr(phrase::ConnectingToDB));
    db::CloseConnection();
    ShowStartupStatus(Tr(phrase::CompressionDB));
    // The result is kept until the connection has been tried: a damaged file that cannot be opened
    // gives the open error alone, one that opens gives the damage message below.
    const db::CompactResult compaction = db::CompactDatabaseFile(ProgramFolder());
    // Also refuses, untouched, a file that is not the program's database.
    if (!db::OpenConnection(dbFile)) {
        wait.restore();
        ShowError(this, Tr(phrase::ErrorDBFileConnect) + kBreak + ShownPath(dbFile) + kBreak
                            + db::OpenFailureText(db::LastOpenFailure()));
        DestroySplash();
        return false;
    }
    if (compaction == db::CompactResult::Damaged) {
        // Said once, here; the program goes on so that what can still be read
        // can be used.
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        // The arrow lies on Qt's stack of override cursors; popping it afterwards brings the wait
        // cursor back for the opening of the routes.
        ShowError(this, Tr(phrase::DBFileDamaged) + kBreak + ShownPath(dbFile));
        QApplication::restoreOverrideCursor();
    }

    ShowStartupStatus(Tr(phrase::OpeningRoutes));
    try {
        m_routes.close();
        m_routes.open();
    } catch (const db::SqlError&) {
        wait.restore();
        ShowError(this, Tr(phrase::ErrorQueryOpen) + QStringLiteral(" [Routes]"));
        DestroySplash();
        // Unreadable routes do not end the program: with an accepted folder the window appears
        // with an empty list. A world import chosen at this start is not run on this path.
        return folderAccepted;
    }
    ui->G1->setFocus();
    DestroySplash();
    wait.restore();
    // Without an accepted folder the program ends: the empty database stays,
    // and the import can be run from the menu at the next start.
    if (worldImport && folderAccepted)
        RunWorldImport(worldImport);
    return folderAccepted;
}

// Returns false both when the user quits and when the file cannot be created. On true,
// `worldImport` has three meanings: unset for an empty database, set but empty for the whole
// world, set with names for those countries.
bool TF_Main::OfferNewDatabase(const QString& dbFile, std::optional<QStringList>& worldImport)
{
    // The splash would stand over the dialog.
    if (m_splash)
        m_splash->hide();
    TF_FirstStart offer(dbFile, this);
    offer.exec();
    // Read through choice() and not from exec(), so that every way of leaving without Create
    // arrives as Quit.
    const FirstStartChoice choice = offer.choice();
    if (choice.kind == FirstStartChoice::Kind::Quit)
        return false;
    QString error;
    if (!db::CreateDatabaseFile(dbFile, &error)) {
        ShowError(this, Tr(phrase::DBFileNotCreated) + kBreak + ShownPath(dbFile));
        return false;
    }
    if (choice.kind == FirstStartChoice::Kind::World)
        worldImport = choice.countries;
    // Brings back the splash hidden above. repaint() draws it at once, while a mere update would
    // wait for the event loop, and start-up goes straight on with its work.
    if (m_splash) {
        m_splash->show();
        m_splash->repaint();
    }
    return true;
}

// Without `countries` the window just opens and waits for the user; with them the import is set up
// before exec() shows the window.
void TF_Main::RunWorldImport(const std::optional<QStringList>& countries)
{
    TF_World world(this);
    if (countries)
        world.startWith(*countries);
    world.exec();
    // Restored rows count as well as a finished import, since either may have changed what the
    // list shows. In other cases the list is not read again.
    if (world.lastResult().outcome == exchange::WorldImportResult::Outcome::Done || world.restoredRows())
        RequeryRoutes();
}

void TF_Main::RequeryRoutes()
{
    // The list stays closed when it could not be opened at start-up; there is nothing to run again
    // then.
    if (!m_routes.isOpen())
        return;
    try {
        m_routes.requery();
    } catch (const db::SqlError&) {
        ShowError(this, Tr(phrase::ErrorQueryOpen) + QStringLiteral(" [Routes]"));
    }
}

// Returns true once a declination table can be used, either from the simulator folder or the
// program's own when NoSimulator is set. False means that the user gave no folder. The answers
// travel through the shared settings, which chooseFolder() changes, so each round looks at
// `settings` afresh.
bool TF_Main::CheckSimulatorFolder()
{
    Settings& settings = CurrentSettings();
    // A folder from the settings file is taken when its table can be read;
    // a damaged one sends the user to the chooser like a missing one.
    if (settings.NoSimulator ? nav::MagDecTable::load(nav::OwnMagDecTablePath()).has_value()
                             : nav::MagDecTableUsable(settings.FSPath))
        return true;
    // Ends on a usable folder, on the own table being ready, or on an empty FSPath without
    // NoSimulator. A chooser that leaves an unusable folder in place leads to the message and
    // another round.
    for (;;) {
        chooseFolder();
        if (settings.NoSimulator && settings.FSPath.isEmpty()) {
            QString error;
            if (EnsureOwnMagDecTable(&error))
                return true;
            ShowError(this, Tr(phrase::MagDecUpdateFailed) + kBreak + error);
            // Cleared so that a cancel in the next round counts as a refusal. Left set, an empty
            // FSPath would again be taken as the wish to work without a simulator, and the same
            // failing step would repeat.
            settings.NoSimulator = false;
            continue;
        }
        if (settings.FSPath.isEmpty())
            return false;
        // An empty text means the folder is fine; any other text is the message to show.
        const QString problem = SimulatorFolderProblem(settings.FSPath);
        if (problem.isEmpty())
            return true;
        ShowError(this, problem);
    }
}

void TF_Main::chooseFolder()
{
    // The hourglass of start-up would stand over the chooser.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    // Both ways leave their answer in the settings, so nothing is returned and the caller reads
    // FSPath and NoSimulator afterwards.
    if (m_services.chooseFolder) {
        m_services.chooseFolder(this);
    } else {
        TF_Shell shell;
        shell.exec();
    }
    QApplication::restoreOverrideCursor();
}

void TF_Main::closeEvent(QCloseEvent* event)
{
    {
        WaitCursor wait;
        // The list goes before the connection it reads through. The inner block ends the wait
        // cursor before the event is accepted.
        m_routes.close();
        db::CloseConnection();
        SaveSettings();
    }
    event->accept();
}

// ---- commands -------------------------------------------------------------------

void TF_Main::BCreateClick()
{
    Q_EMIT createRequested();
}

bool TF_Main::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true swallows the key press, so the grid does not also act on Enter; all other
    // events take the normal way.
    if (watched == ui->G1 && IsEnterKeyPress(event)) {
        BEditClick();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TF_Main::BEditClick()
{
    if (m_routes.isEmpty())
        return;
    // The QPointer is null when that window has been destroyed, so a stale pointer is not
    // followed. The close comes before the signal, which opens the editor.
    if (m_routeCreation && m_routeCreation->isVisible())
        m_routeCreation->close();
    Q_EMIT editRequested();
}

void TF_Main::G1DblClick()
{
    if (m_routes.isEmpty())
        return;
    Q_EMIT editRequested();
}

void TF_Main::BNewClick()
{
    GuardedSlot(this, [&] {
        Settings& settings = CurrentSettings();
        // Without a remembered folder the dialog starts in the program folder.
        const QString folder = settings.PLNPath.isEmpty() ? ProgramFolder() : NativePath(settings.PLNPath);
        const QString file = m_services.chooseFlightPlan
            ? m_services.chooseFlightPlan(this, folder)
            : QFileDialog::getOpenFileName(this, QString(), folder, FlightPlanFilter());
        // A cancelled dialog leaves here, before the remembered folder is touched.
        if (file.isEmpty())
            return;
        // Stored and saved before the import starts, so the next dialog opens in this folder even
        // when the import fails.
        settings.PLNPath = FolderSetting(QFileInfo(file).absolutePath());
        SaveSettings();
        // Let the dialog leave the screen before the import's own work starts.
        QCoreApplication::processEvents();
        Q_EMIT importRequested(file);
    });
}

void TF_Main::PasteRoute1Click()
{
    GuardedSlot(this, [&] {
        // The prefilled text is flattened first, because the input has a single line: simplified()
        // turns each run of spaces and line breaks into one space, so "A", a line break and "  B"
        // become "A B". The cut to 2000 characters comes after that and counts the flattened text.
        const QString text = m_enterRouteText
            ? m_enterRouteText(this)
            : QInputDialog::getText(this, ApplicationTitle(), Tr(phrase::RouteTextPrompt), QLineEdit::Normal,
                                    QGuiApplication::clipboard()->text().simplified().left(2000));
        // Cancelling and entering only blanks end alike. The trimming serves this test alone; the
        // signal carries the text as entered.
        if (text.trimmed().isEmpty())
            return;
        QCoreApplication::processEvents();
        Q_EMIT routeTextRequested(text);
    });
}

void TF_Main::BDelClick()
{
    GuardedSlot(this, [&] {
        if (!m_routes.isOpen() || m_routes.isEmpty())
            return;
        // Code and name are taken from the current row before anything is deleted; the name is for
        // the question, the code for both statements.
        const qint64 code = CurrentRouteCode(m_routes);
        const QString name = m_routes.text(QStringLiteral("Name"));
        if (!AskQuestion(this, Tr(phrase::DeleteRoute) + u' ' + name + QStringLiteral(" ?")))
            return;
        // Starts after the question, so that the user answers it with the normal cursor.
        WaitCursor wait;
        const QSqlDatabase db = db::Connection();
        // A failed statement ends the deletion with an error naming its table.
        const auto remove = [&](const QString& sql, const QString& table) {
            // `table` is just the label in the message; the table that is changed is the one in
            // `sql`. The result false stops the chain of calls below.
            try {
                db::Exec(db, sql);
                return true;
            } catch (const db::SqlError&) {
                wait.restore();
                ShowError(this, Tr(phrase::ErrorRemoving) + QStringLiteral(" [") + table + u']');
                return false;
            }
        };
        // Two statements without a transaction around them: when the second
        // fails the route stays, without its points.
        if (!remove(QStringLiteral("DELETE FROM Points WHERE Route = %1").arg(code), QStringLiteral("PPM"))
            || !remove(QStringLiteral("DELETE FROM Routes WHERE Code = %1").arg(code), QStringLiteral("Route")))
            return;
        // Reached only when both statements succeeded, so a route that could not be deleted keeps
        // its row. For code 17 the points with Route = 17 go first, then the route with Code = 17,
        // then this row.
        m_routes.removeRow(m_routes.currentRow());
    });
}

void TF_Main::BGOClick()
{
    Q_EMIT calculatingMORequested();
}

void TF_Main::BQuitClick()
{
    // Leads to closeEvent(), so the Quit command and the title bar's close box share one shutdown.
    close();
}

void TF_Main::N2Click()
{
    Q_EMIT pointsRequested();
}

void TF_Main::N3Click()
{
    Q_EMIT beaconsRequested();
}

void TF_Main::Settings1Click()
{
    Q_EMIT settingsRequested();
}

void TF_Main::N4Click()
{
    Q_EMIT aboutRequested();
}

void TF_Main::WorldData1Click()
{
    // An unset value, unlike an empty list, starts no import by itself.
    RunWorldImport(std::nullopt);
}

void TF_Main::Map1Click()
{
    Q_EMIT mapRequested();
}

void TF_Main::G1TitleClick(int column)
{
    // Keeps the index within kSortFields, which has four entries: a click on column 1 sorts by
    // AP_V, while columns 4 and 5 (Vilka and FL) do nothing.
    if (column < 0 || column > 3 || !m_routes.isOpen())
        return;
    GuardedSlot(this, [&] {
        // The last argument lists the columns that can be sorted and has to match kSortFields and
        // the range check above.
        SortGridByColumn(ui->G1, m_routes, QLatin1String(kSortFields[column]), column, {0, 1, 2, 3});
    });
}

}  // namespace arvel
