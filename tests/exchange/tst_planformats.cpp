// The readers of other programs' plans and of route texts, on bytes: every
// variant of position and encoding met in real files, and bad input refused
// with a reason.

#include "exchange/planformats.h"
#include "exchange/planpositions.h"
#include "exchange/routeimport.h"
#include "nav/coords.h"
#include "tests/exchange/exchangefixture.h"

#include <QtTest>

using namespace arvel;
using namespace arvel::exchange;
using arvel::test::ExchangeData;
using arvel::test::ReadBytes;

namespace {

// "ID Type LAT LON" of a plan's waypoints; "-" for a missing position.
QStringList Waypoints(const FlightPlan& plan)
{
    // One string per waypoint lets a failed comparison of the lists name the first waypoint that
    // differs, with its ID, type and position together.
    QStringList out;
    for (const FlightPlanWaypoint& w : plan.waypoints)
        out << QStringList{w.id, w.type, w.lat.isEmpty() ? "-" : w.lat, w.lon.isEmpty() ? "-" : w.lon}.join(u' ');
    return out;
}

QByteArray XmlPlan(const QByteArray& waypoints, const QByteArray& head = R"(<?xml version="1.0" encoding="UTF-8"?>)")
{
    return head + "\r\n<SimBase.Document Type=\"AceXML\" version=\"1,0\">\r\n<Descr>AceXML Document</Descr>\r\n"
           "<FlightPlan.FlightPlan>\r\n<CruisingAlt>35000</CruisingAlt>\r\n" + waypoints
        + "</FlightPlan.FlightPlan>\r\n</SimBase.Document>\r\n";
}

// Nothing is escaped, so a character reference such as &#9; in an ID reaches the reader as XML and
// not as text.
QByteArray Waypoint(const QByteArray& id, const QByteArray& type, const QByteArray& position)
{
    return "<ATCWaypoint id=\"" + id + "\"><ATCWaypointType>" + type + "</ATCWaypointType><WorldPosition>" + position
        + "</WorldPosition><ICAO><ICAOIdent>" + id + "</ICAOIdent></ICAO></ATCWaypoint>\r\n";
}

// The smallest plan that is accepted, as two waypoints are the minimum. Bad cases add a third to
// it, so that the added part is the only thing wrong.
const QByteArray kTwo = Waypoint("EDDF", "Airport", "N50° 1' 59.38\",E8° 34' 14.44\",+000364.00")
    + Waypoint("ANEKI", "Intersection", "N50° 3' 25.00\",E8° 0' 51.00\",+000000.00");

}  // namespace

// The tests go from small to large: single positions, then words of a route text, then whole plans
// from data files, then damaged plans made from the helpers above. Whole-plan readers return a
// plan together with an error text, which is empty on success; the position readers return an
// empty optional instead.
class TestPlanFormats : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void worldPositions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("lat");
        QTest::addColumn<QString>("lon");
        QTest::addColumn<double>("elevation");
        // Seconds are folded into the minutes and rounded to hundredths: 27 + 29.01 / 60 = 27.4835
        // gives 27.48, and 32 + 53 / 60 = 32.883 gives 32.88.
        QTest::newRow("seconds with decimals") << QString("N47° 27' 29.01\",E8° 32' 53.00\",+001416.00")
                                                << "N47*27.48" << "E008*32.88" << 1416.0;
        QTest::newRow("seconds without decimals") << QString("N47° 27' 29\",E8° 32' 53\",+001416.00")
                                                   << "N47*27.48" << "E008*32.88" << 1416.0;
        // The comma is decimal mark and separator in the same text, so splitting at every comma
        // would break it. 55 + 52 / 60 gives 55.87, and 33 + 2.5 / 60 gives 33.04.
        QTest::newRow("decimal commas") << QString("S54° 55' 52,00000\",W67° 33' 2,5\",+000000.00")
                                        << "S54*55.87" << "W067*33.04" << 0.0;
        // The degree sign is C2 B0 in UTF-8; read as Latin-1 it turns into two characters, and
        // both have to be passed over. The elevation also shows that a minus is kept.
        QTest::newRow("degree sign read as Latin-1") << QString::fromUtf8("N47Â° 27' 29.01\",E8Â° 32' 53.00\",-000020.00")
                                                     << "N47*27.48" << "E008*32.88" << -20.0;
        // What a decoder leaves for a byte it cannot read. The degrees are still clear from the
        // numbers around it. The text has no elevation either, which is allowed.
        QTest::newRow("replacement character") << QString::fromUtf8("N47\uFFFD 27' 29.01\",E8\uFFFD 32' 53.00\"")
                                               << "N47*27.48" << "E008*32.88" << 0.0;
        QTest::newRow("minutes with decimals") << QString("N55* 58.40',E37* 24.90'") << "N55*58.40" << "E037*24.90" << 0.0;
        // No hemisphere letters here, so the sign decides: -130.444678 is west, and 0.444678 * 60
        // = 26.68 minutes.
        QTest::newRow("decimal degrees") << QString("54.285833 , -130.444678") << "N54*17.15" << "W130*26.68" << 0.0;
        // Exactly 180 is still in range, and W stays W although E180 is the same meridian.
        QTest::newRow("180th meridian") << QString("S16° 0' 0.00\",W180° 0' 0.00\",+000000.00") << "S16*00.00"
                                        << "W180*00.00" << 0.0;
    }
    void worldPositions()
    {
        QFETCH(QString, text);
        QFETCH(QString, lat);
        QFETCH(QString, lon);
        QFETCH(double, elevation);
        const std::optional<PlanPosition> p = ReadWorldPosition(text);
        // A failed QVERIFY returns at once, so p is dereferenced below only when it holds a
        // position.
        QVERIFY(p);
        QCOMPARE(nav::StoredLatitude(p->lat), lat);
        QCOMPARE(nav::StoredLongitude(p->lon), lon);
        // An absent elevation counts as 0 here, so rows expecting 0 do not tell an absent one from
        // a stored zero.
        QCOMPARE(p->elevation.value_or(0), elevation);
    }

    void badWorldPositions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("latitude beyond 90") << QString("N91° 0' 0\",E8° 0' 0\"");
        QTest::newRow("longitude beyond 180") << QString("N47° 0' 0\",E181° 0' 0\"");
        // Minutes and seconds must stay below 60. A 60 is refused, not carried over into the next
        // unit.
        QTest::newRow("60 minutes") << QString("N47° 60' 0\",E8° 0' 0\"");
        QTest::newRow("60 seconds") << QString("N47° 0' 60\",E8° 0' 0\"");
        // Both halves are well formed, but latitude has to come first.
        QTest::newRow("hemispheres swapped") << QString("E8° 0' 0\",N47° 0' 0\"");
        QTest::newRow("no longitude") << QString("N47° 0' 0\"");
        // The text must be used up to its end. A good position followed by something else is
        // refused, not cut short.
        QTest::newRow("trailing words") << QString("N47° 0' 0\",E8° 0' 0\",+0.00 more");
        QTest::newRow("decimal degrees out of range") << QString("95.0, 10.0");
        // The degrees have more digits than a 64-bit integer can hold. They must be refused as too
        // large and not wrap round into a value that looks possible.
        QTest::newRow("huge number") << QString("N4700000000000000000000° 0' 0\",E8° 0' 0\"");
    }
    void badWorldPositions()
    {
        QFETCH(QString, text);
        QVERIFY(!ReadWorldPosition(text));
    }

    void routeCoordinates_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("lat");
        QTest::addColumn<QString>("lon");
        // The number of digits tells the form: two, four or six for latitude and three, five or
        // seven for longitude, meaning degrees, then minutes, then seconds.
        QTest::newRow("degrees and minutes") << "5630N03500E" << "N56*30.00" << "E035*00.00";
        // 30 seconds are half a minute, so 563030N is N56*30.50 and 0350030W is W035*00.50.
        QTest::newRow("with seconds") << "563030N0350030W" << "N56*30.50" << "W035*00.50";
        QTest::newRow("whole degrees") << "56N035E" << "N56*00.00" << "E035*00.00";
        QTest::newRow("letter first, decimals") << "N5630.5E03500.0" << "N56*30.50" << "E035*00.00";
        QTest::newRow("letter first, degrees") << "S05W120" << "S05*00.00" << "W120*00.00";
    }
    void routeCoordinates()
    {
        QFETCH(QString, word);
        QFETCH(QString, lat);
        QFETCH(QString, lon);
        const std::optional<PlanPosition> p = ReadRouteCoordinate(word);
        QVERIFY(p);
        QCOMPARE(nav::StoredLatitude(p->lat), lat);
        QCOMPARE(nav::StoredLongitude(p->lon), lon);
        // These three do not depend on the row: 60 minutes, a latitude of 91, and an airport ID,
        // which must not pass for a coordinate.
        QVERIFY(!ReadRouteCoordinate("5660N03500E"));
        QVERIFY(!ReadRouteCoordinate("91N035E"));
        QVERIFY(!ReadRouteCoordinate("UUEE"));
    }

    void routeTexts()
    {
        // One text with many things to drop: lower case, a runway and a number after a slash, the
        // speed and level group, DCT, SID, a tab and a control character between words. Four
        // points remain.
        const RouteTextReading r = ParseRouteText("uuee/24L N0430F330 DCT MR\tDCT 5630N03500E\x01 SID ULLI/10");
        QStringList words;
        for (const RouteWord& w : r.points)
            words << w.text + (w.position ? "@" : "");
        QCOMPARE(words, (QStringList{"UUEE", "MR", "5630N03500E@", "ULLI"}));
        QCOMPARE(r.cruisingAltitude.value_or(0), 33000);
        // S1010 is a metric level in tens of metres: 10100 m / 0.3048 = 33136 ft. F330 above is in
        // hundreds of feet.
        QCOMPARE(ParseRouteText("A N0450S1010 B").cruisingAltitude.value_or(0), 33136);
        // Letters followed by digits look like an airway; a name of letters alone, long or short,
        // is taken for a point.
        QVERIFY(LooksLikeAirway("UL984"));
        QVERIFY(LooksLikeAirway("A1"));
        QVERIFY(!LooksLikeAirway("TEPOK"));
        QVERIFY(!LooksLikeAirway("MR"));
    }

    // Files as the simulators and planners write them: every waypoint with
    // its type, its position to the hundredth of a minute, the airports.
    void xmlPlans_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("waypoints");
        QTest::addColumn<int>("cruise");
        QTest::addColumn<QString>("departure");
        // The departure text has its own form, unlike the waypoints' stored one: blanks after the
        // star, a minute mark, and longitude degrees with two digits where two are enough.
        QTest::newRow("simulator, UTF-8") << "xml/eddf_egll_utf8.pln"
            << QStringList{"EDDF Airport N50*01.99 E008*34.24", "ANEKI Intersection N50*03.42 E008*00.85",
                           "KERAX Intersection N50*09.52 E007*20.90", "NTM VOR N50*16.43 E006*44.07",
                           "Frankfurt/Main Intersection N50*30.00 E006*00.00", "EGLL Airport N51*28.65 W000*27.68"}
            << 35000 << "EDDF, N50* 01.99', E08* 34.24', +000364.00";
        QTest::newRow("planner, UTF-8 BOM, decimal commas, no seconds' decimals") << "xml/scel_sawh_bom.pln"
            << QStringList{"SCEL Airport S33*23.55 W070*47.15", "ELO NDB S38*00.00 W072*00.00",
                           "S53W071 Intersection S53*00.00 W071*00.00", "SAWH Airport S54*50.60 W068*17.73"}
            << 31000 << "SCEL, S33* 23.55', W70* 47.15', +001555.00";
        QTest::newRow("UTF-16 with BOM, newer elements") << "xml/uuee_ulli_utf16.pln"
            << QStringList{"UUEE Airport N55*58.23 E037*24.93", "MR NDB N56*17.33 E037*45.50",
                           "TIMECRUIS Intersection N57*00.00 E036*00.00", "ULLI Airport N59*48.02 E030*15.75"}
            << 33000 << "UUEE, N55* 58.23', E37* 24.93', +000622.00";
        // In Windows-1252 the degree sign is the single byte B0, which is not valid UTF-8 by
        // itself, so the declared encoding has to be followed.
        QTest::newRow("declared Windows-1252") << "xml/nzaa_nstu_1252.pln"
            << QStringList{"NZAA Airport S37*00.48 E174*47.75", "PAGOE Intersection S15*30.00 W179*59.99",
                           "FAL VOR S15*00.00 W175*00.00", "NSTU Airport S14*19.85 W170*42.67"}
            << 33000 << "NZAA, S37* 00.48', E174* 47.75', +000023.00";
        // A waypoint with no position at all is kept with empty coordinates. One whose position is
        // there but unreadable makes badXml refuse the whole plan.
        QTest::newRow("waypoint without position") << "xml/no_position.pln"
            << QStringList{"UUEE Airport N55*58.23 E037*24.93", "MR NDB - -", "ULLI Airport N59*48.02 E030*15.75"}
            << 0 << "UUEE, N55* 58.23', E37* 24.93', +000622.00";
    }
    void xmlPlans()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, waypoints);
        QFETCH(int, cruise);
        QFETCH(QString, departure);
        const QByteArray bytes = ReadBytes(ExchangeData(file));
        // Tells an empty data file apart from a reader that fails on good bytes.
        QVERIFY(!bytes.isEmpty());
        QCOMPARE(DetectPlanFormat(bytes), PlanFormat::Xml);
        const PlanReading r = ReadXmlFlightPlan(bytes);
        // Compared before the plan, so that a failure prints the reader's own reason and not just
        // a missing waypoint.
        QCOMPARE(r.error, QString());
        QCOMPARE(Waypoints(r.plan), waypoints);
        QCOMPARE(r.plan.cruisingAltitude, cruise);
        QCOMPARE(r.plan.departureId, departure);
    }

    void fmsPlans_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("waypoints");
        QTest::addColumn<int>("cruise");
        // A waypoint given only by coordinates keeps the ID it has in the file, signs and
        // underscore included.
        QTest::newRow("version 11") << "fms/eddf_egll_v11.fms"
            << QStringList{"EDDF Airport N50*01.99 E008*34.24", "ANEKI Intersection N50*03.42 E008*00.85",
                           "NTM VOR N50*16.43 E006*44.07", "+53.000_+007.000 Intersection N53*00.00 E007*00.00",
                           "EGLL Airport N51*28.65 W000*27.68"}
            << 35000;
        QTest::newRow("version 3") << "fms/uuee_ulli_v3.fms"
            << QStringList{"UUEE Airport N55*58.23 E037*24.93", "MR NDB N56*17.33 E037*45.50",
                           "ULLI Airport N59*48.02 E030*15.75"}
            << 31000;
    }
    void fmsPlans()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, waypoints);
        QFETCH(int, cruise);
        const QByteArray bytes = ReadBytes(ExchangeData(file));
        QCOMPARE(DetectPlanFormat(bytes), PlanFormat::Fms);
        const PlanReading r = ReadFmsPlan(bytes);
        QCOMPARE(r.error, QString());
        QCOMPARE(Waypoints(r.plan), waypoints);
        QCOMPARE(r.plan.cruisingAltitude, cruise);
        // The departure text has to begin with the ID of the first waypoint, followed by the
        // position.
        QVERIFY(r.plan.departureId.startsWith(r.plan.waypoints.front().id + ", "));
    }

    void detection_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("format");
        QTest::newRow("FS2004") << ReadBytes(ExchangeData("pln/short_form.pln")) << int(PlanFormat::Fs9);
        QTest::newRow("XML after blanks") << QByteArray("\r\n  <?xml version=\"1.0\"?><a/>") << int(PlanFormat::Xml);
        QTest::newRow("route text") << QByteArray("UUEE DCT MR ULLI\r\n") << int(PlanFormat::RouteText);
        // An INI file as such is not enough to count as a plan; one with other sections stays
        // unknown.
        QTest::newRow("another program's INI") << QByteArray("[Main]\r\nTitle=x\r\n") << int(PlanFormat::Unknown);
        // The length is given because the data ends in two zero bytes. Without it QByteArray would
        // stop at the first and hold 8 bytes instead of 10.
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0", 10) << int(PlanFormat::Unknown);
        QTest::newRow("empty") << QByteArray() << int(PlanFormat::Unknown);
    }
    void detection()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, format);
        QCOMPARE(int(DetectPlanFormat(bytes)), format);
    }

    // Bad input: refused with a reason that says what is wrong, never read in part.
    void badXml_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        const QByteArray good = XmlPlan(kTwo);
        QTest::newRow("not XML") << QByteArray("<<<not xml") << "the XML text is damaged or cut off at line 1";
        QTest::newRow("cut off") << good.left(good.size() - 60) << "the XML text is damaged or cut off at line 7";
        // Refused for the declaration itself, so it does not matter how far the entities would
        // expand.
        QTest::newRow("entity bomb") << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [<!ENTITY lol \"lol\">"
                                                   "<!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">]>\n"
                                                   "<SimBase.Document>&lol2;</SimBase.Document>")
                                     << "document type declarations and entities are not accepted";
        // The same reason as for internal entities: the plan is refused and the named file plays
        // no part in the result.
        QTest::newRow("external entity") << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE a [<!ENTITY x SYSTEM "
                                                       "\"file:///etc/passwd\">]>\n<SimBase.Document>&x;</SimBase.Document>")
                                         << "document type declarations and entities are not accepted";
        QTest::newRow("undeclared entity") << XmlPlan(kTwo + "<Title>&x;</Title>")
                                           << "the XML text is damaged or cut off at line 8";
        // Well-formed XML without the expected root. The reason differs from that for damaged
        // text, so the user learns that the file is whole but of the wrong kind.
        QTest::newRow("another program's XML") << QByteArray("<?xml version=\"1.0\"?><gpx><wpt lat=\"1\" lon=\"2\"/></gpx>")
                                               << "not a flight plan";
        QTest::newRow("no flight plan element") << QByteArray("<SimBase.Document><Descr>x</Descr></SimBase.Document>")
                                                << "not a flight plan";
        QTest::newRow("one waypoint") << XmlPlan(Waypoint("EDDF", "Airport", "N50° 1' 59.38\",E8° 34' 14.44\""))
                                      << "the plan holds fewer than two waypoints";
        // Waypoints are counted from 1 in messages, and the ID is added because a user can find it
        // in the plan.
        QTest::newRow("position out of range")
            << XmlPlan(kTwo + Waypoint("BAD", "VOR", "N95° 0' 0.00\",E8° 0' 0.00\",+000000.00"))
            << "waypoint 3 (BAD): the position cannot be read or is out of range";
        QTest::newRow("position unreadable") << XmlPlan(kTwo + Waypoint("BAD", "VOR", "somewhere"))
                                             << "waypoint 3 (BAD): the position cannot be read or is out of range";
        QTest::newRow("control character reference") << XmlPlan(kTwo + Waypoint("A&#1;B", "VOR", "N1° 0' 0\",E1° 0' 0\""))
                                                     << "the XML text is damaged or cut off at line 8";
        QTest::newRow("unknown encoding") << XmlPlan(kTwo, R"(<?xml version="1.0" encoding="x-no-such"?>)")
                                          << "the encoding x-no-such is not known";
    }
    void badXml()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const PlanReading r = ReadXmlFlightPlan(bytes);
        QCOMPARE(r.error, reason);
        // Even when two good waypoints come before the bad one, none of them may be handed on
        // along with the error.
        QVERIFY(r.plan.waypoints.empty());
    }

    void badFms_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        const QByteArray head = "I\r\n1100 Version\r\nCYCLE 1710\r\nADEP UUEE\r\nADES ULLI\r\nNUMENR 3\r\n";
        const QByteArray a = "1 UUEE ADEP 622.000000 55.970500 37.415500\r\n";
        const QByteArray b = "2 MR DRCT 31000.000000 56.288833 37.758333\r\n";
        const QByteArray c = "1 ULLI ADES 78.000000 59.800333 30.262500\r\n";
        // The announced count is the only sign of a file cut off between two rows, as each row
        // that is left is complete.
        QTest::newRow("cut off") << head + a + b << "3 waypoints announced, 2 found";
        QTest::newRow("short row") << head + a + "2 MR DRCT\r\n" + c << "line 8 cannot be read";
        // The row has all its fields, so the message names the waypoint. A row with too few fields
        // is named by its line instead.
        QTest::newRow("latitude out of range") << head + a + "2 MR DRCT 0 96.0 37.0\r\n" + c
                                               << "waypoint 2 (MR): the position cannot be read or is out of range";
        QTest::newRow("not a number") << head + a + "2 MR DRCT 0 5x.0 37.0\r\n" + c
                                      << "waypoint 2 (MR): the position cannot be read or is out of range";
        QTest::newRow("bad count") << QByteArray("I\r\n3 version\r\n1\r\nmany\r\n") << "line 4 cannot be read";
        QTest::newRow("no count") << QByteArray("I\r\n1100 Version\r\nCYCLE 1710\r\n") << "not a flight plan";
    }
    void badFms()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        QCOMPARE(ReadFmsPlan(bytes).error, reason);
    }

    // Control characters never reach an ID: cleaned where the format lets them in.
    void controlCharacters()
    {
        // The bytes C2 85 are the UTF-8 form of the control character U+0085. The tab between the
        // letters becomes a blank, while the one at the end leaves nothing behind.
        const PlanReading xml = ReadXmlFlightPlan(XmlPlan(kTwo + Waypoint("A&#9;B\xC2\x85", "VOR", "N1° 0' 0\",E1° 0' 0\"")));
        QCOMPARE(xml.error, QString());
        QCOMPARE(xml.plan.waypoints.back().id, QString("A B"));
        // The literal is split after \x7f because E is a hexadecimal digit and would be read as
        // part of the escape. Inside an ID the characters are dropped without a blank, giving
        // UUEE. The count of 1 goes with two rows in this version 3 file.
        const PlanReading fms = ReadFmsPlan("I\r\n3 version\r\n1\r\n1\r\n1 UU\x01\x7f" "EE 0 55.0 37.0\r\n3 MR\x1b 0 56 37\r\n");
        QCOMPARE(fms.error, QString());
        QCOMPARE(Waypoints(fms.plan), (QStringList{"UUEE Airport N55*00.00 E037*00.00", "MR VOR N56*00.00 E037*00.00"}));
    }

    // Ten thousand waypoints are read whole (the benchmark shows the time grows with the count).
    void tenThousandWaypoints()
    {
        QByteArray w;
        // The remainders keep latitudes below 80 and longitudes below 170, so every position is
        // valid. They also make each ID occur twice.
        for (int i = 0; i < 10000; ++i)
            w += Waypoint("P" + QByteArray::number(i % 5000), "Intersection",
                          "N" + QByteArray::number(i % 80) + "° 0' 0\",E" + QByteArray::number(i % 170) + "° 0' 0\"");
        const PlanReading r = ReadXmlFlightPlan(XmlPlan(w));
        QCOMPARE(r.error, QString());
        // The full count shows that waypoints with the same ID are not merged.
        QCOMPARE(r.plan.waypoints.size(), size_t(10000));
        // The last index is 9999, and 9999 % 5000 = 4999, so the end of the plan was reached in
        // order.
        QCOMPARE(r.plan.waypoints.back().id, QString("P4999"));
    }
};

QTEST_GUILESS_MAIN(TestPlanFormats)
#include "tst_planformats.moc"
