#pragma once

#include <QList>
#include <QSqlDatabase>

#include <utility>

class QObject;

// Bringing the stored declinations up to a new declination table: every
// point's MS and every threshold's TMS that came from a table (not typed by
// hand) is read again from `table` at its position. Saving a point or a
// runway never does this by itself; the Settings window and `arvel-tool
// refresh-declinations` do, saying first how much changes.
namespace arvel::nav {

class MagDecTable;

struct DeclinationRefresh
{
    QList<std::pair<qint64, double>> points;   // Punkts.Code, new MS (degrees, tenths)
    QList<std::pair<qint64, double>> runways;  // Runways.Code, new TMS
    int routes = 0;  // calculated routes through a changed point: they become not calculated

    bool empty() const { return points.isEmpty() && runways.isEmpty(); }
};

// What would change; writes nothing. Rows whose position cannot be read are
// left out (the editors refuse such positions). Throws db::SqlError.
DeclinationRefresh PlanDeclinationRefresh(const QSqlDatabase& db, const MagDecTable& table);

// Writes the plan in one transaction: the declinations, the routes through a
// changed point marked not calculated, the changed runways' beacon
// corrections computed again (nav/runwaycorrection.h, messages owned by
// `owner`). Throws db::SqlError; nothing is then written.
void ApplyDeclinationRefresh(const QSqlDatabase& db, const DeclinationRefresh& plan, QObject* owner = nullptr);

}  // namespace arvel::nav
