// Screen drawing rules of the display list and the cursor read-out.
#include "viewer/screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "kit/graphics.h"
#include "kit/record.h"
#include "runtime/freefmt.h"
#include "runtime/lines.h"
#include "viewer/displaylist.h"
#include "viewer/plots.h"
#include "viewer/projinfo.h"
#include "viewer/interpreter.h"
#include "viewer/readout.h"
#include "viewer/strokefont.h"

namespace {

using namespace viewer;
namespace fs = std::filesystem;

// ---- Read-out -----------------------------------------------------------------------------

// The number after the label: a field of ten characters (leading blanks kept) holding the value.
void ExpectField(const std::string& text, const std::string& label, double value, double tol = 1e-6) {
  ASSERT_EQ(text.rfind(label, 0), 0u) << text;
  std::string field = text.substr(label.size());
  EXPECT_EQ(field.size(), 10u) << '"' << text << '"';
  double v = 0;
  ASSERT_TRUE(rt::parseReal(field.substr(field.find_first_not_of(' ')), v)) << text;
  EXPECT_NEAR(v, value, tol) << text;
}

ReadoutGeometry Plan(double x1, double y1, double z1) {
  ReadoutGeometry g;
  g.PLANPLOT = true;
  g.CORNLL = {x1, y1, z1};
  g.DX = g.DY = 10;
  g.DZ = 15;
  return g;
}

TEST(Readout, PlanPlotWorldAndGrid) {
  ReadoutGeometry g = Plan(5000, 200, 1250);
  g.XORIG = 1000;
  g.YORIG = 100;
  g.ZORIG = 50;
  auto t = ReadoutTexts(g, 250, 30, 2048);
  ExpectField(t[0], "X: ", 5250);
  ExpectField(t[1], "Y: ", 230);
  ExpectField(t[2], "Z: ", 1300);
  EXPECT_EQ(t[3], "Col:  426");  // int(4250 / 10 + 1)
  EXPECT_EQ(t[4], "Row:   14");  // int(130 / 10 + 1)
  EXPECT_EQ(t[5], "Lev:   84");  // int(1250 / 15 + 1)
}

TEST(Readout, GridRangeDependsOnRedrawOrMouseMove) {
  struct Case {
    double gx;
    int maxGrid;
    const char* col;
  } cases[] = {
      {20095, 1999, "Col: ----"},  // column 2010 right after a redraw
      {20095, 2048, "Col: 2010"},  // and after the mouse moved
      {20475, 2048, "Col: 2048"},
      {20485, 2048, "Col: ----"},
      {-990, 2048, "Col:  -98"},   // int(-99 + 1): towards zero
      {-1000.5, 2048, "Col:  -99"},
      {-1010, 2048, "Col: ----"},  // -100
  };
  for (const auto& c : cases) {
    auto t = ReadoutTexts(Plan(0, 0, 0), c.gx, 0, c.maxGrid);
    EXPECT_EQ(t[3], c.col) << c.gx;
  }
}

TEST(Readout, NoBlockSizeShowsDashesInsteadOfDividingByZero) {
  ReadoutGeometry g = Plan(0, 0, 100);
  g.DX = g.DY = g.DZ = 0;
  auto t = ReadoutTexts(g, 25, 25, 2048);
  EXPECT_EQ(t[3], "Col: ----");
  EXPECT_EQ(t[4], "Row: ----");
  EXPECT_EQ(t[5], "Lev: ----");
}

TEST(Readout, RotatedPlanTurnsAboutTheOrigin) {
  ReadoutGeometry g = Plan(10, 0, 0);
  g.ROTATION = 90;
  g.XORIG = 1000;
  g.YORIG = 2000;
  WorldPoint p = CursorWorld(g, 0, 0);
  EXPECT_DOUBLE_EQ(p.XLOC, 10);
  EXPECT_DOUBLE_EQ(p.YLOC, 0);
  EXPECT_NEAR(p.XECHO, 1000, 1e-3);  // (10, 0) turned clockwise by 90 degrees is (0, -10)
  EXPECT_NEAR(p.YECHO, 1990, 1e-3);
}

TEST(Readout, SectionsWithVerticalExaggeration) {
  struct Case {
    float exag, base;
    double gy, z;
  } cases[] = {
      {1.0f, 0, 300, 1300},
      {2.0f, 100, 300, 1200},  // above the base: (300 - 100) / 2 + 100
      {2.0f, 100, 50, 1050},   // below the base: not exaggerated
  };
  for (const auto& c : cases) {
    ReadoutGeometry g;
    g.PLANPLOT = false;
    g.EASTSECT = true;
    g.CORNLL = {500, 0, 900};
    g.dirX = 0;
    g.dirY = 1;
    g.Z0 = 1000;
    g.VERTEXAG = c.exag;
    g.VERTEXAGBASE = c.base;
    WorldPoint p = CursorWorld(g, 100, c.gy);
    EXPECT_DOUBLE_EQ(p.XECHO, 500);
    EXPECT_DOUBLE_EQ(p.YECHO, 100);
    EXPECT_NEAR(p.ZECHO, c.z, 1e-6) << c.exag << " " << c.gy;
    EXPECT_DOUBLE_EQ(p.ZLOC, p.ZECHO);
  }
}

TEST(Readout, GraphPagesScaleByTheGeometryPoint) {
  ReadoutGeometry g;
  g.PLANPLOT = true;
  g.NOELEV = true;
  g.CORNLL = {100, 20, 0};
  g.DX = g.DY = g.DZ = 10;
  WorldPoint p = CursorWorld(g, 6.5, 5.5);
  EXPECT_NEAR(p.XECHO, 100, 1e-9);
  EXPECT_NEAR(p.YECHO, 20, 1e-9);
  EXPECT_EQ(p.ZECHO, 0);
  auto t = ReadoutTexts(g, 6.5, 5.5, 2048);
  EXPECT_EQ(t[3], "Col:    1");
}

// ---- Drawing rules ------------------------------------------------------------------------

class Drawing : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::record::reset();
    kit::setUserUnits(0, 100, 0, 100);
    kit::record::clearDrawing();
  }
  // Drawing calls without the pen lines.
  static std::vector<std::string> figures() {
    std::vector<std::string> out;
    for (const auto& l : kit::record::drawing())
      if (l.rfind("pen ", 0) != 0) out.push_back(l);
    return out;
  }
  static Vector V(float x1, float y1, float x2, float y2, int pen, unsigned char chr = 0,
                  VectorKind kind = VectorKind::Line) {
    Vector v;
    v.X1 = x1, v.Y1 = y1, v.X2 = x2, v.Y2 = y2, v.pen = pen, v.chr = chr, v.kind = kind;
    return v;
  }
  const ViewWindow view{0, 0, 100, 100};
};

TEST_F(Drawing, LinesOutsideTheViewAreSkipped) {
  struct Case {
    const char* what;
    Vector v;
    bool drawn;
  } cases[] = {
      {"wholly left", V(-20, 10, -5, 90, 1), false},
      {"on the left edge", V(0, 10, 0, 90, 1), false},
      {"wholly above", V(10, 120, 90, 101, 1), false},
      {"crossing the view", V(-50, 50, 150, 50, 1), true},
      {"inside", V(10, 10, 20, 20, 1), true},
  };
  for (const auto& c : cases) {
    kit::record::clearDrawing();
    DrawVector(c.v, view, false, true);
    EXPECT_EQ(!figures().empty(), c.drawn) << c.what;
  }
}

TEST_F(Drawing, RectanglesCellsAndHiddenItems) {
  DrawVector(V(10, 10, 20, 30, 0, 0, VectorKind::Rect), view, false, true);
  ASSERT_EQ(figures().size(), 1u);
  EXPECT_EQ(figures()[0].rfind("box ", 0), 0u);  // pen 0 rectangle: filled

  kit::record::clearDrawing();
  DrawVector(V(10, 10, 20, 10, 4, 'A', VectorKind::Char), view, true, true);
  ASSERT_EQ(figures().size(), 1u);  // text off: the cell as a plain line
  EXPECT_EQ(figures()[0].rfind("line ", 0), 0u);

  kit::record::clearDrawing();
  DrawVector(V(10, 10, 20, 30, 4), view, false, false);  // a hidden merged plot
  EXPECT_TRUE(figures().empty());
}

TEST_F(Drawing, TextCellsNearTheViewKeepAMargin) {
  // One stroke from the cell's start to its top right.
  std::string font = "  32   1\n   0   0\n  65   3\n   0   0\n -15  15\n  15 -15\n";
  rt::StringLines src(font);
  LoadCharSetFrom(src, gCharSet);
  Vector cell = V(-8, 50, -3, 50, 1, 'A', VectorKind::Char);  // just left of the view
  DrawVector(cell, view, false, true);
  EXPECT_EQ(figures().size(), 1u);  // drawn: its strokes may reach into the view
  kit::record::clearDrawing();
  DrawVector(cell, view, true, true);
  EXPECT_TRUE(figures().empty());  // as a plain line it lies wholly outside
  kit::record::clearDrawing();
  Vector tab = V(10, 50, 15, 50, 1, 9, VectorKind::Char);  // a tab draws as a blank: nothing
  DrawVector(tab, view, false, true);
  EXPECT_TRUE(figures().empty());
}

TEST(MergedPlots, TagsOutsideOneToTwelveAlwaysShow) {
  for (int i = 1; i <= kMergedPlots; ++i) gDisplayList.SHOWMERGE[std::size_t(i)] = true;
  ToggleMerged(3);
  EXPECT_FALSE(MERGEON(3));
  EXPECT_TRUE(MERGEON(0));
  EXPECT_TRUE(MERGEON(13));
  EXPECT_TRUE(MERGEON(-1));
  EXPECT_TRUE(MERGEON(4));
  AllMergedOn();
  EXPECT_TRUE(MERGEON(3));
}

// Labels of the "Multiple_Plots" items: the value shown (the elevation with the origin's Z added;
// a section's own easting or northing), the block level, column or row counted from the origin,
// the angled plot's number, and no label for a plot without a level.
TEST(PlotMenu, LabelsByGeometry) {
  struct Case {
    const char* name;
    bool plan, east, north, angled;
    double zsave;
    int k;
    std::optional<std::string> want;
  };
  gViewerProject = {};
  common::ProjectInfo& pv = gViewerProject.values;
  pv.XORIG = 5000;
  pv.YORIG = 6000;
  pv.ZORIG = 100;
  pv.DX = 25;
  pv.DY = 50;
  pv.DZ = 20;
  const Case cases[] = {
      {"Plan", true, false, false, false, 1250, 1, "Elev " + NumberField(1350, 135000) + " (Level   63)"},
      {"PlanBelowOrigin", true, false, false, false, -30, 1, "Elev " + NumberField(70, 7000) + " (Level    0)"},
      {"East", false, true, false, false, 5250.5, 1, "East " + NumberField(5250.5, 525050) + " (Column   11)"},
      {"North", false, false, true, false, 7000, 2, "North " + NumberField(7000, 700000) + " (Row   21)"},
      {"Angled", false, false, false, true, 0, 2, "Angled " + NumberField(2, 2)},
      {"NoLevel", true, false, false, false, double(-999.99f), 1, std::nullopt},
  };
  for (const auto& c : cases) {
    gPlotReaderState = {};
    gPlotReaderState.PLANPLOT = c.plan;
    gPlotReaderState.EASTSECT = c.east;
    gPlotReaderState.NORTHSECT = c.north;
    gPlotReaderState.ANGLEDSECT = c.angled;
    gDisplayList.ZSAVE[std::size_t(c.k)] = c.zsave;
    EXPECT_EQ(PlotMenuText(c.k), c.want) << c.name;
  }
  EXPECT_EQ(NumberField(1350, 135000).substr(0, 1), " ");  // leading blanks stay
}

// Items past the file's plots are deleted; a file of one plot keeps none; past 500 plots every
// item stays (later plots are reached with "Next" only).
TEST(PlotMenu, UnusedItems) {
  const int kCases[][2] = {{0, 41001}, {1, 41001}, {2, 41003}, {499, 41500}, {500, 41501}, {600, 41501}};
  for (const auto& c : kCases) EXPECT_EQ(FirstUnusedPlotItem(c[0]), c[1]) << c[0];
}

class Polygons : public Drawing {
 protected:
  void SetUp() override {
    Drawing::SetUp();
    const char* work = std::getenv("VT_TEST_WORK");
    dir_ = fs::path(work ? work : fs::temp_directory_path().string()) /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(dir_);
    old_ = fs::current_path();
    fs::current_path(dir_);
    gCharSet.CHARSTART[1] = 1;
    INITDISPLAY();
  }
  void TearDown() override {
    DeleteWorkFiles();
    fs::current_path(old_);
  }
  // A polygon of n edges round a small circle at the centre of the view.
  Polygon Make(int n) {
    int first = gDisplayList.NVECT + 1;
    for (int i = 1; i <= n; ++i) {
      NextVector();
      PUTVECT(50, 50, 50 + 10 * std::cos(i * 0.001f), 50 + 10 * std::sin(i * 0.001f), 2, 0);
    }
    NextPolygon();
    PUTPOLYGON(40, 60, 40, 60, first, n);
    Polygon p;
    EXPECT_EQ(GETPOLY(p, gDisplayList.NPOLY), 0);
    return p;
  }
  fs::path dir_, old_;
};

TEST_F(Polygons, LargestPolygonDrawnAndOneMoreSkipped) {
  DrawPolygon(Make(4093), view, true);
  ASSERT_EQ(figures().size(), 1u);
  EXPECT_EQ(figures()[0], "polygon 4094");  // the first point again at the end
  kit::record::clearDrawing();
  DrawPolygon(Make(4094), view, true);
  EXPECT_TRUE(figures().empty());
}

TEST_F(Polygons, PolygonOutsideTheViewIsSkipped) {
  Polygon p = Make(3);
  p.XMIN = 101, p.XMAX = 120;
  DrawPolygon(p, view, true);
  EXPECT_TRUE(figures().empty());
}

}  // namespace
