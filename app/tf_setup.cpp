/*
 * Edits the program's settings and offers two maintenance jobs on magnetic declination. Showing
 * the window fills its pages from the settings, and OK writes them back: first the simulator page,
 * which may be refused and keeps the window open, then the language. Cancel simply closes, so the
 * controls hold the user's changes until OK. The two declination buttons work at once and do not
 * wait for OK; each prepares its result, asks, and only then writes.
 */
#include "app/tf_setup.h"

#include "app/guards.h"
#include "app/language.h"
#include "app/tf_shell.h"
#include "db/database.h"
#include "db/sql.h"
#include "nav/declinationrefresh.h"
#include "exchange/worlddata.h"
#include "foundation/filepaths.h"
#include "foundation/messages.h"
#include "foundation/phrasebook.h"
#include "foundation/phrases.h"
#include "foundation/settings.h"
#include "nav/magdec.h"
#include "nav/magdecfile.h"
#include "nav/wmm.h"
#include "ui_tf_setup.h"

#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace arvel {
namespace {

const QString& kBreak = kMessageBreak;

// The sign turns into a letter in front: -45 with N and S gives "S45". Zero counts as positive, so
// it gives "N0".
QString Degrees(int value, QChar positive, QChar negative)
{
    return (value < 0 ? negative : positive) + QString::number(std::abs(value));
}

}  // namespace

TF_Setup::TF_Setup(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TF_Setup>())
{
    ui->setupUi(this);
    setFixedSize(size());
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // Both buttons signal when the choice moves, one going off and one coming on; only the one
    // coming on acts.
    connect(ui->RGLang_0, &QRadioButton::toggled, this, [this](bool on) { if (on) RGLangClick(0); });
    connect(ui->RGLang_1, &QRadioButton::toggled, this, [this](bool on) { if (on) RGLangClick(1); });
    connect(ui->BOK, &QPushButton::clicked, this, &TF_Setup::BOKClick);
    connect(ui->BCancel, &QPushButton::clicked, this, &TF_Setup::BCancelClick);
    connect(ui->BMagDec, &QPushButton::clicked, this, &TF_Setup::BMagDecClick);
    connect(ui->BRefreshMs, &QPushButton::clicked, this, &TF_Setup::BRefreshMsClick);
    connect(ui->BFSPath, &QPushButton::clicked, this, &TF_Setup::BFSPathClick);
    connect(ui->CNoSim, &QCheckBox::toggled, this, [this](bool on) { ui->BFSPath->setEnabled(!on); });
    readFiles();
    ApplyLanguage(CurrentSettings().Language);
    RegisterLanguageWindow(QStringLiteral("TF_Setup"), this, [this](const QString& f) { ApplyLanguage(f); });
}

TF_Setup::~TF_Setup()
{
    // Runs in the body, while ui and the other members that the slots use still exist.
    SilenceChildren(this);
}

void TF_Setup::ApplyLanguage(const QString& languageFile)
{
    ApplyWindowCaptions(this, "TF_Setup", languageFile);
}

void TF_Setup::readFiles()
{
    // Emptying the list also drops its selection, so a caller that needs one must select again
    // afterwards, as FormShow does.
    ui->FLB->clear();
    // Matched without regard to case, as on the system the files come from.
    const QStringList files =
        QDir(ProgramFolder()).entryList({QStringLiteral("*.lng")}, QDir::Files | QDir::Readable, QDir::Name);
    ui->FLB->addItems(files);
}

QStringList TF_Setup::languageFiles() const
{
    QStringList out;
    for (int i = 0; i < ui->FLB->count(); ++i)
        out << ui->FLB->item(i)->text();
    return out;
}

// The name must match exactly, including case. When it is not in the list the selection stays as
// it was.
bool TF_Setup::selectFile(const QString& name)
{
    for (int i = 0; i < ui->FLB->count(); ++i) {
        if (ui->FLB->item(i)->text() == name) {
            ui->FLB->setCurrentRow(i);
            return true;
        }
    }
    return false;
}

void TF_Setup::chooseItem(int item)
{
    QRadioButton* button = item == 0 ? ui->RGLang_0 : ui->RGLang_1;
    // Checking a button that is already checked sends no signal, so the click handler is called
    // directly; otherwise the file list could keep the wrong visibility.
    if (button->isChecked())
        RGLangClick(item);
    else
        button->setChecked(true);
}

void TF_Setup::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

// Loads everything from the settings again, so edits dropped with Cancel do not reappear the next
// time the window opens.
void TF_Setup::FormShow()
{
    const Settings& s = CurrentSettings();
    showTablePath(QDir::toNativeSeparators(nav::ProgramMagDecTablePath()));
    ui->PFSPath->setText(s.FSPath);
    ui->CNoSim->setChecked(s.NoSimulator);
    // Set here as well, because the check box signals only when its state changes.
    ui->BFSPath->setEnabled(!s.NoSimulator);
    ui->PVarnek->setText(s.NADataPath_Varnek);
    ui->POskelo->setText(s.NADataPath_Oskelo);
    ui->PTrumava->setText(s.NADataPath_Trumava);
    ui->LMagDecResult->clear();
    readFiles();
    const QString language = CurrentSettings().Language;
    const QString path = LanguageFilePath(language, ProgramFolder());
    // A language whose file cannot be found is treated like no language, and the first choice is
    // shown.
    if (!language.isEmpty() && !path.isEmpty()) {
        // The row is selected before the choice is made, since RGLangClick takes the first file
        // when no row is selected.
        selectFile(QFileInfo(path).fileName());
        chooseItem(1);
    } else {
        chooseItem(0);
    }
}

// A path wraps at its blanks and slashes but not at backslashes: one that
// would be wider than the page is shortened in the middle, and its tool tip
// keeps it whole.
void TF_Setup::showTablePath(const QString& path)
{
    QLabel* label = ui->LMagDecPath;
    // The whole path goes in first, because the width test below measures the label's present
    // text.
    label->setText(path);
    label->setToolTip(path);
    const QMargins margins = ui->Tab2Layout->contentsMargins();
    // What the page leaves between its margins: 400 wide with margins of 9 on both sides gives
    // 382.
    const int room = ui->PC->currentWidget()->width() - margins.left() - margins.right();
    if (label->minimumSizeHint().width() > room)
        label->setText(label->fontMetrics().elidedText(path, Qt::ElideMiddle, room));
}

void TF_Setup::RGLangClick(int item)
{
    ui->FLB->setVisible(item == 1);
    // Gives the list a selection when it appears, so that OK finds a language to take.
    if (item == 1 && ui->FLB->currentRow() < 0 && ui->FLB->count() > 0)
        ui->FLB->setCurrentRow(0);
}

void TF_Setup::BFSPathClick()
{
    // The chooser answers in the settings; the page keeps the answer until OK.
    Settings& s = CurrentSettings();
    // Both values are kept aside and put back at the end, so choosing a folder changes the page
    // but not the settings in force.
    const QString fsPath = s.FSPath;
    const bool noSimulator = s.NoSimulator;
    // The chooser is to start from what stands on the page, which may differ from the stored
    // folder.
    s.FSPath = ui->PFSPath->text();
    // A replacement chooser, when set, is called instead of the dialog and must answer in the
    // settings in the same way.
    if (m_chooseFolder) {
        m_chooseFolder(this);
    } else {
        TF_Shell shell(this);
        shell.exec();
    }
    // No simulator and no folder ticks the box; a folder goes into the field. If neither is set,
    // the page keeps what it had.
    if (s.NoSimulator && s.FSPath.isEmpty())
        ui->CNoSim->setChecked(true);
    else if (!s.FSPath.isEmpty())
        ui->PFSPath->setText(s.FSPath);
    s.FSPath = fsPath;
    s.NoSimulator = noSimulator;
}

// The simulator page into the settings, checked as start-up checks it. False,
// after the message, when the folder is refused.
bool TF_Setup::saveSimulatorPage()
{
    Settings& s = CurrentSettings();
    const bool noSimulator = ui->CNoSim->isChecked();
    // With no simulator the folder field is ignored and an empty path is stored, whatever the
    // field still shows.
    const QString fsPath = noSimulator ? QString() : ui->PFSPath->text().trimmed();
    const QString varnek = AdjustDataFolder(ui->PVarnek->text().trimmed(), kDefaultVarnekPath);
    const QString oskelo = AdjustDataFolder(ui->POskelo->text().trimmed(), kDefaultOskeloPath);
    const QString trumava = AdjustDataFolder(ui->PTrumava->text().trimmed(), kDefaultTrumavaPath);
    // The folder counts only when a simulator is used: if the box was ticked before and still is,
    // text left in the field is no change.
    const bool folderChanged = noSimulator != s.NoSimulator || (!noSimulator && fsPath != s.FSPath);
    // Checked only when changed, so a stored folder that has since gone missing does not keep the
    // user from changing other settings.
    if (folderChanged) {
        QString problem;
        if (noSimulator) {
            // The program's own table has to exist before the settings say that there is no
            // simulator, so a failure here refuses the change.
            if (!EnsureOwnMagDecTable(&problem))
                problem = Tr(phrase::OwnMagDecNotMade) + kBreak + problem;
        } else {
            problem = SimulatorFolderProblem(fsPath);
        }
        if (!problem.isEmpty()) {
            // OK can be pressed from any page; the one with the refused folder is brought forward
            // before the message.
            ui->PC->setCurrentWidget(ui->Tab3);
            ShowError(this, problem);
            return false;
        }
    }
    // With nothing changed the settings are not written, and OK still counts as successful.
    if (!folderChanged && varnek == s.NADataPath_Varnek && oskelo == s.NADataPath_Oskelo
        && trumava == s.NADataPath_Trumava)
        return true;
    // The settings are first touched here, after every check, so a refusal leaves them as they
    // were.
    if (folderChanged) {
        s.FSPath = fsPath;
        s.NoSimulator = noSimulator;
    }
    s.NADataPath_Varnek = varnek;
    s.NADataPath_Oskelo = oskelo;
    s.NADataPath_Trumava = trumava;
    SaveSettings();
    return true;
}

void TF_Setup::BOKClick()
{
    // Set only by a completed save: if saving is refused or breaks off, it stays false and the
    // window stays open.
    bool saved = false;
    GuardedSlot(this, [&] { saved = saveSimulatorPage(); });
    if (!saved)
        return;
    GuardedSlot(this, [&] {
        // Stays empty for the first choice, and also when the second is chosen but no file is
        // selected.
        QString language;
        if (ui->RGLang_1->isChecked() && ui->FLB->currentItem())
            language = ui->FLB->currentItem()->text();
        Settings& settings = CurrentSettings();
        // Applying a language renews every registered window, this one included, so it is done
        // only for a real change.
        if (language != settings.Language) {
            settings.Language = language;
            WaitCursor wait;
            ApplyLanguageToAllWindows(language);
            SaveLanguageSetting();
        }
    });
    accept();
}

void TF_Setup::BCancelClick()
{
    reject();
}

void TF_Setup::BRefreshMsClick()
{
    GuardedSlot(this, [&] {
        const QString table = nav::ProgramMagDecTablePath();
        WaitCursor wait;
        // The table is read afresh on each click, so the plan follows the file as it is now.
        const auto loaded = nav::MagDecTable::load(table);
        if (!loaded) {
            wait.restore();
            ShowError(this, Tr(phrase::MagDecNotRead) + kBreak + QDir::toNativeSeparators(table));
            return;
        }
        const QSqlDatabase db = db::Connection();
        // The plan only works out the changes. It gives the counts for the question, and the same
        // plan is applied after a yes, so what is written is what was asked about.
        const nav::DeclinationRefresh plan = nav::PlanDeclinationRefresh(db, *loaded);
        wait.restore();
        if (plan.empty()) {
            ShowInformation(this, Tr(phrase::RefreshMsNone));
            return;
        }
        if (!AskQuestion(this, Tr(phrase::RefreshMsAsk).arg(plan.points.size()).arg(plan.runways.size()).arg(plan.routes)))
            return;
        // The first wait cursor ended before the question, so the writing gets one of its own.
        WaitCursor writing;
        try {
            nav::ApplyDeclinationRefresh(db, plan, this);
        } catch (const db::SqlError&) {
            writing.restore();
            ShowError(this, Tr(phrase::ErrorSavingRecord) + QStringLiteral(" [Punkts]"));
            return;
        }
        writing.restore();
        // Sent only after the write succeeded and before the closing message, so listeners can
        // already update while that message is open.
        Q_EMIT declinationsRefreshed();
        ShowInformation(this, Tr(phrase::RefreshMsDone).arg(plan.points.size()).arg(plan.runways.size()).arg(plan.routes));
    });
}

// Works out a new table from the magnetic model for today's date, tells the user how far it
// differs from the old one, and writes it after a yes.
void TF_Setup::BMagDecClick()
{
    GuardedSlot(this, [&] {
        const QString table = nav::ProgramMagDecTablePath();
        const QString shown = QDir::toNativeSeparators(QFileInfo(table).absoluteFilePath());
        // Only a table start-up has accepted is replaced.
        if ((CurrentSettings().FSPath.isEmpty() && !CurrentSettings().NoSimulator) || !QFileInfo(table).isFile()) {
            ShowError(this, Tr(phrase::MagDecFileNotFound) + kBreak + shown);
            return;
        }
        const QString cof = exchange::WorldDataFolder() + exchange::kWmmFile;
        QString error;
        WaitCursor wait;
        const auto model = nav::MagneticModel::load(cof, &error);
        if (!model) {
            wait.restore();
            ShowError(this, Tr(phrase::FileNotFound) + kBreak + QDir::toNativeSeparators(cof));
            return;
        }
        const double year = nav::DecimalYear(QDate::currentDate());
        const auto update = nav::PlanMagDecUpdate(table, *model, year, &error);
        // The work is done and a message or question follows in either case, so the cursor goes
        // back before the result is tested.
        wait.restore();
        if (!update) {
            ShowError(this, Tr(phrase::MagDecUpdateFailed) + kBreak + error);
            return;
        }
        QLocale locale;
        // Otherwise some locales would write the year with a thousands separator, as in 2,026.95.
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        // Two decimals: mid-December is 2026.95, not 2027.0.
        const QString yearText = locale.toString(year, 'f', 2);
        const QString backup = QFileInfo(table + nav::kMagDecBackupSuffix).fileName();
        QStringList ask{Tr(phrase::MagDecUpdateAsk).arg(yearText)};
        // This must stay the second entry of the list, because ask[1] is shown again on the page
        // after the update. Without a readable old table there is no change to measure, so another
        // sentence takes its place.
        ask << (update->oldReadable ? Tr(phrase::MagDecLargestChange)
                                          .arg(locale.toString(update->largestChange, 'f', 1),
                                               Degrees(update->changeLatitude, u'N', u'S'),
                                               Degrees(update->changeLongitude, u'E', u'W'))
                                    : Tr(phrase::MagDecOldUnreadable));
        // The sentence depends on whether a backup already lies beside the table, so this has to
        // be looked up before the new table is written.
        ask << (QFileInfo::exists(table + nav::kMagDecBackupSuffix) ? Tr(phrase::MagDecBackupKept).arg(backup)
                                                                      : Tr(phrase::MagDecBackupMade).arg(backup));
        if (!AskQuestion(this, ask.join(u'\n')))
            return;
        WaitCursor writing;
        if (!nav::WriteMagDecTable(table, update->file, &error)) {
            writing.restore();
            ShowError(this, Tr(phrase::MagDecUpdateFailed) + kBreak + error);
            return;
        }
        writing.restore();
        // Leaves the largest change and the year on the page after the message is closed; FormShow
        // clears them at the next opening.
        ui->LMagDecResult->setText(ask[1] + u'\n' + Tr(phrase::MagDecUpdated).arg(yearText));
        ShowInformation(this, Tr(phrase::MagDecUpdated).arg(yearText));
    });
}

}  // namespace arvel
