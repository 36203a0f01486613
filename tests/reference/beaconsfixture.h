#pragma once

// A program folder with a database, the beacon record, the beacon editor and
// the beacons window over them, and the rows that use beacons (airports with
// runways, routes with beacon legs), for the tests of the beacons windows.

#include "db/database.h"
#include "db/sql.h"
#include "reference/beaconsdata.h"
#include "reference/tf_beacon.h"
#include "reference/tf_rsbn.h"
#include "tests/support/testsupport.h"
#include "tests/support/widgettesting.h"

#include <QApplication>
#include <QSqlRecord>
#include <QtTest>

#include <memory>

namespace arvel::test {

struct BeaconsFixture
{
    TempProgramFolder folder;
    RecordingMessages messages;
    std::unique_ptr<BeaconTable> table;
    std::unique_ptr<TF_Beacon> editor;
    std::unique_ptr<TF_RSBN> window;

    BeaconsFixture()
    {
        folder.openDatabase();
        table = std::make_unique<BeaconTable>();
        editor = std::make_unique<TF_Beacon>(*table);
        window = std::make_unique<TF_RSBN>(*table, *editor);
    }

    ~BeaconsFixture()
    {
        window.reset();
        editor.reset();
        table.reset();
    }

    static QSqlDatabase db() { return db::Connection(); }

    // A VOR-DME (channel Null) or an RSBN station (angle 0, range 360).
    static qint64 addVor(const QString& id, const QString& lat, const QString& lon, const QVariant& angle = 0.0,
                         double range = 200, double freq = 114.5, const QString& name = {})
    {
        db::Query q(db(), "INSERT INTO RSBN (ID, Name, LAT, LON, FVOR, Freq, Channel, Angle, Range)"
                          " VALUES (?, ?, ?, ?, TRUE, ?, NULL, ?, ?)");
        q.bind(id).bind(name.isEmpty() ? id + QStringLiteral(" name") : name).bind(lat).bind(lon).bind(freq)
            .bind(angle.isValid() ? angle : QVariant(QMetaType(QMetaType::Double))).bind(range).exec();
        return q.lastInsertId();
    }

    static qint64 addRsbn(const QString& id, const QString& lat, const QString& lon, int channel,
                          const QString& name = {})
    {
        db::Query q(db(), "INSERT INTO RSBN (ID, Name, LAT, LON, FVOR, Freq, Channel, Angle, Range)"
                          " VALUES (?, ?, ?, ?, FALSE, NULL, ?, 0, 360)");
        q.bind(id).bind(name.isEmpty() ? id + QStringLiteral(" name") : name).bind(lat).bind(lon).bind(channel)
            .exec();
        return q.lastInsertId();
    }

    // An airport whose correction beacon is `beacon`, with one runway whose
    // correction values are filled.
    static qint64 addAirport(const QString& id, qint64 beacon)
    {
        db::Query p(db(), "INSERT INTO Punkts (ID, Type, LAT, LON, MS, FHMS, RSBN)"
                          " VALUES (?, 'Airport', 'N55*58.40', 'E037*24.90', 10, FALSE, ?)");
        p.bind(id).bind(beacon).exec();
        const qint64 airport = p.lastInsertId();
        db::Exec(db(), QStringLiteral("INSERT INTO Runways (AP, Runway, FT, TFHMS, IZPU_P, Sm_P, Zm_P)"
                                      " VALUES (%1, '06', TRUE, FALSE, 61.5, 12.5, -3.5)")
                           .arg(airport));
        return airport;
    }

    // A calculated route of two legs; the first leg uses `beacon` and has its
    // beacon values filled.
    static qint64 addRoute(const QString& name, qint64 beacon)
    {
        db::Query r(db(), "INSERT INTO Routes (Name, FCalc) VALUES (?, TRUE)");
        r.bind(name).exec();
        const qint64 route = r.lastInsertId();
        db::Query p(db(), "INSERT INTO Punkts (ID, Type, LAT, LON, MS, FHMS) VALUES ('P', 'Intersection', "
                          "'N56*00.00', 'E038*00.00', 10, FALSE)");
        p.exec();
        const qint64 punkt = p.lastInsertId();
        db::Exec(db(), QStringLiteral("INSERT INTO Points (Route, Number, Punkt, RSBN, MPU, Sm, Zm, UKm, Am, Dm)"
                                      " VALUES (%1, 1, %2, %3, 100.5, -460.6, 66.2, 316.6, 317.4, 465.3)")
                           .arg(route).arg(punkt).arg(beacon));
        db::Exec(db(), QStringLiteral("INSERT INTO Points (Route, Number, Punkt, MPU) VALUES (%1, 2, %2, NULL)")
                           .arg(route).arg(punkt));
        return route;
    }

    // What the beacon's users hold: "RSBN Sm Zm UKm Am Dm MPU" of the route's
    // first point, "FCalc" of the route, "RSBN" of the airport and
    // "IZPU_P Sm_P Zm_P" of its runway, Null as "-".
    static QString usersOf(qint64 route, qint64 airport)
    {
        const auto row = [](const QString& sql) {
            db::Query q(db(), sql);
            q.exec();
            if (!q.next())
                return QStringLiteral("none");
            QStringList values;
            for (int c = 0; c < q.raw().record().count(); ++c)
                values << (q.value(c).isNull() ? QStringLiteral("-") : q.value(c).toString());
            return values.join(u' ');
        };
        return row(QStringLiteral("SELECT RSBN, Sm, Zm, UKm, Am, Dm, MPU FROM Points WHERE Route = %1 AND Number = 1")
                       .arg(route))
            + QStringLiteral(" | ")
            + row(QStringLiteral("SELECT FCalc FROM Routes WHERE Code = %1").arg(route)) + QStringLiteral(" | ")
            + row(QStringLiteral("SELECT RSBN FROM Punkts WHERE Code = %1").arg(airport)) + QStringLiteral(" | ")
            + row(QStringLiteral("SELECT IZPU_P, Sm_P, Zm_P FROM Runways WHERE AP = %1").arg(airport));
    }

    static QString untouchedUsers(qint64 beacon)
    {
        return QStringLiteral("%1 -460.6 66.2 316.6 317.4 465.3 100.5 | 1 | %1 | 61.5 12.5 -3.5").arg(beacon);
    }
    static QString clearedUsers()
    {
        return QStringLiteral("- - - - - - 100.5 | 1 | - | - - -");
    }

    static qint64 count(const QString& sql) { return db::Scalar(db(), sql).toLongLong(); }

    static QVariant field(qint64 code, const QString& field)
    {
        return db::Scalar(db(), QStringLiteral("SELECT %1 FROM RSBN WHERE Code = %2").arg(field).arg(code));
    }

    void showWindow()
    {
        window->show();
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    // Opens the editor as the beacons window would, without a modal loop:
    // the record opened and, for a Code, positioned on it.
    void showEditor(TF_Beacon::Mode mode, qint64 code = 0)
    {
        table->open(db());
        if (code != 0)
            QVERIFY(table->locate(db(), code));
        editor->setMode(mode);
        editor->show();
        QApplication::setActiveWindow(editor.get());
        QVERIFY(QTest::qWaitForWindowActive(editor.get()));
    }
};

}  // namespace arvel::test
