/*
 * Lets the user pick a simulator folder in a tree of the file system and leaves the answer in the
 * shared settings, FSPath and NoSimulator. The tree's current item is the one source of the
 * choice: the path shown in Edit1 follows it, and OK reads it back. The dialog takes whatever
 * folder is selected without testing it; SimulatorFolderProblem does that separately, by trying
 * the folder's declination table. EnsureOwnMagDecTable serves the case without a simulator and
 * writes a table only when the present one does not load.
 */
#include "app/guards.h"
#include "app/tf_shell.h"

#include "app/language.h"
#include "exchange/worlddata.h"
#include "foundation/filepaths.h"
#include "foundation/messages.h"
#include "foundation/phrasebook.h"
#include "foundation/settings.h"
#include "nav/magdec.h"
#include "nav/magdecfile.h"
#include "nav/wmm.h"
#include "ui_tf_shell.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QScreen>

namespace arvel {

namespace {

// The position at which a chosen simulator folder's declination table is tried.
const QString kTestLatitude = QStringLiteral("N57*20.00");
const QString kTestLongitude = QStringLiteral("E061*55.00");

}  // namespace

QString SimulatorFolderProblem(const QString& fsPath)
{
    const QString table = nav::MagDecTablePath(fsPath);
    const QString shown = QDir::toNativeSeparators(QFileInfo(table).absoluteFilePath());
    // The empty path is refused on its own, whatever table path was made from it.
    if (fsPath.isEmpty() || !QFileInfo(table).isFile())
        return Tr(phrase::MagDecFileNotFound) + kMessageBreak + shown;
    // A lookup at one fixed position stands for a test of the whole table. A result of exactly 0
    // counts as a failure just like no result, so the test position must be one where a good table
    // gives another value.
    const std::optional<double> d = nav::MagneticDeclination(kTestLatitude, kTestLongitude, fsPath);
    if (d && *d != 0)
        return QString();
    return shown + kMessageBreak + Tr(phrase::NotMagDecFile);
}

bool EnsureOwnMagDecTable(QString* error)
{
    const QString table = nav::OwnMagDecTablePath();
    // Loading is the test, so a damaged file is replaced as well as a missing one. A table that
    // loads is kept whatever its age; today's date matters only when one is written.
    if (nav::MagDecTable::load(table))
        return true;
    const QString cof = exchange::WorldDataFolder() + exchange::kWmmFile;
    QString reason;
    const auto model = nav::MagneticModel::load(cof, &reason);
    if (!model) {
        *error = Tr(phrase::FileNotFound) + kMessageBreak + QDir::toNativeSeparators(cof);
        return false;
    }
    const QByteArray bytes = nav::MagDecTableBytes(*model, nav::DecimalYear(QDate::currentDate()));
    if (!nav::WriteMagDecTable(table, bytes, &reason)) {
        *error = reason;
        return false;
    }
    return true;
}

QString FolderSetting(const QString& folder)
{
    QString s = QDir::toNativeSeparators(folder);
    // On Windows "C:/Sim" becomes "C:\Sim\", while a drive root such as "C:/" already ends in a
    // separator and gets no second one.
    if (!s.endsWith(u'\\') && !s.endsWith(u'/'))
        s += QDir::separator();
    return s;
}

TF_Shell::TF_Shell(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TF_Shell>()), m_model(new QFileSystemModel(this))
{
    ui->setupUi(this);
    setFixedSize(size());
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    // QFileSystemModel reads no folders until a root path is set; the empty one stands for the top
    // level, above the drives.
    m_model->setRootPath(QString());
    ui->Shell1->setModel(m_model);
    for (int c = 1; c < m_model->columnCount(); ++c)
        ui->Shell1->hideColumn(c);
    ui->Shell1->setSortingEnabled(true);
    ui->Shell1->sortByColumn(0, Qt::AscendingOrder);
    // Open at the top level, as a folder tree starting at the computer does.
    for (const QFileInfo& drive : QDir::drives())
        ui->Shell1->expand(m_model->index(drive.absoluteFilePath()));
    // Must come after setModel, which gives the view a new selection model; a connection made
    // earlier would listen to the old one.
    connect(ui->Shell1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                ui->Edit1->setText(current.isValid() ? QDir::toNativeSeparators(m_model->filePath(current))
                                                     : QString());
            });
    connect(ui->BOK, &QPushButton::clicked, this, &TF_Shell::BOKClick);
    connect(ui->BCancel, &QPushButton::clicked, this, &TF_Shell::BCancelClick);
    connect(ui->BNoSim, &QPushButton::clicked, this, &TF_Shell::BNoSimClick);
    ApplyLanguage(CurrentSettings().Language);
    RegisterLanguageWindow(QStringLiteral("TF_Shell"), this, [this](const QString& f) { ApplyLanguage(f); });
}

TF_Shell::~TF_Shell()
{
    // Runs while ui still exists, since members are destroyed only after this body.
    SilenceChildren(this);
}

void TF_Shell::ApplyLanguage(const QString& languageFile)
{
    ApplyWindowCaptions(this, "TF_Shell", languageFile);
}

bool TF_Shell::selectFolder(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QString folder = FindExistingPath(NativePath(path));
    if (!QFileInfo(folder).isDir())
        return false;
    const QModelIndex index = m_model->index(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
    if (!index.isValid())
        return false;
    // Opens every ancestor, so that the folder is visible in the tree when it becomes current.
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
        ui->Shell1->expand(p);
    // This also fills Edit1, through the currentChanged connection.
    ui->Shell1->setCurrentIndex(index);
    ui->Shell1->scrollTo(index);
    return true;
}

QString TF_Shell::selectedFolder() const
{
    const QModelIndex index = ui->Shell1->currentIndex();
    return index.isValid() ? m_model->filePath(index) : QString();
}

void TF_Shell::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A setting that names no folder leaves the tree where it is.
    selectFolder(CurrentSettings().FSPath);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TF_Shell::BOKClick()
{
    const QString folder = selectedFolder();
    // With nothing selected OK keeps the setting, as the title bar's close does.
    if (!folder.isEmpty()) {
        // Both settings change together: choosing a folder also ends the mode without the
        // simulator.
        CurrentSettings().FSPath = FolderSetting(folder);
        CurrentSettings().NoSimulator = false;
    }
    accept();
}

void TF_Shell::BCancelClick()
{
    // NoSimulator stays as it was. Esc and the title bar go to reject() directly and so do not
    // clear FSPath.
    CurrentSettings().FSPath.clear();
    reject();
}

void TF_Shell::BNoSimClick()
{
    CurrentSettings().FSPath.clear();
    CurrentSettings().NoSimulator = true;
    accept();
}

}  // namespace arvel
