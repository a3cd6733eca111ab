// Drawing of traces and locations: the level test, the pen / line type / label choice per slot,
// the symbols, labels along polylines, and the display points in the work arrays.
#include "editor/draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "common/clip.h"
#include "common/strokefont.h"
#include "common/workcopy.h"
#include "drawtest.h"
#include "editor/font.h"

namespace {

using drawtest::DrawTest;

using drawtest::drawn;
using drawtest::numbers;
using editor::gAnswerSet;
using editor::gCommandState;

// ------------------------------------------------------------------------------------------
// NameOnLevel

struct LevelCase {
  const char* what;
  bool pit;
  int singleLevel, limitsOn, above, below, level;
  double z0, dz;
  int slot;
  float offset;  // PhaseOffset of the slot's phase
  const char* name;
  bool result, atTop, atBottom, aboveBench, belowBench;
};

class NameOnLevelTest : public drawtest::DrawTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(NameOnLevelTest, Table) {
  const LevelCase& c = GetParam();
  gCommandState.PitMode = c.pit;
  auto& a = gAnswerSet;
  a.SingleLevelView = c.singleLevel;
  a.LevelLimitsOn = c.limitsOn;
  a.LevelsAbove = c.above;
  a.LevelsBelow = c.below;
  a.CurLevel = c.level;
  a.PhaseOffset = {0, c.offset, c.offset, c.offset};
  auto& p = common::gProjectParams;
  p.ProjZ0 = c.z0;
  p.ProjDZ = c.dz;
  p.LayerTraceCount[2] = 1;
  p.LayerTraceNames[2][1] = "FAULT";
  p.LayerLocCount[2] = 1;
  p.LayerLocNames[2][1] = "DH1";
  common::gTraceBuffer.ReadSlot = c.slot;
  gCommandState.AboveBench = gCommandState.BelowBench = true;  // must be reset
  bool top = true, bottom = true;
  EXPECT_EQ(editor::NameOnLevel(c.name, top, bottom), c.result) << c.what;
  EXPECT_EQ(top, c.atTop) << c.what;
  EXPECT_EQ(bottom, c.atBottom) << c.what;
  EXPECT_EQ(gCommandState.AboveBench, c.aboveBench) << c.what;
  EXPECT_EQ(gCommandState.BelowBench, c.belowBench) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NameOnLevelTest,
    ::testing::Values(
        // Bench 25 of 10 m from 1000: 1240 to 1250.
        LevelCase{"single view off: anything", true, 0, 0, 0, 0, 25, 1000, 10, 2, 0, "TOPO", true, false, false, false, false},
        LevelCase{"single view on, off the list", false, 1, 0, 0, 0, 2, 1000, 10, 2, 0, "OTHER", false, false, false, false, false},
        LevelCase{"geology trace list", false, 1, 0, 0, 0, 2, 1000, 10, 2, 0, "FAULT", true, false, false, false, false},
        LevelCase{"geology location list", false, 1, 0, 0, 0, 2, 1000, 10, 2, 0, "DH1", true, false, false, false, false},
        LevelCase{"geology layer outside 1..5", false, 1, 0, 0, 0, 9, 1000, 10, 2, 0, "FAULT", false, false, false, false, false},
        LevelCase{"pit: in the bench", true, 1, 0, 0, 0, 25, 1000, 10, 2, 0, "1245", true, false, false, false, false},
        LevelCase{"pit: top edge", true, 1, 0, 0, 0, 25, 1000, 10, 2, 0, "1250", true, true, false, false, false},
        LevelCase{"pit: bottom edge", true, 1, 0, 0, 0, 25, 1000, 10, 2, 0, "1240.0", true, false, true, false, false},
        LevelCase{"pit: above the bench", true, 1, 0, 0, 0, 25, 1000, 10, 2, 0, "1250.1", false, false, false, false, false},
        LevelCase{"pit: not a number", true, 1, 0, 0, 0, 25, 1000, 10, 2, 0, "CREST1", false, false, false, false, false},
        LevelCase{"pit: -9999 on every level", true, 1, 0, 0, 0, 25, 1000, 10, 2, 0, "-9999", true, false, false, false, false},
        // Limits one up and one down: 1230 to 1260.
        LevelCase{"limits: level above", true, 1, 1, 1, 1, 25, 1000, 10, 2, 0, "1255", true, false, false, true, false},
        LevelCase{"limits: the bench's top is above", true, 1, 1, 1, 1, 25, 1000, 10, 2, 0, "1250", true, false, false, true, false},
        LevelCase{"limits: level below", true, 1, 1, 1, 1, 25, 1000, 10, 2, 0, "1235", true, false, false, false, true},
        LevelCase{"limits: top of the range", true, 1, 1, 1, 1, 25, 1000, 10, 2, 0, "1260", true, true, false, true, false},
        LevelCase{"limits: bottom of the range", true, 1, 1, 1, 1, 25, 1000, 10, 2, 0, "1230", true, false, true, false, true},
        LevelCase{"limits: beyond", true, 1, 1, 1, 1, 25, 1000, 10, 2, 0, "1229.9", false, false, false, false, true},
        LevelCase{"phase offset on slot 3", true, 1, 0, 0, 0, 25, 1000, 10, 3, 10, "1235", true, false, false, false, false},
        LevelCase{"phase offset not on slot 2", true, 1, 0, 0, 0, 25, 1000, 10, 2, 10, "1235", false, false, false, false, false},
        // 1100.3 + 15 x 10 meets 1250.3 only in single precision.
        LevelCase{"Z0 1100.3: top edge 1250.3", true, 1, 0, 0, 0, 15, 1100.3, 10, 2, 0, "1250.3", true, true, false, false, false}),
    [](const auto& info) { return "Row" + std::to_string(info.index); });

TEST_F(DrawTest, NameOnLevelIsTheSharedLevelTest) {
  editor::InstallDrawHooks();
  ASSERT_EQ(common::gDataHooks.NameOnLevel, &editor::NameOnLevel);
  common::gDataHooks = common::DataHooks{};
}

// ------------------------------------------------------------------------------------------
// DrawRec: pens, line types and labels

// The pen lines of the drawing as (pen number, kit line type) before each polyline.
struct PolyPen {
  int pen = -1, lineType = -1;
};
std::vector<PolyPen> polylinePens() {
  std::vector<PolyPen> out;
  PolyPen cur;
  for (const auto& l : kit::record::drawing()) {
    if (l.rfind("pen ", 0) == 0) {
      auto v = numbers(l);
      cur = {int(v[0]), int(v[4])};
    }
    if (l.rfind("polyline ", 0) == 0) out.push_back(cur);
  }
  return out;
}

struct StyleCase {
  const char* what;
  bool pit;
  int slot;
  const char* name;
  const char* type;
  bool drawn;
  int pen, lineType;  // kit line type = stored - 1
  int labelChars;     // characters drawn along the line
};

class DrawRecStyle : public drawtest::DrawTest, public ::testing::WithParamInterface<StyleCase> {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    auto& a = gAnswerSet;
    a.SingleLevelView = 1;
    a.LevelLimitsOn = 1;
    a.LevelsAbove = a.LevelsBelow = 1;
    a.CurLevel = 25;
    a.ColorTrace = 1;
    a.ColorLocation = 2;
    a.MidColor = 31, a.CrestColor = 32, a.RampColor = 33;
    a.MidLineType = 4, a.CrestLineType = 2, a.RampLineType = 3;
    a.MidLabel = 1, a.CrestLabel = 0, a.RampLabel = 1;
    a.LineTypeAbove = 2, a.LineTypeBelow = 3;
    a.LabelAbove = 0, a.LabelBelow = 1;
    a.PhaseLineCurrent = {0, 2, 2, 2};
    a.PhaseLineAbove = {0, 3, 3, 3};
    a.PhaseLineBelow = {0, 4, 4, 4};
    a.PhaseLabel = {0, 1, 0, 1};
    a.CharSizeTrace = 2;
    a.LabelPercent = 100;
    common::gProjectParams.ProjZ0 = 1000;
    common::gProjectParams.ProjDZ = 10;
  }
};

TEST_P(DrawRecStyle, Table) {
  const StyleCase& c = GetParam();
  gCommandState.PitMode = c.pit;
  if (!c.pit) gAnswerSet.SingleLevelView = 0;
  openSlot(c.slot);
  addTrace(c.name, {{10, 10}, {90, 10}}, c.type);
  kit::record::clearDrawing();
  editor::DrawRec(1, c.slot == 2 ? 1 : 7, 2);
  auto pens = polylinePens();
  ASSERT_EQ(pens.size(), c.drawn ? 1u : 0u) << c.what;
  if (!c.drawn) return;
  EXPECT_EQ(pens[0].pen, c.pen) << c.what;
  EXPECT_EQ(pens[0].lineType, c.lineType) << c.what;
  EXPECT_EQ(int(drawn("line").size()), c.labelChars) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DrawRecStyle,
    ::testing::Values(
        // A label of n characters along 80 units, 2 high (1.6 apart), repeated 100 further on.
        StyleCase{"plain map: solid, labelled", false, 2, "AB", "", true, 1, 0, 2},
        StyleCase{"pit bench: solid, labelled", true, 2, "1245", "", true, 1, 0, 4},
        StyleCase{"pit above: above type, label off", true, 2, "1255", "", true, 1, 1, 0},
        StyleCase{"pit below: below type, labelled", true, 2, "1235", "", true, 1, 2, 4},
        StyleCase{"MID on the bench: its pen, type, label", true, 2, "1245", "MID", true, 31, 3, 4},
        StyleCase{"CREST: its pen and type, label off", true, 2, "1245", "CREST", true, 32, 1, 0},
        StyleCase{"RAMP below: its type, label of the level", true, 2, "1235", "RAMP", true, 33, 2, 4},
        StyleCase{"top of the range: only CREST lines", true, 2, "1260", "", false, 0, 0, 0},
        StyleCase{"top of the range, CREST", true, 2, "1260", "CREST", true, 32, 1, 0},
        StyleCase{"bottom of the range, CREST not", true, 2, "1230", "CREST", false, 0, 0, 0},
        StyleCase{"off the level", true, 2, "1300", "", false, 0, 0, 0},
        StyleCase{"phase 1 current", true, 3, "1245", "", true, 7, 1, 4},
        StyleCase{"phase 2 above, no label", true, 4, "1255", "", true, 7, 2, 0},
        StyleCase{"phase 3 below", true, 5, "1235", "", true, 7, 3, 4},
        StyleCase{"partner behind", false, 3, "AB", "", true, 7, 2, 2},
        StyleCase{"partner in front", false, 4, "AB", "", true, 7, 1, 0},
        StyleCase{"slot 5 outside pit: solid, no label", false, 5, "AB", "", true, 7, 0, 0}),
    [](const auto& info) { return "Row" + std::to_string(info.index); });

TEST_F(DrawTest, PhaseLabelsCarryTheOffset) {
  gCommandState.PitMode = true;
  gAnswerSet.PhaseOffset = {0, 0, 0, 100};
  gAnswerSet.PhaseLabel = {0, 1, 1, 1};
  gAnswerSet.CharSizeTrace = 2;
  gAnswerSet.LabelPercent = 500;
  openSlot(5);
  addTrace("1245", {{0, 10}, {90, 10}});
  kit::record::clearDrawing();
  editor::DrawRec(1, 7, 2);
  // The label is the elevation with the offset as rfmt writes it, "1345.": 5 characters.
  EXPECT_EQ(drawn("line").size(), 5u);
}

// ------------------------------------------------------------------------------------------
// Symbols, erasing and highlighting

class DrawRecSymbols : public drawtest::DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    auto& a = gAnswerSet;
    a.ColorTrace = 1, a.ColorLocation = 2, a.ColorHilite = 3, a.ColorErase = 4;
    a.ColorStartEnd = 5, a.MidColor = 31;
    a.CloseSize = 2;     // 2 units of the 100-unit view
    a.StartEndSize = 1;
    a.AspectFactor = 1.5f;
    a.CharSizeTrace = 2;
    a.LabelPercent = 50;
    openSlot(2);
  }
  // Pen of the figures after the main polyline: (kind and pen) in order.
  std::vector<std::pair<std::string, int>> figures() {
    std::vector<std::pair<std::string, int>> out;
    int pen = -1;
    bool afterMain = false;
    for (const auto& l : kit::record::drawing()) {
      if (l.rfind("pen ", 0) == 0) pen = int(numbers(l)[0]);
      else if (l.rfind("polyline ", 0) == 0 || l.rfind("box ", 0) == 0) {
        if (afterMain) out.push_back({l.substr(0, l.find(' ', l.find(' ') + 1)), pen});
        afterMain = true;
      }
    }
    return out;
  }
};

TEST_F(DrawRecSymbols, ClosedPolylineGetsOnlyItsBox) {
  addTrace("AB", {{10, 10}, {50, 10}, {50, 50}, {10, 10}});
  kit::record::clearDrawing();
  editor::DrawRec(1, 1, 2);
  auto boxes = drawn("box");
  ASSERT_EQ(boxes.size(), 1u);
  // Centred on the first point, AspectFactor x 2 wide and 2 high.
  auto v = numbers(boxes[0]);
  EXPECT_NEAR(v[0], 8.5, 1e-4);
  EXPECT_NEAR(v[1], 9, 1e-4);
  EXPECT_NEAR(v[2], 11.5, 1e-4);
  EXPECT_NEAR(v[3], 11, 1e-4);
  auto f = figures();
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].second, 3);  // the highlight pen
}

TEST_F(DrawRecSymbols, OpenPolylineGetsStartTriangleAndEndCircle) {
  addTrace("AB", {{10, 10}, {50, 10}, {50, 50}});
  kit::record::clearDrawing();
  editor::DrawRec(1, 1, 2);
  auto f = figures();
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(f[0], (std::pair<std::string, int>{"polyline 4", 5}));
  EXPECT_EQ(f[1], (std::pair<std::string, int>{"polyline 25", 5}));
}

TEST_F(DrawRecSymbols, ErasingAlsoErasesTheSymbols) {
  addTrace("AB", {{10, 10}, {50, 10}, {10, 10}});
  addTrace("AB", {{10, 20}, {50, 20}});
  kit::record::clearDrawing();
  editor::DrawRec(1, 4, 4);
  editor::DrawRec(2, 4, 4);
  // After the first line: its box, the second line, its triangle and its circle.
  for (const auto& [kind, pen] : figures()) EXPECT_EQ(pen, 4) << kind;
  EXPECT_EQ(figures().size(), 4u);
}

TEST_F(DrawRecSymbols, OnePointPolylineShowsOnlyItsBox) {
  addTrace("AB", {{30, 30}});
  kit::record::clearDrawing();
  editor::DrawRec(1, 1, 2);
  EXPECT_EQ(drawn("box").size(), 1u);
  for (const auto& l : drawn("polyline")) EXPECT_EQ(l, "polyline 1");
}

TEST_F(DrawRecSymbols, HighlightedMidLineTakesTheHighlightPen) {
  addTrace("AB", {{10, 10}, {50, 10}, {10, 10}}, "MID");
  addTrace("AB", {{10, 20}, {50, 20}}, "MID");
  kit::record::clearDrawing();
  editor::DrawRec(1, 3, 3);
  auto pens = polylinePens();
  ASSERT_FALSE(pens.empty());
  EXPECT_EQ(pens[0].pen, 3);
  EXPECT_EQ(figures()[0].second, 3);  // the closure box
  kit::record::clearDrawing();
  editor::DrawRec(2, 3, 3);
  EXPECT_EQ(polylinePens()[0].pen, 3);
  EXPECT_EQ(figures()[0].second, 5);  // start/end symbols in their own pen
  kit::record::clearDrawing();
  editor::DrawRec(2, 1, 2);
  EXPECT_EQ(polylinePens()[0].pen, 31);  // drawn normally: the MID pen
}

TEST_F(DrawRecSymbols, HiddenMidLineIsNotDrawn) {
  gAnswerSet.ShowMid = 0;
  addTrace("AB", {{10, 20}, {50, 20}}, "MID");
  kit::record::clearDrawing();
  editor::DrawRec(1, 1, 2);
  EXPECT_TRUE(polylinePens().empty());
}

TEST_F(DrawRecSymbols, LocationGetsItsMarkAndLabelEvenOutsideTheView) {
  gAnswerSet.CharSizeLocation = 5;  // 5 units high: cells of 4.2857
  addLocation("AB", 150, 40);
  kit::record::clearDrawing();
  editor::DrawRec(1, 1, 2);
  auto lines = drawn("line");
  ASSERT_EQ(lines.size(), 4u);  // two diagonals, two characters
  auto d1 = numbers(lines[0]);
  // X mark 3 high and 4.5 wide about the point.
  EXPECT_NEAR(d1[0], 147.75, 1e-4);
  EXPECT_NEAR(d1[1], 38.5, 1e-4);
  EXPECT_NEAR(d1[2], 152.25, 1e-4);
  EXPECT_NEAR(d1[3], 41.5, 1e-4);
  EXPECT_NEAR(numbers(lines[2])[0], 150, 1e-4);
  EXPECT_NEAR(numbers(lines[3])[0], 150 + 5 * 0.85714287, 1e-3);
  kit::record::clearDrawing();
  editor::DrawRec(1, 1, -1);
  EXPECT_TRUE(drawn("line").empty());
}

TEST_F(DrawRecSymbols, MirroredSectionDrawsNegatedX) {
  common::gMapGeometry.CurMapType = 2;
  common::gTraceBuffer.SlotMapType[2] = 2;
  editor::gViewWindow = {-100, 0, 0, 100};
  addTrace("AB", {{10, 10}, {50, 20}});
  kit::record::clearDrawing();
  editor::DrawRec(1, 1, 2);
  ASSERT_EQ(drawn("polyline").size(), 3u);  // the line and its two symbols
  EXPECT_FLOAT_EQ(common::gWorkPoints.WorkX[1], -10);
  EXPECT_FLOAT_EQ(common::gWorkPoints.WorkX[2], -50);
  EXPECT_FLOAT_EQ(common::gWorkPoints.WorkY[2], 20);
}

TEST_F(DrawRecSymbols, RecordOutsideTheViewIsNotDrawn) {
  addTrace("AB", {{150, 10}, {190, 10}});
  kit::record::clearDrawing();
  editor::DrawRec(1, 1, 2);
  EXPECT_TRUE(drawn("polyline").empty());
  EXPECT_EQ(common::gTraceBuffer.SlotRec[2], 1);
}

// On a turned plan map a trace is drawn exactly when its display box (ViewBox) meets the view,
// also where the box comes within a rounding of a view edge: traces a little inside and outside
// each edge, far from the origin, at distances from a millionth of a unit to units.
TEST_F(DrawRecSymbols, ATurnedTraceIsDrawnWhenItsDisplayBoxMeetsTheView) {
  common::gProjectParams.ProjRotation = 33.3;
  common::gMapRecordBuffer.MapType = 1;
  editor::gViewWindow = {20000, 30000, 20400, 30400};
  const common::ViewWindow v = editor::gViewWindow;
  struct Edge {
    const char* what;
    float x, y, dx, dy;  // a point on the edge, the outward direction
  } edges[] = {{"left", v.ViewXMin, 30200, -1, 0},
               {"right", v.ViewXMax, 30111, 1, 0},
               {"bottom", 20123, v.ViewYMin, 0, -1},
               {"top", 20321, v.ViewYMax, 0, 1}};
  int drawnTraces = 0, cases = 0;
  for (const Edge& e : edges) {
    for (const double d : {-100.0, -20.0, -5.0, -1.0, -0.1, -0.01, -1e-3, -1e-4, -1e-6, 0.0, 1e-6, 1e-4, 1e-3, 0.01,
                           0.1, 1.0, 5.0, 20.0, 100.0}) {
      for (const float size : {0.0f, 0.3f, 40.0f}) {
        SCOPED_TRACE(std::string(e.what) + " at " + std::to_string(d) + ", size " + std::to_string(size));
        // The trace's near corner in view coordinates, turned back onto the plan.
        float px = float(e.x + e.dx * d), py = float(e.y + e.dy * d);
        common::ViewToPlan(px, py);
        const int rec = addTrace("AB", {{px, py}, {px + size, py + size * 0.5f}});
        float xmin, xmax, ymin, ymax;
        common::gTraceBuffer.SlotRec[2] = rec;
        ASSERT_EQ(common::ReadTraceHead(xmin, xmax, ymin, ymax), 0);
        common::ViewBox(xmin, xmax, ymin, ymax);
        if (xmin > xmax) std::swap(xmin, xmax);
        if (ymin > ymax) std::swap(ymin, ymax);
        const bool meets = !(xmax < v.ViewXMin || xmin > v.ViewXMax || ymax < v.ViewYMin || ymin > v.ViewYMax);
        kit::record::clearDrawing();
        EXPECT_EQ(editor::DrawRec(rec, 1, 2), meets);
        EXPECT_EQ(drawn("polyline").empty(), !meets);
        drawnTraces += meets;
        ++cases;
      }
    }
  }
  // Both outcomes are among the cases.
  EXPECT_GT(drawnTraces, 0);
  EXPECT_LT(drawnTraces, cases);
}

TEST_F(DrawRecSymbols, DxfRecordsFollowTheirLayer) {
  gCommandState.PitMode = true;
  gAnswerSet.SingleLevelView = 0;
  common::gTraceBuffer.SlotMapType[6] = 1;
  openSlot(6);
  auto& t = common::gTraceBuffer;
  auto layered = [&](const char* layer, const char* name) {
    t.KeepAttrs = 1;
    t.TraceType = "DXF";
    t.TraceName2 = layer;
    t.TraceAttr3 = "";
    t.TraceAttr4 = common::kDeletedName;
    t.TraceName = name;
    t.TraceNpt = 2;
    t.TraceX[1] = 10, t.TraceY[1] = 10, t.TraceX[2] = 90, t.TraceY[2] = 10;
    t.SlotRec[6] = t.SlotCount[6] + 1;
    ASSERT_EQ(common::WriteTrace(), 0);
  };
  layered("ROADS", "X");
  layered("OTHER", "X");
  gAnswerSet.DxfLayerName[1] = "ROADS";
  gAnswerSet.DxfLayerColor[1] = 44;
  gAnswerSet.DxfLineType[1] = 3;
  gAnswerSet.DxfLayerVisible[1] = 1;
  gAnswerSet.DxfLayerLabel[1] = 0;
  editor::gDxfLayerCount = 1;
  kit::record::clearDrawing();
  editor::DrawRec(1, 1, 2);
  editor::DrawRec(2, 1, 2);
  auto pens = polylinePens();
  ASSERT_EQ(pens.size(), 1u);  // the layer not in the table is not drawn
  EXPECT_EQ(pens[0].pen, 44);
  EXPECT_EQ(pens[0].lineType, 2);
  editor::gDxfLayerCount = 0;
}

TEST_F(DrawRecSymbols, UnreadableRecordIsReportedOncePerRedraw) {
  addTrace("AB", {{10, 10}, {50, 10}});
  common::gTraceBuffer.SlotCount[2] = 3;  // two entries beyond the directory's end
  editor::DrawRec(2, 1, 2);
  editor::DrawRec(3, 1, 2);
  EXPECT_EQ(drawtest::logCount("box TILK Error | PLOTITEM Read Error for Pair   2 NUMTRC(IN)      3"), 1);
  editor::gRedrawState.ReadErrorShown.fill(false);
  editor::DrawRec(3, 1, 2);
  EXPECT_EQ(drawtest::logCount("PLOTITEM Read Error"), 2);
}

// ------------------------------------------------------------------------------------------
// Labels along a polyline

// Start points of the drawn characters (one stroke each in the test font).
std::vector<std::pair<double, double>> charStarts() {
  std::vector<std::pair<double, double>> out;
  for (const auto& l : drawn("line")) {
    auto v = numbers(l);
    out.push_back({v[0], v[1]});
  }
  return out;
}

TEST_F(DrawTest, LabelAlongStepsGapsAndTurns) {
  const float x[] = {0, 100}, y[] = {0, 0};
  editor::LabelAlong("AB", 20, 2, 10, x, y);
  // 0.8 x 10 apart; the next label starts 20 after where a third character would go.
  std::vector<std::pair<double, double>> want{{0, 0}, {8, 0}, {36, 0}, {44, 0}, {72, 0}, {80, 0}};
  EXPECT_EQ(charStarts(), want);

  kit::record::clearDrawing();
  const float tx[] = {0, 10, 10}, ty[] = {0, 0, 100};
  editor::LabelAlong("ABCD", 100, 3, 10, tx, ty);
  auto s = charStarts();
  ASSERT_EQ(s.size(), 4u);
  // The third character falls 6 along the second segment, and turns with it.
  EXPECT_NEAR(s[2].first, 10, 1e-4);
  EXPECT_NEAR(s[2].second, 6, 1e-4);
  auto third = numbers(drawn("line")[2]);
  EXPECT_LT(third[2], third[0]);  // the cell's up direction now points to -X
  EXPECT_GT(third[3], third[1]);
}

TEST_F(DrawTest, DrawClippedCutsTheLabelAtTheWindowEdge) {
  const float x[] = {-50, 150}, y[] = {50, 50};
  editor::DrawClipped("ABCDEFGHIJKLMNOP", 1, 10, 0, x, y, 2, 0, 100, 0, 100);
  auto s = charStarts();
  // The run inside runs from 0 to 100: 13 characters of 16, the first at the edge.
  ASSERT_EQ(s.size(), 13u);
  EXPECT_NEAR(s.front().first, 0, 1e-4);
  EXPECT_NEAR(s.back().first, 96, 1e-4);

  kit::record::clearDrawing();
  // In and out twice: each visible run starts its own label; a run wholly outside gives nothing.
  const float zx[] = {10, 20, 120, 120, 30, -40}, zy[] = {10, 10, 10, 50, 50, 200};
  editor::DrawClipped("AB", 1, 2.5f, 100, zx, zy, 6, 0, 100, 0, 100);
  auto z = charStarts();
  // Runs of 90 and of 70 + 55 units: the label once, then twice.
  ASSERT_EQ(z.size(), 6u);
  EXPECT_EQ(z[0], (std::pair<double, double>{10, 10}));
  EXPECT_EQ(z[2], (std::pair<double, double>{100, 50}));
}

// The labels of a polyline are one kit call, however many runs the window cuts it into; a
// polyline without labels (or with nothing inside) makes none.
TEST_F(DrawTest, LabelsOfOnePolylineAreOneKitCall) {
  auto calls = [] { return drawn("lines"); };
  const float x[] = {10, 20, 120, 120, 30, -40}, y[] = {10, 10, 10, 50, 50, 200};
  editor::DrawClipped("AB", 1, 2.5f, 100, x, y, 6, 0, 100, 0, 100);
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(numbers(calls()[0]), (std::vector<double>{6}));  // the six characters' strokes
  EXPECT_EQ(drawn("line").size(), 6u);

  kit::record::clearDrawing();
  const float outside[] = {200, 300}, level[] = {50, 50};
  editor::DrawClipped("AB", 1, 2.5f, 100, outside, level, 2, 0, 100, 0, 100);
  EXPECT_TRUE(calls().empty());

  // A labelled trace drawn by DrawRec: its polyline, then its labels in one call.
  gAnswerSet.CharSizeTrace = 2;
  gAnswerSet.LabelPercent = 10;
  openSlot();
  addTrace("XY", {{5, 5}, {50, 5}, {50, 95}, {95, 95}});
  kit::record::clearDrawing();
  editor::DrawRec(1, 1, 2);
  ASSERT_EQ(calls().size(), 1u);
  const auto& d = kit::record::drawing();
  EXPECT_LT(std::find(d.begin(), d.end(), drawn("polyline")[0]), std::find(d.begin(), d.end(), calls()[0]));
}

// Each character's cell runs along its segment, as DrawRotChar draws it at the segment's angle,
// to rounding: segments in every direction, the font's real strokes.
TEST_F(DrawTest, LabelCellsFollowTheSegmentAsTheTurnedCharacterDoes) {
  // A character of three strokes that reach every corner of its cell.
  auto L = [](int a, int b) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%4d%4d\n", a, b);
    return std::string(buf);
  };
  rt::StringLines font(L(32, 1) + L(0, 0) + L(65, 5) + L(0, 0) + L(-15, 15) + L(15, -15) + L(15, 15) + L(-15, -15));
  common::LoadCharSetFrom(font, common::gCharSet);
  for (double degrees : {0.0, 30.0, 90.0, 135.0, 180.0, 200.0, 270.0, 333.3, -45.0}) {
    const double a = degrees * 3.14159265358979 / 180;
    const float x[] = {40, float(40 + 30 * std::cos(a))}, y[] = {50, float(50 + 30 * std::sin(a))};
    kit::record::clearDrawing();
    editor::LabelAlong("A", 1000, 2, 10, x, y);
    const std::vector<std::string> fast = drawn("line");
    kit::record::clearDrawing();
    float px = x[0], py = y[0];
    editor::DrawRotChar(px, py, 'A', 10, common::TextAngleOf(x[1] - x[0], y[1] - y[0]));
    const std::vector<std::string> turned = drawn("line");
    ASSERT_EQ(fast.size(), 3u) << degrees;
    ASSERT_EQ(turned.size(), 3u) << degrees;
    for (std::size_t k = 0; k < 3; ++k) {
      const auto f = numbers(fast[k]), t = numbers(turned[k]);
      for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(f[i], t[i], 1e-4) << degrees << " stroke " << k;
    }
  }
}

TEST_F(DrawTest, RubberBandComesOffOnlyWhenShown) {
  gAnswerSet.ColorRubberBand = 9;
  // Not yet drawn by a mouse move: nothing to take off.
  editor::RubberOn(1, 2);
  editor::RubberOff();
  EXPECT_TRUE(drawn("line").empty());
  editor::RubberOn(1, 2);
  gCommandState.RubberX1 = 5;
  gCommandState.RubberY1 = 6;
  editor::gRubberDrawn = true;  // as the command loop leaves it after a move
  kit::record::clearDrawing();
  editor::RubberOff();
  auto lines = drawn("line");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(numbers(lines[0]), (std::vector<double>{1, 2, 5, 6}));
  EXPECT_NE(kit::record::drawing()[0].find("xor"), std::string::npos);
  EXPECT_EQ(gCommandState.RubberActive, 0);
  editor::RubberOff();  // already off
  gCommandState.RubberShown = false;
  editor::RubberOn(1, 2);
  editor::RubberOff();
  EXPECT_EQ(drawn("line").size(), 1u);
  EXPECT_FALSE(editor::gRubberDrawn);
}

}  // namespace
