/*
 * Creates a route between two airports, each picked from its own list over the same query. Every
 * list drives a grid and two search fields; both are opened when the dialog is shown and closed
 * when it is hidden, so each opening reads the airports afresh. OK inserts the route, then its two
 * ends, re-queries the main window's routes list and moves it to the new row, and finally asks for
 * the editor through viewEditRequested. If either insert fails with an SQL error, the dialog stays
 * open.
 */
#include "routes/tf_rcreate.h"

#include "ui_tf_rcreate.h"

#include "app/guards.h"
#include "app/language.h"
#include "db/database.h"
#include "db/sql.h"
#include "foundation/messages.h"
#include "foundation/phrasebook.h"
#include "foundation/settings.h"
#include "routes/routedata.h"
#include "app/widgets/uppercaseedit.h"

#include <QShowEvent>

namespace arvel {

namespace {

// Code as second sort key gives airports that share an ID a fixed order. The selected columns are
// the ones currentAirport reads, so the two must change together.
const QString kAirportsSql =
    QStringLiteral("SELECT Code, ID, Name, LAT, LON, H FROM Punkts WHERE Type = 'Airport' ORDER BY ID, Code");

std::vector<GridColumn> AirportColumns()
{
    return {
        {QStringLiteral("ID"), 80, Qt::AlignHCenter, {}, QStringLiteral("ID")},
        {QStringLiteral("Name"), 366, Qt::AlignLeft, {}, QStringLiteral("Name")},
    };
}

// Called once for each end of the route: the two row sets share the query but keep separate
// current rows, so departure and destination are chosen independently. The query is only set here;
// FormShow opens it.
void SetUpAirportList(db::RowSet& rows, DataGrid* grid, IncrementalSearchEdit* findID,
                      IncrementalSearchEdit* findName)
{
    rows.setQuery(kAirportsSql);
    grid->setRowSet(&rows, AirportColumns());
    // The name takes the width the identifier leaves.
    grid->setElasticColumn(1);
    findID->bind(&rows, QStringLiteral("ID"));
    findName->bind(&rows, QStringLiteral("Name"));
    ForceUpperCase(findID);
    // Enter in a search field moves the focus to its grid, where the arrow keys can continue from
    // the row found.
    for (IncrementalSearchEdit* find : {findID, findName})
        QObject::connect(find, &IncrementalSearchEdit::enterPressed, grid, [grid] { grid->setFocus(); });
}

}  // namespace

TF_RCreate::TF_RCreate(db::RowSet& routes, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TF_RCreate>()), m_routes(routes)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(size());

    SetUpAirportList(m_from, ui->GAPFrom, ui->PAPFromFind1, ui->PAPFromFind2);
    SetUpAirportList(m_to, ui->GAPTo, ui->PAPToFind1, ui->PAPToFind2);

    connect(ui->BOK, &QPushButton::clicked, this, &TF_RCreate::BOKClick);
    connect(ui->BCancel, &QPushButton::clicked, this, &TF_RCreate::BCancelClick);

    RegisterLanguageWindow(QStringLiteral("TF_RCreate"), this,
                           [this](const QString& file) { ApplyLanguage(file); });
    ApplyLanguage(CurrentSettings().Language);
}

TF_RCreate::~TF_RCreate()
{
    SilenceChildren(this);
}

void TF_RCreate::ApplyLanguage(const QString& languageFile)
{
    ApplyWindowCaptions(this, "TF_RCreate", languageFile);
}

void TF_RCreate::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, for example when a minimized window is
    // restored; reloading then would disturb a choice in progress.
    if (!event->spontaneous())
        FormShow();
}

void TF_RCreate::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // Minimizing also arrives as a spontaneous hide, and the lists stay open through it.
    if (!event->spontaneous()) {
        m_from.close();
        m_to.close();
    }
}

void TF_RCreate::FormShow()
{
    WaitCursor wait;
    m_from.close();
    m_to.close();
    try {
        m_from.open();
        m_to.open();
    } catch (const db::SqlError&) {
        // If the second list fails, the first is already open; closing it makes the isOpen test in
        // BOKClick refuse until the queued reject runs.
        m_from.close();
        wait.restore();
        ShowError(this, Tr(phrase::Error));
        // Queued: closing from inside the show would leave exec() waiting on a hidden dialog.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    ui->GAPFrom->setFocus();
}

// Reads the list's current row, so the list must be open and not empty; BOKClick checks both
// before calling.
routes::Airport TF_RCreate::currentAirport(const db::RowSet& list) const
{
    routes::Airport a;
    a.code = list.integer(QStringLiteral("Code"));
    a.id = list.text(QStringLiteral("ID"));
    a.name = list.text(QStringLiteral("Name"));
    a.lat = list.text(QStringLiteral("LAT"));
    a.lon = list.text(QStringLiteral("LON"));
    a.h = list.value(QStringLiteral("H"));
    return a;
}

void TF_RCreate::BOKClick()
{
    if (!m_from.isOpen() || !m_to.isOpen())
        return;
    // Without airports there is nothing to create; the user hears why and how to get some.
    if (m_from.isEmpty() || m_to.isEmpty()) {
        ShowError(this, Tr(phrase::NoAirportsForRoute));
        return;
    }
    // A return inside the lambda leaves only the lambda, so these two flags tell the code after it
    // how far the work got.
    bool created = false;
    bool found = false;
    GuardedSlot(this, [&] {
        WaitCursor wait;
        const routes::Airport departure = currentAirport(m_from);
        const routes::Airport destination = currentAirport(m_to);
        const QSqlDatabase c = db::Connection();

        qint64 code = 0;
        try {
            // The code returned here is the key for the steps below: the route ends refer to it
            // and locateKey searches for it.
            code = routes::InsertRoute(c, routes::NewRouteBetween(departure, destination));
        } catch (const db::SqlError& e) {
            wait.restore();
            ShowError(this, db::WithCause(Tr(phrase::ErrorSavingRecord) + QStringLiteral(" [Routes]"), e));
            return;
        }
        try {
            routes::InsertRouteEnds(c, code, departure.code, destination.code);
        } catch (const db::SqlError& e) {
            wait.restore();
            ShowError(this, db::WithCause(Tr(phrase::ErrorSavingRecord) + QStringLiteral(" [Points]"), e));
            return;
        }
        // Set before the re-query because both inserts have succeeded by now: if only the refresh
        // fails, the dialog still closes, but found stays false and no editor is requested.
        created = true;
        try {
            m_routes.requery();
            found = m_routes.locateKey(code);
        } catch (const db::SqlError&) {
            wait.restore();
            ShowError(this, Tr(phrase::ErrorQueryOpen) + QStringLiteral(" [Routes]"));
        }
    });
    if (!created)
        return;
    // The editor shows the current row of the routes list, so it is requested only once that list
    // stands on the new route; otherwise another route could open.
    if (found)
        Q_EMIT viewEditRequested();
    // The main window's View/Edit closes the dialog before it opens the editor.
    if (isVisible())
        accept();
}

void TF_RCreate::BCancelClick()
{
    reject();
}

}  // namespace arvel
