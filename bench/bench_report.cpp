// The flight log of a calculated 200-point route: laid out and written as a
// PDF file, and shown in the preview up to its first page on the screen.
// Its limit as whole processes: flightlog_setup.sh and flightlog_limit.

#include "app/tf_preview.h"
#include "bench/benchsupport.h"
#include "db/database.h"
#include "db/sql.h"
#include "foundation/messages.h"
#include "nav/routecalc.h"
#include "report/flightlog.h"
#include "report/reportpainter.h"

#include <QApplication>
#include <QFile>

using namespace arvel;

namespace {

constexpr int kPoints = 200;

// The calculated route, its end points airports with runways, and the
// shipped template beside the database.
struct FlightLogBench
{
    bench::TempDatabase database;
    qint64 route = 0;
    QString templatePath;
    QString error;

    FlightLogBench()
    {
        if (!database.ok) {
            error = QStringLiteral("cannot create the database");
            return;
        }
        const QSqlDatabase db = db::Connection();
        route = bench::BuildZigzagRoute(db, kPoints);
        db::Exec(db, QStringLiteral("UPDATE Punkts SET Type = 'Airport', H = 600, ATIS = 128.3 WHERE Code IN "
                                    "(SELECT Punkt FROM Points WHERE Route = %1 AND Number IN (1, %2))")
                         .arg(route).arg(kPoints));
        db::Exec(db, QStringLiteral("INSERT INTO Runways (AP, Runway, TMCourse, ILSFreq) SELECT Punkt, '09', 90, 110.3 "
                                    "FROM Points WHERE Route = %1 AND Number IN (1, %2)").arg(route).arg(kPoints));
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

}  // namespace

BENCHMARK(FlightLogPdf200)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(PreviewFirstPage200)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return bench::RunBenchmarks<QApplication>(argc, argv);
}
