#include "nav/beaconsearch.h"

#include "db/database.h"
#include "db/direct.h"
#include "db/sql.h"
#include "foundation/messages.h"
#include "foundation/phrasebook.h"
#include "nav/coords.h"

#include <array>
#include <cmath>
#include <optional>

namespace arvel::nav {
namespace {

const QString kCandidatesSql = QStringLiteral(
    "SELECT RSBNSelect.RSBN, RSBN.ID, RSBN.Code, RSBN.Name, RSBN.FVOR, RSBNSelect.L"
    " FROM RSBNSelect INNER JOIN RSBN ON RSBNSelect.RSBN = RSBN.Code"
    " ORDER BY RSBNSelect.L, RSBN.Code");

constexpr double kLatitudeMarginKm = 1.0;

struct Candidate
{
    qint64 code;
    double distanceKm;  // rounded
};

}  // namespace

BeaconSearchResult FindBeaconsInRange(Position position, QObject* owner)
{
    BeaconSearchResult result;
    const QSqlDatabase db = db::Connection();

    // One transaction for the emptying and the filling: the list a picker
    // reads is either the whole of this search or the whole of the last one,
    // and twenty inserts cost one commit instead of twenty.
    std::optional<db::Transaction> transaction;
    try {
        transaction.emplace(db);
        db::Exec(db, QStringLiteral("DELETE FROM RSBNSelect"));
    } catch (const db::SqlError&) {
        ShowError(owner, Tr(phrase::ErrorOfClearing) + QStringLiteral(" [RSBNSelect]"));
        return result;
    }

    // The candidates are found before any is stored, so that a failed read
    // of the beacons leaves no half list behind.
    QList<Candidate> candidates;
    QStringList unreadableTexts;
    try {
        // Straight through SQLite: every beacon of the world is read, and
        // QtSql would copy all five values of each into QVariants first.
        db::DirectQuery q(db, QStringLiteral("SELECT Code, ID, LAT, LON, Range FROM RSBN"));
        while (q.next()) {
            // Null reads as 0: such a beacon serves only its own position.
            // A stored number is taken where it is; a text is read as ever.
            const db::DirectQuery::StoredValue stored = q.storedValue(4);
            const bool storedNumber = (stored.kind == db::DirectQuery::Stored::Integer
                                       || stored.kind == db::DirectQuery::Stored::Real)
                                      && std::isfinite(stored.real);
            const std::optional<double> range = stored.kind == db::DirectQuery::Stored::Null ? 0.0
                                                : storedNumber ? std::optional<double>(stored.real)
                                                               : ReadStoredNumber(q.value(4));
            // The route calculation's reading of a stored position, from
            // SQLite's bytes: the same texts refused, the same radians.
            const std::optional<Position> placed = ReadStoredPosition(q, 2, 3);
            if (!placed || !range) {
                const QString lat = q.text(2);
                const QString lon = q.text(3);
                const QVariant storedRange = q.value(4);
                const QString id = q.text(1);
                result.unreadable << QStringLiteral("%1 (%2)").arg(id).arg(q.integer(0));
                unreadableTexts << QStringLiteral("Beacon %1 (%2 %3): ").arg(id, lat, lon)
                        + (placed ? QStringLiteral("the range '%1' cannot be read").arg(storedRange.toString())
                                  : QStringLiteral("the coordinates cannot be read"));
                continue;
            }
            // No great circle is shorter than the difference of the
            // latitudes: most beacons of the world are out of range by that
            // alone. The margin keeps every beacon whose distance the full
            // formula could put within range.
            const Position beacon = *placed;
            if (std::abs(beacon.lat - position.lat) * kRadToDeg * kKmPerDegree > *range + kLatitudeMarginKm)
                continue;
            const double d = GreatCircleDistance(beacon, position);
            if (d <= *range)
                candidates.push_back({q.integer(0), RoundTenth(d)});
        }
    } catch (const db::SqlError&) {
        ShowError(owner, Tr(phrase::ErrorQueryOpen) + QStringLiteral(" [RSBN]"));
        return result;
    }

    try {
        db::RepeatedStatement insert(db, QStringLiteral("INSERT INTO RSBNSelect (RSBN, L) VALUES (?, ?)"));
        for (const Candidate& c : candidates)
            insert.run(std::array<db::BoundNumber, 2>{c.code, c.distanceKm});
        transaction->commit();
    } catch (const db::SqlError&) {
        ShowError(owner, Tr(phrase::ErrorQueryOpen) + QStringLiteral(" [RSBNSelect]"));
        return result;
    }

    if (!unreadableTexts.isEmpty())
        ShowError(owner, unreadableTexts.join(u'\n'));
    result.candidates = int(candidates.size());
    result.outcome = candidates.isEmpty() ? BeaconSearchResult::Outcome::NoneInRange
                                          : BeaconSearchResult::Outcome::Found;
    return result;
}

QString BeaconCandidatesSql()
{
    return kCandidatesSql;
}

QList<BeaconCandidate> ReadBeaconCandidates(const QSqlDatabase& db)
{
    db::Query q(db, kCandidatesSql);
    q.exec();
    QList<BeaconCandidate> out;
    while (q.next()) {
        BeaconCandidate c;
        c.code = q.value(0).toLongLong();
        c.id = q.value(1).toString();
        c.name = q.value(3).toString();
        c.vor = q.value(4).toLongLong() != 0;
        c.distanceKm = q.value(5).toDouble();
        out << c;
    }
    return out;
}

void ClearBeaconDependents(const QSqlDatabase& db, qint64 code)
{
    db::Exec(db, QStringLiteral("UPDATE Runways SET IZPU_P = NULL, Sm_P = NULL, Zm_P = NULL"
                                " WHERE AP IN (SELECT Code FROM Punkts WHERE RSBN = %1)")
                     .arg(code));
    db::Exec(db, QStringLiteral("UPDATE Punkts SET RSBN = NULL WHERE RSBN = %1").arg(code));
    db::Exec(db, QStringLiteral("UPDATE Points SET RSBN = NULL, Sm = NULL, Zm = NULL, UKm = NULL, Am = NULL,"
                                " Dm = NULL WHERE RSBN = %1")
                     .arg(code));
}

BeaconDependents ReadBeaconDependents(const QSqlDatabase& db, qint64 code)
{
    BeaconDependents d;
    db::Query points(db, QStringLiteral("SELECT Routes.Name, COUNT(*) FROM Points INNER JOIN Routes"
                                        " ON Points.Route = Routes.Code WHERE Points.RSBN = %1"
                                        " GROUP BY Routes.Code, Routes.Name ORDER BY Routes.Name, Routes.Code")
                             .arg(code));
    points.exec();
    while (points.next()) {
        d.routes << points.value(0).toString();
        d.routePoints += points.value(1).toInt();
    }
    db::Query airports(db, QStringLiteral("SELECT ID FROM Punkts WHERE RSBN = %1 ORDER BY ID, Code").arg(code));
    airports.exec();
    while (airports.next())
        d.airports << airports.value(0).toString();
    d.runwayCorrections =
        db::Scalar(db, QStringLiteral("SELECT COUNT(*) FROM Runways WHERE AP IN (SELECT Code FROM Punkts WHERE RSBN = %1)"
                                      " AND (IZPU_P IS NOT NULL OR Sm_P IS NOT NULL OR Zm_P IS NOT NULL)")
                           .arg(code))
            .toInt();
    return d;
}

}  // namespace arvel::nav
