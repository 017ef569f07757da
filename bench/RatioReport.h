#pragma once
// Every benchmark program prints, after Google Benchmark's own table, the ratios of its
// measurements to the references it measured in the same run. This runs the benchmarks
// and hands what they measured to the program's printer.
#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <set>
#include <string>

namespace quen::bench {

// A benchmark's counters by name, as Google Benchmark finalised them (rates per second,
// averages per iteration); with repetitions, their medians.
class Measured {
  public:
    // The counter of the named benchmark run; 0 when that run failed or lacks it.
    double operator()(const std::string& benchmark, const std::string& counter) const;
    void add(const benchmark::BenchmarkReporter::Run& run);

  private:
    std::map<std::string, std::map<std::string, double>> counters_;
    std::set<std::string> medians_;  // the benchmarks whose median has come
};

// Seconds for each of the `repeats` things one iteration does, as a counter the ratios can
// read; the console prints it with its unit ("90ns").
inline benchmark::Counter secondsEach(double repeats = 1) {
    return benchmark::Counter(
        repeats, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Runs the benchmarks selected on the command line, then calls printRatios.
int runAndReport(int argc, char** argv, const std::function<void(const Measured&)>& printRatios);

}  // namespace quen::bench
