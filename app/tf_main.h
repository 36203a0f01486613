#pragma once

#include "db/rowset.h"
#include "foundation/version.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QAction;

namespace arvel {

namespace Ui {
class TF_Main;
}

class DataGrid;
class TF_Start;

// The program version shown in captions and the About window.
inline const QString kVersion = QStringLiteral(ARVEL_VERSION);

// How start-up reaches the user beyond message boxes; tests replace both.
struct StartupServices
{
    // The splash that shows the statuses; may be null. The main window
    // destroys it at the end of start-up.
    TF_Start* splash = nullptr;
    // Shows the simulator folder chooser modally. It leaves its answer in the
    // setting FSPath: a folder with a trailing separator (OK), empty (Cancel),
    // unchanged (closed by the title bar). Unset: the TF_Shell window.
    std::function<void(QWidget* owner)> chooseFolder;
    // Asks for a flight plan to import in `folder`; empty when cancelled.
    // Unset: a file-open dialog.
    std::function<QString(QWidget* owner, const QString& folder)> chooseFlightPlan;
};

// The main window: the routes list QRoutes (the program's current route),
// the commands of the menu and the buttons, start-up and shutdown.
//
// Construction is the creation step of start-up (settings read, captions
// applied); FormShow() is the rest of it. Commands whose windows live
// elsewhere are signals: whoever builds those windows connects them.
class TF_Main : public QMainWindow
{
    Q_OBJECT

public:
    explicit TF_Main(StartupServices services = {}, QWidget* parent = nullptr);
    ~TF_Main() override;

    // The rest of start-up: database file, simulator folder, settings saved,
    // compaction, connection, routes list. Returns false when the program is
    // to end (nothing may follow but leaving); true when the window is to be
    // shown, also with an empty list after the routes could not be read.
    bool FormShow();

    void ApplyLanguage(const QString& languageFile);

    // The routes list; its current row is the current route (app/routeslist.h).
    db::RowSet& QRoutes() { return m_routes; }
    DataGrid* routesGrid() const;
    QAbstractButton* button(const QString& name) const;  // BCreate, BEdit, BNew, BDel, BGO, BQuit
    QAction* menuAction(const QString& name) const;       // NNew, ViewEdit1, ..., Quit1

    // Closed before the route editor opens when it is showing (route creation
    // asks for the editor while its dialog is still up).
    void setRouteCreationWindow(QWidget* window) { m_routeCreation = window; }
    // Asks for the route text of Paste route; empty when cancelled. Unset: a
    // text input dialog prefilled from the clipboard (tests replace it).
    void setEnterRouteText(std::function<QString(QWidget*)> enter) { m_enterRouteText = std::move(enter); }

    // The texts start-up showed on the splash, in order.
    const QStringList& startupStatuses() const { return m_statuses; }

public Q_SLOTS:
    void BCreateClick();
    void BEditClick();
    void BNewClick();
    // A route typed or pasted as text (not in the original menu).
    void PasteRoute1Click();
    void BDelClick();
    void BGOClick();
    void BQuitClick();
    void N2Click();
    void N3Click();
    void Settings1Click();
    void N4Click();
    // The world data window (not in the original menu): import, then the
    // routes list read again, since moved points make routes not calculated.
    void WorldData1Click();
    void Map1Click();
    void G1DblClick();
    void G1TitleClick(int column);
    // Reads the routes list again (their calculated flags may have changed).
    void RequeryRoutes();

Q_SIGNALS:
    void createRequested();                       // show TF_RCreate
    void editRequested();                         // show TF_Points on the current route
    void importRequested(const QString& fileName); // import this flight plan
    void routeTextRequested(const QString& text);  // import this route text
    void calculatingMORequested();                // show TF_GOReady
    void pointsRequested();                       // show TF_Punkts
    void beaconsRequested();                      // show TF_RSBN
    void mapRequested();                          // show TF_Map
    void settingsRequested();                     // show TF_Setup
    void aboutRequested();                        // show TF_About

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowStartupStatus(const QString& text);
    bool CheckSimulatorFolder();
    // A first start: the database file is missing. Offers to make it, empty
    // or to be filled from the world data once the simulator folder (whose
    // declination table the import needs) is known; makes the empty file.
    // False when the program is to end. `worldImport` receives the chosen
    // countries (empty: the whole world) when the world data is wanted.
    bool OfferNewDatabase(const QString& dbFile, std::optional<QStringList>& worldImport);
    // The world data window; with `countries`, it imports them at once.
    void RunWorldImport(const std::optional<QStringList>& countries);
    void DestroySplash();
    void chooseFolder();

    std::unique_ptr<Ui::TF_Main> ui;
    StartupServices m_services;
    std::function<QString(QWidget*)> m_enterRouteText;
    QPointer<TF_Start> m_splash;
    QPointer<QWidget> m_routeCreation;
    db::RowSet m_routes;
    QStringList m_statuses;
};

}  // namespace arvel
