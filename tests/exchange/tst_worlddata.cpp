/*
 * Checks how published tables of airports, runways, navaids and frequencies are unpacked, parsed
 * and turned into the program's own records. The converter tests build a table of one row in
 * memory with Row and pass it to a single function, so they need no files and no database. A row
 * that cannot be used gives an empty result, and several tests also check the RowFault that says
 * why. The CSV and gzip tests feed raw bytes to ParseCsv and Gunzip and expect damaged input to be
 * refused as a whole, with a reason. The tests share only constant column lists and can run in any
 * order.
 */
#include "exchange/csvtable.h"
#include "exchange/worlddata.h"
#include "nav/coords.h"

#include <QtTest>

#include <cmath>

#include <zlib.h>

using namespace arvel;
using namespace arvel::exchange;

namespace {

// Makes gzip data for the tests below in one deflate call, which works only because the output
// buffer is big enough for the whole result from the start.
QByteArray Gzip(const QByteArray& data)
{
    // Zeroing the structure matters: zlib reads the allocator pointers during initialisation, and
    // null ones select its default allocator.
    z_stream z{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer in place of its own
    // zlib wrapper.
    deflateInit2(&z, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound looks at the stream's settings, so it has to come after deflateInit2. The
    // buffer is left unfilled because the unused tail is cut off below.
    QByteArray out(qsizetype(deflateBound(&z, uLong(data.size()))) + 32, Qt::Uninitialized);
    // The cast only satisfies zlib's non-const pointer type; deflate does not write to its input.
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    // The real length is taken from the stream before deflateEnd releases it.
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

// A one-row table of the given columns.
CsvTable Row(const QStringList& header, const QStringList& values)
{
    CsvTable t;
    t.header = header;
    t.rows << values;
    return t;
}

// Tests give their values by position, so the order here and in the two lists below must match the
// rows passed to Row. A column added in the middle shifts the values of every row written for that
// list.
const QStringList kAirportColumns{"id", "ident", "type", "name", "latitude_deg", "longitude_deg", "elevation_ft",
                                  "icao_code", "gps_code", "local_code"};
// One record describes both ends of a runway: le_ columns for one and he_ columns for the other.
const QStringList kRunwayColumns{"id", "airport_ref", "closed", "le_ident", "le_latitude_deg", "le_longitude_deg",
                                 "le_heading_degT", "he_ident", "he_latitude_deg", "he_longitude_deg", "he_heading_degT"};
const QStringList kNavaidColumns{"id", "ident", "name", "type", "frequency_khz", "latitude_deg", "longitude_deg",
                                 "slaved_variation_deg", "magnetic_variation_deg", "power"};

}  // namespace

// Has no members and no init or cleanup: each test makes its own input.
class TestWorldData : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void airportIdentifier_data()
    {
        QTest::addColumn<QString>("ident");
        QTest::addColumn<QString>("icao");
        QTest::addColumn<QString>("gps");
        QTest::addColumn<QString>("local");
        // An empty value means that the airport is refused.
        QTest::addColumn<QString>("id");
        // The ICAO code comes before everything else, here before an ident that was only made up
        // for the data.
        QTest::newRow("ICAO code") << "AE-0001" << "OEBT" << "OEBT" << "" << "OEBT";
        // A real ident wins over the GPS code, so 00N does not turn into K00N. Only a made-up
        // ident such as RU-0006 gives way, first to the GPS code, then to the national one, and is
        // kept when both are empty.
        QTest::newRow("FAA code kept") << "00N" << "" << "K00N" << "00N" << "00N";
        QTest::newRow("made-up ident: GPS code") << "RU-0006" << "" << "ZA2N" << "" << "ZA2N";
        QTest::newRow("made-up ident: national code") << "RU-0014" << "" << "" << "XUOB" << "XUOB";
        QTest::newRow("made-up ident and nothing else") << "RU-0022" << "" << "" << "" << "RU-0022";
        QTest::newRow("lower case") << "ab12" << "" << "" << "" << "AB12";
        // Eleven characters are refused and not cut, since a shortened code could be that of
        // another airport.
        QTest::newRow("too long for the field") << "" << "" << "" << "ABCDEFGHIJK" << "";
    }
    void airportIdentifier()
    {
        QFETCH(QString, ident);
        QFETCH(QString, icao);
        QFETCH(QString, gps);
        QFETCH(QString, local);
        QFETCH(QString, id);
        // Half a degree is 30 minutes, so 55.5 and 37.5 are expected below as N55*30.00 and
        // E037*30.00. The record's id 7 comes back as the source of the point.
        const CsvTable t = Row(kAirportColumns, {"7", ident, "small_airport", "X", "55.5", "37.5", "600", icao, gps, local});
        RowFault fault = RowFault::None;
        const auto p = AirportPoint(t, 0, &fault);
        if (id.isEmpty()) {
            QVERIFY(!p);
            QCOMPARE(fault, RowFault::NoIdentifier);
            return;
        }
        QVERIFY(p);
        QCOMPARE(p->id, id);
        QCOMPARE(p->type, QStringLiteral("Airport"));
        QCOMPARE(p->source, QStringLiteral("7"));
        QCOMPARE(p->lat, QStringLiteral("N55*30.00"));
        QCOMPARE(p->lon, QStringLiteral("E037*30.00"));
        QCOMPARE(p->elevationFt, std::optional<double>(600));
    }

    // Names and identifiers of the data with line breaks and other control
    // characters are stored on one line: written raw, they broke the flight
    // plans exported from them.
    void controlCharactersCleaned_data()
    {
        QTest::addColumn<QString>("ident");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("storedName");
        // CR LF becomes a single space, not two; at the end of a text, as in the trailing CR row,
        // nothing is left of it.
        QTest::newRow("CR LF in the name") << "UHMA" << "Anadyr\r\nUgolny" << "UHMA" << "Anadyr Ugolny";
        QTest::newRow("LF in the identifier") << "UH\nMA" << "Anadyr" << "UH MA" << "Anadyr";
        QTest::newRow("trailing CR") << "UHMA\r" << "Anadyr\r" << "UHMA" << "Anadyr";
        // The NUL is appended as a QChar because a string literal would end at it.
        QTest::newRow("tab and NUL") << "UHMA" << QString("Ana\tdyr") + QChar(0) + "x" << "UHMA" << "Ana dyr x";
        // U+2028 is not a control character but also breaks a line, so it needs the same
        // treatment.
        QTest::newRow("line separator") << "UHMA" << QString("Ana") + QChar(0x2028) + "dyr" << "UHMA" << "Ana dyr";
    }
    void controlCharactersCleaned()
    {
        QFETCH(QString, ident);
        QFETCH(QString, name);
        QFETCH(QString, id);
        QFETCH(QString, storedName);
        // The identifier is passed both as ident and as ICAO code, so the result is the same
        // whichever column is used.
        const auto a = AirportPoint(Row(kAirportColumns, {"7", ident, "small_airport", name, "64.7", "177.7", "", ident, "", ""}), 0);
        QVERIFY(a);
        QCOMPARE(a->id, id);
        QCOMPARE(a->name, storedName);
        // Navaids go through a separate reader, which must clean its texts in the same way.
        const auto n = NavaidBeacon(Row(kNavaidColumns, {"9", ident, name, "VOR-DME", "117900", "64.7", "177.7", "", "", ""}), 0);
        QVERIFY(n);
        QCOMPARE(n->id, id);
        QCOMPARE(n->name, storedName);
    }

    void positionsThatCannotBeStored_data()
    {
        QTest::addColumn<QString>("lat");
        QTest::addColumn<QString>("lon");
        QTest::newRow("none") << "" << "37.5";
        QTest::newRow("not a number") << "55.5" << "x";
        QTest::newRow("out of range") << "91" << "37.5";
        // "N00*00.00" means "not entered" to every editor of the program.
        QTest::newRow("rounds onto the equator") << "0.00001" << "37.5";
        // One coordinate that rounds to zero is enough for a refusal, even when the other is good.
        QTest::newRow("on the zero meridian") << "55.5" << "-0.0000001";
    }
    void positionsThatCannotBeStored()
    {
        QFETCH(QString, lat);
        QFETCH(QString, lon);
        RowFault fault = RowFault::None;
        // The identifier is valid, so the position alone can be the cause of the fault.
        QVERIFY(!AirportPoint(Row(kAirportColumns, {"1", "UUEE", "large_airport", "X", lat, lon, "", "UUEE", "", ""}), 0,
                              &fault));
        QCOMPARE(fault, RowFault::NoPosition);
    }

    void storedCoordinateTexts_data()
    {
        // The same number is written once as a latitude and once as a longitude.
        QTest::addColumn<double>("degrees");
        QTest::addColumn<QString>("lat");
        QTest::addColumn<QString>("lon");
        QTest::newRow("Sheremetyevo") << 55.976858 << "N55*58.61" << "E055*58.61";
        // 0.99999 × 60 = 59.9994 minutes, which rounds to 60.00. It has to carry into the degrees,
        // or the text would read N59*60.00.
        QTest::newRow("minutes carry into degrees") << 59.99999 << "N60*00.00" << "E060*00.00";
        // The whole degrees are 0 and have no sign, so the letter must come from the value itself.
        QTest::newRow("south and west") << -0.5 << "S00*30.00" << "W000*30.00";
        // The letter is chosen after rounding: a value that ends up as zero is N or E although it
        // was negative.
        QTest::newRow("rounds to zero: no sign") << -0.00001 << "N00*00.00" << "E000*00.00";
        // No latitude is given because the value lies beyond 90 degrees and the test leaves that
        // comparison out.
        QTest::newRow("three-digit longitude") << 179.9999999 << QString() << "E180*00.00";
    }
    void storedCoordinateTexts()
    {
        QFETCH(double, degrees);
        QFETCH(QString, lat);
        QFETCH(QString, lon);
        if (std::fabs(degrees) <= 90)
            QCOMPARE(nav::StoredLatitude(degrees), lat);
        QCOMPARE(nav::StoredLongitude(degrees), lon);
    }

    // Both ends of a runway; the course between the thresholds comes before
    // the data's heading, which holds magnetic values at some airports.
    void runwayEnds()
    {
        // The headings in the row, 64 and 244, are wrong on purpose. The thresholds are 0.01
        // degrees apart in latitude and 0.05 in longitude, which shrinks by cos 56° to about
        // 0.028, so the course is atan(0.028 / 0.01), about 70.3 degrees.
        const CsvTable t = Row(kRunwayColumns, {"42", "1", "0", "06C", "55.9700", "37.3900", "64", "24C", "55.9800",
                                                "37.4400", "244"});
        const QList<WorldRunwayEnd> ends = RunwayEnds(t, 0);
        QCOMPARE(ends.size(), 2);
        // The end is part of the source, so the two records made from one row can be told apart.
        QCOMPARE(ends[0].source, QStringLiteral("42/le"));
        QCOMPARE(ends[1].source, QStringLiteral("42/he"));
        QCOMPARE(ends[0].designator, QStringLiteral("06C"));
        QCOMPARE(ends[0].tlat, QStringLiteral("N55*58.20"));
        QVERIFY2(std::fabs(*ends[0].trueCourse - 70.3) < 0.2, qPrintable(QString::number(*ends[0].trueCourse)));
        // The two courses are not exactly opposite because meridians converge: over 0.05 degrees
        // of longitude at this latitude by about 0.04 degrees, which the tolerance allows for.
        QVERIFY(std::fabs(*ends[1].trueCourse - *ends[0].trueCourse - 180.0) < 0.1);
    }

    void runwayEndsLeftOutOrIncomplete_data()
    {
        QTest::addColumn<QStringList>("row");
        QTest::addColumn<int>("ends");
        QTest::addColumn<QString>("course");  // of the first end; empty for none
        // Complete in its designators and headings, so only the closed flag can drop it.
        QTest::newRow("closed") << QStringList{"1", "1", "1", "09", "", "", "90", "27", "", "", "270"} << 0 << "";
        // With a designator at one end only there is no pair of ends, and neither is made.
        QTest::newRow("one designator") << QStringList{"1", "1", "0", "H1", "", "", "", "", "", "", ""} << 0 << "";
        QTest::newRow("no thresholds: the data's heading") << QStringList{"1", "1", "0", "09", "", "", "91.5", "27", "", "", "271.5"} << 2 << "91.5";
        // A missing heading leaves the course empty; it does not become 0, which would be a real
        // direction.
        QTest::newRow("no thresholds, no heading") << QStringList{"1", "1", "0", "N", "", "", "", "S", "", "", ""} << 2 << "";
    }
    void runwayEndsLeftOutOrIncomplete()
    {
        QFETCH(QStringList, row);
        QFETCH(int, ends);
        QFETCH(QString, course);
        const QList<WorldRunwayEnd> e = RunwayEnds(Row(kRunwayColumns, row), 0);
        QCOMPARE(e.size(), ends);
        // Without ends there is no first element for the checks below.
        if (ends == 0)
            return;
        // Missing thresholds stay empty texts, so they cannot be mistaken for a position at zero.
        QVERIFY(e[0].tlat.isEmpty());
        QCOMPARE(e[0].trueCourse.has_value(), !course.isEmpty());
        if (!course.isEmpty())
            QCOMPARE(*e[0].trueCourse, course.toDouble());
    }

    void magneticRunwayCourse_data()
    {
        QTest::addColumn<double>("trueCourse");
        QTest::addColumn<double>("declination");
        QTest::addColumn<double>("course");
        // The magnetic course is the true course minus the declination, with east positive: 75.1 -
        // 12.1 = 63.0.
        QTest::newRow("east declination") << 75.1 << 12.1 << 63.0;
        // 355 + 10 = 365 has to wrap to 5. The next row wraps the other way, from -5 to 355.
        QTest::newRow("west declination") << 355.0 << -10.0 << 5.0;
        QTest::newRow("through north") << 5.0 << 10.0 << 355.0;
        QTest::newRow("exactly north is 360, not 0") << 12.0 << 12.0 << 360.0;
        // 100.25 is exact in binary, so it is a true half: rounding halves up would give 100.3.
        QTest::newRow("tenths, halves to even") << 100.25 << 0.0 << 100.2;
    }
    void magneticRunwayCourse()
    {
        QFETCH(double, trueCourse);
        QFETCH(double, declination);
        QFETCH(double, course);
        QCOMPARE(MagneticRunwayCourse(trueCourse, declination), course);
    }

    void navaids_data()
    {
        QTest::addColumn<QString>("type");
        // Compared as an int, so a mismatch is reported with both numbers.
        QTest::addColumn<int>("use");
        QTest::newRow("NDB") << "NDB" << int(NavaidUse::NdbPoint);
        QTest::newRow("NDB-DME") << "NDB-DME" << int(NavaidUse::NdbPoint);
        QTest::newRow("VOR") << "VOR" << int(NavaidUse::VorPoint);
        QTest::newRow("VOR-DME") << "VOR-DME" << int(NavaidUse::VorDmeBeacon);
        // A VORTAC is used like a VOR-DME, while a TACAN or DME on its own gives nothing.
        QTest::newRow("VORTAC") << "VORTAC" << int(NavaidUse::VorDmeBeacon);
        QTest::newRow("TACAN") << "TACAN" << int(NavaidUse::Skipped);
        QTest::newRow("DME") << "DME" << int(NavaidUse::Skipped);
    }
    void navaids()
    {
        QFETCH(QString, type);
        QFETCH(int, use);
        QCOMPARE(int(UseOfNavaid(type)), use);
    }

    void navaidFrequencies()
    {
        // The column is in kilohertz. An NDB keeps that unit and its decimal, while the VOR below
        // is converted to megahertz with two decimals: 114800 becomes 114.80. The lower-case ident
        // comes back in capitals.
        const CsvTable ndb = Row(kNavaidColumns, {"5", "ku", "Migalovo", "NDB", "415.5", "56.8", "35.7", "", "8.9", ""});
        QCOMPARE(NavaidPoint(ndb, 0, QStringLiteral("NDB"))->freq, QStringLiteral("415.5"));
        QCOMPARE(NavaidPoint(ndb, 0, QStringLiteral("NDB"))->id, QStringLiteral("KU"));
        const CsvTable vor = Row(kNavaidColumns, {"6", "WKL", "Velikiye Luki", "VOR", "114800", "56.3", "30.6", "", "", ""});
        QCOMPARE(NavaidPoint(vor, 0, QStringLiteral("VOR"))->freq, QStringLiteral("114.80"));
    }

    // The angle is the variation the station is aligned to; the range comes
    // from its power class.
    void beacons_data()
    {
        QTest::addColumn<QString>("slaved");
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("power");
        QTest::addColumn<double>("angle");
        QTest::addColumn<double>("range");
        // The slaved variation wins over the local 11.6 and is rounded to tenths, 8.007 to 8.0.
        QTest::newRow("published variation") << "8.007" << "11.6" << "HIGH" << 8.0 << 240.0;
        QTest::newRow("local variation when none published") << "" << "-3.048" << "MEDIUM" << -3.0 << 75.0;
        QTest::newRow("neither: 0") << "" << "" << "LOW" << 0.0 << 45.0;
        // An unknown class gets the same range as MEDIUM. The angle 1.25 is a half and goes to the
        // even tenth, 1.2.
        QTest::newRow("class unknown") << "1.25" << "" << "" << 1.2 << 75.0;
    }
    void beacons()
    {
        QFETCH(QString, slaved);
        QFETCH(QString, local);
        QFETCH(QString, power);
        QFETCH(double, angle);
        QFETCH(double, range);
        const CsvTable t = Row(kNavaidColumns, {"9", "MR", "Sheremetyevo", "VOR-DME", "117900", "55.97", "37.43", slaved,
                                                local, power});
        const auto b = NavaidBeacon(t, 0);
        QVERIFY(b);
        QCOMPARE(b->freqMhz, 117.9);
        QCOMPARE(b->angle, angle);
        QCOMPARE(b->rangeKm, range);

        RowFault fault = RowFault::None;
        // A beacon without a frequency is refused with a fault of its own; the rest of the row is
        // usable, so nothing else can be the cause.
        const CsvTable silent = Row(kNavaidColumns, {"9", "MR", "X", "VOR-DME", "", "55.97", "37.43", "", "", ""});
        QVERIFY(!NavaidBeacon(silent, 0, &fault));
        QCOMPARE(fault, RowFault::NoFrequency);
    }

    void atis_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("mhz");
        QTest::addColumn<double>("atis");  // 0: none
        // Kept with two decimals, so 128.275 becomes 128.28.
        QTest::newRow("ATIS") << "ATIS" << "128.275" << 128.28;
        QTest::newRow("written in lower case") << "Atis" << "118.1" << 118.1;
        QTest::newRow("tower") << "TWR" << "118.1" << 0.0;
        QTest::newRow("no number") << "ATIS" << "" << 0.0;
    }
    void atis()
    {
        QFETCH(QString, type);
        QFETCH(QString, mhz);
        QFETCH(double, atis);
        // An absent frequency is turned into the 0 that the table uses for none.
        const auto f = AtisFrequency(Row({"airport_ref", "type", "frequency_mhz"}, {"1", type, mhz}), 0);
        QCOMPARE(f.value_or(0.0), atis);
    }

    // The published files quote text fields, with commas, doubled quotes and
    // line breaks inside them, and end their lines with LF or CR LF.
    void csvQuotingAndFilter()
    {
        // Puts the awkward cases into one text: a byte order mark before a quoted first header,
        // doubled quotes, a comma and a line break inside quotes, mixed line ends, an empty line,
        // an empty last field, and a last row of UTF-8 text with no line end.
        const QByteArray text = "\xEF\xBB\xBF\"id\",\"ident\",\"name\"\r\n"
                                "1,\"UUEE\",\"Sheremetyevo, \"\"SVO\"\"\"\r\n"
                                "2,\"ULLI\",\"Pulkovo\nSt Petersburg\"\n"
                                "\n"
                                "3,XXXX,\n"
                                "4,\"UUWW\",\"\xD0\x92\xD0\xBD\xD1\x83\xD0\xBA\xD0\xBE\xD0\xB2\xD0\xBE\"";
        const auto all = ParseCsv(text);
        QVERIFY(all);
        // The byte order mark must not stick to the first name, or no lookup of id would find its
        // column.
        QCOMPARE(all->header, (QStringList{"id", "ident", "name"}));
        // The empty line is not a row, and the line break inside the quotes does not start one.
        QCOMPARE(all->rows.size(), 4);
        QCOMPARE(all->value(0, QStringLiteral("name")), QStringLiteral("Sheremetyevo, \"SVO\""));
        QCOMPARE(all->value(1, QStringLiteral("name")), QStringLiteral("Pulkovo\nSt Petersburg"));
        QCOMPARE(all->value(2, QStringLiteral("name")), QString());
        QCOMPARE(all->value(3, QStringLiteral("name")), QString::fromUtf8("\xD0\x92\xD0\xBD\xD1\x83\xD0\xBA\xD0\xBE\xD0\xB2\xD0\xBE"));

        // A row passes when its field equals one of the listed values. The rows that pass are
        // numbered anew from 0.
        const auto some = ParseCsv(text, {QStringLiteral("ident"), {QStringLiteral("ULLI"), QStringLiteral("UUWW")}});
        QVERIFY(some);
        QCOMPARE(some->rows.size(), 2);
        QCOMPARE(some->value(0, QStringLiteral("id")), QStringLiteral("2"));
        // Every condition must hold.
        const auto one = ParseCsv(text, CsvFilter(QStringLiteral("ident"), {QStringLiteral("ULLI"), QStringLiteral("UUWW")})
                                            .where(QStringLiteral("id"), {QStringLiteral("4")}));
        QVERIFY(one);
        QCOMPARE(one->rows.size(), 1);
        QCOMPARE(one->value(0, QStringLiteral("ident")), QStringLiteral("UUWW"));

        QString error;
        QVERIFY(!ParseCsv("a,b\n1,\"open", {}, &error));
        // A filter on a column that the header lacks is an error that names the column; an empty
        // table would look like data without matches.
        QVERIFY(!ParseCsv(text, {QStringLiteral("nosuch"), {}}, &error));
        QVERIFY(error.contains(QStringLiteral("nosuch")));
    }

    // The world import reads its files as bytes, viewing a quoted field
    // between its quotes: every field, row and refusal as the texts give them.
    void csvBytesAsTexts_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("published quoting") << QByteArray("\xEF\xBB\xBF\"id\",\"ident\",\"name\"\r\n"
                                                         "1,\"UUEE\",\"Sheremetyevo, \"\"SVO\"\"\"\r\n"
                                                         "2,\"ULLI\",\"Pulkovo\nSt Petersburg\"\n\n3,XXXX,\n"
                                                         "4,\"UUWW\",\"\xD0\x92\xD0\xBD\xD1\x83\"");
        QTest::newRow("empty and quote-only fields") << QByteArray("id,ident,name\n\"\",\"\"\"\"\",\"a\rb\"\n5,\"\",\"\"");
        QTest::newRow("text after a closing quote") << QByteArray("id,ident,name\n1,\"ab\"cd,x\"y\"\n2,\"\"\"\"z,\"q\"\r\n");
        // Both forms must refuse this text, and with the same line number despite the line break
        // inside the quotes.
        QTest::newRow("a short row after a quoted line break") << QByteArray("id,ident,name\n1,\"a\nb\",c\n2,d\n");
        QTest::newRow("a quote left open") << QByteArray("id,ident,name\n1,\"a,b\n");
    }
    void csvBytesAsTexts()
    {
        QFETCH(QByteArray, text);
        // Filtering compares text in one form and raw bytes in the other, so each input is run
        // with and without it.
        for (const bool filtered : {false, true}) {
            CsvFilter asTexts, asBytes;
            if (filtered) {
                // The empty value is listed too, so that a quoted empty field has to match in both
                // forms.
                asTexts.where(QStringLiteral("id"), {QStringLiteral("1"), QStringLiteral("4"), QStringLiteral("")});
                asBytes.whereUtf8(QStringLiteral("id"), {QByteArray("1"), QByteArray("4"), QByteArray("")});
            }
            QString textsError, bytesError;
            const auto texts = ParseCsv(text, asTexts, &textsError);
            const auto bytes = ParseCsv(text, asBytes, &bytesError, CsvForm::Bytes);
            QCOMPARE(bool(bytes), bool(texts));
            QCOMPARE(bytesError, textsError);
            // Both forms refused the text with the same error, so there are no tables to compare.
            if (!texts)
                continue;
            QCOMPARE(bytes->header, texts->header);
            QCOMPARE(bytes->rowCount(), texts->rows.size());
            // The byte form does not fill rows, so code that handles both forms must ask rowCount
            // for the number of rows.
            QVERIFY(bytes->rows.isEmpty());
            for (qsizetype r = 0; r < texts->rowCount(); ++r) {
                for (qsizetype c = 0; c < texts->header.size(); ++c) {
                    QCOMPARE(bytes->value(r, c), texts->value(r, c));
                    // The raw field must equal the text in UTF-8, with doubled quotes already
                    // reduced.
                    QCOMPARE(bytes->bytes(r, c), texts->value(r, c).toUtf8());
                }
            }
        }
    }

    // Gzip data is taken only whole: every trailer present and matching.
    void gunzip_data()
    {
        QTest::addColumn<QByteArray>("gzip");
        QTest::addColumn<QByteArray>("text");
        // Part of the expected reason; empty when the data must be accepted.
        QTest::addColumn<QString>("error");
        const QByteArray text = "id,ident,name\n1,UHMA,Anadyr\n2,UUEE,Sheremetyevo\n";
        const QByteArray gz = Gzip(text);
        // Flips one bit of a copy, counted from the end. A gzip file ends with four bytes of
        // checksum and four of length, so 8 hits the checksum and 4 the length.
        const auto flipped = [&gz](qsizetype fromEnd) {
            QByteArray b = gz;
            b[b.size() - fromEnd] = char(b[b.size() - fromEnd] ^ 0x01);
            return b;
        };
        QTest::newRow("whole") << gz << text << QString();
        // Several members in a row are one valid gzip file, and their texts are joined.
        QTest::newRow("two members") << gz + Gzip("3,UHPP,Elizovo\n") << text + "3,UHPP,Elizovo\n" << QString();
        QTest::newRow("cut at 90%") << gz.left(gz.size() * 9 / 10) << QByteArray() << "ends early";
        QTest::newRow("cut in the trailer") << gz.chopped(3) << QByteArray() << "ends early";
        QTest::newRow("checksum changed") << flipped(8) << QByteArray() << "incorrect data check";
        QTest::newRow("length changed") << flipped(4) << QByteArray() << "incorrect length check";
        QTest::newRow("bytes after the end") << gz + "x\n" << QByteArray() << "after the end";
        QTest::newRow("plain text") << text << QByteArray() << "not gzip";
        QTest::newRow("nothing") << QByteArray() << QByteArray() << "not gzip";
    }
    void gunzip()
    {
        QFETCH(QByteArray, gzip);
        QFETCH(QByteArray, text);
        QFETCH(QString, error);
        QString why;
        const auto out = Gunzip(gzip, &why);
        QCOMPARE(out.has_value(), error.isEmpty());
        if (out)
            QCOMPARE(*out, text);
        else
            QVERIFY2(why.contains(error), qPrintable(why));
        // No cut of whole data is taken for whole data (a cut between two
        // members is a whole gzip file of its own).
        if (out && QByteArray(QTest::currentDataTag()) == "whole") {
            // Tries every shorter length from 0 up. The loop depends on the row name "whole": if
            // that row is renamed, the check is skipped without a failure.
            for (qsizetype n = 0; n < gzip.size(); ++n)
                QVERIFY2(!Gunzip(gzip.left(n)), qPrintable(QString::number(n)));
        }
    }

    // A table is never a part of its text: rows with a field too few or too
    // many, and a header without a column its reader needs, are refused.
    void csvRefused_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("needed");
        QTest::addColumn<QString>("error");
        QTest::newRow("a field too few") << QByteArray("a,b,c\n1,2,3\n4,5\n") << QStringList{}
                                         << "line 3 has 2 fields where the header has 3";
        QTest::newRow("a field too many") << QByteArray("a,b\n1,2,3\n") << QStringList{}
                                          << "line 2 has 3 fields where the header has 2";
        QTest::newRow("line count across quoted breaks") << QByteArray("a,b\r\n1,\"x\ny\"\r\n2\r\n") << QStringList{}
                                                         << "line 4 has 1 fields";
        // The line reported is the one where the unclosed field stands.
        QTest::newRow("cut inside quotes") << QByteArray("a,b\n1,\"Ana") << QStringList{}
                                           << "line 2: a quoted field is not closed";
        QTest::newRow("no position column") << QByteArray("id,ident,longitude_deg\n1,UHMA,177.7\n")
                                            << QStringList{"id", "latitude_deg"} << "no column latitude_deg";
    }
    void csvRefused()
    {
        QFETCH(QByteArray, text);
        // Rows with an empty list are also parsed with a filter on column a that no row meets. The
        // last row of the table has no such column, so it is left out of that check.
        QFETCH(QStringList, needed);
        QFETCH(QString, error);
        QString why;
        QVERIFY(!ParseCsv(text, CsvFilter().needs(needed), &why));
        QVERIFY2(why.contains(error), qPrintable(why));
        // A row filtered out is checked all the same.
        if (needed.isEmpty())
            QVERIFY(!ParseCsv(text, CsvFilter(QStringLiteral("a"), {QStringLiteral("none")})));
    }
};

// The tests need no window, so the main function made here starts only a core application.
QTEST_GUILESS_MAIN(TestWorldData)
#include "tst_worlddata.moc"
