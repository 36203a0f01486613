/*
 * Runs the world data import on the window's own thread and keeps the window usable meanwhile.
 * BImportClick checks its inputs, then stays inside ImportWorld, which reports through progress();
 * that call handles waiting events, so the slots here can run nested within the import. They
 * therefore never stop it directly: they look at m_running and raise m_cancel, which progress()
 * hands back to the import. The window must not close before ImportWorld has returned.
 */
#include "app/tf_world.h"

#include "app/guards.h"
#include "app/language.h"
#include "app/tf_worldedits.h"
#include "db/database.h"
#include "exchange/worlddata.h"
#include "foundation/messages.h"
#include "foundation/phrasebook.h"
#include "foundation/settings.h"
#include "nav/magdec.h"
#include "ui_tf_world.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace arvel {
namespace {

const QString& kBreak = kMessageBreak;

// The meter counts rows; the widget takes an int.
int MeterValue(qint64 rows)
{
    // Limits instead of wrapping: 3,000,000,000 rows give 2,147,483,647, where a plain cast could
    // turn negative.
    return int(std::min<qint64>(rows, std::numeric_limits<int>::max()));
}

}  // namespace

TF_World::TF_World(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TF_World>())
{
    ui->setupUi(this);
    setFixedSize(size());
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    ui->Meter->setMaximum(1);
    connect(ui->BImport, &QPushButton::clicked, this, &TF_World::BImportClick);
    connect(ui->BCancel, &QPushButton::clicked, this, &TF_World::BCancelClick);
    connect(ui->BClose, &QPushButton::clicked, this, &TF_World::BCloseClick);
    connect(ui->BEdits, &QPushButton::clicked, this, &TF_World::BEditsClick);
    ui->Scope->loadCountries(exchange::WorldDataFolder(), CurrentSettings().Language);
    ui->Scope->restoreChoice();
    setRunning(false);
    ApplyLanguage(CurrentSettings().Language);
    RegisterLanguageWindow(QStringLiteral("TF_World"), this, [this](const QString& file) { ApplyLanguage(file); });
}

TF_World::~TF_World()
{
    SilenceChildren(this);
}

void TF_World::ApplyLanguage(const QString& languageFile)
{
    ApplyWindowCaptions(this, "TF_World", languageFile);
    ui->Scope->setLanguage(languageFile);
}

void TF_World::startWith(const QStringList& countries)
{
    ui->Scope->setCountries(countries);
    // Only noted here, so this has to be called before the window is shown.
    m_startOnShow = true;
}

void TF_World::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_startOnShow) {
        // Cleared first, so that showing the window again does not start a second import.
        m_startOnShow = false;
        // Once the window is on the screen, so that the meter can be seen.
        QTimer::singleShot(0, this, &TF_World::BImportClick);
    }
}

void TF_World::setRunning(bool running)
{
    // The flag and the buttons change together, because clicks are delivered during the import;
    // Cancel is the one button enabled then.
    m_running = running;
    ui->Scope->setEnabled(!running);
    ui->BImport->setEnabled(!running);
    ui->BClose->setEnabled(!running);
    ui->BEdits->setEnabled(!running);
    ui->BCancel->setEnabled(running);
}

void TF_World::BImportClick()
{
    if (m_running)
        return;
    GuardedSlot(this, [&] {
        const QString data = exchange::WorldDataFolder();
        // The checks come before any running state is set, so each can simply return and leave the
        // window ready for another try.
        if (!QFileInfo(data + exchange::kAirportsFile).isFile()) {
            ShowError(this, Tr(phrase::WorldDataNotFound) + kBreak + QDir::toNativeSeparators(data));
            return;
        }
        // An empty list would mean the whole world to the import, so having no country chosen must
        // be stopped here.
        if (!ui->Scope->wholeWorld() && ui->Scope->countries().isEmpty()) {
            ShowError(this, Tr(phrase::WorldNoCountry));
            return;
        }
        ui->Scope->saveChoice();
        exchange::WorldImportOptions options;
        options.dataFolder = data;
        options.countries = ui->Scope->wholeWorld() ? QStringList() : ui->Scope->countries();
        options.magDecTable = nav::ProgramMagDecTablePath();
        QString reason;
        // Loaded only to see that it can be read; the import itself is given the path.
        if (!nav::MagDecTable::load(options.magDecTable, &reason)) {
            ShowError(this, Tr(phrase::WorldNeedsMagDec) + kBreak + QDir::toNativeSeparators(options.magDecTable));
            return;
        }

        // A cancel left from an earlier run would otherwise stop this one at its first progress
        // report.
        m_cancel = false;
        setRunning(true);
        // The busy pointer still lets Cancel be clicked.
        QApplication::setOverrideCursor(Qt::BusyCursor);
        m_result = exchange::ImportWorld(db::Connection(), options,
                                         [this](const QString& stage, qint64 done, qint64 total) {
                                             return progress(stage, done, total);
                                         });
        // The pointer and the buttons are put back before the message boxes below open. After a
        // cancel or a failure the window stays open, and Import can be pressed again.
        QApplication::restoreOverrideCursor();
        setRunning(false);

        switch (m_result.outcome) {
        case exchange::WorldImportResult::Outcome::Done:
            ui->Meter->setPosition(ui->Meter->maximum());
            ShowInformation(this, Tr(phrase::WorldImported) + QStringLiteral("\n\n")
                                      + exchange::WorldImportSummaryLines(m_result.summary).join(u'\n'));
            accept();
            break;
        case exchange::WorldImportResult::Outcome::Cancelled:
            ui->Meter->setPosition(0);
            ui->Meter->setText(QString());
            ShowInformation(this, Tr(phrase::WorldCancelled));
            break;
        case exchange::WorldImportResult::Outcome::Failed:
            ui->Meter->setPosition(0);
            ui->Meter->setText(QString());
            ShowError(this, Tr(phrase::WorldImportFailed) + kBreak + m_result.error);
            break;
        }
    });
}

bool TF_World::progress(const QString& stage, qint64 done, qint64 total)
{
    // The maximum is at least 1, so a stage with a total of 0 shows an empty meter and not a range
    // of no length.
    ui->Meter->setMaximum(MeterValue(std::max<qint64>(total, 1)));
    ui->Meter->setPosition(MeterValue(done));
    ui->Meter->setText(stage);
    // The import runs inside this handler: the window is repainted and
    // Cancel heard only here.
    QCoreApplication::processEvents();
    // Read after the events are handled, so a Cancel clicked just now already counts in this call.
    return !m_cancel;
}

void TF_World::BEditsClick()
{
    if (m_running)
        return;
    // The replacement does its own showing, and m_restored is not touched on this path.
    if (m_showEdits) {
        m_showEdits(this);
        return;
    }
    TF_WorldEdits edits(this);
    // Read before the window opens: a failed read has already shown its error, and an empty list
    // gets a message in place of an empty window.
    if (!edits.readEdits())
        return;
    if (edits.edits().isEmpty()) {
        ShowInformation(this, Tr(phrase::WorldEditsNone));
        return;
    }
    edits.exec();
    // Keeps an earlier true, so a later visit that restores nothing does not hide it.
    m_restored = m_restored || edits.restoredRows();
}

void TF_World::BCancelClick()
{
    if (m_running)
        m_cancel = true;
}

void TF_World::BCloseClick()
{
    if (!m_running)
        QDialog::reject();
}

void TF_World::reject()
{
    // Esc while importing asks for the cancel; the window stays until the
    // import has stopped.
    if (m_running)
        m_cancel = true;
    else
        QDialog::reject();
}

void TF_World::closeEvent(QCloseEvent* event)
{
    if (m_running) {
        m_cancel = true;
        // The window has to outlive the import, which still calls back into it; the user closes it
        // again once the import has ended.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

}  // namespace arvel
