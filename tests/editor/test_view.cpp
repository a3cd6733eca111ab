// The view arithmetic: zoom and pan steps, the zoom rectangle and the zoom command.
#include "editor/view.h"

#include "editor/commandloop.h"

#include <gtest/gtest.h>

#include <cmath>

#include "drawtest.h"
#include "kit/window.h"

namespace {

using drawtest::DrawTest;

using common::ViewWindow;
using editor::gCommandState;
using editor::gViewWindow;

// Compares all four sides within 1e-3 and tags each failure with `what`, so a failing row of a
// case table can be told apart.
void expectView(const ViewWindow& v, float x0, float y0, float x1, float y1, const char* what) {
  EXPECT_NEAR(v.ViewXMin, x0, 1e-3) << what;
  EXPECT_NEAR(v.ViewYMin, y0, 1e-3) << what;
  EXPECT_NEAR(v.ViewXMax, x1, 1e-3) << what;
  EXPECT_NEAR(v.ViewYMax, y1, 1e-3) << what;
}

// Zooming in by 0.897436 and out by 1.1 are not inverses: three of each leave 100 × (0.897436 ×
// 1.1)³ ≈ 96.2 instead of 100. Only stepping back through the history returns the exact start.
TEST_F(DrawTest, SmallZoomStepsAreNotInverseButTheHistoryIs) {
  gViewWindow = {0, 0, 100, 50};
  // The history must start at this view for the later steps back to end on `first`.
  common::ResetHistory(editor::gViewHistory, gViewWindow);
  const ViewWindow first = gViewWindow;
  for (int i = 0; i < 3; ++i) {
    editor::ZoomView("In", editor::ZoomInFactor(1));
    common::PushView(editor::gViewHistory, gViewWindow);
  }
  // Each small step in keeps 0.897436 of the span.
  EXPECT_NEAR(gViewWindow.width(), 100 * 0.897436 * 0.897436 * 0.897436, 1e-2);
  for (int i = 0; i < 3; ++i) {
    editor::ZoomView("OUT", editor::ZoomOutFactor(1));
    common::PushView(editor::gViewHistory, gViewWindow);
  }
  EXPECT_NEAR(gViewWindow.width(), 100 * std::pow(0.897436 * 1.1, 3), 1e-2);
  EXPECT_FALSE(gViewWindow == first);
  // Back through the history six times (the redraw's push after each step back).
  for (int i = 0; i < 6; ++i) {
    // ASSERT stops the test if the history runs out early, instead of comparing a view left
    // half-way.
    ASSERT_TRUE(common::ZoomPrevious(editor::gViewHistory, gViewWindow));
    common::PushView(editor::gViewHistory, gViewWindow);
  }
  // This is exact equality, not a tolerance check, so the history must give back the stored
  // numbers unchanged.
  EXPECT_TRUE(gViewWindow == first);
}

TEST_F(DrawTest, ZoomAndPanSteps) {
  struct Case {
    const char* what;
    const char* type;
    bool zoom;
    float f;
    ViewWindow from, to;
    bool beep;
  };
  // The rows mix letter case in the type ("IN", "In", "LEFT") to cover case-insensitive matching.
  // Worked row "in at 0.2 exactly": each side moves in by 0.25 of its span, so x goes 0.2 × 0.25 =
  // 0.05 to 0.05..0.15 and y goes 10 × 0.25 = 2.5 to 2.5..7.5. Refused rows keep the view and
  // beep.
  const Case cases[] = {
      {"in, large step", "IN", true, editor::ZoomInFactor(3), {0, 0, 100, 50}, {40, 20, 60, 30}, false},
      {"out, medium step", "Out", true, editor::ZoomOutFactor(2), {0, 0, 100, 50}, {-100, -50, 200, 100}, false},
      {"in refused below a span of 0.2", "In", true, 0.33f, {0, 0, 0.19f, 10}, {0, 0, 0.19f, 10}, true},
      {"in at a span of 0.2 exactly", "In", true, 0.25f, {0, 0, 0.2f, 10}, {0.05f, 2.5f, 0.15f, 7.5f}, false},
      {"out refused above 1.0E15", "Out", true, 1.0f, {0, 0, 2e15f, 1}, {0, 0, 2e15f, 1}, true},
      {"pan right", "Right", false, 0.1f, {0, 0, 100, 50}, {10, 0, 110, 50}, false},
      {"pan LEFT", "LEFT", false, 0.8f, {0, 0, 100, 50}, {-80, 0, 20, 50}, false},
      {"pan up", "Up", false, 0.1f, {0, 0, 100, 50}, {0, 5, 100, 55}, false},
      {"pan DOWN", "DOWN", false, 0.5f, {0, 0, 100, 50}, {0, -25, 100, 25}, false},
  };
  for (const auto& c : cases) {
    // Empties the recorded log so the beep check sees only this case.
    kit::record::takeLog();
    gViewWindow = c.from;
    if (c.zoom) editor::ZoomView(c.type, c.f);
    else editor::PANVIEW(c.type, c.f);
    expectView(gViewWindow, c.to.ViewXMin, c.to.ViewYMin, c.to.ViewXMax, c.to.ViewYMax, c.what);
    EXPECT_EQ(drawtest::logHas("beep"), c.beep) << c.what;
  }
}

TEST_F(DrawTest, UnknownZoomOrPanTypeStops) {
  EXPECT_THROW(editor::ZoomView("Sideways", 0.1f), editor::ProgramStop);
  EXPECT_THROW(editor::PANVIEW("In", 0.1f), editor::ProgramStop);
  // Both calls are expected to log the same PANVIEW message, so an unknown zoom type counts too.
  EXPECT_EQ(drawtest::logCount("box TILK Error | Illegal Pan Type in S/R PANVIEW"), 2);
}

// Worked row "tall box": the old view is 2:1, so a box 40 high needs a width of 80 about its
// centre 15, giving -25..55. Row "1 x 1 without a plot": width 2 about 10.5, giving 9.5..11.5.
TEST_F(DrawTest, ZoomLimitsTable) {
  struct Case {
    const char* what;
    ViewWindow old;
    float x0, y0, x1, y1, minSide;
    ViewWindow result;
    bool warning;
  };
  const Case cases[] = {
      {"box of the view's shape", {0, 0, 100, 50}, 10, 10, 30, 20, 0.5f, {10, 10, 30, 20}, false},
      {"reversed corners", {0, 0, 100, 50}, 30, 20, 10, 10, 0.5f, {10, 10, 30, 20}, false},
      {"tall box widened about its centre", {0, 0, 100, 50}, 10, 0, 20, 40, 0.5f, {-25, 0, 55, 40}, false},
      {"wide box heightened about its centre", {0, 0, 100, 50}, 0, 10, 80, 12, 0.5f, {0, -9, 80, 31}, false},
      {"1 x 1 without a plot", {0, 0, 100, 50}, 10, 10, 11, 11, 0.5f, {9.5f, 10, 11.5f, 11}, false},
      {"1 x 1 with a plot", {0, 0, 100, 50}, 10, 10, 11, 11, 5.0f, {0, 0, 100, 50}, true},
      {"too narrow", {0, 0, 100, 50}, 10, 10, 10.2f, 30, 0.5f, {0, 0, 100, 50}, true},
      {"old view without height keeps the box", {0, 5, 100, 5}, 10, 10, 30, 40, 0.5f, {10, 10, 30, 40}, false},
  };
  for (const auto& c : cases) {
    kit::record::takeLog();
    // These are copies because ZoomLimits rewrites the corners in place.
    float x0 = c.x0, y0 = c.y0, x1 = c.x1, y1 = c.y1;
    editor::ZoomLimits(c.old.ViewXMin, c.old.ViewYMin, c.old.ViewXMax, c.old.ViewYMax, x0, y0, x1, y1,
                       c.minSide);
    expectView({x0, y0, x1, y1}, c.result.ViewXMin, c.result.ViewYMin, c.result.ViewXMax,
               c.result.ViewYMax, c.what);
    EXPECT_EQ(drawtest::logHas("box Zoom Warning | WARNING: Cannot Zoom any smaller with mouse!"), c.warning)
        << c.what;
  }
}

// The minimum side grows to 5.0 only while ShowPlot is set with plot polygons present
// (PlotHeaderEnd). Clearing ShowPlot alone brings it back to 0.5.
TEST_F(DrawTest, ZoomMinSideFollowsThePlotPolygons) {
  EXPECT_FLOAT_EQ(editor::ZoomMinSide(), 0.5f);
  editor::gAnswerSet.ShowPlot = 1;
  editor::gRedrawState.PlotHeaderEnd = 3;
  EXPECT_FLOAT_EQ(editor::ZoomMinSide(), 5.0f);
  editor::gAnswerSet.ShowPlot = 0;
  EXPECT_FLOAT_EQ(editor::ZoomMinSide(), 0.5f);
}

// ZOOMDISP returns false while it still waits for input and true once the view is set.
TEST_F(DrawTest, ZoomCommandTakesTwoCorners) {
  gViewWindow = {0, 0, 100, 50};
  auto token = [](const char* t, float x = 0, float y = 0) {
    gCommandState.InToken = t;
    gCommandState.PointX = x;
    gCommandState.PointY = y;
    return editor::ZOOMDISP();
  };
  gCommandState.CurCommand = "ZOOMDISP";
  EXPECT_FALSE(token("ZOOMDISP"));
  EXPECT_EQ(kit::statusText(1), "ZOOMDISP: Digitize Lower Left Corner");
  // The first corner starts the zoom and draws the rubber rectangle.
  EXPECT_FALSE(token("ZOOMDISPRC", 30, 20));
  EXPECT_EQ(gCommandState.ZoomActive, 1);
  EXPECT_EQ(kit::statusText(1), "ZOOMDISP: Digitize Upper Right Corner");
  EXPECT_NE(drawtest::drawn("rectangle").size(), 0u);
  // Another token: the box, and the command goes on.
  EXPECT_FALSE(token("END"));
  EXPECT_TRUE(drawtest::logHas("box TILK: ZOOMDISP Error | Illegal Command in ZOOM."));
  EXPECT_EQ(gCommandState.ZoomCorners, 1);
  // The corners (30,20) and (10,10) come in reversed and are sorted. The 20 × 10 box already
  // matches the 2:1 view, so it is kept as given.
  EXPECT_TRUE(token("XYPOINT", 10, 10));
  expectView(gViewWindow, 10, 10, 30, 20, "second corner");
  EXPECT_EQ(gCommandState.ZoomCorners, 0);
  EXPECT_EQ(gCommandState.ZoomActive, 0);
  EXPECT_EQ(gCommandState.CurCommand, "NONE");
  EXPECT_EQ(kit::statusText(1), "(No Current Command)");

  // Cancel after one corner removes the rectangle (drawn a second time).
  kit::record::clearDrawing();
  gCommandState.CurCommand = "ZOOMDISP";
  // Only the corner matters here, so the return value is ignored.
  token("XYPOINTDIG", 12, 12);
  EXPECT_FALSE(token("CANCEL"));
  EXPECT_EQ(drawtest::drawn("rectangle").size(), 2u);
  EXPECT_EQ(gCommandState.ZoomCorners, 0);
  EXPECT_EQ(gCommandState.CurCommand, "NONE");
  // The view stays the one set by the completed zoom above.
  expectView(gViewWindow, 10, 10, 30, 20, "cancel keeps the view");
}

}  // namespace
