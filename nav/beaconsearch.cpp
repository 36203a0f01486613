#include "nav/beaconsearch.h"

#include "db/database.h"
#include "db/sql.h"
#include "foundation/messages.h"
#include "foundation/phrasebook.h"
#include "nav/coords.h"

#include <cmath>
#include <optional>

namespace arvel::nav {
namespace {

const QString kCandidatesSql = QStringLiteral(
    "SELECT RSBNSelect.RSBN, RSBN.ID, RSBN.Code, RSBN.Name, RSBN.FVOR, RSBNSelect.L"
    " FROM RSBNSelect INNER JOIN RSBN ON RSBNSelect.RSBN = RSBN.Code"
    " ORDER BY RSBNSelect.L, RSBN.Code");

// Radians of a coordinate in the exact stored form ("N57*20.00",
// "E061*55.00", a comma allowed for the point), read without building any
// text: the search reads every beacon of the file. The value is the one the
// general reader gives (degrees + minutes / 60, the minutes as the double
// nearest to the decimal text, which hundredths / 100.0 is). Any other text
// returns false and goes to the general reader.
bool ReadStoredForm(QStringView text, int degreeDigits, double& radians)
{
    if (text.size() != degreeDigits + 7)
        return false;
    const char16_t letter = text[0].unicode();
    double sign = 1;
    switch (letter) {
    case u'S': case u's': case u'W': case u'w':
        sign = -1;
        break;
    case u'N': case u'n': case u'E': case u'e':
        break;
    default:
        return false;
    }
    const auto digit = [&](qsizetype i, int& value) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c - u'0');
        return true;
    };
    int degrees = 0, hundredths = 0;
    qsizetype i = 1;
    for (; i <= degreeDigits; ++i) {
        if (!digit(i, degrees))
            return false;
    }
    if (text[i] != u'*' || !digit(i + 1, hundredths) || !digit(i + 2, hundredths)
        || (text[i + 3] != u'.' && text[i + 3] != u',') || !digit(i + 4, hundredths) || !digit(i + 5, hundredths))
        return false;
    radians = (degrees + (hundredths / 100.0) / 60.0) * kDegToRad * sign;
    return true;
}

double ReadCoordinate(const QString& text, int degreeDigits)
{
    double radians = 0;
    if (ReadStoredForm(text, degreeDigits, radians))
        return radians;
    return StoredCoordToRadians(CommaToDot(text));
}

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
        db::Query q(db, QStringLiteral("SELECT Code, ID, LAT, LON, Range FROM RSBN"));
        q.exec();
        while (q.next()) {
            const QSqlQuery& row = q.raw();
            // Null reads as 0: such a beacon serves only its own position.
            const double range = row.value(4).toDouble();
            Position beacon;
            try {
                beacon.lat = ReadCoordinate(row.value(2).toString(), 2);
                beacon.lon = ReadCoordinate(row.value(3).toString(), 3);
            } catch (const CoordinateError& e) {
                const QString name = QStringLiteral("%1 (%2)").arg(row.value(1).toString()).arg(row.value(0).toLongLong());
                result.unreadable << name;
                unreadableTexts << name + QStringLiteral(": ") + e.message();
                continue;
            }
            // No great circle is shorter than the difference of the
            // latitudes: most beacons of the world are out of range by that
            // alone. The margin keeps every beacon whose distance the full
            // formula could put within range.
            if (std::abs(beacon.lat - position.lat) * kRadToDeg * kKmPerDegree > range + kLatitudeMarginKm)
                continue;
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
