// "Calculating MO": the airport list with its filter, the search, the
// calculation with its report, and the airport window opened from it.

#include "tests/reference/airportfixture.h"

#include "app/widgets/datagrid.h"
#include "app/tf_preview.h"
#include "app/widgets/searchedit.h"
#include "tests/report/reporttesting.h"

#include <QCheckBox>
#include <QMenu>
#include <QTimer>

using namespace arvel;
using test::AirportFixture;
using test::Child;
using test::WhenShown;

namespace {

QWidget* GR(AirportFixture& f)
{
    return f.moCalculation.get();
}

QStringList Listed(AirportFixture& f)
{
    QStringList rows;
    const db::RowSet& r = f.moCalculation->QGOAP();
    for (int i = 0; i < r.rowCount(); ++i)
        rows << r.valueAt(i, "ID").toString() + u':'
                + Child<DataGrid>(GR(f), "G1")->gridModel()->displayText(i, 2);
    return rows;
}

// A ready airport with MO points, one whose runway lacks a threshold, one
// without runways.
struct Sample
{
    qint64 ready = 0, noThreshold = 0, bare = 0;

    explicit Sample(AirportFixture& f)
    {
        bare = f.airport("CCCC");
        noThreshold = f.airport("BBBB");
        ready = f.airport("AAAA", "N55*58.40", "E037*24.90", {}, "St John's");
        f.runway(ready, "06", 60.0, "N55*58.40", "E037*24.90", 10.0);
        f.runway(ready, "24", 240.0, "N55*58.40", "E037*24.90", 10.0, true);
        f.runway(noThreshold, "11", 110.0);
        f.moPoint(ready, "P1", "N56*00.00", "E037*30.00");
    }
};

// Runs `action` on the preview once one is the active modal window; gives
// up after about two seconds.
void WhenPreviewShown(std::function<void(TF_Preview&)> action, int triesLeft = 400)
{
    QTimer::singleShot(5, [action, triesLeft] {
        auto* preview = qobject_cast<TF_Preview*>(QApplication::activeModalWidget());
        if (preview && preview->isVisible())
            action(*preview);
        else if (triesLeft > 0)
            WhenPreviewShown(action, triesLeft - 1);
    });
}

}  // namespace

class TestCalculatingMO : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Ready for MO: threshold runways and MO points. An airport as the world
    // data brings it (thresholds, no MO points) is listed only unfiltered.
    void filter()
    {
        AirportFixture f;
        Sample s(f);
        const qint64 imported = f.airport("DDDD");
        f.runway(imported, "07", 70.0, "N55*58.40", "E037*24.90", 10.0);
        f.show(GR(f));
        QVERIFY(ApplyWindowCaptions(GR(f), "TF_GOReady", QString()).isEmpty());
        auto* ready = Child<QCheckBox>(GR(f), "CReady");
        QVERIFY(ready->isChecked());
        QCOMPARE(Listed(f), QStringList{"AAAA:2"});
        QTest::mouseClick(ready, Qt::LeftButton, {}, QPoint(6, ready->height() / 2));
        QCOMPARE(Listed(f), (QStringList{"AAAA:2", "BBBB:0", "CCCC:", "DDDD:1"}));
        // Sorting by the count: Nulls first.
        auto* grid = Child<DataGrid>(GR(f), "G1");
        Q_EMIT grid->titleClicked(2);
        QCOMPARE(Listed(f), (QStringList{"CCCC:", "BBBB:0", "DDDD:1", "AAAA:2"}));
        GR(f)->close();
        QVERIFY(!f.moCalculation->QGOAP().isOpen());
        // The filter stays between openings.
        f.show(GR(f));
        QVERIFY(!ready->isChecked());
        QCOMPARE(Listed(f).size(), 4);
    }

    void searchByID_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("focus");
        QTest::newRow("found") << "bbbb" << "BBBB" << "G1";
        QTest::newRow("only a beginning") << "BBB" << "AAAA" << "PID";
    }
    void searchByID()
    {
        QFETCH(QString, typed);
        QFETCH(QString, current);
        QFETCH(QString, focus);
        AirportFixture f;
        Sample s(f);
        Child<QCheckBox>(GR(f), "CReady")->setChecked(false);
        f.show(GR(f));
        f.type(GR(f), "PID", typed);
        QTest::keyClick(f.in(GR(f), "PID"), Qt::Key_Return);
        QCOMPARE(f.moCalculation->QGOAP().text("ID"), current);
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        QVERIFY(GR(f)->isVisible());
    }

    // Calculate stores the rows and hands the airport to the report; a
    // calculation that stores nothing shows no report.
    void calculate_data()
    {
        QTest::addColumn<QString>("airport");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<int>("rows");
        QTest::newRow("ready") << "AAAA" << QStringList{} << 1;
        QTest::newRow("no MO points") << "BBBB" << QStringList{"MO points for airport not found"} << 0;
    }
    void calculate()
    {
        QFETCH(QString, airport);
        QFETCH(QStringList, errors);
        QFETCH(int, rows);
        AirportFixture f;
        Sample s(f);
        QStringList reported;
        f.moCalculation->setReportHandler(
            [&](QWidget*, const QString& id, const QString& name) { reported << id + '|' + name; });
        Child<QCheckBox>(GR(f), "CReady")->setChecked(false);
        f.show(GR(f));
        QVERIFY(f.moCalculation->QGOAP().locate("ID", airport));
        f.click(GR(f), "BGOCalc");
        QCOMPARE(f.messages.errors(), errors);
        QCOMPARE(f.count("SELECT COUNT(*) FROM GOCalc"), rows);
        QCOMPARE(reported, rows ? QStringList{"AAAA|St John's"} : QStringList{});
        // The pop-up menu's Calculate does the same.
        GR(f)->findChild<QAction*>("Properties1")->trigger();
        QCOMPARE(reported.size(), rows ? 2 : 0);
    }

    // By default the rows just calculated show in the print preview from
    // pgo.fr3; without the template the user is told and GOCalc stays.
    void reportInThePreview_data()
    {
        QTest::addColumn<bool>("withTemplate");
        QTest::newRow("shipped template") << true;
        QTest::newRow("no template") << false;
    }
    void reportInThePreview()
    {
        QFETCH(bool, withTemplate);
        AirportFixture f;
        Sample s(f);
        if (withTemplate)
            QVERIFY(QFile::copy(ARVEL_RESOURCES_DIR "/pgo.fr3", f.folder.file("pgo.fr3")));
        f.show(GR(f));
        QStringList shown;
        // With ARVEL_SCREENSHOT_DIR set, the preview is saved for a look by eye.
        const QString dir = qEnvironmentVariable("ARVEL_SCREENSHOT_DIR");
        const QString suffix = dir.isEmpty() ? QString() : f.screenshotLanguage();
        if (withTemplate) WhenPreviewShown([&](TF_Preview& preview) {
            for (const report::DocPage& page : preview.document().pages)
                shown << test::Texts(page);
            if (!dir.isEmpty())
                preview.grab().save(dir + "/moreport" + suffix + ".png");
            preview.close();
        });
        f.click(GR(f), "BGOCalc");
        QCOMPARE(f.count("SELECT COUNT(*) FROM GOCalc"), 1);
        if (withTemplate) {
            QVERIFY(f.messages.messages.isEmpty());
            QVERIFY(shown.contains("AAAA  St John's"));
            QVERIFY(shown.contains(Tr(report::CalculationForPointsOfMO)));
            QVERIFY(shown.contains("24 *"));
        } else {
            QCOMPARE(f.messages.errors().size(), 1);
            QVERIFY(f.messages.errors().front().startsWith("Error of query opening pgo.fr3\n"));
            QVERIFY(shown.isEmpty());
        }
    }

    // Properties opens the airport window on the airport through the points
    // list, which is closed again; the list is read again on the airport.
    void properties()
    {
        AirportFixture f;
        Sample s(f);
        f.show(GR(f));
        QString shown;
        WhenShown(*f.airportWindow, [&] {
            shown = f.in(f.airportWindow.get(), "PID")->text();
            // A runway gets its threshold meanwhile: the count follows.
            f.runway(s.ready, "33", 330.0, "N55*58.40", "E037*24.90", 10.0);
            f.airportWindow->close();
        });
        QTest::mouseDClick(Child<DataGrid>(GR(f), "G1")->viewport(), Qt::LeftButton, {}, QPoint(20, 8));
        QCOMPARE(shown, QString("AAAA"));
        QVERIFY(!f.points->isOpen());
        QCOMPARE(Listed(f), QStringList{"AAAA:3"});
        QVERIFY(f.messages.messages.isEmpty());
    }

    // Not a check: with ARVEL_SCREENSHOT_DIR set, saves the window for a look
    // by eye, in the language file named by ARVEL_SCREENSHOT_LANGUAGE when set.
    void screenshot()
    {
        const QString dir = qEnvironmentVariable("ARVEL_SCREENSHOT_DIR");
        if (dir.isEmpty())
            QSKIP("ARVEL_SCREENSHOT_DIR is not set");
        AirportFixture f;
        const QString suffix = f.screenshotLanguage();
        Sample s(f);
        Child<QCheckBox>(GR(f), "CReady")->setChecked(false);
        f.show(GR(f));
        QVERIFY(GR(f)->grab().save(dir + "/goready" + suffix + ".png"));
    }
};

QTEST_MAIN(TestCalculatingMO)
#include "tst_goready.moc"
