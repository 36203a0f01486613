// The lists of points over a navigation database of world size: the points
// window from the menu until its grid is painted, the point picker likewise,
// each against the bare SELECT of the same rows through SQLite's C API (the
// baseline), pair by pair (bench::RunPairs); the title-click sorts;
// keystrokes of the incremental searches until the grid shows the row; the
// refresh after a save, against an opening; and how much memory the open
// list adds, against the size of the rows' text.
//
// Size: ARVEL_BENCH_POINTS points (default 100,000; the goals are stated for
// 100,000 and 1,000,000). ARVEL_BENCH_POINTS_FILE names a database file to
// keep between runs (made when missing or of another size), as building a
// million points takes a while.
//
// Goals (on CPU time): opening within 1.3 times the bare SELECT; memory added
// by the open list within twice the rows' text; at 1,000,000 points a title
// sort within 200 ms, the slowest single search keystroke within 16 ms, an ID
// typed and Enter within 16 ms, and the list read again after a save within
// 1.3 times its opening.

#include "app/widgets/datagrid.h"
#include "app/widgets/searchedit.h"
#include "bench/benchsupport.h"
#include "db/database.h"
#include "db/direct.h"
#include "db/sql.h"
#include "app/widgets/pointsdata.h"
#include "reference/tf_ppm.h"
#include "reference/tf_punkts.h"
#include "app/widgets/tf_ppmsel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#ifdef ARVEL_BENCH_SQLITE
#include <sqlite3.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <fstream>
#include <memory>
#include <optional>

using namespace arvel;

namespace {

const int kPunkts = bench::SizeFromEnvironment("POINTS", 100000);
const bool kWorldSize = kPunkts >= 1000000;
constexpr int kBeacons = 1000;

// Scrambled so that neither the ID order nor a sort finds sorted input; names
// of eight stems with numbers, a quarter of the points airports with a beacon.
void FillDatabase(const QSqlDatabase& db)
{
    db::Transaction t(db);
    db::Query b(db, "INSERT INTO RSBN (ID, Name, LAT, LON, FVOR) VALUES (?, ?, 'N55*00.00', 'E037*00.00', 0)");
    for (int i = 0; i < kBeacons; ++i)
        b.rebind().bind(QStringLiteral("R%1").arg(i)).bind(QStringLiteral("Beacon %1").arg(i)).exec();
    static const char* types[] = {"Intersection", "Airport", "NDB", "VOR"};
    static const char* words[] = {"Moscow", "sheremetyevo", "Kaluga", "pulkovo", "Tver", "vnukovo", "Omsk", "kazan"};
    db::Query q(db, "INSERT INTO Punkts (ID, Type, Name, Freq, LAT, LON, MS, FHMS, RSBN)"
                    " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (int i = 0; i < kPunkts; ++i) {
        const int k = int((i * 7919LL) % kPunkts);
        const bool airport = k % 4 == 1;
        q.rebind()
            .bind(QStringLiteral("P%1").arg(k, 5, 36, QLatin1Char('0')).toUpper())
            .bind(QString::fromLatin1(types[k % 4]))
            .bind(QStringLiteral("%1 %2").arg(QLatin1String(words[(k / 7) % 8])).arg((k * 31LL) % kPunkts))
            .bind(QStringLiteral("%1").arg(108 + k % 10))
            .bind(QStringLiteral("N55*%1.00").arg(k % 60, 2, 10, QLatin1Char('0')))
            .bind(QStringLiteral("E037*%1.00").arg(k % 60, 2, 10, QLatin1Char('0')))
            .bind(double(k % 200) / 10.0)
            .bind(k % 5 == 0 ? 1 : 0)
            .bind(airport ? QVariant(qint64(k % kBeacons + 1)) : QVariant(QMetaType(QMetaType::LongLong)))
            .exec();
    }
    t.commit();
}

// The points are written with Codes 1..kPunkts: the largest Code tells the
// size of a kept file without reading it through.
qint64 CountPoints()
{
    return db::Scalar(db::Connection(), QStringLiteral("SELECT max(Code) FROM Punkts")).toLongLong();
}

#ifdef ARVEL_BENCH_SQLITE
sqlite3* Handle()
{
    return db::SqliteHandle(db::Connection());
}
#endif

// The size of the points list as text: every value of every row as the
// SELECT gives it, numbers written out.
qint64 TextBytesOfTheList()
{
    qint64 bytes = 0;
#ifdef ARVEL_BENCH_SQLITE
    const QByteArray sql = PointsList::Sql().toUtf8();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(Handle(), sql.constData(), int(sql.size()), &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            sqlite3_column_text(st, c);
            bytes += sqlite3_column_bytes(st, c);
        }
    }
    sqlite3_finalize(st);
#else
    QSqlQuery q(db::Connection());
    q.setForwardOnly(true);
    q.exec(PointsList::Sql());
    while (q.next()) {
        for (int c = 0; c < q.record().count(); ++c)
            bytes += q.value(c).toString().toUtf8().size();
    }
#endif
    return bytes;
}

struct Fixture
{
    std::optional<bench::TempDatabase> temporary;
    bool ok = false;  // the database is there and filled

    Fixture()
    {
        const QString kept = qEnvironmentVariable("ARVEL_BENCH_POINTS_FILE");
        if (kept.isEmpty()) {
            temporary.emplace();
            if (!temporary->ok)
                return;
            FillDatabase(db::Connection());
        } else if (!(db::OpenConnection(kept) && CountPoints() == kPunkts)) {
            db::CloseConnection();
            QFile::remove(kept);
            if (!(db::CreateDatabaseFile(kept) && db::OpenConnection(kept)))
                return;
            FillDatabase(db::Connection());
        }
        ok = true;
    }
};

Fixture& Data()
{
    static Fixture f;
    return f;
}

// The points window as the program has it: shown from the menu, it opens
// the list and the grid paints.
struct PointsWindow
{
    PointsList points;
    TF_PPM editor{points};
    TF_Punkts window{points, editor};

    void open()
    {
        window.show();
        QApplication::processEvents();
    }
    void close()
    {
        window.close();
        QApplication::processEvents();
    }
    DataGrid* grid() { return window.findChild<DataGrid*>(QStringLiteral("G1")); }
};

// The point picker of the route windows, opened to insert a point.
struct PointPicker
{
    TF_PPMSel picker;

    void open()
    {
        picker.setMode(TF_PPMSel::Mode::Insert);
        picker.show();
        QApplication::processEvents();
    }
    void close()
    {
        picker.hide();
        QApplication::processEvents();
    }
};

#ifdef ARVEL_BENCH_SQLITE
// A window opened (until painted) against the bare SELECT of its rows, pair
// by pair; the window is closed after each opening, untimed.
template <class W>
void OpenAgainstSelect(benchmark::State& state, const QString& statement)
{
    if (!Data().ok)
        return state.SkipWithError("cannot build the database");
    W w;
    const QByteArray sql = statement.toUtf8();
    const auto open = [&] { w.open(); return true; };
    const auto select = [&] { return bench::BareSelect(Handle(), sql) == kPunkts; };
    if (!bench::RunPairs(state, open, select, [&] { w.close(); }))
        return state.SkipWithError("the SELECT did not give every point");
    state.counters["rows"] = double(kPunkts);
}
#endif

// Keystrokes one after another in a search field, each until the grid shows
// the row: a word typed letter by letter to a row deep in the list, one
// letter more that matches nothing (the whole list is read), taken back.
// Between the rounds the field is emptied (not measured). The goal is for
// every keystroke, so the slowest single one is kept, in CPU time (judged)
// and wall time; the benchmark's own time is their mean.
void Keystrokes(benchmark::State& state, IncrementalSearchEdit* edit, const QString& word)
{
    edit->setFocus();
    const int strokes = int(word.size()) + 2;
    int step = 0;
    double slowest = 0;
    double slowestCpu = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        const double cpuBefore = bench::ProcessCpuMs();
        const int k = step++ % strokes;
        if (k < word.size())
            QTest::keyClick(edit, word[k].toLatin1());
        else if (k == word.size())
            QTest::keyClick(edit, 'x');
        else
            QTest::keyClick(edit, Qt::Key_Backspace);
        edit->searchNow();
        QApplication::processEvents();
        slowestCpu = std::max(slowestCpu, bench::ProcessCpuMs() - cpuBefore);
        slowest = std::max(slowest, timer.nsecsElapsed() / 1e6);
        if (k == strokes - 1) {
            state.PauseTiming();
            edit->clear();
            state.ResumeTiming();
        }
    }
    state.counters["slowest_ms"] = slowest;
    state.counters["slowest_cpu_ms"] = slowestCpu;
}

// Runs `measure` with the window open, and closes it afterwards.
template <class Window, class Measure>
void WithWindowOpen(benchmark::State& state, Measure measure)
{
    if (!Data().ok)
        return state.SkipWithError("cannot build the database");
    Window w;
    w.open();
    measure(w);
    w.close();
}

void SearchByNameInPointsWindow(benchmark::State& state)
{
    WithWindowOpen<PointsWindow>(state, [&](PointsWindow& w) {
        Keystrokes(state, w.window.findChild<IncrementalSearchEdit*>(QStringLiteral("PName")), QStringLiteral("kazan 99"));
    });
}

// The last IDs of the ID order start with the last base-36 number written.
QString DeepId()
{
    return (QStringLiteral("P") + QString::number(kPunkts - 1, 36).rightJustified(5, u'0')).toUpper().left(5);
}

void SearchInPicker(benchmark::State& state, const QString& field, const QString& word)
{
    WithWindowOpen<PointPicker>(state, [&](PointPicker& p) {
        Keystrokes(state, p.picker.findChild<IncrementalSearchEdit*>(field), word);
    });
}

// An ID typed into the points window's ID field key by key, then Enter: the
// exact match, deep in the list, shown in the grid. Each key and the Enter
// are answered on their own, so the goal is for the slowest single one (CPU
// time); the benchmark's own time is the whole ID and Enter.
void FindIdInPointsWindow(benchmark::State& state)
{
    WithWindowOpen<PointsWindow>(state, [&](PointsWindow& w) {
        auto* id = w.window.findChild<QLineEdit*>(QStringLiteral("PID"));
        const QString wanted = w.points.rows().valueAt(w.points.rowCount() - 1, QStringLiteral("ID")).toString();
        double slowestCpu = 0;
        double enterCpu = 0;
        const auto timed = [&](auto press) {
            const double before = bench::ProcessCpuMs();
            press();
            QApplication::processEvents();
            const double used = bench::ProcessCpuMs() - before;
            slowestCpu = std::max(slowestCpu, used);
            return used;
        };
        for (auto _ : state) {
            state.PauseTiming();
            id->setFocus();
            id->clear();
            w.points.rows().first();
            QApplication::processEvents();
            state.ResumeTiming();
            for (const QChar c : wanted)
                timed([&] { QTest::keyClick(id, c.toLatin1()); });
            enterCpu = std::max(enterCpu, timed([&] { QTest::keyClick(id, Qt::Key_Return); }));
        }
        if (w.points.rows().valueAt(w.points.rows().currentRow(), QStringLiteral("ID")).toString() != wanted)
            state.SkipWithError("the typed ID was not found");
        state.counters["slowest_cpu_ms"] = slowestCpu;
        state.counters["enter_cpu_ms"] = enterCpu;
    });
}

// A click on a title of the points window.
void ClickTitle(PointsWindow& w, int column)
{
    QHeaderView* header = w.grid()->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    QApplication::processEvents();
}

// Clicks on a title of the points window: the sort, the grid painted again.
// Clicking again reverses the order, so both directions are measured.
void TitleSort(benchmark::State& state, int column)
{
    WithWindowOpen<PointsWindow>(state, [&](PointsWindow& w) {
        for (auto _ : state)
            ClickTitle(w, column);
    });
}

// What a save in the point editor costs afterwards: the list read again and
// positioned on the saved point, against opening the window (a second one,
// closed after each opening, untimed), pair by pair.
void RefreshOnPoint(benchmark::State& state)
{
    WithWindowOpen<PointsWindow>(state, [&](PointsWindow& w) {
        w.points.rows().last();
        const qint64 code = w.points.currentCode();
        PointsWindow opened;
        const auto refresh = [&] {
            w.points.refreshOn(code);
            QApplication::processEvents();
            return w.points.currentCode() == code;
        };
        if (!bench::RunPairs(state, refresh, [&] { opened.open(); return true; }, {}, [&] { opened.close(); }))
            state.SkipWithError("the refresh lost the saved point");
    });
}

// The memory the points window adds to the process at its peak (resident
// set, from before the opening to the highest point while it opens and
// paints, sorts by name both ways and searches), against the text of the rows
// it shows. Read from Linux's accounting; on other systems it is not measured.
void PeakMemoryOfPointsWindow(benchmark::State& state)
{
    if (!Data().ok)
        return state.SkipWithError("cannot build the database");
#if defined(__linux__)
    PointsWindow w;
    qint64 grown = 0;
    qint64 held = 0;
    for (auto _ : state) {
#if defined(__GLIBC__)
        malloc_trim(0);  // what earlier work freed is not counted as the list's
#endif
        std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from now
        const qint64 before = bench::StatusKb("VmRSS");
        w.open();
        ClickTitle(w, 1);
        auto* edit = w.window.findChild<IncrementalSearchEdit*>(QStringLiteral("PName"));
        QTest::keyClicks(edit, QStringLiteral("ka"));
        edit->searchNow();
        ClickTitle(w, 1);
        grown = bench::StatusKb("VmHWM") - before;
        held = w.points.rows().heldBytes();
        state.PauseTiming();
        w.close();
        state.ResumeTiming();
    }
    const double mb = 1024.0 * 1024.0;
    state.counters["added_MB"] = grown * 1024.0 / mb;
    const qint64 textBytes = TextBytesOfTheList();
    state.counters["text_MB"] = textBytes / mb;
    state.counters["rows_MB"] = held / mb;
    bench::CompareFigure("PeakMemoryOfPointsWindow added", double(grown) * 1024.0, "rows' text", double(textBytes),
                         2.0, kWorldSize, "at 1000000 points");
#else
    state.SkipWithError("peak memory is read from Linux's /proc only");
#endif
}

const bool kRegistered = [] {
    const auto ms = benchmark::kMillisecond;
    const std::string size = "/" + std::to_string(kPunkts);
    // First, while the process holds nothing else of size.
    benchmark::RegisterBenchmark(("PeakMemoryOfPointsWindow" + size).c_str(), PeakMemoryOfPointsWindow)->Iterations(1)->Unit(ms);
#ifdef ARVEL_BENCH_SQLITE
    // Twenty pairs: each side is a tenth of a second and more.
    benchmark::RegisterBenchmark(("OpenPointsWindow" + size).c_str(),
                                 [](benchmark::State& s) { OpenAgainstSelect<PointsWindow>(s, PointsList::Sql()); })
        ->Unit(ms)->Iterations(20);
    benchmark::RegisterBenchmark(("OpenPointPicker" + size).c_str(), [](benchmark::State& s) {
        OpenAgainstSelect<PointPicker>(s, TF_PPMSel().QP().sql());
    })->Unit(ms)->Iterations(20);
    bench::ComparePaired("OpenPointsWindow" + size, "the points window opened", "the bare SELECT", 1.3);
    bench::ComparePaired("OpenPointPicker" + size, "the point picker opened", "the bare SELECT", 1.3);
#endif
    const std::string at = "at 1000000 points";
    for (const auto& [name, column] :
         {std::pair<std::string, int>{"TitleSortByID", 0}, {"TitleSortByName", 1}, {"TitleSortByType", 2}}) {
        benchmark::RegisterBenchmark((name + size).c_str(), [column = column](benchmark::State& s) { TitleSort(s, column); })
            ->Unit(ms)->Repetitions(3)->ReportAggregatesOnly(true);
        bench::WithinTime(name + size, 0.200, kWorldSize, at);
    }
    benchmark::RegisterBenchmark(("SearchByNameInPointsWindow" + size).c_str(), SearchByNameInPointsWindow)->Unit(ms);
    benchmark::RegisterBenchmark(("SearchByIdInPicker" + size).c_str(),
                                 [](benchmark::State& s) { SearchInPicker(s, QStringLiteral("PID"), DeepId()); })
        ->Unit(ms);
    benchmark::RegisterBenchmark(("SearchByNameInPicker" + size).c_str(), [](benchmark::State& s) {
        SearchInPicker(s, QStringLiteral("PName"), QStringLiteral("kazan 99"));
    })->Unit(ms);
    for (const char* name : {"SearchByNameInPointsWindow", "SearchByIdInPicker", "SearchByNameInPicker"})
        bench::WithinTime(name + size, 0.016, kWorldSize, at, "slowest_cpu_ms");
    benchmark::RegisterBenchmark(("FindIdInPointsWindow" + size).c_str(), FindIdInPointsWindow)->Unit(ms);
    bench::WithinTime("FindIdInPointsWindow" + size, 0.016, kWorldSize, at, "slowest_cpu_ms");
    benchmark::RegisterBenchmark(("RefreshOnPoint" + size).c_str(), RefreshOnPoint)->Unit(ms)->Iterations(10);
    // Reading the list again after a save costs no more than opening it.
    bench::ComparePaired("RefreshOnPoint" + size, "the list read again", "the window opened", 1.3, kWorldSize, at);
    return true;
}();

// `bench_points --once open` opens the points window once, `--once select`
// runs the bare SELECT once, and the program ends: the pair for timing whole
// processes side by side (with ARVEL_BENCH_POINTS_FILE, so that neither
// builds the database).
int RunOnce(int argc, char** argv, const QByteArray& what)
{
    QApplication app(argc, argv);
    if (!Data().ok)
        return 1;
    if (what == "open") {
        PointsWindow w;
        w.open();
        return w.points.rowCount() == kPunkts ? 0 : 1;
    }
#ifdef ARVEL_BENCH_SQLITE
    if (what == "select")
        return bench::BareSelect(Handle(), PointsList::Sql().toUtf8()) == kPunkts ? 0 : 1;
#endif
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && qstrcmp(argv[1], "--once") == 0)
        return RunOnce(argc, argv, argv[2]);
    return bench::RunBenchmarks<QApplication>(argc, argv);
}
