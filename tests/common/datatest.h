// Shared fixture of the project-data tests: a fresh folder per test, clean global blocks, and
// helpers that build trace file records by hand.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "common/mapcatalog.h"
#include "common/mapcoord.h"
#include "common/projectctl.h"
#include "common/tracefile.h"
#include "common/workcopy.h"
#include "kit/record.h"
#include "runtime/codec.h"
#include "runtime/units.h"

namespace datatest {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

inline Bytes fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
inline std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
inline void writeBytes(const std::string& path, const Bytes& b) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}
inline void writeText(const std::string& path, const std::string& s) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << s;
}
inline void append(Bytes& to, const Bytes& b) { to.insert(to.end(), b.begin(), b.end()); }

// One 64-byte directory entry.
inline Bytes entry(std::string_view name, double xmin, double xmax, double ymin, double ymax,
                   int first, int last, int prevFirst, int prevLast) {
  Bytes r(64);
  rt::putText(r, 0, 16, name);
  rt::putR8(r, 16, xmin);
  rt::putR8(r, 24, xmax);
  rt::putR8(r, 32, ymin);
  rt::putR8(r, 40, ymax);
  rt::putI4(r, 48, first);
  rt::putI4(r, 52, last);
  rt::putI4(r, 56, prevFirst);
  rt::putI4(r, 60, prevLast);
  return r;
}

inline const std::string kEmpty(common::kDeletedName.view());

// The 16-byte records of one block: name, count, four attributes, points as stored.
inline Bytes block(std::string_view name, int npt, const std::vector<std::pair<double, double>>& pts,
                   std::initializer_list<std::string_view> attrs = {}) {
  Bytes out;
  Bytes r(16);
  rt::putText(r, 0, 16, name);
  append(out, r);
  rt::putI4(r, 0, npt);
  rt::putText(r, 4, 12, "");
  append(out, r);
  std::vector<std::string_view> a(attrs);
  for (std::size_t k = 0; k < 4; ++k) {
    rt::putText(r, 0, 16, k < a.size() ? a[k] : std::string_view(kEmpty));
    append(out, r);
  }
  for (auto [x, y] : pts) {
    rt::putR8(r, 0, x);
    rt::putR8(r, 8, y);
    append(out, r);
  }
  return out;
}

inline Bytes slice(const Bytes& b, std::size_t off, std::size_t n) {
  if (off + n > b.size()) return {};
  return Bytes(b.begin() + long(off), b.begin() + long(off + n));
}

inline bool logHas(std::string_view piece) {
  for (const auto& l : kit::record::log())
    if (l.find(piece) != std::string::npos) return true;
  return false;
}

// Sets the current trace to the given map points.
inline void setTrace(std::string_view name, const std::vector<std::pair<float, float>>& pts) {
  auto& t = common::gTraceBuffer;
  t.TraceName = name;
  t.TraceNpt = int(pts.size());
  for (std::size_t i = 0; i < pts.size(); ++i) {
    t.TraceX[i + 1] = pts[i].first;
    t.TraceY[i + 1] = pts[i].second;
  }
}

// Appends the current trace to the write slot.
inline int appendTrace() {
  auto& t = common::gTraceBuffer;
  t.SlotRec[t.WriteSlot] = t.SlotCount[t.WriteSlot] + 1;
  return common::WriteTrace();
}

// Moves into a fresh, empty folder named after the running test (suite and name) below
// VT_TEST_WORK, or below the temporary folder's `fallback` when that is not set; its path.
inline fs::path enterTestFolder(const char* fallback) {
  const char* work = std::getenv("VT_TEST_WORK");
  fs::path base = work && *work ? fs::path(work) : fs::temp_directory_path() / fallback;
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "_" + info->name();
  for (char& c : name)
    if (c == '/') c = '_';
  const fs::path dir = base / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::current_path(dir);
  return dir;
}

// Every unit closed, and the trace buffer, work points, project, map record, map geometry and
// display shift as at the start; file opening does not pause between retries.
inline void clearDataBlocks() {
  rt::closeAllUnits();
  common::gTraceBuffer = common::TraceBuffer{};
  common::gWorkPoints = common::WorkPoints{};
  common::gProjectParams = common::DefaultProjectParams();
  common::gMapRecordBuffer = common::MapRecordBuffer{};
  common::gMapGeometry = common::MapGeometry{};
  common::gDisplayShift = common::DisplayShift{};
  common::gOpenRetryPause = 0;
}

class DataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = enterTestFolder("vt-data-tests");
    clearDataBlocks();
    common::gMapList = common::MapList{};
    common::gDataHooks = common::DataHooks{};
    kit::record::reset();
  }
  void TearDown() override { rt::closeAllUnits(); }

  fs::path dir_;
};

}  // namespace datatest
