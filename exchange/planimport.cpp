#include "exchange/planimport.h"

#include "db/sql.h"
#include "exchange/exportfile.h"
#include "exchange/flightplan.h"
#include "foundation/messages.h"
#include "foundation/phrasebook.h"
#include "nav/coords.h"
#include "nav/magdec.h"

#include <QFile>
#include <QFileInfo>

namespace arvel::exchange {
namespace {

constexpr double kFeetPerMetre = 3.280839895;

// The table is read once per import, and only when a point is new.
class LazyDeclinations
{
public:
    explicit LazyDeclinations(const QString& tablePath) : m_path(tablePath) {}

    std::optional<double> at(const QString& lat, const QString& lon)
    {
        if (!m_tried) {
            m_tried = true;
            m_table = nav::MagDecTable::load(m_path);
        }
        if (!m_table)
            return std::nullopt;
        return m_table->at(lat, lon);
    }
    const QString& path() const { return m_path; }

private:
    QString m_path;
    bool m_tried = false;
    std::optional<nav::MagDecTable> m_table;
};

// A stored row may carry a decimal comma ("N57*20,00"); it is the same position.
std::optional<qint64> FindPoint(const QSqlDatabase& db, const FlightPlanWaypoint& w)
{
    const bool airport = w.type == QLatin1String("Airport");
    db::Query q(db, airport
                        ? QStringLiteral("SELECT Code FROM Punkts WHERE ID = ? COLLATE NOCASE AND Type = ? "
                                         "ORDER BY Code LIMIT 1")
                        : QStringLiteral("SELECT Code FROM Punkts WHERE ID = ? COLLATE NOCASE AND Type = ? "
                                         "AND REPLACE(LAT, ',', '.') = ? AND REPLACE(LON, ',', '.') = ? "
                                         "ORDER BY Code LIMIT 1"));
    q.bind(w.id).bind(w.type);
    if (!airport)
        q.bind(w.lat).bind(w.lon);
    q.exec();
    if (!q.next())
        return std::nullopt;
    return q.integer(QStringLiteral("Code"));
}

qint64 InsertPoint(const QSqlDatabase& db, const FlightPlanWaypoint& w, double ms)
{
    db::Query q(db, QStringLiteral("INSERT INTO Punkts (ID, Type, LAT, LON, MS, FHMS, H) VALUES (?, ?, ?, ?, ?, FALSE, ?)"));
    q.bind(w.id).bind(w.type).bind(w.lat).bind(w.lon).bind(ms).bind(w.elevation).exec();
    return q.lastInsertId();
}

qint64 InsertRoute(const QSqlDatabase& db, const QString& name, const FlightPlan& plan)
{
    const qint64 fl = qint64(nav::RoundHalfEven(plan.cruisingAltitude / kFeetPerMetre));
    db::Query q(db, QStringLiteral("INSERT INTO Routes (Name, FL, AP_V, AP_P, Dep_ID, Dest_ID, FCalc) "
                                   "VALUES (?, ?, ?, ?, ?, ?, FALSE)"));
    q.bind(name)
        .bind(fl)
        .bind(nav::FirstCommaField(plan.departureId).left(kPlanIdLength))
        .bind(nav::FirstCommaField(plan.destinationId).left(kPlanIdLength))
        .bind(plan.departureId).bind(plan.destinationId).exec();
    return q.lastInsertId();
}

void InsertRoutePoint(const QSqlDatabase& db, qint64 route, int number, qint64 punkt)
{
    db::Exec(db, QStringLiteral("INSERT INTO Points (Route, Number, Punkt) VALUES (%1, %2, %3)")
                     .arg(route).arg(number).arg(punkt));
}

std::optional<ImportedRoute> Fail(QObject* owner, const QString& text)
{
    ShowError(owner, text);
    return std::nullopt;
}

QString SavingRecordText(const char* table)
{
    return Tr(phrase::ErrorSavingRecord) + QStringLiteral(" [") + QLatin1String(table) + u']';
}

}  // namespace

QString RouteNameOfFile(const QString& fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return nav::ApostrophesToBackquotes(dot < 0 ? name : name.left(dot));
}

std::optional<ImportedRoute> ImportFlightPlan(const QSqlDatabase& db, const QString& fileName, const QString& magDecTable,
                                              QObject* owner)
{
    const QString shownName = QFileInfo(fileName).fileName();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return Fail(owner, Tr(phrase::ErrorOfReadingTheFile) + shownName);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return Fail(owner, Tr(phrase::ErrorOfReadingTheFile) + shownName);
    file.close();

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
    const FlightPlan& plan = reading.plan;

    ImportedRoute result;
    LazyDeclinations declinations(magDecTable);
    const char* table = "Routes";
    try {
        db::Transaction transaction(db);
        result.routeCode = InsertRoute(db, RouteNameOfFile(fileName), plan);
        for (const FlightPlanWaypoint& w : plan.waypoints) {
            table = "Punkts";
            std::optional<qint64> punkt = FindPoint(db, w);
            if (!punkt) {
                const std::optional<double> ms = declinations.at(w.lat, w.lon);
                if (!ms)
                    return Fail(owner, Tr(phrase::ImportMagDecNotRead) + u'\n' + ShownPath(declinations.path()));
                punkt = InsertPoint(db, w, *ms);
                ++result.newPoints;
            }
            table = "Points";
            InsertRoutePoint(db, result.routeCode, ++result.waypoints, *punkt);
        }
        table = "Routes";
        transaction.commit();
        if (!plan.shortenedIds.isEmpty())
            result.note = Tr(phrase::PlanIdsShortened) + u' ' + plan.shortenedIds.join(QStringLiteral(", "));
    } catch (const db::SqlError& e) {
        return Fail(owner, db::WithCause(SavingRecordText(table), e));
    } catch (const nav::CoordinateError& e) {
        // The reader has checked every coordinate; this is a last guard.
        return Fail(owner, Tr(phrase::WrongFormatOfTheFile) + shownName + u'\n' + e.message());
    }
    return result;
}

}  // namespace arvel::exchange
