/*
 * A modal picker for beacons, and the function that runs a whole selection with it.
 * SelectBeaconInRange first searches around a position and shows the picker only if something was
 * found; the picker then loads its candidates each time it is shown and starts on the preselected
 * beacon. The choice is kept as the RSBN value of the row, with 0 for none. Since hiding the
 * dialog closes its row set, OK takes the value before closing and the caller reads it afterwards.
 */
#include "app/widgets/tf_rsbnsel.h"

#include "ui_tf_rsbnsel.h"

#include "app/guards.h"
#include "app/language.h"
#include "app/widgets/enterkey.h"
#include "db/sql.h"
#include "foundation/messages.h"
#include "foundation/phrasebook.h"
#include "foundation/settings.h"
#include "nav/beaconsearch.h"
#include "nav/coords.h"


namespace arvel {
namespace {

const QColor kVorDmeText(0, 0, 255);
const QColor kRsbnText(128, 128, 0);

// Position of the type in PickerColumns, counted from 0. That column names no field; the cell
// styler supplies its word and colour.
constexpr int kTypeColumn = 2;

std::vector<GridColumn> PickerColumns()
{
    return {
        {QStringLiteral("ID"), 70, Qt::AlignHCenter, {}, QStringLiteral("ID")},
        {QStringLiteral("Name"), 200, Qt::AlignLeft, {}, QStringLiteral("Name")},
        {QString(), 74, Qt::AlignLeft, {}, QStringLiteral("Type")},
        {QStringLiteral("L"), 70, Qt::AlignHCenter, QStringLiteral("0.0"), QStringLiteral("Distance")},
    };
}

}  // namespace

// The two type words start out as built-in phrases, so the cells have a text even if the language
// file brings no caption for them.
TF_RSBNSel::TF_RSBNSel(QWidget* parent)
    : QDialog(parent),
      ui(std::make_unique<Ui::TF_RSBNSel>()),
      m_vorDmeText(Tr(language::VORDME)),
      m_rsbnText(Tr(language::RSBN))
{
    ui->setupUi(this);
    // Fixed border and no title-bar buttons: the picker closes through OK or Cancel.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(size());

    m_qm.setQuery(nav::BeaconCandidatesSql());
    // The key is what locateKey searches by when the preselected beacon is looked up in showEvent.
    m_qm.setKeyField(QStringLiteral("RSBN"));
    ui->GM->setRowSet(&m_qm, PickerColumns());
    ui->GM->setCellStyler([this](const CellContext& c) {
        CellStyle style;
        if (c.column != kTypeColumn)
            return style;
        // FVOR decides the kind of row: any value but 0 gives the VORDME word, 0 the RSBN word.
        const bool vor = m_qm.valueAt(c.row, QStringLiteral("FVOR")).toLongLong() != 0;
        style.mark = vor ? m_vorDmeText : m_rsbnText;
        // The current row keeps the highlight's text colour: a blue VORDME on
        // the blue highlight could not be read.
        if (c.selected)
            style.markColor = ui->GM->palette().color(QPalette::HighlightedText);
        else
            style.markColor = vor ? kVorDmeText : kRsbnText;
        return style;
    });
    // The window has a fixed size: the name gives way, so that the distance
    // stays in sight whatever the font and the language.
    ui->GM->setElasticColumn(1);
    ui->GM->installEventFilter(this);

    connect(ui->BOK, &QPushButton::clicked, this, &TF_RSBNSel::BOKClick);
    connect(ui->BCancel, &QPushButton::clicked, this, &TF_RSBNSel::BCancelClick);
    connect(ui->GM, &DataGrid::rowDoubleClicked, this, &TF_RSBNSel::BOKClick);

    RegisterLanguageWindow(QStringLiteral("TF_RSBNSel"), this,
                           [this](const QString& file) { ApplyLanguage(file); });
    ApplyLanguage(CurrentSettings().Language);
}

TF_RSBNSel::~TF_RSBNSel()
{
    SilenceChildren(this);
}

void TF_RSBNSel::ApplyLanguage(const QString& languageFile)
{
    CaptionHooks hooks;
    // The two type words are drawn in grid cells, so they are kept in members for the styler to
    // read. Label entries with other names are ignored.
    hooks.other = [this](const CaptionEntry& entry, const QString& text) {
        if (entry.target != CaptionTarget::Label)
            return;
        if (QLatin1String(entry.element) == QLatin1String("VORDME"))
            m_vorDmeText = text;
        else if (QLatin1String(entry.element) == QLatin1String("RSBN"))
            m_rsbnText = text;
    };
    ApplyWindowCaptions(this, "TF_RSBNSel", languageFile, hooks);
    // The column is fitted to the word with more characters: of words with 6 and 4 letters the
    // first is used, and at equal length the RSBN word.
    ui->GM->fitColumnTo(kTypeColumn, m_vorDmeText.size() > m_rsbnText.size() ? m_vorDmeText : m_rsbnText);
    // The styler reads the words only when cells are painted, so rows already on screen need a
    // repaint to show the new language.
    ui->GM->viewport()->update();
}

void TF_RSBNSel::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Being restored by the window system is no new opening: the choice and the current row have
    // to survive it.
    if (event->spontaneous())
        return;
    GuardedSlot(this, [&] {
        m_result = 0;
        m_qm.close();
        try {
            m_qm.open();
        } catch (const db::SqlError&) {
            ShowError(this, Tr(phrase::ErrorQueryOpen) + QStringLiteral(" [RSBNSel]"));
            // This leaves only the lambda. The result is already 0 and the list closed, so OK then
            // returns 0.
            return;
        }
        // 0 stands for no preselection and skips the lookup. A beacon that is not among the
        // candidates makes locateKey fail, and the list then opens on its first row.
        if (m_preselection == 0 || !m_qm.locateKey(m_preselection))
            m_qm.first();
        ui->GM->setFocus();
    });
}

void TF_RSBNSel::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    if (!event->spontaneous())
        m_qm.close();
}

bool TF_RSBNSel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->GM && IsEnterKeyPress(event)) {
        // Returning true afterwards keeps the key press from reaching the grid as well.
        BOKClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TF_RSBNSel::BOKClick()
{
    GuardedSlot(this, [&] {
        // This has to come before accept(), whose hiding of the dialog closes m_qm. With no row to
        // read, the result stays at the 0 set on showing.
        if (m_qm.isOpen() && !m_qm.isEmpty())
            m_result = m_qm.integer(QStringLiteral("RSBN"));
    });
    accept();
}

void TF_RSBNSel::BCancelClick()
{
    reject();
}

void TF_RSBNSel::reject()
{
    m_result = 0;
    QDialog::reject();
}

// Returns 0 alike when the search fails, when nothing is in range and when the user cancels, so
// the caller cannot tell these apart by the value. An exception from converting the coordinates
// passes on to the caller before any search starts.
qint64 SelectBeaconInRange(QWidget* owner, TF_RSBNSel& picker, const QString& lat, const QString& lon,
                           qint64 preselection, const Phrase& notFound)
{
    const nav::Position position{nav::StoredCoordToRadians(lat), nav::StoredCoordToRadians(lon)};
    nav::BeaconSearchResult found;
    {
        // The block ends the wait cursor before a message or the picker appears, since both wait
        // for the user.
        WaitCursor wait;
        found = nav::FindBeaconsInRange(position, owner);
    }
    switch (found.outcome) {
    case nav::BeaconSearchResult::Outcome::Failed:
        return 0;
    case nav::BeaconSearchResult::Outcome::NoneInRange:
        ShowError(owner, Tr(notFound));
        return 0;
    case nav::BeaconSearchResult::Outcome::Found:
        break;
    }
    // The preselection is read in showEvent, so it has to be set before exec().
    picker.setPreselection(preselection);
    picker.exec();
    // What exec() returns is not needed: reject() has set the code to 0 if the user cancelled.
    return picker.resultCode();
}

}  // namespace arvel
