/*
 * Lists the beacons from a query of its own and keeps that list apart from m_table, which is
 * opened only for the length of one edit or delete. openRecord() opens the table on the wanted
 * beacon, the editor or the delete question follows, and the table is closed again on each way
 * out. After a save or a deletion the list is queried anew and the current row is put back by key
 * or by position. The type and angle cells are drawn by the cell styler, not read from a grid
 * field.
 */
#include "reference/tf_rsbn.h"

#include "ui_tf_rsbn.h"

#include "app/guards.h"
#include "app/language.h"
#include "app/widgets/datagrid.h"
#include "app/widgets/enterkey.h"
#include "db/database.h"
#include "db/sql.h"
#include "foundation/messages.h"
#include "foundation/phrasebook.h"
#include "foundation/settings.h"
#include "nav/coords.h"
#include "reference/beaconsdata.h"
#include "app/widgets/uppercaseedit.h"

#include <QHeaderView>
#include <QStyle>

namespace arvel {
namespace {

const QColor kSelectedBackground(0, 0, 102);
const QColor kOddRow(255, 251, 240);
const QColor kEvenRow(255, 255, 255);
const QColor kVorDmeText(0, 0, 255);
const QColor kRsbnText(128, 128, 0);

// Positions in the list that Columns() returns; the styler draws into these two columns, so they
// must move with any change of the column order.
constexpr int kTypeColumn = 2;
constexpr int kAngleColumn = 3;
// Where the window draws its words in a cell, from the cell's top left corner.
constexpr QPoint kTypeOffset(8, 2);
constexpr QPoint kAngleOffset(4, 2);

const QString kRsbn = QStringLiteral(" [RSBN]");


// Type and Angle name no field, because their text depends on FVOR and is worked out per cell by
// the styler.
std::vector<GridColumn> Columns()
{
    const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignVCenter;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    return {
        {QStringLiteral("ID"), 65, centre, {}, QStringLiteral("ID")},
        {QStringLiteral("Name"), 212, left, {}, QStringLiteral("Name")},
        {QString(), 62, left, {}, QStringLiteral("Type")},
        {QString(), 48, left, {}, QStringLiteral("Angle")},
        {QStringLiteral("LAT"), 76, centre, {}, QStringLiteral("Latitude")},
        {QStringLiteral("LON"), 82, centre, {}, QStringLiteral("Longitude")},
        {QStringLiteral("Channel"), 44, centre, QStringLiteral("#00"), QStringLiteral("Channel")},
        {QStringLiteral("Freq"), 66, centre, QStringLiteral("000.000"), QStringLiteral("Frequency")},
    };
}

// Sort field of each sortable column.
const QString kSortFields[] = {QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("FVOR")};

}  // namespace

TF_RSBN::TF_RSBN(BeaconTable& table, TF_Beacon& editor, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TF_RSBN>()), m_table(table), m_editor(editor)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFixedSize(size());

    m_rows.setQuery(BeaconsListSql());
    ui->G1->setRowSet(&m_rows, Columns());
    ui->G1->setStripes(kOddRow, kEvenRow);
    ui->G1->setCellStyler([this](const CellContext& c) {
        CellStyle style;
        if (c.selected) {
            style.background = kSelectedBackground;
            style.foreground = Qt::white;
        } else {
            style.foreground = Qt::black;
        }
        const QVariant vor = m_rows.valueAt(c.row, QStringLiteral("FVOR"));
        if (c.column == kTypeColumn) {
            style.markOffset = kTypeOffset;
            // The current row keeps its white text: a blue VORDME on the
            // dark blue highlight could not be read.
            if (vor.isNull() || (vor.toLongLong() != 0 && vor.toLongLong() != 1)) {
                // The null test is needed because a null converts to 0 and would pass for RSBN. So
                // 1 gives the VORDME word, 0 the RSBN word, and null or, say, 2 a dash.
                style.mark = QStringLiteral("-");
            } else if (vor.toLongLong() == 1) {
                style.mark = m_vorDmeText;
                style.markColor = c.selected ? QColor() : kVorDmeText;
            } else {
                style.mark = m_rsbnText;
                style.markColor = c.selected ? QColor() : kRsbnText;
            }
        } else if (c.column == kAngleColumn && vor.toLongLong() == 1) {
            const QVariant angle = m_rows.valueAt(c.row, QStringLiteral("Angle"));
            // A null angle leaves the cell blank; converted, it would read as 0.
            if (!angle.isNull()) {
                style.markOffset = kAngleOffset;
                style.mark = nav::ShortNumberText(nav::RoundToTenths(angle.toDouble()));
            }
        }
        return style;
    });

    ui->DBNavigator1->bind(&m_rows);
    ForceUpperCase(ui->PID);
    ui->PID->installEventFilter(this);
    ui->PName->installEventFilter(this);

    connect(ui->BNew, &QPushButton::clicked, this, &TF_RSBN::BNewClick);
    connect(ui->BEdit, &QPushButton::clicked, this, &TF_RSBN::BEditClick);
    connect(ui->BDel, &QPushButton::clicked, this, &TF_RSBN::BDelClick);
    connect(ui->BClose, &QPushButton::clicked, this, &TF_RSBN::BCloseClick);
    connect(ui->G1, &DataGrid::titleClicked, this, &TF_RSBN::G1TitleClick);
    connect(ui->G1, &DataGrid::rowDoubleClicked, this, [this] { BEditClick(); });

    // Comes after the grid has its columns, since ApplyLanguage() fits the type column, and it
    // also fills the two words the styler draws.
    ApplyLanguage(CurrentSettings().Language);
    RegisterLanguageWindow(QStringLiteral("TF_RSBN"), this,
                           [this](const QString& languageFile) { ApplyLanguage(languageFile); });
}

TF_RSBN::~TF_RSBN()
{
    // The styler reads m_rows and the type words through this object. Those members are gone by
    // the time the QWidget destructor deletes the grid, so the children are dealt with while the
    // members still exist.
    SilenceChildren(this);
}

void TF_RSBN::ApplyLanguage(const QString& languageFile)
{
    ApplyWindowCaptions(this, "TF_RSBN", languageFile);
    // The same words as the beacon picker's; the type column holds the
    // longer of them in this language. The word is drawn kTypeOffset in from
    // the cell's edge: a blank after it keeps that room on the right too.
    m_vorDmeText = Tr(language::VORDME);
    m_rsbnText = Tr(language::RSBN);
    // Length is counted in characters, and a tie takes the VORDME word.
    const QString& longer = m_vorDmeText.size() >= m_rsbnText.size() ? m_vorDmeText : m_rsbnText;
    ui->G1->fitColumnTo(kTypeColumn, longer + u' ');
}

void TF_RSBN::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only a show made by the program loads the list; one sent by the window system, as after
    // minimising, leaves rows and sorting as they are.
    if (!event->spontaneous())
        GuardedSlot(this, [&] { FormShow(); });
}

void TF_RSBN::FormShow()
{
    WaitCursor wait;
    // Each opening starts in ID order, whatever the last one was sorted by.
    m_rows.clearSort();
    try {
        m_rows.open(db::Connection());
    } catch (const db::SqlError&) {
        wait.restore();
        ShowError(this, Tr(phrase::ErrorQueryOpen) + kRsbn);
        return;
    }
    // Reached only when the query opened, so a failed opening sets no sort mark and moves no
    // focus.
    ui->G1->gridModel()->setSortMark(0, RowSetModel::SortMark::Ascending);
    ui->G1->setFocus();
}

void TF_RSBN::done(int result)
{
    m_rows.close();
    QDialog::done(result);
}

void TF_RSBN::BCloseClick()
{
    close();
}

// Opens the table for one operation. True means it is open, on the beacon with this code, or on no
// particular one when the code is 0 for a new beacon; the caller must then close it. False means
// it is already closed, whether opening failed or the beacon was not found.
bool TF_RSBN::openRecord(qint64 code)
{
    const QSqlDatabase db = db::Connection();
    try {
        m_table.close();
        m_table.open(db);
        if (code == 0 || m_table.locate(db, code))
            return true;
    } catch (const db::SqlError&) {
        m_table.close();
        ShowError(this, Tr(phrase::ErrorTableOpen) + kRsbn);
        return false;
    }
    // The beacon is gone from the file: nothing to edit or delete.
    m_table.close();
    return false;
}

// Expects the table opened by openRecord() and closes it whether or not the editor was accepted. A
// cancelled edit leaves the list and its current row untouched.
void TF_RSBN::showEditor(TF_Beacon::Mode mode)
{
    m_editor.setMode(mode);
    const bool saved = m_editor.exec() == QDialog::Accepted;
    m_table.close();
    if (!saved)
        return;
    WaitCursor wait;
    try {
        m_rows.requery();
        m_rows.locateKey(m_editor.savedCode());
    } catch (const db::SqlError&) {
        // The editor has already been accepted here; the message concerns only the re-reading of
        // the list.
        wait.restore();
        ShowError(this, Tr(phrase::ErrorQueryOpen) + kRsbn);
    }
}

void TF_RSBN::BNewClick()
{
    GuardedSlot(this, [&] {
        if (openRecord(0))
            showEditor(TF_Beacon::Mode::Add);
    });
}

void TF_RSBN::BEditClick()
{
    GuardedSlot(this, [&] {
        if (m_rows.isEmpty())
            return;
        if (openRecord(m_rows.integer(QStringLiteral("Code"))))
            showEditor(TF_Beacon::Mode::Edit);
    });
}

void TF_RSBN::BDelClick()
{
    GuardedSlot(this, [&] {
        if (m_rows.isEmpty())
            return;
        const qint64 code = m_rows.integer(QStringLiteral("Code"));
        // Opening the record first shows whether the beacon still exists; the deletion itself goes
        // by its code.
        if (!openRecord(code))
            return;
        if (!AskQuestion(this, Tr(phrase::DeleteRecord) + u'?')) {
            m_table.close();
            return;
        }
        WaitCursor wait;
        const QSqlDatabase db = db::Connection();
        try {
            db::Transaction transaction(db);
            DeleteBeaconRows(db, code);
            transaction.commit();
        } catch (const db::SqlError&) {
            m_table.close();
            wait.restore();
            ShowError(this, Tr(phrase::ErrorRemoving));
            return;
        }
        // Taken before the re-query, which may move the current row. The position counts from 1:
        // with ten rows, deleting the fourth leaves nine and selects position 4, the former fifth,
        // while deleting the tenth finds 9 < 10 and goes to the last row.
        const int recNo = m_rows.recNo();
        try {
            m_rows.requery();
        } catch (const db::SqlError&) {
            // The deletion is already committed at this point, so this failure affects only the
            // list on screen.
            m_table.close();
            wait.restore();
            ShowError(this, Tr(phrase::ErrorQueryOpen) + kRsbn);
            return;
        }
        if (recNo == 1)
            m_rows.first();
        else if (m_rows.rowCount() < recNo)
            m_rows.last();
        else
            m_rows.setRecNo(recNo);
        m_table.close();
    });
}

void TF_RSBN::G1TitleClick(int column)
{
    if (column < 0 || column > 2 || !m_rows.isOpen())
        return;
    GuardedSlot(this, [&] {
        WaitCursor wait;
        // Column 2 sorts by FVOR, the stored value, and not by the translated word drawn in the
        // cell.
        SortGridByColumn(ui->G1, m_rows, kSortFields[column], column, {0, 1, 2});
    });
}

void TF_RSBN::searchOnEnter(QLineEdit* edit, const QString& field)
{
    if (!m_rows.isOpen())
        return;
    // The typed text need only be the beginning of the field. A hit moves the focus to the grid,
    // and the loss of focus then clears the box in eventFilter().
    if (m_rows.locatePrefix(field, edit->text()))
        ui->G1->setFocus();
    else
        edit->selectAll();
}

bool TF_RSBN::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->PID || watched == ui->PName) {
        auto* edit = static_cast<QLineEdit*>(watched);
        if (IsEnterKeyPress(event)) {
            GuardedSlot(this, [&] {
                searchOnEnter(edit, watched == ui->PID ? QStringLiteral("ID") : QStringLiteral("Name"));
            });
            // Stops Enter here, so that it does not also reach the dialog's default button.
            return true;
        }
        if (event->type() == QEvent::FocusOut)
            edit->clear();
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace arvel
