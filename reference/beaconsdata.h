#pragma once

#include "nav/beaconsearch.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// The beacons of table RSBN as the beacons window and the beacon editor use
// them: the list's SELECT, the editor's record (ABeacon) and the statements
// that add, change and delete a beacon together with the values computed from
// it. Every text a user typed is a bound parameter; keys stand in the SQL.
namespace arvel {

// The range of every RSBN station and the default range of a new beacon, km.
inline constexpr double kRsbnRangeKm = 360;

// One row of RSBN. Empty optionals are Null in the file.
struct BeaconRecord
{
    qint64 code = 0;                 // 0: not yet in the file
    QString id;                      // upper case, up to 10 characters
    QString name;                    // up to 50 characters; empty is stored as Null
    QString lat;                     // stored form "N57*20.00"
    QString lon;                     // stored form "E061*55.00"
    bool vor = true;                 // FVOR: TRUE for a VOR-DME, FALSE for an RSBN station
    std::optional<double> freq;      // MHz, 1 to 999.999; required for a VOR-DME
    std::optional<qint64> channel;   // RSBN channel 0 to 99; Null for a VOR-DME
    std::optional<double> angle;     // VOR-DME angle, degrees; 0 for an RSBN station
    std::optional<double> range;     // service range, km; 360 for an RSBN station
};

// The beacons list QRSBN: Code, ID, Name, LAT, LON, Freq, FVOR, Angle, Channel
// of every beacon, in ID order.
QString BeaconsListSql();

// The editor's record ABeacon: one beacon read from RSBN (edit) or a new one
// (insert), held in a buffer that the editor fills and posts or cancels.
// The list window opens it before the editor shows and closes it afterwards.
class BeaconTable
{
public:
    enum class State { Browse, Edit, Insert };

    // Makes sure table RSBN can be read. Throws db::SqlError (then closed).
    void open(const QSqlDatabase& db);
    // Drops the buffer; back to Browse.
    void close();
    bool isOpen() const { return m_open; }

    // Reads beacon `code` into the buffer as the current beacon; false when
    // there is none. Throws db::SqlError.
    bool locate(const QSqlDatabase& db, qint64 code);
    // The beacon locate() found (an empty record before that).
    const BeaconRecord& current() const { return m_current; }

    State state() const { return m_state; }
    // Puts the current beacon into edit state: the buffer holds its values.
    void edit();
    // Starts a new beacon: an empty buffer without a Code.
    void append();
    BeaconRecord& buffer() { return m_buffer; }
    const BeaconRecord& buffer() const { return m_buffer; }
    // Writes the buffer (UPDATE by Code in edit state, INSERT in insert
    // state) inside the caller's transaction and returns the beacon's Code;
    // the state goes back to Browse, current() stays as read. Throws
    // db::SqlError, state unchanged.
    qint64 post(const QSqlDatabase& db);
    // Drops the buffer (a new beacon is discarded, an edited one restored).
    void cancel();

private:
    bool m_open = false;
    State m_state = State::Browse;
    BeaconRecord m_current;
    BeaconRecord m_buffer;
};

// Keyed statements; run inside the caller's transaction. Throw db::SqlError.
std::optional<BeaconRecord> ReadBeacon(const QSqlDatabase& db, qint64 code);
qint64 InsertBeacon(const QSqlDatabase& db, const BeaconRecord& beacon);
void UpdateBeacon(const QSqlDatabase& db, const BeaconRecord& beacon);

// Codes of the beacons that are the same beacon as the one given: the same ID
// (compared without regard to case), the same type and the same LAT and LON
// texts. Beacons of one ID at another position or of the other type differ.
QList<qint64> FindSameBeacons(const QSqlDatabase& db, const QString& id, bool vor, const QString& lat,
                              const QString& lon);

// Unlinks a beacon from everything that used it (nav/beaconsearch.h; the
// world data import needs it too).
using nav::ClearBeaconDependents;

// Deletes beacon `code` and clears its dependents (ClearBeaconDependents).
// Run inside a transaction, so that neither half is left alone.
void DeleteBeaconRows(const QSqlDatabase& db, qint64 code);

}  // namespace arvel
