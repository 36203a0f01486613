// Print in the route editor: the flight log of the route shown, in the preview.

#include "app/routeslist.h"
#include "app/tf_preview.h"
#include "app/widgets/reportpageview.h"
#include "report/flightlog.h"
#include "routes/tf_points.h"
#include "app/widgets/tf_ppmsel.h"
#include "tests/report/flightlogfixture.h"
#include "tests/report/reporttesting.h"
#include "tests/support/widgettesting.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using namespace arvel;
using test::RecordingMessages;

namespace {

// Runs `action` on the preview once Print shows it (or gives up after about
// two seconds); `shown` tells whether it came.
void WhenPreviewShown(std::function<void(TF_Preview&)> action, bool* shown, int triesLeft = 400)
{
    QTimer::singleShot(5, [action, shown, triesLeft] {
        auto* preview = qobject_cast<TF_Preview*>(QApplication::activeModalWidget());
        if (!preview || !preview->isVisible()) {
            if (triesLeft > 0)
                WhenPreviewShown(action, shown, triesLeft - 1);
            return;
        }
        *shown = true;
        // Closed first, so that a failed check inside `action` cannot leave it open.
        preview->reject();
        action(*preview);
    });
}

}  // namespace

class TestFlightLogPrint : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<test::FlightLogFixture> f;
    db::RowSet routes;
    std::unique_ptr<TF_PPMSel> picker;
    std::unique_ptr<TF_Points> editor;

    void openEditor()
    {
        routes.setQuery(RoutesListSql());
        routes.open();
        QVERIFY(routes.locateKey(f->route));
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
    }

    void print() { QTest::mouseClick(test::Child<QPushButton>(editor.get(), "BPrint"), Qt::LeftButton); }

    int routeWrites() { return db::Scalar(f->db, "SELECT count(*) FROM RouteWrites").toInt(); }

    // Print, when no preview is to come: the messages it gave.
    QList<RecordingMessages::Message> printRefused()
    {
        RecordingMessages messages;
        bool shown = false;
        WhenPreviewShown([](TF_Preview&) {}, &shown, 20);
        print();
        QTest::qWait(150);
        QTest::qVerify(!shown, "!shown", "a preview was shown", __FILE__, __LINE__);
        return messages.messages;
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<test::FlightLogFixture>();
        // Every write of a route row leaves a trace.
        db::Exec(f->db, "CREATE TABLE RouteWrites (Code INTEGER)");
        db::Exec(f->db, "CREATE TRIGGER RouteWritten AFTER UPDATE ON Routes BEGIN "
                        "INSERT INTO RouteWrites VALUES (NEW.Code); END");
        picker = std::make_unique<TF_PPMSel>();
        editor = std::make_unique<TF_Points>(routes, *picker);
    }

    void cleanup()
    {
        editor.reset();
        picker.reset();
        routes.close();
        f.reset();
    }

    // The preview shows the same pages the flight log prepares, from page 1
    // at 100 %; printing writes nothing to the route.
    void showsTheFlightLog()
    {
        openEditor();
        RecordingMessages messages;
        const report::FlightLogPrinting expected =
            report::PrepareFlightLog(f->db, f->route, report::FlightLogTemplatePath());
        QVERIFY(expected.report);
        bool shown = false;
        WhenPreviewShown([&](TF_Preview& preview) {
            QCOMPARE(preview.document().pages.size(), expected.report->document.pages.size());
            QCOMPARE(test::Texts(preview.document().pages[0]), test::Texts(expected.report->document.pages[0]));
            QCOMPARE(preview.view().zoom(), 1.0);
            QCOMPARE(preview.currentPage(), 0);
        }, &shown);
        print();
        QVERIFY(shown);
        QCOMPARE(messages.texts(), QStringList());
        QCOMPARE(routeWrites(), 0);
    }

    // Header edits not yet saved are written first and printed.
    void writesPendingHeaderEdits()
    {
        openEditor();
        auto* name = test::Child<QLineEdit>(editor.get(), "PName");
        name->selectAll();
        QTest::keyClicks(name, "Chicago - Pulkovo");
        RecordingMessages messages;
        QStringList texts;
        bool shown = false;
        WhenPreviewShown([&](TF_Preview& preview) { texts = test::Texts(preview.document().pages[0]); }, &shown);
        print();
        QVERIFY(shown);
        QVERIFY(texts.contains(QStringLiteral("Chicago - Pulkovo (KORD - ULLI)")));
        QCOMPARE(routeWrites(), 1);
        QCOMPARE(db::Scalar(f->db, "SELECT Name FROM Routes").toString(), QStringLiteral("Chicago - Pulkovo"));
        // Printing again writes nothing more.
        shown = false;
        WhenPreviewShown([](TF_Preview&) {}, &shown);
        print();
        QVERIFY(shown);
        QCOMPARE(routeWrites(), 1);
    }

    // Refused before the template is looked at.
    void notCalculated()
    {
        db::Exec(f->db, "UPDATE Routes SET FCalc = FALSE");
        db::Exec(f->db, "DELETE FROM RouteWrites");
        QFile::remove(f->folder.file("pp.fr3"));
        openEditor();
        const auto messages = printRefused();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text, QStringLiteral("Route no calculate"));
        QCOMPARE(messages[0].kind, RecordingMessages::Kind::Error);
        QCOMPARE(messages[0].owner, editor.get());
        QCOMPARE(routeWrites(), 0);
    }

    void missingTemplate()
    {
        QFile::remove(f->folder.file("pp.fr3"));
        openEditor();
        const auto messages = printRefused();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text, "Error of report opening pp.fr3\n" + f->folder.file("pp.fr3") + " does not exist");
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    // A route without points prints nothing and says nothing.
    void emptyRoute()
    {
        db::Exec(f->db, "DELETE FROM Points");
        openEditor();
        QCOMPARE(printRefused().size(), 0);
    }
};

QTEST_MAIN(TestFlightLogPrint)
#include "tst_flightlogprint.moc"
