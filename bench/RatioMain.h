#pragma once

// The main() of a benchmark that compares one of its benchmarks with a
// floor: it runs them all, then prints "ratio: X.XX", the measured time over
// the floor's (0 when either did not run).

#include "TestDatabase.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Benchmark names are matched by prefix ("BM_Open/1000000").
    RatioReporter(std::string measured, std::string floor)
        : m_measuredName(std::move(measured)), m_floorName(std::move(floor)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const std::string name = r.benchmark_name();
            if (name.rfind(m_measuredName, 0) == 0)
                m_measured = r.GetAdjustedRealTime();
            else if (name.rfind(m_floorName, 0) == 0)
                m_floor = r.GetAdjustedRealTime();
        }
    }
    double ratio() const { return m_floor > 0 ? m_measured / m_floor : 0; }
    // The measured benchmark's and the floor's real time, in their own units.
    double measured() const { return m_measured; }
    double floor() const { return m_floor; }

private:
    std::string m_measuredName, m_floorName;
    double m_measured = 0;
    double m_floor = 0;
};

inline int runWithRatio(int argc, char** argv, const std::string& measured,
                        const std::string& floor) {
    testdb::initEngine();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(measured, floor);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("ratio: %.2f\n", reporter.ratio());
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
