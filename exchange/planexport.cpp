#include "exchange/planexport.h"

#include "exchange/flightplan.h"
#include "foundation/messages.h"

namespace arvel::exchange {

ExportResult ExportFlightPlan(const QSqlDatabase& db, qint64 routeCode, const QString& fileName, QObject* owner)
{
    ExportResult result;
    result.path = fileName;
    const std::optional<nav::RouteReport> route = ReadRouteForExport(db, routeCode, QStringLiteral(" [Routes]"), owner);
    if (!route)
        return result;
    QString reason;
    if (!ReplaceFileContent(fileName, WriteFlightPlan(*route), &reason)) {
        ShowError(owner, SavingErrorText(fileName, reason));
        return result;
    }
    result.written = true;
    return result;
}

}  // namespace arvel::exchange
