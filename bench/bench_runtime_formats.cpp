// Free-format reading and column writing over a million numbers, beside strtod and snprintf
// on the same data as their limits. The text and the numbers are made before any timing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "runtime/fmt.h"
#include "runtime/freefmt.h"
#include "ratioreporter.h"

namespace {

// One million values, which the text lays out as 100,000 lines of ten.
constexpr int kCount = 1'000'000;

const std::vector<double>& values() {
  // The values are built once, on first use, with the fixed seed 7, so every run reads and writes
  // the same numbers. Each benchmark asks for them before its timed loop.
  static std::vector<double> v = [] {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> d(-1e5, 1e5);
    std::vector<double> out(kCount);
    for (double& x : out) x = d(rng);
    return out;
  }();
  return v;
}

// Ten values a line, separated by blanks and commas, as plot and view files hold them.
const std::string& text() {
  static std::string t = [] {
    std::string s;
    char buf[64];
    const auto& v = values();
    for (int i = 0; i < kCount; ++i) {
      // Four decimals, so a value prints like -12345.6789.
      std::snprintf(buf, sizeof buf, "%.4f", v[i]);
      s += buf;
      // A newline follows every tenth value, a comma follows odd indices and a blank follows even
      // ones. A line therefore reads "v0 v1,v2 v3,v4 v5,v6 v7,v8 v9".
      s += (i % 10 == 9) ? "\n" : (i % 2 ? "," : " ");
    }
    return s;
  }();
  return t;
}

void BM_ReadFree(benchmark::State& state) {
  const std::string& t = text();
  for (auto _ : state) {
    state.PauseTiming();
    // The copy of the text is made with timing paused.
    rt::StringLines src{t};  // a copy of the text, read up in the iteration
    state.ResumeTiming();
    double row[10];
    double sum = 0;
    for (int i = 0; i < kCount / 10; ++i) {
      // Each call fills one line of ten values, so 100,000 calls use up the text.
      rt::readFree(src, {row[0], row[1], row[2], row[3], row[4], row[5], row[6], row[7], row[8], row[9]});
      // Only the first column is summed; the sum keeps the reads from being optimised away.
      sum += row[0];
    }
    benchmark::DoNotOptimize(sum);
  }
  // kIsIterationInvariantRate multiplies kCount by the iterations and divides by the time, giving
  // numbers per second.
  state.counters["numbers/s"] = benchmark::Counter(double(kCount), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_StrtodReference(benchmark::State& state) {
  const std::string& t = text();
  for (auto _ : state) {
    const char* p = t.c_str();
    char* end = nullptr;
    double sum = 0;
    for (int i = 0; i < kCount; ++i) {
      sum += std::strtod(p, &end);
      // Stepping one character past end skips the single blank, comma or newline that follows
      // every number.
      p = end + 1;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["numbers/s"] = benchmark::Counter(double(kCount), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ColumnWrite(benchmark::State& state) {
  const auto& v = values();
  for (auto _ : state) {
    std::size_t bytes = 0;
    // Two values go into each call, for 500,000 calls in all. The output lengths are summed so the
    // work is kept.
    for (int i = 0; i < kCount; i += 2) bytes += rt::format("(2F15.4)", {v[i], v[i + 1]}).size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["numbers/s"] = benchmark::Counter(double(kCount), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_SnprintfReference(benchmark::State& state) {
  const auto& v = values();
  char buf[64];
  for (auto _ : state) {
    std::size_t bytes = 0;
    // snprintf returns the length of the line it wrote. Each value fits in 15 characters below
    // 1e5, so every line is 30 characters, well under the 64-byte buffer.
    for (int i = 0; i < kCount; i += 2) bytes += std::snprintf(buf, sizeof buf, "%15.4f%15.4f", v[i], v[i + 1]);
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["numbers/s"] = benchmark::Counter(double(kCount), benchmark::Counter::kIsIterationInvariantRate);
}

// No iteration count is set here, so the library chooses how many runs to time.
BENCHMARK(BM_ReadFree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StrtodReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColumnWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SnprintfReference)->Unit(benchmark::kMillisecond);

}  // namespace

// Neither pair is given a goal here.
int main(int argc, char** argv) {
  return benchratio::run(argc, argv,
                         {{"free-format reading against strtod", "BM_ReadFree", {"BM_StrtodReference"}},
                          {"column writing against snprintf", "BM_ColumnWrite", {"BM_SnprintfReference"}}});
}
