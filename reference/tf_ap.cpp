/*
 * Shows one airport's record in editable fields, with its runways in a grid and a map, and writes
 * changes back. On each opening, FormShow takes the airport code from the points list, fills the
 * fields and opens the runway list. The signals of that list drive runwaysChanged, which sets the
 * buttons and redraws the map. Runway and beacon changes go to the database at once, while the
 * typed fields wait until the window closes, when reject calls saveAirport. The stored values and
 * the texts first shown are kept side by side, so that saving can tell which fields the user
 * changed.
 */
#include "reference/tf_ap.h"

#include "ui_tf_ap.h"

#include "app/guards.h"
#include "app/language.h"
#include "app/widgets/datagrid.h"
#include "app/widgets/enterkey.h"
#include "app/widgets/mapview.h"
#include "db/database.h"
#include "db/sql.h"
#include "foundation/displayformat.h"
#include "foundation/messages.h"
#include "foundation/phrasebook.h"
#include "foundation/settings.h"
#include "geo/mapscene.h"
#include "nav/coords.h"
#include "nav/mocalc.h"
#include "nav/runwaycorrection.h"
#include "app/widgets/numberfield.h"
#include "app/widgets/pointsdata.h"
#include "reference/tf_gopunkts.h"
#include "reference/tf_vpp.h"
#include "app/widgets/tf_rsbnsel.h"

#include <QResizeEvent>
#include <QShowEvent>
#include <QHeaderView>
#include <QScrollBar>

namespace arvel {
namespace {

// The limit the feet field is set up with and the one quoted when a height is refused. saveAirport
// itself accepts values up to kMaxConvertedFeet.
constexpr double kMaxFeet = 32800;
// The metres field's limit converted: what the feet may hold after the user
// typed metres (10000 m are 32808 ft).
constexpr double kMaxConvertedFeet = 32808;
constexpr double kMaxMetres = 10000;
constexpr double kMaxTransition = 100000;
constexpr double kMaxATIS = 10000;

// Zero-based position of the last entry in Columns(). Adding, removing or moving a column means
// changing this too, or the mark lands in another column.
constexpr int kHandMarkColumn = 11;
constexpr int kHandMarkColumnWidth = 10;

// The last column names no field: its cells get their content from the cell styler set in the
// constructor.
std::vector<GridColumn> Columns()
{
    const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignVCenter;
    const QString tenths = QStringLiteral("#0.0");
    return {
        {QStringLiteral("Runway"), 48, centre, {}, QStringLiteral("Runway")},
        {QStringLiteral("DPRM"), 50, centre, QStringLiteral("0.0"), QStringLiteral("DPRM")},
        {QStringLiteral("BPRM"), 50, centre, QStringLiteral("0.0"), QStringLiteral("BPRM")},
        {QStringLiteral("ILSFreq"), 66, centre, QStringLiteral("0.00"), QStringLiteral("ILS freq.")},
        {QStringLiteral("TLat"), 70, centre, {}, QStringLiteral("Latitude")},
        {QStringLiteral("TLon"), 80, centre, {}, QStringLiteral("Longitude")},
        {QStringLiteral("TMS"), 38, centre, tenths, QStringLiteral("MD")},
        {QStringLiteral("TMCourse"), 50, centre, tenths, QStringLiteral("MC")},
        {QStringLiteral("IZPU_P"), 46, centre, tenths, QStringLiteral("IZPU")},
        {QStringLiteral("Sm_P"), 56, centre, tenths, QStringLiteral("Sm")},
        {QStringLiteral("Zm_P"), 56, centre, tenths, QStringLiteral("Zm")},
        {QString(), kHandMarkColumnWidth, centre, {}, QString()},
    };
}

// Whole feet of a field's value, halves to even.
qint64 WholeFeet(double feet)
{
    return qint64(nav::RoundHalfEven(feet));
}

// Lets whole-number fields share the text formatting of fractional ones; an absent value stays
// absent rather than becoming 0.
std::optional<double> Widened(const std::optional<qint64>& v)
{
    return v ? std::optional<double>(double(*v)) : std::nullopt;
}

}  // namespace

TF_AP::TF_AP(PointsList& points, RunwaysList& runways, TF_VPP& runwayEditor, TF_GOPunkts& moPoints,
             TF_RSBNSel& beaconPicker, QWidget* parent)
    : QDialog(parent),
      ui(std::make_unique<Ui::TF_AP>()),
      m_points(points),
      m_runways(runways),
      m_runwayEditor(runwayEditor),
      m_moPoints(moPoints),
      m_beaconPicker(beaconPicker)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFixedSize(size());

    SetupNumberField(ui->PHFt, -kMaxFeet, kMaxFeet, 0);
    SetupNumberField(ui->PHMt, -kMaxMetres, kMaxMetres, 1);
    SetupNumberField(ui->PFLPer, -kMaxTransition, kMaxTransition, 0);
    SetupNumberField(ui->PHPer, -kMaxTransition, kMaxTransition, 0);
    SetupNumberField(ui->PATIS, 0, kMaxATIS, 2);

    db::RowSet& rows = m_runways.rows();
    // Lowered before the columns are set: a header's default minimum can be wider than the narrow
    // mark column.
    ui->G1->horizontalHeader()->setMinimumSectionSize(kHandMarkColumnWidth);
    ui->G1->setRowSet(&rows, Columns());
    // An asterisk marks each runway whose TFHMS is not zero; a null reads as 0 and gets no mark.
    // The row set is captured by reference, which holds because the runway list outlives the
    // window.
    ui->G1->setCellStyler([&rows](const CellContext& c) {
        CellStyle style;
        if (c.column == kHandMarkColumn && rows.valueAt(c.row, QStringLiteral("TFHMS")).toLongLong() != 0)
            style.mark = QStringLiteral("*");
        return style;
    });
    // Both signals end in the same slot, so code that reads the runway list again need not update
    // the buttons or the map itself.
    connect(&rows, &db::RowSet::reloaded, this, &TF_AP::runwaysChanged);
    connect(&rows, &db::RowSet::currentRowChanged, this, &TF_AP::runwaysChanged);

    for (QWidget* w : {static_cast<QWidget*>(ui->PID), static_cast<QWidget*>(ui->PName),
                       static_cast<QWidget*>(ui->PHFt), static_cast<QWidget*>(ui->PHMt),
                       static_cast<QWidget*>(ui->PFLPer), static_cast<QWidget*>(ui->PHPer),
                       static_cast<QWidget*>(ui->PATIS)})
        w->installEventFilter(this);
    // textEdited fires for the user's typing and not for setText. This lets the two height fields
    // write into each other without an endless loop.
    connect(ui->PHFt, &QLineEdit::textEdited, this, &TF_AP::feetEdited);
    connect(ui->PHMt, &QLineEdit::textEdited, this, &TF_AP::metresEdited);

    connect(ui->Badd, &QPushButton::clicked, this, &TF_AP::BaddClick);
    connect(ui->Bedit, &QPushButton::clicked, this, &TF_AP::BeditClick);
    connect(ui->Bdel, &QPushButton::clicked, this, &TF_AP::BdelClick);
    connect(ui->BGOPoints, &QPushButton::clicked, this, &TF_AP::BGOPointsClick);
    connect(ui->BRSBNSel, &QPushButton::clicked, this, &TF_AP::BRSBNSelClick);
    connect(ui->BRSBNDel, &QPushButton::clicked, this, &TF_AP::BRSBNDelClick);
    connect(ui->BClose, &QPushButton::clicked, this, &TF_AP::BCloseClick);
    connect(ui->G1, &DataGrid::rowDoubleClicked, this, [this] { BeditClick(); });

    ui->Map->setSubject(MapPane::Subject::Airport);
    ApplyLanguage(CurrentSettings().Language);
    RegisterLanguageWindow(QStringLiteral("TF_AP"), this,
                           [this](const QString& languageFile) { ApplyLanguage(languageFile); });
}

TF_AP::~TF_AP()
{
    // Must run here, while ui still exists. The ui member is freed before QDialog deletes the
    // child widgets, so a signal or focus event from a child after that would reach handlers that
    // use a dead pointer.
    SilenceChildren(this);
}

void TF_AP::ApplyLanguage(const QString& languageFile)
{
    ApplyWindowCaptions(this, "TF_AP", languageFile);
    ui->Map->applyLanguage();
}

void TF_AP::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window. Loading again then would overwrite what the user has typed.
    if (!event->spontaneous())
        GuardedSlot(this, [&] { FormShow(); });
}

void TF_AP::FormShow()
{
    // The same window object is shown many times, so the flag from an earlier opening has to be
    // cleared, or saveAirport would skip this airport.
    m_lost = false;
    m_airport = m_points.currentCode();
    // Closing the list first keeps the previous airport's runways from showing. The explicit call
    // then sets the buttons for a closed list, which also covers the return below when there is no
    // airport.
    m_runways.close();
    runwaysChanged();
    if (m_airport == 0)
        return;
    WaitCursor wait;
    // The fields are filled before the runways are opened, so a failing runway query still leaves
    // the airport visible and editable.
    showAirport();
    try {
        m_runways.open(m_airport);
    } catch (const db::SqlError&) {
        wait.restore();
        ShowError(this, Tr(phrase::ErrorQueryOpen) + QStringLiteral(" [QAP]"));
        return;
    }
    // The one refresh that frames the airport; later ones leave the user's view alone. Focus then
    // goes to the feet field when there are no runways, because runwaysChanged has hidden the
    // grid.
    refreshMap(true);
    (m_runways.isEmpty() ? static_cast<QWidget*>(ui->PHFt) : ui->G1)->setFocus();
}

void TF_AP::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The fields keep their places; the map takes the window's width and
    // what is left below them, however wide the runway list made the window.
    const QRect at = ui->Map->geometry();
    const int margin = at.left();
    // The left margin is repeated on the right and at the bottom: with the map at x = 10 in a
    // window 700 wide, it becomes 680 wide. The floor of 100 guards against negative or tiny
    // sizes.
    ui->Map->setGeometry(margin, at.top(), std::max(100, width() - 2 * margin), std::max(100, height() - at.top() - margin));
}

void TF_AP::refreshMap(bool frame)
{
    // Stays empty when there is no airport or the read fails, and is handed to the view all the
    // same, so that an earlier airport does not remain drawn.
    std::optional<geo::MapAirport> airport;
    if (m_airport != 0) {
        try {
            airport = geo::ReadMapAirport(db::Connection(), m_airport);
        } catch (const db::SqlError&) {
            // The lists show the failure; the map stays empty.
        }
    }
    MapView& view = ui->Map->view();
    view.setAirport(std::move(airport));
    if (frame)
        view.fitAirport();
}

// The airport's fields as stored; the metres are derived from the feet.
void TF_AP::showAirport()
{
    const PointRecord a = m_points.current();
    ui->PID->setText(a.id);
    ui->PName->setText(a.name);
    // Kept unrounded, unlike the texts below. A stored height of 1234.5 ft is shown as 1234 ft and
    // 376.1 m, yet remains 1234.5 in the row if the user leaves it alone.
    m_stored = {a.h, a.flPer, a.hPer, a.atis};
    ui->PHFt->setText(a.h ? FormatNumber(double(WholeFeet(*a.h)), QStringLiteral("0")) : QString());
    ui->PHMt->setText(a.h ? FormatNumber(FeetToMetres(WholeFeet(*a.h)), QStringLiteral("0.0")) : QString());
    ui->PFLPer->setText(NumberFieldText(Widened(a.flPer), QStringLiteral("0")));
    ui->PHPer->setText(NumberFieldText(Widened(a.hPer), QStringLiteral("0")));
    ui->PATIS->setText(NumberFieldText(a.atis, QStringLiteral("0.00")));
    // Taken back from the widgets, so that saveAirport compares text with text. The metres need no
    // copy, because editing them rewrites the feet.
    m_shownFt = ui->PHFt->text();
    m_shownFLPer = ui->PFLPer->text();
    m_shownHPer = ui->PHPer->text();
    m_shownATIS = ui->PATIS->text();
    showBeacon();
}

// Separate from showAirport so that a beacon change can refresh these two widgets without
// discarding unsaved typing in the other fields.
void TF_AP::showBeacon()
{
    ui->RSBNName->setText(m_points.value(QStringLiteral("RSBNName")).toString());
    ui->BRSBNDel->setEnabled(!m_points.isEmpty() && !m_points.value(QStringLiteral("RSBN")).isNull());
}

void TF_AP::runwaysChanged()
{
    // FormShow also calls this with the list closed, when there is nothing new to draw.
    if (m_runways.isOpen())
        refreshMap(false);
    const int n = m_runways.rowCount();
    // Hiding the empty grid also steers the Enter key: eventFilter goes to Add when the grid is
    // not visible.
    ui->G1->setVisible(n > 0);
    ui->Bedit->setEnabled(n > 0);
    ui->Bdel->setEnabled(n > 0);
    ui->Badd->setEnabled(m_runways.isOpen() && n < nav::kMaxRunways);
}

// ---- Elevation in step --------------------------------------------------------------

void TF_AP::feetEdited()
{
    const std::optional<double> feet = TypedNumber(ui->PHFt->text());
    // The feet are rounded before converting, so the metres match the whole feet that saving would
    // store. Text that is no number empties the metres.
    ui->PHMt->setText(feet ? FormatNumber(FeetToMetres(WholeFeet(*feet)), QStringLiteral("0.0")) : QString());
}

void TF_AP::metresEdited()
{
    const std::optional<double> metres = TypedNumber(ui->PHMt->text());
    // Saving reads the feet field, so typed metres reach the database through this conversion.
    // Whole feet cost some precision: 300 m gives 984 ft, and leaving the feet field later turns
    // the metres into 299.9.
    ui->PHFt->setText(metres ? FormatNumber(double(MetresToFeet(*metres)), QStringLiteral("0")) : QString());
}

bool TF_AP::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving a height field brings the other one into step once more. The event is not consumed
    // and goes on to the normal handling.
    if (event->type() == QEvent::FocusOut) {
        if (watched == ui->PHFt)
            feetEdited();
        else if (watched == ui->PHMt)
            metresEdited();
    }
    if (!IsEnterKeyPress(event))
        return QDialog::eventFilter(watched, event);
    QWidget* next = nullptr;
    if (watched == ui->PID)
        next = ui->PName;
    else if (watched == ui->PName)
        next = ui->PHFt;
    else if (watched == ui->PHFt)
        next = ui->PHMt;
    else if (watched == ui->PHMt)
        next = ui->PFLPer;
    else if (watched == ui->PFLPer)
        next = ui->PHPer;
    else if (watched == ui->PHPer)
        next = ui->PATIS;
    else if (watched == ui->PATIS)
        next = ui->G1->isVisible() ? static_cast<QWidget*>(ui->G1) : ui->Badd;
    if (!next)
        return QDialog::eventFilter(watched, event);
    FocusByEnter(next);
    // Reporting the key as handled keeps Enter from reaching the dialog, where it could press the
    // default button.
    return true;
}

// ---- Runways ----------------------------------------------------------------------

void TF_AP::showRunwayEditor(const QString& caption)
{
    m_runwayEditor.setWindowTitle(caption);
    // Remembered before the editor runs, to return to this row if the user cancels.
    const qint64 before = m_runways.currentCode();
    const bool saved = m_runwayEditor.exec() == QDialog::Accepted;
    // Done on either outcome, since the callers have already started an append or an edit; the
    // list is then read again from the database.
    m_runways.cancel();
    WaitCursor wait;
    try {
        m_runways.requeryOn(saved ? m_runwayEditor.savedCode() : before);
    } catch (const db::SqlError&) {
        wait.restore();
        ShowError(this, Tr(phrase::ErrorQueryOpen) + QStringLiteral(" [QAP]"));
    }
}

void TF_AP::BaddClick()
{
    GuardedSlot(this, [&] {
        // Repeats the condition that enables the button, because this public slot can also be
        // called without it.
        if (!m_runways.isOpen() || m_runways.rowCount() >= nav::kMaxRunways)
            return;
        m_runways.append();
        showRunwayEditor(Tr(language::AddRunway));
    });
}

void TF_AP::BeditClick()
{
    GuardedSlot(this, [&] {
        if (m_runways.isEmpty() || !m_runways.edit())
            return;
        showRunwayEditor(Tr(language::EditRunway));
    });
}

void TF_AP::BdelClick()
{
    GuardedSlot(this, [&] {
        if (m_runways.isEmpty())
            return;
        if (!AskQuestion(this, Tr(phrase::DeleteRunway) + u'?'))
            return;
        WaitCursor wait;
        // Read before the deletion, while the list still stands on the runway the user confirmed.
        const qint64 code = m_runways.currentCode();
        const QSqlDatabase db = db::Connection();
        try {
            db::Transaction transaction(db);
            DeleteRunway(db, code);
            transaction.commit();
        } catch (const db::SqlError&) {
            wait.restore();
            ShowError(this, Tr(phrase::ErrorRemoving));
            return;
        }
        // A separate try, because the runway is already deleted by now: a failure here is reported
        // as a failed query and not as a failed removal. The code passed is 0, as the old row no
        // longer exists to return to.
        try {
            m_runways.requeryOn(0);
        } catch (const db::SqlError&) {
            wait.restore();
            ShowError(this, Tr(phrase::ErrorQueryOpen) + QStringLiteral(" [QAP]"));
        }
    });
}

void TF_AP::BGOPointsClick()
{
    // The map is read again however the MO window was closed, without framing, so the user's view
    // stays put.
    if (m_airport != 0) {
        m_moPoints.exec();
        refreshMap(false);
    }
}

// ---- The correction beacon -----------------------------------------------------------

void TF_AP::BRSBNSelClick()
{
    GuardedSlot(this, [&] {
        if (m_airport == 0)
            return;
        const PointRecord a = m_points.current();
        const qint64 chosen = SelectBeaconInRange(this, m_beaconPicker, a.lat, a.lon, a.rsbn.value_or(0),
                                                  phrase::VORDMERSBNIsNotFoundWithinRange);
        // A result of 0 means no beacon was chosen, and nothing is written.
        if (chosen != 0)
            changeBeacon(chosen);
    });
}

void TF_AP::BRSBNDelClick()
{
    GuardedSlot(this, [&] {
        if (m_airport == 0 || !AskQuestion(this, Tr(phrase::RemoveRSBN) + u'?'))
            return;
        changeBeacon(std::nullopt);
    });
}

void TF_AP::changeBeacon(std::optional<qint64> beacon)
{
    WaitCursor wait;
    const QSqlDatabase db = db::Connection();
    // Follows the step in progress, so that the error message names the table whose update failed.
    const char* table = "Punkts";
    try {
        db::Transaction transaction(db);
        SetAirportBeacon(db, m_airport, beacon);
        table = "QAP";
        // Receives the airport code and no beacon, so the beacon has to be set first. Both steps
        // share the transaction, and an exception before the commit undoes them together.
        nav::UpdateAirportRunwayCorrections(this, m_airport);
        transaction.commit();
    } catch (const db::SqlError& e) {
        wait.restore();
        ShowError(this, db::WithCause(Tr(phrase::ErrorSavingRecord) + QStringLiteral(" [") + QLatin1String(table) + u']', e));
        return;
    }

    // Stays false both when the query fails and when the airport is no longer in the list; the two
    // cases are handled alike.
    bool found = false;
    try {
        found = m_points.refreshOn(m_airport);
    } catch (const db::SqlError&) {
    }
    if (!found) {
        wait.restore();
        ShowError(this, Tr(phrase::ErrorQueryOpen) + QStringLiteral(" [Punkts]"));
        // Must be set before reject, which calls saveAirport: the flag makes that return at once
        // instead of writing to an airport that could not be found.
        m_lost = true;
        reject();
        return;
    }
    showBeacon();
    try {
        // Staying on the current runway keeps the selection while the recomputed corrections are
        // loaded.
        m_runways.requeryOn(m_runways.currentCode());
    } catch (const db::SqlError&) {
        wait.restore();
        ShowError(this, Tr(phrase::ErrorQueryOpen) + QStringLiteral(" [QAP]"));
    }
}

// ---- Closing ------------------------------------------------------------------------

void TF_AP::BCloseClick()
{
    // QDialog answers a close by calling reject, so this button saves along the same path as Esc
    // and the close box.
    close();
}

bool TF_AP::saveAirport()
{
    if (m_airport == 0 || m_lost)
        return true;
    // A field as it was shown keeps its stored value, so that opening and
    // closing the window never rounds what another part of the program wrote.
    AirportFields f = m_stored;
    struct Field
    {
        QLineEdit* edit;
        const QString& shown;
        double limit;
        QLabel* label;
    };
    // The order is fixed: values[] is filled by the same index and read by number further down, 0
    // for the feet up to 3 for ATIS.
    const Field fields[] = {
        {ui->PHFt, m_shownFt, kMaxConvertedFeet, ui->LHAP},
        {ui->PFLPer, m_shownFLPer, kMaxTransition, ui->LFLPer},
        {ui->PHPer, m_shownHPer, kMaxTransition, ui->LHPer},
        {ui->PATIS, m_shownATIS, kMaxATIS, ui->LATIS},
    };
    std::optional<double> values[4];
    for (int i = 0; i < 4; ++i) {
        const Field& field = fields[i];
        // ATIS cannot be negative; the other fields have limits symmetrical about zero.
        const double bottom = field.edit == ui->PATIS ? 0.0 : -field.limit;
        const NumberFieldValue v = ReadNumberField(field.edit, bottom, field.limit);
        if (!v.valid) {
            // The window is closing: the user may put the field right, or
            // close it leaving the airport as it was stored.
            const double shownLimit = field.edit == ui->PHFt ? kMaxFeet : field.limit;
            const QString name = field.edit == ui->PHFt ? field.label->text() + QStringLiteral(", ") + ui->Lft->text()
                                                        : field.label->text();
            const QString problem =
                InvalidNumberFieldText(field.edit, name, bottom == 0 ? 0 : -shownLimit, shownLimit);
            // Agreeing closes the window with nothing written, including valid changes in other
            // fields. Declining puts the focus on the first refused field and keeps the window
            // open.
            if (AskQuestion(this, problem + u'\n' + Tr(phrase::CloseWithoutSaving)))
                return true;
            FocusByEnter(field.edit);
            return false;
        }
        values[i] = v.value;
    }
    bool changed = false;
    for (const Field& field : fields)
        changed = changed || field.edit->text() != field.shown;
    // An unchanged row is not written: a row that cannot be written (locked,
    // read-only database) must not fail a close that changes nothing.
    if (!changed)
        return true;
    // Each field replaces its stored value only if its text differs from the one shown. An emptied
    // field is stored as null and not as 0.
    if (ui->PHFt->text() != m_shownFt)
        f.h = values[0] ? std::optional<double>(double(WholeFeet(*values[0]))) : std::nullopt;
    if (ui->PFLPer->text() != m_shownFLPer)
        f.flPer = values[1] ? std::optional<qint64>(qint64(*values[1])) : std::nullopt;
    if (ui->PHPer->text() != m_shownHPer)
        f.hPer = values[2] ? std::optional<qint64>(qint64(*values[2])) : std::nullopt;
    // Rounded to hundredths: 127.126 would become 12712.6, then 12713, then 127.13.
    if (ui->PATIS->text() != m_shownATIS)
        f.atis = values[3] ? std::optional<double>(nav::RoundHalfEven(*values[3] * 100.0) / 100.0) : std::nullopt;

    WaitCursor wait;
    try {
        UpdateAirportFields(db::Connection(), m_airport, f);
    } catch (const db::SqlError& e) {
        // Reported, and the window closes all the same: kept open, a row
        // that stays unwritable would leave no way out of it.
        wait.restore();
        ShowError(this, db::WithCause(Tr(phrase::ErrorSavingRecord) + QStringLiteral(" [QPunkts]"), e));
        return true;
    }
    // The row is already saved here, so a failed reread is reported but does not hold the window
    // open.
    try {
        m_points.refreshOn(m_airport);
    } catch (const db::SqlError&) {
        wait.restore();
        ShowError(this, Tr(phrase::ErrorQueryOpen) + QStringLiteral(" [Punkts]"));
    }
    return true;
}

void TF_AP::reject()
{
    // Starts as true, so that if saveAirport ends in an error inside the guard, the window can
    // still be closed.
    bool close = true;
    GuardedSlot(this, [&] { close = saveAirport(); });
    if (!close)
        return;
    // Reached once closing is certain; after a refused field the window stays open and still needs
    // its runway list.
    m_runways.close();
    QDialog::reject();
}

}  // namespace arvel
