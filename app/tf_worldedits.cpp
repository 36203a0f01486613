/*
 * Shows the user's changes to the world data and puts a chosen one back. m_edits holds the list as
 * last read, and the table is drawn from it in the same order, so a table row number is also an
 * index into m_edits. Sorting the table by itself would break that. A restore goes to the database
 * first and then reads the list again, which redraws the table.
 */
#include "app/tf_worldedits.h"

#include "app/guards.h"
#include "app/language.h"
#include "db/database.h"
#include "db/sql.h"
#include "exchange/worldrows.h"
#include "foundation/messages.h"
#include "foundation/phrasebook.h"
#include "foundation/settings.h"
#include "nav/magdec.h"
#include "ui_tf_worldedits.h"

#include <QHeaderView>

#include <algorithm>

namespace arvel {
namespace {

QString KindText(const QString& kind)
{
    if (kind == exchange::kAirportKind)
        return Tr(phrase::WorldKindAirport);
    if (kind == exchange::kRunwayKind)
        return Tr(phrase::WorldKindRunway);
    if (kind == exchange::kBeaconKind)
        return Tr(phrase::WorldKindBeacon);
    // Any other kind is shown as a navaid, so a new kind needs its own test above.
    return Tr(phrase::WorldKindNavaid);
}

}  // namespace

TF_WorldEdits::TF_WorldEdits(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TF_WorldEdits>())
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    connect(ui->BRestore, &QPushButton::clicked, this, &TF_WorldEdits::BRestoreClick);
    connect(ui->BClose, &QPushButton::clicked, this, &TF_WorldEdits::BCloseClick);
    // The cell's row and column are dropped: the double click has already made its row current,
    // and BRestoreClick works from that.
    connect(ui->GEdits, &QTableWidget::cellDoubleClicked, this, [this] { BRestoreClick(); });
    // The name takes the room the others leave; each of them fits its longest text.
    QHeaderView* header = ui->GEdits->horizontalHeader();
    header->setStretchLastSection(false);
    for (int c = 0; c < ui->GEdits->columnCount(); ++c)
        header->setSectionResizeMode(c, c == 2 ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
    ApplyLanguage(CurrentSettings().Language);
    RegisterLanguageWindow(QStringLiteral("TF_WorldEdits"), this, [this](const QString& f) { ApplyLanguage(f); });
}

TF_WorldEdits::~TF_WorldEdits()
{
    SilenceChildren(this);
}

void TF_WorldEdits::ApplyLanguage(const QString& languageFile)
{
    ApplyWindowCaptions(this, "TF_WorldEdits", languageFile);
    // The kind and state cells hold translated text, so they are built again for the new language.
    // In the constructor the list is still empty, and this leaves BRestore disabled.
    showEdits();
}

bool TF_WorldEdits::readEdits()
{
    try {
        m_edits = exchange::ListWorldEdits(db::Connection());
    } catch (const db::SqlError&) {
        // Emptied and redrawn before the error box, so no rows of an earlier read stay on offer.
        m_edits.clear();
        showEdits();
        ShowError(this, Tr(phrase::ErrorQueryOpen) + QStringLiteral(" [WorldRows]"));
        return false;
    }
    showEdits();
    return true;
}

void TF_WorldEdits::showEdits()
{
    QTableWidget* g = ui->GEdits;
    // Taken before the row count changes, since removing rows can move the current one.
    const int current = g->currentRow();
    g->setRowCount(int(m_edits.size()));
    for (int r = 0; r < m_edits.size(); ++r) {
        const exchange::WorldEdit& e = m_edits[r];
        const QStringList cells{KindText(e.kind), e.id, e.name,
                                Tr(e.deleted ? phrase::WorldEditDeleted : phrase::WorldEditChanged)};
        for (int c = 0; c < cells.size(); ++c)
            g->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    // Keeps the selection near its place: with the last of five rows restored, 4 becomes 3, and
    // with no current row, -1 becomes 0. An empty table is left out because clamp needs an upper
    // bound not below the lower.
    if (g->rowCount() > 0)
        g->selectRow(std::clamp(current, 0, g->rowCount() - 1));
    ui->BRestore->setEnabled(!m_edits.isEmpty());
}

void TF_WorldEdits::selectRow(int row)
{
    ui->GEdits->selectRow(row);
}

void TF_WorldEdits::BRestoreClick()
{
    const int row = ui->GEdits->currentRow();
    if (row < 0 || row >= m_edits.size())
        return;
    GuardedSlot(this, [&] {
        // A copy, because the list is read again further down and the question box handles events
        // while it is open.
        const exchange::WorldEdit e = m_edits[row];
        const QString what = KindText(e.kind) + u' ' + e.id + (e.name.isEmpty() ? QString() : u' ' + e.name);
        if (!AskQuestion(this, Tr(phrase::WorldRestoreAsk).arg(what)))
            return;
        QString error;
        WaitCursor wait;
        const bool done = exchange::RestoreWorldRow(db::Connection(), e.kind, e.source,
                                                    nav::ProgramMagDecTablePath(), &error);
        // Ended here and not at the end of the scope, so that the boxes below appear with the
        // normal pointer.
        wait.restore();
        if (!done) {
            ShowError(this, Tr(phrase::WorldRestoreFailed) + QStringLiteral("\n\r") + error);
            return;
        }
        // Set before the list is read again: the row is back even if that read fails, and the
        // World data window asks for this flag after closing.
        m_restored = true;
        readEdits();
        ShowInformation(this, Tr(phrase::WorldRestored).arg(what));
    });
}

void TF_WorldEdits::BCloseClick()
{
    accept();
}

}  // namespace arvel
