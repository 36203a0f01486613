#include "nav/beaconsearch.h"

#include "db/database.h"
#include "db/sql.h"
#include "foundation/messages.h"
#include "foundation/phrasebook.h"
#include "nav/coords.h"

#include <optional>

namespace arvel::nav {
namespace {

const QString kCandidatesSql = QStringLiteral(
    "SELECT RSBNSelect.RSBN, RSBN.ID, RSBN.Code, RSBN.Name, RSBN.FVOR, RSBNSelect.L"
    " FROM RSBNSelect INNER JOIN RSBN ON RSBNSelect.RSBN = RSBN.Code"
    " ORDER BY RSBNSelect.L, RSBN.Code");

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
        db::Query q(db, QStringLiteral("SELECT Code, ID, LAT, LON, Range FROM RSBN"));
        q.exec();
        while (q.next()) {
            const QSqlQuery& row = q.raw();
            Position beacon;
            try {
                beacon.lat = StoredCoordToRadians(CommaToDot(row.value(2).toString()));
                beacon.lon = StoredCoordToRadians(CommaToDot(row.value(3).toString()));
            } catch (const CoordinateError& e) {
                const QString name = QStringLiteral("%1 (%2)").arg(row.value(1).toString()).arg(row.value(0).toLongLong());
                result.unreadable << name;
                unreadableTexts << name + QStringLiteral(": ") + e.message();
                continue;
            }
            // Null reads as 0: such a beacon serves only its own position.
            const double range = row.value(4).toDouble();
            const double d = GreatCircleDistance(beacon, position);
            if (d <= range)
                candidates.push_back({row.value(0).toLongLong(), RoundTenth(d)});
        }
    } catch (const db::SqlError&) {
        ShowError(owner, Tr(phrase::ErrorQueryOpen) + QStringLiteral(" [RSBN]"));
        return result;
    }

    try {
        for (const Candidate& c : candidates) {
            db::Query insert(db, QStringLiteral("INSERT INTO RSBNSelect (RSBN, L) VALUES (?, ?)"));
            insert.bind(c.code).bind(c.distanceKm).exec();
        }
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

}  // namespace arvel::nav
