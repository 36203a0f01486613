#include "exchange/planexport.h"

#include "exchange/flightplan.h"
#include "exchange/planformats.h"
#include "foundation/messages.h"

namespace arvel::exchange {
namespace {

ExportResult ExportWith(QByteArray (*write)(const nav::RouteReport&), const QSqlDatabase& db, qint64 routeCode,
                        const QString& fileName, QObject* owner, nav::RoutePart part = nav::RoutePart::All)
{
    ExportResult result;
    result.path = fileName;
    const std::optional<nav::RouteReport> route =
        ReadRouteForExport(db, routeCode, QStringLiteral(" [Routes]"), owner, part);
    if (!route)
        return result;
    QString reason;
    if (!ReplaceFileContent(fileName, write(*route), &reason)) {
        ShowError(owner, SavingErrorText(fileName, reason));
        return result;
    }
    result.written = true;
    return result;
}

}  // namespace

ExportResult ExportFlightPlan(const QSqlDatabase& db, qint64 routeCode, const QString& fileName, QObject* owner)
{
    return ExportWith(WriteFlightPlan, db, routeCode, fileName, owner, nav::RoutePart::FlightPlan);
}

ExportResult ExportXmlFlightPlan(const QSqlDatabase& db, qint64 routeCode, const QString& fileName, QObject* owner)
{
    return ExportWith(WriteXmlFlightPlan, db, routeCode, fileName, owner);
}

}  // namespace arvel::exchange
