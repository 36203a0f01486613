#pragma once

#include "db/rowset.h"
#include "db/sql.h"

#include <QSqlDatabase>
#include <QString>

#include <optional>

// The airport data the airport window, the runway editor and the MO points
// windows edit: the airport's own fields of Punkts, its runways (Runways) and
// its MO points (GOPunkts). Every text a user typed is a bound parameter; keys
// stand in the SQL.
namespace arvel {

// Elevations: feet in the file, metres shown beside them.
inline constexpr double kFeetPerMetre = 3.280839895;

// Whole feet to metres: the quotient's whole part (towards zero) plus its
// fraction rounded to tenths, halves to even. 1000 ft -> 304.8 m, 328 ft -> 100.0 m.
double FeetToMetres(qint64 feet);
// Metres to whole feet, halves to even. 100 m -> 328 ft, 10000 m -> 32808 ft.
qint64 MetresToFeet(double metres);

// One row of Runways as the runway editor writes it. IZPU_P, Sm_P and Zm_P
// are written by the runway correction (nav/runwaycorrection.h), Type by no
// window. Empty optionals and texts are Null in the file.
struct RunwayRecord
{
    qint64 code = 0;                     // 0: not yet in the file
    qint64 ap = 0;                       // -> Punkts.Code, the airport
    QString runway;                      // designator, upper case, up to 10 characters
    std::optional<double> dprm;          // outer locator frequency
    std::optional<double> bprm;          // inner locator frequency
    std::optional<double> ilsFreq;       // ILS frequency
    std::optional<double> tmCourse;      // magnetic course, degrees, tenths
    bool ft = false;                     // threshold data entered
    QString tlat, tlon;                  // threshold, stored form; empty unless ft
    std::optional<double> tms;           // declination at the threshold, degrees, tenths
    bool tfhms = false;                  // tms typed by hand

    // The runway list of an airport (QAP): Code, AP, Runway, DPRM, BPRM,
    // TMCourse, ILSFreq, Type, IZPU_P, Zm_P, Sm_P, FT, TLat, TLon, TMS, TFHMS
    // in Runways order (Code).
    static QString ListSql(qint64 airport);
    static RunwayRecord At(const db::RowSet& rows, int row);
    // Keyed statements; run inside the caller's transaction. Throw db::SqlError.
    static qint64 Insert(const QSqlDatabase& db, const RunwayRecord& r);
    static void Update(const QSqlDatabase& db, const RunwayRecord& r);
};

// One row of GOPunkts.
struct MOPointRecord
{
    qint64 code = 0;  // 0: not yet in the file
    qint64 ap = 0;    // -> Punkts.Code, the airport
    QString id;
    QString lat, lon;  // stored form

    // The MO points list of an airport (QGOPunkts): Code, AP, ID, Lat, Lon of
    // its MO points, in ID order.
    static QString ListSql(qint64 airport);
    static MOPointRecord At(const db::RowSet& rows, int row);
    static qint64 Insert(const QSqlDatabase& db, const MOPointRecord& p);
    static void Update(const QSqlDatabase& db, const MOPointRecord& p);
};

// The rows of one airport (its runways or its MO points) with a current row
// and an editing buffer, as the points list has for points: edit() copies the
// current row into the buffer, append() starts an empty one for the airport;
// the editor fills it and post()s it (a keyed UPDATE or an INSERT inside the
// caller's transaction) or cancel()s it. The rows in memory change only when
// the list is read again, so a rolled-back save leaves nothing half-written.
template <class Record>
class AirportRows
{
public:
    enum class State { Browse, Edit, Insert };

    db::RowSet& rows() { return m_rows; }
    const db::RowSet& rows() const { return m_rows; }

    // Reads the rows of airport `airport`; the first becomes current. Throws
    // db::SqlError (the list is then closed and empty).
    void open(qint64 airport)
    {
        cancel();
        m_airport = airport;
        m_rows.setQuery(Record::ListSql(airport));
        m_rows.open();
    }
    void close()
    {
        cancel();
        m_rows.close();
    }
    bool isOpen() const { return m_rows.isOpen(); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    int rowCount() const { return m_rows.rowCount(); }
    qint64 airport() const { return m_airport; }
    // Code of the current row; 0 when there is none.
    qint64 currentCode() const { return m_rows.currentRow() < 0 ? 0 : m_rows.integer(QStringLiteral("Code")); }
    // Reads the rows again and makes row `code` current; when it is not
    // listed (or `code` is 0) the current row stays as requery() leaves it:
    // the same row, else the same row number or the last. Throws db::SqlError.
    void requeryOn(qint64 code)
    {
        m_rows.requery();
        if (code != 0)
            m_rows.locateKey(code);
    }

    State state() const { return m_state; }
    // The current row into the buffer; false (state unchanged) when there is none.
    bool edit()
    {
        if (m_rows.currentRow() < 0)
            return false;
        m_buffer = Record::At(m_rows, m_rows.currentRow());
        m_state = State::Edit;
        return true;
    }
    void append()
    {
        m_buffer = Record{};
        m_buffer.ap = m_airport;
        m_state = State::Insert;
    }
    Record& buffer() { return m_buffer; }
    const Record& buffer() const { return m_buffer; }
    // Writes the buffer and returns the row's Code; back to Browse. The
    // buffer's airport is always the list's. Throws db::SqlError, state unchanged.
    qint64 post(const QSqlDatabase& db)
    {
        m_buffer.ap = m_airport;
        qint64 code = 0;
        switch (m_state) {
        case State::Edit:
            Record::Update(db, m_buffer);
            code = m_buffer.code;
            break;
        case State::Insert:
            code = Record::Insert(db, m_buffer);
            break;
        case State::Browse:
            throw db::SqlError(QStringLiteral("the list is not in edit or insert state"), {}, {});
        }
        cancel();
        return code;
    }
    void cancel()
    {
        m_state = State::Browse;
        m_buffer = Record{};
    }

private:
    db::RowSet m_rows;
    qint64 m_airport = 0;
    State m_state = State::Browse;
    Record m_buffer;
};

using RunwaysList = AirportRows<RunwayRecord>;
using MOPointsList = AirportRows<MOPointRecord>;

// Deletes runway `code`. Throws db::SqlError.
void DeleteRunway(const QSqlDatabase& db, qint64 code);
// Deletes MO point `code` with its row of the last MO calculation, inside the
// caller's transaction. Throws db::SqlError.
void DeleteMOPoint(const QSqlDatabase& db, qint64 code);

// Punkts.RSBN of airport `airport`: a beacon's Code, or Null. Throws db::SqlError.
void SetAirportBeacon(const QSqlDatabase& db, qint64 airport, std::optional<qint64> beacon);

// The fields the airport window edits; empty optionals are Null in the file.
struct AirportFields
{
    std::optional<double> h;         // elevation, whole feet
    std::optional<qint64> flPer;     // transition level
    std::optional<qint64> hPer;      // transition height
    std::optional<double> atis;      // ATIS frequency
};
// Writes them into point `airport`. Throws db::SqlError (also when the point is gone).
void UpdateAirportFields(const QSqlDatabase& db, qint64 airport, const AirportFields& fields);

}  // namespace arvel
