/*
 * Edits one MO point through the row buffer of the shared MO points list: showing the dialog
 * copies the buffer into the fields, and saving checks the fields, copies them back and posts the
 * row. The list has to be in insert or edit state before the dialog opens, because save gives up
 * in Browse state. Accepting and cancelling both end in done, which drops whatever is still
 * pending.
 */
#include "reference/tf_gop.h"

#include "ui_tf_gop.h"

#include "app/guards.h"
#include "app/language.h"
#include "app/widgets/enterkey.h"
#include "db/database.h"
#include "db/sql.h"
#include "foundation/messages.h"
#include "foundation/phrasebook.h"
#include "foundation/settings.h"
#include "app/widgets/coordinateentry.h"
#include "app/widgets/uppercaseedit.h"

#include <QShowEvent>

namespace arvel {

TF_GOP::TF_GOP(MOPointsList& points, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TF_GOP>()), m_points(points)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFixedSize(size());

    m_coordinates = new CoordinateEntry(ui->PNS, ui->PLAT, ui->PEW, ui->PLON, this, ui->BSave);
    ForceUpperCase(ui->PID);
    ui->PID->installEventFilter(this);

    connect(ui->BSave, &QPushButton::clicked, this, &TF_GOP::BSaveClick);
    connect(ui->BCancel, &QPushButton::clicked, this, &TF_GOP::BCancelClick);

    ApplyLanguage(CurrentSettings().Language);
    RegisterLanguageWindow(QStringLiteral("TF_GOP"), this,
                           [this](const QString& languageFile) { ApplyLanguage(languageFile); });
}

TF_GOP::~TF_GOP()
{
    SilenceChildren(this);
}

void TF_GOP::ApplyLanguage(const QString& languageFile)
{
    ApplyWindowCaptions(this, "TF_GOP", languageFile);
}

void TF_GOP::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored; refilling the fields then would wipe out what the user has typed.
    if (event->spontaneous())
        return;
    m_savedCode = 0;
    const MOPointRecord& p = m_points.buffer();
    ui->PID->setText(p.id);
    if (p.code == 0)
        m_coordinates->clear();
    else
        m_coordinates->load(p.lat, p.lon, true);
    ui->PID->setFocus();
}

void TF_GOP::BCancelClick()
{
    reject();
}

// Whatever way the dialog closes, the pending row goes: after a save there is
// none left, and otherwise nothing of it was written.
void TF_GOP::done(int result)
{
    m_points.cancel();
    QDialog::done(result);
}

void TF_GOP::BSaveClick()
{
    // Starts as false, so a save that does not run to its end leaves the dialog open.
    bool saved = false;
    GuardedSlot(this, [&] { saved = save(); });
    if (saved)
        accept();
}

bool TF_GOP::save()
{
    // The longitude is checked only once the latitude has passed, so the user gets one message at
    // a time.
    if (!m_coordinates->checkLatitude() || !m_coordinates->checkLongitude())
        return false;
    if (m_coordinates->latitudeIsZero() || m_coordinates->longitudeIsZero()) {
        ShowError(this, Tr(phrase::ErrorOfEnteringCoordinates));
        FocusByEnter(ui->PLAT);
        return false;
    }
    // Trimming comes before the test, so an ID of blanks alone counts as empty.
    const QString id = ui->PID->text().trimmed();
    if (id.isEmpty()) {
        ShowError(this, Tr(phrase::FieldNotFilled) + QStringLiteral(" [ID]"));
        FocusByEnter(ui->PID);
        return false;
    }
    if (m_points.state() == MOPointsList::State::Browse)
        return false;

    WaitCursor wait;
    // A reference, not a copy: the assignments below change the very row that post writes.
    MOPointRecord& p = m_points.buffer();
    p.id = id;
    p.lat = m_coordinates->latitudeText();
    p.lon = m_coordinates->longitudeText();
    try {
        m_savedCode = m_points.post(db::Connection());
    } catch (const db::SqlError& e) {
        // The row stays pending for another attempt.
        wait.restore();
        ShowError(this, db::WithCause(Tr(phrase::ErrorSavingRecord) + QStringLiteral(" [QGOPunkts]"), e));
        return false;
    }
    return true;
}

bool TF_GOP::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true consumes Enter, which QDialog would otherwise use to click a default button.
    if (watched == ui->PID && IsEnterKeyPress(event)) {
        FocusByEnter(ui->PNS);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace arvel
