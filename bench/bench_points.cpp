// The points window over a full navigation database (100,000 points): opening
// it until the list is painted, one keystroke of the name search until the
// grid shows the found row, a title-click sort, the refresh after a save, and
// for comparison a bare SELECT of the same rows through Qt and through SQLite.
//
// Targets: opening under 300 ms, a search keystroke under 16 ms, a sort under
// 200 ms.

#include "app/widgets/datagrid.h"
#include "app/widgets/searchedit.h"
#include "bench/benchsupport.h"
#include "db/database.h"
#include "db/sql.h"
#include "reference/pointsdata.h"
#include "reference/tf_ppm.h"
#include "reference/tf_punkts.h"

#include <QApplication>
#include <QHeaderView>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTest>

#ifdef ARVEL_BENCH_SQLITE
#include <sqlite3.h>
#endif

#include <memory>

using namespace arvel;

namespace {

constexpr int kPunkts = 100000;
constexpr int kBeacons = 1000;

struct Fixture
{
    bench::TempDatabase database;
    bool ok = false;  // the database is there and filled

    Fixture()
    {
        if (!database.ok)
            return;
        const QSqlDatabase db = db::Connection();
        db::Transaction t(db);
        db::Query b(db, "INSERT INTO RSBN (ID, Name, LAT, LON, FVOR) VALUES (?, ?, 'N55*00.00', 'E037*00.00', 0)");
        for (int i = 0; i < kBeacons; ++i)
            b.bind(QStringLiteral("R%1").arg(i)).bind(QStringLiteral("Beacon %1").arg(i)).exec();
        static const char* types[] = {"Intersection", "Airport", "NDB", "VOR"};
        static const char* words[] = {"Moscow", "sheremetyevo", "Kaluga", "pulkovo", "Tver", "vnukovo", "Omsk",
                                      "kazan"};
        db::Query q(db, "INSERT INTO Punkts (ID, Type, Name, Freq, LAT, LON, MS, FHMS, RSBN)"
                        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (int i = 0; i < kPunkts; ++i) {
            // Scrambled so that neither the ID order nor a sort finds sorted input.
            const int k = int((i * 7919LL) % kPunkts);
            const bool airport = k % 4 == 1;
            q.bind(QStringLiteral("P%1").arg(k, 5, 36, QLatin1Char('0')).toUpper())
                .bind(QString::fromLatin1(types[k % 4]))
                .bind(QStringLiteral("%1 %2").arg(QLatin1String(words[(k / 7) % 8])).arg((k * 31) % kPunkts))
                .bind(QStringLiteral("%1").arg(108 + k % 10))
                .bind(QStringLiteral("N55*%1.00").arg(k % 60, 2, 10, QLatin1Char('0')))
                .bind(QStringLiteral("E037*%1.00").arg(k % 60, 2, 10, QLatin1Char('0')))
                .bind(double(k % 200) / 10.0)
                .bind(k % 5 == 0 ? 1 : 0)
                .bind(airport ? QVariant(qint64(k % kBeacons + 1)) : QVariant(QMetaType(QMetaType::LongLong)))
                .exec();
        }
        t.commit();
        ok = true;
    }
};

Fixture& Data()
{
    static Fixture f;
    return f;
}

// The window as the program has it, shown and painted.
struct Window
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

void OpenPointsWindow(benchmark::State& state)
{
    if (!Data().ok)
        return state.SkipWithError("cannot build the database");
    Window w;
    for (auto _ : state) {
        w.open();
        benchmark::DoNotOptimize(w.points.rowCount());
        state.PauseTiming();
        w.close();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(kPunkts);
}
BENCHMARK(OpenPointsWindow)->Unit(benchmark::kMillisecond);

// The list alone, without a window: the query and the sort into ID order.
void LoadPointsList(benchmark::State& state)
{
    if (!Data().ok)
        return state.SkipWithError("cannot build the database");
    PointsList points;
    for (auto _ : state) {
        points.open();
        benchmark::DoNotOptimize(points.rowCount());
        state.PauseTiming();
        points.close();
        state.ResumeTiming();
    }
}
BENCHMARK(LoadPointsList)->Unit(benchmark::kMillisecond);

// One keystroke in the name field: the search runs (as its timer would), the
// grid moves to the row and repaints.
void SearchKeystroke(benchmark::State& state)
{
    if (!Data().ok)
        return state.SkipWithError("cannot build the database");
    Window w;
    w.open();
    auto* name = w.window.findChild<IncrementalSearchEdit*>(QStringLiteral("PName"));
    name->setFocus();
    // "kazan 9", then "kazan 99" and back: names that lie deep in the ID order.
    QTest::keyClicks(name, QStringLiteral("kazan "));
    int step = 0;
    for (auto _ : state) {
        if (step++ % 2 == 0)
            QTest::keyClick(name, Qt::Key_9);
        else
            QTest::keyClick(name, Qt::Key_Backspace);
        name->searchNow();
        QApplication::processEvents();
    }
    benchmark::DoNotOptimize(w.points.currentCode());
    w.close();
}
BENCHMARK(SearchKeystroke)->Unit(benchmark::kMillisecond);

void TitleSort(benchmark::State& state)
{
    if (!Data().ok)
        return state.SkipWithError("cannot build the database");
    Window w;
    w.open();
    DataGrid* grid = w.grid();
    QHeaderView* header = grid->horizontalHeader();
    const int column = int(state.range(0));
    const QPoint title(header->sectionViewportPosition(column) + 5, header->height() / 2);
    for (auto _ : state) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
        QApplication::processEvents();
    }
    w.close();
}
BENCHMARK(TitleSort)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// What a save in the point editor costs afterwards: the list read again and
// positioned on the saved point.
void RefreshOnPoint(benchmark::State& state)
{
    if (!Data().ok)
        return state.SkipWithError("cannot build the database");
    Window w;
    w.open();
    w.points.rows().last();
    const qint64 code = w.points.currentCode();
    for (auto _ : state) {
        w.points.refreshOn(code);
        QApplication::processEvents();
    }
    w.close();
}
BENCHMARK(RefreshOnPoint)->Unit(benchmark::kMillisecond);

void BareSelectQt(benchmark::State& state)
{
    if (!Data().ok)
        return state.SkipWithError("cannot build the database");
    for (auto _ : state) {
        QSqlQuery q(db::Connection());
        q.setForwardOnly(true);
        q.exec(PointsList::Sql());
        qint64 cells = 0;
        while (q.next()) {
            for (int c = 0; c < 15; ++c)
                benchmark::DoNotOptimize(q.value(c));
            ++cells;
        }
        benchmark::DoNotOptimize(cells);
    }
}
BENCHMARK(BareSelectQt)->Unit(benchmark::kMillisecond);

#ifdef ARVEL_BENCH_SQLITE
void BareSelectSqlite(benchmark::State& state)
{
    if (!Data().ok)
        return state.SkipWithError("cannot build the database");
    const QVariant handle = db::Connection().driver()->handle();
    sqlite3* sqlite = *static_cast<sqlite3* const*>(handle.constData());
    const QByteArray sql = PointsList::Sql().toUtf8();
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(sqlite, sql.constData(), int(sql.size()), &st, nullptr);
        qint64 bytes = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < 15; ++c) {
                if (sqlite3_column_type(st, c) == SQLITE_TEXT)
                    bytes += sqlite3_column_bytes16(st, c);
                else
                    bytes += sqlite3_column_int64(st, c);
            }
        }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BareSelectSqlite)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return bench::RunBenchmarks<QApplication>(argc, argv);
}
