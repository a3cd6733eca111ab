// Line forms of the DXF writer, the project-to-world turn and the section geometry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <functional>
#include <vector>

#include "dxfcheck.h"
#include "dxfconvert/answers.h"
#include "dxfconvert/dxfout.h"
#include "dxfconvert/interp.h"
#include "common/projectinfo.h"
#include "common/projtoworld.h"
#include "dxfconvert/state.h"
#include "dxfconvert/ui.h"
#include "kit/record.h"

using namespace dxfconvert;

namespace {

std::string written(const std::function<void(DxfFile&)>& w) {
  DxfFile f;
  f.openMemory();
  w(f);
  return f.text();
}

// What the writes leave in a file on the disk (the current folder's OUT.DXF).
std::string writtenToDisk(const std::function<void(DxfFile&)>& w) {
  DxfFile f;
  if (!f.create("OUT.DXF")) return "not created";
  w(f);
  if (!f.close()) return "not closed";
  return dxftest::readFile("OUT.DXF");
}

}  // namespace

TEST(LineForms, RealsDirectionsCodesAndCounts) {
  struct Case {
    double v;
    const char* real;       // 15 columns, 5 decimals
    const char* direction;  // 15 columns, 10 decimals
  } cases[] = {
      {0.0, "        0.00000", "   0.0000000000"},
      {-0.0, "        0.00000", "   0.0000000000"},
      {0.5, "        0.50000", "   0.5000000000"},
      {-0.5, "       -0.50000", "  -0.5000000000"},
      {-1234.5, "    -1234.50000", "-1234.5000000000"},
      {-0.000004, "        0.00000", "  -0.0000040000"},
      {0.123456789, "        0.12346", "   0.1234567890"},
      {99999999.999994, " 99999999.99999", nullptr},
      {-99999999.999994, "-99999999.99999", nullptr},
      {1.0 / 3.0, "        0.33333", "   0.3333333333"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(written([&](DxfFile& f) { f.real(c.v); }), std::string(c.real) + "\r\n") << c.v;
    EXPECT_EQ(written([&](DxfFile& f) { f.groupReal(10, c.v); }), std::string(" 10\r\n") + c.real + "\r\n") << c.v;
    if (c.direction && std::strlen(c.direction) <= 15) {
      EXPECT_EQ(written([&](DxfFile& f) { f.direction(c.v); }), std::string(c.direction) + "\r\n") << c.v;
    }
  }
  EXPECT_EQ(written([](DxfFile& f) { f.code(0); f.code(8); f.code(210); f.code(1001); }), "  0\r\n  8\r\n210\r\n1001\r\n");
  EXPECT_EQ(written([](DxfFile& f) { f.colour(7); f.colour(112); f.count(64); f.shortInt(32); }),
            "    7\r\n  112\r\n    64\r\n32\r\n");
}

// The quick integer path of the real forms against the exact decimal value of the double, rounded
// as printf rounds it, over values of every magnitude that fits, including near-halves.
TEST(LineForms, RealsMatchTheExactRoundingAtEveryMagnitude) {
  auto expected = [](double v, int decimals) {
    char b[64];
    std::snprintf(b, sizeof b, "%15.*f", decimals, v);
    std::string s = b;
    // A value that rounds to zero is written without its sign.
    std::size_t minus = s.find('-');
    if (minus != std::string::npos && s.find_first_not_of("-0. ") == std::string::npos) s[minus] = ' ';
    return s + "\r\n";
  };
  std::mt19937_64 rng(20240611);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::vector<double> values = {0.000005, -0.000005, 0.000015, 2.5e-6, 1.000005, 12345.678905, 0.125, -0.375,
                                99999.999995, 0.1, 0.7, 1e-300, 5e-324};
  for (int e = -7; e <= 8; ++e) {
    for (int k = 0; k < 4000; ++k) values.push_back(unit(rng) * std::pow(10.0, e));
    // Halves of the last place and their neighbours.
    for (int k = 0; k < 200; ++k) {
      double half = (std::floor(std::fabs(unit(rng)) * 1e5) + 0.5) / 1e5 * std::pow(10.0, e > 3 ? 3 : e);
      values.push_back(half);
      values.push_back(std::nextafter(half, 0.0));
      values.push_back(-std::nextafter(half, 1e300));
    }
  }
  int shown = 0;
  for (double v : values) {
    const std::string want = expected(v, 5);
    if (want.size() != 17) continue;  // wider than its field
    std::string got;
    try {
      got = written([&](DxfFile& f) { f.real(v); });
    } catch (const RunEnd&) {
      got = "refused as too wide";
    }
    if (got != want && shown++ < 10) ADD_FAILURE() << std::hexfloat << v << std::defaultfloat << " " << got << " != " << want;
    const std::string wantDir = expected(v, 10);
    if (wantDir.size() == 17) {
      std::string gotDir;
      try {
        gotDir = written([&](DxfFile& f) { f.direction(v); });
      } catch (const RunEnd&) {
        gotDir = "refused as too wide";
      }
      if (gotDir != wantDir && shown++ < 10) ADD_FAILURE() << std::hexfloat << v << " " << gotDir << " != " << wantDir;
    }
  }
  // The groups of a point, whose fields are made together in SIMD lanes, in each kind of lanes the
  // processor has: each value beside others of other magnitudes.
  const char* const lanesNames[] = {"SSE2", "AVX2", "AVX-512"};
  for (const FieldLanes lanes : {FieldLanes::Sse2, FieldLanes::Avx2, FieldLanes::Avx512}) {
    if (!FieldLanesAtHand(lanes)) continue;
    UseFieldLanes(lanes);
    for (std::size_t k = 0; k < values.size(); ++k) {
      const double p[3] = {values[k], values[(k * 7 + 1) % values.size()], values[(k * 13 + 5) % values.size()]};
      std::string want;
      for (int i = 0; i < 3; ++i) want += std::string(" ") + char('1' + i) + "0\r\n" + expected(p[i], 5);
      if (want.size() != 3 * 22) continue;  // one is wider than its field
      const std::string got = written([&](DxfFile& f) { f.groupReals3(10, p[0], p[1], p[2]); });
      if (got != want && shown++ < 10)
        ADD_FAILURE() << lanesNames[int(lanes)] << " " << std::hexfloat << p[0] << " " << p[1] << " " << p[2] << "\n"
                      << got << " != " << want;
    }
  }
  UseFieldLanes(FieldLanes::Avx512);
}

TEST(LineForms, TooWideRealEndsTheRunExceptOnTheNullDevice) {
  kit::record::reset();
  kit::record::setRootHidden(true);
  for (double v : {1e9, -1e8, 1e300, std::nan(""), HUGE_VAL}) {
    EXPECT_THROW(written([&](DxfFile& f) { f.groupReal(10, v); }), RunEnd) << v;
  }
  DxfFile null;
  ASSERT_TRUE(null.openNull());
  null.groupReal(10, 1e12);  // thrown away: nothing to report
  EXPECT_TRUE(null.close());
}

// A run of draws written in batches gives the bytes each vertex written alone gives, in each
// vertex form and plot geometry, with the batch's fields made in each kind of lanes the processor
// has and the lone vertices' in SSE2, over coordinates of every magnitude that fits, both signs,
// values that round to zero, carries through every digit, the widest fields and near-halves of
// the last place, in batches that are not whole and of odd length; in memory and in a file on the
// disk (several pieces of output long), whose batches are made apart and copied.
TEST(VertexForms, ABatchWritesWhatEachVertexWritesAlone) {
  dxftest::enterScratch(dxftest::testName());
  std::mt19937_64 rng(20261217);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::vector<double> xs = {0.0, -0.0, 0.000004, -0.000004, -0.000005, 0.000005, -0.0000051, 2.5e-6, -2.5e-6,
                            99999999.999994, -99999999.999994, -9999999.99999, 51001.25, 123005.8903, 1e-300,
                            0.999995, -0.999995, 9.999995, 99999.999995, -99999.999995, 9999999.999995, 10000000.0,
                            -10000000.0, 12345678.12345, -1234567.12345, 1e-5, -1e-5};
  for (int e = -7; e <= 7; ++e) {
    for (int k = 0; k < 300; ++k) xs.push_back(unit(rng) * std::pow(10.0, e));
    for (int k = 0; k < 50; ++k) {
      const double half = (std::floor(std::fabs(unit(rng)) * 1e5) + 0.5) / 1e5 * std::pow(10.0, std::min(e, 3));
      xs.push_back(half);
      xs.push_back(-std::nextafter(half, 0.0));
    }
  }
  // Survey coordinates as plots hold them.
  for (int k = 0; k < 2000; ++k) xs.push_back(std::round((500000.0 + 400000.0 * unit(rng)) * 1e4) / 1e4);
  std::vector<double> ys(xs.size());
  for (std::size_t k = 0; k < xs.size(); ++k) ys[k] = xs[(k * 7 + 3) % xs.size()];
  const PlotState plotBefore = gPlotState;
  const int force2DBefore = gConverterAnswerSet.Force2D;
  const float rotationBefore = common::gProjectInfo.ROTATION;
  struct Form {
    const char* name;
    int force2D;
    double elevation;
    bool plan, flat;
    float rotation;
  };
  const Form forms[] = {
      {"3-D plan", 0, 1250.0, true, false, 0.0f},      {"3-D plan without an elevation", 0, kElevationNone, true, false, 0.0f},
      {"3-D plan turned", 0, 1250.0, true, false, 12.5f}, {"3-D flat", 0, 1250.0, true, true, 0.0f},
      {"3-D section", 0, kElevationNone, false, false, 0.0f}, {"2-D at an elevation", 1, -12.5, true, false, 0.0f},
      {"2-D", 1, kElevationNone, true, false, 0.0f},
  };
  const char* const lanesNames[] = {"SSE2", "AVX2", "AVX-512"};
  for (const Form& form : forms) {
    gConverterAnswerSet.Force2D = form.force2D;
    gPlotState.FlatPlot = form.flat;
    gPlotState.PlanPlot = form.plan;
    gPlotState.CurrentElevation = form.elevation;
    gPlotState.X1 = 1000.5;
    gPlotState.Y1 = -250.25;
    gPlotState.Z1 = 300.0;
    gPlotState.SectionCos = std::cos(0.7);
    gPlotState.SectionSin = std::sin(0.7);
    common::gProjectInfo.ROTATION = form.rotation;
    // A turn or a section moves a point: those forms take the points whose model point fits.
    const bool moved = !form.plan || form.rotation != 0.0f;
    std::vector<double> px, py;
    for (std::size_t k = 0; k < xs.size(); ++k) {
      if (moved && std::max(std::fabs(xs[k]), std::fabs(ys[k])) > 5e7) continue;
      px.push_back(xs[k]);
      py.push_back(ys[k]);
    }
    // Each vertex alone with its fields made in SSE2, which every processor here has.
    UseFieldLanes(FieldLanes::Sse2);
    const std::string alone = written([&](DxfFile& f) {
      for (std::size_t k = 0; k < px.size(); ++k) WriteVertex(f, px[k], py[k]);
    });
    for (const FieldLanes lanes : {FieldLanes::Sse2, FieldLanes::Avx2, FieldLanes::Avx512}) {
      if (!FieldLanesAtHand(lanes)) continue;
      SCOPED_TRACE(std::string(form.name) + ", " + lanesNames[int(lanes)]);
      UseFieldLanes(lanes);
      for (const std::size_t batch : {std::size_t(37), std::size_t(64), std::size_t(200)}) {
        const std::string batched = written([&](DxfFile& f) {
          VertexWriter vertices(f);
          for (std::size_t k = 0; k < px.size(); k += batch)
            vertices.put(&px[k], &py[k], int(std::min(batch, px.size() - k)));
        });
        EXPECT_EQ(batched.size(), alone.size()) << batch;
        EXPECT_TRUE(batched == alone) << batch;
      }
      const std::string onDisk = writtenToDisk([&](DxfFile& f) {
        VertexWriter vertices(f);
        for (std::size_t k = 0; k < px.size(); k += 37) vertices.put(&px[k], &py[k], int(std::min<std::size_t>(37, px.size() - k)));
      });
      EXPECT_EQ(onDisk.size(), alone.size());
      EXPECT_TRUE(onDisk == alone);
    }
  }
  UseFieldLanes(FieldLanes::Avx512);
  gPlotState = plotBefore;
  gConverterAnswerSet.Force2D = force2DBefore;
  common::gProjectInfo.ROTATION = rotationBefore;
}

TEST(ProjToWorldTurn, ClockwiseAboutTheOrigin) {
  struct Case {
    float rot;
    double x, y, wx, wy;
  } cases[] = {
      {0.0f, 10, 5, 1010, 2005},
      {90.0f, 0, 10, 1010, 2000},
      {90.0f, 10, 0, 1000, 1990},
      {30.0f, 10, 0, 1008.660254, 1995},
      {-45.0f, 0, 10, 1000 - 7.0710678, 2007.0710678},
      {180.0f, -3, 0, 1003, 2000},
  };
  for (const auto& c : cases) {
    double x = c.x, y = c.y, z = 1;
    common::ProjToWorld(1000, 2000, 300, c.rot, x, y, z);
    EXPECT_NEAR(x, c.wx, 1e-5) << c.rot << " " << c.x << " " << c.y;
    EXPECT_NEAR(y, c.wy, 1e-5) << c.rot << " " << c.x << " " << c.y;
    EXPECT_EQ(z, 301);
  }
}

TEST(SectionGeometry, AzimuthOfEachDirection) {
  struct Case {
    double x2, y2, azimuth;
  } cases[] = {{0, 10, 360}, {0, -10, 180}, {10, 0, 90}, {-10, 0, 270}, {10, 10, 45}, {-10, -10, 225}};
  for (const auto& c : cases) {
    gPlotGeometryTable = PlotGeometryTable{};
    gPlotGeometryTable.Z2[1] = 100;
    gPlotGeometryTable.X2[1] = c.x2;
    gPlotGeometryTable.Y2[1] = c.y2;
    SetupPlotGeometry(1);
    EXPECT_NEAR(gPlotState.SectionAzimuth, c.azimuth, 1e-4) << c.x2 << " " << c.y2;
    EXPECT_FALSE(gPlotState.PlanPlot);
  }
  // Coinciding section points map every point to the first one, the plot Y giving Z.
  gPlotGeometryTable = PlotGeometryTable{};
  gPlotGeometryTable.X1[1] = gPlotGeometryTable.X2[1] = 50;
  gPlotGeometryTable.Y1[1] = gPlotGeometryTable.Y2[1] = 60;
  gPlotGeometryTable.Z2[1] = 10;
  SetupPlotGeometry(1);
  double x, y, z;
  PlotToModel(75, 12, kElevationNone, x, y, z);
  EXPECT_EQ(x, 50);
  EXPECT_EQ(y, 60);
  EXPECT_EQ(z, 12);
}
