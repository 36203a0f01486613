/*
 * A modal list of points that keeps the user's choice until the caller reads it. Showing the
 * dialog clears the result, opens the query, puts namesakes in order of distance and picks the
 * current row; hiding it closes the query again. OK, Enter and a double click end in BOKClick,
 * which copies what the mode asks for, while Cancel ends in reject, which clears it. Mode and
 * neighbour have to be set before the dialog is shown, because openList reads them at that moment.
 */
#include "app/widgets/tf_ppmsel.h"

#include "ui_tf_ppmsel.h"

#include "app/guards.h"
#include "app/language.h"
#include "app/widgets/enterkey.h"
#include "db/sql.h"
#include "foundation/messages.h"
#include "foundation/phrasebook.h"
#include "foundation/settings.h"
#include "app/widgets/pointsdata.h"
#include "app/widgets/uppercaseedit.h"
#include "foundation/displayformat.h"
#include "nav/coords.h"
#include "nav/sphere.h"

#include <limits>


namespace arvel {

namespace {

// Sorting by ID puts namesakes side by side, which the reordering by distance in openList builds
// on; Code settles the order within one ID.
const QString kListSql = QStringLiteral("SELECT Code, ID, Name, Type, LAT, LON FROM Punkts ORDER BY ID, Code");

// Positions in PickerColumns, counted from 0. They have to move along when a column is added or
// removed before them, as does the 2 used for the type below.
constexpr int kDistanceColumn = 5;
constexpr int kTrackColumn = 6;

std::vector<GridColumn> PickerColumns()
{
    const auto centre = Qt::AlignHCenter;
    return {
        {QStringLiteral("ID"), 70, centre, {}, QStringLiteral("ID")},
        {QStringLiteral("Name"), 250, Qt::AlignLeft, {}, QStringLiteral("Name")},
        {QStringLiteral("Type"), 78, centre, {}, QStringLiteral("Type")},
        {QStringLiteral("LAT"), 74, centre, {}, QStringLiteral("Latitude")},
        {QStringLiteral("LON"), 80, centre, {}, QStringLiteral("Longitude")},
        {{}, 70, Qt::AlignRight, {}, QStringLiteral("Distance, km")},
        {{}, 50, centre, {}, QStringLiteral("True track")},
    };
}

// One unreadable coordinate makes the whole position unreadable. The exception stops here because
// legTo runs while cells are filled and rows are sorted, where a single bad row must not end the
// work.
std::optional<nav::Position> StoredPosition(const QString& lat, const QString& lon)
{
    try {
        return nav::Position{nav::StoredCoordToRadians(lat), nav::StoredCoordToRadians(lon)};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

QColor PointTypeColor(const QString& type)
{
    if (type == QLatin1String("Intersection"))
        return {0, 128, 0};
    if (type == QLatin1String("Airport"))
        return {255, 0, 255};
    if (type == QLatin1String("VOR"))
        return {0, 0, 255};
    if (type == QLatin1String("NDB"))
        return {255, 0, 0};
    return {};
}

TF_PPMSel::TF_PPMSel(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TF_PPMSel>())
{
    ui->setupUi(this);
    // Fixed border and no title-bar buttons: the picker closes through OK or Cancel.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(size());

    m_qp.setQuery(kListSql);
    ui->GM->setRowSet(&m_qp, PickerColumns());
    // These two columns have no field behind them: their text is worked out from the row and the
    // neighbour set at the time, and stays empty when there is no leg.
    ui->GM->setColumnText(kDistanceColumn, [this](int row) {
        const auto leg = legTo(row);
        return leg ? FormatDisplayValue(leg->km, QStringLiteral("0")) : QString();
    });
    ui->GM->setColumnText(kTrackColumn, [this](int row) {
        const auto leg = legTo(row);
        return leg ? FormatDisplayValue(leg->track, QStringLiteral("0")) : QString();
    });
    ui->GM->fitColumnTo(2, kIntersection);
    ui->GM->setCellStyler([this](const CellContext& c) {
        CellStyle style;
        // The current row keeps the highlight's text colour: a blue VOR on the
        // blue highlight could not be read.
        if (c.column == 2 && !c.selected)
            style.foreground = PointTypeColor(m_qp.valueAt(c.row, QStringLiteral("Type")).toString());
        return style;
    });
    // The window has a fixed size: the name gives way, so that the type stays
    // in sight whatever the font and the language.
    ui->GM->setElasticColumn(1);
    ui->GM->installEventFilter(this);
    ui->DBNavigator1->bind(&m_qp);

    ui->PID->bind(&m_qp, QStringLiteral("ID"));
    ui->PName->bind(&m_qp, QStringLiteral("Name"));
    // The typed texts stay while the focus moves between the fields and the grid; showEvent
    // empties them for the next use instead.
    ui->PID->setClearOnLeave(false);
    ui->PName->setClearOnLeave(false);
    ForceUpperCase(ui->PID);

    connect(ui->BOK, &QPushButton::clicked, this, &TF_PPMSel::BOKClick);
    connect(ui->BCancel, &QPushButton::clicked, this, &TF_PPMSel::BCancelClick);
    connect(ui->PID, &IncrementalSearchEdit::enterPressed, this, &TF_PPMSel::BOKClick);
    connect(ui->PName, &IncrementalSearchEdit::enterPressed, this, &TF_PPMSel::BOKClick);
    connect(ui->GM, &DataGrid::rowDoubleClicked, this, &TF_PPMSel::BOKClick);

    RegisterLanguageWindow(QStringLiteral("TF_PPMSel"), this,
                           [this](const QString& file) { ApplyLanguage(file); });
    ApplyLanguage(CurrentSettings().Language);
}

TF_PPMSel::~TF_PPMSel()
{
    SilenceChildren(this);
}

void TF_PPMSel::ApplyLanguage(const QString& languageFile)
{
    ApplyWindowCaptions(this, "TF_PPMSel", languageFile);
}

void TF_PPMSel::setMode(Mode mode, qint64 currentPunkt)
{
    m_mode = mode;
    m_currentPunkt = currentPunkt;
    // Distances from an earlier call must not turn up in the next one, so the neighbour has to be
    // given again after each setMode.
    m_neighbour.reset();
}

void TF_PPMSel::setNeighbour(std::optional<Neighbour> neighbour)
{
    m_neighbour = std::move(neighbour);
}

std::optional<TF_PPMSel::Leg> TF_PPMSel::legTo(int row) const
{
    if (!m_neighbour)
        return std::nullopt;
    const auto from = StoredPosition(m_neighbour->lat, m_neighbour->lon);
    const auto to = StoredPosition(m_qp.valueAt(row, QStringLiteral("LAT")).toString(),
                                   m_qp.valueAt(row, QStringLiteral("LON")).toString());
    if (!from || !to)
        return std::nullopt;
    // The order of the arguments matters for the track: to a point due north on the same meridian
    // it is 0 degrees, and with the two swapped it would be 180, though the distance would be the
    // same.
    return Leg{nav::GreatCircleDistance(*from, *to), nav::TrueCourse(*from, *to)};
}

void TF_PPMSel::openList()
{
    m_qp.close();
    try {
        m_qp.open();
    } catch (const db::SqlError&) {
        ShowError(this, Tr(phrase::ErrorQueryOpen) + QStringLiteral(" [PPMSel]"));
        // The list is left closed here; BOKClick checks isOpen, so OK then returns the cleared
        // result.
        return;
    }
    // Namesakes nearest first; a point whose position cannot be read last.
    if (m_neighbour) {
        // Three points of one ID at 900 km, at 40 km and with an unreadable position get the keys
        // 900, 40 and infinity, and so come as 40, 900, unreadable. Without a neighbour the order
        // of the query stands.
        m_qp.orderRunsBy(QStringLiteral("ID"), [this](int row) {
            const auto leg = legTo(row);
            return leg ? leg->km : std::numeric_limits<double>::infinity();
        });
    }
    // The row is chosen after the reordering, which changes what stands where.
    if (m_mode == Mode::Replace)
        m_qp.locate(QStringLiteral("Code"), m_currentPunkt);
    else
        m_qp.first();
}

void TF_PPMSel::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous event comes from the window system, for instance when a minimised window is
    // restored. The dialog is still in use then, and its result, list and typed texts must stay.
    if (event->spontaneous())
        return;
    m_result = {};
    openList();
    // Clearing from code sends no textEdited, so no search starts that could move the list off the
    // row openList has just chosen.
    ui->PID->clear();
    ui->PName->clear();
    ui->PID->setFocus();
}

void TF_PPMSel::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    if (!event->spontaneous())
        m_qp.close();
}

bool TF_PPMSel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->GM && IsEnterKeyPress(event)) {
        BOKClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TF_PPMSel::BOKClick()
{
    // The values are copied before accept(), because accept() hides the dialog and hideEvent
    // closes the row set. The dialog is accepted even when there was no row to take, so the caller
    // has to look at the result and not only at what exec() returns.
    GuardedSlot(this, [&] {
        if (m_qp.isOpen() && !m_qp.isEmpty()) {
            if (m_mode == Mode::Copy) {
                m_result.id = m_qp.text(QStringLiteral("ID"));
                m_result.lat = m_qp.text(QStringLiteral("LAT"));
                m_result.lon = m_qp.text(QStringLiteral("LON"));
            } else {
                m_result.code = m_qp.integer(QStringLiteral("Code"));
            }
        }
    });
    accept();
}

void TF_PPMSel::BCancelClick()
{
    reject();
}

void TF_PPMSel::reject()
{
    // BCancelClick comes through here, and so does QDialog's own handling of Esc, so the result
    // needs clearing in this one place only.
    m_result = {};
    QDialog::reject();
}

}  // namespace arvel
