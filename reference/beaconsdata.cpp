/*
 * Reads and writes the beacons of table RSBN and keeps the state of the one being edited. The
 * usual path is open(), then locate() and edit() for an existing beacon or append() for a new one;
 * the caller fills the buffer, and post() picks UPDATE or INSERT from the state. The beacon as
 * read and the buffer are separate copies, so cancelling or a rollback leaves the former intact.
 * Transactions are left to the caller.
 */
#include "reference/beaconsdata.h"

#include "db/sql.h"

namespace arvel {
namespace {

const QString kListSql =
    QStringLiteral("SELECT Code, ID, Name, LAT, LON, Freq, FVOR, Angle, Channel FROM RSBN ORDER BY ID");

// Used only for reading, where values are fetched by name, so the order is free; but a column that
// ReadBeacon() asks for must be listed here.
const QString kFields = QStringLiteral("Code, ID, Name, LAT, LON, FVOR, Freq, Channel, Angle, Range");

// Binds every field but Code, in the order of the INSERT and UPDATE below.
void BindFields(db::Query& q, const BeaconRecord& b)
{
    // The order is ID, Name, LAT, LON, FVOR, Freq, Channel, Angle, Range. Change it only together
    // with both statements, or values land in the wrong columns.
    q.bind(b.id)
        .bind(b.name.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(b.name))
        .bind(b.lat)
        .bind(b.lon)
        .bind(b.vor ? 1 : 0)
        .bindOptional(b.freq)
        .bind(b.channel ? QVariant(*b.channel) : QVariant(QMetaType(QMetaType::LongLong)))
        .bindOptional(b.angle)
        .bindOptional(b.range);
}

}  // namespace

QString BeaconsListSql()
{
    return kListSql;
}

// ---- BeaconTable -----------------------------------------------------------------

void BeaconTable::open(const QSqlDatabase& db)
{
    // Closing first means that a throw below leaves the table closed, because m_open is set only
    // after the read has worked.
    close();
    // A read of the table itself: a missing or unreadable table fails here,
    // before the editor shows anything.
    db::Query q(db, QStringLiteral("SELECT %1 FROM RSBN LIMIT 1").arg(kFields));
    q.exec();
    // The result is ignored on purpose: an RSBN without rows can still be opened to add the first
    // beacon.
    q.next();
    m_open = true;
}

void BeaconTable::close()
{
    cancel();
    m_current = {};
    m_open = false;
}

// The beacon goes into m_current, while the buffer stays empty until edit() copies it. When
// nothing is found, m_current keeps its former beacon, so check the return value.
bool BeaconTable::locate(const QSqlDatabase& db, qint64 code)
{
    cancel();
    const std::optional<BeaconRecord> found = ReadBeacon(db, code);
    if (!found)
        return false;
    m_current = *found;
    return true;
}

// Needs a successful locate() first; without one the buffer has Code 0, which stands for a beacon
// not yet in the file.
void BeaconTable::edit()
{
    m_buffer = m_current;
    m_state = State::Edit;
}

void BeaconTable::append()
{
    m_buffer = BeaconRecord{};
    m_state = State::Insert;
}

// If the write throws, the state is not reset and the buffer keeps what was entered, so the caller
// can correct it and post again. After a success the buffer also stays filled, until the next
// cancel(), edit() or append().
qint64 BeaconTable::post(const QSqlDatabase& db)
{
    qint64 code = 0;
    switch (m_state) {
    case State::Edit:
        UpdateBeacon(db, m_buffer);
        code = m_buffer.code;
        break;
    case State::Insert:
        code = InsertBeacon(db, m_buffer);
        break;
    case State::Browse:
        throw db::SqlError(QStringLiteral("the beacon is not in edit or insert state"), {}, {});
    }
    // The current beacon stays as read: the caller's transaction may still
    // roll this write back.
    m_state = State::Browse;
    return code;
}

void BeaconTable::cancel()
{
    m_state = State::Browse;
    m_buffer = BeaconRecord{};
}

// ---- Statements -------------------------------------------------------------------

std::optional<BeaconRecord> ReadBeacon(const QSqlDatabase& db, qint64 code)
{
    // The first arg() fills in the column list, which contains no percent sign, so the second one
    // finds %2 untouched.
    db::Query q(db, QStringLiteral("SELECT %1 FROM RSBN WHERE Code = %2").arg(kFields).arg(code));
    q.exec();
    if (!q.next())
        return std::nullopt;
    BeaconRecord b;
    b.code = q.integer(QStringLiteral("Code"));
    b.id = q.text(QStringLiteral("ID"));
    b.name = q.text(QStringLiteral("Name"));
    b.lat = q.text(QStringLiteral("LAT"));
    b.lon = q.text(QStringLiteral("LON"));
    b.vor = q.boolean(QStringLiteral("FVOR"));
    b.freq = q.optNumber(QStringLiteral("Freq"));
    // 0 is a valid channel, so Null is tested separately and leaves the optional empty.
    if (!q.isNull(QStringLiteral("Channel")))
        b.channel = q.integer(QStringLiteral("Channel"));
    b.angle = q.optNumber(QStringLiteral("Angle"));
    b.range = q.optNumber(QStringLiteral("Range"));
    return b;
}

qint64 InsertBeacon(const QSqlDatabase& db, const BeaconRecord& beacon)
{
    db::Query q(db, QStringLiteral("INSERT INTO RSBN (ID, Name, LAT, LON, FVOR, Freq, Channel, Angle, Range)"
                                   " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    BindFields(q, beacon);
    q.exec();
    return q.lastInsertId();
}

void UpdateBeacon(const QSqlDatabase& db, const BeaconRecord& beacon)
{
    db::Query q(db, QStringLiteral("UPDATE RSBN SET ID = ?, Name = ?, LAT = ?, LON = ?, FVOR = ?, Freq = ?,"
                                   " Channel = ?, Angle = ?, Range = ? WHERE Code = %1")
                        .arg(beacon.code));
    BindFields(q, beacon);
    q.exec();
    if (q.rowsAffected() != 1)
        throw db::SqlError(QStringLiteral("beacon %1 not found").arg(beacon.code), QStringLiteral("UPDATE RSBN"),
                           {});
}

QList<qint64> FindSameBeacons(const QSqlDatabase& db, const QString& id, bool vor, const QString& lat,
                              const QString& lon)
{
    // LAT and LON are compared as texts, so one position written in two ways counts as two. A
    // stored beacon also matches itself, which a caller checking an edited beacon must allow for.
    db::Query q(db, QStringLiteral("SELECT Code FROM RSBN"
                                   " WHERE ID = ? COLLATE NOCASE AND FVOR = ? AND LAT = ? AND LON = ?"));
    q.bind(id).bind(vor ? 1 : 0).bind(lat).bind(lon).exec();
    QList<qint64> codes;
    while (q.next())
        codes << q.value(0).toLongLong();
    return codes;
}

void DeleteBeaconRows(const QSqlDatabase& db, qint64 code)
{
    // No row count is checked: for a Code that is already gone the dependents are still cleared.
    db::Exec(db, QStringLiteral("DELETE FROM RSBN WHERE Code = %1").arg(code));
    ClearBeaconDependents(db, code);
}

}  // namespace arvel
