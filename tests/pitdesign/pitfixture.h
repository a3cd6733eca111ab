// Shared fixture of the pit-design tests: a fresh folder and global blocks (datatest), a clean
// expansion request and slope template, the beep switched on, and the boxes shown so far.
#pragma once
#include <cmath>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/projectctl.h"
#include "common/tracefile.h"
#include "editor/pick.h"
#include "kit/window.h"
#include "pitdesign/expandrequest.h"
#include "pitdesign/sloperun.h"
#include "pitdesign/topogrid.h"
#include "runtime/codec.h"
#include "runtime/text.h"
#include "tests/common/datatest.h"

namespace pittest {

class PitTest : public datatest::DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    pitdesign::gExpandRequest = pitdesign::ExpandRequest{};
    pitdesign::gSlopeTemplateGrid = pitdesign::SlopeTemplateGrid{};
    int mode = 0;
    pitdesign::CloseTopo(mode);
    pitdesign::gGridParams = pitdesign::GridParams{};
    kit::beep("ON");
  }
  void TearDown() override {
    pitdesign::CloseSlopeTemplate();
    int mode = 0;
    pitdesign::CloseTopo(mode);
    DataTest::TearDown();
  }
  // The message boxes of the log, "box TITLE | TEXT | ANSWER".
  static std::vector<std::string> boxes() {
    std::vector<std::string> out;
    for (const auto& l : kit::record::log())
      if (l.rfind("box ", 0) == 0) out.push_back(l);
    return out;
  }
};

using Points = std::vector<std::pair<float, float>>;

// The project origin of the expansion tests: the trace files hold world coordinates.
constexpr double kX0 = 1000, kY0 = 2000;

struct Stored {
  std::string name, type, name2;
  std::vector<std::pair<double, double>> pts;  // map coordinates
};

// Every live trace of the working pair "TILK", decoded from the directory and block files.
inline std::vector<Stored> storedTraces() {
  const datatest::Bytes dir = datatest::fileBytes("TILK.TR1");
  const datatest::Bytes blk = datatest::fileBytes("TILK.TR2");
  std::vector<Stored> out;
  for (std::size_t e = 0; e + 64 <= dir.size(); e += 64) {
    Stored s;
    s.name = std::string(rt::trimRight(rt::getText(dir, e, 16)));
    const std::size_t b = std::size_t(rt::getI4(dir, e + 48) - 1) * 16;
    s.type = std::string(rt::trimRight(rt::getText(blk, b + 32, 16)));
    s.name2 = std::string(rt::trimRight(rt::getText(blk, b + 48, 16)));
    const int npt = rt::getI4(blk, b + 16);
    for (int i = 0; i < npt; ++i) {
      const std::size_t r = b + std::size_t(6 + i) * 16;
      s.pts.emplace_back(rt::getR8(blk, r) - kX0, rt::getR8(blk, r + 8) - kY0);
    }
    out.push_back(s);
  }
  return out;
}

// A project at (x0, y0) of nbench benches of 15 from 1100.
inline void benchProject(double x0, double y0, int nbench) {
  auto& p = common::gProjectParams;
  p.ProjX0 = x0;
  p.ProjY0 = y0;
  p.ProjZ0 = 1100;
  p.ProjNZ = nbench;
  p.ProjDZ = 15;
}

// An expansion on a plan map of that origin, 20 benches of 15 from 1100, written into the
// working pair "TILK" of slot 1.
class ExpandTest : public PitTest {
 protected:
  void SetUp() override {
    PitTest::SetUp();
    benchProject(kX0, kY0, 20);
    ASSERT_EQ(common::OPNFIL("TILK", 1, "TR"), 0);
  }
  // Writes the source as a trace of the map and leaves it in the trace record, as the command
  // does after reading the picked record.
  static void source(std::string_view name, const Points& pts) {
    datatest::setTrace(name, pts);
    ASSERT_EQ(datatest::appendTrace(), 0);
    datatest::setTrace(name, pts);
  }
};

// A waste dump file pair "JQTOPOn.PCF/.DAT" of the current folder: ncol x nrow blocks of
// sub x sub sub-cells, corners P1, P2 (row axis end), P3 (column axis end) in world
// coordinates, design angles a and b, and the surface value of sub-cell (col, row, j, k).
struct DumpPair {
  int pair = 1, ncol = 2, nrow = 2, nbench = 20, sub = 2;
  double corners[6] = {0, 0, 0, 100, 100, 0};
  float a = 45, b = 75;
  std::function<float(int col, int row, int j, int k)> surface = [](int, int, int, int) { return 1100.0f; };
  int rows = -1;  // surface records written, -1: all

  void write() const {
    char line[200];
    std::string pcf = "Test dump pair\r\n";
    std::snprintf(line, sizeof line, "%5d%5d%5d%5d%5d\r\n", ncol, nrow, nbench, sub, sub);
    pcf += line;
    pcf += "        0.0        0.0\r\n";
    std::snprintf(line, sizeof line, "%.3f %.3f %.3f %.3f %.3f %.3f\r\n", corners[0], corners[1], corners[2],
                  corners[3], corners[4], corners[5]);
    pcf += line;
    std::snprintf(line, sizeof line, "%12.1f%12.1f\r\n", a, b);
    pcf += line;
    datatest::writeText("JQTOPO" + std::to_string(pair) + ".PCF", pcf);
    datatest::Bytes dat;
    const int records = rows < 0 ? nrow * sub : rows;
    for (int rec = 1; rec <= records; ++rec) {
      const int row = (rec - 1) / sub + 1, k = (rec - 1) % sub + 1;
      datatest::Bytes r(std::size_t(4 * ncol * sub));
      for (int c = 1; c <= ncol; ++c)
        for (int j = 1; j <= sub; ++j)
          rt::putR4(r, 4 * std::size_t((c - 1) * sub + j - 1), surface(c, row, j, k));
      datatest::append(dat, r);
    }
    datatest::writeBytes("JQTOPO" + std::to_string(pair) + ".DAT", dat);
  }
};

// Makes the records the highlight list of the pass (no current candidate is touched).
inline void pickRecords(std::initializer_list<int> recs) {
  auto& h = editor::gHighlightList;
  h.NHilite = 0;
  for (int r : recs) h.HiliteRec[std::size_t(++h.NHilite)] = r;
}

// Opens the work file of mined-out bits on the grid already open, for benches benchFirst to
// benchLast and rows rowFirst to rowLast (the window OPNTOPO takes from the box limits).
inline void openWorkFile(int benchFirst, int benchLast, int rowFirst, int rowLast, bool& failed) {
  auto& g = pitdesign::gGridParams;
  g.BoxColMin = benchFirst;
  g.BoxColMax = benchLast;
  g.BoxRowMin = rowFirst;
  g.BoxRowMax = rowLast;
  bool pcf = false, mined = true, grade = false, average = false;
  pitdesign::OPNTOPO(pcf, mined, grade, failed, average);
}

// The lines of a text file, line ends (LF or CR LF) taken off.
inline std::vector<std::string> fileLines(const std::string& path) {
  std::vector<std::string> out;
  std::string line;
  for (char c : datatest::fileText(path)) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      out.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  return out;
}

}  // namespace pittest
