// The console report of a benchmark program that also keeps the time per iteration of every
// run, so that the program can print its ratios at the end.
#pragma once
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace benchratio {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (!r.error_occurred) times[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  // The time per iteration of the run of that name; -1 when it did not run.
  double time(const std::string& name) const {
    const auto it = times.find(name);
    return it == times.end() ? -1.0 : it->second;
  }
  std::map<std::string, double> times;
};

}  // namespace benchratio
