#include "db/database.h"
#include "db/sql.h"
#include "nav/beaconsearch.h"
#include "nav/coords.h"
#include "tests/support/testsupport.h"

#include <QLocale>
#include <QtTest>

using namespace arvel;
using namespace arvel::nav;
using arvel::test::RecordingMessages;
using Outcome = BeaconSearchResult::Outcome;

namespace {

// The position every search here is made from.
const QString kLat = QStringLiteral("N55*00.00");
const QString kLon = QStringLiteral("E037*00.00");

Position Here()
{
    return {StoredCoordToRadians(kLat), StoredCoordToRadians(kLon)};
}

qint64 AddBeacon(const QString& id, const QString& lat, const QString& lon, const QVariant& range,
                 qint64 code = 0)
{
    db::Query q(db::Connection(), "INSERT INTO RSBN (Code, ID, LAT, LON, FVOR, Range) VALUES (?, ?, ?, ?, TRUE, ?)");
    q.bind(code == 0 ? QVariant(QMetaType(QMetaType::LongLong)) : QVariant(code))
        .bind(id).bind(lat).bind(lon)
        .bind(range.isValid() ? range : QVariant(QMetaType(QMetaType::Double)))
        .exec();
    return q.lastInsertId();
}

// "ID L" of the candidates in the picker's order.
QString Candidates()
{
    QStringList out;
    for (const BeaconCandidate& c : ReadBeaconCandidates(db::Connection()))
        out << c.id + u' ' + QString::number(c.distanceKm, 'f', 1);
    return out.join(QStringLiteral(", "));
}

}  // namespace

class TestBeaconSearch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A beacon is in range by its unrounded distance; the distance is listed
    // rounded. Beacons due north of the position: 0.01' is 18.52 m.
    void rangeDecidesByTheUnroundedDistance_data()
    {
        QTest::addColumn<QString>("lat");
        QTest::addColumn<QVariant>("range");
        QTest::addColumn<QString>("listed");
        QTest::newRow("149.96 km, range 150") << "N56*20.97" << QVariant(150.0) << "B 150.0";
        QTest::newRow("150.05 km, range 150") << "N56*21.02" << QVariant(150.0) << "";
        QTest::newRow("Null range, at the position") << "N55*00.00" << QVariant() << "B 0.0";
        QTest::newRow("Null range, 18 m away") << "N55*00.01" << QVariant() << "";
        QTest::newRow("range 0, at the position") << "N55*00.00" << QVariant(0.0) << "B 0.0";
    }
    void rangeDecidesByTheUnroundedDistance()
    {
        QFETCH(QString, lat);
        QFETCH(QVariant, range);
        QFETCH(QString, listed);
        test::TempProgramFolder folder;
        folder.openDatabase();
        RecordingMessages messages;
        AddBeacon("B", lat, kLon, range);
        const BeaconSearchResult r = FindBeaconsInRange(Here());
        QCOMPARE(r.outcome, listed.isEmpty() ? Outcome::NoneInRange : Outcome::Found);
        QCOMPARE(r.candidates, listed.isEmpty() ? 0 : 1);
        QCOMPARE(Candidates(), listed);
        QVERIFY(messages.messages.isEmpty());
    }

    // A beacon exactly at its range is listed, one a hair short of it is
    // not: the search reads every form of a stored coordinate to the same
    // double as the program's coordinate reader does.
    void beaconExactlyAtItsRangeIsListed_data()
    {
        QTest::addColumn<QString>("lat");
        QTest::addColumn<QString>("lon");
        QTest::newRow("north east") << "N56*00.00" << "E037*00.00";
        QTest::newRow("odd hundredths") << "N55*37.07" << "E038*12.93";
        QTest::newRow("south west") << "S12*59.99" << "W045*00.01";
        QTest::newRow("decimal comma") << "N57*20,01" << "E061*55,99";
        QTest::newRow("60 minutes") << "N54*60.00" << "E179*60.00";
    }
    void beaconExactlyAtItsRangeIsListed()
    {
        QFETCH(QString, lat);
        QFETCH(QString, lon);
        test::TempProgramFolder folder;
        folder.openDatabase();
        const Position beacon{StoredCoordToRadians(CommaToDot(lat)), StoredCoordToRadians(CommaToDot(lon))};
        const double d = GreatCircleDistance(beacon, Here());
        AddBeacon("EDGE", lat, lon, d);
        AddBeacon("SHORT", lat, lon, std::nextafter(d, 0.0));
        QCOMPARE(FindBeaconsInRange(Here()).outcome, Outcome::Found);
        QCOMPARE(Candidates(), QStringLiteral("EDGE %1").arg(RoundTenth(d), 0, 'f', 1));
    }

    // Nearest first; beacons at one rounded distance by their Code, whatever
    // order they were stored in.
    void candidatesAreNearestFirstThenByCode()
    {
        test::TempProgramFolder folder;
        folder.openDatabase();
        AddBeacon("FAR", "N57*00.00", kLon, 500.0, 5);
        AddBeacon("WEST", "N55*00.00", "E036*00.00", 500.0, 40);
        AddBeacon("EAST", "N55*00.00", "E038*00.00", 500.0, 20);
        AddBeacon("NEAR", "N55*10.00", kLon, 500.0, 30);
        AddBeacon("OUT", "N60*00.00", kLon, 500.0, 10);
        QCOMPARE(FindBeaconsInRange(Here()).candidates, 4);
        QCOMPARE(Candidates(), QString("NEAR 18.5, EAST 63.7, WEST 63.7, FAR 222.2"));
        // Every search starts from an empty list.
        AddBeacon("HERE", kLat, kLon, 1.0);
        db::Exec(db::Connection(), "UPDATE RSBN SET Range = 1 WHERE ID <> 'HERE'");
        QCOMPARE(FindBeaconsInRange(Here()).candidates, 1);
        QCOMPARE(Candidates(), QString("HERE 0.0"));
    }

    // The distance goes into RSBNSelect as a number whatever the locale, and
    // a stored coordinate with a decimal comma is read as with a point.
    void distanceIsStoredAsANumber_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("decimal point") << "en_US";
        QTest::newRow("decimal comma") << "de_DE";
    }
    void distanceIsStoredAsANumber()
    {
        QFETCH(QString, locale);
        test::TempProgramFolder folder;
        folder.openDatabase();
        AddBeacon("B", "N55*06,64", kLon, 100.0);
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        const BeaconSearchResult r = FindBeaconsInRange(Here());
        QLocale::setDefault(before);
        QCOMPARE(r.outcome, Outcome::Found);
        QCOMPARE(db::Scalar(db::Connection(), "SELECT typeof(L) FROM RSBNSelect").toString(), QString("real"));
        QCOMPARE(db::Scalar(db::Connection(), "SELECT L FROM RSBNSelect").toDouble(), 12.3);
    }

    // A beacon whose stored values cannot be read is left out and named once
    // after the search; the others are still found. The coordinates must be
    // in the stored form within its limits, as the route calculation
    // demands of them.
    void unreadableBeaconIsSkippedAndNamed()
    {
        test::TempProgramFolder folder;
        folder.openDatabase();
        RecordingMessages messages;
        QObject owner;
        AddBeacon("GOOD", "N55*10.00", kLon, 100.0);
        const qint64 first = AddBeacon("BAD", "N5X*00.00", kLon, 100.0);
        AddBeacon("EMPTY", "", kLon, 100.0);
        AddBeacon("LOOSE", "N55*5.5", kLon, 100.0);
        AddBeacon("LOWER", "n55*05.50", kLon, 100.0);
        AddBeacon("NORTH", "N90*00.01", kLon, 100.0);
        AddBeacon("MINUTES", "N55*60.01", kLon, 100.0);
        AddBeacon("RANGE", "N55*10.00", kLon, "far");
        const BeaconSearchResult r = FindBeaconsInRange(Here(), &owner);
        QCOMPARE(r.outcome, Outcome::Found);
        QCOMPARE(Candidates(), QString("GOOD 18.5"));
        QStringList named;
        for (const char* id : {"BAD", "EMPTY", "LOOSE", "LOWER", "NORTH", "MINUTES", "RANGE"})
            named << QStringLiteral("%1 (%2)").arg(id).arg(first + named.size());
        QCOMPARE(r.unreadable, named);
        QCOMPARE(messages.messages.size(), 1);
        QCOMPARE(messages.messages.front().owner, &owner);
        const QStringList lines = messages.errors().front().split(u'\n');
        QCOMPARE(lines.size(), 7);
        QCOMPARE(lines.front(), QString("Beacon BAD (N5X*00.00 E037*00.00): the coordinates cannot be read"));
        QCOMPARE(lines.back(), QString("Beacon RANGE (N55*10.00 E037*00.00): the range 'far' cannot be read"));
    }

    // Each failure ends the search with its own message; the list of the
    // last search is then still whole.
    void failuresEndTheSearch_data()
    {
        QTest::addColumn<QString>("sabotage");
        QTest::addColumn<QString>("message");
        QTest::newRow("clearing") << "CREATE TRIGGER NoClear BEFORE DELETE ON RSBNSelect BEGIN SELECT RAISE(ABORT, 'x'); END"
                                  << "Error of clearing [RSBNSelect]";
        QTest::newRow("reading the beacons") << "ALTER TABLE RSBN RENAME TO Beacons" << "Error of query opening [RSBN]";
        QTest::newRow("storing a candidate")
            << "CREATE TRIGGER NoInsert BEFORE INSERT ON RSBNSelect BEGIN SELECT RAISE(ABORT, 'x'); END"
            << "Error of query opening [RSBNSelect]";
    }
    void failuresEndTheSearch()
    {
        QFETCH(QString, sabotage);
        QFETCH(QString, message);
        test::TempProgramFolder folder;
        folder.openDatabase();
        RecordingMessages messages;
        QObject owner;
        AddBeacon("ONE", "N55*10.00", kLon, 100.0);
        QCOMPARE(FindBeaconsInRange(Here()).candidates, 1);
        AddBeacon("TWO", "N55*20.00", kLon, 100.0);
        db::Exec(db::Connection(), sabotage);
        const BeaconSearchResult r = FindBeaconsInRange(Here(), &owner);
        QCOMPARE(r.outcome, Outcome::Failed);
        QCOMPARE(messages.errors(), QStringList{message});
        QCOMPARE(messages.messages.front().owner, &owner);
        QCOMPARE(db::Scalar(db::Connection(), "SELECT COUNT(*) FROM RSBNSelect").toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(TestBeaconSearch)
#include "tst_beaconsearch.moc"
