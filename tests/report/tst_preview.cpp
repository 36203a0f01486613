// The print preview: first page at 100 %, page navigation, zoom, find,
// save as PDF, printing through the printer dialog and page setup.

#include "app/tf_preview.h"
#include "app/widgets/reportpageview.h"
#include "foundation/inifile.h"
#include "foundation/settings.h"
#include "report/flightlog.h"
#include "tests/report/flightlogfixture.h"
#include "tests/report/reporttesting.h"
#include "tests/support/testsupport.h"
#include "tests/support/widgettesting.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace arvel;
using namespace arvel::report;
using test::RecordingMessages;

namespace {

// Sixty rows of 10 mm on A4 landscape: 17 rows on the first page (title and
// header above them), 18 on the others: four pages; "needle" on row 45 (page 3).
PreparedReport SixtyRows()
{
    PreparedReport r;
    r.reportTemplate = test::Template(
        QStringLiteral("<title height=\"10\"><text x=\"0\" y=\"0\" width=\"100\" height=\"8\">TITLE</text></title>"
                       "<header height=\"10\" repeat=\"true\"><text x=\"0\" y=\"0\" width=\"100\" height=\"8\">HEAD</text></header>"
                       "<data dataset=\"D\" height=\"10\"><text x=\"0\" y=\"0\" width=\"100\" height=\"8\">row [D.N]</text>"
                       "<text x=\"120\" y=\"0\" width=\"100\" height=\"8\">[IIF(D.N = 45, 'needle', '')]</text></data>"),
        QStringLiteral("size=\"A4\" orientation=\"landscape\" left=\"10\" right=\"10\" top=\"10\" bottom=\"10\""));
    // The column name and, further down, the dataset name "D" must match the template's
    // dataset="D" and [D.N].
    Dataset d({QStringLiteral("N")});
    for (int i = 1; i <= 60; ++i)
        d.addRow({i});
    // The dataset is moved in, so d is spent after this line. The layout below reads the rows from
    // r.data and must come after it.
    r.data.setDataset(QStringLiteral("D"), std::move(d));
    r.document = PrepareReport(r.reportTemplate, r.data);
    return r;
}

}  // namespace

// Each test sets the services it needs, calls open() and then drives the window through its child
// widgets. The services stand in for the file, printer and page setup dialogs, so no test waits
// for a user.
class TestPreview : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TF_Preview> preview;
    // Handed to the preview by open(), so a test changes them first and then opens, or opens
    // again.
    PreviewServices services;
    // Lives as long as the test object, not one test function: a file saved by one test is still
    // there in the next.
    QTemporaryDir dir;
    // The path offered at the last choosePdfFile call. init() doesn't clear it, so read it only
    // after a save in the same test.
    QString suggested;
    // arvel.ini keeps the folder of the last PDF.
    std::unique_ptr<test::TempProgramFolder> folder;

    // W defaults to QWidget, which is enough for checks such as isEnabled(). The pointer belongs
    // to the current preview and dangles after the next open().
    template <class W = QWidget>
    W* child(const char* name)
    {
        return test::Child<W>(preview.get(), name);
    }

    void click(const char* button) { QTest::mouseClick(child<QAbstractButton>(button), Qt::LeftButton); }
    ReportPageView& view() { return preview->view(); }

    // Builds the new preview before the old one is destroyed by the assignment. A failing QVERIFY
    // in here returns from open() only; the calling test goes on.
    void open(PreparedReport report = SixtyRows())
    {
        preview = std::make_unique<TF_Preview>(std::move(report), nullptr, services);
        // Clears a maximized or full screen state, so that the size set next takes effect and the
        // zoom and scroll checks start from a known window.
        preview->setWindowState(Qt::WindowNoState);
        preview->resize(1200, 800);
        preview->show();
        QVERIFY(QTest::qWaitForWindowExposed(preview.get()));
    }

private Q_SLOTS:
    // Qt Test calls this before each test function. Fresh services keep a dialog replaced by one
    // test from answering in the next.
    void init()
    {
        folder = std::make_unique<test::TempProgramFolder>();
        services = {};
        // Answers as a user who accepts the dialog but picks another file: the offered path is
        // recorded, saved.pdf is returned.
        services.choosePdfFile = [this](QWidget*, const QString& path) {
            suggested = path;
            return dir.filePath(QStringLiteral("saved.pdf"));
        };
    }

    // Runs after each test function, also after a failed one. The preview goes before the folder,
    // so it never outlives the program folder it was opened with.
    void cleanup()
    {
        preview.reset();
        folder.reset();
    }

    void opensOnFirstPageAt100()
    {
        open();
        QCOMPARE(preview->windowTitle(), QStringLiteral("Preview"));
        QCOMPARE(preview->document().pages.size(), std::size_t(4));
        QCOMPARE(view().zoom(), 1.0);
        // The view counts pages from 0, the PPage box from 1: page 0 here is 1 there.
        QCOMPARE(view().currentPage(), 0);
        QCOMPARE(view().verticalScrollBar()->value(), 0);
        QCOMPARE(child<QSpinBox>("PPage")->value(), 1);
        QCOMPARE(child<QLabel>("LPages")->text(), QStringLiteral("/ 4"));
        QCOMPARE(child<QComboBox>("PZoom")->currentText(), QStringLiteral("100 %"));
        QVERIFY(!child("BFirst")->isEnabled());
        QVERIFY(!child("BPrior")->isEnabled());
        QVERIFY(child("BNext")->isEnabled());
        // The page at 100 % has the paper's size on the screen.
        QCOMPARE(view().fitWidthZoom() < 1.0, view().viewport()->width() < qRound(297 / 25.4 * view().logicalDpiX()));
    }

    void pageNavigation()
    {
        open();
        click("BNext");
        QCOMPARE(view().currentPage(), 1);
        QCOMPARE(child<QSpinBox>("PPage")->value(), 2);
        click("BLast");
        QCOMPARE(view().currentPage(), 3);
        QVERIFY(!child("BNext")->isEnabled());
        QVERIFY(!child("BLast")->isEnabled());
        // Shortcuts press their buttons, which answer a moment later.
        view().setFocus();
        // From the last page, index 3, back to index 2. The key goes to the viewport here, and to
        // the window itself further down; both have to work.
        QTest::keyClick(view().viewport(), Qt::Key_PageUp);
        QTRY_COMPARE(view().currentPage(), 2);
        QTest::keyClick(preview.get(), Qt::Key_Home, Qt::ControlModifier);
        QTRY_COMPARE(view().currentPage(), 0);
        // 3 in the box, counted from 1, is index 2 in the view.
        child<QSpinBox>("PPage")->setValue(3);
        QCOMPARE(view().currentPage(), 2);
        click("BFirst");
        QCOMPARE(view().currentPage(), 0);
        QTest::keyClick(preview.get(), Qt::Key_PageDown);
        QTRY_COMPARE(view().currentPage(), 1);
    }

    void zoom()
    {
        open();
        // One press is ten percentage points: 1.0 to 1.1, then two presses down to 0.9. QCOMPARE
        // compares doubles with a small tolerance, so rounding in the steps does no harm.
        click("BZoomIn");
        QCOMPARE(view().zoom(), 1.1);
        click("BZoomOut");
        click("BZoomOut");
        QCOMPARE(view().zoom(), 0.9);
        QTest::keyClick(preview.get(), Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(view().zoom(), 1.0);
        // Ctrl + wheel zooms; the wheel alone scrolls.
        const QPointF at(100, 100);
        // An angle delta of 120 is one notch of a usual wheel, positive away from the user.
        // sendEvent() delivers at once, so the zoom can be compared without waiting.
        QWheelEvent up(at, view().viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                       Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view().viewport(), &up);
        QCOMPARE(view().zoom(), 1.1);
        QCOMPARE(child<QComboBox>("PZoom")->currentText(), QStringLiteral("110 %"));
        QWheelEvent down(at, view().viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view().viewport(), &down);
        QCOMPARE(view().zoom(), 1.1);
        QVERIFY(view().verticalScrollBar()->value() > 0);

        // Page width follows the window's width; a typed percentage ends that.
        auto* zoomBox = child<QComboBox>("PZoom");
        zoomBox->setCurrentIndex(1);
        // setCurrentIndex() doesn't emit activated(), which Qt keeps for a choice by the user, so
        // the test emits it. Entry 1 is the page width, entry 0 the whole page.
        Q_EMIT zoomBox->activated(1);
        QCOMPARE(view().zoom(), view().fitWidthZoom());
        preview->resize(900, 800);
        // The layout may follow the resize later. QTRY_COMPARE evaluates both sides again on each
        // try, so the zoom is held against the fit for the new width.
        QTRY_COMPARE(view().zoom(), view().fitWidthZoom());
        zoomBox->setFocus();
        // Selected text is replaced by the typing; otherwise "150" would be added to the
        // percentage already there. The % sign may be left out.
        zoomBox->lineEdit()->selectAll();
        QTest::keyClicks(zoomBox->lineEdit(), "150");
        QTest::keyClick(zoomBox->lineEdit(), Qt::Key_Return);
        QCOMPARE(view().zoom(), 1.5);
        QCOMPARE(zoomBox->currentText(), QStringLiteral("150 %"));
        Q_EMIT zoomBox->activated(0);
        QCOMPARE(view().zoom(), view().fitPageZoom());
    }

    void findText()
    {
        open();
        auto* find = child<QLineEdit>("PFind");
        QTest::keyClick(preview.get(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(find->hasFocus());
        // Upper case on purpose: the report has "needle", so the search must ignore case.
        QTest::keyClicks(find, "NEEDLE");
        QTest::keyClick(find, Qt::Key_Return);
        // Pages 1 and 2 end with rows 17 and 35, so row 45 is on page 3, index 2.
        QCOMPARE(view().highlightPage(), 2);
        QCOMPARE(view().currentPage(), 2);
        QVERIFY(view().viewport()->rect().contains(view().highlightViewportRect()));
        QCOMPARE(child<QLabel>("LStatus")->text(), QString());

        // "row 1" is found on rows 1 and 10 to 19 of page 1; F3 goes on, Shift+F3 back.
        find->clear();
        click("BFirst");
        QTest::keyClicks(find, "row 1");
        QTest::keyClick(preview.get(), Qt::Key_F3);
        QTRY_COMPARE(view().highlightPage(), 0);
        // Kept to check that F3 and then Shift+F3 come back to the very same place, with the view
        // not scrolled in between.
        const QRect first = view().highlightViewportRect();
        QTest::keyClick(preview.get(), Qt::Key_F3);
        QTRY_VERIFY(view().highlightViewportRect().top() > first.top());
        QTest::keyClick(preview.get(), Qt::Key_F3, Qt::ShiftModifier);
        QTRY_COMPARE(view().highlightViewportRect(), first);
        // Backwards from the first match wraps round to the last one, on page 2 (row 19).
        click("BFindPrior");
        // Page 1 ends with row 17, so the matches in rows 18 and 19 are on page 2, index 1.
        QCOMPARE(view().highlightPage(), 1);

        find->clear();
        QTest::keyClicks(find, "xyz");
        click("BFindNext");
        // -1 means no highlight: a failed search also removes the mark of the one before.
        QCOMPARE(view().highlightPage(), -1);
        QCOMPARE(child<QLabel>("LStatus")->text(), QStringLiteral("Text not found"));
    }

    void saveAsPdf()
    {
        open();
        // Given without an extension; the preview has to add ".pdf" and a folder in front.
        preview->setSuggestedFileName(QStringLiteral("KORD - ULLI"));
        QTest::keyClick(preview.get(), Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY(suggested.endsWith(QStringLiteral("/KORD - ULLI.pdf")));
        const QString pdf = dir.filePath(QStringLiteral("saved.pdf"));
        QVERIFY(QFile::exists(pdf));
        // Reading the PDF back needs Poppler's tools. Without them the test only checks that the
        // file exists.
        if (test::HavePoppler()) {
            QCOMPARE(test::PdfPages(pdf), 4);
            QVERIFY(test::PdfText(pdf).contains(QLatin1String("row 60")));
        }
        RecordingMessages messages;
        // The folder "no" doesn't exist, so writing fails and must end in one error message. The
        // open() below hands this new answer to a preview.
        services.choosePdfFile = [this](QWidget*, const QString&) { return dir.filePath(QStringLiteral("no/such.pdf")); };
        open();
        click("BSave");
        QCOMPARE(messages.errors().size(), 1);
        QVERIFY(messages.errors()[0].startsWith(QStringLiteral("Error of saving to file: ")));
    }

    // The save dialog starts where the user last saved a PDF, also in a
    // later run (arvel.ini); first in the home folder, and there again when
    // that folder is gone.
    void saveStartsWhereTheLastPdfWent()
    {
        open();
        click("BSave");
        // init() has made a new program folder, so no earlier PDF folder is stored and the home
        // folder is offered.
        QCOMPARE(QFileInfo(suggested).absolutePath(), QDir::homePath());
        const QString logs = dir.filePath(QStringLiteral("logs"));
        QVERIFY(QDir().mkpath(logs));
        services.choosePdfFile = [&](QWidget*, const QString& path) {
            suggested = path;
            return logs + QStringLiteral("/first.pdf");
        };
        open();
        click("BSave");
        QVERIFY(QFile::exists(logs + QStringLiteral("/first.pdf")));
        // Another preview than the one that saved, so the folder has to come from what was stored,
        // not from a member of the old window.
        open();
        click("BSave");
        QCOMPARE(QFileInfo(suggested).absolutePath(), logs);
        const QString stored = IniFile::load(folder->file(QStringLiteral("arvel.ini")))
                                   .readString(QStringLiteral("WINDOWS"), QStringLiteral("Folder.SavePDF"));
        // The stored folder has backslashes and one at its end, while the path offered above has
        // neither form: the preview converts in both directions.
        QVERIFY2(stored.endsWith(u'\\') && !stored.contains(u'/'), qPrintable(stored));
        QVERIFY(QDir(logs).removeRecursively());
        open();
        click("BSave");
        QCOMPARE(QFileInfo(suggested).absolutePath(), QDir::homePath());
    }

    // The program's own files are never replaced by a report.
    void saveAsPdfRefusesTheProgramsFiles()
    {
        // Hides the member of the same name; the lambda and the checks below use this one.
        test::TempProgramFolder folder;
        folder.write(QStringLiteral("arvel.ini"), "[SETUP]\r\n");
        RecordingMessages messages;
        services.choosePdfFile = [&](QWidget*, const QString&) { return folder.file(QStringLiteral("arvel.ini")); };
        open();
        click("BSave");
        QCOMPARE(messages.errors().size(), 1);
        QVERIFY2(messages.errors()[0].contains(QStringLiteral("It is the program's settings file")), qPrintable(messages.errors()[0]));
        // Byte for byte as written above: the refusal must come before the file is opened for
        // writing, which would already empty it.
        QCOMPARE(folder.read(QStringLiteral("arvel.ini")), QByteArray("[SETUP]\r\n"));
    }

    // Printing to a PDF printer: pages 2 to 3, two copies collated.
    void printRangeAndCopies()
    {
        const QString out = dir.filePath(QStringLiteral("printed.pdf"));
        int offered = 0;
        // Stands in for the printer dialog: it gets the number of pages in the report, sets up the
        // printer as a user would, and returns true for accepted.
        services.printDialog = [&](QPrinter& printer, QWidget*, int pages) {
            offered = pages;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(out);
            printer.setPrintRange(QPrinter::PageRange);
            // Counted from 1 with both ends included: the second and third pages, rows 18 to 53.
            printer.setFromTo(2, 3);
            printer.setCopyCount(2);
            printer.setCollateCopies(true);
            return true;
        };
        open();
        QTest::keyClick(preview.get(), Qt::Key_P, Qt::ControlModifier);
        QTRY_COMPARE(offered, 4);
        QVERIFY(QFile::exists(out));
        if (!test::HavePoppler())
            return;
        // A printer that makes copies itself is sent the two pages once. Otherwise the program
        // repeats them: 2 pages * 2 copies = 4.
        QCOMPARE(test::PdfPages(out), preview->printer().supportsMultipleCopies() ? 2 : 4);
        const QString text = test::PdfText(out);
        // The title is printed on page 1 only, so its absence shows that page 1 was left out. Rows
        // 18 and 53 are the first and last of the range, 54 the first after it.
        QVERIFY(!text.contains(QLatin1String("TITLE")));
        QVERIFY(text.contains(QLatin1String("row 18")));
        QVERIFY(text.contains(QLatin1String("row 53")));
        QVERIFY(!text.contains(QLatin1String("row 54")));
        // A4 landscape in points: 297 / 25.4 * 72 = 842 by 210 / 25.4 * 72 = 595. The PDF must
        // keep the report's orientation.
        QCOMPARE(test::PdfPageSize(out), QStringLiteral("842 x 595 pts (A4)"));
    }

    // A new page from page setup lays the report out again. The rows reach
    // 220 mm to the right, more than the portrait page's 170: the report is
    // reduced to fit, never cut, and the status line says so.
    void pageSetup()
    {
        services.pageSetupDialog = [](QPrinter& printer, QWidget*) {
            // Portrait A4 is 210 mm wide; less 20 mm on each side, 170 mm are left for the rows.
            printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                              QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter));
            return true;
        };
        open();
        QCOMPARE(child<QLabel>("LStatus")->text(), QString());
        // Moves to page 2 first, so that the check of the current page below shows the new layout
        // keeping it.
        click("BNext");
        click("BPageSetup");
        QCOMPARE(preview->document().page.orientation, QPageLayout::Portrait);
        // The second text ends at 120 + 100 = 220 mm. 170 / 220 = 0.7727, shown as 77 % in the
        // status line.
        QCOMPARE(preview->document().scale, 170.0 / 220);
        QCOMPARE(child<QLabel>("LStatus")->text(), QStringLiteral("Reduced to 77 % to fit the page width"));
        // 257 mm of body a page at 77 %: 31 rows on the first, the other 29 on the second.
        QCOMPARE(preview->document().pages.size(), std::size_t(2));
        QCOMPARE(view().pageCount(), 2);
        QCOMPARE(child<QLabel>("LPages")->text(), QStringLiteral("/ 2"));
        QCOMPARE(view().currentPage(), 1);
        // A point in paper millimetres, just inside the title's box, which starts at the new
        // margins, 20 and 20.
        const std::optional<DocItem> first = test::TextAt(preview->document().pages[0], 21, 22);
        QVERIFY(first && first->text == QLatin1String("TITLE"));
        // The needle of row 45 is on the page, inside its right margin.
        const DocPage& second = preview->document().pages[1];
        const auto needle = std::find_if(second.items.begin(), second.items.end(),
                                         [](const DocItem& i) { return i.text == QLatin1String("needle"); });
        QVERIFY(needle != second.items.end());
        // 210 - 20 = 190 mm is the right margin. The text's box ends there: 20 + 220 * 170 / 220 =
        // 190.
        QVERIFY(needle->rect.right() <= 190);
        // A search says what it found, then the note comes back.
        QTest::keyClicks(child<QLineEdit>("PFind"), "nothing like it");
        click("BFindNext");
        QCOMPARE(child<QLabel>("LStatus")->text(), QStringLiteral("Text not found"));
        // Emptying the search box is enough to bring the note back; no new search is needed.
        child<QLineEdit>("PFind")->clear();
        QCOMPARE(child<QLabel>("LStatus")->text(), QStringLiteral("Reduced to 77 % to fit the page width"));
    }

    // Not a check: with ARVEL_SCREENSHOT_DIR set, saves the flight log's
    // preview in English and with the shipped Russian file, for a look by eye.
    void screenshots()
    {
        const QString shots = qEnvironmentVariable("ARVEL_SCREENSHOT_DIR");
        if (shots.isEmpty())
            QSKIP("ARVEL_SCREENSHOT_DIR is not set");
        // The empty name stands for English, the program's own texts; the other is the Russian
        // language file.
        for (const QString& language : {QString(), QStringLiteral("ru.lng")}) {
            test::FlightLogFixture f;
            QFile shipped(QStringLiteral(ARVEL_BIN_DIR "/ru.lng"));
            QVERIFY(shipped.open(QIODevice::ReadOnly));
            f.folder.write("ru.lng", shipped.readAll());
            // Set before the report is prepared and the preview opened, so that both are made in
            // this language.
            CurrentSettings().Language = language;
            FlightLogPrinting printing = PrepareFlightLog(f.db, f.route, FlightLogTemplatePath());
            QVERIFY(printing.report);
            // Moves the report out of printing, which must not be used for it afterwards. The
            // QVERIFY above makes sure there is one to move.
            open(std::move(*printing.report));
            preview->resize(1280, 900);
            QTest::keyClicks(child<QLineEdit>("PFind"), "Pulkovo");
            click("BFindNext");
            // Lets pending events and repaints run before the window is grabbed.
            QTest::qWait(50);
            const QString name = language.isEmpty() ? QStringLiteral("preview.png") : QStringLiteral("preview_ru.png");
            QVERIFY(preview->grab().save(shots + u'/' + name));
            // Closed here, before the fixture with its folder and database goes at the end of the
            // round.
            preview.reset();
        }
        // Several pages at a small zoom, one found word marked.
        open();
        preview->resize(1280, 900);
        // Three presses take the zoom from 100 % to 70 %, so that more than one page comes into
        // the picture.
        child<QAbstractButton>("BZoomOut")->click();
        child<QAbstractButton>("BZoomOut")->click();
        child<QAbstractButton>("BZoomOut")->click();
        QTest::keyClicks(child<QLineEdit>("PFind"), "needle");
        click("BFindNext");
        QTest::qWait(50);
        QVERIFY(preview->grab().save(shots + QStringLiteral("/preview_pages.png")));
    }
};

// Makes the QApplication that the widgets need and runs the private slots. The .moc include after
// it is needed because a class with Q_OBJECT is defined in this .cpp.
QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
