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

// Keeps the fastest repetition of each benchmark, by function name: on a shared machine the
// minimum is the figure closest to one undisturbed core.
class FastestReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> realTimes; // function name -> real time per iteration

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration)
                continue;
            const std::string name = run.run_name.function_name;
            const double t = run.GetAdjustedRealTime();
            auto it = realTimes.find(name);
            if (it == realTimes.end() || t < it->second)
                realTimes[name] = t;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// Runs the registered benchmarks and returns the real times the reporter kept.
template <class Reporter>
std::map<std::string, double> RunAndKeep(int* argc, char** argv)
{
    benchmark::Initialize(argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.realTimes;
}

// Runs the registered benchmarks: the fastest repetition's real time per iteration by name.
inline std::map<std::string, double> RunAndRecordFastest(int* argc, char** argv)
{
    return RunAndKeep<FastestReporter>(argc, argv);
}

// Runs the registered benchmarks: each one's real time per iteration by name.
inline std::map<std::string, double> RunAndRecord(int* argc, char** argv)
{
    return RunAndKeep<RecordingReporter>(argc, argv);
}

// The real time of a benchmark that ran, else -1.
inline double TimeOf(const std::map<std::string, double>& times, const std::string& name)
{
    auto it = times.find(name);
    return it == times.end() ? -1.0 : it->second;
}

// numerator / denominator, printed as "label: ratio (target)"; 1 when a run is missing.
inline int RunAndPrintRatio(int argc, char** argv, const std::string& numerator,
                            const std::string& denominator, const char* label, double target)
{
    const auto times = RunAndRecord(&argc, argv);
    const double a = TimeOf(times, numerator);
    const double b = TimeOf(times, denominator);
    if (a < 0 || b <= 0) {
        std::printf("%s: not measured\n", label);
        return 1;
    }
    double ratio = a / b;
    std::printf("%s: %.2f (target at most %.1f) %s\n", label, ratio, target, ratio <= target ? "ok" : "MISSED");
    return 0;
}

} // namespace benchratio
