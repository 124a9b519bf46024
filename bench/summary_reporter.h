// The console reporter of the benchmarks, keeping each benchmark's real time per iteration for
// the summary a benchmark prints after its runs (with manual time, that time is the sum of the
// figures the benchmark reported): the last run's, and every repetition's, in the order run.
// Colours only on a terminal, so that the output of a run into a pipe or a file is plain text.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

class CSummaryReporter : public benchmark::ConsoleReporter {
 public:
  CSummaryReporter()
      : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.iterations > 0 && run.run_type == Run::RT_Iteration && !run.error_occurred) {
        const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
        seconds_[run.run_name.function_name] = seconds;
        repetitions_[run.run_name.function_name].push_back(seconds);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // The seconds per iteration of the benchmark function name, NaN when it did not run.
  double seconds(const std::string& name) const {
    auto found = seconds_.find(name);
    return found == seconds_.end() ? NAN : found->second;
  }
  // The seconds per iteration of every repetition of name, sorted; empty when it did not run.
  std::vector<double> repetitions(const std::string& name) const {
    auto found = repetitions_.find(name);
    if (found == repetitions_.end()) return {};
    std::vector<double> sorted = found->second;
    std::sort(sorted.begin(), sorted.end());
    return sorted;
  }

 private:
  std::map<std::string, double> seconds_;
  std::map<std::string, std::vector<double>> repetitions_;
};
