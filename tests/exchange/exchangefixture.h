#pragma once

// A program folder with a database and a simulator folder (declination table,
// Q-40 configuration) for the exchange tests, and calculated routes written
// straight into the tables.

#include "db/database.h"
#include "db/sql.h"
#include "foundation/settings.h"
#include "nav/magdec.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <optional>

namespace arvel::test {

// The golden files and the real-world flight plans of the exchange tests.
inline QString ExchangeData(const QString& name)
{
    return QStringLiteral(ARVEL_EXCHANGE_DATA "/") + name;
}

inline QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

inline void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Declination of the test table at a grid node: a tenth of a degree per
// column and row away from (180, 90), so every position has its own value.
inline qint16 TestDeclinationCell(int column, int row)
{
    return qint16((column - 180) * 18 + (row - 90) * 2);
}

// One leg's stored values (on its first point); empty optionals stay Null.
struct LegValues
{
    std::optional<double> s, ozmpuV, ipu, sm, zm, ukm, am, dm;
    std::optional<qint64> rsbn;
};

struct ExchangeFixture
{
    TempProgramFolder folder;
    QSqlDatabase db;

    ExchangeFixture()
    {
        folder.openDatabase();
        db = db::Connection();
        CurrentSettings().FSPath = fsPath();
        CurrentSettings().NADataPath_Varnek = kDefaultVarnekPath;
        CurrentSettings().NADataPath_Oskelo = kDefaultOskeloPath;
        CurrentSettings().NADataPath_Trumava = kDefaultTrumavaPath;
        WriteMagDecTable(fsPath() + "Scenery/BASE/Scenery/magdec.bgl", TestDeclinationCell);
    }

    QString fsPath() const { return folder.path() + "fs/"; }

    int count(const QString& table) const
    {
        return db::Scalar(db, QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt();
    }

    qint64 punkt(const QString& id, const QString& type, const QString& lat, const QString& lon,
                 const QVariant& h = {}, double ms = 10.0)
    {
        db::Query q(db, "INSERT INTO Punkts (ID, Type, LAT, LON, MS, H) VALUES (?, ?, ?, ?, ?, ?)");
        q.bind(id).bind(type).bind(lat).bind(lon).bind(ms).bind(h.isValid() ? h : QVariant(QMetaType(QMetaType::Double))).exec();
        return q.lastInsertId();
    }

    qint64 beacon(const QString& id, bool vorDme, const QVariant& channel, double angle)
    {
        db::Query q(db, "INSERT INTO RSBN (ID, Name, LAT, LON, FVOR, Channel, Angle, Range) "
                        "VALUES (?, 'Beacon', 'N56*00.00', 'E036*00.00', ?, ?, ?, 300)");
        q.bind(id).bind(vorDme).bind(channel.isValid() ? channel : QVariant(QMetaType(QMetaType::LongLong))).bind(angle).exec();
        return q.lastInsertId();
    }

    // A route through `punkts` with the given legs (legs[k] on point k + 1).
    qint64 route(const QList<qint64>& punkts, const QList<LegValues>& legs, bool calculated = true,
                 std::optional<double> vilka = 1.5, std::optional<qint64> fl = 9449,
                 const QString& apV = "UUEE", const QString& apP = "ULLI")
    {
        db::Query r(db, "INSERT INTO Routes (Name, AP_V, AP_P, Dep_ID, Dest_ID, FL, Vilka, S, FCalc) "
                        "VALUES ('Test route', ?, ?, ?, ?, ?, ?, 100, ?)");
        r.bind(apV).bind(apP).bind(apV + ", N55* 58.40', E37* 24.90', +000630.00")
            .bind(apP + ", N59* 48.02', E30* 15.75', +000078.00")
            .bind(fl ? QVariant(*fl) : QVariant(QMetaType(QMetaType::LongLong)))
            .bindOptional(vilka).bind(calculated).exec();
        const qint64 code = r.lastInsertId();
        for (int k = 0; k < punkts.size(); ++k) {
            const LegValues v = k < legs.size() ? legs[k] : LegValues{};
            db::Query p(db, "INSERT INTO Points (Route, Number, Punkt, RSBN, S, OZMPU_V, IPU, Sm, Zm, UKm, Am, Dm) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            p.bind(code).bind(k + 1).bind(punkts[k])
                .bind(v.rsbn ? QVariant(*v.rsbn) : QVariant(QMetaType(QMetaType::LongLong)))
                .bindOptional(v.s).bindOptional(v.ozmpuV).bindOptional(v.ipu).bindOptional(v.sm)
                .bindOptional(v.zm).bindOptional(v.ukm).bindOptional(v.am).bindOptional(v.dm).exec();
        }
        return code;
    }

    // A calculated route of `n` intersections in the north-east with plain leg values.
    qint64 plainRoute(int n, const QString& apV = "UUEE", const QString& apP = "ULLI")
    {
        QList<qint64> punkts;
        QList<LegValues> legs;
        for (int i = 0; i < n; ++i) {
            punkts << punkt(QStringLiteral("P%1").arg(i), "Intersection",
                            QStringLiteral("N%1*%2.00").arg(50 + i % 30).arg(i % 60, 2, 10, QLatin1Char('0')),
                            QStringLiteral("E0%1*30.00").arg(30 + i % 60, 2, 10, QLatin1Char('0')));
            LegValues v;
            v.s = -10.0 - i;
            v.ozmpuV = 45.0 + i;
            legs << v;
        }
        return route(punkts, legs, true, 1.5, 9449, apV, apP);
    }

    // A plan file in the program folder; its path.
    QString writePlan(const QString& name, const QByteArray& bytes)
    {
        folder.write(name, bytes);
        return folder.file(name);
    }

    // An import that failed left no route, route point or point behind.
    void verifyNothingStored() const
    {
        QCOMPARE(count("Routes"), 0);
        QCOMPARE(count("Points"), 0);
        QCOMPARE(count("Punkts"), 0);
    }

    // Punkts.Code of the route's points in order.
    QList<qint64> punktsOf(qint64 route) const
    {
        QList<qint64> out;
        db::Query q(db, "SELECT Punkt FROM Points WHERE Route = ? ORDER BY Number");
        q.bind(route).exec();
        while (q.next())
            out << q.integer("Punkt");
        return out;
    }

    // "ID Type LAT LON" of the route's points in order.
    QStringList pointsOf(qint64 route) const
    {
        db::Query q(db, QStringLiteral("SELECT Punkts.ID, Punkts.Type, Punkts.LAT, Punkts.LON FROM Points "
                                       "JOIN Punkts ON Points.Punkt = Punkts.Code WHERE Route = %1 ORDER BY Number")
                            .arg(route));
        q.exec();
        QStringList out;
        while (q.next())
            out << QStringList{q.text("ID"), q.text("Type"), q.text("LAT"), q.text("LON")}.join(u' ');
        return out;
    }
};

}  // namespace arvel::test
