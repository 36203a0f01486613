#pragma once

#include <QDialog>

#include <memory>

class QFileSystemModel;

namespace arvel {

namespace Ui {
class TF_Shell;
}

// The simulator folder chooser of start-up and of Settings: what it looks for
// (LHint), a tree of the file system's folders (Shell1), the selected
// folder's path (Edit1), "Continue without the simulator" (BNoSim), OK and
// Cancel. OK sets the setting FSPath to the selected folder with a trailing
// separator (and clears NoSimulator); Cancel sets FSPath empty; BNoSim sets
// FSPath empty and NoSimulator; closing the window by its title bar leaves
// them as they were.
class TF_Shell : public QDialog
{
    Q_OBJECT

public:
    explicit TF_Shell(QWidget* parent = nullptr);
    ~TF_Shell() override;

    void ApplyLanguage(const QString& languageFile);

    // Selects a folder in the tree (as a user would); false when it is not there.
    bool selectFolder(const QString& path);
    QString selectedFolder() const;

public Q_SLOTS:
    void BOKClick();
    void BCancelClick();
    void BNoSimClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TF_Shell> ui;
    QFileSystemModel* m_model;
};

// Why the simulator folder `fsPath` (as stored in the settings) cannot be
// used, in the current language: its declination table is missing or is no
// table. Empty when it can.
QString SimulatorFolderProblem(const QString& fsPath);

// Makes sure the program folder holds the declination table used without the
// simulator (nav::OwnMagDecTablePath), writing it from the World Magnetic
// Model of the world data for today when it is missing or unreadable. False,
// with *error set, when it cannot.
bool EnsureOwnMagDecTable(QString* error);

// FSPath as the chooser stores it for a folder: the platform's separators and
// one trailing separator.
QString FolderSetting(const QString& folder);

}  // namespace arvel
