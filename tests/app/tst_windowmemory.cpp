// Where the user left the windows comes back: the window's place and size,
// its splitters and the column widths he dragged, kept in their own section
// of arvel.ini; the file's other lines stay as they were.

#include "app/arvelapplication.h"
#include "app/widgets/datagrid.h"
#include "app/windowmemory.h"
#include "db/rowset.h"
#include "foundation/inifile.h"
#include "foundation/settings.h"
#include "tests/support/testsupport.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QtTest>

using namespace arvel;

namespace {

// A window as the program makes them: a TF_ name, a splitter and a grid.
struct SomeWindow
{
    // The dialog owns the splitter, and the splitter owns the grid, through Qt's parent chain, so
    // both raw pointers are valid just as long as the dialog lives.
    QDialog dialog;
    QSplitter* splitter;
    DataGrid* grid;
    db::RowSet rows;

    SomeWindow()
    {
        // The object names matter: joined by dots they become the keys in the ini file, as in
        // TF_Some.G1.Columns or TF_Some.Splitter1.
        dialog.setObjectName(QStringLiteral("TF_Some"));
        auto* layout = new QHBoxLayout(&dialog);
        splitter = new QSplitter(&dialog);
        splitter->setObjectName(QStringLiteral("Splitter1"));
        splitter->addWidget(new QLabel(QStringLiteral("left"), splitter));
        grid = new DataGrid(splitter);
        grid->setObjectName(QStringLiteral("G1"));
        splitter->addWidget(grid);
        layout->addWidget(splitter);
        // The second column starts at 150, so a remembered 210 can only come from the drag, not
        // from this default.
        grid->setRowSet(&rows, {{QStringLiteral("ID"), 70, Qt::AlignLeft, {}, QStringLiteral("ID")},
                                {QStringLiteral("Name"), 150, Qt::AlignLeft, {}, QStringLiteral("Name")}});
        dialog.resize(500, 300);
    }
};

// The bytes are compared literally, so the CRLF ends, the comment and the empty Language value
// must all survive a save.
const QByteArray kOtherLines = "; the user's own note\r\n[SETUP]\r\nLanguage=\r\nFSPath=C:\\FS9\\\r\n";

}  // namespace

class TestWindowMemory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Installed once for the whole run; the windows below make no call of their own to be
    // remembered.
    void initTestCase() { InstallWindowMemory(); }

    void placeSizeSplitterAndColumnsComeBack()
    {
        test::TempProgramFolder folder;
        folder.write(QStringLiteral("arvel.ini"), kOtherLines);
        QRect placed;
        QList<int> parts;
        {
            SomeWindow w;
            w.dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w.dialog));
            w.dialog.resize(560, 340);
            w.dialog.move(40, 50);
            // Read back rather than taken from the numbers asked for, since the window system may
            // adjust a move or resize.
            placed = QRect(w.dialog.pos(), w.dialog.size());
            w.splitter->setSizes({100, 400});
            // The splitter scales 100 and 400 to the width it has, so the sizes it really took are
            // the ones to expect later.
            parts = w.splitter->sizes();
            // A drag of the title's edge.
            w.grid->horizontalHeader()->resizeSection(1, 210);
            // The place is to be in the file once the window is hidden and gone; the scope ends
            // here so that the next window can know it only from there.
            w.dialog.hide();
        }
        const QByteArray file = folder.read(QStringLiteral("arvel.ini"));
        QVERIFY2(file.startsWith(kOtherLines), file.constData());
        const IniFile ini = IniFile::load(folder.file(QStringLiteral("arvel.ini")));
        // Only the dragged column is stored, as index:width; column 0, left at 70, has no entry.
        QCOMPARE(ini.readString(QStringLiteral("WINDOWS"), QStringLiteral("TF_Some.G1.Columns")), QStringLiteral("1:210"));

        SomeWindow again;
        again.dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again.dialog));
        QCOMPARE(QRect(again.dialog.pos(), again.dialog.size()), placed);
        QCOMPARE(again.splitter->sizes(), parts);
        QCOMPARE(again.grid->columnWidth(1), 210);
        QCOMPARE(again.grid->userWidths(), (QList<std::pair<int, int>>{{1, 210}}));
        again.dialog.hide();
        QVERIFY(folder.read(QStringLiteral("arvel.ini")).startsWith(kOtherLines));
    }

    // A place on no screen (a monitor since removed) and broken values are
    // not taken; a window of fixed size keeps its size.
    void unusableEntriesAreLeft()
    {
        test::TempProgramFolder folder;
        QVERIFY(SaveWindowSettings({{QStringLiteral("TF_Some.Geometry"), QStringLiteral("-30000,-30000,700,400")},
                                    {QStringLiteral("TF_Some.Splitter1"), QStringLiteral("abc,1")},
                                    {QStringLiteral("TF_Some.G1.Columns"), QStringLiteral("x:1,7:50")}}));
        SomeWindow w;
        // Gives the window a known place on the screen to stay at when the stored one is refused.
        w.dialog.move(20, 30);
        w.dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.dialog));
        QCOMPARE(w.dialog.size(), QSize(500, 300));
        // A loose bound: the window system may shift the window a little, but -30000 would fail.
        QVERIFY(w.dialog.pos().x() > -1000);
        QVERIFY(w.grid->userWidths().isEmpty());
        w.dialog.hide();

        QVERIFY(SaveWindowSettings({{QStringLiteral("TF_Some.Geometry"), QStringLiteral("30,40,900,700")}}));
        SomeWindow fixed;
        // The stored 900 by 700 must give way to the fixed size, while the stored position 30,40
        // is still used.
        fixed.dialog.setFixedSize(500, 300);
        fixed.dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fixed.dialog));
        QCOMPARE(fixed.dialog.size(), QSize(500, 300));
        QCOMPARE(fixed.dialog.pos(), QPoint(30, 40));
        fixed.dialog.hide();
    }
};

int main(int argc, char** argv)
{
    // The application object has to exist before a widget is made.
    arvel::ArvelApplication app(argc, argv);
    TestWindowMemory test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowmemory.moc"
