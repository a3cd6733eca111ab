// The trace pairs of the benchmarks: the trace file benchmarks' 100,000 traces of 100 points
// (10 million points) written through one slot and the reader's loop over every record of it,
// random walks for the drawing benchmarks, the peak memory of a run, and the run that removes
// the scratch folder after it.
#pragma once
#include <malloc.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "common/tracefile.h"
#include "runtime/units.h"
#include "kit/record.h"
#include "ratioreporter.h"

namespace benchpair {

// Moves into a scratch folder of the benchmark's own, starts the recording kit afresh and opens
// BENCH.TR1/TR2 there as a new plan map on slot 2, with attribute fields kept, for writing.
inline void openScratchMap(const char* folder) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / folder;
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  kit::record::reset();
  auto& t = common::gTraceBuffer;
  t.OpenSlot = 2;
  t.SlotMapType[2] = 1;
  common::OPNFIL("BENCH", 1, "TR");
  t.ReadSlot = t.WriteSlot = 2;
  t.KeepAttrs = 1;
}

constexpr int kTraces = 100000;
constexpr int kPoints = 100;

// Writes the pair STEM.TR1/TR2 of `traces` traces of kPoints points through the slot, which is
// left closed. Trace i runs from (i mod 1000 + 1, i div 1000 - 1) down to the right, so that no
// end meets another's start.
inline void writePair(const char* stem, int slot, int traces = kTraces) {
  auto& t = common::gTraceBuffer;
  t.OpenSlot = slot;
  t.SlotMapType[slot] = 1;
  common::OPNFIL(stem, 1, "TR");
  t.ReadSlot = t.WriteSlot = slot;
  t.TraceNpt = kPoints;
  for (int i = 1; i <= traces; ++i) {
    t.TraceName = "1250";
    for (int k = 1; k <= kPoints; ++k) {
      t.TraceX[k] = float(i % 1000) + k;
      t.TraceY[k] = float(i / 1000) - k;
    }
    t.SlotRec[slot] = t.SlotCount[slot] + 1;
    common::WriteTrace();
  }
  common::CloseSlot(slot);
}

// Appends `traces` CREST traces of bench 1250 through the write slot, each a walk of `points`
// points from a random start inside a square of side `side` (less `margin`), stepping `advance`
// to the right with a jitter of up to `jitter` on both axes. The seed is fixed: every run draws
// the same map.
inline void appendRandomWalks(int traces, int points, float side, float margin, float advance, float jitter) {
  auto& t = common::gTraceBuffer;
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> start(0, side - margin), step(-jitter, jitter);
  const int slot = t.WriteSlot;
  for (int i = 1; i <= traces; ++i) {
    t.TraceName = "1250";
    t.TraceType = "CREST";
    float x = start(rng), y = start(rng);
    t.TraceNpt = points;
    for (int k = 1; k <= points; ++k) {
      x += advance + step(rng);
      y += step(rng);
      t.TraceX[std::size_t(k)] = x;
      t.TraceY[std::size_t(k)] = y;
    }
    t.SlotRec[slot] = t.SlotCount[slot] + 1;
    common::WriteTrace();
  }
}

// Runs the benchmarks named on the command line and prints their ratios (benchratio::run),
// closes every unit and removes the benchmark's scratch folder (its files can be large).
// Returns the exit status.
inline int runThenRemove(int argc, char** argv, const std::filesystem::path& folder,
                         std::vector<benchratio::Ratio> ratios = {}) {
  const int status = benchratio::run(argc, argv, std::move(ratios));
  rt::closeAllUnits();
  std::error_code ec;
  std::filesystem::current_path(std::filesystem::temp_directory_path(), ec);
  std::filesystem::remove_all(folder, ec);
  return status;
}

// The peak resident memory of the process is set back to what it holds now (Linux), so that the
// next reading is the peak of what comes between. Freed heap memory is given back first: the
// runs before (in any order) leave the same start.
inline void resetPeakMemory() {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}

inline double peakMemoryMiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  return -1;
}

// Reads every record's entry and block through the open slot; returns a sum of its points.
inline double readEveryTrace(int slot) {
  auto& t = common::gTraceBuffer;
  t.ReadSlot = slot;
  double sum = 0;
  rt::Text<16> name;
  float a, b, c, d;
  for (int i = 1; i <= t.SlotCount[slot]; ++i) {
    t.SlotRec[slot] = i;
    if (common::ReadTraceHead(a, b, c, d) != 0) break;
    common::ReadTracePoints(name);
    sum += t.TraceX[t.TraceNpt];
  }
  return sum;
}

}  // namespace benchpair
