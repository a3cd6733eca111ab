// A reserve setup of the current folder for the reserve tests: the design file "JQGRDRPn.DAT"
// written line by line from its fields, and the model, topography and indicator files it names,
// each from a function of the block (or sub-cell).
#pragma once
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "common/projectctl.h"
#include "editor/answerset.h"
#include "pitdesign/reservefiles.h"
#include "pitdesign/topogrid.h"
#include "runtime/codec.h"
#include "tests/common/datatest.h"
#include "tests/pitdesign/pitfixture.h"

namespace pittest {

struct ReserveFiles {
  struct Grade {
    std::string file, label;
    int decimals;
  };
  struct Rock {
    float code, density;
    std::vector<int> categories;  // one per cutoff
  };
  struct Category {
    std::string name;
    int ore;
  };

  int setup = 1;
  std::string title = "Test reserve setup";
  int ncol = 3, nrow = 3, nbench = 4, subcols = 2, subrows = 2;
  std::string zline = "1100.0 1160.0 15.0";  // minimum, maximum elevation, bench height
  std::string corners = "0 0 0 30 30 0";     // X1 Y1 X2 Y2 X3 Y3
  std::string tonDivisor = "1";
  std::string ngrade;  // empty: the number of grades below
  std::string topo = "TOPO.DAT", rock = "ROCK.DAT";
  std::vector<Grade> grades{{"G1.DAT", "Cu", 2}, {"G2.DAT", "Au", 3}};
  std::vector<Category> categories{{"Low grade", 1}, {"High grade", 1}};
  std::vector<std::string> cutoffs{"0.5", "1.0"};
  std::vector<Rock> rocks{{1, 2.0f, {1, 2}}, {7, 3.0f, {1, 2}}};
  std::string nrock, ncategory, ncutoff;  // empty: the sizes of the tables above
  int opd = 1;
  std::string density, percent, fraction;  // a model's name switches it on
  std::string surface = "Survey 2024";
  int cutLines = 0;  // lines dropped from the end

  std::string text() const {
    char buf[200];
    std::vector<std::string> l;
    l.push_back(title);
    std::snprintf(buf, sizeof buf, "%5d%5d%5d%5d%5d", ncol, nrow, nbench, subcols, subrows);
    l.push_back(buf);
    l.push_back(zline);
    l.push_back(corners);
    l.push_back(tonDivisor);
    l.push_back(ngrade.empty() ? std::to_string(grades.size()) : ngrade);
    l.push_back(topo);
    l.push_back(rock);
    for (const Grade& g : grades) {
      l.push_back(g.file);
      l.push_back(" " + g.label);
      l.push_back(std::to_string(g.decimals));
    }
    l.push_back(nrock.empty() ? std::to_string(rocks.size()) : nrock);
    l.push_back(ncategory.empty() ? std::to_string(categories.size()) : ncategory);
    l.push_back(ncutoff.empty() ? std::to_string(cutoffs.size()) : ncutoff);
    for (const Category& c : categories) {
      std::snprintf(buf, sizeof buf, " %-16.16s%1d", c.name.c_str(), c.ore);
      l.push_back(buf);
    }
    for (const std::string& c : cutoffs) l.push_back(c);
    for (const Rock& r : rocks) {
      std::snprintf(buf, sizeof buf, "%g, %g", r.code, r.density);
      std::string s = buf;
      for (int c : r.categories) s += " " + std::to_string(c);
      l.push_back(s);
    }
    l.push_back(std::to_string(opd));
    for (const std::string* m : {&density, &percent, &fraction}) {
      l.push_back(m->empty() ? "0" : "1");
      if (!m->empty()) l.push_back(*m);
    }
    l.push_back(surface);
    std::string out;
    for (std::size_t i = 0; i + std::size_t(cutLines) < l.size(); ++i) out += l[i] + "\r\n";
    return out;
  }
  void writeDesign() const { datatest::writeText("JQGRDRP" + std::to_string(setup) + ".DAT", text()); }

  // A block model of one real per block; benches limits the records written.
  void writeModel(const std::string& name, const std::function<float(int col, int row, int bench)>& value,
                  int benches = -1) const {
    datatest::Bytes b(4 * std::size_t(ncol) * std::size_t(nrow) * std::size_t(benches < 0 ? nbench : benches));
    std::size_t off = 0;
    for (int k = 1; k <= (benches < 0 ? nbench : benches); ++k)
      for (int r = 1; r <= nrow; ++r)
        for (int c = 1; c <= ncol; ++c, off += 4) rt::putR4(b, off, value(c, r, k));
    datatest::writeBytes(name, b);
  }
  // The topography grid: elevation above the base of sub-cell (j, k) of block (col, row).
  void writeTopo(const std::string& name, const std::function<float(int col, int row, int j, int k)>& value,
                 int records = -1) const {
    datatest::Bytes b;
    const int n = records < 0 ? nrow * subrows : records;
    for (int rec = 1; rec <= n; ++rec) {
      const int row = (rec - 1) / subrows + 1, k = (rec - 1) % subrows + 1;
      datatest::Bytes r(4 * std::size_t(ncol) * std::size_t(subcols));
      for (int c = 1; c <= ncol; ++c)
        for (int j = 1; j <= subcols; ++j) rt::putR4(r, 4 * std::size_t((c - 1) * subcols + j - 1), value(c, row, j, k));
      datatest::append(b, r);
    }
    datatest::writeBytes(name, b);
  }
  // An indicator file: a clear bit marks a mined sub-block.
  void writeIndicator(const std::string& name,
                      const std::function<bool(int col, int row, int bench, int j, int k)>& mined) const {
    const int W = (subcols * subrows - 1) / 32 + 1;
    datatest::Bytes b(4 * std::size_t(ncol) * std::size_t(W) * std::size_t(nrow) * std::size_t(nbench), 0);
    std::size_t rec = 0;
    for (int bench = 1; bench <= nbench; ++bench)
      for (int r = 1; r <= nrow; ++r, ++rec)
        for (int c = 1; c <= ncol; ++c)
          for (int j = 1; j <= subcols; ++j)
            for (int k = 1; k <= subrows; ++k) {
              if (mined(c, r, bench, j, k)) continue;
              const int d = (j - 1) * subrows + (k - 1);
              const std::size_t word = rec * std::size_t(ncol * W) + std::size_t((c - 1) * W + d / 32);
              b[4 * word + std::size_t(d % 32) / 8] |= std::uint8_t(1u << (d % 8));
            }
    datatest::writeBytes(name, b);
  }
  // Every file the design names, from uniform values.
  void writeAll(float surfaceHeight = 30, float rockCode = 1) const {
    writeDesign();
    writeTopo(topo, [=](int, int, int, int) { return surfaceHeight; });
    writeModel(rock, [=](int, int, int) { return rockCode; });
    for (const Grade& g : grades) writeModel(g.file, [](int, int, int) { return 0.7f; });
    for (const std::string* m : {&density, &percent, &fraction})
      if (!m->empty()) writeModel(*m, [](int, int, int) { return 1.0f; });
  }
};

// A four-bench metric project at the origin from 1100 with setup 1 chosen; the setup's files are
// closed after each case.
class ReserveTest : public PitTest {
 protected:
  void SetUp() override {
    PitTest::SetUp();
    benchProject(0, 0, 4);
    common::gProjectParams.ProjUnits = "METERS";
    editor::gAnswerSet.CurrentReserveSetup = 1;
    pitdesign::gReserveDesign = pitdesign::ReserveDesign{};
  }
  void TearDown() override {
    pitdesign::CloseReserveModels();
    PitTest::TearDown();
  }
  // Opens the reserve setup chosen: its grid and models; true when it opened.
  static bool openReserveSetup() {
    bool pcf = false, mined = false, grade = true, failed = false, average = false;
    pitdesign::OPNTOPO(pcf, mined, grade, failed, average);
    return !failed;
  }
  // Closes the grid, its work file and the setup's models.
  static void closeReserveSetup() {
    int mode = 0;
    pitdesign::CloseTopo(mode);
    pitdesign::CloseReserveModels();
  }
};

}  // namespace pittest
