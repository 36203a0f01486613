/*
 * Supplies the routes query and the helpers that read, reposition or mark its current row; without
 * an open, non-empty list, the readers give 0 or false and the marking does nothing.
 */
#include "app/routeslist.h"

namespace arvel {

QString RoutesListSql()
{
    return QStringLiteral("SELECT Code, Name, S, Vilka, FL, AP_V, AP_P, Dep_ID, Dest_ID, FCalc "
                          "FROM Routes ORDER BY Name, S");
}

qint64 CurrentRouteCode(const db::RowSet& routes)
{
    if (!routes.isOpen() || routes.isEmpty())
        return 0;
    return routes.integer(QStringLiteral("Code"));
}

bool CurrentRouteCalculated(const db::RowSet& routes)
{
    if (!routes.isOpen() || routes.isEmpty())
        return false;
    return routes.boolean(QStringLiteral("FCalc"));
}

void RequeryRoutesAt(db::RowSet& routes, qint64 code)
{
    routes.requery();
    // 0 stands for no current route, so the row stays where requery() left it.
    if (code != 0)
        routes.locateKey(code);
}

void SetCurrentRouteNotCalculated(db::RowSet& routes)
{
    if (routes.isOpen() && !routes.isEmpty())
        routes.setValue(routes.currentRow(), QStringLiteral("FCalc"), false);
}

}  // namespace arvel
