#include "reference/tf_ppm.h"

#include "ui_tf_ppm.h"

#include "app/guards.h"
#include "app/language.h"
#include "app/widgets/enterkey.h"
#include "db/database.h"
#include "db/sql.h"
#include "foundation/displayformat.h"
#include "foundation/messages.h"
#include "foundation/phrasebook.h"
#include "foundation/settings.h"
#include "nav/coords.h"
#include "nav/magdec.h"
#include "nav/routecalc.h"
#include "app/widgets/coordinateentry.h"
#include "app/widgets/editmessages.h"
#include "app/widgets/pointsdata.h"
#include "app/widgets/uppercaseedit.h"

#include <QDoubleValidator>
#include <QLocale>

namespace arvel {
namespace {

constexpr double kMaxHandDeclination = 359.9;

int TypeIndex(const QString& type)
{
    if (type == kAirport)
        return 1;
    if (type == kNdb)
        return 2;
    if (type == kVor)
        return 3;
    return 0;
}

// A point's frequency is free text, but must read as a number (either decimal
// separator) for the flight log and the exports; empty is no frequency.
bool FrequencyTextReadable(const QString& typed)
{
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return true;
    bool ok = false;
    const double v = QString(t).replace(u',', u'.').toDouble(&ok);
    return ok && v > 0;
}

// Ends a save whose failure has already been reported.
struct SaveAbandoned
{
};

}  // namespace

TF_PPM::TF_PPM(PointsList& points, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TF_PPM>()), m_points(points)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFixedSize(size());

    m_coordinates = new CoordinateEntry(ui->PNS, ui->PLAT, ui->PEW, ui->PLON, this, ui->PFreq);

    auto* validator = new QDoubleValidator(-kMaxHandDeclination, kMaxHandDeclination, 1, ui->PHMS);
    validator->setNotation(QDoubleValidator::StandardNotation);
    ui->PHMS->setValidator(validator);
    ui->PHMS->setVisible(false);

    ForceUpperCase(ui->PID);
    for (QWidget* w : {static_cast<QWidget*>(ui->PType), static_cast<QWidget*>(ui->PID),
                       static_cast<QWidget*>(ui->PName), static_cast<QWidget*>(ui->PFreq),
                       static_cast<QWidget*>(ui->PHMS)})
        w->installEventFilter(this);

    connect(ui->BOK, &QPushButton::clicked, this, &TF_PPM::BOKClick);
    connect(ui->BCancel, &QPushButton::clicked, this, &TF_PPM::BCancelClick);
    connect(ui->CHMS, &QCheckBox::clicked, this, &TF_PPM::CHMSClick);

    ApplyLanguage(CurrentSettings().Language);
    RegisterLanguageWindow(QStringLiteral("TF_PPM"), this,
                           [this](const QString& languageFile) { ApplyLanguage(languageFile); });
}

TF_PPM::~TF_PPM()
{
    SilenceChildren(this);
}

void TF_PPM::ApplyLanguage(const QString& languageFile)
{
    ApplyWindowCaptions(this, "TF_PPM", languageFile);
}

void TF_PPM::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TF_PPM::FormShow()
{
    GuardedSlot(this, [&] {
        WaitCursor wait;
        if (m_mode == Mode::Edit)
            openForEdit();
        else
            openForAdd();
        ui->PType->setFocus();
    });
}

void TF_PPM::openForEdit()
{
    setWindowTitle(Tr(language::EditPoint));
    if (!m_points.edit()) {
        // Nothing to edit: the caller opened the editor on an empty list.
        QMetaObject::invokeMethod(this, &TF_PPM::reject, Qt::QueuedConnection);
        return;
    }
    const PointRecord& p = m_points.buffer();
    ui->PType->setCurrentIndex(TypeIndex(p.type));
    m_oldMs = nav::RoundTenth(p.ms.value_or(0.0));
    m_oldFhms = p.fhms && p.ms.has_value();
    m_oldLat = nav::CommaToDot(p.lat);
    m_oldLon = nav::CommaToDot(p.lon);
    m_coordinates->load(m_oldLat, m_oldLon);
    ui->CHMS->setChecked(p.fhms);
    showHandDeclination();
    showBoundFields();
}

void TF_PPM::openForAdd()
{
    setWindowTitle(Tr(language::AddPoint));
    ui->PType->setCurrentIndex(0);
    m_coordinates->clear();
    ui->CHMS->setChecked(false);
    m_points.append();
    showHandDeclination();
    showBoundFields();
}

// ID, Name and Freq show the row being edited (a new row is empty).
void TF_PPM::showBoundFields()
{
    const PointRecord& p = m_points.buffer();
    ui->PID->setText(p.id);
    ui->PName->setText(p.name);
    ui->PFreq->setText(p.freq);
}

// The typed declination is shown only while the box is ticked, starting from
// the row's declination.
void TF_PPM::showHandDeclination()
{
    const bool hand = ui->CHMS->isChecked();
    ui->PHMS->setVisible(hand);
    const std::optional<double>& ms = m_points.buffer().ms;
    ui->PHMS->setText(hand && ms ? FormatNumber(*ms, QStringLiteral("#0.0")) : QString());
}

// After a failed save nothing of it is in the file. The row starts afresh, so
// that a second attempt (or Cancel) works on a clean edit of the same point or
// on a new row; ID, Name and Freq show that row again.
void TF_PPM::restartRow()
{
    m_points.cancel();
    if (m_mode == Mode::Edit)
        m_points.edit();
    else
        m_points.append();
    showBoundFields();
}

void TF_PPM::CHMSClick()
{
    showHandDeclination();
}

void TF_PPM::BCancelClick()
{
    reject();
}

void TF_PPM::reject()
{
    m_points.cancel();
    QDialog::reject();
}

void TF_PPM::BOKClick()
{
    bool saved = false;
    GuardedSlot(this, [&] { saved = save(); });
    if (saved)
        accept();
}

bool TF_PPM::save()
{
    if (!m_coordinates->checkLatitude())
        return false;
    if (!m_coordinates->checkLongitude())
        return false;

    const bool hand = ui->CHMS->isChecked();
    bool handValid = false;
    const double handValue = QLocale().toDouble(ui->PHMS->text().trimmed(), &handValid);
    // An empty field is not filled; a number beyond the limits says the limits.
    if (hand && (!handValid || std::abs(handValue) > kMaxHandDeclination)) {
        const QString field = Tr(language::MagneticDeclination);
        ShowError(this, handValid ? OutOfRangeText(field, -kMaxHandDeclination, kMaxHandDeclination)
                                  : Tr(phrase::FieldNotFilled) + QStringLiteral(" [") + field + u']');
        ui->PHMS->setFocus();
        return false;
    }
    if (ui->PID->text().trimmed().isEmpty()) {
        ShowError(this, Tr(phrase::FieldNotFilled) + QStringLiteral(" [ID]"));
        ui->PID->setFocus();
        return false;
    }
    // The frequency is kept as typed, but printed and exported as a number.
    if (!FrequencyTextReadable(ui->PFreq->text())) {
        ShowError(this, Tr(phrase::FrequencyNotNumber).arg(ui->LFreq->text()));
        ui->PFreq->setFocus();
        return false;
    }
    if (m_coordinates->latitudeIsZero() || m_coordinates->longitudeIsZero()) {
        ShowError(this, Tr(phrase::ErrorOfEnteringCoordinates));
        ui->PNS->setFocus();
        return false;
    }

    WaitCursor wait;
    const QSqlDatabase db = db::Connection();
    const bool editing = m_points.state() == PointsList::State::Edit;
    const qint64 editedCode = editing ? m_points.buffer().code : 0;
    const QString id = ui->PID->text();
    const QString type = ui->PType->currentText();
    const QString lat = m_coordinates->latitudeText();
    const QString lon = m_coordinates->longitudeText();

    const QList<qint64> same = FindSamePoints(db, id, type, lat, lon);
    const bool itself = same.size() == 1 && editing && same.front() == editedCode;
    if (!same.isEmpty() && !itself) {
        wait.restore();
        ShowError(this, Tr(phrase::PointAlreadyExists));
        ui->PNS->setFocus();
        return false;
    }

    // A point saved where it was, its declination still from the table, keeps
    // the declination it has: only moving it reads the table again (the
    // stored declinations follow a new table by their own command in Settings).
    const bool samePlace = editing && lat == m_oldLat && lon == m_oldLon;
    const bool keepTableMs = samePlace && !hand && !m_oldFhms && m_points.buffer().ms.has_value();
    const std::optional<double> tableMs = hand ? std::nullopt
        : keepTableMs ? std::optional<double>(m_oldMs)
                      : nav::MagneticDeclinationFromTable(lat, lon, nav::ProgramMagDecTablePath());
    if (!hand && !tableMs) {
        wait.restore();
        ShowError(this, Tr(phrase::MagDecNotRead));
        ui->CHMS->setChecked(true);
        showHandDeclination();
        ui->PHMS->setFocus();
        return false;
    }
    const double ms = nav::RoundTenth(hand ? handValue : *tableMs);
    const bool moved = ms != m_oldMs || lat != m_oldLat || lon != m_oldLon;

    // A point that is no longer an airport loses its runways and MO points:
    // the user hears what goes before it goes.
    if (editing && type != kAirport) {
        AirportRowCounts owned;
        try {
            owned = CountAirportRows(db, editedCode);
        } catch (const db::SqlError&) {
            wait.restore();
            ShowError(this, Tr(phrase::ErrorQueryOpen) + QStringLiteral(" [Runways]"));
            return false;
        }
        if (owned.runways > 0 || owned.moPoints > 0) {
            QStringList lines;
            if (owned.runways > 0)
                lines << Tr(phrase::RunwaysToDelete).arg(owned.runways);
            if (owned.moPoints > 0)
                lines << Tr(phrase::MOPointsToDelete).arg(owned.moPoints);
            wait.restore();
            const QString name = m_points.buffer().id;
            if (!AskQuestion(this, ListedQuestion(Tr(phrase::NoLongerAirportAsk).arg(name), lines, Tr(phrase::SaveAsk)))) {
                ui->PType->setFocus();
                return false;
            }
        }
    }

    qint64 code = 0;
    try {
        db::Transaction transaction(db);
        PointRecord& p = m_points.buffer();
        p.id = id;
        p.name = ui->PName->text();
        p.freq = ui->PFreq->text();
        p.type = type;
        p.lat = lat;
        p.lon = lon;
        p.ms = ms;
        p.fhms = hand;
        code = m_points.post(db);
        // The routes' flags go with the point's row or not at all.
        if (editing && moved && !nav::MarkRoutesThroughPointNotCalculated(code, this))
            throw SaveAbandoned{};
        // A point that is no longer an airport keeps no runways or MO points.
        if (type != kAirport)
            DeleteAirportRows(db, code);
        transaction.commit();
    } catch (const db::SqlError& e) {
        restartRow();
        wait.restore();
        ShowError(this, db::WithCause(Tr(phrase::ErrorSavingRecord) + QStringLiteral(" [Punkts]"), e));
        return false;
    } catch (const SaveAbandoned&) {
        restartRow();
        return false;
    }

    if (editing && moved)
        Q_EMIT routesMarkedNotCalculated(code);

    try {
        m_points.refreshOn(code);
    } catch (const db::SqlError&) {
        wait.restore();
        ShowError(this, Tr(phrase::ErrorQueryOpen) + QStringLiteral(" [Punkts]"));
    }
    return true;
}

bool TF_PPM::eventFilter(QObject* watched, QEvent* event)
{
    if (!IsEnterKeyPress(event))
        return QDialog::eventFilter(watched, event);
    QWidget* next = nullptr;
    if (watched == ui->PType)
        next = ui->PID;
    else if (watched == ui->PID)
        next = ui->PName;
    else if (watched == ui->PName)
        next = ui->PNS;
    else if (watched == ui->PFreq)
        next = ui->BOK;
    else if (watched == ui->PHMS)
        next = ui->PID;
    if (!next)
        return QDialog::eventFilter(watched, event);
    FocusByEnter(next);
    return true;
}

}  // namespace arvel
