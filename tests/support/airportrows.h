#pragma once

// Rows of airports, their runways, beacons and MO points written straight
// into the test's database (the program's connection), as the windows would
// leave them. Header only, core only.

#include "db/database.h"
#include "db/sql.h"

#include <QLocale>
#include <QString>
#include <QVariant>

namespace arvel::test {

inline QVariant NullNumber()
{
    return QVariant(QMetaType(QMetaType::Double));
}

// Exact text of a stored number ("Null" for none), the shortest form that
// reads back as the same double.
inline QString StoredText(const QVariant& v)
{
    return v.isNull() ? QStringLiteral("Null") : QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
}

struct AirportRows
{
    static QSqlDatabase db() { return db::Connection(); }

    static qint64 airport(const QString& id, const QString& lat = QStringLiteral("N55*58.40"),
                          const QString& lon = QStringLiteral("E037*24.90"), const QVariant& beacon = {},
                          const QString& name = {})
    {
        db::Query q(db(), QStringLiteral("INSERT INTO Punkts (ID, Type, Name, LAT, LON, MS, RSBN) VALUES (?, 'Airport', ?, ?, ?, 10, ?)"));
        q.bind(id).bind(name.isEmpty() ? id + QStringLiteral(" airport") : name).bind(lat).bind(lon);
        q.bind(beacon.isValid() ? beacon : QVariant(QMetaType(QMetaType::LongLong))).exec();
        return q.lastInsertId();
    }

    static qint64 beacon(const QString& lat, const QString& lon, const QVariant& angle, double range = 200,
                         const QString& id = QStringLiteral("B"))
    {
        db::Query q(db(), QStringLiteral("INSERT INTO RSBN (ID, Name, LAT, LON, FVOR, Angle, Range, Freq) VALUES (?, ?, ?, ?, TRUE, ?, ?, 113.5)"));
        q.bind(id).bind(id + QStringLiteral(" beacon")).bind(lat).bind(lon).bind(angle.isValid() ? angle : NullNumber()).bind(range).exec();
        return q.lastInsertId();
    }

    static void setBeacon(qint64 airport, const QVariant& beacon)
    {
        db::Exec(db(), QStringLiteral("UPDATE Punkts SET RSBN = ? WHERE Code = %1").arg(airport),
                 {beacon.isValid() ? beacon : QVariant(QMetaType(QMetaType::LongLong))});
    }

    // A runway with its threshold (FT true when lat is given) and course.
    static qint64 runway(qint64 airport, const QString& designator, const QVariant& tmCourse = {},
                         const QString& lat = {}, const QString& lon = {}, const QVariant& tms = {}, bool hand = false)
    {
        db::Query q(db(), QStringLiteral("INSERT INTO Runways (AP, Runway, TMCourse, FT, TLat, TLon, TMS, TFHMS) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        q.bind(airport).bind(designator).bind(tmCourse.isValid() ? tmCourse : NullNumber()).bind(lat.isEmpty() ? 0 : 1);
        q.bind(lat.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(lat));
        q.bind(lon.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(lon));
        q.bind(tms.isValid() ? tms : NullNumber()).bind(hand ? 1 : 0).exec();
        return q.lastInsertId();
    }

    static qint64 moPoint(qint64 airport, const QString& id, const QString& lat, const QString& lon)
    {
        db::Query q(db(), QStringLiteral("INSERT INTO GOPunkts (AP, ID, Lat, Lon) VALUES (?, ?, ?, ?)"));
        q.bind(airport).bind(id).bind(lat).bind(lon).exec();
        return q.lastInsertId();
    }

    // "IZPU_P Sm_P Zm_P" of a runway, exactly as stored.
    static QString correction(qint64 runway)
    {
        db::Query q(db(), QStringLiteral("SELECT IZPU_P, Sm_P, Zm_P FROM Runways WHERE Code = %1").arg(runway));
        q.exec();
        if (!q.next())
            return QStringLiteral("no row");
        return StoredText(q.value(0)) + u' ' + StoredText(q.value(1)) + u' ' + StoredText(q.value(2));
    }

    static qint64 count(const QString& sql) { return db::Scalar(db(), sql).toLongLong(); }
};

}  // namespace arvel::test
