#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/pitdesign/pitfixture.h"
#include "tests/testfiles.h"

using namespace pitdesign;
using datatest::Bytes;

namespace {

// A slope template pair as the tools that make them write it.
struct Template {
  int ncol = 4, nrow = 1, nbench = 2;
  double zmin = 1100, zmax = 1120;
  double ox = 0, oy = 0, rx = 0, ry = 10, cx = 40, cy = 0;
  std::vector<int> values;  // nrow * nbench records of ncol values, record order
  int records = -1;         // records written (all when negative)
  int controlLines = 4;     // control records written
};

std::string fixed(const char* fmt, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, v);
  return buf;
}

void writeTemplate(int n, const Template& t) {
  const std::string stem = "EXPSLP0" + std::to_string(n);
  std::vector<std::string> lines;
  lines.push_back("Test template " + std::to_string(n));
  char buf[64];
  std::snprintf(buf, sizeof buf, "%5d%5d%5d", t.ncol, t.nrow, t.nbench);
  lines.push_back(buf);
  lines.push_back(fixed("%12.3f", t.zmin) + fixed("%12.3f", t.zmax) + fixed("%12.2f", 0));
  std::string corners;
  for (double v : {t.ox, t.oy, t.rx, t.ry, t.cx, t.cy}) corners += fixed("%12.2f", v);
  lines.push_back(corners);
  std::string text;
  for (int i = 0; i < t.controlLines && i < 4; ++i) text += lines[i] + "\r\n";
  datatest::writeText(stem + ".PCF", text);

  const int all = t.nrow * t.nbench;
  const int records = t.records < 0 ? all : t.records;
  Bytes data(std::size_t(2 * t.ncol * records));
  for (int i = 0; i < t.ncol * records; ++i)
    rt::putI2(data, std::size_t(2 * i),
              t.values.empty() ? 1000 : t.values[std::size_t(i) % t.values.size()]);
  datatest::writeBytes(stem + ".DAT", data);
}

class SlopeRunTest : public pittest::PitTest {
 protected:
  void SetUp() override {
    PitTest::SetUp();
    auto& p = common::gProjectParams;
    p.ProjZ0 = 1100;
    p.ProjNZ = 2;
    p.ProjDZ = 10;
  }
  // Run of template n at a point for a bench built at elevation z with the given interval.
  float templateRun(int n, float x, float y, float z, float interval) {
    gExpandRequest.ReqSlope = float(-n);
    gExpandRequest.BenchElevation = z;
    gExpandRequest.ReqInterval = interval;
    return SlopeRun(x, y, 0, 0);
  }
};

// ---------------------------------------------------------------------------------------------
// Fixed angle and horizontal offset

TEST_F(SlopeRunTest, FixedAngleOffsetAndOtherSelectors) {
  struct Case {
    const char* what;
    float slope, interval;
    int doOffset;
    float offset, run;
  } cases[] = {
      {"45 degrees, up", 45, 10, 0, 0, 10},
      {"45 degrees, down", 45, -10, 0, 0, -10},
      {"30 degrees", 30, 10, 0, 0, 17.320508f},
      {"offset, up", 45, 15, 1, 7.5f, 7.5f},
      {"offset, down: the same run", 45, -15, 1, 7.5f, 7.5f},
      {"a dump surface that is not open reads nothing", -6, 10, 0, 0, 1},
      {"below the dump surface", -7, 10, 0, 0, 0},
      {"between templates and the dump surface", -5.5f, 10, 0, 0, 0},
      {"zero", 0, 10, 0, 0, 0},
      {"a template that is not open reads nothing", -2, 10, 0, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    gExpandRequest.ReqSlope = c.slope;
    gExpandRequest.ReqInterval = c.interval;
    EXPECT_NEAR(SlopeRun(3, 4, c.doOffset, c.offset), c.run, 1e-4);
  }
}

// ---------------------------------------------------------------------------------------------
// Bench choice

TEST_F(SlopeRunTest, BenchBetweenSourceAndNewContour) {
  auto& p = common::gProjectParams;
  p.ProjZ0 = 900;
  p.ProjNZ = 20;
  p.ProjDZ = 10;
  struct Case {
    const char* what;
    float benchElevation, interval;
    int nz, bench;
  } cases[] = {
      {"up from 1000: the source's bench, base 1000", 1010, 10, 20, 11},
      {"down from 1000: the new contour's bench, base 990", 990, -10, 20, 10},
      {"offset keeps the elevation: its own bench", 1000, 0, 20, 11},
      {"below the project", 850, 10, 20, 1},
      {"above the project: the top bench", 2000, 10, 20, 20},
      {"no benches", 1010, 10, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    p.ProjNZ = c.nz;
    gExpandRequest.BenchElevation = c.benchElevation;
    gExpandRequest.ReqInterval = c.interval;
    EXPECT_EQ(SlopeBench(), c.bench);
  }
}

// ---------------------------------------------------------------------------------------------
// Templates

TEST_F(SlopeRunTest, UniformTemplateGivesTheIntervalEverywhere) {
  Template t;
  t.ncol = 10;
  t.nrow = 10;
  t.ry = 300;
  t.cx = 300;
  writeTemplate(1, t);
  ASSERT_EQ(OpenSlopeTemplate(1), 0);
  EXPECT_TRUE(boxes().empty());
  for (auto [x, y] : {std::pair{150.0f, 150.0f}, {1.0f, 299.0f}, {-40.0f, 20.0f}, {900.0f, 900.0f}}) {
    EXPECT_NEAR(templateRun(1, x, y, 1110, 10), 10.0f, 1e-4) << x << "," << y;
    EXPECT_NEAR(templateRun(1, x, y, 1100, -10), -10.0f, 1e-4) << x << "," << y;
  }
}

// Four cells of 10 x 10 in one row, 500 500 1500 1500 on bench 1 and 2000 on bench 2.
// The stencil is the cell and its left and right neighbours, each weighing its distance
// from the point (the nearest weighs least); the column is trunc(s / 10), at least 1.
TEST_F(SlopeRunTest, TwoZoneTemplateWorkedByHand) {
  Template t;
  t.values = {500, 500, 1500, 1500, 2000, 2000, 2000, 2000};
  writeTemplate(2, t);
  ASSERT_EQ(OpenSlopeTemplate(2), 0);
  struct Case {
    const char* what;
    float x, z, interval, run;
  } cases[] = {
      // cells 1 and 2, weights 0 and 10: 500
      {"column 1", 5, 1110, 10, 5},
      // column 2 reads column 1 too: weights 10 and 0: 500
      {"column 2", 15, 1110, 10, 5},
      // column 2: cells 2, 1, 3 at 5, 15, 5: (2500 + 7500 + 7500) / 25 = 700
      {"border of the zones", 20, 1110, 10, 7},
      // column 2 again: cells 2, 1, 3 at 10, 20, 0: 15000 / 30 = 500
      {"column 3", 25, 1110, 10, 5},
      // column 3: cells 3, 2, 4 at 10, 20, 0: (15000 + 10000) / 30
      {"column 4", 35, 1110, 10, 8.333333f},
      // east of the grid: column 4, cells 4 and 3: 1500
      {"east of the grid", 100, 1110, 10, 15},
      {"west of the grid", -50, 1110, 10, 5},
      {"bench 2 going up", 20, 1120, 10, 20},
      {"bench 2 going down", 20, 1110, -10, -20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(templateRun(2, c.x, 5, c.z, c.interval), c.run, 1e-4);
  }
}

// Two rows of bench 1: 500 500 and 1000 1000 (cells 10 x 10); the row below and the row above
// come from their own records.
TEST_F(SlopeRunTest, RowsAboveAndBelowAreReadFromTheirRecords) {
  Template t;
  t.ncol = 2;
  t.nrow = 2;
  t.ry = 20;
  t.cx = 20;
  t.values = {500, 500, 1000, 1000, 3000, 3000, 3000, 3000};
  writeTemplate(3, t);
  ASSERT_EQ(OpenSlopeTemplate(3), 0);
  // Row 1: cells (1,1) at 0, (2,1) at 10, (1,2) at 10: (5000 + 10000) / 20 = 750.
  EXPECT_NEAR(templateRun(3, 5, 5, 1110, 10), 7.5f, 1e-4);
  // Row 2 (t = 25): (1,2) at 10, (2,2) at sqrt 200, (1,1) at 20:
  // (10000 + 14142.14 + 10000) / 44.14214 = 773.4633.
  EXPECT_NEAR(templateRun(3, 5, 25, 1110, 10), 7.734633f, 1e-4);
}

TEST_F(SlopeRunTest, OneCellWithThePointOnItsCentreGivesItsValue) {
  Template t;
  t.ncol = 1;
  t.values = {800};
  t.cx = 10;
  writeTemplate(4, t);
  ASSERT_EQ(OpenSlopeTemplate(4), 0);
  EXPECT_NEAR(templateRun(4, 5, 5, 1110, 10), 8.0f, 1e-5);
}

// A column axis pointing west: columns count westwards from the origin. With the row axis to
// its left (south), the point (5, 5) lies 35 along the column axis: column 3, cells 3, 2, 4
// at 10, 20, 0: (15000 + 10000) / 30.
TEST_F(SlopeRunTest, ColumnAxisPointingWest) {
  Template t;
  t.ox = 40, t.oy = 10, t.cx = 0, t.cy = 10, t.rx = 40, t.ry = 0;
  t.values = {500, 500, 1500, 1500};
  writeTemplate(5, t);
  ASSERT_EQ(OpenSlopeTemplate(5), 0);
  EXPECT_NEAR(gSlopeTemplateGrid.CosPhi, -1.0f, 1e-6);
  EXPECT_NEAR(templateRun(5, 5, 5, 1110, 10), 8.333333f, 1e-4);
}

TEST_F(SlopeRunTest, ProjectFarFromItsOriginAndNotOnWholeUnits) {
  auto& p = common::gProjectParams;
  p.ProjX0 = 4567890.5;
  p.ProjY0 = 7654321.25;
  p.ProjZ0 = 1100.1;
  Template t;
  t.zmin = 1100.1;
  t.zmax = 1120.1;
  t.ox = 4567900.37, t.oy = 7654331.37;
  t.rx = 4567900.37, t.ry = 7654341.37;
  t.cx = 4567940.37, t.cy = 7654331.37;
  writeTemplate(1, t);
  ASSERT_EQ(OpenSlopeTemplate(1), 0);
  EXPECT_TRUE(boxes().empty());
  EXPECT_NEAR(gSlopeTemplateGrid.OriginX, 9.87f, 1e-4);
  EXPECT_NEAR(gSlopeTemplateGrid.OriginY, 10.12f, 1e-4);
  EXPECT_NEAR(gSlopeTemplateGrid.LenX, 40.0f, 1e-4);
  EXPECT_TRUE(rt::unitOpen(gExpandRequest.SlopeUnit));
  EXPECT_GE(gExpandRequest.SlopeUnit, 20);
  CloseSlopeTemplate();
  EXPECT_FALSE(gSlopeTemplateGrid.Open);
}

TEST_F(SlopeRunTest, TemplatesThatCannotBeUsedAreRefused) {
  const std::string general = std::string("box TILK: EXPAND Error | ") + kSlopeFileFailed;
  struct Case {
    const char* what;
    void (*change)(Template&);
    const char* specific;  // box before the general one, or null
    bool noControl = false, noData = false;
    const char* file = nullptr;  // replaced by a FIFO (by "") or a link to the device `by`
    const char* by = nullptr;
  } cases[] = {
      {"no control file", [](Template&) {}, nullptr, true},
      {"no data file", [](Template&) {}, nullptr, false, true},
      {"control file ends early", [](Template& t) { t.controlLines = 3; }, nullptr},
      {"no columns", [](Template& t) { t.ncol = 0; }, nullptr},
      {"no rows", [](Template& t) { t.nrow = 0; }, nullptr},
      {"no benches", [](Template& t) { t.nbench = 0; }, nullptr},
      {"zero-length column axis", [](Template& t) { t.cx = 0; }, nullptr},
      {"zero-length row axis", [](Template& t) { t.ry = 0; }, nullptr},
      {"data file shorter than its rows and benches", [](Template& t) { t.records = 1; },
       nullptr},
      {"lowest elevation", [](Template& t) { t.zmin = 1090; },
       "Minimum Template Elevation Does not match"},
      {"highest elevation off by 0.001", [](Template& t) { t.zmax = 1120.001; },
       "Maximum Template Elevation Does not match"},
      {"bench count", [](Template& t) { t.nbench = 3; }, "Template Bench Height Does not match"},
      // No file in place of the template's: named with what stands there, not waited on or
      // read without end.
      {"control file a FIFO", [](Template&) {},
       "ERROR: The slope template file EXPSLP01.PCF cannot be opened (a FIFO, not a file).", false, false,
       "EXPSLP01.PCF", ""},
      {"control file /dev/zero", [](Template&) {},
       "ERROR: The slope template file EXPSLP01.PCF cannot be opened (the device /dev/zero, not a file).", false,
       false, "EXPSLP01.PCF", "/dev/zero"},
      {"data file a FIFO", [](Template&) {},
       "ERROR: The slope template file EXPSLP01.DAT cannot be opened (a FIFO, not a file).", false, false,
       "EXPSLP01.DAT", ""},
      {"data file /dev/null", [](Template&) {},
       "ERROR: The slope template file EXPSLP01.DAT cannot be opened (the device /dev/null, not a file).", false,
       false, "EXPSLP01.DAT", "/dev/null"},
      {"data file /dev/full", [](Template&) {},
       "ERROR: The slope template file EXPSLP01.DAT cannot be opened (the device /dev/full, not a file).", false,
       false, "EXPSLP01.DAT", "/dev/full"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kit::record::takeLog();
    Template t;
    c.change(t);
    for (const char* f : {"EXPSLP01.PCF", "EXPSLP01.DAT"}) std::filesystem::remove(f);  // a row's FIFO or link
    writeTemplate(1, t);
    if (c.noControl) std::filesystem::remove("EXPSLP01.PCF");
    if (c.noData) std::filesystem::remove("EXPSLP01.DAT");
    if (c.file) ASSERT_TRUE(vt_test::placeNoFile(c.file, c.by));
    EXPECT_EQ(OpenSlopeTemplate(1), 1);
    std::vector<std::string> want;
    if (c.specific) want.push_back(std::string("box TILK: EXPAND Error | ") + c.specific);
    want.push_back(general);
    std::vector<std::string> got = boxes();
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].rfind(want[i], 0), 0u) << got[i];
    int beeps = 0;
    for (const auto& l : kit::record::log()) beeps += l == "beep";
    EXPECT_EQ(beeps, int(want.size()));
    EXPECT_FALSE(gSlopeTemplateGrid.Open);
    EXPECT_EQ(gExpandRequest.SlopeUnit, 0);
    for (int u = 20; u < 100; ++u) EXPECT_FALSE(rt::unitOpen(u)) << "unit " << u;
    // No run is read from the refused template.
    EXPECT_EQ(templateRun(1, 5, 5, 1110, 10), 1.0f);
  }
}

}  // namespace
