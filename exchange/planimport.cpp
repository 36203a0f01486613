/*
 * Turns the bytes of a flight plan file into a stored route. ImportFlightPlan reads the file and
 * hands its bytes to ImportFlightPlanBytes, which has them parsed, blanks positions that stand for
 * "unknown" and passes the plan to StorePlan for writing. A step that fails has shown its message
 * by the time nullopt comes back, so a caller adds none. ImportFlightPlanBytes uses the file name
 * for the messages and the route name and does not open the file.
 */
#include "exchange/planimport.h"

#include "exchange/flightplan.h"
#include "foundation/messages.h"
#include "foundation/phrasebook.h"
#include "nav/coords.h"

#include <QFile>
#include <QFileInfo>

namespace arvel::exchange {
namespace {

std::optional<ImportedRoute> Fail(QObject* owner, const QString& text)
{
    ShowError(owner, text);
    return std::nullopt;
}

}  // namespace

QString RouteNameOfFile(const QString& fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    // The last dot decides: "EDDF.v2.pln" gives "EDDF.v2", a name without a dot is kept whole, and
    // ".pln" gives an empty name.
    const qsizetype dot = name.lastIndexOf(u'.');
    return nav::ApostrophesToBackquotes(dot < 0 ? name : name.left(dot));
}

std::optional<QByteArray> ReadPlanFile(const QString& fileName, QObject* owner)
{
    QFile file(fileName);
    if (file.open(QIODevice::ReadOnly)) {
        QByteArray bytes = file.readAll();
        // readAll returns what it got even when reading breaks off, so the error state is checked
        // as well. An empty file passes here and is left to the parser.
        if (file.error() == QFileDevice::NoError)
            return bytes;
    }
    ShowError(owner, Tr(phrase::ErrorOfReadingTheFile) + QFileInfo(fileName).fileName());
    return std::nullopt;
}

std::optional<ImportedRoute> ImportFlightPlan(const QSqlDatabase& db, const QString& fileName, const QString& magDecTable,
                                              QObject* owner)
{
    const std::optional<QByteArray> bytes = ReadPlanFile(fileName, owner);
    if (!bytes)
        return std::nullopt;
    return ImportFlightPlanBytes(db, *bytes, fileName, magDecTable, owner);
}

std::optional<ImportedRoute> ImportFlightPlanBytes(const QSqlDatabase& db, const QByteArray& bytes,
                                                   const QString& fileName, const QString& magDecTable, QObject* owner)
{
    const QString shownName = QFileInfo(fileName).fileName();
    const FlightPlanReading reading = ReadFlightPlan(bytes);
    switch (reading.problem) {
    case FlightPlanProblem::None:
        break;
    case FlightPlanProblem::Unreadable:
        return Fail(owner, Tr(phrase::ErrorOfReadingTheFile) + shownName);
    case FlightPlanProblem::WrongFormat:
        return Fail(owner, Tr(phrase::WrongFormatOfTheFile) + shownName
                               + (reading.where.isEmpty() ? QString() : QStringLiteral(" (") + reading.where + u')'));
    }
    // A waypoint at 0 N 0 E is one whose position the planner did not know.
    FlightPlan plan = reading.plan;
    for (FlightPlanWaypoint& w : plan.waypoints) {
        const std::optional<nav::Position> p = nav::ReadStoredPosition(w.lat, w.lon);
        // Both values must be exactly zero, so a point on the equator at 10 E keeps its position.
        // The emptied texts make StorePlan look the point up by ID and type.
        if (p && p->lat == 0 && p->lon == 0)
            w.lat = w.lon = QString();
    }
    std::optional<ImportedRoute> imported = StorePlan(db, plan, RouteNameOfFile(fileName), magDecTable, owner);
    // The reader has already cut identifiers longer than a stored ID; the
    // summary names them with the short IDs made for other formats.
    if (imported)
        for (const QString& id : plan.shortenedIds)
            imported->shortIds << id + QStringLiteral(" → ") + id.left(kMaxPointIdLength);
    return imported;
}

}  // namespace arvel::exchange
