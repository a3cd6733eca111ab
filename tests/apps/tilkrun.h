// Running the built TILK on a fresh copy of the demo project under playback, and reading the
// little-endian fields of the files it writes.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "pngread.h"
#include "runprogram.h"
#include "testfiles.h"

namespace tilkrun {

namespace fs = std::filesystem;
using vt_test::readFile;
using vt_test::writeFile;

constexpr std::size_t kAnsRecl = 14276;
constexpr std::size_t kMapRecl = 180;

inline std::string binDir() {
  const char* b = std::getenv("VT_BIN_DIR");
  return b ? b : ".";
}

// A fresh copy of the demo project in a folder of the test's own (plus a suffix), below the
// test's scratch folder or the folder `below`.
inline fs::path demoFolder(const std::string& suffix = "", fs::path below = {}) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const char* w = std::getenv("VT_TEST_WORK");
  if (below.empty()) below = w ? w : ".";
  fs::path d = below / (std::string(info->test_suite_name()) + "_" + info->name() + suffix);
  fs::remove_all(d);
  fs::create_directories(d);
  EXPECT_EQ(vt_test::runIn(d, binDir() + "/vt-demo", {"."}, {}), 0);
  return d;
}

struct TilkRun {
  int status = -1;
  std::vector<std::string> log;
  std::string audit;  // the session's audit file "TKAUDIT.TMP"
  bool has(const std::string& line) const {
    for (const auto& l : log)
      if (l == line) return true;
    return false;
  }
  bool hasStart(const std::string& prefix) const {
    for (const auto& l : log)
      if (l.rfind(prefix, 0) == 0) return true;
    return false;
  }
  // The first line starting with prefix; empty when none.
  std::string startingWith(const std::string& prefix) const {
    for (const auto& l : log)
      if (l.rfind(prefix, 0) == 0) return l;
    return "";
  }
  // Position of the first line starting with prefix at or after `from`; log.size() when none.
  std::size_t find(const std::string& prefix, std::size_t from = 0) const {
    for (std::size_t i = from; i < log.size(); ++i)
      if (log[i].rfind(prefix, 0) == 0) return i;
    return log.size();
  }
};

// Runs TILK in the folder with the playback script; `env` adds environment entries. A TILK still
// running after timeoutSeconds (when given) is killed: status 128 + SIGKILL.
inline TilkRun tilk(const fs::path& d, const std::string& play, const std::vector<std::string>& args = {},
                    std::vector<std::string> env = {}, int timeoutSeconds = 0) {
  vt_test::writeFile(d / "t.play", play);
  fs::remove(d / "t.log");
  TilkRun r;
  env.insert(env.end(), {"KIT_PLAYBACK=t.play", "KIT_LOG=t.log", "QT_QPA_PLATFORM=offscreen"});
  r.status = vt_test::runIn(d, binDir() + "/tilk", args, env, {}, timeoutSeconds);
  std::istringstream in(vt_test::readFile(d / "t.log"));
  for (std::string l; std::getline(in, l);) r.log.push_back(l);
  std::error_code ec;
  if (fs::is_regular_file(d / "TKAUDIT.TMP", ec)) r.audit = vt_test::readFile(d / "TKAUDIT.TMP");  // no FIFO, no device
  return r;
}

// A playback shot, read as a picture.
inline vt_test::Picture readShot(const fs::path& file) {
  vt_test::Picture p = vt_test::readPng(file);
  EXPECT_TRUE(p.ok()) << file;
  return p;
}

using vt_test::le32;
using vt_test::r8;
inline std::int32_t i4(const std::string& s, std::size_t off) {
  std::int32_t v = 0;
  std::memcpy(&v, s.data() + off, 4);
  return v;
}
inline float r4(const std::string& s, std::size_t off) {
  float v = 0;
  std::memcpy(&v, s.data() + off, 4);
  return v;
}

// Replaces 32-bit fields of record 1 of an answer file (offset, value).
inline void patchAnswers(const fs::path& file, const std::vector<std::pair<std::size_t, std::int32_t>>& fields) {
  std::string rec = vt_test::readFile(file);
  for (const auto& [off, value] : fields) {
    const auto u = static_cast<std::uint32_t>(value);
    for (int k = 0; k < 4; ++k) rec[off + std::size_t(k)] = char((u >> (8 * k)) & 0xFF);
  }
  vt_test::writeFile(file, rec);
}

// The live traces of a pair in directory order: name and world points.
struct Trace {
  std::string name;
  std::vector<std::pair<double, double>> pts;
  bool operator==(const Trace&) const = default;
};
// kind "TR" the map's own pair, "TU" its tie pair.
inline std::vector<Trace> liveTraces(const fs::path& d, const std::string& stem, const std::string& kind = "TR") {
  const std::string dir = readFile(d / (stem + "." + kind + "1")), blk = readFile(d / (stem + "." + kind + "2"));
  std::vector<Trace> out;
  for (std::size_t e = 0; e + 64 <= dir.size(); e += 64) {
    std::string name = dir.substr(e, 16);
    if (name == std::string("\0\0\0O\0\0\0O\0\0\0O\0\0\0O", 16)) continue;
    const std::size_t first = le32(dir, e + 48);
    const std::size_t at = (first - 1) * 16;
    const std::size_t npt = le32(blk, at + 16);
    Trace t{name, {}};
    for (std::size_t i = 0; i < npt; ++i) t.pts.push_back({r8(blk, at + 96 + 16 * i), r8(blk, at + 104 + 16 * i)});
    out.push_back(t);
  }
  return out;
}

inline std::string mapRecord(const fs::path& d, int map) { return readFile(d / "VK6X0000.NMS").substr(std::size_t(map - 1) * kMapRecl, kMapRecl); }
inline std::string ansRecord(const fs::path& d, const std::string& file, int k) {
  return readFile(d / file).substr(std::size_t(k - 1) * kAnsRecl, kAnsRecl);
}

}  // namespace tilkrun
