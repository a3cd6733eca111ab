// View arithmetic of the plot window, without a window.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "viewer/navigation.h"

using namespace viewer;

namespace {

// Each of the four edges may differ by tol; the zoom tests pass 1e-3 because a zoom and its
// reverse do not land exactly on the start.
void ExpectView(const ViewWindow& v, float xmin, float ymin, float xmax, float ymax, float tol = 1e-4f) {
  EXPECT_NEAR(v.ViewXMin, xmin, tol);
  EXPECT_NEAR(v.ViewYMin, ymin, tol);
  EXPECT_NEAR(v.ViewXMax, xmax, tol);
  EXPECT_NEAR(v.ViewYMax, ymax, tol);
}

}  // namespace

// The expected edges show a margin of 0.125% of each span with HomeMargin(false) (1000 gives 1.25,
// 500 gives 0.625) and 2% with HomeMargin(true) (10 gives 0.2). A view still counts as home when
// it matches the extents on one axis and is wider on the other.
TEST(HomeExtents, MarginAndUnzoomedHomeView) {
  HomeExtents h;
  SetHomeExtents(h, 0, 1000, 0, 500, HomeMargin(false));
  EXPECT_FLOAT_EQ(h.XLO, -1.25f);
  EXPECT_FLOAT_EQ(h.XHI, 1001.25f);
  EXPECT_FLOAT_EQ(h.YHI, 500.625f);
  SetHomeExtents(h, 0, 10, 0, 10, HomeMargin(true));
  EXPECT_FLOAT_EQ(h.XLO, -0.2f);
  EXPECT_TRUE(IsHomeView({h.XLO, -3, h.XHI, 13}, h));   // widened in Y only
  EXPECT_TRUE(IsHomeView({-3, h.YLO, 13, h.YHI}, h));   // widened in X only
  EXPECT_FALSE(IsHomeView({h.XLO, h.YLO, h.XHI - 1, h.YHI - 1}, h));
}

// The expected views on a 100 by 50 view imply the pan factors: PANFACT[0] moves 5% (2.5 up, 5
// left), PANFACT[1] moves 50% (25 down) and PANFACT[2] moves 90% (90 right).
TEST(Pan, MovesByFractionOfView) {
  struct Case {
    PanDir dir;
    float f;
    ViewWindow out;
  } cases[] = {
      {PanDir::Up, PANFACT[0], {0, 2.5f, 100, 52.5f}},
      {PanDir::Down, PANFACT[1], {0, -25, 100, 25}},
      {PanDir::Right, PANFACT[2], {90, 0, 190, 50}},
      {PanDir::Left, PANFACT[0], {-5, 0, 95, 50}},
  };
  for (const auto& c : cases) {
    ViewWindow v{0, 0, 100, 50};
    PanView(v, c.dir, c.f);
    ExpectView(v, c.out.ViewXMin, c.out.ViewYMin, c.out.ViewXMax, c.out.ViewYMax);
  }
}

// Width 200 grows to 220 under ZMOUTFACT[0], and ZMINFACT[0] brings it back to the same edges, so
// the first pair of factors undo each other about the centre.
TEST(Zoom, PageUpThenPageDownGivesBackTheWidth) {
  ViewWindow v{100, 200, 300, 350};
  ZoomOut(v, ZMOUTFACT[0]);
  EXPECT_NEAR(v.width(), 220.0f, 1e-3f);
  ASSERT_TRUE(ZoomIn(v, ZMINFACT[0]));
  ExpectView(v, 100, 200, 300, 350, 1e-3f);
}

// ZMOUTFACT[1] triples the view about its centre (100 wide becomes -100..200). ZMINFACT[1] then
// gives 102 wide, not 100, so this pair is not an exact inverse.
TEST(Zoom, MenuFactors) {
  ViewWindow v{0, 0, 100, 100};
  ZoomOut(v, ZMOUTFACT[1]);
  ExpectView(v, -100, -100, 200, 200);
  ASSERT_TRUE(ZoomIn(v, ZMINFACT[1]));
  ExpectView(v, -1, -1, 101, 101, 1e-3f);
}

// The cases bracket the smallest view allowed in each axis. A refused zoom must leave the view
// exactly as it was.
TEST(Zoom, InRefusedBelowSmallestView) {
  struct Case {
    float w, h;
    bool ok;
  } cases[] = {{0.0012f, 1, false}, {1, 0.0009f, false}, {0.00125f, 0.001f, true}, {10, 10, true}};
  for (const auto& c : cases) {
    ViewWindow v{0, 0, c.w, c.h};
    ViewWindow before = v;
    EXPECT_EQ(ZoomIn(v, ZMINFACT[0]), c.ok) << c.w << " x " << c.h;
    if (!c.ok) {
      EXPECT_EQ(v, before);
    }
  }
}

// The view pushed by the redraw after the fit equals home, so stepping back must skip it. A second
// step has nothing older and leaves the view at home.
TEST(History, RightAfterHomeFitFirstPreviousShowsHomeSecondIsRefused) {
  ViewHistory h;
  ViewWindow home{0, 0, 10, 10};
  ResetHistory(h, home);
  PushView(h, home);  // the redraw after the fit
  ViewWindow v{5, 5, 6, 6};
  ASSERT_TRUE(ZoomPrevious(h, v));
  EXPECT_EQ(v, home);
  PushView(h, v);
  EXPECT_FALSE(ZoomPrevious(h, v));
  EXPECT_EQ(v, home);
}

TEST(History, AfterOneZoomPreviousReturnsHome) {
  ViewHistory h;
  ViewWindow v{0, 0, 10, 10};
  const ViewWindow home = v;
  ResetHistory(h, v);
  PushView(h, v);
  ZoomOut(v, 1.0f);
  PushView(h, v);
  ASSERT_TRUE(ZoomPrevious(h, v));
  EXPECT_EQ(v, home);
}

// The 151 pushes fill the history to kSize. Each step back is pushed as a redraw would push it,
// and the view must still get narrower each time. The bound of 200 stops the loop if ZoomPrevious
// never refuses.
TEST(History, After150ZoomsStepsBack99TimesThenRefuses) {
  ViewHistory h;
  ViewWindow v{0, 0, 1000, 1000};
  ResetHistory(h, v);
  PushView(h, v);
  for (int i = 0; i < 150; ++i) {
    ZoomOut(v, ZMOUTFACT[0]);
    PushView(h, v);
  }
  EXPECT_EQ(h.count, ViewHistory::kSize);
  float lastWidth = v.width();
  int steps = 0;
  while (ZoomPrevious(h, v)) {
    PushView(h, v);
    EXPECT_LT(v.width(), lastWidth);  // each step goes one view further back
    lastWidth = v.width();
    ++steps;
    ASSERT_LT(steps, 200);
  }
  EXPECT_EQ(steps, 99);
}

// On the 200 by 100 view (2:1) the rectangle is widened to the view's aspect about its centre: a
// 10 by 10 square becomes 20 by 10. A zero-size rectangle becomes 2*minSize wide and half that
// tall. widened starts as the opposite of the expected value, so the check proves that ZOOMRECT
// sets it.
TEST(ZoomRect, OrderWidenAndAspect) {
  struct Case {
    const char* what;
    float X0, Y0, X1, Y1, minSize;
    bool widened;
    ViewWindow out;
  } cases[] = {
      {"square rectangle on a 2:1 view widens", 10, 10, 20, 20, 0.5f, false, {5, 10, 25, 20}},
      {"drawn right to left, top to bottom", 20, 20, 10, 10, 0.5f, false, {5, 10, 25, 20}},
      {"wide rectangle on a 2:1 view heightens", 0, 0, 40, 10, 0.5f, false, {0, -5, 40, 15}},
      {"zero size at a point", 50, 50, 50, 50, 0.5f, true, {49.5f, 49.75f, 50.5f, 50.25f}},
      {"zero size with polygons shown", 50, 50, 50, 50, 5.0f, true, {45, 47.5f, 55, 52.5f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    float X0 = c.X0, Y0 = c.Y0, X1 = c.X1, Y1 = c.Y1;
    bool widened = !c.widened;
    ZOOMRECT(0, 0, 200, 100, X0, Y0, X1, Y1, c.minSize, widened);
    EXPECT_EQ(widened, c.widened);
    ExpectView({X0, Y0, X1, Y1}, c.out.ViewXMin, c.out.ViewYMin, c.out.ViewXMax, c.out.ViewYMax);
  }
  EXPECT_EQ(ZoomMinSize(false), 0.5f);
  EXPECT_EQ(ZoomMinSize(true), 5.0f);
}

// Azimuth runs clockwise from +Y. Due north gives 360, not 0, while a zero vector gives 0, and a
// tiny dy beside dx=1 still reads 90.
TEST(Azimuth, QuadrantsAndAxes) {
  struct Case {
    float dx, dy, azi;
  } cases[] = {
      {0, 0, 0},       {0, 1, 360},   {1, 1, 45},     {1, 0, 90},   {1, -1, 135},
      {0, -1, 180},    {-1, -1, 225}, {-1, 0, 270},   {-1, 1, 315}, {1, 0.0005f, 90},
  };
  for (const auto& c : cases) EXPECT_NEAR(AZIMUTH(c.dx, c.dy), c.azi, 1e-3f) << c.dx << "," << c.dy;
}

// The third argument picks plan labels (DY, Azm) or section labels (DZ, Dip). Dip is signed:
// (0,-100) gives -90. FinalMeasure leaves out the angle.
TEST(Measure, RunningAndFinalTexts) {
  EXPECT_EQ(RunningMeasure(0, 100, true), "DX:      0.0 DY:    100.0 Dist:     100.0 Azm: 360.0");
  EXPECT_EQ(RunningMeasure(0, -100, false), "DX:      0.0 DZ:   -100.0 Dist:     100.0 Dip: -90.0");
  EXPECT_EQ(RunningMeasure(100, 100, false), "DX:    100.0 DZ:    100.0 Dist:     141.4 Dip:  45.0");
  bool ok = false;
  EXPECT_EQ(FinalMeasure(3, 4, true, false, 0, 0, ok), "DX:      3.0 DY:      4.0 Dist:       5.0");
  EXPECT_TRUE(ok);
  EXPECT_EQ(FinalMeasure(3, 4, false, false, 0, 0, ok), "DX:      3.0 DZ:      4.0 Dist:       5.0");
  // Graph pages scale by the graph's geometry point and show no distance.
  EXPECT_EQ(FinalMeasure(6.5f, 5.5f, true, true, 100, 20, ok), "DX:    100.0 DY:     20.0 Dist:       0.0");
  // A graph point with X 0 gives an empty text and clears ok.
  EXPECT_TRUE(ok);
  EXPECT_EQ(FinalMeasure(6.5f, 5.5f, true, true, 0, 20, ok), "");
  EXPECT_FALSE(ok);
}

