#pragma once

#include <QDialog>

#include <functional>
#include <memory>

namespace arvel {

namespace Ui {
class TF_Setup;
}

// The settings dialog: the interface language, either the built-in English
// texts (item 0 of RGLang) or one of the "*.lng" files of the program folder
// (item 1, the file chosen in FLB). OK with a different choice applies it to
// every window at once and stores it in the settings file.
//
// A second page (Tab2, not in the original window) updates the simulator's
// declination table: BMagDec computes a table from the World Magnetic Model
// for today (nav/magdecfile.h), asks with the year and the largest change,
// keeps the simulator's own file as a backup beside it and replaces the
// table in one step. It takes effect at once, for the points moved or added
// from now on. BRefreshMs brings the stored declinations read from a table up
// to the present table (nav/declinationrefresh.h), saying first how many
// points, thresholds and routes change.
//
// A third page (Tab3) holds the simulator folder (PFSPath, chosen with
// BFSPath in the folder chooser), "without the simulator" (CNoSim) and the
// navigation computers' data folders (PVarnek, POskelo, PTrumava). OK checks
// a changed folder as start-up does and stays open on a refused one.
class TF_Setup : public QDialog
{
    Q_OBJECT

public:
    explicit TF_Setup(QWidget* parent = nullptr);
    ~TF_Setup() override;

    void ApplyLanguage(const QString& languageFile);

    // The language files offered, as listed.
    QStringList languageFiles() const;
    // Chooses an item of RGLang as the user would (0 or 1).
    void chooseItem(int item);
    // Selects a file of FLB by name; false when it is not listed.
    bool selectFile(const QString& name);

public Q_SLOTS:
    void BOKClick();
    void BCancelClick();
    void BMagDecClick();
    void BRefreshMsClick();
    void BFSPathClick();

    // Replaces the folder chooser (tests); it leaves its answer in the
    // settings as TF_Shell does.
    void setFolderChooser(std::function<void(QWidget* owner)> chooser) { m_chooseFolder = std::move(chooser); }

Q_SIGNALS:
    // Stored declinations changed: routes may have become not calculated.
    void declinationsRefreshed();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void RGLangClick(int item);
    void readFiles();
    void showTablePath(const QString& path);
    bool saveSimulatorPage();

    std::unique_ptr<Ui::TF_Setup> ui;
    std::function<void(QWidget* owner)> m_chooseFolder;
};

}  // namespace arvel
