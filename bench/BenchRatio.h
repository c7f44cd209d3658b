#pragma once
// Runs the registered benchmarks and prints the ratio of two of them by real time.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace benchratio {

class RecordingReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> realTimes; // benchmark name -> real time per iteration

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
                realTimes[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

// numerator / denominator, printed as "label: ratio (target)"; 1 when a run is missing.
inline int RunAndPrintRatio(int argc, char** argv, const std::string& numerator,
                            const std::string& denominator, const char* label, double target)
{
    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    auto a = reporter.realTimes.find(numerator);
    auto b = reporter.realTimes.find(denominator);
    if (a == reporter.realTimes.end() || b == reporter.realTimes.end() || b->second <= 0) {
        std::printf("%s: not measured\n", label);
        return 1;
    }
    double ratio = a->second / b->second;
    std::printf("%s: %.2f (target at most %.1f) %s\n", label, ratio, target, ratio <= target ? "ok" : "MISSED");
    return 0;
}

} // namespace benchratio
