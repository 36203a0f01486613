#pragma once

// A small navigation database for the route windows: a fresh program folder,
// points of every type, beacons, routes with their points, and the main
// window's routes list over them.

#include "app/routeslist.h"
#include "db/database.h"
#include "db/rowset.h"
#include "db/sql.h"
#include "tests/support/testsupport.h"
#include "tests/support/widgettesting.h"

#include <QApplication>
#include <QtTest>

#include <memory>

namespace arvel::test {

struct RoutesFixture
{
    TempProgramFolder folder;
    QSqlDatabase db;
    db::RowSet routes;  // stands in for the main window's QRoutes

    RoutesFixture()
    {
        folder.openDatabase();
        db = db::Connection();
        routes.setQuery(RoutesListSql());
    }

    qint64 punkt(const QString& id, const QString& type, const QString& name, const QString& lat,
                 const QString& lon, const QVariant& ms = 10.0, const QVariant& h = {}, bool fhms = false)
    {
        db::Query q(db, "INSERT INTO Punkts (ID, Type, Name, LAT, LON, MS, H, FHMS) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        q.bind(id).bind(type).bind(name).bind(lat).bind(lon).bind(ms)
            .bind(h.isValid() ? h : QVariant(QMetaType(QMetaType::Double))).bind(fhms).exec();
        return q.lastInsertId();
    }

    qint64 beacon(const QString& id, const QString& name, const QString& lat, const QString& lon, double angle)
    {
        db::Query q(db, "INSERT INTO RSBN (ID, Name, LAT, LON, FVOR, Angle, Range) VALUES (?, ?, ?, ?, TRUE, ?, 300)");
        q.bind(id).bind(name).bind(lat).bind(lon).bind(angle).exec();
        return q.lastInsertId();
    }

    // A route through `punkts` numbered 1..N; beacons[k] is the RSBN of point k + 1.
    qint64 route(const QString& name, const QList<qint64>& punkts, bool calculated = false,
                 const QVariantList& beacons = {})
    {
        db::Query r(db, "INSERT INTO Routes (Name, AP_V, AP_P, FCalc) VALUES (?, 'DEP', 'DEST', ?)");
        r.bind(name).bind(calculated).exec();
        const qint64 code = r.lastInsertId();
        for (int k = 0; k < punkts.size(); ++k) {
            const QVariant rsbn = k < beacons.size() ? beacons[k] : QVariant(QMetaType(QMetaType::LongLong));
            db::Exec(db,
                     QStringLiteral("INSERT INTO Points (Route, Number, Punkt, RSBN, MPU, S, Dm) VALUES (%1, %2, %3, ?, 100.5, -20.5, 7.5)")
                         .arg(code).arg(k + 1).arg(punkts[k]),
                     {rsbn});
        }
        return code;
    }

    // Opens the routes list positioned on `code`, as the main window leaves it.
    void selectRoute(qint64 code)
    {
        routes.close();
        routes.open();
        QVERIFY(routes.locateKey(code));
    }

    bool calculated(qint64 route) const
    {
        return db::Scalar(db, QStringLiteral("SELECT FCalc FROM Routes WHERE Code = %1").arg(route)).toLongLong() != 0;
    }

    // "number:ID" of the route's points in order, e.g. "1:UUEE 2:AR 3:ULLI".
    QString pointsOf(qint64 route) const
    {
        db::Query q(db, QStringLiteral("SELECT Points.Number, Punkts.ID FROM Points INNER JOIN Punkts "
                                       "ON Points.Punkt = Punkts.Code WHERE Route = %1 ORDER BY Number")
                            .arg(route));
        q.exec();
        QStringList out;
        while (q.next())
            out << q.text("Number") + u':' + q.text("ID");
        return out.join(u' ');
    }
};

}  // namespace arvel::test
