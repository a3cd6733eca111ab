// Benches, the layer-done tests of the redraw, the cursor read-out and the trace name of an
// elevation.
#include "editor/bench.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/numtext.h"
#include "drawtest.h"
#include "kit/window.h"

namespace {

using drawtest::DrawTest;

using editor::gAnswerSet;
using editor::gCommandState;

// Parses a trace name back into a number, so the checks compare the bench height by value rather
// than by its exact text. A name that does not parse fails the expectation and gives -1.
float nameValue(const rt::Text<16>& name) {
  float v = -1;
  EXPECT_TRUE(common::TextToReal(name.view(), v)) << name.str();
  return v;
}

TEST_F(DrawTest, BenchTraceNameKeepsTheHeightInTheBench) {
  struct Case {
    double z0, dz;
    const char* name;
    int level;
    const char* want;
  };
  // The wanted names fit the bench base plus the old name's height above ProjZ0 modulo ProjDZ,
  // where the base is ProjZ0 + (level - 1) * ProjDZ. For "105" at level 12 the base is 110 and 105
  // mod 10 = 5, giving 115. For "1255.3" with z0 1100.3 at level 3 the base is 1120.3 and (1255.3
  // - 1100.3) mod 10 = 5, giving 1125.3.
  const Case cases[] = {
      {0, 10, "105", 12, "115."},
      // In single precision this came out as 115.297.
      {0, 10, "105.3", 12, "115.300"},
      {0, 10, "110.5", 16, "150.5"},
      {1100.3, 10, "1255.3", 3, "1125.300"},
      {0, 10, "TOPO", 4, "30.0"},  // not a number: the bench's base
      {0, 10, "", 1, "0."},
  };
  // Set once for every case; levels up to 16 lie well inside it.
  common::gProjectParams.ProjNZ = 50;
  for (const auto& c : cases) {
    common::gProjectParams.ProjZ0 = c.z0;
    common::gProjectParams.ProjDZ = c.dz;
    gAnswerSet.CurTraceName = c.name;
    gAnswerSet.CurLevel = c.level;
    editor::BenchTraceName();
    EXPECT_EQ(gAnswerSet.CurTraceName.str(), c.want) << c.name;
    // The name is a fixed 16-character text, so a leading blank would mean the value was
    // right-justified.
    EXPECT_EQ(gAnswerSet.CurTraceName[0] != ' ', true) << "left-justified";
  }
}

// BenchUp moves only in pit design with a single-level view, and never above ProjNZ. BenchDown
// never goes below level 1. Each move that happens rewrites the trace name onto the new bench.
TEST_F(DrawTest, BenchMoves) {
  common::gProjectParams.ProjZ0 = 0;
  common::gProjectParams.ProjDZ = 10;
  common::gProjectParams.ProjNZ = 16;
  // Starts true, so the expectation below shows that BenchUp itself clears it when it refuses to
  // move.
  bool changed = true;
  gAnswerSet.CurLevel = 15;
  gAnswerSet.CurTraceName = "110.5";
  editor::BenchUp(changed);  // plain digitizing
  EXPECT_FALSE(changed);
  EXPECT_TRUE(drawtest::logHas("beep"));
  EXPECT_EQ(gAnswerSet.CurLevel, 15);

  gCommandState.PitMode = true;
  gAnswerSet.SingleLevelView = 0;
  kit::record::takeLog();
  editor::BenchUp(changed);
  EXPECT_FALSE(changed);
  EXPECT_TRUE(drawtest::logHas("beep"));

  gAnswerSet.SingleLevelView = 1;
  kit::record::takeLog();
  editor::BenchUp(changed);
  EXPECT_TRUE(changed);
  EXPECT_EQ(gAnswerSet.CurLevel, 16);
  // The new base is (16 - 1) * 10 = 150, and the old name's 110.5 mod 10 = 0.5 is kept.
  EXPECT_FLOAT_EQ(nameValue(gAnswerSet.CurTraceName), 150.5f);
  EXPECT_TRUE(drawtest::logHas("status 5 | L:  16"));
  EXPECT_TRUE(drawtest::logHas("status 4 | z:150."));
  // A bench move writes the level and elevation parts but not part 2, the x read-out.
  EXPECT_FALSE(drawtest::logHas("status 2 |"));
  // At the top the bench stays, with a beep; the name still follows the bench.
  gAnswerSet.CurTraceName = "42";
  kit::record::takeLog();
  editor::BenchUp(changed);
  EXPECT_FALSE(changed);
  EXPECT_EQ(gAnswerSet.CurLevel, 16);
  EXPECT_TRUE(drawtest::logHas("beep"));
  EXPECT_FLOAT_EQ(nameValue(gAnswerSet.CurTraceName), 152.0f);
  gAnswerSet.CurLevel = 1;
  editor::BenchDown(changed);
  EXPECT_FALSE(changed);
  EXPECT_EQ(gAnswerSet.CurLevel, 1);
  // From level 2 the bench drops to 1, whose base is 0, so 152 keeps only its 2 above the bench.
  gAnswerSet.CurLevel = 2;
  editor::BenchDown(changed);
  EXPECT_TRUE(changed);
  EXPECT_EQ(gAnswerSet.CurLevel, 1);
  EXPECT_FLOAT_EQ(nameValue(gAnswerSet.CurTraceName), 2.0f);
}

TEST_F(DrawTest, PhaseDoneTable) {
  struct Case {
    const char* what;
    bool pit;
    int limitsOn, above, below, showPhases, show1, show2, show3;
    short back, front;
    int code;
    bool done;  // with records still to draw in every slot
  };
  // In plain mode codes 1 and 2 follow the section behind and the one in front of CurMap. A back
  // of -1 or a front of 0 means there is no such section. In pit mode codes 1 to 3 follow
  // ShowPhases together with ShowPhase1 to ShowPhase3.
  const Case cases[] = {
      {"edited map", false, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, false},
      {"plain, limits off", false, 0, 1, 1, 0, 0, 0, 0, 5, 7, 1, true},
      {"plain, behind shown", false, 1, 0, 1, 0, 0, 0, 0, 5, 7, 1, false},
      {"plain, behind off", false, 1, 1, 0, 0, 0, 0, 0, 5, 7, 1, true},
      // The redraw draws the neighbours only at one level: any other count is done at once.
      {"plain, behind at 2 levels", false, 1, 1, 2, 0, 0, 0, 0, 5, 7, 1, true},
      {"plain, no section behind", false, 1, 1, 1, 0, 0, 0, 0, -1, 7, 1, true},
      {"plain, in front shown", false, 1, 1, 1, 0, 0, 0, 0, 5, 7, 2, false},
      {"plain, no section in front", false, 1, 1, 1, 0, 0, 0, 0, 5, 0, 2, true},
      {"plain, slot 5 not shown", false, 1, 1, 1, 0, 0, 0, 0, 5, 7, 3, true},
      {"pit, phase 1 shown", true, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, false},
      {"pit, phases off", true, 0, 0, 0, 0, 1, 1, 1, 0, 0, 2, true},
      {"pit, phase 2 off", true, 0, 0, 0, 1, 1, 0, 1, 0, 0, 2, true},
      {"pit, phase 3 shown", true, 0, 0, 0, 1, 0, 0, 1, 0, 0, 3, false},
  };
  for (const auto& c : cases) {
    gCommandState.PitMode = c.pit;
    auto& a = gAnswerSet;
    a.CurMap = 4;
    a.LevelLimitsOn = c.limitsOn, a.LevelsAbove = c.above, a.LevelsBelow = c.below;
    a.ShowPhases = c.showPhases, a.ShowPhase1 = c.show1, a.ShowPhase2 = c.show2, a.ShowPhase3 = c.show3;
    editor::gMapNeighbours.BackMap[4] = c.back;
    editor::gMapNeighbours.FrontMap[4] = c.front;
    // Slots 2 to 6 each hold 3 records. A RedrawRec of 2 leaves records still to draw in every
    // slot, while 4 lies past the last one, so every code must then report done.
    for (int s = 2; s <= 6; ++s) common::gTraceBuffer.SlotCount[std::size_t(s)] = 3;
    editor::gRedrawState.RedrawRec.fill(2);
    EXPECT_EQ(editor::PhaseDone(c.code), c.done) << c.what;
    editor::gRedrawState.RedrawRec.fill(4);
    EXPECT_TRUE(editor::PhaseDone(c.code)) << c.what << ": all drawn";
  }
  // Codes outside 1 to 3 show an error box and raise ProgramStop instead of returning.
  EXPECT_THROW(editor::PhaseDone(4), editor::ProgramStop);
  EXPECT_TRUE(drawtest::logHas("box TILK Error | Illegal Phase Code in Function PhaseDone"));
}

// Each check is done while its layer is switched off. Once a layer is shown, it is pending while
// its next index is within the count. For example, row 2 of 2 still draws and row 3 is done;
// headers with next 1 and end 2 still draw, and next 3 is done.
TEST_F(DrawTest, OtherLayersDoneTests) {
  EXPECT_TRUE(editor::GradeRowsDone(1));  // grade blocks off
  gAnswerSet.ShowGradeBlocks = 1;
  editor::gRedrawState.GradeRowCount = 2;
  EXPECT_FALSE(editor::GradeRowsDone(2));
  EXPECT_TRUE(editor::GradeRowsDone(3));
  auto& r = editor::gRedrawState;
  EXPECT_TRUE(editor::PlotPointsDone());
  EXPECT_TRUE(editor::PlotHeadersDone());
  gAnswerSet.ShowPlot = 1;
  r.PlotPointNext = 1, r.PlotPointEnd = 5, r.PlotHeaderNext = 1, r.PlotHeaderEnd = 0;
  EXPECT_FALSE(editor::PlotPointsDone());
  EXPECT_TRUE(editor::PlotHeadersDone());  // no polygons
  r.PlotHeaderEnd = 2;
  EXPECT_FALSE(editor::PlotHeadersDone());
  r.PlotHeaderNext = 3;
  EXPECT_TRUE(editor::PlotHeadersDone());
  // The DXF map is drawn in pit design only, when chosen and shown.
  common::gTraceBuffer.SlotCount[6] = 3;
  r.RedrawRec[6] = 1;
  EXPECT_TRUE(editor::SlotPending());
  gCommandState.PitMode = true;
  gAnswerSet.ShowDXF = 1;
  EXPECT_TRUE(editor::SlotPending());
  gAnswerSet.DxfMapSet = 1;
  EXPECT_FALSE(editor::SlotPending());
  r.RedrawRec[6] = 4;
  EXPECT_TRUE(editor::SlotPending());
}

// ------------------------------------------------------------------------------------------
// Cursor read-out

// The number after the prefix of a status part.
double partValue(int part, const char* prefix) {
  // Fails if the part does not begin with the prefix. std::stod throws if the rest does not start
  // with a number.
  std::string s = kit::statusText(part);
  EXPECT_EQ(s.rfind(prefix, 0), 0u) << s;
  return std::stod(s.substr(std::string(prefix).size()));
}

// The project origin is (1000, 2000, 100) and the block sizes are 10, 20 and 15, with no rotation
// unless a case sets one.
class Readout : public drawtest::DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    auto& p = common::gProjectParams;
    p.ProjX0 = 1000, p.ProjY0 = 2000, p.ProjZ0 = 100;
    p.ProjDX = 10, p.ProjDY = 20, p.ProjDZ = 15;
    p.ProjRotation = 0;
  }
  // Builds the event in user coordinates. The kind defaults to a mouse move.
  void readAt(float x, float y, int kind = kit::MouseMove) {
    kit::Event e;
    e.kind = kind;
    e.ux = x;
    e.uy = y;
    editor::CursorReadout(e);
  }
};

// The block indices come from the unrotated offsets: int(50 / 10 + 1) = 6 and int(20 / 20 + 1) =
// 2. The world x and y, by contrast, are rotated, e.g. x = 1000 + 43.301 + 10 = 1053.301.
TEST_F(Readout, RotatedPlanAgainstTheRotationFormula) {
  common::gProjectParams.ProjRotation = 30;
  common::gMapGeometry = {{0, 0, 250}, {500, 500, 250}, 1};
  readAt(50, 20);
  const double t = 30 * 3.14159265358979 / 180;
  // Turned clockwise by the rotation about the origin.
  EXPECT_NEAR(partValue(2, "x:"), 1000 + 50 * std::cos(t) + 20 * std::sin(t), 2e-3);
  EXPECT_NEAR(partValue(3, "y:"), 2000 - 50 * std::sin(t) + 20 * std::cos(t), 2e-3);
  EXPECT_NEAR(editor::gCursorWorld.X, 1000 + 50 * std::cos(t) + 20 * std::sin(t), 1e-3);
  EXPECT_EQ(kit::statusText(4), "z:250.");  // the map's elevation, whatever the cursor
  EXPECT_EQ(kit::statusText(6), "C:  6");
  EXPECT_EQ(kit::statusText(7), "R:  2");
  EXPECT_EQ(kit::statusText(5), "L:  11");  // (250 - 100) / 15 + 1
}

// In pit design the elevation is the current bench's base, 100 + (4 - 1) * 15 = 145, not the map's
// 250.
TEST_F(Readout, PitPlanShowsTheBench) {
  gCommandState.PitMode = true;
  gAnswerSet.CurLevel = 4;
  common::gMapGeometry = {{0, 0, 250}, {500, 500, 250}, 1};
  readAt(-5, 5);
  EXPECT_EQ(kit::statusText(4), "z:145.");
  EXPECT_EQ(kit::statusText(5), "L:   4");
  EXPECT_EQ(kit::statusText(6), "C:  0");  // int(-0.5 + 1)
}

// On a section the cursor's y is the elevation, so the level is int((400 - 100) / 15 + 1) = 21.
// For type 6 the cursor's x runs along the unit direction (300, 400) / 500 = (0.6, 0.8) from the
// first corner.
TEST_F(Readout, SectionsPerMapType) {
  struct Case {
    int type;
    double east, north;  // at the cursor (30, 400)
  };
  const Case cases[] = {
      {2, 5000, 2000 - 30.0},  // mirrored: moving right decreases the northing
      {3, 5000, 2000 + 30.0},
      {4, 1000 + 30.0, 7000},
      {5, 1000 - 30.0, 7000},
      {6, 5000 + 0.6 * 30, 7000 + 0.8 * 30},
  };
  for (const auto& c : cases) {
    common::gMapGeometry = {{5000, 7000, 0}, {5300, 7400, 500}, c.type};
    kit::record::takeLog();
    readAt(30, 400);
    EXPECT_NEAR(partValue(2, "x:"), c.east, 1e-3) << c.type;
    EXPECT_NEAR(partValue(3, "y:"), c.north, 1e-3) << c.type;
    EXPECT_NEAR(partValue(4, "z:"), 400, 1e-3) << c.type;
    // Block indices of the world point in the project frame.
    EXPECT_EQ(kit::statusText(6), "C:" + editor::BlockIndexText(c.east - 1000, 10)) << c.type;
    EXPECT_EQ(kit::statusText(7), "R:" + editor::BlockIndexText(c.north - 2000, 20)) << c.type;
    EXPECT_EQ(kit::statusText(5), "L:  21") << c.type;
  }
}

TEST_F(Readout, WithoutAPositionOnlyElevationAndLevel) {
  common::gMapGeometry = {{0, 0, 250}, {500, 500, 250}, 1};
  // The huge coordinates show that a no-position event ignores the cursor entirely.
  readAt(1e12f, 1e12f, editor::kNoPosition);
  for (int part : {2, 3, 6, 7}) EXPECT_FALSE(drawtest::logHas("status " + std::to_string(part) + " |"));
  EXPECT_TRUE(drawtest::logHas("status 4 | z:250."));
  EXPECT_TRUE(drawtest::logHas("status 5 | L:  11"));
}

// The index is int(value / size + 1) in three characters. 9990 / 10 + 1 = 1000 and -1010 / 10 + 1
// = -100 do not fit, so both give "---".
TEST(BlockIndexText, RangeAndUncomputable) {
  EXPECT_EQ(editor::BlockIndexText(0, 10), "  1");
  EXPECT_EQ(editor::BlockIndexText(9989.9, 10), "999");
  EXPECT_EQ(editor::BlockIndexText(9990, 10), "---");
  EXPECT_EQ(editor::BlockIndexText(-1000, 10), "-99");
  EXPECT_EQ(editor::BlockIndexText(-1010, 10), "---");
  EXPECT_EQ(editor::BlockIndexText(5, 0), "---");            // no block size
  EXPECT_EQ(editor::BlockIndexText(1.0e15, 0.001), "---");   // far beyond the integer range
  EXPECT_EQ(editor::BlockIndexText(-1.0e15, 0.001), "---");
}

TEST(RealName, LeftJustifiedInRfmtsFormat) {
  rt::Text<16> n{"xxxxxxxxxxxxxxxx"};
  // Every one of the 16 characters is overwritten: the filler x's become trailing blanks, as the
  // last-character check below shows.
  editor::RealName(n, 1260.0f);
  EXPECT_EQ(n.str(), "1260.");
  editor::RealName(n, -12.25f);
  EXPECT_EQ(n.str(), "-12.25");
  EXPECT_EQ(n[15], ' ');
}

}  // namespace
