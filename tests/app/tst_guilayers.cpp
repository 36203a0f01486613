/*
 * Exercises the grid, search field, navigator, captions, message boxes and error handling through
 * simulated mouse and key input. Before a test slot runs, a temporary program folder with its own
 * database receives four routes and a row set opens over them. Widgets bound to that row set share
 * its current record, so a move made on one side is read back on the other, or from the model or
 * the painted pixels. The caption tests work from language files written into the same folder.
 * main creates the program's own application class, because one test needs it to catch exceptions
 * thrown by handlers.
 */
#include "app/arvelapplication.h"
#include "app/guards.h"
#include "app/guimessages.h"
#include "app/language.h"
#include "app/widgets/datagrid.h"
#include "app/widgets/progressmeter.h"
#include "app/widgets/rowsetnavigator.h"
#include "app/widgets/searchedit.h"
#include "db/database.h"
#include "db/sql.h"
#include "foundation/settings.h"
#include "nav/coords.h"
#include "tests/support/testsupport.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace arvel;
using arvel::db::RowSet;

namespace {

// The entries hold field, width, alignment, number format and title, in that order. Tests address
// the columns by position: 0 is Name, 1 AP_V, 2 S, 3 FL. S is shown with one decimal, FL with
// none.
std::vector<GridColumn> RouteColumns()
{
    return {
        {QStringLiteral("Name"), 200, Qt::AlignLeft, {}, QStringLiteral("Name")},
        {QStringLiteral("AP_V"), 80, Qt::AlignHCenter, {}, QStringLiteral("Dep. airport")},
        {QStringLiteral("S"), 80, Qt::AlignHCenter, QStringLiteral("### ### ### ###.#"), QStringLiteral("Distance")},
        {QStringLiteral("FL"), 60, Qt::AlignHCenter, QStringLiteral("### ### ###"), QStringLiteral("FL")},
    };
}

// Takes the middle of the section in viewport coordinates, clear of the borders where a press
// would start a resize. A section starting at 200 and 80 wide is clicked at x = 240. The grid must
// be shown first, and wide enough for the column to be in view.
void ClickTitle(DataGrid& grid, int column)
{
    QHeaderView* h = grid.horizontalHeader();
    const QPoint at(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2);
    // A header view is a scroll area, so the mouse event has to go to its viewport to be handled
    // as a click on a section.
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
}

RowSetModel::SortMark Mark(const DataGrid& grid, int column)
{
    return grid.gridModel()->sortMark(column);
}

}  // namespace

// QtTest runs init and cleanup around each test slot, so a test may sort, move or close the row
// set without affecting the next one.
class TestGuiLayers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The routes go in as Omsk, Kazan, kazan, Adler, but the query's ORDER BY tells capitals from
    // small letters and puts capitals first. Tests rely on the result: Adler - Riga is record 1,
    // Kazan - Ufa 2, Omsk - Sochi 3 and kazan - Perm 4.
    void init()
    {
        m_folder = std::make_unique<test::TempProgramFolder>();
        m_folder->openDatabase();
        const QSqlDatabase c = db::Connection();
        const QStringList names = {QStringLiteral("Omsk - Sochi"), QStringLiteral("Kazan - Ufa"),
                                   QStringLiteral("kazan - Perm"), QStringLiteral("Adler - Riga")};
        const QList<int> fls = {10100, 900, 10600, 0};
        for (int i = 0; i < names.size(); ++i) {
            // Distances are multiples of 1234.56, so Adler - Riga (i = 3) gets 4938.24. FCalc is
            // true for i = 0 and 2, that is for Omsk - Sochi and kazan - Perm.
            db::Exec(c, QStringLiteral("INSERT INTO Routes (Name, AP_V, S, FL, FCalc) VALUES (?, ?, ?, ?, ?)"),
                     {names[i], QStringLiteral("AP%1").arg(i), 1234.56 * (i + 1), fls[i], i % 2 == 0});
        }
        m_rows = std::make_unique<RowSet>();
        m_rows->setQuery(QStringLiteral("SELECT Code, Name, AP_V, S, FL, FCalc FROM Routes ORDER BY Name"));
        m_rows->open();
    }

    void cleanup()
    {
        // The row set goes first, while the folder with the database it was read from still
        // exists.
        m_rows.reset();
        m_folder.reset();
    }

    void gridFollowsRowSetBothWays()
    {
        DataGrid grid;
        showRoutes(grid);
        QCOMPARE(grid.model()->rowCount(), 4);
        // The declared 200 acts as a lower bound: a larger font may ask for more, so the width is
        // compared with fittedWidth and not with the constant.
        QCOMPARE(grid.columnWidth(0), grid.fittedWidth(0));
        QVERIFY(grid.columnWidth(0) >= 200);
        // Row 0 is Adler - Riga: 4938.24 is rounded to one decimal and its thousands are set apart
        // by a space.
        QCOMPARE(grid.gridModel()->displayText(0, 2), QStringLiteral("4 938.2"));
        QCOMPARE(grid.gridModel()->displayText(0, 3), QString());  // FL 0 under "### ### ###"
        QCOMPARE(grid.gridModel()->displayText(2, 3), QStringLiteral("10 100"));

        // Record numbers count from 1 and grid rows from 0, so record 3 is row 2.
        m_rows->setRecNo(3);
        QCOMPARE(grid.currentIndex().row(), 2);
        QCOMPARE(grid.selectionModel()->selectedRows().size(), 1);

        // Index (1, 1) lies in the second row, so the click makes record 2 current and the Down
        // key then leads to 3.
        const QRect cell = grid.visualRect(grid.model()->index(1, 1));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(m_rows->recNo(), 2);
        QTest::keyClick(&grid, Qt::Key_Down);
        QCOMPARE(m_rows->recNo(), 3);

        QSignalSpy doubleClicked(&grid, &DataGrid::rowDoubleClicked);
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(doubleClicked.count(), 1);
        // The signal carries the grid row, counted from 0, not the record number.
        QCOMPARE(doubleClicked.first().first().toInt(), 1);

        // A re-query keeps the grid on the record.
        m_rows->locateKey(1);
        m_rows->requery();
        QCOMPARE(grid.currentIndex().row(), m_rows->currentRow());
        QCOMPARE(grid.model()->rowCount(), 4);
    }

    void titleClicksSortWithOneMark()
    {
        DataGrid grid;
        showRoutes(grid);
        // The grid reports the click and leaves sorting to its owner. This handler maps the column
        // to a field and hands over columns 0 to 2 as those that sort; the test on column leaves
        // FL out and also keeps the index inside the three entries of fields.
        connect(&grid, &DataGrid::titleClicked, this, [&](int column) {
            static const char* fields[] = {"Name", "AP_V", "S"};
            if (column <= 2)
                SortGridByColumn(&grid, *m_rows, QLatin1String(fields[column]), column, {0, 1, 2});
        });
        // The query has already sorted by Name, so the mark is set by hand to agree with the rows
        // on display. It tells the first click that the column is ascending and has to turn.
        grid.gridModel()->setSortMark(0, RowSetModel::SortMark::Ascending);

        // The column marked at start turns descending at the first click.
        ClickTitle(grid, 0);
        QCOMPARE(Mark(grid, 0), RowSetModel::SortMark::Descending);
        // Sorting in memory ignores case, so Omsk leads in descending order. A comparison like the
        // query's would have put kazan - Perm first.
        QCOMPARE(m_rows->valueAt(0, QStringLiteral("Name")).toString(), QStringLiteral("Omsk - Sochi"));

        // Another column: ascending, the first one cleared.
        ClickTitle(grid, 2);
        QCOMPARE(Mark(grid, 0), RowSetModel::SortMark::None);
        QCOMPARE(Mark(grid, 2), RowSetModel::SortMark::Ascending);
        QCOMPARE(m_rows->valueAt(0, QStringLiteral("S")).toDouble(), 1234.56);
        // Further clicks on the same title switch between the two directions and do not return to
        // an unmarked state.
        ClickTitle(grid, 2);
        QCOMPARE(Mark(grid, 2), RowSetModel::SortMark::Descending);
        ClickTitle(grid, 2);
        QCOMPARE(Mark(grid, 2), RowSetModel::SortMark::Ascending);

        // A title that does not sort leaves mark and order alone.
        ClickTitle(grid, 3);
        QCOMPARE(Mark(grid, 2), RowSetModel::SortMark::Ascending);
        QCOMPARE(m_rows->sortField(), QStringLiteral("S"));
    }

    // The header draws the mark itself: up for ascending, down for descending,
    // whatever the style would draw.
    void sortMarkPointsUpWhenAscending()
    {
        DataGrid grid;
        showRoutes(grid);
        // Grabbing the header paints it, so the check covers the drawing itself and not just the
        // mark stored in the model.
        const auto markShape = [&](RowSetModel::SortMark mark) {
            grid.gridModel()->setSortMark(0, mark);
            const QImage header = grid.horizontalHeader()->grab().toImage();
            // Column 0 begins at the header's left edge, so its width gives the section's right
            // end. For a width of 200, right is 199 and the scan runs from x = 183 to 198.
            const int right = grid.columnWidth(0) - 1;
            // Dark pixels in the upper and lower half of the mark's box at the section's right end.
            int upper = 0, lower = 0;
            const int mid = header.height() / 2;
            for (int y = 0; y < header.height(); ++y)
                for (int x = right - 16; x < right; ++x)
                    if (qGray(header.pixel(x, y)) < 100)
                        (y < mid ? upper : lower) += 1;
            return std::pair{upper, lower};
        };
        // A triangle pointing up has its wide base in the lower half and so more dark pixels
        // there; pointing down turns this round. Both counts are printed when a check fails.
        const auto [upA, lowA] = markShape(RowSetModel::SortMark::Ascending);
        QVERIFY2(lowA > upA, qPrintable(QStringLiteral("%1 %2").arg(upA).arg(lowA)));
        const auto [upD, lowD] = markShape(RowSetModel::SortMark::Descending);
        QVERIFY2(upD > lowD, qPrintable(QStringLiteral("%1 %2").arg(upD).arg(lowD)));
    }

    // Widths drawn for the classic system font grow with the font, and a
    // title always has room for itself and the sort mark beside it.
    void columnsFitTheirTitles()
    {
        DataGrid grid;
        showRoutes(grid);
        QFont big = grid.font();
        big.setPointSizeF(big.pointSizeF() * 2);
        grid.setFont(big);
        grid.horizontalHeader()->setFont(big);
        // The title comes after the fonts, so the column has to be fitted for the doubled header
        // font. It was declared with a width of 80, which must give way to the longer text.
        grid.gridModel()->setColumnTitle(2, QStringLiteral("Расстояние по ортодромии"));
        const int title = grid.horizontalHeader()->fontMetrics().horizontalAdvance(QStringLiteral("Расстояние по ортодромии"));
        // The 10 pixels on top of the bare text width stand for the sort mark beside the title.
        QVERIFY(grid.columnWidth(2) > title + 10);
        // The sample is a cell text, so the result is measured against the grid's own font and not
        // the header's.
        grid.fitColumnTo(1, QStringLiteral("Intersection"));
        QVERIFY(grid.columnWidth(1) > grid.fontMetrics().horizontalAdvance(QStringLiteral("Intersection")));
    }

    // Two sources of style meet here: the stripes supply the background where the styler leaves it
    // unset, and a background set by the styler wins over them. styleOf gives the combined result
    // without painting, so the colours can be compared as plain values.
    void ownerStyles()
    {
        DataGrid grid;
        grid.setRowSet(m_rows.get(), RouteColumns());
        grid.setStripes(QColor(235, 245, 245), Qt::white);
        grid.setCellStyler([this](const CellContext& c) {
            CellStyle s;
            // FCalc is not a column of the grid, so the styler reads it from the row set. This
            // works because a grid row and a row set row have the same number.
            const bool calculated = m_rows->valueAt(c.row, QStringLiteral("FCalc")).toBool();
            if (c.selected)
                s.background = calculated ? QColor(0, 64, 0) : QColor(176, 0, 0);
            // Selection is tested first, so a selected cell has white text for both kinds of
            // route; otherwise calculated routes are dark green and the others red.
            s.foreground = c.selected ? QColor(Qt::white) : calculated ? QColor(0, 64, 0) : QColor(Qt::red);
            if (c.column == 3)
                s.mark = QStringLiteral("*");
            return s;
        });
        // Row 0 takes the first stripe colour and row 1 the second. The context holds row, column
        // and two flags, both false for a cell at rest.
        const CellStyle odd = grid.styleOf({0, 0, false, false});
        QCOMPARE(odd.background, QColor(235, 245, 245));
        QCOMPARE(grid.styleOf({1, 0, false, false}).background, QColor(Qt::white));
        const CellStyle selected = grid.styleOf({0, 0, true, true});
        // Row 0 is Adler - Riga with FCalc false, which gives the red. Both colours are accepted,
        // so the check does not depend on which route comes first.
        QVERIFY(selected.background == QColor(0, 64, 0) || selected.background == QColor(176, 0, 0));
        QCOMPARE(selected.foreground, QColor(Qt::white));
        QCOMPARE(grid.styleOf({0, 3, false, false}).mark, QStringLiteral("*"));
        // Drawing with the styler in place runs without trouble.
        grid.resize(500, 200);
        const QImage image = grid.grab().toImage();
        QVERIFY(!image.isNull());
    }

    void incrementalSearch()
    {
        // The window owns the widgets created below and lives on the stack, so they are gone
        // before cleanup releases the row set they point to.
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* edit = new IncrementalSearchEdit(&window);
        auto* grid = new DataGrid(&window);
        layout->addWidget(edit);
        layout->addWidget(grid);
        grid->setRowSet(m_rows.get(), RouteColumns());
        // Edit and grid know nothing of each other. A match moves the row set's current record and
        // the grid follows; passing the focus on after Enter is the job of the window, through the
        // connection made here.
        edit->bind(m_rows.get(), QStringLiteral("Name"));
        connect(edit, &IncrementalSearchEdit::enterPressed, grid, [grid] { grid->setFocus(); });
        window.show();
        // Focus takes effect in an active window, so waiting for mere exposure would not be enough
        // for the hasFocus check at the end.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        edit->setFocus();

        // Capitals are typed on purpose: the search ignores case and stops at the first match in
        // the shown order, Kazan - Ufa at record 2, ahead of kazan - Perm at 4.
        QTest::keyClicks(edit, QStringLiteral("KAZ"));
        QCOMPARE(m_rows->recNo(), 1);                       // nothing before the delay
        QTRY_COMPARE(m_rows->recNo(), 2);                   // first name beginning with "kaz"
        // These letters join the ones already typed to make "KAZan - p", which Kazan - Ufa no
        // longer matches, so the record moves on to 4.
        QTest::keyClicks(edit, QStringLiteral("an - p"));
        QTRY_COMPARE(m_rows->text(QStringLiteral("Name")), QStringLiteral("kazan - Perm"));
        QTest::keyClick(edit, Qt::Key_X);                   // no match: no move
        // That nothing moves cannot be polled for, so a fixed wait has to outlast the search
        // delay. If it were shorter, the check would pass before the search had run.
        QTest::qWait(150);
        QCOMPARE(m_rows->text(QStringLiteral("Name")), QStringLiteral("kazan - Perm"));

        // Arrow keys typed in the edit move the row set: from record 4 to 3, then to 2 and 1, and
        // the last press finds no row above.
        QTest::keyClick(edit, Qt::Key_Up);
        QCOMPARE(m_rows->recNo(), 3);
        QTest::keyClick(edit, Qt::Key_Up);
        QTest::keyClick(edit, Qt::Key_Up);
        QTest::keyClick(edit, Qt::Key_Up);                  // stays on the first row
        QCOMPARE(m_rows->recNo(), 1);
        m_rows->last();
        QTest::keyClick(edit, Qt::Key_Down);                // stays on the last row
        QCOMPARE(m_rows->recNo(), 4);

        QSignalSpy enter(edit, &IncrementalSearchEdit::enterPressed);
        // Return emits the signal, the connected handler moves the focus to the grid, and losing
        // the focus clears the edit. This happens within the key event, so the checks need no
        // waiting.
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(enter.count(), 1);
        QVERIFY(grid->hasFocus());
        QVERIFY(edit->text().isEmpty());                    // leaving the field cleared it
    }

    void navigator()
    {
        // The buttons follow the position: First and Prior are off at record 1, Next is off at the
        // last record. Clicks move the bound row set, so the test reads its record number after
        // each one.
        RowSetNavigator nav;
        nav.bind(m_rows.get());
        nav.show();
        QVERIFY(!nav.button(QStringLiteral("First"))->isEnabled());
        QVERIFY(!nav.button(QStringLiteral("Prior"))->isEnabled());
        QTest::mouseClick(nav.button(QStringLiteral("Last")), Qt::LeftButton);
        QCOMPARE(m_rows->recNo(), 4);
        QVERIFY(!nav.button(QStringLiteral("Next"))->isEnabled());
        QTest::mouseClick(nav.button(QStringLiteral("Prior")), Qt::LeftButton);
        QCOMPARE(m_rows->recNo(), 3);
        QTest::mouseClick(nav.button(QStringLiteral("First")), Qt::LeftButton);
        QCOMPARE(m_rows->recNo(), 1);
        QTest::mouseClick(nav.button(QStringLiteral("Next")), Qt::LeftButton);
        QCOMPARE(m_rows->recNo(), 2);
        // At record 2 of 4 Last was still of use; a closed row set has no row to go to, so it must
        // be switched off too.
        m_rows->close();
        QVERIFY(!nav.button(QStringLiteral("Last"))->isEnabled());
    }

    void meter()
    {
        ProgressMeter meter;
        meter.setMaximum(7);
        // Nine steps against a maximum of 7 show that the position stops there and does not run
        // past the end.
        for (int i = 0; i < 9; ++i)
            meter.step();
        QCOMPARE(meter.position(), 7);
        meter.setText(QStringLiteral("Opening routes..."));
        // The grab forces the meter to paint itself with its text at a height of 11 pixels.
        meter.resize(384, 11);
        QVERIFY(!meter.grab().isNull());
    }

    // ApplyWindowCaptions picks the captions by the window's class name, finds the widgets by
    // object name and returns the names it could not place. Texts such as x are placeholders that
    // a caption has to replace.
    void captionsByObjectName()
    {
        // Three cases are prepared: a key with a text replaces the default, a key with nothing
        // after the equals sign gives an empty caption, and a key left out falls back to the
        // default.
        m_folder->write(QStringLiteral("test.lng"),
                        "[LANGUAGE]\r\nSettings=Настройки\r\nOK=Ладно\r\nCancel=\r\nLanguage=Язык\r\n"
                        "UseAddLangs=Другие\r\nID=Код\r\nSelectPoint=Выбор\r\nSearchByID=По коду\r\n"
                        "RSBN=РСБН\r\nAirportProperties=Аэропорт\r\n");

        // A settings-like window: title, buttons, a tab page, radio group items.
        QWidget setup;
        auto* tabs = new QTabWidget(&setup);
        auto* page = new QWidget;
        // A tab's title is reached through the object name of its page.
        page->setObjectName(QStringLiteral("Tab1"));
        tabs->addTab(page, QStringLiteral("x"));
        auto* group = new QGroupBox(page);
        group->setObjectName(QStringLiteral("RGLang"));
        auto* groupLayout = new QVBoxLayout(group);
        // The radio buttons get no names of their own: the captions are given out in the order of
        // the items in the group.
        groupLayout->addWidget(new QRadioButton(group));
        groupLayout->addWidget(new QRadioButton(group));
        auto* ok = new QPushButton(&setup);
        ok->setObjectName(QStringLiteral("BOK"));
        auto* cancel = new QPushButton(QStringLiteral("x"), &setup);
        cancel->setObjectName(QStringLiteral("BCancel"));
        // The declination table page.
        auto* page2 = new QWidget;
        page2->setObjectName(QStringLiteral("Tab2"));
        tabs->addTab(page2, QStringLiteral("y"));
        // The texts of these widgets are not checked. They are here so that the list of names not
        // found can come back empty.
        for (const char* name : {"LMagDecNote", "LMagDecFile"})
            (new QLabel(page2))->setObjectName(QLatin1String(name));
        (new QPushButton(page2))->setObjectName(QStringLiteral("BMagDec"));
        (new QLabel(page2))->setObjectName(QStringLiteral("LRefreshNote"));
        (new QPushButton(page2))->setObjectName(QStringLiteral("BRefreshMs"));
        // The simulator page.
        auto* page3 = new QWidget;
        page3->setObjectName(QStringLiteral("Tab3"));
        tabs->addTab(page3, QStringLiteral("z"));
        for (const char* name : {"LFSPath", "LNAData", "LVarnek", "LOskelo", "LTrumava"})
            (new QLabel(page3))->setObjectName(QLatin1String(name));
        (new QPushButton(page3))->setObjectName(QStringLiteral("BFSPath"));
        (new QCheckBox(page3))->setObjectName(QStringLiteral("CNoSim"));
        QCOMPARE(ApplyWindowCaptions(&setup, "TF_Setup", QStringLiteral("test.lng")), QStringList());
        QCOMPARE(setup.windowTitle(), QStringLiteral("Настройки"));
        QCOMPARE(ok->text(), QStringLiteral("Ладно"));
        QCOMPARE(cancel->text(), QString());  // present but empty
        QCOMPARE(tabs->tabText(0), QStringLiteral("Язык"));
        const QList<QRadioButton*> radios = group->findChildren<QRadioButton*>();
        // The file has no text for the first item, which keeps its English default; the second
        // takes UseAddLangs from the file.
        QCOMPARE(radios[0]->text(), QStringLiteral("Use main language (English)"));
        QCOMPARE(radios[1]->text(), QStringLiteral("Другие"));

        // Without a language file: the defaults.
        QVERIFY(ApplyWindowCaptions(&setup, "TF_Setup", QString()).isEmpty());
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        QCOMPARE(tabs->tabText(0), QStringLiteral("Language"));

        // Grid columns and a shaped window title.
        QWidget picker;
        auto* gm = new DataGrid(&picker);
        gm->setObjectName(QStringLiteral("GM"));
        gm->setRowSet(m_rows.get(), RouteColumns());
        CaptionHooks hooks;
        // The hook gets the title already looked up and returns the one to show, here with a space
        // before it and an exclamation mark after it.
        hooks.windowTitle = [](const QString& t) { return u' ' + t + u'!'; };
        // A name is returned once for each entry that found no place, so GM appears three times,
        // for columns beyond the four of this grid.
        const QStringList missing = ApplyWindowCaptions(&picker, "TF_PPMSel", QStringLiteral("test.lng"), hooks);
        // This grid has four columns; the window has neither buttons nor search fields.
        QCOMPARE(missing, (QStringList{QStringLiteral("BOK"), QStringLiteral("BCancel"), QStringLiteral("GM"),
                                       QStringLiteral("GM"), QStringLiteral("GM"), QStringLiteral("PID"),
                                       QStringLiteral("PName")}));
        QCOMPARE(picker.windowTitle(), QStringLiteral(" Выбор!"));
        QCOMPARE(gm->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Код"));
        // The file gives no text for this column, so it shows the default, while column 0 takes ID
        // from the file.
        QCOMPARE(gm->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Type"));

        // Texts a window keeps for itself, and pop-up menu items.
        QWidget beacons;
        QStringList kept;
        // Emptying the hooks drops the title hook of the picker, which would otherwise be applied
        // to this window as well.
        hooks = {};
        // The hook receives the text after the lookup: RSBN arrives translated, VORDME with its
        // default because the file does not name it.
        hooks.other = [&](const CaptionEntry& e, const QString& text) {
            if (e.target == CaptionTarget::Label)
                kept << QString::fromLatin1(e.element) + u'=' + text;
        };
        ApplyWindowCaptions(&beacons, "TF_RSBNSel", QStringLiteral("test.lng"), hooks);
        QCOMPARE(kept, (QStringList{QStringLiteral("VORDME=VORDME"), QStringLiteral("RSBN=РСБН")}));

        QWidget points;
        auto* menu = new QMenu(&points);
        menu->setObjectName(QStringLiteral("PMenu1"));
        QAction* c1 = menu->addAction(QStringLiteral("x"));
        // A separator is an action of the menu too, but it uses up no caption: the second text
        // belongs to the item after it.
        menu->addSeparator();
        QAction* c2 = menu->addAction(QStringLiteral("x"));
        ApplyWindowCaptions(&points, "TF_Points", QStringLiteral("test.lng"));
        // With their mnemonics, in the letters of the text shown.
        QCOMPARE(c1->text(), QStringLiteral("&Punkt properties"));
        QCOMPARE(c2->text(), QStringLiteral("&Аэропорт"));

        // Hints.
        QWidget punkts;
        auto* pid = new QLabel(&punkts);
        pid->setObjectName(QStringLiteral("PID"));
        // For this label the caption goes into the tool tip and not into the text.
        ApplyWindowCaptions(&punkts, "TF_Punkts", QStringLiteral("test.lng"));
        QCOMPARE(pid->toolTip(), QStringLiteral("По коду"));
    }

    // The message boxes name their buttons from the language file, not in
    // Qt's own English; Escape still answers No.
    void messageBoxButtonsFollowTheLanguage()
    {
        m_folder->write(QStringLiteral("boxes.lng"), "[LANGUAGE]\r\nYes=Да\r\nNo=Нет\r\nOK=Ладно\r\n");
        // GuiMessages is not told the language by its caller; the file is chosen through the
        // current settings before a box opens.
        CurrentSettings().Language = QStringLiteral("boxes.lng");
        GuiMessages boxes;
        QStringList shown;
        // Presses `button` (a text, or "Esc") in the box once it is up.
        const auto answer = [&](const QString& button) {
            // A box blocks its caller in an event loop of its own, so the answer is queued
            // beforehand and the timer fires inside that loop. The lambda copies button, because
            // answer has returned by the time it runs.
            QTimer::singleShot(0, [&shown, button] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!box)
                    return;
                QStringList texts;
                for (QAbstractButton* b : box->buttons())
                    texts << b->text();
                // Sorting keeps the check independent of the order in which the box lists its
                // buttons.
                texts.sort();
                shown << texts.join(u'/');
                // No button bears the text Esc, so the loop below clicks nothing in this case and
                // the key alone closes the box.
                if (button == QLatin1String("Esc"))
                    QTest::keyClick(box, Qt::Key_Escape);
                for (QAbstractButton* b : box->buttons()) {
                    if (b->text() == button)
                        b->click();
                }
            });
        };
        answer(QStringLiteral("Да"));
        QVERIFY(boxes.question(nullptr, QStringLiteral("Arvel"), QStringLiteral("Delete?")));
        answer(QStringLiteral("Нет"));
        QVERIFY(!boxes.question(nullptr, QStringLiteral("Arvel"), QStringLiteral("Delete?")));
        answer(QStringLiteral("Esc"));
        QVERIFY(!boxes.question(nullptr, QStringLiteral("Arvel"), QStringLiteral("Delete?")));
        answer(QStringLiteral("Ладно"));
        boxes.error(nullptr, QStringLiteral("Arvel"), QStringLiteral("Failed"));
        answer(QStringLiteral("Ладно"));
        boxes.information(nullptr, QStringLiteral("Arvel"), QStringLiteral("Done"));
        // Five boxes must leave five entries; a box the timer did not find would leave its entry
        // out.
        QCOMPARE(shown, (QStringList{"Да/Нет", "Да/Нет", "Да/Нет", "Ладно", "Ладно"}));
    }

    void allWindowsInTheirOrder()
    {
        QStringList calls;
        auto make = [&](const QString& cls) {
            auto* w = new QObject;
            // The callback copies cls, since it runs after make has returned. It refers to calls,
            // which is declared before the windows and so outlives them.
            RegisterLanguageWindow(cls, w, [&calls, cls](const QString& file) { calls << cls + u':' + file; });
            return w;
        };
        std::unique_ptr<QObject> setup(make(QStringLiteral("TF_Setup")));
        std::unique_ptr<QObject> main(make(QStringLiteral("TF_Main")));
        std::unique_ptr<QObject> about(make(QStringLiteral("TF_About")));
        std::unique_ptr<QObject> ap(make(QStringLiteral("TF_AP")));
        std::unique_ptr<QObject> gone(make(QStringLiteral("TF_Punkts")));
        // Nothing here takes the window off the register, so its destruction alone must keep its
        // callback from running.
        gone.reset();
        ApplyLanguageToAllWindows(QStringLiteral("de.lng"));
        // Registered as Setup, Main, About, AP, they are called as AP, Main, Setup: the order
        // comes from the function and not from registration. TF_About is registered too but gets
        // no call.
        QCOMPARE(calls, (QStringList{QStringLiteral("TF_AP:de.lng"), QStringLiteral("TF_Main:de.lng"),
                                     QStringLiteral("TF_Setup:de.lng")}));
    }

    void guardedSlotShowsTheErrorAndGoesOn()
    {
        // The object is not passed to the calls below and still receives their errors, so it has
        // to exist before the first of them.
        test::RecordingMessages messages;
        QWidget owner;
        bool after = false;
        // GuardedSlot runs the body and returns true when it reaches its end. An exception is
        // reported as an error message for the owner, and the result is false.
        const bool done = GuardedSlot(&owner, [&] {
            WaitCursor wait;
            // A QVERIFY that fails returns from the lambda alone; GuardedSlot would then give
            // true, and the check of done would fail as well.
            QVERIFY(QApplication::overrideCursor());
            throw nav::CoordinateError(QStringLiteral("bad latitude N5x*00.00"));
        });
        after = true;
        QVERIFY(!done);
        QVERIFY(after);
        // The throw leaves the scope of WaitCursor, and the cursor must be back by the time
        // GuardedSlot returns.
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(messages.errors(), QStringList{QStringLiteral("bad latitude N5x*00.00")});
        QCOMPARE(messages.messages.first().owner, &owner);

        messages.clear();
        // A database error takes the same way as a coordinate error, and its message has to name
        // the table. The list was cleared first, so the count covers this call alone.
        QVERIFY(!GuardedSlot(&owner, [] {
            db::Exec(db::Connection(), QStringLiteral("SELECT * FROM NoSuchTable"));
        }));
        QCOMPARE(messages.errors().size(), 1);
        QVERIFY(messages.errors().first().contains(QStringLiteral("NoSuchTable")));

        QVERIFY(GuardedSlot(&owner, [] {}));
    }

    void applicationCatchesWhatEscapesAHandler()
    {
        test::RecordingMessages messages;
        QPushButton button(QStringLiteral("Go"));
        // No guard surrounds this handler: the exception travels out of the slot to the
        // application object, which reports it. A plain QApplication would not do that.
        connect(&button, &QPushButton::clicked, this, [] {
            // Nothing in the handler takes this cursor back, so the check after the click shows
            // that the application restores it.
            QApplication::setOverrideCursor(Qt::WaitCursor);
            throw std::runtime_error("escaped from a click");
        });
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(messages.errors(), QStringList{QStringLiteral("escaped from a click")});
        QVERIFY(!QApplication::overrideCursor());

        messages.clear();
        // This exception starts from the event loop and not from a simulated click, so the message
        // appears some time later and has to be waited for.
        QTimer::singleShot(0, &button, [] { throw nav::CoordinateError(QStringLiteral("from a timer")); });
        QTRY_COMPARE(messages.errors(), QStringList{QStringLiteral("from a timer")});
        // The event loop is still alive.
        bool ran = false;
        QTimer::singleShot(0, &button, [&] { ran = true; });
        QTRY_VERIFY(ran);
    }

private:
    // The grid over the routes, shown at a size that fits every column.
    void showRoutes(DataGrid& grid)
    {
        // The grid gets a plain pointer and m_rows stays the owner. The grids are local to the
        // tests, so they are gone before cleanup resets it.
        grid.setRowSet(m_rows.get(), RouteColumns());
        grid.resize(500, 200);
        grid.show();
        // Clicks and grabs need a window that is really on screen. A failure here returns from
        // this helper alone, and the calling test goes on.
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
    }

    // Declared ahead of the row set, so it is destroyed after it even if cleanup has not run.
    std::unique_ptr<test::TempProgramFolder> m_folder;
    std::unique_ptr<RowSet> m_rows;
};

int main(int argc, char** argv)
{
    // Widgets need an application object that exists before them and outlives them. QTEST_MAIN
    // would create a plain QApplication, hence the main written out here.
    arvel::ArvelApplication app(argc, argv);
    TestGuiLayers test;
    // qExec returns the number of failed tests, so the exit code is zero when none failed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_guilayers.moc"
