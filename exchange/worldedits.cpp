/*
 * Finds the imported rows that have since been changed or deleted, and puts a single one back as
 * the import wrote it. The WorldRows table links a kind and source to a database row and keeps the
 * written values as a JSON array. SQL compares that array with the present row to give a state,
 * and the listing shows every state other than 0. Restoring reads the array back by position, then
 * updates the row or inserts it again under a new code and records it. All of that runs in one
 * transaction, which an exception leaves uncommitted.
 */
#include "exchange/worldedits.h"

#include "db/sql.h"
#include "exchange/worldrows.h"
#include "foundation/phrasebook.h"
#include "nav/beaconsearch.h"
#include "nav/coords.h"
#include "nav/magdec.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <tuple>

namespace arvel::exchange {
namespace {

// Thrown from any depth of a restore when the database's present content doesn't allow it.
// RestoreWorldRow turns it into the error text.
struct Refused
{
    QString text;
};

// `kinds` is the quoted list for the IN clause, while `kind` picks the table and the values to
// compare. Both are needed because airports and navaids share one table.
QString StatesOf(const QString& kinds, const QString& kind)
{
    const QString values = WrittenValuesSql(kind, QStringLiteral("t"));
    // State 2 is a deleted row, 0 an unchanged one and 1 an edited one. The missing row is tested
    // first, so a deleted row counts as deleted even when its written values are unknown. An
    // existing row with unknown values counts as unchanged, and the Unknown column tells it apart.
    // The arguments go in with a single arg call, so a percent sign inside one of them isn't taken
    // for a placeholder.
    return QStringLiteral("SELECT w.Kind AS Kind, w.Source AS Source, w.Code AS Code, "
                          "CASE WHEN t.Code IS NULL THEN 2 WHEN w.Written IS NULL OR w.Written = %1 THEN 0 ELSE 1 END "
                          "AS State, w.Written IS NULL AS Unknown FROM WorldRows w LEFT JOIN %2 t ON t.Code = w.Code WHERE w.Kind IN (%3)")
        .arg(values, TableOfKind(kind), kinds);
}

QString Quoted(const QString& kind)
{
    return u'\'' + kind + u'\'';
}

std::optional<double> OptionalNumber(const QJsonValue& v)
{
    return v.isDouble() ? std::optional<double>(v.toDouble()) : std::nullopt;
}

// Puts one recorded row back, along with the runways an airport lost. It opens no transaction
// itself, so the caller must hold one: a refusal can come after some rows have already been
// written.
class Restorer
{
public:
    Restorer(const QSqlDatabase& db, const nav::MagDecTable& table) : m_db(db), m_table(table), m_writer(db) {}

    void restore(const QString& kind, const QString& source)
    {
        db::Query row(m_db, QStringLiteral("SELECT Code, Written FROM WorldRows WHERE Kind = ? AND Source = ?"));
        row.bind(kind).bind(source).exec();
        // No record means nothing to restore. This is not an error, and the caller still reports
        // success.
        if (!row.next())
            return;
        const qint64 code = row.value(0).toLongLong();
        // Without written values there is nothing to go back to. Only the record is removed, and
        // the row itself stays as it is.
        if (row.value(1).isNull()) {
            db::Query forget(m_db, QStringLiteral("DELETE FROM WorldRows WHERE Kind = ? AND Source = ?"));
            forget.bind(kind).bind(source).exec();
            return;
        }
        const QJsonArray written = QJsonDocument::fromJson(row.value(1).toString().toUtf8()).array();
        // Without a replacement airport, the runway goes to the one whose code is in its array.
        if (kind == kRunwayKind)
            restoreRunway(source, code, written, std::nullopt);
        else if (kind == kBeaconKind)
            restoreBeacon(source, code, written);
        else
            restorePoint(kind, source, code, written);
        // Reached after each kind's branch, so one call covers every record made above, including
        // those of an airport's runways.
        m_writer.bookRecorded();
    }

private:
    bool exists(const QString& table, qint64 code)
    {
        db::Query q(m_db, QStringLiteral("SELECT 1 FROM %1 WHERE Code = ?").arg(table));
        q.bind(code).exec();
        return q.next();
    }

    void restorePoint(const QString& kind, const QString& source, qint64 code, const QJsonArray& w)
    {
        // The array holds ID, type, name, frequency, latitude, longitude, elevation and ATIS, in
        // that order. These positions must stay in step with the values written at import.
        WorldPoint p;
        p.source = source;
        p.id = w.at(0).toString();
        p.type = w.at(1).toString();
        p.name = w.at(2).toString();
        p.freq = w.at(3).toString();
        p.lat = w.at(4).toString();
        p.lon = w.at(5).toString();
        p.elevationFt = OptionalNumber(w.at(6));
        const std::optional<double> atis = OptionalNumber(w.at(7));

        // Looks for another point with the same ID, type and position, which would make the
        // restored one a duplicate. Stored coordinates may have a decimal comma, so both columns
        // are brought to a point before comparing. The row's own code is left out, or an unmoved
        // point would block itself.
        db::Query same(m_db, QStringLiteral("SELECT Code FROM Punkts WHERE ID = ? AND Type = ? AND "
                                            "REPLACE(LAT, ',', '.') = ? AND REPLACE(LON, ',', '.') = ? AND Code <> ?"));
        same.bind(p.id).bind(p.type).bind(p.lat).bind(p.lon).bind(code).exec();
        if (same.next())
            throw Refused{Tr(phrase::PointAlreadyExists)};

        db::Query old(m_db, QStringLiteral("SELECT LAT, LON, MS, FHMS, Type FROM Punkts WHERE Code = ?"));
        old.bind(code).exec();
        if (!old.next()) {
            // The new row gets a new code, so the record has to be pointed at it and the runways
            // moved from the old code to the new one.
            const qint64 made = m_writer.insertPoint(p, m_table.at(p.lat, p.lon), atis);
            m_writer.record(kind, source, made);
            if (kind == kAirportKind)
                restoreRunwaysOf(code, made);
            return;
        }
        const bool typed = old.value(3).toLongLong() != 0;
        // Compared as text once commas are points, so a different decimal sign alone is not a
        // move.
        const bool moved = nav::CommaToDot(old.value(0).toString()) != p.lat
            || nav::CommaToDot(old.value(1).toString()) != p.lon;
        // MS is looked up again only for a moved point whose FHMS is zero. With FHMS set, the
        // present value is kept even though the position changes.
        const double ms = typed || !moved ? old.value(2).toDouble() : m_table.at(p.lat, p.lon);
        // Taken from the row as it was before the update, which puts the written type back.
        const bool wasAirport = old.value(4).toString() == p.type;
        m_writer.updatePoint(code, p, ms, atis);
        m_writer.record(kind, source, code);
        // Made an airport again: the runways its change of type deleted come back.
        if (kind == kAirportKind && !wasAirport)
            restoreRunwaysOf(code, code);
        // Routes through this point were calculated with the position it is now leaving, so they
        // are marked as not calculated.
        if (moved)
            db::Exec(m_db, QStringLiteral("UPDATE Routes SET FCalc = FALSE WHERE Code IN "
                                          "(SELECT Route FROM Points WHERE Punkt = %1)")
                               .arg(code));
    }

    // The runways deleted with airport `oldCode`, made again on `airport`.
    void restoreRunwaysOf(qint64 oldCode, qint64 airport)
    {
        // Matches records whose runway no longer exists and whose first array element is the old
        // airport code. A record with unknown values yields NULL there and is passed over.
        db::Query runways(m_db, QStringLiteral("SELECT w.Source, w.Code, w.Written FROM WorldRows w "
                                               "LEFT JOIN Runways r ON r.Code = w.Code WHERE w.Kind = ? "
                                               "AND r.Code IS NULL AND json_extract(w.Written, '$[0]') = ?"));
        runways.bind(kRunwayKind).bind(oldCode).exec();
        struct Row
        {
            QString source;
            qint64 code;
            QJsonArray written;
        };
        // Collected before any is restored, because restoring inserts into Runways, which this
        // query is still reading.
        QList<Row> rows;
        while (runways.next())
            rows.append({runways.value(0).toString(), runways.value(1).toLongLong(),
                         QJsonDocument::fromJson(runways.value(2).toString().toUtf8()).array()});
        for (const Row& r : rows)
            restoreRunway(r.source, r.code, r.written, airport);
    }

    void restoreRunway(const QString& source, qint64 code, const QJsonArray& w, std::optional<qint64> newAirport)
    {
        // After an airport is made again the array still holds its old code: written under 120 and
        // now 987, the runway must go to 987, which arrives as newAirport.
        const qint64 airport = newAirport.value_or(static_cast<qint64>(w.at(0).toDouble()));
        db::Query ap(m_db, QStringLiteral("SELECT MS, (SELECT COUNT(*) FROM Runways WHERE AP = p.Code) "
                                          "FROM Punkts p WHERE Code = ? AND Type = 'Airport'"));
        ap.bind(airport).exec();
        // The query asks for type 'Airport', so a point the user has turned into another type
        // counts as missing too.
        if (!ap.next())
            throw Refused{Tr(phrase::WorldRestoreAirportFirst)};
        RunwayValues v;
        v.designator = w.at(1).toString();
        v.course = OptionalNumber(w.at(2));
        v.threshold = w.at(3).toDouble() != 0;
        v.tlat = w.at(4).toString();
        v.tlon = w.at(5).toString();

        db::Query old(m_db, QStringLiteral("SELECT TLat, TLon, TMS, TFHMS, TMCourse, FT FROM Runways WHERE Code = ?"));
        old.bind(code).exec();
        if (!old.next()) {
            // Counted afresh for each runway, so those just inserted are included: with nine
            // present a tenth is made, with ten it is refused. When this happens while an airport
            // is being restored, the airport is not restored either. An existing runway is updated
            // without this limit.
            if (ap.value(1).toLongLong() >= 10)
                throw Refused{Tr(phrase::WorldRestoreTooManyRunways)};
            if (v.threshold)
                v.tms = m_table.at(v.tlat, v.tlon);
            const qint64 made = m_writer.insertRunway(airport, v);
            m_writer.record(kRunwayKind, source, made);
            return;
        }
        const bool typed = old.value(3).toLongLong() != 0;
        const bool moved = nav::CommaToDot(old.value(0).toString()) != v.tlat
            || nav::CommaToDot(old.value(1).toString()) != v.tlon;
        if (v.threshold) {
            // The stored value is kept if TFHMS is set or the threshold hasn't moved. A NULL has
            // nothing to keep, so the table is asked.
            if ((typed || !moved) && !old.value(2).isNull())
                v.tms = old.value(2).toDouble();
            else
                v.tms = m_table.at(v.tlat, v.tlon);
        }
        // True if the threshold moved, its flag changed, or the course differs. The isNull
        // comparison catches a course present on one side only. Going from 95 back to 93 sets it;
        // restoring just a renamed designator does not.
        const bool geometry = moved || old.value(5).toBool() != v.threshold
            || old.value(4).isNull() != !v.course || (v.course && old.value(4).toDouble() != *v.course);
        m_writer.updateRunway(code, airport, v, geometry);
        m_writer.record(kRunwayKind, source, code);
    }

    void restoreBeacon(const QString& source, qint64 code, const QJsonArray& w)
    {
        WorldBeacon b;
        b.source = source;
        b.id = w.at(0).toString();
        b.name = w.at(1).toString();
        b.lat = w.at(2).toString();
        b.lon = w.at(3).toString();
        // Elements 4 and 6 of the array are not read here, hence the gaps in the numbering.
        b.freqMhz = w.at(5).toDouble();
        b.angle = w.at(7).toDouble();
        b.rangeKm = w.at(8).toDouble();
        if (!exists(QStringLiteral("RSBN"), code)) {
            m_writer.record(kBeaconKind, source, m_writer.insertBeacon(b));
            return;
        }
        m_writer.updateBeacon(code, b);
        m_writer.record(kBeaconKind, source, code);
        // Whatever was computed from the beacon as the user had it is stale.
        nav::ClearBeaconDependents(m_db, code);
    }

    // A copy of the handle still uses the same connection, so the work stays inside the caller's
    // transaction.
    QSqlDatabase m_db;
    // Held by reference, so the table must outlive this object.
    const nav::MagDecTable& m_table;
    WorldRowWriter m_writer;
};

}  // namespace

QString WorldRowStatesSql()
{
    const QString points = Quoted(kAirportKind) + QStringLiteral(", ") + Quoted(kNavaidKind);
    // One query covers both point kinds, since they lie in the same table; either kind would pick
    // it.
    return StatesOf(points, kAirportKind) + QStringLiteral(" UNION ALL ")
        + StatesOf(Quoted(kRunwayKind), kRunwayKind) + QStringLiteral(" UNION ALL ")
        + StatesOf(Quoted(kBeaconKind), kBeaconKind);
}

QList<WorldEdit> ListWorldEdits(const QSqlDatabase& db)
{
    QList<WorldEdit> out;
    // A database without the table has no imported rows, and merely listing must not create it.
    if (!db.tables().contains(QStringLiteral("WorldRows")))
        return out;
    EnsureWorldRowsTable(db);
    // For a deleted row the ID and name are those written; a runway is named
    // by its airport's ID and its designator.
    const QString sql = QStringLiteral(
        "SELECT s.Kind, s.Source, s.State, "
        "CASE s.Kind WHEN 'Runway' THEN (SELECT ID FROM Punkts WHERE Code = COALESCE(r.AP, json_extract(w.Written, '$[0]'))) "
        "  WHEN 'Beacon' THEN COALESCE(b.ID, json_extract(w.Written, '$[0]')) "
        "  ELSE COALESCE(p.ID, json_extract(w.Written, '$[0]')) END, "
        "CASE s.Kind WHEN 'Runway' THEN COALESCE(r.Runway, json_extract(w.Written, '$[1]')) "
        "  WHEN 'Beacon' THEN COALESCE(b.Name, json_extract(w.Written, '$[1]')) "
        "  ELSE COALESCE(p.Name, json_extract(w.Written, '$[2]')) END "
        "FROM (SELECT Kind, Source, Code, State FROM (%1) WHERE State <> 0) s "
        "JOIN WorldRows w ON w.Kind = s.Kind AND w.Source = s.Source "
        "LEFT JOIN Punkts p ON s.Kind IN ('Airport', 'Navaid') AND p.Code = s.Code "
        "LEFT JOIN Runways r ON s.Kind = 'Runway' AND r.Code = s.Code "
        "LEFT JOIN RSBN b ON s.Kind = 'Beacon' AND b.Code = s.Code");
    // For rows that still exist the present ID and name win over the written ones, so the user
    // sees the names in use now.
    db::Query q(db, sql.arg(WorldRowStatesSql()));
    q.exec();
    while (q.next()) {
        out.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toInt() == 2, q.value(3).toString(),
                    q.value(4).toString()});
    }
    // Sorted by kind, then ID, then name, since the joined query promises no order.
    std::sort(out.begin(), out.end(), [](const WorldEdit& a, const WorldEdit& b) {
        return std::tie(a.kind, a.id, a.name) < std::tie(b.kind, b.id, b.name);
    });
    return out;
}

bool RestoreWorldRow(const QSqlDatabase& db, const QString& kind, const QString& source, const QString& magDecTable,
                     QString* error)
{
    QString reason;
    // Loaded before the transaction starts, so an unreadable table ends the call with the database
    // untouched.
    const auto table = nav::MagDecTable::load(magDecTable, &reason);
    if (!table) {
        if (error)
            *error = Tr(phrase::MagDecNotRead) + u'\n' + QDir::toNativeSeparators(magDecTable);
        return false;
    }
    try {
        db::Transaction transaction(db);
        EnsureWorldRowsTable(db);
        Restorer(db, *table).restore(kind, source);
        // Reached only if nothing was thrown. Every catch below leaves the changes uncommitted and
        // goes on to return false.
        transaction.commit();
        return true;
    } catch (const Refused& r) {
        if (error)
            *error = r.text;
    } catch (const db::SqlError& e) {
        if (error)
            *error = QString::fromStdString(e.what());
    } catch (const nav::CoordinateError& e) {
        if (error)
            *error = e.message();
    }
    return false;
}

}  // namespace arvel::exchange
