/*
 * Fills the dialog from the pending row of the runway list, checks what was typed and writes it
 * back. An opening runs showEvent and then FormShow, which copies the row into the controls; from
 * then on typing changes the controls and not the row. The row therefore still holds the stored
 * values when fillThreshold and showHandDeclination bring them back and when save() compares the
 * old threshold with the new one. save() goes through checks, then the declination, then the
 * transaction, and the row is changed in that last stage. The list must already be in insert or
 * edit state when the dialog is shown.
 */
#include "reference/tf_vpp.h"

#include "ui_tf_vpp.h"

#include "app/guards.h"
#include "app/language.h"
#include "app/widgets/enterkey.h"
#include "db/database.h"
#include "db/sql.h"
#include "foundation/messages.h"
#include "foundation/phrasebook.h"
#include "foundation/settings.h"
#include "nav/coords.h"
#include "nav/magdec.h"
#include "nav/runwaycorrection.h"
#include "app/widgets/coordinateentry.h"
#include "app/widgets/numberfield.h"
#include "app/widgets/uppercaseedit.h"

#include <QShowEvent>

namespace arvel {
namespace {

// These limits serve both the setup of the fields and the readings in save(), so change them here
// and not at one of the uses.
constexpr double kMaxFrequency = 10000;
constexpr double kMaxCourse = 360;
constexpr double kMaxHandDeclination = 359.9;

}  // namespace

TF_VPP::TF_VPP(RunwaysList& runways, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TF_VPP>()), m_runways(runways)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Freezes the size that setupUi has just given the window, so it must come after setupUi.
    setFixedSize(size());

    m_coordinates = new CoordinateEntry(ui->PNS, ui->PLAT, ui->PEW, ui->PLON, this, ui->BOK);
    SetupNumberField(ui->PDPRM, 0, kMaxFrequency, 1);
    SetupNumberField(ui->PBPRM, 0, kMaxFrequency, 1);
    SetupNumberField(ui->PILSF, 0, kMaxFrequency, 2);
    SetupNumberField(ui->PCourse, 0, kMaxCourse, 1);
    SetupNumberField(ui->PHMS, -kMaxHandDeclination, kMaxHandDeclination, 1);
    ForceUpperCase(ui->PRunway);

    // eventFilter watches these controls for Enter; it has no step for the coordinate fields or
    // CHMS, so they are not listed. The casts give the braced list a single element type, without
    // which the loop does not compile.
    for (QWidget* w : {static_cast<QWidget*>(ui->PRunway), static_cast<QWidget*>(ui->PDPRM),
                       static_cast<QWidget*>(ui->PBPRM), static_cast<QWidget*>(ui->PILSF),
                       static_cast<QWidget*>(ui->PCourse), static_cast<QWidget*>(ui->CFT),
                       static_cast<QWidget*>(ui->PHMS)})
        w->installEventFilter(this);

    connect(ui->BOK, &QPushButton::clicked, this, &TF_VPP::BOKClick);
    connect(ui->BCancel, &QPushButton::clicked, this, &TF_VPP::BCancelClick);
    // clicked comes from the user and not from setChecked, so FormShow and fillThreshold can set
    // the boxes without running these slots.
    connect(ui->CFT, &QCheckBox::clicked, this, &TF_VPP::CFTClick);
    connect(ui->CHMS, &QCheckBox::clicked, this, &TF_VPP::CHMSClick);

    ApplyLanguage(CurrentSettings().Language);
    RegisterLanguageWindow(QStringLiteral("TF_VPP"), this,
                           [this](const QString& languageFile) { ApplyLanguage(languageFile); });
}

// Defined here because deleting the unique_ptr's Ui::TF_VPP needs the complete type, which the
// header only declares.
TF_VPP::~TF_VPP()
{
    SilenceChildren(this);
}

void TF_VPP::ApplyLanguage(const QString& languageFile)
{
    ApplyWindowCaptions(this, "TF_VPP", languageFile);
}

void TF_VPP::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for example when a minimised window is
    // restored. Filling the form again then would overwrite what the user has typed.
    if (!event->spontaneous())
        GuardedSlot(this, [&] { FormShow(); });
}

void TF_VPP::FormShow()
{
    // Cleared first, so that an opening that ends without a save does not report the Code of an
    // earlier one.
    m_savedCode = 0;
    // The rejection is queued because the show event is still being handled; it runs once control
    // is back in the event loop.
    if (m_runways.state() == RunwaysList::State::Browse) {
        // Nothing pending: the caller did not put a row into edit or insert state.
        QMetaObject::invokeMethod(this, &TF_VPP::reject, Qt::QueuedConnection);
        return;
    }
    const RunwayRecord& r = m_runways.buffer();
    ui->PRunway->setText(r.runway);
    ui->PDPRM->setText(NumberFieldText(r.dprm, QStringLiteral("0.0")));
    ui->PBPRM->setText(NumberFieldText(r.bprm, QStringLiteral("0.0")));
    ui->PILSF->setText(NumberFieldText(r.ilsFreq, QStringLiteral("0.00")));
    ui->PCourse->setText(NumberFieldText(r.tmCourse, QStringLiteral("0.0")));
    // CFT has to be set before fillThreshold, which reads the box and not the row.
    ui->CFT->setChecked(r.ft);
    fillThreshold();
    ui->PRunway->setFocus();
}

// The threshold controls for the state of "Runway butt end": the row's
// threshold when it is ticked (so unticking and ticking again brings the
// stored values back), empty and disabled when not.
void TF_VPP::fillThreshold()
{
    const bool ft = ui->CFT->isChecked();
    const RunwayRecord& r = m_runways.buffer();
    for (QWidget* w : {static_cast<QWidget*>(ui->PNS), static_cast<QWidget*>(ui->PLAT),
                       static_cast<QWidget*>(ui->PEW), static_cast<QWidget*>(ui->PLON),
                       static_cast<QWidget*>(ui->CHMS)})
        w->setEnabled(ft);
    if (ft) {
        ui->CHMS->setChecked(r.tfhms);
        m_coordinates->load(r.tlat, r.tlon, true);
    } else {
        m_coordinates->clear();
        ui->CHMS->setChecked(false);
    }
    // Comes last for both branches because it reads CHMS, which they have just set.
    showHandDeclination();
}

// The typed declination is shown only while its box is ticked, starting from
// the row's stored one.
void TF_VPP::showHandDeclination()
{
    const bool hand = ui->CHMS->isChecked();
    ui->PHMS->setVisible(hand);
    // A typed value is not kept over an untick: with 3.2 stored and 5.0 typed, unticking and
    // ticking again shows 3.2.
    ui->PHMS->setText(hand ? NumberFieldText(m_runways.buffer().tms, QStringLiteral("#0.0")) : QString());
}

void TF_VPP::CFTClick()
{
    fillThreshold();
}

void TF_VPP::CHMSClick()
{
    showHandDeclination();
}

void TF_VPP::BCancelClick()
{
    reject();
}

void TF_VPP::reject()
{
    m_runways.cancel();
    QDialog::reject();
}

void TF_VPP::BOKClick()
{
    // Stays false unless save() returns true, so accept() is not reached when an exception cuts
    // the save short.
    bool saved = false;
    GuardedSlot(this, [&] { saved = save(); });
    if (saved)
        accept();
}

// Returns false in all cases, so a check in save() can show its message, move the focus and end
// the save in one statement.
bool TF_VPP::refuse(const QString& text, QWidget* focus)
{
    ShowError(this, text);
    FocusByEnter(focus);
    return false;
}

bool TF_VPP::save()
{
    const QString notFilled = Tr(phrase::FieldNotFilled);
    const QString courseName = Tr(language::MagneticCourse);
    const bool ft = ui->CFT->isChecked();
    // A hand declination counts only together with a threshold. Without one, tfhms is stored as
    // false and tms as empty.
    const bool hand = ft && ui->CHMS->isChecked();
    const NumberFieldValue course = ReadNumberField(ui->PCourse, 0, kMaxCourse);
    const NumberFieldValue handMs = ReadNumberField(ui->PHMS, -kMaxHandDeclination, kMaxHandDeclination);

    // A runway is known by its designator in every list and report.
    if (ui->PRunway->text().trimmed().isEmpty())
        return refuse(notFilled + QStringLiteral(" [") + ui->GBRunway->title() + u']', ui->PRunway);
    if (ft) {
        // The test stops at a bad latitude, so the longitude is not checked in the same attempt.
        if (!m_coordinates->checkLatitude() || !m_coordinates->checkLongitude())
            return false;
        if (m_coordinates->latitudeIsZero() || m_coordinates->longitudeIsZero())
            return refuse(Tr(phrase::ErrorOfEnteringCoordinates), ui->PLAT);
        // With a threshold the course must have a value; without one only the test of valid
        // further down applies.
        if (!course.value)
            return refuse(InvalidNumberFieldText(ui->PCourse, courseName, 0, kMaxCourse), ui->PCourse);
        if (hand && !handMs.value)
            return refuse(InvalidNumberFieldText(ui->PHMS, Tr(language::MagneticDeclination), -kMaxHandDeclination,
                                                 kMaxHandDeclination),
                          ui->PHMS);
    }
    const NumberFieldValue dprm = ReadNumberField(ui->PDPRM, 0, kMaxFrequency);
    const NumberFieldValue bprm = ReadNumberField(ui->PBPRM, 0, kMaxFrequency);
    const NumberFieldValue ils = ReadNumberField(ui->PILSF, 0, kMaxFrequency);
    if (!dprm.valid)
        return refuse(InvalidNumberFieldText(ui->PDPRM, ui->LDPRM->text(), 0, kMaxFrequency), ui->PDPRM);
    if (!bprm.valid)
        return refuse(InvalidNumberFieldText(ui->PBPRM, ui->LBPRM->text(), 0, kMaxFrequency), ui->PBPRM);
    if (!ils.valid)
        return refuse(InvalidNumberFieldText(ui->PILSF, QStringLiteral("ILS"), 0, kMaxFrequency), ui->PILSF);
    if (!course.valid)
        return refuse(InvalidNumberFieldText(ui->PCourse, courseName, 0, kMaxCourse), ui->PCourse);

    WaitCursor wait;
    std::optional<double> tms;
    QString lat, lon;
    if (ft) {
        lat = m_coordinates->latitudeText();
        lon = m_coordinates->longitudeText();
        // A threshold saved where it was keeps the declination it has from the
        // table; only a moved one reads the table again.
        const RunwayRecord& old = m_runways.buffer();
        // The stored texts go through CommaToDot before they are compared with the texts from the
        // controls. A declination typed by hand (tfhms) is not reused: once its box is unticked,
        // the table is read even if the threshold has not moved.
        const bool samePlace = m_runways.state() == RunwaysList::State::Edit && old.ft && !old.tfhms
            && old.tms.has_value() && nav::CommaToDot(old.tlat) == lat && nav::CommaToDot(old.tlon) == lon;
        tms = hand ? handMs.value
            : samePlace ? old.tms
                        : nav::MagneticDeclinationFromTable(lat, lon, nav::ProgramMagDecTablePath());
        // Only the table can leave tms empty here, since a hand value was checked above and
        // samePlace requires a stored one.
        if (!tms) {
            wait.restore();
            ShowError(this, Tr(phrase::MagDecNotRead));
            // Prepares the next attempt, which will take the typed declination. setChecked does
            // not emit clicked, so the field has to be shown by a direct call.
            ui->CHMS->setChecked(true);
            showHandDeclination();
            FocusByEnter(ui->PHMS);
            return false;
        }
        // Adding 0.0 turns a negative zero into a plain one: a value such as -0.04 can round to
        // -0.0.
        tms = nav::RoundTenth(*tms) + 0.0;
    }

    // Noted before post() and cancel() can change the state, because the error handler needs it to
    // choose between edit() and append().
    const bool editing = m_runways.state() == RunwaysList::State::Edit;
    const QSqlDatabase db = db::Connection();
    qint64 code = 0;
    try {
        // Declared inside the try block, so it has already ended when the handler puts the list
        // back into its pending state.
        db::Transaction transaction(db);
        RunwayRecord& r = m_runways.buffer();
        r.runway = ui->PRunway->text();
        r.dprm = dprm.value;
        r.bprm = bprm.value;
        r.ilsFreq = ils.value;
        r.tmCourse = course.value;
        r.ft = ft;
        // Without a threshold lat, lon and tms are still empty here, which clears a position and
        // declination stored earlier.
        r.tlat = lat;
        r.tlon = lon;
        r.tms = tms;
        r.tfhms = hand;
        code = m_runways.post(db);
        // The correction goes with the runway's row or not at all.
        nav::UpdateRunwayCorrection(this, code);
        transaction.commit();
    } catch (const db::SqlError& e) {
        // Nothing of the save is in the file; the pending row starts afresh
        // and the controls keep what was typed for another attempt.
        m_runways.cancel();
        if (editing)
            m_runways.edit();
        else
            m_runways.append();
        wait.restore();
        ShowError(this, db::WithCause(Tr(phrase::ErrorSavingRecord) + QStringLiteral(" [QAP]"), e));
        return false;
    }
    m_savedCode = code;
    return true;
}

bool TF_VPP::eventFilter(QObject* watched, QEvent* event)
{
    // A magnetic course of exactly 0 is no course: the field is emptied.
    if (watched == ui->PCourse && event->type() == QEvent::FocusOut) {
        // The event is not swallowed: a focus change is no Enter press, so it goes on to the base
        // class below.
        const std::optional<double> v = TypedNumber(ui->PCourse->text());
        if (v && *v == 0.0)
            ui->PCourse->clear();
    }
    if (!IsEnterKeyPress(event))
        return QDialog::eventFilter(watched, event);
    // Enter leads through the fields in this order. From CFT it enters the coordinates only when
    // the box is ticked, since they are disabled otherwise.
    QWidget* next = nullptr;
    if (watched == ui->PRunway)
        next = ui->PDPRM;
    else if (watched == ui->PDPRM)
        next = ui->PBPRM;
    else if (watched == ui->PBPRM)
        next = ui->PILSF;
    else if (watched == ui->PILSF)
        next = ui->PCourse;
    else if (watched == ui->PCourse)
        next = ui->CFT;
    else if (watched == ui->CFT)
        next = ui->CFT->isChecked() ? static_cast<QWidget*>(ui->PNS) : ui->BOK;
    else if (watched == ui->PHMS)
        next = ui->BOK;
    if (!next)
        return QDialog::eventFilter(watched, event);
    // The key press is swallowed after the move; passed on, it could reach the dialog and press
    // its default button.
    FocusByEnter(next);
    return true;
}

}  // namespace arvel
