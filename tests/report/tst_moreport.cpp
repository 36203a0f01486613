// The MO report: the shipped pgo.fr3 over the rows of a calculation.

#include "db/database.h"
#include "db/sql.h"
#include "nav/mocalc.h"
#include "report/moreport.h"
#include "tests/report/reporttesting.h"
#include "tests/support/airportrows.h"
#include "tests/support/testsupport.h"

#include <QtTest>

using namespace arvel;
using test::AirportRows;

namespace {

const QString kTemplate = QStringLiteral(ARVEL_RESOURCES_DIR "/pgo.fr3");

// An airport with three threshold runways (the second with a typed
// declination) and `points` MO points, calculated.
qint64 Calculated(int points)
{
    const qint64 ap = AirportRows::airport("UUEE", "N55*58.40", "E037*24.90", {}, "St John's");
    AirportRows::runway(ap, "06", 60.0, "N55*58.40", "E037*24.90", 10.0);
    AirportRows::runway(ap, "24", 240.0, "N55*58.40", "E037*24.90", 10.0, true);
    AirportRows::runway(ap, "11", 0.0, "N55*58.40", "E037*24.90", 0.0);
    // The first point lies on the thresholds: every X and Y is 0.
    AirportRows::moPoint(ap, "A00", "N55*58.40", "E037*24.90");
    for (int i = 1; i < points; ++i)
        AirportRows::moPoint(ap, QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("N56*%1.00").arg(i, 2, 10, QLatin1Char('0')),
                             "E037*30.00");
    nav::CalculateMOPoints(ap);
    return ap;
}

}  // namespace

class TestMOReport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shippedTemplate()
    {
        test::TempProgramFolder folder;
        folder.openDatabase();
        Calculated(20);
        const report::MOReportPrinting p = report::PrepareMOReport(db::Connection(), "UUEE", "St John's", kTemplate);
        QVERIFY2(p.report, qPrintable(p.reason));
        const report::Document& d = p.report->document;
        QCOMPARE(d.page.paperSize(), QSizeF(279.4, 215.9));
        // 14 rows on the first page, the column header again on the second.
        QCOMPARE(d.pages.size(), std::size_t(2));
        const QStringList first = test::Texts(d.pages[0]);
        // The airport's name is data: its apostrophe prints as it is.
        QVERIFY(first.contains("UUEE  St John's"));
        QVERIFY(first.contains("Calculation for points of MO"));
        QVERIFY(first.contains("For airport"));
        QVERIFY(first.contains("Point"));
        for (const report::DocPage& page : d.pages) {
            const QStringList texts = test::Texts(page);
            QVERIFY(texts.contains("24 *"));
            QCOMPARE(texts.count("X"), 10);
        }
        // The courses below the designators: 60.0 and 240.0; 0 prints nothing.
        const double group1 = 10 + 24.4;
        QCOMPARE(test::TextAtOrEmpty(d.pages[0], group1 + 1, 7 + 14 + 2), QString("06"));
        QCOMPARE(test::TextAtOrEmpty(d.pages[0], group1 + 1, 7 + 14 + 6), QString("60.0"));
        QCOMPARE(test::TextAtOrEmpty(d.pages[0], group1 + 48 + 1, 7 + 14 + 6), QString());
        // The point on the thresholds: zeros hidden. Rows in ID order.
        QCOMPARE(test::TextAtOrEmpty(d.pages[0], 12, 7 + 14 + 12 + 2), QString("A00"));
        QCOMPARE(test::TextAtOrEmpty(d.pages[0], 12, 7 + 14 + 12 + 6), QString("N55*58.40"));
        QCOMPARE(test::TextAtOrEmpty(d.pages[0], group1 + 2, 7 + 14 + 12 + 6), QString());
        QCOMPARE(test::TextAtOrEmpty(d.pages[0], 12, 7 + 14 + 24 + 2), QString("P01"));
        QVERIFY(!test::TextAtOrEmpty(d.pages[0], group1 + 2, 7 + 14 + 24 + 6).isEmpty());
        // Groups 4 to 10 are empty.
        QCOMPARE(test::TextAtOrEmpty(d.pages[0], group1 + 3 * 24 + 2, 7 + 14 + 2), QString());
    }

    void failures_data()
    {
        QTest::addColumn<QString>("templateText");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << QString() << "does not exist";
        QTest::newRow("broken") << "<report version=\"1\"><page/><title height=\"x\"/></report>" << "line 1";
        QTest::newRow("unknown variable")
            << "<report version=\"1\"><page/><title height=\"5\"><text x=\"0\" y=\"0\" width=\"9\" height=\"5\">[Nope]</text></title></report>"
            << "Nope";
    }
    void failures()
    {
        QFETCH(QString, templateText);
        QFETCH(QString, reason);
        test::TempProgramFolder folder;
        folder.openDatabase();
        Calculated(2);
        if (!templateText.isNull())
            folder.write("pgo.fr3", templateText.toUtf8());
        const report::MOReportPrinting p =
            report::PrepareMOReport(db::Connection(), "UUEE", "x", report::MOReportTemplatePath());
        QVERIFY(!p.report);
        QCOMPARE(p.message, QString("Error of query opening pgo.fr3"));
        QVERIFY2(p.reason.contains(reason), qPrintable(p.reason));
        // The rows stay for another printing.
        QCOMPARE(AirportRows::count("SELECT COUNT(*) FROM GOCalc"), 2);
    }
};

QTEST_MAIN(TestMOReport)
#include "tst_moreport.moc"
