/*
 * Connects the main window's requests to the creation window, the editor and the import commands,
 * which is how those windows get opened.
 */
#include "routes/routewindows.h"

#include "app/tf_main.h"
#include "routes/exchangecommands.h"
#include "routes/tf_points.h"
#include "routes/tf_rcreate.h"

namespace arvel {

void ConnectRouteWindows(TF_Main& main, TF_RCreate& creation, TF_Points& editor)
{
    main.setRouteCreationWindow(&creation);
    // The receiver is the same window the lambda captures, so Qt drops the connection when that
    // window is destroyed.
    QObject::connect(&main, &TF_Main::createRequested, &creation, [&creation] { creation.exec(); });
    QObject::connect(&main, &TF_Main::editRequested, &editor, [&editor] { editor.exec(); });
    QObject::connect(&creation, &TF_RCreate::viewEditRequested, &main, &TF_Main::BEditClick);
    QObject::connect(&main, &TF_Main::importRequested, &main,
                     [&main](const QString& file) { ImportFlightPlanCommand(main, file); });
    QObject::connect(&main, &TF_Main::routeTextRequested, &main,
                     [&main](const QString& text) { ImportRouteTextCommand(main, text); });
}

}  // namespace arvel
