/*
 * Checks how numbers and database-style field values become display text through FormatNumber and
 * FormatDisplayValue. A table of format, value and expected text feeds one comparison that passes
 * "." as the separator, so its decimal point does not depend on the locale. Separate tests cover
 * the choice of separator and the handling of null, text and integer variants. The default locale
 * is process-wide state shared by the tests, so the one that changes it sets it back.
 */
#include "foundation/displayformat.h"

#include <QLocale>
#include <QtTest>

#include <limits>

using namespace arvel;

class TestDisplayFormat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Pins the default locale before the first test, so results do not follow the regional
    // settings of the machine.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void pictures_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");

        // Halves go away from zero, judged on the decimal the value stands for.
        QTest::newRow("0.0 half up") << "0.0" << 1.25 << "1.3";
        QTest::newRow("0.0 below half") << "0.0" << 1.24 << "1.2";
        QTest::newRow("0.0 negative half") << "0.0" << -1.25 << "-1.3";
        // 0.15 is stored slightly below 0.15, so rounding the exact binary value would give 0.1.
        // The expected 0.2 needs rounding on the short decimal form; 2.675 and 1.005 below test
        // the same with two decimals.
        QTest::newRow("0.0 binary 0.15") << "0.0" << 0.15 << "0.2";
        QTest::newRow("0.0 zero") << "0.0" << 0.0 << "0.0";
        // The sign is decided after rounding: -0.04 becomes zero, and "-0.0" must not appear.
        QTest::newRow("0.0 tiny negative shows no sign") << "0.0" << -0.04 << "0.0";
        QTest::newRow("0.0 carry into integer") << "0.0" << 9.96 << "10.0";
        QTest::newRow("0.00 binary 2.675") << "0.00" << 2.675 << "2.68";
        QTest::newRow("0.00 binary 1.005") << "0.00" << 1.005 << "1.01";
        QTest::newRow("#0.0 small") << "#0.0" << 5.0 << "5.0";
        QTest::newRow("#0.0 fraction only") << "#0.0" << 0.45 << "0.5";
        QTest::newRow("#0.00") << "#0.00" << 0.5 << "0.50";
        QTest::newRow("#000.0 pads") << "#000.0" << 5.25 << "005.3";
        QTest::newRow("#000.0 wide") << "#000.0" << 1234.5 << "1234.5";
        QTest::newRow("#000.0 360") << "#000.0" << 359.96 << "360.0";
        // A # after the point shows a digit only when it is needed, and the point goes with the
        // last decimal. 5.04 rounds to 5.0 and so prints as "5".
        QTest::newRow("0.# whole") << "0.#" << 5.0 << "5";
        QTest::newRow("0.# rounds away") << "0.#" << 5.04 << "5";
        QTest::newRow("0.# one decimal") << "0.#" << 5.06 << "5.1";
        // With no 0 in the picture nothing is forced out, so zero gives empty text and 0.5 loses
        // its leading zero.
        QTest::newRow("#.## zero is empty") << "#.##" << 0.0 << "";
        QTest::newRow("#.## half") << "#.##" << 0.5 << ".5";
        QTest::newRow("#.## whole drops point") << "#.##" << 1234.0 << "1234";
        // The spaces are literals between digit places and appear only once a digit stands to
        // their left: 619.94 gets no leading blanks.
        QTest::newRow("distance grouped") << "### ### ### ###.#" << 1234567.89 << "1 234 567.9";
        QTest::newRow("distance short") << "### ### ### ###.#" << 619.94 << "619.9";
        QTest::newRow("distance whole") << "### ### ### ###.#" << 1500.0 << "1 500";
        QTest::newRow("distance zero") << "### ### ### ###.#" << 0.0 << "";
        QTest::newRow("FL grouped") << "### ### ###" << 10600.0 << "10 600";
        QTest::newRow("FL short") << "### ### ###" << 900.0 << "900";
        QTest::newRow("FL zero") << "### ### ###" << 0.0 << "";
        // Ten digits meet nine places. The surplus digit goes in front of the first group without
        // a separator, giving "1234" and not "1 234".
        QTest::newRow("FL more digits than places") << "### ### ###" << 1234567890.0 << "1234 567 890";
        QTest::newRow("FL negative") << "### ### ###" << -10600.0 << "-10 600";
        // An empty positive section: general form for positives and zero, the
        // negative section (without sign) for negatives.
        QTest::newRow(";0.0 negative") << ";0.0" << -123.45 << "123.5";
        QTest::newRow(";0.0 positive") << ";0.0" << 12.25 << "12.25";
        QTest::newRow(";0.0 zero") << ";0.0" << 0.0 << "0";
        QTest::newRow("negative section") << "0.0;(0.0)" << -1.5 << "(1.5)";
        QTest::newRow("zero section") << "0.0;;'zero'" << 0.0 << "zero";
        // The section is chosen on the rounded value: 0.01 becomes 0.0 under the first section, so
        // the zero section applies.
        QTest::newRow("rounds into zero section") << "0.0;;'zero'" << 0.01 << "zero";
        // An empty negative section falls back to the first one and keeps the minus sign, unlike a
        // filled one, which supplies its own marks.
        QTest::newRow("empty negative section") << "0.0;;'zero'" << -2.0 << "-2.0";
        QTest::newRow("000.000") << "000.000" << 114.9 << "114.900";
        QTest::newRow("000.000 pads") << "000.000" << 8.5 << "008.500";
        QTest::newRow("#00") << "#00" << 7.0 << "07";
        QTest::newRow("#00 wide") << "#00" << 123.0 << "123";
        QTest::newRow("#0 zero") << "#0" << 0.0 << "0";
        QTest::newRow("#0 half") << "#0" << 12.5 << "13";
        QTest::newRow("#0 negative half") << "#0" << -12.5 << "-13";
        QTest::newRow("grouping comma") << "#,##0.00" << 1234567.5 << "1,234,567.50";
        QTest::newRow("literal text") << "0.0 'km'" << 3.0 << "3.0 km";
        // The sum is 0.30000000000000004 as a double; the general form must hide that tail.
        QTest::newRow("empty format") << "" << 0.1 + 0.2 << "0.3";
        QTest::newRow("%g whole") << "%g" << 10600.0 << "10600";
        QTest::newRow("%g fraction") << "%g" << 0.1 + 0.2 << "0.3";
        QTest::newRow("%g zero") << "%g" << 0.0 << "0";
        QTest::newRow("%2.3f") << "%2.3f" << 114.9 << "114.900";
        QTest::newRow("%2.3f half") << "%2.3f" << 108.0005 << "108.001";
        QTest::newRow("%8.3f pads") << "%8.3f" << 1.5 << "   1.500";
        QTest::newRow("%-6.1f pads right") << "%-6.1f" << 1.5 << "1.5   ";
        // The value stays a double even for %d, so it is rounded to 42 and not truncated to 41.
        QTest::newRow("%d") << "%d" << 41.5 << "42";
        QTest::newRow("printf with text") << "FL %d m" << 900.0 << "FL 900 m";
        QTest::newRow("NaN") << "0.0" << std::numeric_limits<double>::quiet_NaN() << "NAN";
    }

    void pictures()
    {
        QFETCH(QString, format);
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(FormatNumber(value, format, QStringLiteral(".")), expected);
    }

    void decimalSeparator()
    {
        QCOMPARE(FormatNumber(1.25, QStringLiteral("0.0"), QStringLiteral(",")), QStringLiteral("1,3"));
        QCOMPARE(FormatNumber(2.5, QStringLiteral("%g"), QStringLiteral(",")), QStringLiteral("2,5"));
        QCOMPARE(FormatNumber(1234.5, QStringLiteral("### ###.#"), QStringLiteral(",")), QStringLiteral("1 234,5"));
        // Without a third argument the separator comes from the default locale at the time of the
        // call, so switching it must take effect at once, in both directions.
        QLocale::setDefault(QLocale(QLocale::Russian));
        QCOMPARE(FormatNumber(1.25, QStringLiteral("0.0")), QStringLiteral("1,3"));
        QLocale::setDefault(QLocale::c());
        QCOMPARE(FormatNumber(1.25, QStringLiteral("0.0")), QStringLiteral("1.3"));
    }

    void fieldValues()
    {
        const QString dot = QStringLiteral(".");
        QCOMPARE(FormatDisplayValue(QVariant(), QStringLiteral("0.0"), dot), QString());
        // A null that still carries the type double would convert to 0 and print "0.0"; it must
        // stay empty like the untyped null above.
        QCOMPARE(FormatDisplayValue(QVariant(QMetaType(QMetaType::Double)), QStringLiteral("0.0"), dot), QString());
        // Text that is not a number passes through unchanged, even with a numeric format.
        QCOMPARE(FormatDisplayValue(QStringLiteral("UUEE"), QStringLiteral("0.0"), dot), QStringLiteral("UUEE"));
        QCOMPARE(FormatDisplayValue(qlonglong(10600), QString(), dot), QStringLiteral("10600"));
        QCOMPARE(FormatDisplayValue(qlonglong(10600), QStringLiteral("### ### ###"), dot), QStringLiteral("10 600"));
        QCOMPARE(FormatDisplayValue(2.5, QString(), dot), QStringLiteral("2.5"));
        QCOMPARE(FormatDisplayValue(-7.25, QStringLiteral("0.0"), dot), QStringLiteral("-7.3"));
    }
};

QTEST_GUILESS_MAIN(TestDisplayFormat)
#include "tst_displayformat.moc"
