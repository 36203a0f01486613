// arvel: the desktop program. It takes no command-line options; everything it
// needs lies in the program folder: beside it, or the user's own folder when
// it is installed (foundation/userfolder.h).

#include "app/arvelapplication.h"
#include "app/guimessages.h"
#include "app/pictures.h"
#include "app/tf_about.h"
#include "app/tf_main.h"
#include "app/tf_setup.h"
#include "app/tf_start.h"
#include "foundation/messages.h"
#include "foundation/userfolder.h"
#include "reference/beaconsdata.h"
#include "reference/airportdata.h"
#include "app/widgets/pointsdata.h"
#include "reference/tf_ap.h"
#include "reference/tf_beacon.h"
#include "reference/tf_goready.h"
#include "reference/tf_gop.h"
#include "reference/tf_gopunkts.h"
#include "reference/tf_ppm.h"
#include "reference/tf_punkts.h"
#include "reference/tf_rsbn.h"
#include "reference/tf_vpp.h"
#include "routes/routewindows.h"
#include "routes/tf_points.h"
#include "app/widgets/tf_ppmsel.h"
#include "routes/tf_psh.h"
#include "routes/tf_rcreate.h"
#include "app/widgets/tf_rsbnsel.h"

#include <QIcon>

// Creates the windows once, as locals, and connects them before the event loop starts. Order of
// declaration matters: locals die in reverse, so the windows given &main go before `main`, the
// lists outlive the windows they are passed to, and the application object goes last.
int main(int argc, char** argv)
{
    arvel::ArvelApplication app(argc, argv);
    arvel::GuiMessages messages;
    // Declared after `messages`, so it is gone before the object it points to.
    arvel::ScopedMessages installed(&messages);
    arvel::SetApplicationTitle(QStringLiteral("Arvel"));
    // The desktop entry arvel.desktop and its icon belong to this program.
    QGuiApplication::setDesktopFileName(QStringLiteral("arvel"));
    // Drawing a QPixmap needs the application object, so this cannot move above it.
    QApplication::setWindowIcon(QIcon(arvel::AboutPicture(QSize(64, 64))));
    // Without a program folder the program ends with code 1 before any of its windows is created.
    if (!arvel::SelectProgramFolder())
        return 1;

    // The splash comes first and is painted before any other window exists.
    auto* splash = new arvel::TF_Start;
    splash->show();
    // The event loop does not run until the end of main(), so the splash has to be painted by hand
    // and pending window system events handled here.
    splash->repaint();
    QCoreApplication::processEvents();

    arvel::StartupServices services;
    services.splash = splash;
    arvel::TF_Main main(services);
    arvel::PointsList pointsList;
    arvel::TF_PPM pointEditor(pointsList, &main);
    arvel::TF_PPMSel pointPicker(&main);
    arvel::TF_Points routeEditor(main.QRoutes(), pointPicker, &main);
    arvel::TF_RCreate routeCreation(main.QRoutes(), &main);
    // The same editor is also given to the points window, so the mode is set anew before each
    // opening.
    routeEditor.setPointEditor(pointsList, [&pointEditor] {
            pointEditor.setMode(arvel::TF_PPM::Mode::Edit);
            pointEditor.exec();
        });
    arvel::TF_PSH exportToNA(main.QRoutes(), &main);
    routeEditor.setExportDialog(exportToNA);
    arvel::ConnectRouteWindows(main, routeCreation, routeEditor);
    arvel::TF_Punkts pointsWindow(pointsList, pointEditor, &main);
    pointsWindow.setRoutesList(&main.QRoutes());
    // The window is named as the connection's context object, so the connection ends with it and
    // the lambda cannot run with a dangling reference. The other connections here follow the same
    // pattern.
    QObject::connect(&main, &arvel::TF_Main::pointsRequested, &pointsWindow, [&pointsWindow] { pointsWindow.exec(); });
    arvel::TF_RSBNSel beaconPicker(&main);
    routeEditor.setBeaconPicker(beaconPicker);
    arvel::BeaconTable beaconRecord;
    arvel::TF_Beacon beaconEditor(beaconRecord, &main);
    arvel::TF_RSBN beaconsWindow(beaconRecord, beaconEditor, &main);
    QObject::connect(&main, &arvel::TF_Main::beaconsRequested, &beaconsWindow, [&beaconsWindow] { beaconsWindow.exec(); });
    arvel::RunwaysList runways;
    arvel::MOPointsList moPoints;
    arvel::TF_VPP runwayEditor(runways, &main);
    arvel::TF_GOP moPointEditor(moPoints, &main);
    arvel::TF_GOPunkts moPointsWindow(pointsList, moPoints, moPointEditor, pointPicker, &main);
    arvel::TF_AP airportWindow(pointsList, runways, runwayEditor, moPointsWindow, beaconPicker, &main);
    QObject::connect(&pointsWindow, &arvel::TF_Punkts::airportRequested, &airportWindow,
                     [&airportWindow] { airportWindow.exec(); });
    // Passed in by a setter because the airport window needs objects that are created after the
    // route editor.
    routeEditor.setAirportWindow(pointsList, airportWindow);
    arvel::TF_GOReady moCalculation(pointsList, airportWindow, &main);
    QObject::connect(&main, &arvel::TF_Main::calculatingMORequested, &moCalculation,
                     [&moCalculation] { moCalculation.exec(); });
    arvel::TF_About about(&main);
    arvel::TF_Setup setup(&main);
    QObject::connect(&main, &arvel::TF_Main::aboutRequested, &about, [&about] { about.exec(); });
    QObject::connect(&main, &arvel::TF_Main::settingsRequested, &setup, [&setup] { setup.exec(); });

    // Runs after all connections are made, so a signal sent from it finds its receiver. False ends
    // the program with code 0, without showing the main window or entering the event loop.
    if (!main.FormShow())
        return 0;
    main.show();
    return app.exec();
}
