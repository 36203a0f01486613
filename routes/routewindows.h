#pragma once

namespace arvel {

class TF_Main;
class TF_Points;
class TF_RCreate;

// Puts the route windows behind the main window's commands: Create (BCreate,
// NNew) shows route creation, View/Edit (BEdit, ViewEdit1, a double click on
// the routes list) shows the route editor on the current route, and route
// creation, once it has written and selected a new route, runs View/Edit,
// which closes it before the editor opens; a flight plan chosen for import
// (BNew, Importpln1) is imported and, when it was stored, opened in the editor
// the same way. The windows must have been built on main.QRoutes().
void ConnectRouteWindows(TF_Main& main, TF_RCreate& creation, TF_Points& editor);

}  // namespace arvel
