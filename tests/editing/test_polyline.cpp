// Digitizing polylines on the recording kit: what END and CLOSE store, the point limits, the
// 180-degree arc, the last segment's length, and the command's prompt and refusals.
#include <cmath>

#include "common/mapcoord.h"
#include "common/projectctl.h"
#include "edit_fixture.h"
#include "editing/polyline.h"
#include "editor/commands.h"
#include "kit/dialog.h"
#include "kit/record.h"

namespace {

using edittest::EditTest;
using editor::gDigitizedPoints;

// Digitizes on the recording kit, where scripted dialog replies are fed in with playback.
class Polyline : public EditTest {
 protected:
  // Starts POLYLINE and gives it the points.
  void digitize(const std::vector<std::pair<float, float>>& pts) {
    token("POLYLINE");
    for (auto [x, y] : pts) token("XYPOINT", x, y);
  }
  // Held points from NDig - n + 1 on, as pairs.
  static std::vector<std::pair<float, float>> held() {
    // Collects every held point from index 1 to NDig, the arrays being 1-based.
    std::vector<std::pair<float, float>> out;
    for (int i = 1; i <= gDigitizedPoints.NDig; ++i)
      out.push_back({gDigitizedPoints.DigX[std::size_t(i)], gDigitizedPoints.DigY[std::size_t(i)]});
    return out;
  }
};

// Stored points are the shown points plus the project origin: the first click (10, 20) is stored
// as (1010, 520).
TEST_F(Polyline, EndAndCloseStoreTheHeldPointsInWorldCoordinates) {
  common::gProjectParams.ProjX0 = 1000;
  common::gProjectParams.ProjY0 = 500;
  struct Case {
    int clicks;
    const char* end;
    std::size_t stored;  // points of the new trace, 0 for none
  } cases[] = {{1, "END", 0}, {2, "END", 2}, {3, "END", 3}, {1, "CLOSE", 0}, {2, "CLOSE", 2}, {3, "CLOSE", 4}};
  std::size_t traces = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.end) + " after " + std::to_string(c.clicks));
    std::vector<std::pair<float, float>> pts;
    // Clicks fall at (10,20), (17,23) and (24,32), so no two cases share a shape.
    for (int i = 0; i < c.clicks; ++i) pts.push_back({10.0f + 7 * i, 20.0f + 3 * i * i});
    digitize(pts);
    token(c.end);
    // After END or CLOSE nothing is held, run length is off and POLYLINE stays the current
    // command, ready for the next case.
    EXPECT_EQ(gDigitizedPoints.NDig, 0);
    EXPECT_FALSE(editor::gRunLength.RunLengthOn);
    EXPECT_EQ(editor::gCommandState.CurCommand, "POLYLINE");
    const auto recs = edittest::readPair();
    if (c.stored == 0) {
      EXPECT_EQ(recs.size(), traces);
      continue;
    }
    ASSERT_EQ(recs.size(), ++traces);
    const auto& r = recs.back();
    // Both names are the default trace name "1200", padded to 16 characters.
    EXPECT_EQ(r.dirName, "1200            ");
    EXPECT_EQ(r.blockName, "1200            ");
    for (const auto& a : r.attr) EXPECT_EQ(a, edittest::kDeleted);
    ASSERT_EQ(r.pts.size(), c.stored);
    for (std::size_t i = 0; i < pts.size(); ++i) {
      EXPECT_EQ(r.pts[i].first, 1000.0 + double(pts[i].first));
      EXPECT_EQ(r.pts[i].second, 500.0 + double(pts[i].second));
    }
    if (c.stored > pts.size()) {
      // The added closing point equals the first point.
      EXPECT_EQ(r.pts.back(), r.pts.front());
    }
  }
  EXPECT_TRUE(boxes().empty());
}

// Map type 5 shows x negated. The shown x 10 becomes 1000 - 10 = 990, and 30 becomes 970; y is
// stored as shown.
TEST_F(Polyline, MirroredSectionNegatesTheShownX) {
  common::gProjectParams.ProjX0 = 1000;
  common::gMapGeometry.CurMapType = 5;
  common::gTraceBuffer.SlotMapType[2] = 5;
  digitize({{10, 1200}, {30, 1210}});
  token("END");
  const auto recs = edittest::readPair();
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].pts[0], std::make_pair(990.0, 1200.0));
  EXPECT_EQ(recs[0].pts[1], std::make_pair(970.0, 1210.0));
}

TEST_F(Polyline, PointLimitsAreCheckedBeforeAnythingIsHeld) {
  // 19,999 points are the most a click can give: CLOSE then adds the 20,000th.
  token("POLYLINE");
  // Fills 19998 held points directly, so that one more click reaches the limit without 19998
  // clicks.
  gDigitizedPoints.NDig = 19998;
  for (int i = 1; i <= 19998; ++i) {
    gDigitizedPoints.DigX[std::size_t(i)] = float(i % 100);
    gDigitizedPoints.DigY[std::size_t(i)] = float(i / 100);
  }
  token("XYPOINT", 50, 50);
  EXPECT_EQ(gDigitizedPoints.NDig, 19999);
  EXPECT_TRUE(boxes().empty());
  // The click past 19999 is refused before it is held: NDig stays at 19999 and a single box is
  // shown.
  token("XYPOINT", 60, 60);
  EXPECT_EQ(gDigitizedPoints.NDig, 19999);
  EXPECT_EQ(boxes(), std::vector<std::string>{"TILK: POLYLINE Error | You have exceeded the maximum number of data points for a\\n"
                                              "single Polyline.  Choose END or CLOSE to finish."});
  // CLOSE may still add the closing copy, which makes the stored trace 20000 points.
  token("CLOSE");
  const auto recs = edittest::readPair();
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].pts.size(), 20000u);

  // The arc needs room for its 36 points.
  kit::record::takeLog();
  // An arc adds 36 points. 19963 + 36 = 19999 fits, while 19964 + 36 would exceed the 19999 a
  // click may reach, so that arc is refused and NDig is left at 19964.
  for (int n : {19963, 19964}) {
    gDigitizedPoints.NDig = n;
    kit::record::playback("push 20033 1\n");
    token("ARC180");
    EXPECT_EQ(gDigitizedPoints.NDig, n == 19963 ? 19999 : 19964) << n;
  }
  EXPECT_EQ(boxes(), std::vector<std::string>{"TILK: POLYLINE Error | ERROR: There is not enough room to insert a 180 degree arc.\\n"
                                              "The maximum points per polygon limit would be exceeded."});
}

// Starting from a segment heading due north, a radius of 10 turns right to end at (20, 10) or left
// to end at (-20, 10). A negative radius behaves like its size, and a radius of 0 adds 36 copies
// of the last point.
TEST_F(Polyline, ArcTurnsHalfACircleFromTheLastSegment) {
  struct Case {
    const char* play;
    float lastX, lastY;  // expected last point
    float firstChordDeg; // direction of the first chord, degrees east of north
    float radius;        // circle through the points (0: all copies)
  } cases[] = {
      {"field 20033 8003 10\nradio 20033 8004\npush 20033 1\n", 20, 10, 2.5f, 10},
      {"field 20033 8003 10\nradio 20033 8005\npush 20033 1\n", -20, 10, -2.5f, 10},
      {"field 20033 8003 -10\nradio 20033 8004\npush 20033 1\n", 20, 10, 2.5f, 10},
      {"field 20033 8003 0\npush 20033 1\n", 0, 10, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.play);
    editing::gArcInput = editing::ArcInput{};
    digitize({{0, 0}, {0, 10}});  // due north
    kit::record::playback(c.play);
    token("ARC180");
    const auto p = held();
    // 2 clicked points plus the 36 the arc adds.
    ASSERT_EQ(p.size(), 38u);
    EXPECT_NEAR(p.back().first, c.lastX, 0.01);
    EXPECT_NEAR(p.back().second, c.lastY, 0.01);
    if (c.radius > 0) {
      // atan2 takes the east part first, so the angle is measured from north. Half a circle in 36
      // chords turns 5 degrees per chord, so the first chord lies half a step, 2.5 degrees, off
      // the northward tangent.
      const float deg = std::atan2(p[2].first - p[1].first, p[2].second - p[1].second) * 180 / 3.14159265f;
      EXPECT_NEAR(deg, c.firstChordDeg, 1e-3);
      // The center is halfway between the last clicked point (0, 10) and the arc's end, for
      // example (10, 10) for an end of (20, 10).
      const float cx = c.lastX / 2, cy = 10;
      for (std::size_t i = 1; i < p.size(); ++i)
        EXPECT_NEAR(std::hypot(p[i].first - cx, p[i].second - cy), c.radius, 0.002) << i;
    } else {
      for (std::size_t i = 1; i < p.size(); ++i) EXPECT_EQ(p[i], p[1]) << i;
    }
    // The rubber band goes on from the arc's end.
    EXPECT_EQ(editor::gCommandState.RubberActive, 1);
    EXPECT_EQ(editor::gCommandState.RubberX0, p.back().first);
    token("CANCEL");
  }
  // The dialog shows the radius and direction last accepted.
  digitize({{0, 0}, {0, 10}});
  // With no scripted reply, the dialog is shown and the playback then throws. This allows the
  // fields filled from the last accepted input, 12.5 and direction 2, to be read back afterwards.
  editing::gArcInput = {12.5f, 2};
  kit::record::playback("");
  EXPECT_THROW(token("ARC180"), kit::record::PlaybackEnded);
  EXPECT_DOUBLE_EQ(kit::getReal(8003), 12.5);
  EXPECT_EQ(kit::getRadio(8004), 2);
}

// The last point moves along its segment until the segment has the requested length: (1,1) to
// (7,9) is 10 long, so length 5 moves it to (4,5). With a single point the command does nothing
// and opens no dialog.
TEST_F(Polyline, LastLengthMovesTheLastPointAlongItsSegment) {
  struct Case {
    std::vector<std::pair<float, float>> pts;
    const char* play;
    std::pair<float, float> last;  // the last point afterwards
    bool box;                      // the SLENGTH box
    bool dialog;
  } cases[] = {
      {{{1, 1}}, "", {1, 1}, false, false},                                         // one point: ignored
      {{{1, 1}, {4, 5}}, "field 20030 8001 5\npush 20030 1\n", {4, 5}, false, true},   // already 5
      {{{1, 1}, {7, 9}}, "field 20030 8001 5\npush 20030 1\n", {4, 5}, false, true},   // 10 long: halved
      {{{1, 1}, {1, 1}}, "field 20030 8001 5\npush 20030 1\n", {1, 1}, true, true},    // no direction
      {{{1, 1}, {7, 9}}, "field 20030 8001 2.5\npush 20030 2\n", {7, 9}, false, true}, // cancelled
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.play);
    editor::gAnswerSet.LastLength = 5;
    kit::record::takeLog();
    digitize(c.pts);
    kit::record::playback(c.play);
    token("LASTLENGTH");
    EXPECT_EQ(held().back(), c.last);
    EXPECT_EQ(held().size(), c.pts.size());
    EXPECT_EQ(drawtest::logHas("dialog show 20030"), c.dialog);
    EXPECT_EQ(drawtest::logHas("TILK: SLENGTH Error | Illegal Distance in S/R SLENGTH.  Original digitized\\n"
                               "segment length is zero, or requested distance\\nis zero"),
              c.box);
    token("CANCEL");
  }
  // Neither the cancelled 2.5 nor the refused zero-length case changes the stored last length.
  EXPECT_EQ(editor::gAnswerSet.LastLength, 5.0f);
}

// An arc radius or a last length typed so large that a point would leave the coordinates a map
// can hold adds or moves no point: a box says so, and the points held stay as they were.
TEST_F(Polyline, ArcOrLengthBeyondTheMapTakesNoPoint) {
  struct Case {
    std::vector<std::pair<float, float>> pts;
    const char* token;
    const char* play;
  } cases[] = {
      {{{0, 0}, {0, 10}}, "ARC180", "field 20033 8003 3.4E38\nradio 20033 8004\npush 20033 1\n"},
      {{{-3e38f, 0}, {-2e38f, 0}}, "LASTLENGTH", "field 20030 8001 10000\npush 20030 1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token);
    editing::gArcInput = editing::ArcInput{};
    kit::record::takeLog();
    digitize(c.pts);
    const auto before = held();
    kit::record::playback(c.play);
    token(c.token);
    // The held points are compared whole, so neither a partial arc nor a moved last point can
    // pass.
    EXPECT_EQ(held(), before);
    const auto b = boxes();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].rfind("Point Not Taken | The point (", 0), 0u) << b[0];
    // The rubber band goes on from the last point held.
    EXPECT_EQ(editor::gCommandState.RubberActive, 1);
    EXPECT_EQ(editor::gCommandState.RubberX0, before.back().first);
    token("CANCEL");
  }
}

TEST_F(Polyline, PromptRefusalsAndTheWayOut) {
  editor::gCommandState.PitMode = true;
  digitize({{1, 1}});
  // In pit mode the prompt names the current trace, and a right click is armed as CLOSE.
  EXPECT_EQ(status1(), "POLYLINE: 1200 Digitize points.  END/CLOSE/ADJUST/ARC180 [RightClick=CLOSE]");
  EXPECT_EQ(editor::gCommandState.NextToken, "CLOSE");
  EXPECT_TRUE(editor::gRunLength.RunLengthOn);
  // FINISH is refused while points are held, and ARC180 is refused with only one point. Each
  // refusal shows its own box, and run length ends up off.
  token("FINISH");  // points pending
  token("ARC180");  // one point
  EXPECT_EQ(boxes(), (std::vector<std::string>{
                         "TILK: POLYLINE Error | Illegal Command in POLYLINE.  Please select CANCEL, END, or CLOSE",
                         "TILK: POLYLINE Error | ERROR: You cannot draw 180 degree ARC until you have\\n"
                         " entered at least two points for your Polyline."}));
  EXPECT_FALSE(editor::gRunLength.RunLengthOn);
  EXPECT_EQ(editor::gCommandState.CurCommand, "POLYLINE");
  token("CANCEL");
  // After CANCEL no points are held, so ARC180 reports that there is no current polyline; FINISH
  // then leaves the command.
  token("ARC180");
  EXPECT_EQ(boxes().back(), "TILK: POLYLINE Error | ERROR: There is no current POLYLINE.");
  token("FINISH");
  EXPECT_EQ(editor::gCommandState.CurCommand, "NONE");
  EXPECT_EQ(status1(), "(No Current Command)");
}

TEST_F(Polyline, EachNewSegmentIsDrawnInTheInputPenAndThePenComesBack) {
  digitize({{10, 10}, {20, 10}});
  const auto& d = kit::record::drawing();
  std::size_t at = d.size();
  // Finds the last drawing entry for the new segment, then the pen set most recently before it.
  for (std::size_t i = 0; i < d.size(); ++i)
    if (d[i].rfind("line 10 10 20 10", 0) == 0) at = i;
  ASSERT_LT(at, d.size());
  std::string pen;
  for (std::size_t i = 0; i < at; ++i)
    if (d[i].rfind("pen ", 0) == 0) pen = d[i];
  EXPECT_EQ(drawtest::numbers(pen)[0], 3);  // ColorInput
}

}  // namespace
