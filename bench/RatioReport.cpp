/*
 * Gathers the counters of finished runs and passes them to the caller's printer at the end. The
 * library drives the Reporter: ReportRuns stores each batch before printing it, and Finalize
 * prints the ratios last.
 */
#include "bench/RatioReport.h"

namespace quen::bench {

namespace {

class Reporter : public benchmark::ConsoleReporter {
  public:
    explicit Reporter(const std::function<void(const Measured&)>& printRatios)
        : print_(printRatios) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs) measured_.add(r);
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        print_(measured_);
    }

  private:
    // Refers to the caller's function, which must outlive the reporter.
    const std::function<void(const Measured&)>& print_;
    Measured measured_;
};

}  // namespace

double Measured::operator()(const std::string& benchmark, const std::string& counter) const {
    auto run = counters_.find(benchmark);
    // Uses find, so asking for an unknown name adds no entry.
    if (run == counters_.end()) return 0;
    auto c = run->second.find(counter);
    return c == run->second.end() ? 0 : c->second;
}

void Measured::add(const benchmark::BenchmarkReporter::Run& run) {
    if (run.error_occurred) return;
    // With repetitions the median stands for the benchmark; the other aggregates are left out.
    bool median = run.run_type == benchmark::BenchmarkReporter::Run::RT_Aggregate;
    if (median && run.aggregate_name != "median") return;
    // This name carries no aggregate suffix, so repetitions and their median share a key: 10, 30
    // and 20 overwrite one another, then the median 20 replaces them.
    std::string name = run.run_name.str();
    if (!median && medians_.count(name)) return;
    if (median) medians_.insert(name);
    auto& counters = counters_[name];
    for (const auto& [counterName, counter] : run.counters) counters[counterName] = counter.value;
}

int runAndReport(int argc, char** argv, const std::function<void(const Measured&)>& printRatios) {
    benchmark::Initialize(&argc, argv);
    Reporter reporter(printRatios);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace quen::bench
