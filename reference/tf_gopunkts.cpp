/*
 * Manages the MO points of one airport. Showing the window takes the airport from the points list,
 * which must already be positioned on it, and opens the MO list by the airport's Code; closing the
 * window closes the list. Each change then follows the same pattern: remember a Code, change the
 * data, and call relocate to read the list again on that Code. Add and edit go through a pending
 * row that the editor posts or cancels, while delete and the copy from the picker write to the
 * database directly.
 */
#include "reference/tf_gopunkts.h"

#include "ui_tf_gopunkts.h"

#include "app/guards.h"
#include "app/language.h"
#include "app/widgets/datagrid.h"
#include "db/database.h"
#include "db/sql.h"
#include "foundation/messages.h"
#include "foundation/phrasebook.h"
#include "foundation/settings.h"
#include "nav/coords.h"
#include "app/widgets/pointsdata.h"
#include "reference/tf_gop.h"
#include "app/widgets/tf_ppmsel.h"

#include <QShowEvent>

namespace arvel {
namespace {

std::vector<GridColumn> Columns()
{
    const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignVCenter;
    return {
        {QStringLiteral("ID"), 90, centre, {}, QStringLiteral("ID")},
        {QStringLiteral("Lat"), 80, centre, {}, QStringLiteral("Latitude")},
        {QStringLiteral("Lon"), 88, centre, {}, QStringLiteral("Longitude")},
    };
}

}  // namespace

TF_GOPunkts::TF_GOPunkts(PointsList& points, MOPointsList& list, TF_GOP& editor, TF_PPMSel& picker, QWidget* parent)
    : QDialog(parent),
      ui(std::make_unique<Ui::TF_GOPunkts>()),
      m_points(points),
      m_list(list),
      m_editor(editor),
      m_picker(picker)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFixedSize(size());

    ui->G1->setRowSet(&m_list.rows(), Columns());
    // The window has a fixed size: the identifier gives way when the
    // coordinates widen with the font.
    ui->G1->setElasticColumn(0);
    ui->PFID->bind(&m_list.rows(), QStringLiteral("ID"));
    connect(ui->PFID, &IncrementalSearchEdit::enterPressed, this, [this] { ui->G1->setFocus(); });

    connect(ui->BAdd, &QPushButton::clicked, this, &TF_GOPunkts::BAddClick);
    connect(ui->BEdit, &QPushButton::clicked, this, &TF_GOPunkts::BEditClick);
    connect(ui->BDel, &QPushButton::clicked, this, &TF_GOPunkts::BDelClick);
    connect(ui->BFromDB, &QPushButton::clicked, this, &TF_GOPunkts::BFromDBClick);
    connect(ui->BClose, &QPushButton::clicked, this, &TF_GOPunkts::BCloseClick);
    connect(ui->G1, &DataGrid::rowDoubleClicked, this, [this] { BEditClick(); });

    ApplyLanguage(CurrentSettings().Language);
    RegisterLanguageWindow(QStringLiteral("TF_GOPunkts"), this,
                           [this](const QString& languageFile) { ApplyLanguage(languageFile); });
}

TF_GOPunkts::~TF_GOPunkts()
{
    SilenceChildren(this);
}

void TF_GOPunkts::ApplyLanguage(const QString& languageFile)
{
    ApplyWindowCaptions(this, "TF_GOPunkts", languageFile);
}

void TF_GOPunkts::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only a real opening loads the list; a spontaneous show, such as a restore from minimised,
    // must not read it again and lose the current row.
    if (!event->spontaneous())
        GuardedSlot(this, [&] { FormShow(); });
}

void TF_GOPunkts::FormShow()
{
    WaitCursor wait;
    const PointRecord airport = m_points.current();
    ui->PID->setText(airport.id);
    ui->PName->setText(airport.name);
    // The list outlives the window, so rows of an earlier airport go first; a failed read then
    // cannot leave them under the new airport's name.
    m_list.close();
    try {
        m_list.open(airport.code);
    } catch (const db::SqlError&) {
        wait.restore();
        ShowError(this, Tr(phrase::ErrorQueryOpen) + QStringLiteral(" [QGOPunkts]"));
    }
    ui->G1->setFocus();
}

void TF_GOPunkts::done(int result)
{
    m_list.close();
    QDialog::done(result);
}

void TF_GOPunkts::BCloseClick()
{
    // QDialog turns close into reject, which calls done, so the list is closed on this path too.
    close();
}

void TF_GOPunkts::relocate(qint64 code)
{
    WaitCursor wait;
    try {
        m_list.requeryOn(code);
    } catch (const db::SqlError&) {
        // The normal cursor comes back before the message box opens, since the box waits for the
        // user while this scope is still active.
        wait.restore();
        ShowError(this, Tr(phrase::ErrorQueryOpen) + QStringLiteral(" [QGOPunkts]"));
    }
}

void TF_GOPunkts::BAddClick()
{
    GuardedSlot(this, [&] {
        // Tests for an open list, not for a filled one: an airport without MO points must be able
        // to get its first.
        if (!m_list.isOpen())
            return;
        // Has to be read before append puts the list on the pending row. With row 12 current, a
        // save that yields Code 31 ends on 31, and a cancelled add goes back to 12.
        const qint64 before = m_list.currentCode();
        m_list.append();
        m_editor.setWindowTitle(Tr(language::AddPoint));
        const bool saved = m_editor.exec() == QDialog::Accepted;
        relocate(saved ? m_editor.savedCode() : before);
    });
}

void TF_GOPunkts::BEditClick()
{
    GuardedSlot(this, [&] {
        if (m_list.isEmpty())
            return;
        const qint64 code = m_list.currentCode();
        m_list.edit();
        m_editor.setWindowTitle(Tr(language::EditPoint));
        // The result is not needed: an edited row keeps its Code, so the same row is looked up
        // after a save and after a cancel.
        m_editor.exec();
        relocate(code);
    });
}

void TF_GOPunkts::BDelClick()
{
    GuardedSlot(this, [&] {
        if (m_list.isEmpty())
            return;
        // Code and ID are taken before the question and the delete, so both refer to the row that
        // was current at the click.
        const qint64 code = m_list.currentCode();
        const QString id = m_list.rows().text(QStringLiteral("ID"));
        if (!AskQuestion(this, Tr(phrase::DeletePoint) + QStringLiteral(" [") + id + QStringLiteral("]?")))
            return;
        WaitCursor wait;
        const QSqlDatabase db = db::Connection();
        try {
            // An exception from the delete skips commit, and the transaction ends without keeping
            // any part of it.
            db::Transaction transaction(db);
            DeleteMOPoint(db, code);
            transaction.commit();
        } catch (const db::SqlError&) {
            wait.restore();
            ShowError(this, Tr(phrase::ErrorRemoving));
        }
        // Runs after a failure as well, so the grid shows what the database really holds.
        relocate(code);
    });
}

void TF_GOPunkts::BFromDBClick()
{
    GuardedSlot(this, [&] {
        if (!m_list.isOpen())
            return;
        m_picker.setMode(TF_PPMSel::Mode::Copy);
        // MO points lie around their airport: distances from it.
        if (m_points.rows().isOpen() && !m_points.rows().isEmpty()) {
            const PointRecord airport = m_points.current();
            m_picker.setNeighbour(TF_PPMSel::Neighbour{airport.lat, airport.lon});
        }
        m_picker.exec();
        const TF_PPMSel::Result chosen = m_picker.result();
        // The outcome is judged by the picker's result, not by the return value of exec; a point
        // lacking its ID or either coordinate is treated as no choice.
        if (chosen.id.isEmpty() || chosen.lat.isEmpty() || chosen.lon.isEmpty())
            return;
        WaitCursor wait;
        MOPointRecord p;
        // The airport comes from the MO list, so the copy joins the airport whose rows are on
        // display.
        p.ap = m_list.airport();
        p.id = chosen.id;
        // Stored texts may carry a comma in place of the point; the copy is
        // written in the stored form.
        p.lat = nav::CommaToDot(chosen.lat);
        // For example, 030*15,25 is stored as 030*15.25.
        p.lon = nav::CommaToDot(chosen.lon);
        qint64 code = 0;
        try {
            code = MOPointRecord::Insert(db::Connection(), p);
        } catch (const db::SqlError& e) {
            wait.restore();
            ShowError(this, db::WithCause(Tr(phrase::ErrorSavingRecord) + QStringLiteral(" [QGOPunkts]"), e));
            // The insert gave no Code, so the row that was current before stays the target of
            // relocate.
            code = m_list.currentCode();
        }
        relocate(code);
    });
}

}  // namespace arvel
