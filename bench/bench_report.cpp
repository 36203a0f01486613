// The flight log of a calculated 200-point route: laid out and written as a
// PDF file, and shown in the preview up to its first page on the screen.
// Its limit as whole processes: flightlog_setup.sh and flightlog_limit.
//
// The preview of a 20,000-point route (911 pages): going to a page, zooming
// in and out and finding the last point's ID, each painted, at once (CPU time
// within 100 ms, what a user still takes as immediate); the memory the
// prepared pages hold is printed as a counter (MiB).

#include "app/tf_preview.h"
#include "bench/benchsupport.h"
#include "db/database.h"
#include "db/sql.h"
#include "foundation/messages.h"
#include "nav/routecalc.h"
#include "report/flightlog.h"
#include "report/reportpainter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QSpinBox>

#include <memory>

using namespace arvel;

namespace {

constexpr int kPoints = 200;
constexpr int kLongPoints = 20000;

// The calculated route, its end points airports with runways, and the
// shipped template beside the database.
struct FlightLogBench
{
    bench::TempDatabase database;
    qint64 route = 0;
    QString templatePath;
    QString error;

    explicit FlightLogBench(int points = kPoints)
    {
        if (!database.ok) {
            error = QStringLiteral("cannot create the database");
            return;
        }
        const QSqlDatabase db = db::Connection();
        route = bench::BuildZigzagRoute(db, points);
        db::Exec(db, QStringLiteral("UPDATE Punkts SET Type = 'Airport', H = 600, ATIS = 128.3 WHERE Code IN "
                                    "(SELECT Punkt FROM Points WHERE Route = %1 AND Number IN (1, %2))")
                         .arg(route).arg(points));
        db::Exec(db, QStringLiteral("INSERT INTO Runways (AP, Runway, TMCourse, ILSFreq) SELECT Punkt, '09', 90, 110.3 "
                                    "FROM Points WHERE Route = %1 AND Number IN (1, %2)").arg(route).arg(points));
        bench::SilentMessages messages;
        ScopedMessages scope(&messages);
        if (!nav::CalculateRoute(route)) {
            error = messages.lastError;
            return;
        }
        templatePath = database.dir.filePath(QStringLiteral("pp.fr3"));
        if (!QFile::copy(QStringLiteral(ARVEL_RESOURCES_DIR "/pp.fr3"), templatePath))
            error = QStringLiteral("cannot copy pp.fr3");
    }

    ~FlightLogBench() { db::CloseConnection(); }
};

void FlightLogPdf200(benchmark::State& state)
{
    const FlightLogBench b;
    if (!b.error.isEmpty()) {
        state.SkipWithError(qPrintable(b.error));
        return;
    }
    const QString pdf = b.database.dir.filePath(QStringLiteral("log.pdf"));
    int pages = 0;
    for (auto _ : state) {
        // As print-log does: laid out page by page as the file is written.
        const report::FlightLogPrinting printing = report::LoadFlightLog(db::Connection(), b.route, b.templatePath);
        if (!printing.report) {
            state.SkipWithError(qPrintable(printing.reason));
            break;
        }
        pages = report::WritePdf(printing.report->reportTemplate, printing.report->data, pdf);
    }
    state.counters["pages"] = pages;
}

// From Print to the first page painted on the screen: preparing, building
// the preview window and painting what it shows.
void PreviewFirstPage200(benchmark::State& state)
{
    const FlightLogBench b;
    if (!b.error.isEmpty()) {
        state.SkipWithError(qPrintable(b.error));
        return;
    }
    for (auto _ : state) {
        report::FlightLogPrinting printing = report::PrepareFlightLog(db::Connection(), b.route, b.templatePath);
        if (!printing.report) {
            state.SkipWithError(qPrintable(printing.reason));
            break;
        }
        TF_Preview preview(std::move(*printing.report));
        preview.setWindowState(Qt::WindowNoState);
        preview.resize(1280, 900);
        const QPixmap shown = preview.grab();
        benchmark::DoNotOptimize(shown.cacheKey());
    }
}

// The long route's preview, prepared once and kept for the benchmarks that
// act on it (the database stays open until the program ends).
struct LongPreview
{
    FlightLogBench log{kLongPoints};
    std::unique_ptr<TF_Preview> preview;
    QString lastId;
    double heldMiB = 0;
    QString error;

    LongPreview()
    {
        if (!log.error.isEmpty()) {
            error = log.error;
            return;
        }
        // A needle found once, on the last table page.
        lastId = QStringLiteral("ZLAST");
        db::Exec(db::Connection(), QStringLiteral("UPDATE Punkts SET ID = ? WHERE Code = (SELECT Punkt FROM Points "
                                                  "WHERE Route = %1 AND Number = %2)").arg(log.route).arg(kLongPoints),
                 {lastId});
        const double before = bench::ResidentMiB();
        report::FlightLogPrinting printing = report::PrepareFlightLog(db::Connection(), log.route, log.templatePath);
        if (!printing.report) {
            error = printing.reason;
            return;
        }
        heldMiB = bench::ResidentMiB() - before;
        preview = std::make_unique<TF_Preview>(std::move(*printing.report));
        preview->setWindowState(Qt::WindowNoState);
        preview->resize(1280, 900);
        preview->grab();
    }

    void click(const char* name) const
    {
        if (preview)
            preview->findChild<QAbstractButton*>(QLatin1String(name))->click();
    }
};

LongPreview& Long()
{
    static std::unique_ptr<LongPreview> p;
    if (!p) {
        p = std::make_unique<LongPreview>();
        bench::AtEnd().push_back([] { p.reset(); });
    }
    return *p;
}

// One preview action and the painting of what it shows.
template <typename Action>
void PreviewAction(benchmark::State& state, Action action)
{
    LongPreview& p = Long();
    if (!p.error.isEmpty())
        return state.SkipWithError(qPrintable(p.error));
    for (auto _ : state) {
        action(p);
        benchmark::DoNotOptimize(p.preview->grab().cacheKey());
    }
    state.counters["pages"] = p.preview->findChild<QSpinBox*>(QStringLiteral("PPage"))->maximum();
    state.counters["MiB"] = p.heldMiB;
}

// A page not seen before, typed into the page field (the table pages; the
// last page, the route's map, is the map painter's own cost).
void PreviewGoToPage20k(benchmark::State& state)
{
    int page = 1;
    PreviewAction(state, [&page](const LongPreview& p) {
        page = (page + 37) % 900 + 1;
        p.preview->findChild<QSpinBox*>(QStringLiteral("PPage"))->setValue(page);
    });
}

// On the first page (a table of the route's points; the route's map on the
// last page is the map painter's own cost, that of 10,000 range circles).
void PreviewZoom20k(benchmark::State& state)
{
    Long().click("BFirst");
    PreviewAction(state, [](const LongPreview& p) {
        p.click("BZoomIn");
        p.click("BZoomOut");
    });
}

// The last point's ID is found from the first page: every page's texts read.
void PreviewFind20k(benchmark::State& state)
{
    PreviewAction(state, [](const LongPreview& p) {
        p.click("BFirst");
        p.preview->findChild<QLineEdit*>(QStringLiteral("PFind"))->setText(p.lastId);
        p.click("BFindNext");
    });
}

}  // namespace

BENCHMARK(FlightLogPdf200)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(PreviewFirstPage200)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(PreviewGoToPage20k)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(PreviewZoom20k)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(PreviewFind20k)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    for (const char* action : {"PreviewGoToPage20k", "PreviewZoom20k", "PreviewFind20k"})
        bench::WithinTime(action, 0.1, true, "911 pages");
    return bench::RunBenchmarks<QApplication>(argc, argv);
}
