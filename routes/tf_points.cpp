/*
 * Runs the modal editor of one route: its header, point grid, map, calculation, printing and
 * exports. Showing the window takes the route's key from the current row of the shared routes
 * list, then loads the header and opens the point query. Point commands write to the database and
 * reload the grid, whose signals refresh the buttons and the map; changes that affect the legs
 * also mark the route not calculated. Printing and exports rely on the FCalc value in the routes
 * list, so that copy must be kept current. Closing checks the header, writes it back and requeries
 * the list.
 */
#include "routes/tf_points.h"

#include "ui_tf_points.h"

#include "app/guards.h"
#include "app/language.h"
#include "app/tf_preview.h"
#include "app/widgets/editmessages.h"
#include "app/widgets/enterkey.h"
#include "app/widgets/flightleveledit.h"
#include "app/widgets/mapview.h"
#include "app/widgets/progressmeter.h"
#include "db/database.h"
#include "db/sql.h"
#include "foundation/displayformat.h"
#include "foundation/messages.h"
#include "foundation/settings.h"
#include "geo/mapscene.h"
#include "nav/coords.h"
#include "nav/routecalc.h"
#include "app/widgets/pointsdata.h"
#include "report/flightlog.h"
#include "routes/routedata.h"
#include "app/widgets/tf_ppmsel.h"
#include "routes/tf_psh.h"
#include "app/widgets/tf_rsbnsel.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTimer>

#include <algorithm>

namespace arvel {

namespace {

// Grid colours: the current row white on dark blue while the grid has the
// focus, on grey otherwise; other rows black on honeydew (odd record numbers)
// or white (even).
const QColor kSelectedFocused(0, 0, 102);
const QColor kSelectedUnfocused(128, 128, 128);
const QColor kOddRow(240, 255, 240);
const QColor kEvenRow(255, 255, 255);

// Meter colours.
const QColor kMeterFill(0, 255, 0);
const QColor kCalculatedText(0, 128, 0);
const QColor kNotCalculatedText(255, 0, 0);
const QColor kNotCalculatedBackground(255, 255, 255);
const QColor kWorkingText(0, 0, 0);

// Zero-based position of the column without a field in PointColumns, after Number, ID and Name.
// Moving columns there means changing this too.
constexpr int kHandDeclinationColumn = 3;

const QString kPoints = QStringLiteral(" [Points]");

// The flight level to write: an untouched Null stays Null.
std::optional<qint64> EditedFlightLevel(int shown, const std::optional<qint64>& loaded)
{
    // Loaded Null and shown 0 gives nullopt, so opening and closing a route does not turn Null
    // into 0. Loaded 3000 and shown 0 gives 0, which headerProblem then rejects.
    return (!loaded && shown == 0) ? std::nullopt : std::optional<qint64>(shown);
}

// Field names must match the column names of RoutePointsSql. The column without a field gets its
// content from the cell styler.
std::vector<GridColumn> PointColumns()
{
    const auto centre = Qt::AlignHCenter;
    return {
        {QStringLiteral("Number"), 28, centre, {}, QStringLiteral("#")},
        {QStringLiteral("ID"), 70, centre, {}, QStringLiteral("Point")},
        {QStringLiteral("Name"), 170, Qt::AlignLeft, {}, QStringLiteral("Name")},
        {{}, 12, Qt::AlignLeft, {}, {}},
        {QStringLiteral("MPU"), 52, centre, QStringLiteral("0.0"), QStringLiteral("MPU")},
        // The stored length is negative; the picture's empty positive section
        // and its negative section show the magnitude without a sign.
        {QStringLiteral("S"), 60, centre, QStringLiteral(";0.0"), QStringLiteral("S")},
        {QStringLiteral("RSBN_ID"), 96, centre, {}, QStringLiteral("VORDME /RSBN")},
        {QStringLiteral("RSBN_Name"), 140, Qt::AlignLeft, {}, QStringLiteral("RSBN name")},
        {QStringLiteral("Dm"), 50, centre, QStringLiteral("0.0"), QStringLiteral("Dm"), false},
    };
}

}  // namespace

// Builds and connects the window without reading a route; FormShow does that on showing, so one
// window serves many routes.
TF_Points::TF_Points(db::RowSet& routes, TF_PPMSel& picker, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TF_Points>()), m_routes(routes), m_picker(picker)
{
    ui->setupUi(this);

    ui->GPPM->setRowSet(&m_points, PointColumns());
    ui->GPPM->setStripes(kOddRow, kEvenRow);
    ui->GPPM->horizontalHeader()->setStretchLastSection(true);
    // The styler sets a background for the selected row alone; other rows keep the stripes set
    // above.
    ui->GPPM->setCellStyler([this](const CellContext& c) {
        CellStyle style;
        if (c.selected) {
            style.background = c.gridFocused ? kSelectedFocused : kSelectedUnfocused;
            style.foreground = Qt::white;
        } else {
            style.foreground = Qt::black;
        }
        // A Null FHMS converts to 0 and so leaves the cell unmarked.
        if (c.column == kHandDeclinationColumn
            && m_points.valueAt(c.row, QStringLiteral("FHMS")).toLongLong() != 0)
            style.mark = QStringLiteral("*");
        return style;
    });
    ui->DBNavigator1->bind(&m_points);

    ui->Meter->setFillColor(kMeterFill);
    ui->Meter->setBoldText(true);

    // updateButtons finds these two actions by position, 0 and 1, so the order in which they are
    // added matters.
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("PMenu1"));
    QAction* c1 = m_menu->addAction(QStringLiteral("Punkt properties"));
    c1->setObjectName(QStringLiteral("C1"));
    QAction* c2 = m_menu->addAction(QStringLiteral("Airport properties"));
    c2->setObjectName(QStringLiteral("C2"));
    ui->GPPM->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scrolling view the position arrives in viewport coordinates, so it is the viewport
    // that maps it to the screen.
    connect(ui->GPPM, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_menu->popup(ui->GPPM->viewport()->mapToGlobal(at)); });
    connect(c1, &QAction::triggered, this, &TF_Points::C1Click);
    connect(c2, &QAction::triggered, this, &TF_Points::C2Click);
    connect(ui->GPPM, &DataGrid::rowDoubleClicked, this, &TF_Points::C1Click);

    // A reload can change the number of rows or the beacon while the row number stays the same, so
    // the buttons follow reloads as well as moves.
    connect(&m_points, &db::RowSet::currentRowChanged, this, &TF_Points::updateButtons);
    connect(&m_points, &db::RowSet::reloaded, this, &TF_Points::updateButtons);
    setupMap();

    connect(ui->BNewP, &QPushButton::clicked, this, &TF_Points::BNewPClick);
    connect(ui->BEditP, &QPushButton::clicked, this, &TF_Points::BEditPClick);
    connect(ui->BDelP, &QPushButton::clicked, this, &TF_Points::BDelPClick);
    connect(ui->BSelectM, &QPushButton::clicked, this, &TF_Points::BSelectMClick);
    connect(ui->BDelM, &QPushButton::clicked, this, &TF_Points::BDelMClick);
    connect(ui->BCalc, &QPushButton::clicked, this, &TF_Points::BCalcClick);
    connect(ui->BPrint, &QPushButton::clicked, this, &TF_Points::BPrintClick);
    connect(ui->BToPLN, &QPushButton::clicked, this, &TF_Points::BToPLNClick);
    connect(ui->BToXML, &QPushButton::clicked, this, &TF_Points::BToXMLClick);
    connect(ui->BToQ40, &QPushButton::clicked, this, &TF_Points::BToQ40Click);
    connect(ui->BToPSh, &QPushButton::clicked, this, &TF_Points::BToPShClick);
    connect(ui->BOK, &QPushButton::clicked, this, &TF_Points::BOKClick);

    // The name must be able to stand in flight-plan keys: an apostrophe
    // becomes a backquote as it is typed, and on leaving the edit.
    connect(ui->PName, &QLineEdit::textEdited, this, [this](const QString& text) {
        // textEdited is emitted for the user's edits and not for setText, so the replacement below
        // does not call this handler again.
        if (!text.contains(u'\''))
            return;
        // setText moves the cursor to the end. One character replaces one character, so the old
        // position is still right and typing can go on in mid-word.
        const int cursor = ui->PName->cursorPosition();
        ui->PName->setText(nav::ApostrophesToBackquotes(text));
        ui->PName->setCursorPosition(cursor);
    });
    connect(ui->PName, &QLineEdit::editingFinished, this,
            [this] { ui->PName->setText(nav::ApostrophesToBackquotes(ui->PName->text())); });
    // eventFilter handles the Enter key for these three fields.
    for (QWidget* w : {static_cast<QWidget*>(ui->PName), static_cast<QWidget*>(ui->PAP_V),
                       static_cast<QWidget*>(ui->PAP_P)})
        w->installEventFilter(this);

    RegisterLanguageWindow(QStringLiteral("TF_Points"), this,
                           [this](const QString& file) { ApplyLanguage(file); });
    ApplyLanguage(CurrentSettings().Language);
    updateButtons();
}

TF_Points::~TF_Points()
{
    // The destructor body runs before the members are destroyed, so the child widgets are dealt
    // with while `ui` and the point list still exist.
    SilenceChildren(this);
}

ProgressMeter& TF_Points::meter()
{
    return *ui->Meter;
}

void TF_Points::ApplyLanguage(const QString& languageFile)
{
    // Captions come first, because the widths measured below depend on the translated texts.
    ApplyWindowCaptions(this, "TF_Points", languageFile);
    // The command column is as wide as its longest text with room on both
    // sides: a text that just fits ("Удалить коррекцию") would touch the
    // button's edges.
    const QList<QPushButton*> commands = {ui->BNewP, ui->BEditP, ui->BDelP, ui->BSelectM, ui->BDelM, ui->BCalc,
                                          ui->BPrint, ui->BToPLN, ui->BToXML, ui->BToQ40, ui->BToPSh, ui->BOK};
    int widest = 0;
    for (const QPushButton* b : commands)
        widest = std::max(widest, b->sizeHint().width());
    // The buttons share one minimum width. A widest hint of 140 with an average character of 7
    // gives 154.
    for (QPushButton* b : commands)
        b->setMinimumWidth(widest + 2 * fontMetrics().averageCharWidth());
    // The points keep the room their titles and columns need; the map takes
    // what the window has beyond that.
    ui->GBPoints->setMinimumWidth(0);
    ui->GBPoints->setMinimumWidth(ui->GBPoints->minimumSizeHint().width());
    ui->Map->applyLanguage();
}

// ---- The map ----------------------------------------------------------------------

MapPane& TF_Points::mapPane()
{
    return *ui->Map;
}

void TF_Points::setupMap()
{
    // The map follows the point list: every reload (insert, change, delete,
    // beacon, calculation) reads the route again; the current row is the
    // highlighted leg; a click on the map moves the current row.
    connect(&m_points, &db::RowSet::reloaded, this, &TF_Points::refreshMap);
    // Records count from 1 and legs on the map from 0, so record 1 highlights leg 0.
    connect(&m_points, &db::RowSet::currentRowChanged, this, [this] { ui->Map->view().setSelectedLeg(m_points.recNo() - 1); });
    // The way back from the map: index 0 selects record 1. The range check drops an index the grid
    // has no row for, such as 3 when there are three rows.
    auto select = [this](int index) {
        if (index >= 0 && index < m_points.rowCount())
            m_points.setRecNo(index + 1);
    };
    connect(&ui->Map->view(), &MapView::routePointClicked, this, select);
    connect(&ui->Map->view(), &MapView::legClicked, this, select);
    // The splitter's sizes (a hidden map is a part of size 0) are remembered
    // with the window's other splitters.
    ui->SplitMap->setStretchFactor(0, 0);
    // Extra window width goes to the map, part 1, while the points, part 0, keep theirs.
    ui->SplitMap->setStretchFactor(1, 1);
    // Room for the map beside the points where the screen has it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        resize(std::min(width(), screen->availableGeometry().width() - 40), height());
    connect(ui->CBMap, &QCheckBox::toggled, this, &TF_Points::CBMapClick);
    connect(ui->SplitMap, &QSplitter::splitterMoved, this, [this] {
        // The box only follows the splitter here; without the blocker, setting it would run
        // CBMapClick in the middle of a drag.
        const QSignalBlocker quiet(ui->CBMap);
        ui->CBMap->setChecked(mapShown());
    });
}

// The splitter is the sole record of whether the map is shown, so a map dragged shut counts as
// hidden just like one switched off by the box.
bool TF_Points::mapShown() const
{
    const QList<int> sizes = ui->SplitMap->sizes();
    return sizes.size() == 2 && sizes[1] > 0;
}

void TF_Points::CBMapClick(bool checked)
{
    // Nothing to do when the splitter already agrees. Going on would overwrite the remembered
    // width with 0 for a map that is already hidden.
    if (checked == mapShown())
        return;
    const QList<int> sizes = ui->SplitMap->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    if (checked) {
        // Without a remembered width the map gets two fifths: of 1000 pixels, 400 go to the map
        // and 600 to the points.
        const int map = m_hiddenMapWidth > 0 ? m_hiddenMapWidth : total * 2 / 5;
        // The window may have become narrower since the width was remembered. With 900 remembered
        // and 800 available, the points get 0 instead of a negative size.
        ui->SplitMap->setSizes({std::max(0, total - map), map});
        // refreshMap does nothing while the map is hidden, so the route must be read once the
        // sizes make the map visible.
        refreshMap();
        loadMapDatabase();
    } else {
        // Remembered before the sizes change, so that the next showing restores it.
        m_hiddenMapWidth = sizes.value(1);
        ui->SplitMap->setSizes({total, 0});
    }
}

void TF_Points::loadMapDatabase()
{
    // Airports and beacons round the route; read when the map is seen, so
    // a hidden map costs the window nothing.
    if (!mapShown() || m_mapDatabaseRead)
        return;
    // Set before the read, so a read that throws is not repeated until the window is shown again
    // and FormShow clears the flag.
    m_mapDatabaseRead = true;
    WaitCursor wait;
    MapDatabase read = ReadMapDatabase();
    ui->Map->view().setDatabase(read.index);
    ui->Map->view().setNotes(read.notes);
}

void TF_Points::refreshMap()
{
    // A hidden map skips the database read; CBMapClick calls this again when it shows the map.
    if (!mapShown())
        return;
    std::optional<geo::MapRoute> route;
    try {
        route = geo::ReadMapRoute(db::Connection(), m_route);
    } catch (const db::SqlError&) {
        // The grid has shown the failure; the map keeps no stale route.
    }
    // Must be worked out before setRoute replaces the old route. The view is fitted for a first or
    // different route only, so the user's zoom and position survive edits to the same route.
    const bool first = !ui->Map->view().route() || m_mapRoute != m_route;
    m_mapRoute = m_route;
    ui->Map->view().setRoute(std::move(route));
    // -1 stands for no highlighted leg.
    ui->Map->view().setSelectedLeg(m_points.isEmpty() ? -1 : m_points.recNo() - 1);
    if (first)
        ui->Map->view().fitRoute();
}

// Owner for messages that belong to the main window; without a parent the editor owns them itself.
QWidget* TF_Points::mainWindow()
{
    return parentWidget() ? parentWidget() : this;
}

// ---- Show and close ---------------------------------------------------------------

void TF_Points::showEvent(QShowEvent* event)
{
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Loading the route again then would throw away header edits not yet saved.
    QDialog::showEvent(event);
    if (!event->spontaneous())
        GuardedSlot(this, [&] { FormShow(); });
}

void TF_Points::FormShow()
{
    WaitCursor wait;
    // The key is kept and not the row number, because a requery can move the route to another row.
    // 0 stands for no route.
    m_route = m_routes.isEmpty() ? 0 : m_routes.integer(QStringLiteral("Code"));
    loadHeader();
    // Reads FCalc from the routes list, so it needs m_route to be set already.
    showCalculated(routeCalculated(), phrase::RouteNoCalculate);
    m_points.close();
    m_points.setQuery(routes::RoutePointsSql(m_route));
    try {
        m_points.open();
    } catch (const db::SqlError&) {
        // The hourglass ends before the message box opens, since the box waits for the user.
        wait.restore();
        ShowError(this, Tr(phrase::ErrorQueryOpen) + kPoints);
        return;
    }
    m_points.first();
    ui->PName->setFocus();
    {
        // Matches the box to the splitter without running CBMapClick.
        const QSignalBlocker quiet(ui->CBMap);
        ui->CBMap->setChecked(mapShown());
    }
    // The database's points come after the window is on screen.
    m_mapDatabaseRead = false;
    // A zero timer fires once control is back in the event loop. With the flag cleared just above,
    // each successful opening reads the airports and beacons afresh.
    QTimer::singleShot(0, this, [this] { GuardedSlot(this, [&] { loadMapDatabase(); }); });
}

void TF_Points::loadHeader()
{
    // Without a row each field is an invalid value, which shows as empty text and a Null flight
    // level.
    const int row = routeRow();
    const auto field = [&](const char* name) {
        return row < 0 ? QVariant() : m_routes.valueAt(row, QLatin1String(name));
    };
    // The m_loaded values are what headerEdited compares with, so they must be set together with
    // the fields.
    m_loadedName = field("Name").toString();
    m_loadedApV = field("AP_V").toString();
    ui->PName->setText(m_loadedName);
    ui->PAP_V->setText(m_loadedApV);
    ui->PAP_P->setText(field("AP_P").toString());
    const QVariant fl = field("FL");
    // Null and 0 both appear as 0 in the edit; m_loadedFL keeps them apart.
    m_loadedFL = fl.isNull() ? std::nullopt : std::optional<qint64>(fl.toLongLong());
    ui->PFL->setValue(int(m_loadedFL.value_or(0)));
    showRouteValues();
}

// The values come from the routes list, so after a calculation the list has to be requeried before
// this is called.
void TF_Points::showRouteValues()
{
    const int row = routeRow();
    const QString format = QStringLiteral("0.#");
    ui->PS->setText(row < 0 ? QString() : FormatDisplayValue(m_routes.valueAt(row, QStringLiteral("S")), format));
    ui->PVilka->setText(row < 0 ? QString()
                                : FormatDisplayValue(m_routes.valueAt(row, QStringLiteral("Vilka")), format));
}

// QDialog also sends Escape and the title bar's close button to reject, so all of these ways out
// share one check and one save.
void TF_Points::BOKClick()
{
    reject();
}

void TF_Points::reject()
{
    // Only a showing window has a header to write back.
    if (isVisible()) {
        // Starts true, so that only a false answer from headerMayClose stops the close at this
        // point.
        bool close = true;
        GuardedSlot(this, [&] { close = headerMayClose(); });
        if (!close)
            return;
        GuardedSlot(this, [&] { FormClose(); });
    }
    // The points stay open until here because FormClose looks at them to see whether the route is
    // empty.
    m_points.close();
    QDialog::reject();
}

void TF_Points::FormClose()
{
    const QSqlDatabase c = db::Connection();
    bool deleted = false;
    // An open query is required: a list that failed to load also has no rows, and must not lead to
    // an offer to delete the route.
    if (m_route != 0 && m_points.isOpen() && m_points.isEmpty()) {
        const QString question = Tr(phrase::InRouteNoNorOnePoint) + kMessageBreak + Tr(phrase::DeleteRoute)
                                 + QStringLiteral("?");
        if (AskQuestion(this, question)) {
            WaitCursor wait;
            try {
                // Points go first and the route row second; `deleted` is set only after both have
                // succeeded.
                routes::DeleteRoutePoints(c, m_route);
                try {
                    routes::DeleteRouteRow(c, m_route);
                    deleted = true;
                } catch (const db::SqlError&) {
                    wait.restore();
                    ShowError(mainWindow(), Tr(phrase::ErrorRemoving) + QStringLiteral(" [Route]"));
                }
            } catch (const db::SqlError&) {
                // The route keeps its row, so that no points are left without a route.
                wait.restore();
                ShowError(mainWindow(), Tr(phrase::ErrorRemoving) + QStringLiteral(" [Point]"));
            }
        }
    }
    // A deleted route has no row left to write. If the user declines the deletion, or it fails,
    // the header is still saved.
    if (m_route != 0 && !deleted) {
        try {
            saveHeader();
        } catch (const db::SqlError& e) {
            ShowError(mainWindow(), db::WithCause(Tr(phrase::ErrorSavingRecord) + QStringLiteral(" [Routes]"), e));
        }
    }
    // Comes last, so that the main window's list shows the saved header or no longer shows the
    // deleted route.
    requeryRoutes();
}

bool TF_Points::headerEdited() const
{
    // Compares what saveHeader would write with what was loaded, so the name is converted first
    // and an untouched Null level is no edit. The destination is neither compared nor written.
    return nav::ApostrophesToBackquotes(ui->PName->text()) != m_loadedName || ui->PAP_V->text() != m_loadedApV
           || EditedFlightLevel(ui->PFL->value(), m_loadedFL) != m_loadedFL;
}

std::pair<QString, QWidget*> TF_Points::headerProblem() const
{
    // An unchanged header passes whatever it holds, so a route already stored without a name can
    // still be opened and closed.
    if (!headerEdited())
        return {};
    // A route is listed and printed by its name, and flies at a level above 0.
    if (ui->PName->text().trimmed().isEmpty())
        return {Tr(phrase::FieldNotFilled) + QStringLiteral(" [") + ui->LName->text() + u']', ui->PName};
    // An untouched Null is accepted, while a level changed from 3000 to 0 is reported as out of
    // range.
    const std::optional<qint64> level = EditedFlightLevel(ui->PFL->value(), m_loadedFL);
    if (level && *level <= 0)
        return {OutOfRangeText(ui->LFL->text(), FlightLevelEdit::kStep, FlightLevelEdit::kMaximum), ui->PFL};
    return {};
}

bool TF_Points::headerMayClose()
{
    const auto [problem, field] = headerProblem();
    if (problem.isEmpty())
        return true;
    if (AskQuestion(this, problem + u'\n' + Tr(phrase::CloseWithoutSaving))) {
        // Yes discards the edits by loading the stored values back into the fields. This is needed
        // because FormClose writes whatever the fields hold.
        loadHeader();
        return true;
    }
    // `field` is set whenever there is a problem text, so it can be used here without a test.
    field->setFocus();
    return false;
}

void TF_Points::saveHeader()
{
    const QString name = nav::ApostrophesToBackquotes(ui->PName->text());
    const std::optional<qint64> level = EditedFlightLevel(ui->PFL->value(), m_loadedFL);
    routes::SaveRouteHeader(db::Connection(), m_route, name, ui->PAP_V->text(), level);
    // Updated only after the write has succeeded. If it throws, the header still counts as edited
    // and a later save tries again.
    m_loadedName = name;
    m_loadedApV = ui->PAP_V->text();
    m_loadedFL = level;
}

bool TF_Points::eventFilter(QObject* watched, QEvent* event)
{
    // Enter moves on to the flight level and is consumed here; passed on, it could press the
    // dialog's default button and close the window.
    if (IsEnterKeyPress(event) && (watched == ui->PName || watched == ui->PAP_V || watched == ui->PAP_P)) {
        FocusByEnter(ui->PFL);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---- The routes list --------------------------------------------------------------

int TF_Points::routeRow() const
{
    // -1 means that there is no route or that the list holds no row for it; callers test for it
    // before reading fields.
    if (m_route == 0 || !m_routes.isOpen())
        return -1;
    // The current row is normally the edited route, which saves the search. The scan below covers
    // a list standing on another row.
    if (!m_routes.isEmpty() && m_routes.integer(QStringLiteral("Code")) == m_route)
        return m_routes.currentRow();
    for (int row = 0; row < m_routes.rowCount(); ++row) {
        if (m_routes.valueAt(row, QStringLiteral("Code")).toLongLong() == m_route)
            return row;
    }
    return -1;
}

bool TF_Points::routeCalculated() const
{
    // This reads the list's copy and not the database, so code that changes FCalc must also
    // requery the list or set its value. Null counts as not calculated.
    const int row = routeRow();
    return row >= 0 && m_routes.valueAt(row, QStringLiteral("FCalc")).toLongLong() != 0;
}

void TF_Points::requeryRoutes()
{
    try {
        m_routes.requery();
        // The requery may lose the current row, so the route is found again by its key.
        if (m_route != 0)
            m_routes.locateKey(m_route);
    } catch (const db::SqlError&) {
        ShowError(mainWindow(), Tr(phrase::ErrorQueryOpen) + QStringLiteral(" [Routes]"));
    }
}

void TF_Points::MarkRouteNotCalculated()
{
    // The meter changes first, whether or not the database can be updated.
    showCalculated(false, phrase::RouteNoCalculate_Meter);
    if (m_route == 0 || !nav::SetRouteNotCalculated(m_route, mainWindow()))
        return;
    const int row = routeRow();
    // Patches the list's own copy, so that routeCalculated refuses printing and exports at once
    // without a requery.
    if (row >= 0)
        m_routes.setValue(row, QStringLiteral("FCalc"), false);
}

// `notCalculatedText` matters only when `calculated` is false; with true it is ignored.
void TF_Points::showCalculated(bool calculated, const Phrase& notCalculatedText)
{
    ProgressMeter& m = *ui->Meter;
    if (calculated) {
        m.setBackgroundColor(palette().color(QPalette::Button));
        m.setTextColor(kCalculatedText);
        m.setText(Tr(phrase::RouteCalculate));
    } else {
        m.setBackgroundColor(kNotCalculatedBackground);
        m.setTextColor(kNotCalculatedText);
        m.setText(Tr(notCalculatedText));
    }
    m.setPosition(0);
}

// ---- The point list ----------------------------------------------------------------

void TF_Points::reloadPoints(int recNo)
{
    try {
        m_points.close();
        m_points.open();
    } catch (const db::SqlError&) {
        ShowError(this, Tr(phrase::ErrorQueryOpen) + kPoints);
        return;
    }
    // std::clamp needs its lower bound not to exceed the upper one, hence the test for an empty
    // list. Asking for record 5 of 4 selects record 4.
    if (!m_points.isEmpty())
        m_points.setRecNo(std::clamp(recNo, 1, m_points.rowCount()));
}

void TF_Points::updateButtons()
{
    const int n = m_points.rowCount();
    const int r = m_points.recNo();
    // With three points, row 1 allows insert and beacon choice, row 2 also replace and delete, and
    // row 3 none of these. A single point is both first and last, so `!last` turns off insert as
    // well.
    const bool first = n > 0 && r == 1;
    const bool inner = r > 1 && r < n;
    const bool last = n > 0 && r == n;
    // An empty route may get its first point.
    ui->BNewP->setEnabled(n == 0 || ((first || inner) && !last));
    // Only points between the two ends may be replaced or deleted, which keeps the route's
    // departure and destination in place.
    ui->BEditP->setEnabled(inner);
    ui->BDelP->setEnabled(inner);
    ui->BSelectM->setEnabled((first || inner) && !last);
    // The row count is tested first, so the beacon field is not asked for when there is no row.
    ui->BDelM->setEnabled(n > 0 && !m_points.isNull(QStringLiteral("RSBN")));
    const auto actions = m_menu->actions();
    actions.at(0)->setEnabled(n > 0);
    actions.at(1)->setEnabled(n > 0 && m_points.text(QStringLiteral("Type")) == QLatin1String("Airport"));
}

// ---- Point commands ----------------------------------------------------------------

std::optional<TF_PPMSel::Neighbour> TF_Points::neighbourOf(int row) const
{
    // Rows outside the list give no neighbour, so callers may pass the current row of an empty
    // list or the row after the last one.
    if (row < 0 || row >= m_points.rowCount())
        return std::nullopt;
    return TF_PPMSel::Neighbour{m_points.valueAt(row, QStringLiteral("LAT")).toString(),
                                m_points.valueAt(row, QStringLiteral("LON")).toString()};
}

void TF_Points::BNewPClick()
{
    GuardedSlot(this, [&] {
        // On an empty route n is 0, so the first point gets number 1. With row 2 of 4 current,
        // points 3 and 4 become 4 and 5 and the new point takes 3.
        const qint64 n = m_points.isEmpty() ? 0 : m_points.integer(QStringLiteral("Number"));
        m_picker.setMode(TF_PPMSel::Mode::Insert);
        // The new point follows the current one: distances from there.
        m_picker.setNeighbour(neighbourOf(m_points.currentRow()));
        m_picker.exec();
        const qint64 punkt = m_picker.resultCode();
        // The picker's code 0 means that nothing was chosen.
        if (punkt == 0)
            return;
        WaitCursor wait;
        const QSqlDatabase c = db::Connection();
        try {
            // The shift comes before the insert; the other way round, the new point n + 1 would be
            // shifted too.
            routes::ShiftRoutePoints(c, m_route, n, +1);
        } catch (const db::SqlError&) {
            ShowError(this, Tr(phrase::ErrorQueryOpen) + kPoints);
        }
        try {
            routes::InsertRoutePoint(c, m_route, n + 1, punkt);
        } catch (const db::SqlError& e) {
            ShowError(this, db::WithCause(Tr(phrase::ErrorSavingRecord) + kPoints, e));
        }
        // Numbers run from 1 without gaps, so the new point's number is also its record number.
        reloadPoints(int(n + 1));
        MarkRouteNotCalculated();
    });
}

void TF_Points::BEditPClick()
{
    if (m_points.isEmpty())
        return;
    GuardedSlot(this, [&] {
        const qint64 old = m_points.integer(QStringLiteral("Punkt"));
        m_picker.setMode(TF_PPMSel::Mode::Replace, old);
        // Distances from the point before, or after the first point.
        const int row = m_points.currentRow();
        m_picker.setNeighbour(neighbourOf(row > 0 ? row - 1 : row + 1));
        m_picker.exec();
        const qint64 punkt = m_picker.resultCode();
        // The same point again: the row keeps its leg values and the route its state.
        if (punkt == 0 || punkt == old)
            return;
        WaitCursor wait;
        // Taken before the reload, which closes the list and with it the current row.
        const int recNo = m_points.recNo();
        try {
            routes::ReplaceRoutePoint(db::Connection(), m_points.integer(QStringLiteral("Code")), punkt);
        } catch (const db::SqlError& e) {
            ShowError(this, db::WithCause(Tr(phrase::ErrorSavingRecord) + kPoints, e));
        }
        reloadPoints(recNo);
        MarkRouteNotCalculated();
    });
}

void TF_Points::BDelPClick()
{
    if (m_points.isEmpty())
        return;
    GuardedSlot(this, [&] {
        // Read while the row still exists; the question and the shift both need it.
        const qint64 number = m_points.integer(QStringLiteral("Number"));
        const QString question = Tr(phrase::DeletePoint) + u' ' + QString::number(number) + QStringLiteral(" - ")
                                 + m_points.text(QStringLiteral("ID")) + u'?';
        if (!AskQuestion(this, question))
            return;
        WaitCursor wait;
        const int recNo = m_points.recNo();
        const QSqlDatabase c = db::Connection();
        try {
            routes::DeleteRoutePoint(c, m_points.integer(QStringLiteral("Code")));
        } catch (const db::SqlError&) {
            ShowError(this, Tr(phrase::ErrorQueryOpen) + kPoints);
        }
        try {
            // Closes the gap: after point 3 of 5 is deleted, points 4 and 5 become 3 and 4.
            routes::ShiftRoutePoints(c, m_route, number, -1);
        } catch (const db::SqlError&) {
            ShowError(this, Tr(phrase::ErrorQueryOpen) + kPoints);
        }
        reloadPoints(1);
        const int count = m_points.rowCount();
        // The cursor stays at the same position, now the following point. Deleting point 3 of 5
        // leaves 4 rows and selects record 3, formerly point 4.
        if (recNo < count && count > 1)
            m_points.setRecNo(recNo);
        else
            m_points.last();
        MarkRouteNotCalculated();
    });
}

void TF_Points::BSelectMClick()
{
    // Without a beacon picker the command does nothing.
    if (!m_beaconPicker || m_points.isEmpty())
        return;
    GuardedSlot(this, [&] {
        const QVariant old = m_points.value(QStringLiteral("RSBN"));
        const qint64 chosen =
            SelectBeaconInRange(this, *m_beaconPicker, m_points.text(QStringLiteral("LAT")),
                                m_points.text(QStringLiteral("LON")), old.toLongLong(),
                                phrase::RSBNIsNotFoundWithinRange);
        // 0 means no beacon was chosen, so the row is not written.
        if (chosen == 0)
            return;
        // A point without a beacon gets a new one whatever is chosen.
        const bool changed = old.isNull() || old.toLongLong() != chosen;
        WaitCursor wait;
        const int recNo = m_points.recNo();
        try {
            routes::SetRoutePointBeacon(db::Connection(), m_points.integer(QStringLiteral("Code")), chosen);
        } catch (const db::SqlError&) {
            ShowError(this, Tr(phrase::ErrorQueryOpen) + kPoints);
        }
        reloadPoints(recNo);
        // Choosing the same beacon again reloads the row but leaves the route calculated.
        if (changed)
            MarkRouteNotCalculated();
    });
}

void TF_Points::BDelMClick()
{
    if (!m_points.isOpen() || m_points.isEmpty())
        return;
    GuardedSlot(this, [&] {
        if (!AskQuestion(this, Tr(language::DeleteCorr) + u'?'))
            return;
        WaitCursor wait;
        const int recNo = m_points.recNo();
        try {
            // nullopt writes NULL, after which updateButtons turns this command off for the row.
            routes::SetRoutePointBeacon(db::Connection(), m_points.integer(QStringLiteral("Code")), std::nullopt);
        } catch (const db::SqlError&) {
            ShowError(this, Tr(phrase::ErrorQueryOpen) + kPoints);
        }
        reloadPoints(recNo);
        MarkRouteNotCalculated();
    });
}

// ---- Calculation -------------------------------------------------------------------

void TF_Points::BCalcClick()
{
    // A leg needs two points, so shorter routes are refused before the meter is touched.
    if (m_points.rowCount() < 2) {
        ShowError(this, Tr(phrase::RouteMustContainNotLessTwoPoints_Editor));
        return;
    }
    GuardedSlot(this, [&] {
        WaitCursor wait;
        const int recNo = m_points.recNo();
        ProgressMeter& m = *ui->Meter;
        m.setPosition(0);
        m.setTextColor(kWorkingText);
        m.setText(Tr(phrase::CalculationOfTheRoute));
        // repaint draws at once, whereas an update would wait for the event loop, which does not
        // run during the calculation.
        m.repaint();

        // The calculation runs inside this handler: the meter repaints itself at every step.
        nav::RouteCalculationContext context;
        context.owner = this;
        context.errorOwner = mainWindow();
        context.setMaximum = [&m](int maximum) {
            m.setMaximum(maximum);
            m.repaint();
        };
        context.setPosition = [&m](int position) {
            m.setPosition(position);
            m.repaint();
        };
        bool calculated = false;
        try {
            calculated = nav::CalculateRoute(m_route, context);
        } catch (...) {
            // Without this the meter would go on saying that the calculation is running. The
            // exception is then passed on to GuardedSlot.
            showCalculated(false, phrase::RouteNoCalculate_Meter);
            throw;
        }
        if (!calculated) {
            showCalculated(false, phrase::RouteNoCalculate_Meter);
            return;
        }
        // Brings the newly written leg values into the grid, and through the reload signal into
        // the map.
        reloadPoints(recNo);
        // The calculation wrote the route's distance, fork and flag: show them here and in the main window.
        requeryRoutes();
        showRouteValues();
        // Lets pending events, repaints among them, run before the meter announces the result.
        QCoreApplication::processEvents();
        showCalculated(true, phrase::RouteNoCalculate_Meter);
    });
}

// ---- Properties, print and exports --------------------------------------------------

void TF_Points::setPointEditor(PointsList& points, std::function<void()> editCurrentPoint)
{
    // A pointer is captured, so `points` must outlive this window or be replaced by another call.
    PointsList* list = &points;
    // False, also when no editing function was given, tells C1Click that there is nothing to
    // reload.
    m_pointProperties = [list, show = std::move(editCurrentPoint)](qint64 punkt) {
        return show && ShowOnPoint(*list, punkt, show);
    };
}

void TF_Points::setAirportWindow(PointsList& points, QDialog& window)
{
    // QPointer becomes null when the dialog is destroyed, so the command then does nothing instead
    // of using a dead window.
    QPointer<QDialog> w(&window);
    PointsList* list = &points;
    m_airportProperties = [list, w](qint64 punkt) {
        return w && ShowOnPoint(*list, punkt, [w] { w->exec(); });
    };
}

void TF_Points::C1Click()
{
    if (!m_points.isOpen() || m_points.isEmpty() || !m_pointProperties)
        return;
    GuardedSlot(this, [&] {
        const int recNo = m_points.recNo();
        if (!m_pointProperties(m_points.integer(QStringLiteral("Punkt"))))
            return;
        WaitCursor wait;
        // The point editor may have made the route not calculated.
        requeryRoutes();
        // Must follow requeryRoutes, because routeCalculated reads the list.
        if (!routeCalculated())
            showCalculated(false, phrase::RouteNoCalculate_Meter);
        reloadPoints(recNo);
    });
}

void TF_Points::C2Click()
{
    if (!m_points.isOpen() || m_points.isEmpty() || !m_airportProperties)
        return;
    if (m_points.text(QStringLiteral("Type")) != QLatin1String("Airport"))
        return;
    GuardedSlot(this, [&] {
        // The route point's own key is kept, not the airport's, because one airport can stand in a
        // route more than once.
        const qint64 code = m_points.integer(QStringLiteral("Code"));
        if (!m_airportProperties(m_points.integer(QStringLiteral("Punkt"))))
            return;
        WaitCursor wait;
        // The airport's name or beacon may have changed; the route itself has not.
        reloadPoints(m_points.recNo());
        // Returning by key finds the same route point whatever its position is after the reload.
        m_points.locateKey(code);
    });
}

void TF_Points::BPrintClick()
{
    if (m_points.isEmpty())
        return;
    if (!routeCalculated()) {
        ShowError(this, Tr(phrase::RouteNoCalculate));
        return;
    }
    GuardedSlot(this, [&] {
        // Declared outside the block, so the report outlives the hourglass and the preview opens
        // with a normal cursor.
        std::optional<report::PreparedReport> prepared;
        {
            WaitCursor wait;
            // The route row is written only when the header holds edits the
            // file has not: the flight log shows what is typed, nothing else changes.
            if (headerEdited()) {
                if (const auto [problem, field] = headerProblem(); !problem.isEmpty()) {
                    wait.restore();
                    ShowError(this, problem);
                    field->setFocus();
                    return;
                }
                try {
                    // The flight log is prepared from the database, so typed edits must be stored
                    // before PrepareFlightLog runs.
                    saveHeader();
                } catch (const db::SqlError&) {
                    wait.restore();
                    ShowError(this, Tr(phrase::ErrorQueryOpen) + QStringLiteral(" [QP]"));
                    return;
                }
            }
            report::FlightLogPrinting printing =
                report::PrepareFlightLog(db::Connection(), m_route, report::FlightLogTemplatePath());
            if (!printing.report) {
                wait.restore();
                ShowError(this, printing.message + kMessageBreak + printing.reason);
                return;
            }
            prepared = std::move(printing.report);
        }
        TF_Preview preview(std::move(*prepared), this);
        // These characters cannot stand in Windows file names; "A/B" is suggested as "A_B".
        static const QRegularExpression unsafe(QStringLiteral("[\\\\/:*?\"<>|]"));
        // QString::replace changes the string in place, so it works on a copy. Edits were saved
        // above, so m_loadedName matches the printed header.
        preview.setSuggestedFileName(QString(m_loadedName).replace(unsafe, QStringLiteral("_")).trimmed());
        preview.exec();
    });
}

// An empty route is refused silently, an uncalculated one with a message. True also means that
// routeRow found the route, so callers may use its row without checking.
bool TF_Points::exportAllowed()
{
    if (m_points.isEmpty())
        return false;
    if (!routeCalculated()) {
        ShowError(this, Tr(phrase::RouteNoCalculate));
        return false;
    }
    return true;
}

void TF_Points::BToPLNClick()
{
    if (!exportAllowed())
        return;
    const int row = routeRow();
    // The airport IDs come from the routes list, so a departure typed but not yet saved does not
    // appear in the proposed file name.
    const auto text = [&](const char* field) { return m_routes.valueAt(row, QLatin1String(field)).toString(); };
    ExportFlightPlanCommand(this, m_route, text("AP_V"), text("AP_P"), m_saveChooser);
}

void TF_Points::BToXMLClick()
{
    if (!exportAllowed())
        return;
    const int row = routeRow();
    const auto text = [&](const char* field) { return m_routes.valueAt(row, QLatin1String(field)).toString(); };
    // Differs from BToPLNClick only in the format, which selects the proposed name, the dialog's
    // filter and the writer.
    ExportFlightPlanCommand(this, m_route, text("AP_V"), text("AP_P"), m_saveChooser, PlanFileFormat::Xml);
}

void TF_Points::BToQ40Click()
{
    if (!exportAllowed())
        return;
    ExportQ40Command(this, m_route);
}

void TF_Points::BToPShClick()
{
    // The export dialog is optional; without one the command ends here.
    if (!exportAllowed() || !m_exportDialog)
        return;
    m_exportDialog->exec();
}

}  // namespace arvel
