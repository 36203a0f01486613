#include "exchange/planexport.h"

#include "exchange/flightplan.h"
#include "exchange/planformats.h"
#include "foundation/messages.h"

namespace arvel::exchange {
namespace {

// `bytes` gives the file's content of the route read, once it has been read
// and checked.
ExportResult ExportWith(const std::optional<nav::RouteReport>& route, const std::function<QByteArray()>& bytes,
                        const QString& fileName, QObject* owner)
{
    ExportResult result;
    result.path = fileName;
    if (!route)
        return result;
    QString reason;
    if (!ReplaceFileContent(fileName, bytes(), &reason)) {
        ShowError(owner, SavingErrorText(fileName, reason));
        return result;
    }
    result.written = true;
    return result;
}

}  // namespace

ExportResult ExportFlightPlan(const QSqlDatabase& db, qint64 routeCode, const QString& fileName, QObject* owner)
{
    // Written as the route is read: no point of a long route is kept.
    QByteArray plan;
    const std::optional<nav::RouteReport> route = CheckedRouteForExport(
        [&](qint64& points) {
            std::optional<nav::RouteReport> r;
            plan = ReadFlightPlanBytes(db, routeCode, r, points);
            return r;
        },
        QStringLiteral(" [Routes]"), owner);
    return ExportWith(route, [&plan] { return plan; }, fileName, owner);
}

ExportResult ExportXmlFlightPlan(const QSqlDatabase& db, qint64 routeCode, const QString& fileName, QObject* owner)
{
    const std::optional<nav::RouteReport> route = ReadRouteForExport(db, routeCode, QStringLiteral(" [Routes]"), owner);
    return ExportWith(route, [&route] { return WriteXmlFlightPlan(*route); }, fileName, owner);
}

}  // namespace arvel::exchange
