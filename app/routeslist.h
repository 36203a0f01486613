#pragma once

#include "db/rowset.h"

#include <QString>

// The routes list QRoutes of the main window. Its current row is the current
// route of the whole program: route creation, the route editor, the
// calculation, the flight log and the imports and exports read the route's
// Code and calculated flag from it and re-query and re-position it after they
// change routes. These helpers are what they use; the row set itself is
// TF_Main::QRoutes().
namespace arvel {

// Code, Name, S, Vilka, FL, AP_V, AP_P, Dep_ID, Dest_ID, FCalc of every route,
// by Name, then S.
QString RoutesListSql();

// Code of the current route; 0 when the list is empty or closed.
qint64 CurrentRouteCode(const db::RowSet& routes);
// The current route's FCalc is true (false on an empty list).
bool CurrentRouteCalculated(const db::RowSet& routes);

// Re-runs the list and puts it on the route `code`; when that route is gone,
// on the same row number (or the last row). Throws db::SqlError.
void RequeryRoutesAt(db::RowSet& routes, qint64 code);

// Shows the current route as not calculated without re-running the list (the
// caller has cleared FCalc in the file).
void SetCurrentRouteNotCalculated(db::RowSet& routes);

}  // namespace arvel
