#include "db/database.h"
#include "db/sql.h"
#include "foundation/messages.h"
#include "nav/coords.h"
#include "nav/routecalc.h"
#include "tests/support/testsupport.h"

#include <QLocale>
#include <QtTest>

using namespace arvel;
using namespace arvel::nav;
using arvel::test::RecordingMessages;

namespace {

const QStringList kLegFields{"IPU", "MPU", "S", "Sp", "P_V", "P_P", "OZMPU_V", "OZMPU_P",
                             "Sm", "Zm", "UKm", "Am", "Dm", "LUR"};

// Exact text of a stored value: the shortest form that reads back as the same
// double, so 282.40000000000003 shows as such and a value rounded twice or not
// at all is caught.
QString StoredText(const QVariant& v)
{
    return v.isNull() ? QStringLiteral("Null") : QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
}

// Builds routes in the test's database the way the route windows leave them.
struct Db
{
    QSqlDatabase db = db::Connection();

    qint64 punkt(const QString& lat, const QString& lon, const QVariant& ms, const QString& id = "P")
    {
        db::Query q(db, "INSERT INTO Punkts (ID, Type, LAT, LON, MS) VALUES (?, 'Intersection', ?, ?, ?)");
        q.bind(id).bind(lat).bind(lon).bind(ms).exec();
        return q.lastInsertId();
    }

    qint64 beacon(const QString& lat, const QString& lon, const QVariant& angle)
    {
        db::Query q(db, "INSERT INTO RSBN (ID, LAT, LON, FVOR, Angle) VALUES ('B', ?, ?, TRUE, ?)");
        q.bind(lat).bind(lon).bind(angle).exec();
        return q.lastInsertId();
    }

    // Points numbered 1..N; beacons[k] is the Points.RSBN of point k + 1 (Null when missing).
    qint64 route(const QList<qint64>& punkts, const QVariantList& beacons = {})
    {
        db::Query r(db, "INSERT INTO Routes (Name, FCalc) VALUES ('test', FALSE)");
        r.exec();
        const qint64 code = r.lastInsertId();
        for (int k = 0; k < punkts.size(); ++k) {
            const QVariant rsbn = k < beacons.size() ? beacons[k] : QVariant(QMetaType(QMetaType::LongLong));
            db::Exec(db, QStringLiteral("INSERT INTO Points (Route, Number, Punkt, RSBN) VALUES (%1, %2, %3, ?)")
                             .arg(code).arg(k + 1).arg(punkts[k]), {rsbn});
        }
        return code;
    }

    // Fills every leg field of every point of the route with `value`, so that
    // a field left unwritten shows.
    void fill(qint64 route, double value)
    {
        QStringList sets;
        for (const QString& f : kLegFields)
            sets << f + " = " + QString::number(value);
        db::Exec(db, QStringLiteral("UPDATE Points SET %1 WHERE Route = %2").arg(sets.join(", ")).arg(route));
    }

    QString row(qint64 route, int number)
    {
        db::Query q(db, QStringLiteral("SELECT %1 FROM Points WHERE Route = %2 AND Number = %3")
                            .arg(kLegFields.join(", ")).arg(route).arg(number));
        q.exec();
        if (!q.next())
            return "no row";
        QStringList out;
        for (const QString& f : kLegFields)
            out << f + '=' + StoredText(q.value(f));
        return out.join(' ');
    }

    QString routeRow(qint64 route)
    {
        db::Query q(db, QStringLiteral("SELECT S, Vilka, FCalc FROM Routes WHERE Code = %1").arg(route));
        q.exec();
        q.next();
        return QStringLiteral("S=%1 Vilka=%2 FCalc=%3")
            .arg(StoredText(q.value("S")), StoredText(q.value("Vilka")), q.value("FCalc").toString());
    }

    // How many legs of the route hold a calculated IPU.
    int legsWritten(qint64 route, double filler)
    {
        return db::Scalar(db, QStringLiteral("SELECT count(*) FROM Points WHERE Route = %1 AND IPU IS NOT NULL AND IPU <> %2")
                                  .arg(route).arg(filler)).toInt();
    }
};

QString Expected(const QStringList& values)
{
    QStringList out;
    for (int i = 0; i < kLegFields.size(); ++i)
        out << kLegFields[i] + '=' + values[i];
    return out.join(' ');
}

// Records the progress calls as "max N" and "pos k".
struct ProgressLog
{
    QStringList calls;
    RouteCalculationContext context(QObject* owner = nullptr, QObject* errorOwner = nullptr)
    {
        RouteCalculationContext c;
        c.owner = owner;
        c.errorOwner = errorOwner;
        c.setMaximum = [this](int m) { calls << QStringLiteral("max %1").arg(m); };
        c.setPosition = [this](int p) { calls << QStringLiteral("pos %1").arg(p); };
        return c;
    }
};

class LocaleGuard
{
public:
    explicit LocaleGuard(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleGuard() { QLocale::setDefault(m_previous); }

private:
    QLocale m_previous;
};

}  // namespace

class TestRouteCalc : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Moscow - Klin area - St Petersburg with a beacon on the second leg: every
    // stored field, the route row, the message and the progress.
    void workedRoute_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("firstLat");
        QTest::addColumn<QString>("message");
        QTest::newRow("decimal point") << "C" << "N55*58.40"
                                       << "Calculation is complete\r\n\r\nDistance = 619.9 km.\r\nFork = -4.1 deg.";
        // Coordinates parse through the locale's separator; the message shows it.
        QTest::newRow("decimal comma") << "de_DE" << "N55*58.40"
                                       << "Calculation is complete\r\n\r\nDistance = 619,9 km.\r\nFork = -4,1 deg.";
        // Stored rows may carry a comma in place of the point.
        QTest::newRow("comma in stored text") << "C" << "N55*58,40"
                                              << "Calculation is complete\r\n\r\nDistance = 619.9 km.\r\nFork = -4.1 deg.";
    }
    void workedRoute()
    {
        QFETCH(QString, locale);
        QFETCH(QString, firstLat);
        QFETCH(QString, message);
        const LocaleGuard guard{QLocale(locale)};
        test::TempProgramFolder folder;
        folder.openDatabase();
        RecordingMessages messages;
        Db d;
        const qint64 beacon = d.beacon("N56*50.00", "E035*54.00", 9.0);
        const qint64 route = d.route({d.punkt(firstLat, "E037*24.90", 10.0), d.punkt("N56*30.00", "E035*00.00", 9.5),
                                      d.punkt("N59*48.00", "E030*16.00", 8.0)},
                                     {QVariant(), beacon});
        d.fill(route, 99);

        QObject editor, mainWindow;
        ProgressLog progress;
        QVERIFY(CalculateRoute(route, progress.context(&editor, &mainWindow)));

        QCOMPARE(d.row(route, 1), Expected({"292.4", "282.4", "-160.2", "0", "0", "4.1", "282.4", "278.4",
                                            "Null", "Null", "Null", "Null", "Null", "5"}));
        QCOMPARE(d.row(route, 2), Expected({"324.9", "315.4", "-459.7", "160.2", "-1.5", "2.6", "316.9", "312.8",
                                            "-460.6", "66.2", "316.6", "317.4", "465.3", "Null"}));
        // The last point carries Sp only; its LUR is not touched.
        QCOMPARE(d.row(route, 3), Expected({"Null", "Null", "Null", "619.9", "Null", "Null", "Null", "Null",
                                            "Null", "Null", "Null", "Null", "Null", "99"}));
        QCOMPARE(d.routeRow(route), QString("S=619.9 Vilka=-4.1 FCalc=1"));

        QCOMPARE(messages.messages.size(), 1);
        const RecordingMessages::Message& m = messages.messages.front();
        QCOMPARE(m.kind, RecordingMessages::Kind::Information);
        QCOMPARE(m.owner, &editor);
        QCOMPARE(m.caption, ApplicationTitle());
        QCOMPARE(m.text, message);
        QCOMPARE(progress.calls, QStringList({"max 2", "pos 1", "pos 2"}));
    }

    // Due north along a meridian the course is 359.9995: stored as 360.0, not
    // 0.0, and so is the magnetic track with no declination. A single leg has
    // no turn at its end: LUR Null.
    void twoPointsDueNorth()
    {
        test::TempProgramFolder folder;
        folder.openDatabase();
        RecordingMessages messages;
        Db d;
        const qint64 route = d.route({d.punkt("N50*00.00", "E030*00.00", 0.0), d.punkt("N60*00.00", "E030*00.00", 0.0)});
        d.fill(route, 10);
        ProgressLog progress;
        QVERIFY(CalculateRoute(route, progress.context()));
        QCOMPARE(d.row(route, 1), Expected({"360", "360", "-1111.2", "0", "0", "0", "360", "360",
                                            "Null", "Null", "Null", "Null", "Null", "Null"}));
        QCOMPARE(d.row(route, 2).section(' ', 3, 3), QString("Sp=1111.2"));
        QCOMPARE(d.routeRow(route), QString("S=1111.2 Vilka=0 FCalc=1"));
        QCOMPARE(messages.errors(), QStringList());
        QCOMPARE(progress.calls, QStringList({"max 1", "pos 1"}));
    }

    // The turn at the end of leg k compares leg k's departure-referred track
    // with leg k + 1's destination-referred track, both as stored.
    void turnAnticipationAlongRoute()
    {
        test::TempProgramFolder folder;
        folder.openDatabase();
        RecordingMessages messages;
        Db d;
        // East along the equator, a right angle north, then about 59 degrees right.
        const qint64 route = d.route({d.punkt("N00*00.00", "E000*00.00", 0.0), d.punkt("N00*00.00", "E001*00.00", 0.0),
                                      d.punkt("N01*00.00", "E001*00.00", 0.0), d.punkt("N01*30.00", "E001*50.00", 0.0)});
        QVERIFY(CalculateRoute(route));
        const QString lur = "SELECT LUR FROM Points WHERE Route = %1 ORDER BY Number";
        db::Query q(d.db, QString(lur).arg(route));
        q.exec();
        QStringList values;
        while (q.next())
            values << StoredText(q.value(0));
        QCOMPARE(values, QStringList({"15", "10", "Null", "Null"}));
    }

    void turnAnticipation_data()
    {
        QTest::addColumn<double>("ozmpuV");
        QTest::addColumn<double>("ozmpuP");
        QTest::addColumn<int>("lur");
        QTest::newRow("straight on") << 282.4 << 278.4 << 5;
        QTest::newRow("40.5 rounds to even 40") << 316.9 << 276.4 << 5;
        QTest::newRow("41.5 rounds to even 42") << 10.0 << 51.5 << 10;
        QTest::newRow("70.5 rounds to even 70") << 100.5 << 30.0 << 10;
        QTest::newRow("70.6 rounds to 71") << 100.6 << 30.0 << 15;
        QTest::newRow("across north, 20") << 350.0 << 10.0 << 5;
        QTest::newRow("360 and 0 are the same track") << 359.9 << 0.0 << 5;
        QTest::newRow("reversal") << 0.0 << 180.0 << 15;
        QTest::newRow("across north, 60") << 30.0 << 330.0 << 10;
    }
    void turnAnticipation()
    {
        QFETCH(double, ozmpuV);
        QFETCH(double, ozmpuP);
        QFETCH(int, lur);
        QCOMPARE(TurnAnticipation(ozmpuV, ozmpuP), lur);
    }

    void tooFewPoints_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<bool>("routeExists");
        QTest::newRow("one point") << 1 << true;
        QTest::newRow("no points") << 0 << true;
        QTest::newRow("no such route") << 0 << false;
    }
    void tooFewPoints()
    {
        QFETCH(int, points);
        QFETCH(bool, routeExists);
        test::TempProgramFolder folder;
        folder.openDatabase();
        RecordingMessages messages;
        Db d;
        QList<qint64> punkts;
        for (int i = 0; i < points; ++i)
            punkts << d.punkt("N55*58.40", "E037*24.90", 10.0);
        const qint64 route = routeExists ? d.route(punkts) : 4711;
        ProgressLog progress;
        QVERIFY(!CalculateRoute(route, progress.context()));
        QCOMPARE(messages.errors(), QStringList({"Route must contain not less two points!"}));
        QCOMPARE(messages.messages.size(), 1);
        QCOMPARE(progress.calls, QStringList());
        if (routeExists)
            QCOMPARE(d.routeRow(route), QString("S=Null Vilka=Null FCalc=0"));
        QCOMPARE(db::Scalar(d.db, "SELECT count(*) FROM Points WHERE Sp IS NOT NULL OR IPU IS NOT NULL").toInt(), 0);
    }

    // A beacon reference that finds no RSBN row (deleted, or 0) is no beacon:
    // the leg's beacon values become Null, whatever they held.
    void missingBeaconGivesNullBeaconValues()
    {
        test::TempProgramFolder folder;
        folder.openDatabase();
        RecordingMessages messages;
        Db d;
        const qint64 deleted = d.beacon("N56*50.00", "E035*54.00", 9.0);
        db::Exec(d.db, QStringLiteral("DELETE FROM RSBN WHERE Code = %1").arg(deleted));
        const qint64 route = d.route({d.punkt("N55*58.40", "E037*24.90", 10.0), d.punkt("N56*30.00", "E035*00.00", 9.5),
                                      d.punkt("N59*48.00", "E030*16.00", 8.0)},
                                     {deleted, 0});
        d.fill(route, 99);
        QVERIFY(CalculateRoute(route));
        for (int number : {1, 2})
            QVERIFY2(d.row(route, number).contains("Sm=Null Zm=Null UKm=Null Am=Null Dm=Null"), qPrintable(d.row(route, number)));
    }

    // A value that cannot be read stops the calculation before anything is
    // written: every row of the route and FCalc stay as they were.
    void unreadableValueStops_data()
    {
        QTest::addColumn<QString>("breakWhat");
        QTest::addColumn<QString>("error");
        // A point's position is first needed by the leg that ends there.
        QTest::newRow("latitude of point 3") << "lat3 N5x*00.00"
                                             << "Point P3 (N5x*00.00 E030*16.00): the coordinates cannot be read";
        QTest::newRow("longitude of point 4 (needed for the fork)")
            << "lon4 E03000.00" << "Point P4 (N60*00.00 E03000.00): the coordinates cannot be read";
        QTest::newRow("declination of point 3") << "ms3 NULL" << "Point P3 (N59*48.00 E030*16.00) has no magnetic declination";
        QTest::newRow("beacon of point 2") << "beaconlon E0x5*54.00"
                                           << "Beacon B (N56*50.00 E0x5*54.00): the coordinates cannot be read";
        QTest::newRow("point 3 deleted") << "punkt3" << "Route point 3 refers to a point that does not exist";
        // Regression: stored values were read more loosely than typed ones, so
        // these were calculated into legs (9999.9 km, "nan", -inf) and the
        // route was marked calculated.
        QTest::newRow("minutes beyond 60") << "lat3 N99*99.99"
                                           << "Point P3 (N99*99.99 E030*16.00): the coordinates cannot be read";
        QTest::newRow("nan degrees") << "lat3 Nnan*00.00"
                                     << "Point P3 (Nnan*00.00 E030*16.00): the coordinates cannot be read";
        QTest::newRow("exponent degrees") << "lat3 N5e1*00.00"
                                          << "Point P3 (N5e1*00.00 E030*16.00): the coordinates cannot be read";
        QTest::newRow("huge declination") << "ms3 1e308"
                                          << "Point P3 (N59*48.00 E030*16.00): the magnetic declination '1e+308' cannot be read";
        QTest::newRow("declination inf") << "ms3 'inf'"
                                         << "Point P3 (N59*48.00 E030*16.00): the magnetic declination 'inf' cannot be read";
        QTest::newRow("beacon angle x") << "angle 'x'"
                                        << "Beacon B (N56*50.00 E035*54.00): the angle 'x' cannot be read";
        // A text sorts after every number: the point moved to the end of the
        // route, which was calculated in that order.
        QTest::newRow("text Number") << "number2 'x'" << "Route point (row %1): the Number 'x' cannot be read";
    }
    void unreadableValueStops()
    {
        QFETCH(QString, breakWhat);
        QFETCH(QString, error);
        test::TempProgramFolder folder;
        folder.openDatabase();
        RecordingMessages messages;
        Db d;
        const qint64 beacon = d.beacon("N56*50.00", "E035*54.00", 9.0);
        const QList<qint64> punkts{d.punkt("N55*58.40", "E037*24.90", 10.0, "P1"), d.punkt("N56*30.00", "E035*00.00", 9.5, "P2"),
                                   d.punkt("N59*48.00", "E030*16.00", 8.0, "P3"), d.punkt("N60*00.00", "E030*00.00", 8.0, "P4")};
        const qint64 route = d.route(punkts, {QVariant(), beacon});
        d.fill(route, 99);

        const QString what = breakWhat.section(u' ', 0, 0);
        const QString value = breakWhat.section(u' ', 1);
        const auto quoted = [](const QString& v) { return v == "NULL" || v.startsWith(u'\'') || v.front().isDigit() ? v : u'\'' + v + u'\''; };
        if (what == "lat3")
            db::Exec(d.db, QStringLiteral("UPDATE Punkts SET LAT = %1 WHERE Code = %2").arg(quoted(value)).arg(punkts[2]));
        else if (what == "lon4")
            db::Exec(d.db, QStringLiteral("UPDATE Punkts SET LON = %1 WHERE Code = %2").arg(quoted(value)).arg(punkts[3]));
        else if (what == "ms3")
            db::Exec(d.db, QStringLiteral("UPDATE Punkts SET MS = %1 WHERE Code = %2").arg(value).arg(punkts[2]));
        else if (what == "beaconlon")
            db::Exec(d.db, QStringLiteral("UPDATE RSBN SET LON = %1 WHERE Code = %2").arg(quoted(value)).arg(beacon));
        else if (what == "angle")
            db::Exec(d.db, QStringLiteral("UPDATE RSBN SET Angle = %1 WHERE Code = %2").arg(value).arg(beacon));
        else if (what == "punkt3")
            db::Exec(d.db, QStringLiteral("DELETE FROM Punkts WHERE Code = %1").arg(punkts[2]));
        else if (what == "number2") {
            const qint64 code =
                db::Scalar(d.db, QStringLiteral("SELECT Code FROM Points WHERE Route = %1 AND Number = 2").arg(route))
                    .toLongLong();
            db::Exec(d.db, QStringLiteral("UPDATE Points SET Number = %1 WHERE Code = %2").arg(value).arg(code));
            error = error.arg(code);
        }

        QObject mainWindow;
        ProgressLog progress;
        QVERIFY(!CalculateRoute(route, progress.context(nullptr, &mainWindow)));
        QCOMPARE(messages.errors(), QStringList({error}));
        QCOMPARE(messages.messages.front().owner, &mainWindow);
        QCOMPARE(d.legsWritten(route, 99), 0);
        QCOMPARE(d.row(route, 4), Expected(QStringList(kLegFields.size(), "99")));
        QCOMPARE(d.routeRow(route), QString("S=Null Vilka=Null FCalc=0"));
        // The meter is set up once the route is read, and never moves.
        QCOMPARE(progress.calls, what != "lon4" && what != "number2" ? QStringList{"max 3"} : QStringList{});
    }

    // Database failures: the reading query, a leg's row, the route's row. The
    // calculation is one transaction, so each leaves every row as it was.
    void databaseFailures_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("error");
        QTest::newRow("query") << "query" << "Error of query opening [QPoints]";
        QTest::newRow("second leg") << "leg2" << "Error of saving record [Points]";
        QTest::newRow("last point") << "last" << "Error of saving record [Points]";
        QTest::newRow("route row") << "route" << "Error of saving record [Routes]";
        // Regression: the route was marked calculated before its LUR values
        // were written, so a failure (or a kill) there left it half done.
        QTest::newRow("turn anticipation") << "lur" << "Error of saving record [Points]";
    }
    void databaseFailures()
    {
        QFETCH(QString, failure);
        QFETCH(QString, error);
        test::TempProgramFolder folder;
        folder.openDatabase();
        RecordingMessages messages;
        Db d;
        const qint64 route = d.route({d.punkt("N55*58.40", "E037*24.90", 10.0), d.punkt("N56*30.00", "E035*00.00", 9.5),
                                      d.punkt("N59*48.00", "E030*16.00", 8.0)});
        d.fill(route, 99);
        const QString refuse = "CREATE TRIGGER refuse BEFORE UPDATE ON %1 WHEN %2 BEGIN SELECT RAISE(ABORT, 'refused'); END";
        if (failure == "query")
            db::Exec(d.db, "ALTER TABLE RSBN RENAME TO Beacons");
        else if (failure == "leg2")
            db::Exec(d.db, refuse.arg("Points", "OLD.Number = 2"));
        else if (failure == "last")
            db::Exec(d.db, refuse.arg("Points", "OLD.Number = 3"));
        else if (failure == "lur")
            db::Exec(d.db, refuse.arg("Points", "NEW.LUR IS NOT OLD.LUR AND OLD.Number = 2"));
        else
            db::Exec(d.db, refuse.arg("Routes", "1"));

        QVERIFY(!CalculateRoute(route));
        QCOMPARE(messages.errors(), QStringList({error}));
        QCOMPARE(messages.messages.size(), 1);
        for (int number : {1, 2, 3})
            QCOMPARE(d.row(route, number), Expected(QStringList(kLegFields.size(), "99")));
        QCOMPARE(d.routeRow(route), QString("S=Null Vilka=Null FCalc=0"));
    }

    // Regression: a route point deleted while the calculation ran ended it
    // without a word (arvel-tool exited 1 with no text).
    void vanishedRoutePointIsReported()
    {
        test::TempProgramFolder folder;
        folder.openDatabase();
        RecordingMessages messages;
        Db d;
        const qint64 route = d.route({d.punkt("N55*58.40", "E037*24.90", 10.0), d.punkt("N56*30.00", "E035*00.00", 9.5),
                                      d.punkt("N59*48.00", "E030*16.00", 8.0)});
        db::Exec(d.db, "CREATE TRIGGER vanish AFTER UPDATE ON Points WHEN OLD.Number = 1 "
                       "BEGIN DELETE FROM Points WHERE Number = 2; END");
        QVERIFY(!CalculateRoute(route));
        QCOMPARE(messages.errors(), QStringList{"Route point 2 was deleted during the calculation"});
        // The first leg, written before the loss was seen, is undone with it.
        QCOMPARE(d.legsWritten(route, 99), 0);
        QCOMPARE(d.routeRow(route), QString("S=Null Vilka=Null FCalc=0"));
    }

    void notCalculatedMarks()
    {
        test::TempProgramFolder folder;
        folder.openDatabase();
        RecordingMessages messages;
        Db d;
        const qint64 a = d.punkt("N55*58.40", "E037*24.90", 10.0);
        const qint64 b = d.punkt("N56*30.00", "E035*00.00", 9.5);
        const qint64 c = d.punkt("N59*48.00", "E030*16.00", 8.0);
        const qint64 twice = d.route({a, b, a});
        const qint64 once = d.route({c, a});
        const qint64 elsewhere = d.route({b, c});
        const qint64 other = d.route({c, b});
        db::Exec(d.db, "UPDATE Routes SET FCalc = TRUE");

        QVERIFY(MarkRoutesThroughPointNotCalculated(a));
        const auto flag = [&](qint64 route) { return db::Scalar(d.db, QStringLiteral("SELECT FCalc FROM Routes WHERE Code = %1").arg(route)).toInt(); };
        QCOMPARE(QList<int>({flag(twice), flag(once), flag(elsewhere), flag(other)}), QList<int>({0, 0, 1, 1}));

        QVERIFY(SetRouteNotCalculated(elsewhere));
        QCOMPARE(QList<int>({flag(twice), flag(once), flag(elsewhere), flag(other)}), QList<int>({0, 0, 0, 1}));
        QCOMPARE(messages.messages.size(), 0);

        // Neither touches the route's values.
        QCOMPARE(d.routeRow(other), QString("S=Null Vilka=Null FCalc=1"));

        db::Exec(d.db, "CREATE TRIGGER refuse BEFORE UPDATE ON Routes BEGIN SELECT RAISE(ABORT, 'refused'); END");
        QObject owner;
        QVERIFY(!SetRouteNotCalculated(other, &owner));
        QVERIFY(!MarkRoutesThroughPointNotCalculated(c, &owner));
        QCOMPARE(messages.errors(), QStringList({"Error of saving record [Routes]", "Error of saving record [Routes]"}));
        QCOMPARE(messages.messages.back().owner, &owner);
    }
};

QTEST_GUILESS_MAIN(TestRouteCalc)
#include "tst_routecalc.moc"
