// Shared fixture of the pit-design tests: a fresh folder and global blocks (datatest), a clean
// expansion request and slope template, the beep switched on, and the boxes shown so far.
#pragma once
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "kit/window.h"
#include "pitdesign/expandrequest.h"
#include "pitdesign/sloperun.h"
#include "pitdesign/topogrid.h"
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

}  // namespace pittest
