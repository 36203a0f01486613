/*
 * Compares stored declinations with a table's values in one read-only pass, then writes the
 * differences in a second. The plan carries row codes and new values between the passes, so the
 * write needs no table and changes just the points and runways listed. The routes are not listed:
 * the plan holds their count, and the write finds them again from the changed points.
 */
#include "nav/declinationrefresh.h"

#include "db/sql.h"
#include "nav/coords.h"
#include "nav/magdec.h"
#include "nav/runwaycorrection.h"

#include <QSet>

#include <optional>

namespace arvel::nav {
namespace {

std::optional<double> TableValue(const MagDecTable& table, const QString& lat, const QString& lon)
{
    try {
        return table.at(lat, lon);
    } catch (const CoordinateError&) {
        return std::nullopt;
    }
}

bool Differs(const QVariant& stored, double value)
{
    return stored.isNull() || RoundTenth(stored.toDouble()) != value;
}

}  // namespace

DeclinationRefresh PlanDeclinationRefresh(const QSqlDatabase& db, const MagDecTable& table)
{
    DeclinationRefresh plan;
    // The NULL test is needed because in SQL a NULL flag does not satisfy "= FALSE".
    db::Query points(db, QStringLiteral("SELECT Code, LAT, LON, MS FROM Punkts WHERE FHMS = FALSE OR FHMS IS NULL"));
    points.exec();
    QSet<qint64> changed;
    while (points.next()) {
        const auto ms = TableValue(table, points.value(1).toString(), points.value(2).toString());
        if (ms && Differs(points.value(3), *ms)) {
            plan.points.append({points.value(0).toLongLong(), *ms});
            changed.insert(points.value(0).toLongLong());
        }
    }
    db::Query runways(db, QStringLiteral("SELECT Code, TLat, TLon, TMS FROM Runways "
                                         "WHERE FT = TRUE AND (TFHMS = FALSE OR TFHMS IS NULL) "
                                         "AND TLat IS NOT NULL AND TLon IS NOT NULL"));
    runways.exec();
    while (runways.next()) {
        const auto tms = TableValue(table, runways.value(1).toString(), runways.value(2).toString());
        if (tms && Differs(runways.value(3), *tms))
            plan.runways.append({runways.value(0).toLongLong(), *tms});
    }
    if (!changed.isEmpty()) {
        db::Query routes(db, QStringLiteral("SELECT DISTINCT p.Route, p.Punkt FROM Points p "
                                            "JOIN Routes r ON r.Code = p.Route WHERE r.FCalc = TRUE"));
        routes.exec();
        // A set, since a route through three changed points gives three rows but counts once.
        QSet<qint64> marked;
        while (routes.next()) {
            if (changed.contains(routes.value(1).toLongLong()))
                marked.insert(routes.value(0).toLongLong());
        }
        plan.routes = int(marked.size());
    }
    return plan;
}

void ApplyDeclinationRefresh(const QSqlDatabase& db, const DeclinationRefresh& plan, QObject* owner)
{
    db::Transaction transaction(db);
    db::Query point(db, QStringLiteral("UPDATE Punkts SET MS = ? WHERE Code = ?"));
    db::Query routes(db, QStringLiteral("UPDATE Routes SET FCalc = FALSE WHERE FCalc = TRUE AND Code IN "
                                        "(SELECT Route FROM Points WHERE Punkt = ?)"));
    for (const auto& [code, ms] : plan.points) {
        point.rebind().bind(ms).bind(code).exec();
        routes.rebind().bind(code).exec();
    }
    db::Query runway(db, QStringLiteral("UPDATE Runways SET TMS = ? WHERE Code = ?"));
    for (const auto& [code, tms] : plan.runways) {
        runway.rebind().bind(tms).bind(code).exec();
        // Follows the TMS update, so the correction is computed again with the new value already
        // in the row.
        UpdateRunwayCorrection(owner, code);
    }
    transaction.commit();
}

}  // namespace arvel::nav
