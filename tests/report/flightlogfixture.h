/*
 * Builds in one constructor the data that the flight log tests read and print. The beacons go in
 * first, then the points and runways, then the route that refers to them by key, because each
 * later row needs the keys of earlier ones. The route is then calculated if asked, and the
 * template is copied last. Tests reach the rows through the route key and the map of point keys,
 * and may change the database or the template before they prepare a log.
 */
#pragma once

// A calculated route for the flight log: a fresh program folder holding a
// database with five route points of every kind (an airport with its own
// beacon, runways, elevation, ATIS and transition values; NDBs with typed
// frequencies; an intersection without a name; an airport with nothing
// but a runway), a VOR-DME and an RSBN leg beacon, and the shipped template.

#include "db/database.h"
#include "db/sql.h"
#include "nav/routecalc.h"
#include "tests/support/testsupport.h"

#include <QFile>
#include <QtTest>

namespace arvel::test {

// Members are destroyed in reverse order, so the database handle goes before the folder. A test
// that closes the connection itself resets db first.
struct FlightLogFixture
{
    TempProgramFolder folder;
    QSqlDatabase db;
    qint64 route = 0;
    // Keys of the Punkts rows by their ID.
    QHash<QString, qint64> punkt;

    // With calculate false the route stays marked as not calculated, for tests that replace its
    // points first and calculate it themselves.
    explicit FlightLogFixture(bool calculate = true)
    {
        folder.openDatabase();
        db = db::Connection();
        const qint64 mos = beacon("MOS", "Moskva", true, 114.5, QVariant());
        const qint64 spb = beacon("SPB", "Sankt-Peterburg", true, 113.4, QVariant());
        const qint64 rsbn = beacon("RS", "Bezhetsk", false, QVariant(), 12);
        punkt["KORD"] = point("KORD", "Airport", "Chicago O'Hare", "", "N55*58.40", "E037*24.90", 10.0, true);
        // Sets what point() has no parameters for. The height is in feet: 622 is printed as 189.6
        // m as well.
        db::Exec(db, QStringLiteral("UPDATE Punkts SET H = 622, ATIS = 128.3, FL_PER = 1800, H_PER = 900, RSBN = %1 "
                                    "WHERE Code = %2").arg(mos).arg(punkt["KORD"]));
        punkt["KU"] = point("KU", "NDB", "Migalovo", "449", "N56*50.20", "E035*50.50", 9.5);
        // The frequency is text with a decimal comma; the report's dataset must give it as the
        // number 375.5.
        punkt["DB"] = point("DB", "NDB", "Pochinok", "375,5", "N57*43.00", "E034*58.00", 9.0);
        punkt["BUBIS"] = point("BUBIS", "Intersection", "", "", "N58*40.00", "E033*10.00", 8.8);
        punkt["ULLI"] = point("ULLI", "Airport", "Pulkovo", "", "N59*48.00", "E030*16.00", 8.0);
        // Key order differs from the designators' order on purpose.
        runway(punkt["KORD"], "24", 385.5, 190, 109.1, 243, 12.3, 0, -4.5);
        // Zeros here and nulls in the next runway: both are to be printed as blanks.
        runway(punkt["KORD"], "06", 0, 0, 0, 63, 0, 0, 0);
        runway(punkt["ULLI"], "10L", QVariant(), QVariant(), QVariant(), 94, QVariant(), QVariant(), QVariant());

        db::Query r(db, "INSERT INTO Routes (Name, AP_V, AP_P, FL, FCalc) VALUES ('KORD - ULLI', 'KORD', 'ULLI', 10100, FALSE)");
        r.exec();
        route = r.lastInsertId();
        // Each point with its leg beacon; an invalid QVariant means none.
        const QList<std::pair<QString, QVariant>> points = {
            {"KORD", spb}, {"KU", rsbn}, {"DB", QVariant()}, {"BUBIS", spb}, {"ULLI", QVariant()}};
        for (int k = 0; k < points.size(); ++k) {
            // A null that carries its type, so that the column gets NULL and not a 0.
            const QVariant b = points[k].second.isValid() ? points[k].second : QVariant(QMetaType(QMetaType::LongLong));
            db::Exec(db, QStringLiteral("INSERT INTO Points (Route, Number, Punkt, RSBN) VALUES (%1, %2, %3, ?)")
                             .arg(route).arg(k + 1).arg(punkt[points[k].first]),
                     {b});
        }
        if (calculate) {
            RecordingMessages messages;
            // A failure here leaves the constructor before the template is copied.
            QVERIFY(nav::CalculateRoute(route));
        }
        copyTemplate();
    }

    // All beacons share one position, angle and range; only the identity, the kind and the
    // frequency or channel differ. Returns the new row's key.
    qint64 beacon(const QString& id, const QString& name, bool vor, const QVariant& freq, const QVariant& channel)
    {
        db::Query q(db, "INSERT INTO RSBN (ID, Name, LAT, LON, FVOR, Freq, Channel, Angle, Range) "
                        "VALUES (?, ?, 'N57*00.00', 'E034*00.00', ?, ?, ?, 10, 360)");
        q.bind(id).bind(name).bind(vor)
            .bind(freq.isValid() ? freq : QVariant(QMetaType(QMetaType::Double)))
            .bind(channel.isValid() ? channel : QVariant(QMetaType(QMetaType::LongLong)))
            .exec();
        return q.lastInsertId();
    }

    // An empty freq is stored as an empty text, not as NULL. With fhms set the declination counts
    // as typed by hand, which the log marks with a star.
    qint64 point(const QString& id, const QString& type, const QString& name, const QString& freq, const QString& lat,
                 const QString& lon, double ms, bool fhms = false)
    {
        db::Query q(db, "INSERT INTO Punkts (ID, Type, Name, Freq, LAT, LON, MS, FHMS) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        q.bind(id).bind(type).bind(name).bind(freq).bind(lat).bind(lon).bind(ms).bind(fhms).exec();
        return q.lastInsertId();
    }

    void runway(qint64 ap, const QString& name, const QVariant& dprm, const QVariant& bprm, const QVariant& ils,
                const QVariant& course, const QVariant& izpu, const QVariant& zm, const QVariant& sm)
    {
        // Turns an invalid value into a typed null and lets a 0 through as 0.
        const auto real = [](const QVariant& v) { return v.isValid() ? v : QVariant(QMetaType(QMetaType::Double)); };
        db::Query q(db, "INSERT INTO Runways (AP, Runway, DPRM, BPRM, ILSFreq, TMCourse, IZPU_P, Zm_P, Sm_P) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        q.bind(ap).bind(name).bind(real(dprm)).bind(real(bprm)).bind(real(ils)).bind(real(course))
            .bind(real(izpu)).bind(real(zm)).bind(real(sm)).exec();
    }

    // The shipped pp.fr3 (the source, not the build's copy) into the program folder.
    void copyTemplate(const QString& name = QStringLiteral("pp.fr3"))
    {
        // Joined with the path macro at compile time.
        QFile source(QStringLiteral(ARVEL_RESOURCES_DIR "/pp.fr3"));
        QVERIFY(source.open(QIODevice::ReadOnly));
        folder.write(name, source.readAll());
    }

    QString templateText() const { return QString::fromUtf8(folder.read(QStringLiteral("pp.fr3"))); }
    // Replaces the whole file, so it must be called before the log is prepared from it.
    void setTemplateText(const QString& text) { folder.write(QStringLiteral("pp.fr3"), text.toUtf8()); }
};

}  // namespace arvel::test
