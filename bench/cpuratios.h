#pragma once

// Ratios judged on CPU time, beside the wall-time ones of benchsupport.h:
// this machine is shared, and a neighbour's work lengthens wall time alone.

#include "bench/benchsupport.h"

#include <map>
#include <string>
#include <vector>

namespace arvel::bench {

struct CpuRatio
{
    std::string subject;
    std::string baseline;
    double goal;
};

// Keeps each benchmark's median CPU time beside the real times its base keeps.
class CpuRatioReporter : public RatioReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        RatioReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            const double seconds = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            const std::string name = run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
            if (run.aggregate_name == "median" || (run.aggregate_name.empty() && !cpu.count(name)))
                cpu[name] = seconds;
        }
    }

    // Hands the CPU ratios to the printed figures (call once, after the runs).
    void addCpuRatios(const std::vector<CpuRatio>& ratios) const
    {
        for (const CpuRatio& r : ratios) {
            const auto s = cpu.find(r.subject);
            const auto b = cpu.find(r.baseline);
            if (s != cpu.end() && b != cpu.end())
                CompareFigure(r.subject + " (CPU)", s->second, r.baseline + " (CPU)", b->second, r.goal);
        }
    }

private:
    std::map<std::string, double> cpu;
};

// RunBenchmarks with the given ratios judged on CPU time as well.
template <class App>
int RunBenchmarksWithCpuRatios(int argc, char** argv, const std::vector<CpuRatio>& ratios)
{
    App app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    CpuRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.addCpuRatios(ratios);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}

}  // namespace arvel::bench
