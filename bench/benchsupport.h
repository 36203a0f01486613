#pragma once

// What every benchmark program shares: a database of its own, and main().

#include "bench/zigzag.h"
#include "db/database.h"
#include "db/sql.h"
#include "foundation/messages.h"
#include "foundation/vectorstate.h"

#include <QTemporaryDir>
#include <QtGlobal>

#include <benchmark/benchmark.h>

#ifdef ARVEL_BENCH_SQLITE
#include <sqlite3.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace arvel::bench {

// A benchmark's size from the environment (ARVEL_BENCH_<NAME>, e.g.
// ARVEL_BENCH_POINTS=1000000), or the fallback: the default sizes keep
// `make bench` short, and the large ones can still be measured.
inline int SizeFromEnvironment(const char* name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue((QByteArray("ARVEL_BENCH_") + name).constData(), &ok);
    return ok && v > 0 ? v : fallback;
}

// A new database with the program's schema in a temporary folder, open as the
// program's connection. ok is false when it could not be made or opened.
// The connection stays open: a benchmark that needs it closed closes it.
struct TempDatabase
{
    QTemporaryDir dir;
    bool ok = false;

    TempDatabase()
    {
        const QString path = dir.filePath(db::kDatabaseFileName);
        ok = db::CreateDatabaseFile(path) && db::OpenConnection(path);
    }
};

// Keeps the last error and answers No; the messages a benchmark runs into
// (a completion message, say) are not what it measures.
class SilentMessages : public MessageSink
{
public:
    void error(QObject*, const QString&, const QString& text) override { lastError = text; }
    bool question(QObject*, const QString&, const QString&) override { return false; }
    void information(QObject*, const QString&, const QString&) override {}
    QString lastError;
};

// The route of bench/zigzag.h with `points` points, not calculated. Returns
// its Code.
inline qint64 BuildZigzagRoute(const QSqlDatabase& db, int points)
{
    db::Transaction t(db);
    db::Query r(db, "INSERT INTO Routes (Name, FCalc) VALUES ('bench', FALSE)");
    r.exec();
    const qint64 route = r.lastInsertId();
    for (int i = 0; i < points; ++i) {
        const ZigzagPoint z = Zigzag(i, points);
        db::Query p(db, "INSERT INTO Punkts (ID, Type, LAT, LON, MS) VALUES ('P', 'Intersection', ?, ?, ?)");
        p.bind(QString::fromStdString(z.lat)).bind(QString::fromStdString(z.lon)).bind(z.ms).exec();
        QVariant beacon(QMetaType(QMetaType::LongLong));
        if (z.hasBeacon) {
            db::Query b(db, "INSERT INTO RSBN (ID, LAT, LON, FVOR, Angle, Range) VALUES ('B', ?, ?, TRUE, 2.5, 360)");
            b.bind(QString::fromStdString(z.beaconLat)).bind(QString::fromStdString(z.beaconLon)).exec();
            beacon = b.lastInsertId();
        }
        db::Exec(db, QStringLiteral("INSERT INTO Points (Route, Number, Punkt, RSBN) VALUES (%1, %2, %3, ?)")
                         .arg(route).arg(i + 1).arg(p.lastInsertId()), {beacon});
    }
    t.commit();
    return route;
}

// The goals of one kind that a benchmark program's main() registers, judged
// after the runs (RatioReporter::printRatios).
template <class Goal>
std::vector<Goal>& Registered()
{
    static std::vector<Goal> goals;
    return goals;
}

// A ratio `make bench` prints after the runs: the median CPU time of
// `subject` over that of `baseline` (full benchmark names, such as
// "OpenWindow/100000"), with the goal it should stay within. The machines
// that run the benchmarks are shared: CPU time is what the program spends
// whatever else runs beside it, so every verdict is on CPU time, and the wall
// time ratio is printed beside it.
struct Ratio
{
    std::string subject;
    std::string baseline;
    double goal;
    bool applies;      // false: a goal stated for another size, printed without a verdict
    std::string size;  // what the goal is stated for, when not every size: "at 100000 rows and more"
};

inline void CompareTo(const std::string& subject, const std::string& baseline, double goal, bool applies = true,
                      const std::string& size = {})
{
    Registered<Ratio>().push_back({subject, baseline, goal, applies, size});
}

// A time goal of its own (no baseline): the median CPU time of `subject`
// against `goal` seconds, or, with `counter`, the benchmark's counter of that
// name in milliseconds (the slowest single keystroke's CPU time, say). A goal
// stated for a size the run does not reach (`applies` false) is printed for
// reference, without a verdict.
struct TimeGoal
{
    std::string subject;
    double goal;
    bool applies;
    std::string size;     // what the goal is stated for: "at 1000000 points"
    std::string counter;  // empty: the median CPU time
};

inline void WithinTime(const std::string& subject, double goalSeconds, bool applies, const std::string& size,
                       const std::string& counter = {})
{
    Registered<TimeGoal>().push_back({subject, goalSeconds, applies, size, counter});
}

// A field of Linux's accounting of this process in KiB ("VmRSS", "VmHWM");
// -1 on other systems, where the memory figures are not measured.
inline qint64 StatusKb(const char* field)
{
#if defined(__linux__)
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::stoll(line.substr(prefix.size()));
    }
#else
    (void)field;
#endif
    return -1;
}

// The memory the process holds now, in MiB (0 where it is not measured).
inline double ResidentMiB()
{
    return std::max<qint64>(StatusKb("VmRSS"), 0) / 1024.0;
}

#ifdef ARVEL_BENCH_SQLITE
// The limit of a window opening its list: `sql` run once through SQLite's C
// API, every value of every row read as SQLite holds it (texts as their
// UTF-8 bytes, numbers as numbers), which no reader of the rows can do
// without. It starts in the clean vector state the row set reads in
// (foundation/vectorstate.h), not slowed by what the benchmark library or
// Qt left behind. The number of rows read.
inline qint64 BareSelect(sqlite3* db, const QByteArray& sql)
{
    ClearUpperVectorState();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr);
    qint64 rows = 0, sum = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_TEXT:
                benchmark::DoNotOptimize(sqlite3_column_text(st, c));
                sum += sqlite3_column_bytes(st, c);
                break;
            case SQLITE_FLOAT:
                sum += qint64(sqlite3_column_double(st, c));
                break;
            default:
                sum += sqlite3_column_int64(st, c);
            }
        }
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(sum);
    return rows;
}
#endif

// The CPU time the whole process has used so far, in milliseconds: for a
// figure measured inside a benchmark's iteration (one keystroke of several).
inline double ProcessCpuMs()
{
    return double(std::clock()) * 1000.0 / double(CLOCKS_PER_SEC);
}

// A subject and its baseline timed pair by pair inside one benchmark
// (RunPairs): each iteration runs both, the order alternating, and gives
// the ratio of their CPU times; the verdict is the median of those ratios.
// The two of a pair share the machine's slow and quiet moments, which the
// repetitions of one followed by those of the other do not: on a busy
// machine that spread alone moves a ratio by 0.3 either way.
struct PairedRatio
{
    std::string benchmark;  // its name with its arguments: "NaRouteFile/2000"
    std::string subject;
    std::string baseline;
    double goal;
    bool applies;      // false: a goal stated for another size, printed without a verdict
    std::string size;  // what the goal is stated for, when not every size
};

inline void ComparePaired(const std::string& benchmark, const std::string& subject, const std::string& baseline,
                          double goal, bool applies = true, const std::string& size = {})
{
    Registered<PairedRatio>().push_back({benchmark, subject, baseline, goal, applies, size});
}

inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// The pairs of a ComparePaired benchmark, one an iteration; its counters are
// the median "ratio" and the median times ("subject ms", "baseline ms").
// False as soon as either fails. `afterSubject` and `afterBaseline`, when
// given, run after each side untimed: what puts things back for the next
// pair (a window closed) is not part of what is compared.
inline bool RunPairs(benchmark::State& state, const std::function<bool()>& subject,
                     const std::function<bool()>& baseline, const std::function<void()>& afterSubject = {},
                     const std::function<void()>& afterBaseline = {})
{
    std::vector<double> subjectMs, baselineMs, ratios;
    bool subjectFirst = true;
    for (auto _ : state) {
        double times[2] = {0, 0};  // subject, baseline
        for (const bool runSubject : {subjectFirst, !subjectFirst}) {
            const double start = ProcessCpuMs();
            if (!(runSubject ? subject() : baseline()))
                return false;
            times[runSubject ? 0 : 1] = ProcessCpuMs() - start;
            if (const auto& after = runSubject ? afterSubject : afterBaseline) {
                state.PauseTiming();
                after();
                state.ResumeTiming();
            }
        }
        subjectFirst = !subjectFirst;
        subjectMs.push_back(times[0]);
        baselineMs.push_back(times[1]);
        if (times[1] > 0)
            ratios.push_back(times[0] / times[1]);
    }
    state.counters["ratio"] = Median(ratios);
    state.counters["subject ms"] = Median(subjectMs);
    state.counters["baseline ms"] = Median(baselineMs);
    return true;
}

// A ratio of figures other than times (memory over the size of the data,
// say), measured by a benchmark and printed with the others; like a time
// goal, a goal stated for another size is printed without a verdict.
struct FigureRatio
{
    std::string subject;
    std::string baseline;
    double value;
    double reference;
    double goal;
    bool applies;
    std::string size;
};

inline void CompareFigure(const std::string& subject, double value, const std::string& baseline, double reference,
                          double goal, bool applies = true, const std::string& size = {})
{
    Registered<FigureRatio>().push_back({subject, baseline, value, reference, goal, applies, size});
}

// How much faster than its baseline a benchmark grows between two sizes: the
// growth of `subject` from `small` to `large` over the growth of `baseline`
// over the same sizes, on CPU time. With no `baseline`, `subject` is a
// ComparePaired benchmark: its growth over its baseline's is the ratio of
// its pairs' median ratios at the two sizes, which the drift of the machine
// between the sizes' runs does not move. For work bounded by what SQLite itself
// costs per row, which grows with the database on its own, this is the
// linearity that is ours to keep.
struct Growth
{
    std::string subject;
    std::string baseline;
    std::string small;
    std::string large;
    double goal;
};

inline void CompareGrowth(const std::string& subject, const std::string& baseline, const std::string& small,
                          const std::string& large, double goal)
{
    Registered<Growth>().push_back({subject, baseline, small, large, goal});
}

// The console output as usual (Google Benchmark's columns give the wall time
// and the CPU time of every run), keeping each benchmark's median CPU and
// wall times (or its only times, without repetitions) and its counters for
// the verdicts printed after the runs.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // Plain text: `make bench` output is read in logs as often as on a terminal.
    RatioReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // A run that failed measured nothing; its ratio must not look met.
            if (run.error_occurred)
                continue;
            const double multiplier = benchmark::GetTimeUnitMultiplier(run.time_unit);
            const Times t{run.GetAdjustedCPUTime() / multiplier, run.GetAdjustedRealTime() / multiplier};
            // The name without the repetitions: "CalculateRoute/20000".
            const std::string name = run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
            if (run.aggregate_name == "median" || (run.aggregate_name.empty() && !medians.count(name)))
                medians[name] = t;
            if (run.aggregate_name.empty() || run.aggregate_name == "median") {
                for (const auto& [counter, value] : run.counters)
                    counters[name][counter] = value.value;
            }
        }
    }

    void printRatios() const
    {
        const auto verdict = [](bool applies, bool met) { return !applies ? "not this size" : met ? "ok" : "OVER"; };
        for (const Ratio& r : Registered<Ratio>()) {
            const auto s = medians.find(r.subject);
            const auto b = medians.find(r.baseline);
            if (s == medians.end() || b == medians.end() || b->second.cpu <= 0 || b->second.wall <= 0) {
                // Filtered out on the command line, or failed (its error is above).
                if (s != medians.end() || b != medians.end())
                    std::printf("ratio %s / %s not measured\n", r.subject.c_str(), r.baseline.c_str());
                continue;
            }
            const double cpu = s->second.cpu / b->second.cpu;
            std::printf("ratio (CPU) %s / %s = %.2f, wall %.2f (goal <= %.2f%s%s) %s\n", r.subject.c_str(),
                        r.baseline.c_str(), cpu, s->second.wall / b->second.wall, r.goal, r.size.empty() ? "" : " ",
                        r.size.c_str(), verdict(r.applies, cpu <= r.goal));
        }
        for (const PairedRatio& p : Registered<PairedRatio>()) {
            const auto c = counters.find(p.benchmark);
            if (c == counters.end() || !c->second.count("ratio") || c->second.at("ratio") <= 0)
                continue;
            const double ratio = c->second.at("ratio");
            std::printf("ratio (CPU, pair by pair) %s: %s / %s = %.2f (%.2f ms / %.2f ms) (goal <= %.2f%s%s) %s\n",
                        p.benchmark.c_str(), p.subject.c_str(), p.baseline.c_str(), ratio,
                        c->second.at("subject ms"), c->second.at("baseline ms"), p.goal, p.size.empty() ? "" : " ",
                        p.size.c_str(), verdict(p.applies, ratio <= p.goal));
        }
        for (const FigureRatio& f : Registered<FigureRatio>()) {
            if (f.reference <= 0)
                continue;
            const double ratio = f.value / f.reference;
            std::printf("ratio %s / %s = %.2f (goal <= %.2f%s%s) %s\n", f.subject.c_str(), f.baseline.c_str(), ratio,
                        f.goal, f.size.empty() ? "" : " ", f.size.c_str(), verdict(f.applies, ratio <= f.goal));
        }
        for (const TimeGoal& g : Registered<TimeGoal>()) {
            const double goalMs = g.goal * 1000.0;
            const char* size = g.size.empty() ? "" : " ";
            if (!g.counter.empty()) {
                const auto c = counters.find(g.subject);
                if (c == counters.end() || !c->second.count(g.counter))
                    continue;
                const double ms = c->second.at(g.counter);
                std::printf("time (CPU) %s %s = %.1f ms (goal <= %.0f ms%s%s) %s\n", g.subject.c_str(), g.counter.c_str(),
                            ms, goalMs, size, g.size.c_str(), verdict(g.applies, ms <= goalMs));
                continue;
            }
            const auto s = medians.find(g.subject);
            if (s == medians.end())
                continue;
            const double ms = s->second.cpu * 1000.0;
            std::printf("time (CPU) %s = %.1f ms, wall %.1f ms (goal <= %.0f ms%s%s) %s\n", g.subject.c_str(), ms,
                        s->second.wall * 1000.0, goalMs, size, g.size.c_str(), verdict(g.applies, ms <= goalMs));
        }
        for (const Growth& g : Registered<Growth>()) {
            const auto time = [this](const std::string& name) {
                const auto it = medians.find(name);
                return it == medians.end() ? 0.0 : it->second.cpu;
            };
            const auto paired = [this](const std::string& name, const char* counter) {
                const auto it = counters.find(name);
                return it == counters.end() || !it->second.count(counter) ? 0.0 : it->second.at(counter);
            };
            const bool pairs = g.baseline.empty();
            const std::string small = g.subject + "/" + g.small, large = g.subject + "/" + g.large;
            const double s0 = pairs ? paired(small, "subject ms") : time(small);
            const double s1 = pairs ? paired(large, "subject ms") : time(large);
            const double b0 = pairs ? paired(small, "baseline ms") : time(g.baseline + "/" + g.small);
            const double b1 = pairs ? paired(large, "baseline ms") : time(g.baseline + "/" + g.large);
            if (s0 <= 0 || s1 <= 0 || b0 <= 0 || b1 <= 0) {
                if (s0 > 0 || s1 > 0)
                    std::printf("growth %s %s -> %s not measured\n", g.subject.c_str(), g.small.c_str(), g.large.c_str());
                continue;
            }
            const double ratio = pairs && paired(small, "ratio") > 0
                                     ? paired(large, "ratio") / paired(small, "ratio")
                                     : (s1 / s0) / (b1 / b0);
            std::printf("growth (CPU) %s %s -> %s = %.2fx, %s %.2fx: ratio %.2f (goal <= %.2f) %s\n", g.subject.c_str(),
                        g.small.c_str(), g.large.c_str(), s1 / s0, pairs ? "its baseline" : g.baseline.c_str(), b1 / b0,
                        ratio, g.goal,
                        ratio <= g.goal ? "ok" : "OVER");
        }
    }

private:
    struct Times
    {
        double cpu;   // seconds
        double wall;  // seconds
    };
    std::map<std::string, Times> medians;
    std::map<std::string, std::map<std::string, double>> counters;
};

// What a benchmark kept for later benchmarks and must let go while the
// application object still exists (a window): run after the last benchmark.
inline std::vector<std::function<void()>>& AtEnd()
{
    static std::vector<std::function<void()>> work;
    return work;
}

// The body of a benchmark program's main(): the application object App
// (QCoreApplication, or QApplication for windows), then the benchmarks the
// command line names, then the ratios of their medians. An argument it does
// not know is an error.
//
// `interleaved`: the repetitions of all benchmarks run in a random order,
// each on a fresh fixture, so that a pair compared by ratio shares the
// machine's slow and quiet moments instead of one taking all of either (the
// command line may still say otherwise).
template <class App>
int RunBenchmarks(int argc, char** argv, bool interleaved = false)
{
    App app(argc, argv);
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    if (interleaved)
        args.insert(args.begin() + 1, interleave);
    args.push_back(nullptr);
    argc = int(args.size()) - 1;
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto& work : AtEnd())
        work();
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}

}  // namespace arvel::bench
