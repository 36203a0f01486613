#include "reference/tf_beacon.h"

#include "ui_tf_beacon.h"

#include "app/guards.h"
#include "app/language.h"
#include "app/widgets/enterkey.h"
#include "db/database.h"
#include "db/sql.h"
#include "foundation/displayformat.h"
#include "foundation/messages.h"
#include "foundation/phrasebook.h"
#include "foundation/settings.h"
#include "nav/beaconsearch.h"
#include "nav/coords.h"
#include "nav/magdec.h"
#include "app/widgets/pointsdata.h"
#include "reference/beaconsdata.h"
#include "app/widgets/coordinateentry.h"
#include "app/widgets/editmessages.h"
#include "app/widgets/uppercaseedit.h"

#include <QDoubleValidator>
#include <QIntValidator>
#include <QLocale>

#include <optional>

namespace arvel {
namespace {

constexpr double kMinFreq = 1;
constexpr double kMaxFreq = 999.999;
constexpr double kMaxAngle = 359.9;
constexpr int kMaxChannel = 99;
constexpr int kMaxRange = 1000;

// A number typed in the locale's form; nullopt for an empty or unreadable text.
std::optional<double> TypedNumber(const QString& text)
{
    bool ok = false;
    const double v = QLocale().toDouble(text.trimmed(), &ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

// A stored angle in one decimal when it has no more; otherwise in full, so
// that saving it again untouched rounds it exactly as the old angle was.
QString AngleText(double angle)
{
    return nav::RoundTenth(angle) == angle ? FormatNumber(angle, QStringLiteral("#0.0")) : nav::ShortNumberText(angle);
}

void SetNumberValidator(QLineEdit* edit, double bottom, double top, int decimals)
{
    auto* validator = new QDoubleValidator(bottom, top, decimals, edit);
    validator->setNotation(QDoubleValidator::StandardNotation);
    edit->setValidator(validator);
}

}  // namespace

TF_Beacon::TF_Beacon(BeaconTable& table, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TF_Beacon>()), m_table(table)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFixedSize(size());

    m_coordinates = new CoordinateEntry(ui->PNS, ui->PLAT, ui->PEW, ui->PLON, this, ui->PFreq);
    SetNumberValidator(ui->PFreq, kMinFreq, kMaxFreq, 3);
    SetNumberValidator(ui->PAngle, -kMaxAngle, kMaxAngle, 1);
    ui->PChannel->setValidator(new QIntValidator(0, kMaxChannel, ui->PChannel));
    ui->PRange->setValidator(new QIntValidator(0, kMaxRange, ui->PRange));
    ForceUpperCase(ui->PID);

    for (QWidget* w : {static_cast<QWidget*>(ui->PID), static_cast<QWidget*>(ui->PName),
                       static_cast<QWidget*>(ui->PFreq), static_cast<QWidget*>(ui->PAngle),
                       static_cast<QWidget*>(ui->PChannel), static_cast<QWidget*>(ui->PRange)})
        w->installEventFilter(this);

    connect(ui->BOK, &QPushButton::clicked, this, &TF_Beacon::BOKClick);
    connect(ui->BCancel, &QPushButton::clicked, this, &TF_Beacon::BCancelClick);
    // Every change of the type, by a click, the arrow keys or while opening.
    connect(ui->RType_1, &QRadioButton::toggled, this, &TF_Beacon::RTypeClick);

    ApplyLanguage(CurrentSettings().Language);
    RegisterLanguageWindow(QStringLiteral("TF_Beacon"), this,
                           [this](const QString& languageFile) { ApplyLanguage(languageFile); });
}

TF_Beacon::~TF_Beacon()
{
    SilenceChildren(this);
}

void TF_Beacon::ApplyLanguage(const QString& languageFile)
{
    ApplyWindowCaptions(this, "TF_Beacon", languageFile);
}

void TF_Beacon::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        GuardedSlot(this, [&] { FormShow(); });
}

void TF_Beacon::FormShow()
{
    WaitCursor wait;
    m_savedCode = 0;
    if (m_mode == Mode::Edit)
        openForEdit();
    else
        openForAdd();
}

void TF_Beacon::openForEdit()
{
    setWindowTitle(Tr(language::EditVORDMERSBN));
    if (!m_table.isOpen() || m_table.current().code == 0) {
        // Nothing to edit: the caller did not position the record.
        QMetaObject::invokeMethod(this, &TF_Beacon::reject, Qt::QueuedConnection);
        return;
    }
    m_table.edit();
    const BeaconRecord& b = m_table.buffer();
    m_oldVor = b.vor;
    m_oldAngle = nav::RoundTenth(b.angle.value_or(0.0));
    m_oldLat = nav::CommaToDot(b.lat);
    m_oldLon = nav::CommaToDot(b.lon);
    m_coordinates->load(m_oldLat, m_oldLon);
    (b.vor ? ui->RType_0 : ui->RType_1)->setChecked(true);
    showBoundFields();
    ui->PID->setFocus();
}

void TF_Beacon::openForAdd()
{
    setWindowTitle(Tr(language::AddVORDMERSBN));
    m_table.append();
    m_table.buffer().range = kRsbnRangeKm;
    ui->RType_0->setChecked(true);
    m_coordinates->clear();
    showBoundFields();
    ui->RType_0->setFocus();
}

bool TF_Beacon::rsbnChosen() const
{
    return ui->RType_1->isChecked();
}

// The fields that show the record: ID, name, frequency, range, and the angle
// or the channel as the type shows them.
void TF_Beacon::showBoundFields()
{
    const BeaconRecord& b = m_table.buffer();
    ui->PID->setText(b.id);
    ui->PName->setText(b.name);
    ui->PFreq->setText(b.freq ? FormatNumber(*b.freq, QStringLiteral("000.000")) : QString());
    ui->PRange->setText(b.range ? FormatNumber(*b.range, QStringLiteral("#0")) : QString());
    RTypeClick();
}

void TF_Beacon::RTypeClick()
{
    const bool rsbn = rsbnChosen();
    const BeaconRecord& b = m_table.buffer();
    ui->LAngle->setVisible(!rsbn);
    ui->PAngle->setVisible(!rsbn);
    ui->LChannel->setVisible(rsbn);
    ui->PChannel->setVisible(rsbn);
    ui->LRange->setVisible(!rsbn);
    ui->PRange->setVisible(!rsbn);
    if (rsbn) {
        ui->PAngle->clear();
        ui->PChannel->setText(b.channel ? FormatNumber(double(*b.channel), QStringLiteral("#00")) : QString());
    } else {
        ui->PChannel->clear();
        ui->PAngle->setText(b.angle ? AngleText(*b.angle) : QString());
    }
}

// After a failed save nothing of it is in the file. The record starts afresh,
// so that a second attempt (or Cancel) works on a clean edit of the same
// beacon or on a new one; the fields bound to it show it again.
void TF_Beacon::restartRecord()
{
    m_table.cancel();
    if (m_mode == Mode::Edit) {
        m_table.edit();
    } else {
        m_table.append();
        m_table.buffer().range = kRsbnRangeKm;
    }
    showBoundFields();
}

void TF_Beacon::BCancelClick()
{
    reject();
}

void TF_Beacon::reject()
{
    m_table.cancel();
    QDialog::reject();
}

void TF_Beacon::BOKClick()
{
    bool saved = false;
    GuardedSlot(this, [&] { saved = save(); });
    if (saved)
        accept();
}

bool TF_Beacon::save()
{
    const auto refuse = [this](const QString& text, QWidget* focus) {
        ShowError(this, text);
        focus->setFocus();
        return false;
    };
    const QString notFilled = Tr(phrase::FieldNotFilled);

    if (!m_coordinates->checkLatitude() || !m_coordinates->checkLongitude())
        return false;
    if (ui->PID->text().trimmed().isEmpty())
        return refuse(notFilled + QStringLiteral(" [ID]"), ui->PID);
    if (m_coordinates->latitudeIsZero() || m_coordinates->longitudeIsZero())
        return refuse(Tr(phrase::ErrorOfEnteringCoordinates), ui->PNS);

    const bool rsbn = rsbnChosen();
    const QString freqText = ui->PFreq->text().trimmed();
    const std::optional<double> freq = TypedNumber(freqText);
    // A text that is no frequency counts as an empty field, a number beyond
    // the limits says the limits; an RSBN station may go without a frequency.
    const bool freqValid = freq && *freq >= kMinFreq && *freq <= kMaxFreq;
    if ((!rsbn || !freqText.isEmpty()) && !freqValid)
        return refuse(freq ? OutOfRangeText(ui->LFreq->text(), kMinFreq, kMaxFreq) : notFilled + QStringLiteral(" [Freq]"),
                      ui->PFreq);
    if (rsbn && ui->PChannel->text().trimmed().isEmpty())
        return refuse(notFilled + QStringLiteral(" [Channel]"), ui->PChannel);
    const std::optional<double> range = TypedNumber(ui->PRange->text());
    if (!rsbn && (!range || *range < 1 || *range > kMaxRange))
        return refuse(range && *range > kMaxRange ? OutOfRangeText(Tr(language::RangeKM), 1, kMaxRange)
                                                  : notFilled + QStringLiteral(" [") + Tr(language::RangeKM) + u']',
                      ui->PRange);
    const QString angleText = ui->PAngle->text().trimmed();
    const std::optional<double> angle = TypedNumber(angleText);
    if (!rsbn && !angleText.isEmpty() && (!angle || std::abs(*angle) > kMaxAngle))
        return refuse(angle ? OutOfRangeText(ui->LAngle->text(), -kMaxAngle, kMaxAngle) : notFilled + QStringLiteral(" [Angle]"),
                      ui->PAngle);

    WaitCursor wait;
    const QSqlDatabase db = db::Connection();
    const bool editing = m_table.state() == BeaconTable::State::Edit;
    const qint64 editedCode = editing ? m_table.buffer().code : 0;
    const QString id = ui->PID->text();
    const QString lat = m_coordinates->latitudeText();
    const QString lon = m_coordinates->longitudeText();

    const QList<qint64> same = FindSameBeacons(db, id, !rsbn, lat, lon);
    const bool itself = same.size() == 1 && editing && same.front() == editedCode;
    if (!same.isEmpty() && !itself) {
        wait.restore();
        return refuse(Tr(phrase::PointAlreadyExists), ui->PNS);
    }

    const double newAngle = rsbn ? 0.0 : nav::RoundTenth(angle.value_or(0.0));
    const bool changed = !rsbn != m_oldVor || newAngle != m_oldAngle || lat != m_oldLat || lon != m_oldLon;

    // A changed beacon no longer serves what was computed with it: the user
    // hears what is unlinked and cleared before it is.
    if (editing && changed) {
        nav::BeaconDependents dependents;
        try {
            dependents = nav::ReadBeaconDependents(db, editedCode);
        } catch (const db::SqlError&) {
            wait.restore();
            ShowError(this, Tr(phrase::ErrorQueryOpen) + QStringLiteral(" [RSBN]"));
            return false;
        }
        if (!dependents.empty()) {
            QStringList lines;
            if (dependents.routePoints > 0)
                lines << Tr(phrase::BeaconRoutePointsUnlinked).arg(dependents.routePoints).arg(ShortList(dependents.routes));
            if (!dependents.airports.isEmpty())
                lines << Tr(phrase::BeaconAirportsUnlinked).arg(dependents.airports.size()).arg(ShortList(dependents.airports));
            if (dependents.runwayCorrections > 0)
                lines << Tr(phrase::BeaconCorrectionsCleared).arg(dependents.runwayCorrections);
            wait.restore();
            const QString head = Tr(phrase::BeaconChangeAsk).arg(m_table.buffer().id);
            if (!AskQuestion(this, ListedQuestion(head, lines, Tr(phrase::SaveAsk))))
                return false;
        }
    }

    qint64 code = 0;
    try {
        db::Transaction transaction(db);
        BeaconRecord& b = m_table.buffer();
        b.id = id;
        b.name = ui->PName->text();
        b.lat = lat;
        b.lon = lon;
        b.vor = !rsbn;
        b.angle = newAngle;
        b.freq = freqText.isEmpty() ? std::nullopt : freq;
        if (rsbn) {
            b.channel = qint64(ui->PChannel->text().trimmed().toInt());
            b.range = kRsbnRangeKm;
        } else {
            b.channel = std::nullopt;
            b.range = *range;
        }
        code = m_table.post(db);
        // The dependents are cleared with the beacon's own row or not at all.
        if (editing && changed)
            ClearBeaconDependents(db, code);
        // A new VOR-DME is a point to fly to as well; without a readable
        // declination table no point could be given its declination, and the
        // user adds it through the point editor.
        if (!editing && !rsbn) {
            if (const auto ms = nav::MagneticDeclinationFromTable(lat, lon, nav::ProgramMagDecTablePath()))
                AddVorPointOfBeacon(db, id, b.name, lat, lon, b.freq, nav::RoundTenth(*ms));
        }
        transaction.commit();
    } catch (const db::SqlError& e) {
        restartRecord();
        wait.restore();
        ShowError(this, db::WithCause(Tr(phrase::ErrorSavingRecord) + QStringLiteral(" [RSBN]"), e));
        return false;
    }
    m_savedCode = code;
    return true;
}

bool TF_Beacon::eventFilter(QObject* watched, QEvent* event)
{
    if (!IsEnterKeyPress(event))
        return QDialog::eventFilter(watched, event);
    QWidget* next = nullptr;
    if (watched == ui->PID)
        next = ui->PName;
    else if (watched == ui->PName)
        next = ui->PNS;
    else if (watched == ui->PFreq)
        next = ui->BOK;
    else if (watched == ui->PAngle || watched == ui->PChannel)
        // An RSBN station has no range field to go to.
        next = ui->PRange->isVisible() ? static_cast<QWidget*>(ui->PRange) : ui->PID;
    else if (watched == ui->PRange)
        next = ui->PID;
    if (!next)
        return QDialog::eventFilter(watched, event);
    FocusByEnter(next);
    return true;
}

}  // namespace arvel
