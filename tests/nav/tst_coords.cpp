/*
 * Checks how coordinates and numbers are turned from text into values and back, for stored, typed,
 * flight plan and export forms. Two ways of reading a stored coordinate are compared: a tolerant
 * one that throws on unreadable text, and strict ones that return an empty optional. Many tests
 * change the default locale first, because file and database texts must not depend on it while
 * texts for the user must. That default is shared by the whole process, so it is put back after
 * each run.
 */
#include "nav/coords.h"

#include <QLocale>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace arvel::nav;

class TestCoords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each test function and each data row, even a failed one. A check
    // that leaves its test early therefore cannot pass its locale on to the next.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void toRadians_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<double>("degrees");
        // The rows are repeated under a locale with a decimal comma, since the stored text keeps
        // its point there and must give the same angle.
        for (const char* locale : {"C", "de_DE"}) {
            const QString l = QString::fromLatin1(locale);
            QTest::addRow("%s equator", locale) << l << "N00*00.00" << 0.0;
            QTest::addRow("%s south", locale) << l << "S45*30.00" << -45.5;
            QTest::addRow("%s west 180", locale) << l << "W180*00.00" << -180.0;
            QTest::addRow("%s east", locale) << l << "E061*55.00" << 61.0 + 55.0 / 60.0;
            QTest::addRow("%s lower s", locale) << l << "s10*30.00" << -10.5;
            QTest::addRow("%s lower w", locale) << l << "w010*30.00" << -10.5;
            // Any other first character is dropped and counts as positive.
            QTest::addRow("%s digit first", locale) << l << "510*30.00" << 10.5;
        }
    }
    void toRadians()
    {
        QFETCH(QString, locale);
        QFETCH(QString, stored);
        QFETCH(double, degrees);
        QLocale::setDefault(QLocale(locale));
        // The tolerance is a few units in the last place of a double near pi, so it leaves room
        // for the order of multiplication and division but not for a real loss of precision.
        QVERIFY(std::fabs(StoredCoordToRadians(stored) - degrees * kDegToRad) < 1e-15);
    }

    // Each text lacks something the reader needs: the asterisk between degrees and minutes,
    // numeric degrees, the minutes, or any content. The failure must arrive as a CoordinateError,
    // as another exception type also fails the test.
    void unreadableTextThrows_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("no asterisk") << "N5720.00";
        QTest::newRow("letters") << "N5x*20.00";
        QTest::newRow("empty minutes") << "N57*";
        QTest::newRow("empty") << "";
    }
    void unreadableTextThrows()
    {
        QFETCH(QString, text);
        QVERIFY_THROWS_EXCEPTION(CoordinateError, StoredCoordToRadians(text));
    }

    // The first half runs with a comma as the decimal separator and the second with a point, which
    // separates the helpers that follow the locale from those that do not. TwoDecimalsText keeps
    // its point under German, and CommaToDot replaces the comma even under the C locale.
    void separators()
    {
        QLocale::setDefault(QLocale(QLocale::German));
        QCOMPARE(DotToLocaleSeparator("N57*20.00"), QString("N57*20,00"));
        QCOMPARE(LocaleSeparatorToDot("12,5"), QString("12.5"));
        // Every occurrence is replaced, not just the first.
        QCOMPARE(CharToLocaleSeparator("1.2.3", u'.'), QString("1,2,3"));
        QCOMPARE(ShortNumberText(619.9), QString("619,9"));
        QCOMPARE(TwoDecimalsText(152.4), QString("152.40"));
        QLocale::setDefault(QLocale::c());
        QCOMPARE(DotToLocaleSeparator(""), QString());
        QCOMPARE(CommaToDot("N57*20,00"), QString("N57*20.00"));
        QCOMPARE(ShortNumberText(12000), QString("12000"));
        QCOMPARE(ShortNumberText(-4.1), QString("-4.1"));
    }

    // Under locales with digits of their own, file and database forms keep
    // ASCII digits and "."; what the user reads keeps the locale's.
    void fileFormsInEveryLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("shown");  // ShortNumberText(619.9)
        QTest::newRow("Arabic") << "ar_EG" << QString::fromUtf8("٦١٩٫٩");
        QTest::newRow("Persian") << "fa_IR" << QString::fromUtf8("۶۱۹٫۹");
        QTest::newRow("German") << "de_DE" << "619,9";
    }
    void fileFormsInEveryLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, shown);
        QLocale::setDefault(QLocale(locale));
        QCOMPARE(SignedElevationText(622.0), QString("+000622.00"));
        // The value is rounded to a tenth before it is written with two decimals: 152.36 becomes
        // 152.4 and then 152.40, so the last digit is 0.
        QCOMPARE(SignedElevationText(-152.36), QString("-000152.40"));
        QCOMPARE(TwoDecimalsText(1234.5), QString("1234.50"));
        QCOMPARE(ShortNumberText(619.9), shown);
        // Stored texts still read under the locale.
        QVERIFY(std::fabs(StoredCoordToRadians("S45*30.00") + 45.5 * kDegToRad) < 1e-15);
    }

    // The edit text has no hemisphere letter, and unfilled places of the input mask are blanks.
    // The normalized text is expected for refused entries too.
    void entryCheck_data()
    {
        QTest::addColumn<bool>("latitude");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("normalized");
        QTest::addColumn<bool>("valid");
        QTest::newRow("ordinary") << true << "57*20.00" << "57*20.00" << true;
        // Zeros take the place of blanks before the limits are checked: "9 *3 . " turns into 90
        // degrees 30 minutes, which is past the pole and so refused.
        QTest::newRow("blanks become zeros") << true << "9 *3 . " << "90*30.00" << false;
        QTest::newRow("empty latitude") << true << "  *  .  " << "00*00.00" << true;
        // Exactly 60 minutes are accepted and stay as typed, with no carry into the degrees. One
        // hundredth more is refused.
        QTest::newRow("sixty minutes") << true << "45*60.00" << "45*60.00" << true;
        QTest::newRow("past sixty") << true << "45*60.01" << "45*60.01" << false;
        QTest::newRow("pole") << true << "90*00.00" << "90*00.00" << true;
        QTest::newRow("past pole") << true << "90*00.01" << "90*00.01" << false;
        QTest::newRow("degrees 91") << true << "91*00.00" << "91*00.00" << false;
        QTest::newRow("antimeridian") << false << "180*00.00" << "180*00.00" << true;
        QTest::newRow("past antimeridian") << false << "180*00.01" << "180*00.01" << false;
        QTest::newRow("61 minutes") << false << "179*61.00" << "179*61.00" << false;
        QTest::newRow("empty longitude") << false << "   *  .  " << "000*00.00" << true;
    }
    void entryCheck()
    {
        QFETCH(bool, latitude);
        QFETCH(QString, edit);
        QFETCH(QString, normalized);
        QFETCH(bool, valid);
        const CoordinateCheck c = latitude ? CheckLatitudeText(edit) : CheckLongitudeText(edit);
        QCOMPARE(c.normalized, normalized);
        QCOMPARE(c.valid, valid);
    }

    void storedForm()
    {
        QVERIFY(IsStoredLatitudeText("N57*20.00"));
        QVERIFY(IsStoredLatitudeText("S90*00.00"));
        QVERIFY(IsStoredLongitudeText("E061*55.00"));
        QVERIFY(IsStoredLongitudeText("W061*55,00"));
        QVERIFY(!IsStoredLatitudeText("N91*00.00"));
        QVERIFY(!IsStoredLatitudeText("E57*20.00"));
        // A longitude needs three digits for its degrees, so 61 must be written 061. The other
        // refused texts break the limit of degrees or carry a letter of the wrong axis.
        QVERIFY(!IsStoredLongitudeText("E61*55.00"));
        QVERIFY(!IsStoredLongitudeText("E181*00.00"));
    }

    // Flight plans may put a blank after the asterisk, end with an apostrophe and leave out
    // leading or trailing zeros. The stored form has a fixed width: W7*5.5 gains zeros to three
    // digits of degrees, two of whole minutes and two decimals, giving W007*05.50.
    void flightPlanForms_data()
    {
        QTest::addColumn<bool>("latitude");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("stored");
        QTest::newRow("plan latitude") << true << "N55* 58.40'" << "N55*58.40";
        QTest::newRow("plan longitude") << false << "E37* 24.9'" << "E037*24.90";
        QTest::newRow("short parts") << false << "W7*5.5" << "W007*05.50";
        QTest::newRow("comma") << true << " S5*3,25 " << "S05*03.25";
    }
    void flightPlanForms()
    {
        QFETCH(bool, latitude);
        QFETCH(QString, input);
        QFETCH(QString, stored);
        QCOMPARE(latitude ? NormalizeLatitudeText(input) : NormalizeLongitudeText(input), stored);
    }

    void textHelpers()
    {
        QCOMPARE(SpaceAfterDegreeMark("N57*20.00"), QString("N57* 20.00"));
        QCOMPARE(DropLongitudeLeadingZero("E061* 55.00"), QString("E61* 55.00"));
        QCOMPARE(DropLongitudeLeadingZero("E006* 55.00"), QString("E06* 55.00"));
        // Just one zero goes, and only from the hundreds place: W000 becomes W00, while E161 stays
        // as it is.
        QCOMPARE(DropLongitudeLeadingZero("W000*30.00"), QString("W00*30.00"));
        QCOMPARE(DropLongitudeLeadingZero("E161*00.00"), QString("E161*00.00"));
        QCOMPARE(FirstCommaField("ID, A, B"), QString("ID"));
        QCOMPARE(FirstCommaField("ID"), QString("ID"));
        // The blank after a comma belongs to the next field and is kept.
        QCOMPARE(DropCommaFields("ID, A, B", 1), QString(" A, B"));
        // Asking to drop more fields than there are leaves the last one, as there is no further
        // comma to cut at.
        QCOMPARE(DropCommaFields("ID, A, B", 5), QString(" B"));
        QCOMPARE(ReplaceAllChars("a-b-c", u'-', ""), QString("abc"));
        QCOMPARE(ApostrophesToBackquotes("Pulkovo's"), QString("Pulkovo`s"));
    }

    void signedTexts_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("elevation");
        QTest::newRow("627") << 627.0 << "+000627.00";
        QTest::newRow("152.36") << 152.36 << "+000152.40";
        QTest::newRow("-11") << -11.0 << "-000011.00";
        // The sign comes from the value before rounding, so -0.04 is written as a negative zero.
        // TenthsOf differs here: it returns a plain 0 for the same value.
        QTest::newRow("-0.04 keeps its sign") << -0.04 << "-000000.00";
        // Six digits are the least width, not a limit, so a longer number is written in full.
        QTest::newRow("seven digits") << 1234567.0 << "+1234567.00";
    }
    void signedTexts()
    {
        QFETCH(double, value);
        QFETCH(QString, elevation);
        QCOMPARE(SignedElevationText(value), elevation);
    }

    void altitudeText()
    {
        // Altitudes take the same signed, zero-padded form as elevations, and zero counts as
        // positive.
        QCOMPARE(SignedAltitudeText(1500), QString("+001500.00"));
        QCOMPARE(SignedAltitudeText(-20), QString("-000020.00"));
        QCOMPARE(SignedAltitudeText(0), QString("+000000.00"));
        QCOMPARE(SignedAltitudeText(1234567), QString("+1234567.00"));
    }

    // The two functions round halves to even but differ in what they multiply by 10. RoundTenth
    // takes the entire number, while RoundToTenths takes only the fraction after the whole part,
    // so they can disagree when the product hides that the double lies just below a tie.
    void rounding_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("tenth");
        QTest::addColumn<double>("toTenths");
        QTest::newRow("half down to even") << 0.25 << 0.2 << 0.2;
        QTest::newRow("half up to even") << 0.75 << 0.8 << 0.8;
        QTest::newRow("negative") << -4.06 << -4.1 << -4.1;
        QTest::newRow("whole") << 360.0 << 360.0 << 360.0;
        // A course just under 360 rounds up to 360.0 and is not wrapped to 0.
        QTest::newRow("due north course") << 359.9995 << 360.0 << 360.0;
        // Ties of the product by 10 (the double 0.35 lies below 0.35, but
        // 0.35 * 10 is exactly 3.5); dividing by the double 0.1 misses them.
        QTest::newRow("0.35 ties up to even") << 0.35 << 0.4 << 0.4;
        QTest::newRow("0.15 ties up to even") << 0.15 << 0.2 << 0.2;
        QTest::newRow("-0.35 ties down to even") << -0.35 << -0.4 << -0.4;
        // 1.15 * 10 is exactly 11.5 in doubles and goes to the even 12, giving 1.2. The fraction
        // 1.15 - 1 lies slightly below 0.15, so its product stays under 1.5 and rounds to 1,
        // giving 1.1.
        QTest::newRow("1.15: product tie, fraction below") << 1.15 << 1.2 << 1.1;
        // The fraction after the whole part keeps the binary value below the tie.
        QTest::newRow("12.35: product tie, fraction below") << 12.35 << 12.4 << 12.3;
    }
    void rounding()
    {
        QFETCH(double, x);
        QFETCH(double, tenth);
        QFETCH(double, toTenths);
        QCOMPARE(RoundTenth(x), tenth);
        QCOMPARE(RoundToTenths(x), toTenths);
        QCOMPARE(RoundHalfEven(2.5), 2.0);
        QCOMPARE(RoundHalfEven(3.5), 4.0);
        QCOMPARE(RoundHalfEven(-2.5), -2.0);
    }

    // Export files write tenths x10 and x1000 as whole numbers: they must come
    // from the tenths themselves (32.3 * 1000 in doubles is 32299.99...), and
    // a rounded zero must carry no sign.
    void tenths_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<qint64>("tenths");
        QTest::newRow("32.3") << 32.3 << qint64(323);
        QTest::newRow("halves to even") << 12.25 << qint64(122);
        QTest::newRow("12.35 lies below") << 12.35 << qint64(123);
        QTest::newRow("negative half") << -3.25 << qint64(-32);
        QTest::newRow("negative to zero") << -0.04 << qint64(0);
        QTest::newRow("minus zero") << -0.0 << qint64(0);
        QTest::newRow("large") << 123456.78 << qint64(1234568);
        // A value too large for the integer type stops at a fixed limit instead of overflowing.
        QTest::newRow("beyond the limit") << 1e300 << qint64(90000000000000000);
    }
    void tenths()
    {
        QFETCH(double, x);
        QFETCH(qint64, tenths);
        QCOMPARE(TenthsOf(x), tenths);
        // Past this size the count of tenths is held at its limit and no longer matches the
        // rounded double, and llround could leave the range of its result.
        if (std::fabs(x) > 1e15)
            return;
        // The whole number of tenths and the rounded double must tell the same story: for 32.3
        // both give 323, and multiplying that integer by 100 gives exactly 32300.
        QCOMPARE(TenthsOf(x) * 100, qint64(std::llround(RoundToTenths(x) * 10)) * 100);
        // Minus zero compares equal to zero, so only signbit can reveal it. A sign is allowed when
        // the result is not zero.
        QVERIFY(!std::signbit(RoundToTenths(x)) || RoundToTenths(x) != 0.0);
        QCOMPARE(RoundToTenths(x), double(tenths) / 10.0);
    }

    // Stored numbers are read as strictly as typed ones: what a number field
    // would refuse must not reach a calculation from the database either.
    void storedNumbers_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<double>("expected");
        QTest::newRow("real") << QVariant(12.5) << true << 12.5;
        QTest::newRow("integer") << QVariant(qint64(-7)) << true << -7.0;
        QTest::newRow("text with point") << QVariant("-4.5") << true << -4.5;
        QTest::newRow("text with comma") << QVariant("0,25") << true << 0.25;
        QTest::newRow("text without fraction") << QVariant("+12.") << true << 12.0;
        // A null variant of type double would convert to 0.0, so it has to be recognised as null
        // before conversion.
        QTest::newRow("null") << QVariant(QMetaType(QMetaType::Double)) << false << 0.0;
        // A database value that is already a double still has to be finite.
        QTest::newRow("infinite real") << QVariant(std::numeric_limits<double>::infinity()) << false << 0.0;
        QTest::newRow("nan real") << QVariant(std::numeric_limits<double>::quiet_NaN()) << false << 0.0;
        QTest::newRow("inf") << QVariant("inf") << false << 0.0;
        QTest::newRow("nan") << QVariant("nan") << false << 0.0;
        QTest::newRow("exponent") << QVariant("5e1") << false << 0.0;
        // A comma is read as a decimal mark, as in 0,25, so a number holding both a comma and a
        // point is refused rather than interpreted.
        QTest::newRow("grouping") << QVariant("1,000.5") << false << 0.0;
        QTest::newRow("blank inside") << QVariant("1 5") << false << 0.0;
        QTest::newRow("letter") << QVariant("x") << false << 0.0;
        QTest::newRow("empty") << QVariant("") << false << 0.0;
        QTest::newRow("arabic-indic digits") << QVariant(QStringLiteral("\u0661\u0662")) << false << 0.0;
    }
    void storedNumbers()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, readable);
        QFETCH(double, expected);
        const std::optional<double> v = ReadStoredNumber(value);
        // On a mismatch the test ends here, so the optional is not dereferenced when it is empty.
        QCOMPARE(v.has_value(), readable);
        if (readable)
            QCOMPARE(*v, expected);
    }

    // The fast reading of stored texts gives exactly what the number parser
    // gives, digit for digit, and refuses what the strict check refuses.
    void storedRadiansMatchTheParser()
    {
        // Every minute and hundredth is tried for five values of degrees, 30000 pairs in all. The
        // longitude uses twice the degrees, up to 178, which fills three digits and stays below
        // the limit of 180.
        for (int d : {0, 1, 45, 57, 89}) {
            for (int m = 0; m < 60; ++m) {
                for (int h = 0; h < 100; ++h) {
                    const QString lat = QStringLiteral("S%1*%2.%3").arg(d, 2, 10, QChar(u'0')).arg(m, 2, 10, QChar(u'0')).arg(h, 2, 10, QChar(u'0'));
                    const QString lon = QStringLiteral("E%1*%2.%3").arg(d * 2, 3, 10, QChar(u'0')).arg(m, 2, 10, QChar(u'0')).arg(h, 2, 10, QChar(u'0'));
                    QCOMPARE(StoredLatitudeRadians(lat).value(), StoredCoordToRadians(lat));
                    QCOMPARE(StoredLongitudeRadians(lon).value(), StoredCoordToRadians(lon));
                    const std::optional<Position> fromUtf8 = ReadStoredPositionUtf8(lat.toUtf8(), lon.toUtf8());
                    QVERIFY(fromUtf8);
                    QCOMPARE(fromUtf8->lat, *StoredLatitudeRadians(lat));
                    QCOMPARE(fromUtf8->lon, *StoredLongitudeRadians(lon));
                }
            }
        }
        QCOMPARE(StoredLatitudeRadians("N57*20,00").value(), StoredCoordToRadians("N57*20.00"));
        // Each text breaks one rule of the stored form: limit, width, letter, separator or digit.
        // The lower case n is refused here although StoredCoordToRadians accepts lower case
        // letters.
        for (const char* bad : {"N90*00.01", "N45*60.01", "N5*30.00", "X57*20.00", "N57*20.0", "N57-20.00", "N5e*20.00", "n57*20.00"})
            QVERIFY2(!StoredLatitudeRadians(QString::fromLatin1(bad)), bad);
        // Read from UTF-8 bytes, a letter outside ASCII is refused whatever
        // length its bytes give the text.
        for (const QString& bad : {QStringLiteral("N57*20.é"), QStringLiteral("N57*20.0٠"), QStringLiteral("N٥7*20.00"),
                                   QStringLiteral("N57*20,00 "), QStringLiteral("N90*00.01")}) {
            // A valid latitude has nine characters. "N57*20.é" has eight, but its last letter
            // takes two bytes in UTF-8 and brings the byte count to nine, so a check of the length
            // alone would let it through.
            QVERIFY2(!ReadStoredPositionUtf8(bad.toUtf8(), "E061*55.00"), qPrintable(bad));
            QVERIFY2(!ReadStoredPosition(bad, QStringLiteral("E061*55.00")), qPrintable(bad));
        }
        // The limit of 180 degrees is itself allowed on the west side; a hundredth of a minute
        // more is not.
        QVERIFY(ReadStoredPositionUtf8("N57*20,00", "W180*00.00"));
        QVERIFY(StoredLongitudeRadians("W180*00.00"));
        QVERIFY(!StoredLongitudeRadians("W180*00.01"));
        QVERIFY(!StoredLongitudeRadians("E179*61.00"));
    }
};

// The tests need no window system, so this main creates only a core application.
QTEST_GUILESS_MAIN(TestCoords)
#include "tst_coords.moc"
