#pragma once
// A console reporter that also keeps, per benchmark, its counters and real
// time per iteration: the median of its repetitions when it is repeated,
// else its last run. The benchmark programs print the ratio of two
// benchmarks measured in the same run from it. A benchmark with arguments
// is found by its name with them ("BM_Plot/3").
//
// RunBenchmarks repeats every benchmark 5 times and interleaves the
// repetitions of all of them in a random order unless the command line says
// otherwise, so that a ratio is of two medians taken over the same stretch
// of a shared machine's load.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

class CMedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !median)
                continue;
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty())
                name += "/" + run.run_name.args;
            Values& v = median ? m_median[name] : m_last[name];
            v.realTimeNs = run.GetAdjustedRealTime() * Nanoseconds(run.time_unit);
            for (const auto& [name, counter] : run.counters)
                v.counters[name] = counter.value;
        }
    }

    // 0 when the benchmark did not run or has no such counter.
    double Counter(const std::string& benchmark, const std::string& counter) const
    {
        const Values* v = Find(benchmark);
        if (!v)
            return 0.0;
        const auto it = v->counters.find(counter);
        return it == v->counters.end() ? 0.0 : it->second;
    }
    double RealTimeNs(const std::string& benchmark) const
    {
        const Values* v = Find(benchmark);
        return v ? v->realTimeNs : 0.0;
    }

private:
    struct Values {
        double realTimeNs = 0.0;
        std::map<std::string, double> counters;
    };

    static double Nanoseconds(benchmark::TimeUnit unit)
    {
        switch (unit) {
        case benchmark::kSecond: return 1e9;
        case benchmark::kMillisecond: return 1e6;
        case benchmark::kMicrosecond: return 1e3;
        default: return 1.0;
        }
    }
    const Values* Find(const std::string& benchmark) const
    {
        for (const auto* table : {&m_median, &m_last}) {
            const auto it = table->find(benchmark);
            if (it != table->end())
                return &it->second;
        }
        return nullptr;
    }

    std::map<std::string, Values> m_median;
    std::map<std::string, Values> m_last;
};

// Windows of the GUI benchmarks draw offscreen unless a platform is chosen.
inline void UseOffscreenUnlessSet()
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

// Runs the benchmarks the command line selects through the reporter, each
// repeated and the repetitions interleaved unless the command line sets
// them; false for a command line with arguments the library does not know.
inline bool RunBenchmarks(int argc, char** argv, CMedianReporter& reporter)
{
    // The defaults go first: a flag given later on the command line wins.
    static char repetitions[] = "--benchmark_repetitions=5";
    static char interleaving[] = "--benchmark_enable_random_interleaving=true";
    static char aggregates[] = "--benchmark_display_aggregates_only=true";
    std::vector<char*> args;
    args.push_back(argc > 0 ? argv[0] : nullptr);
    for (char* flag : {repetitions, interleaving, aggregates})
        args.push_back(flag);
    for (int i = 1; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    argc = static_cast<int>(args.size()) - 1;
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return false;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return true;
}
