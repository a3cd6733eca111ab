// The console report of the benchmark programs, and the ratios they state.
//
// A time taken once is noise on a loaded machine, so every run is repeated (five times unless
// the command line says otherwise, the repetitions of all runs interleaved at random, so that a
// measure and its limit see the machine in the same states) and the reporter keeps the time of
// every repetition. A run's time is the median of its repetitions; the console shows the median
// line of each run with its spread (the lowest to the highest repetition). A ratio is the
// measure's median against its limit's median, both runs of the same program, printed at the end
// with both spreads and its goal.
//
// A run's time is processor time per iteration, unless the benchmark uses real or manual time
// (UseRealTime, UseManualTime): a run that waits for the disk says so, and one that starts a
// program measures what the program cost (process.h).
#pragma once
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace benchratio {

// benchmark::Initialize with the repetitions, their interleaving and a shorter time per
// repetition (five of 0.1 s take what one run of Google Benchmark's 0.5 s took), each unless
// the command line sets it. argc and argv are left as benchmark::Initialize leaves them.
inline void Initialize(int* argc, char** argv) {
  static const char* const defaults[] = {"--benchmark_repetitions=5", "--benchmark_enable_random_interleaving=true",
                                         "--benchmark_min_time=0.1"};
  std::vector<char*> args{argv[0]};
  for (const char* d : defaults) {
    const std::string_view flag(d, std::string_view(d).find('='));
    bool given = false;
    for (int i = 1; i < *argc; ++i) given = given || std::string_view(argv[i]).substr(0, flag.size()) == flag;
    if (!given) args.push_back(const_cast<char*>(d));
  }
  args.insert(args.end(), argv + 1, argv + *argc);
  int n = int(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&n, args.data());
  // The defaults were all taken; what is left are the caller's own arguments.
  std::copy(args.begin(), args.begin() + n, argv);
  argv[n] = nullptr;
  *argc = n;
}

// The values of one quantity over the repetitions of a run.
struct Spread {
  std::vector<double> values;
  double median() const {
    if (values.empty()) return -1;
    std::vector<double> v = values;
    std::sort(v.begin(), v.end());
    const std::size_t h = v.size() / 2;
    return v.size() % 2 ? v[h] : (v[h - 1] + v[h]) / 2;
  }
  double min() const { return values.empty() ? -1 : *std::min_element(values.begin(), values.end()); }
  double max() const { return values.empty() ? -1 : *std::max_element(values.begin(), values.end()); }
};

// A ratio a program states: the median of `measure` against the sum of the medians of `limits`
// (runs named as on the console, or by function and arguments alone: "BM_Redraw/1"), with its
// goal (the ratio is at most the goal; 0: reported without one). With `counter` the runs'
// medians of that counter are compared instead of their times. With `atLeast` the goal is a
// floor: a speed-up the measure must reach over its limits.
struct Ratio {
  std::string label;
  std::string measure;
  std::vector<std::string> limits;
  double goal = 0;
  std::string counter = {};
  bool atLeast = false;
};

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(std::vector<Ratio> ratios = {})
      : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_Color : OO_None), ratios_(std::move(ratios)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    // The repetitions and their aggregates come in separate calls: of a repeated run only the
    // median is shown.
    std::vector<Run> shown;
    for (const Run& r : runs) {
      if (r.run_type == Run::RT_Iteration && !r.error_occurred) {
        std::vector<std::string> keys{r.benchmark_name()};
        if (shortName(r) != keys[0]) keys.push_back(shortName(r));
        for (const std::string& key : keys) {
          times_[key].values.push_back(seconds(r));
          for (const auto& [name, c] : r.counters) counters_[key][name].values.push_back(c.value);
        }
      }
      if (r.error_occurred || r.repetitions <= 1 || r.aggregate_name == "median")
        shown.push_back(r);
    }
    if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    if (ratios_.empty()) return;
    GetOutputStream() << "Ratios (medians of the repetitions; in brackets the lowest and the highest):\n";
    for (const Ratio& q : ratios_) print(q);
  }

  // The median time per iteration of the run of that name, in seconds; -1 when it did not run.
  double time(const std::string& name) const {
    const auto it = times_.find(name);
    return it == times_.end() ? -1.0 : it->second.median();
  }

  // Prints one ratio line; returns the ratio, -1 when a run of it is missing.
  double print(const Ratio& q) const {
    const Spread m = of(q.measure, q.counter);
    double lmed = 0, lmin = 0, lmax = 0;
    bool whole = !m.values.empty();
    for (const std::string& l : q.limits) {
      const Spread s = of(l, q.counter);
      whole = whole && !s.values.empty();
      lmed += s.median();
      lmin += s.min();
      lmax += s.max();
    }
    std::ostream& out = GetOutputStream();
    if (!whole || lmed <= 0) {
      out << "  " << q.label << ": not measured\n";
      return -1;
    }
    const double ratio = m.median() / lmed;
    char r[32];
    std::snprintf(r, sizeof r, "%.2f", ratio);
    out << "  " << q.label << ": " << r;
    if (q.goal > 0) {
      const bool missed = q.atLeast ? ratio < q.goal : ratio > q.goal;
      out << " (goal at " << (q.atLeast ? "least " : "most ") << number(q.goal) << ")" << (missed ? " MISSED" : "");
    }
    out << "; " << value(m.median(), q.counter) << " [" << value(m.min(), q.counter) << " to "
        << value(m.max(), q.counter) << "] against " << value(lmed, q.counter) << " [" << value(lmin, q.counter)
        << " to " << value(lmax, q.counter) << "]\n";
    return ratio;
  }

 protected:
  // The median line of a run, followed by its spread.
  void PrintRunData(const Run& r) override {
    ConsoleReporter::PrintRunData(r);
    if (r.run_type != Run::RT_Aggregate) return;
    const auto it = times_.find(r.run_name.str());
    if (it == times_.end()) return;
    GetOutputStream() << "  " << it->second.values.size() << " repetitions, "
                      << (r.run_name.time_type.empty() ? "processor" : r.run_name.time_type == "real_time" ? "real" : "measured") << " time " << value(it->second.min(), "")
                      << " to " << value(it->second.max(), "") << "\n";
  }

 private:
  static double seconds(const Run& r) {
    const double t = r.run_name.time_type.empty() ? r.GetAdjustedCPUTime() : r.GetAdjustedRealTime();
    return t / benchmark::GetTimeUnitMultiplier(r.time_unit);
  }
  static std::string shortName(const Run& r) {
    return r.run_name.args.empty() ? r.run_name.function_name : r.run_name.function_name + "/" + r.run_name.args;
  }
  Spread of(const std::string& name, const std::string& counter) const {
    if (counter.empty()) {
      const auto it = times_.find(name);
      return it == times_.end() ? Spread{} : it->second;
    }
    const auto it = counters_.find(name);
    if (it == counters_.end()) return {};
    const auto c = it->second.find(counter);
    return c == it->second.end() ? Spread{} : c->second;
  }
  static std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, v >= 100 ? "%.0f" : "%.3g", v);
    return buf;
  }
  // A time in seconds in the unit that suits it, or a counter's value with the counter's name.
  static std::string value(double v, const std::string& counter) {
    if (!counter.empty()) return number(v) + " " + counter;
    static const std::pair<double, const char*> units[] = {{1, "s"}, {1e-3, "ms"}, {1e-6, "us"}, {1e-9, "ns"}};
    for (const auto& [scale, unit] : units)
      if (v >= scale || scale == 1e-9) return number(v / scale) + " " + unit;
    return number(v);
  }

  std::vector<Ratio> ratios_;
  std::map<std::string, Spread> times_;
  std::map<std::string, std::map<std::string, Spread>> counters_;
};

// A benchmark program's main: runs the benchmarks named on the command line with the
// repetitions above and prints the ratios at the end. Returns the exit status.
inline int run(int argc, char** argv, std::vector<Ratio> ratios) {
  Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter(std::move(ratios));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace benchratio
