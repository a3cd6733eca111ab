// The switchback command on a small map: the arc and tangent point for neighbours at 60 and 120
// degrees in both orders, the new trace in polyline order with the picked record's name and
// attributes, UNDOIT bringing the old one back, the point limit, the turns without geometry, and
// the refusals that keep a switchback in progress.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "editing/edit_fixture.h"
#include "editing/undo.h"
#include "editor/seams.h"
#include "pitdesign/expandrequest.h"
#include "pitdesign/swback.h"
#include "tests/pitdesign/commandfixture.h"

namespace {

using edittest::Record;
using P = std::pair<double, double>;
using Pts = std::vector<P>;

constexpr int kInput = 3, kErase = 9, kRoad = 8;  // pens of the fixture
constexpr double kPi = 3.14159265358979323846;
const char* const kZeroBox =
    "TILK: SWBACK Error | ERROR:  Cannot add switchback to this road\\nZero length segment exists.  Try filtering map.";
const char* const kNoBeforeBox =
    "TILK: SWBACK Error | ERROR:  Cannot add switchback to this road\\nNo segment before the spot segment to turn from.";
const char* const kNoAfterBox =
    "TILK: SWBACK Error | ERROR:  Cannot add switchback to this road\\nNo segment after the spot segment to turn from.";
const char* const kReminderBox =
    "TILK: SWBACK Error | Please select Finish to Complete the Switchback,\\nor Cancel to Cancel the Switchback.";
const char* const kOffBox =
    "TILK: SWBACK Error | Tangent Point must be on original trace chosen\\nfor the Switchback.  Pick new tangent "
    "point, or CANCEL.";

P lerp(P a, P b, double t) { return {a.first + t * (b.first - a.first), a.second + t * (b.second - a.second)}; }
double dist(P a, P b) { return std::hypot(a.first - b.first, a.second - b.second); }

// A point a fraction t along segment a-b, moved off it sideways by `off`.
P beside(P a, P b, double t, double off) {
  const double l = dist(a, b);
  const P m = lerp(a, b, t);
  return {m.first - off * (b.second - a.second) / l, m.second + off * (b.first - a.first) / l};
}

class Switchback : public pittest::PitCommandTest {
 protected:
  void SetUp() override {
    PitCommandTest::SetUp();
    mark_ = 0;
    editor::gPitWork = editor::PitWork{};
    pitdesign::gExpandRequest = pitdesign::ExpandRequest{};
    pitdesign::gSwitchback = pitdesign::SwitchbackState{};
    editing::gUndoList = editing::UndoList{};
    editor::gAnswerSet.ColorErase = kErase;
    editor::gAnswerSet.ColorHiliteRoad = kRoad;
    editor::gAnswerSet.ShowRamp = 1;
  }
  // A road polyline with a feature type and a second name; its record number.
  int addRoad(const Pts& pts, const char* name = "1210", const char* type = "RAMP", const char* name2 = "1225") {
    auto& t = common::gTraceBuffer;
    t.KeepAttrs = 1;
    t.TraceType = type;
    t.TraceName2 = name2;
    t.TraceAttr3 = t.TraceAttr4 = common::kDeletedName;
    t.TraceName = name;
    t.TraceNpt = int(pts.size());
    for (std::size_t i = 0; i < pts.size(); ++i) {
      t.TraceX[i + 1] = float(pts[i].first);
      t.TraceY[i + 1] = float(pts[i].second);
    }
    t.SlotRec[2] = t.SlotCount[2] + 1;
    EXPECT_EQ(common::WriteTrace(), 0);
    t.KeepAttrs = 0;
    return t.SlotCount[2];
  }
  // One token after the trace record, the work points and the slots were left as the redraw
  // leaves them between tokens.
  void step(const char* t, P at = {0, 0}) {
    auto& b = common::gTraceBuffer;
    b.ReadSlot = b.WriteSlot = 3;
    b.TraceName = b.TraceType = b.TraceName2 = "SPOILT";
    b.TraceNpt = 2;
    common::gWorkPoints.WorkX.fill(-7);
    common::gWorkPoints.WorkY.fill(-7);
    token(t, float(at.first), float(at.second));
  }
  static Pts mapPoints(const Record& r) {
    Pts out;
    for (const P& w : r.pts)
      out.push_back({w.first - common::gProjectParams.ProjX0, w.second - common::gProjectParams.ProjY0});
    return out;
  }
  static Pts switchbackPoints() {
    Pts out;
    for (int i = 1; i <= 12; ++i)
      out.push_back({pitdesign::gSwitchback.PointX[std::size_t(i)], pitdesign::gSwitchback.PointY[std::size_t(i)]});
    return out;
  }
  void markDrawing() { mark_ = kit::record::drawing().size(); }
  // The lines drawn since the mark in the pen, normal plot mode.
  std::vector<std::string> linesIn(int pen) const {
    std::vector<std::string> out;
    bool in = false;
    const std::vector<std::string>& d = kit::record::drawing();
    for (std::size_t i = 0; i < d.size(); ++i) {
      const std::string& l = d[i];
      if (l.rfind("pen ", 0) == 0) in = l.rfind("pen " + std::to_string(pen) + " 0 0 ", 0) == 0 && l.ends_with(" normal");
      if (in && i >= mark_ && l.rfind("line ", 0) == 0) out.push_back(l.substr(5));
    }
    return out;
  }
  static std::vector<Record> live() {
    std::vector<Record> out;
    for (const Record& r : edittest::readPair())
      if (r.dirName != edittest::kDeleted) out.push_back(r);
    return out;
  }
  std::size_t mark_ = 0;
};

// Spot segment 2 from (40, 50) to (60, 50), radius 20. The segment before it meets it at the
// angle, and so does the segment after it (turning the other way); two more segments follow.
Pts road(double angle) {
  const double a = angle * kPi / 180, c = std::cos(a), s = std::sin(a);
  const P p2{40, 50}, p3{60, 50};
  const P p1{p2.first - 10 * c, p2.second - 10 * s}, p4{p3.first + 10 * c, p3.second - 10 * s};
  const P p5{p4.first + 10, p4.second}, p6{p5.first + 10, p5.second};
  return {p1, p2, p3, p4, p5, p6};
}

TEST_F(Switchback, ArcAndTangentPointReplaceTheStretchInEitherOrder) {
  struct Case {
    double angle;
    int tanSeg;  // 4: after the spot (arc about P2), 1: before it (arc about P3)
  } cases[] = {{60, 4}, {120, 4}, {60, 1}, {120, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(int(c.angle)) + " degrees, tangent on segment " + std::to_string(c.tanSeg));
    SetUp();
    const Pts pts = road(c.angle);
    const int rec = addRoad(pts);
    const std::size_t t = std::size_t(c.tanSeg);
    const P click = beside(pts[t - 1], pts[t], 0.3, 0.4);
    step("SWBACK");
    EXPECT_EQ(editor::gCommandState.NextToken, "NEWPICK");
    step("XYPOINT", {50, 50.5});
    ASSERT_EQ(editor::gPitWork.RoadCount, 1);
    EXPECT_EQ(pitdesign::gSwitchback.SpotSeg, 2);
    kit::setPlotMode(kit::ModeXor);
    kit::setColour(1, 2, 3);
    markDrawing();
    step("XYPOINT", click);
    ASSERT_EQ(editor::gDigitizedPoints.NDig, 12);
    EXPECT_EQ(pitdesign::gSwitchback.TanSeg, c.tanSeg);

    const bool after = c.tanSeg > 2;
    const P centre = after ? pts[1] : pts[2];
    const P start = after ? P{20, 50} : P{80, 50};
    const P far = after ? pts[0] : pts[3];  // the neighbour's other end
    const double r = 20, ln = dist(centre, far);
    const P end{centre.first + r * (centre.first - far.first) / ln, centre.second + r * (centre.second - far.second) / ln};
    const Pts sw = switchbackPoints();
    EXPECT_NEAR(dist(sw[0], start), 0, 1e-4 * r);
    EXPECT_NEAR(dist(sw[10], end), 0, 1e-4 * r);
    for (int k = 0; k < 11; ++k) EXPECT_NEAR(dist(sw[std::size_t(k)], centre), r, 1e-4 * r) << k;
    const double d1 = dist(click, pts[t - 1]), d2 = dist(click, pts[t]);
    EXPECT_NEAR(dist(sw[11], lerp(pts[t - 1], pts[t], d1 / (d1 + d2))), 0, 1e-4);

    // The preview: 11 segments in the input pen, normal mode; the caller's pen and mode back.
    const std::vector<std::string> preview = linesIn(kInput);
    EXPECT_EQ(preview.size(), 11u);
    EXPECT_EQ(kit::plotMode(), kit::ModeXor);

    step("FINISH");
    EXPECT_EQ(editor::gCommandState.CurCommand, "NONE");
    EXPECT_EQ(editor::gDigitizedPoints.NDig, 0);
    Pts expect;
    if (after) {
      expect = {pts[0], pts[1]};
      expect.insert(expect.end(), sw.begin(), sw.end());
      expect.insert(expect.end(), pts.begin() + c.tanSeg, pts.end());
    } else {
      expect = {pts[0]};
      expect.insert(expect.end(), sw.rbegin(), sw.rend());
      expect.insert(expect.end(), pts.begin() + 2, pts.end());
    }
    const std::vector<Record> recs = edittest::readPair();
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].dirName, edittest::kDeleted) << "the old record deleted";
    const Record& n = recs[1];
    EXPECT_EQ(n.dirName, edittest::padded("1210"));
    EXPECT_EQ(n.attr[0], edittest::padded("RAMP"));
    EXPECT_EQ(n.attr[1], edittest::padded("1225"));
    const Pts got = mapPoints(n);
    ASSERT_EQ(got.size(), expect.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(dist(got[i], expect[i]), 0, 1e-4) << i;

    // UNDOIT brings the old road back beside the new one.
    step("UNDOIT");
    step("FINISH");
    const std::vector<Record> after2 = live();
    ASSERT_EQ(after2.size(), 2u);
    EXPECT_EQ(after2[0].dirName, edittest::padded("1210"));
    const Pts back = mapPoints(after2[0]);
    ASSERT_EQ(back.size(), pts.size());
    for (std::size_t i = 0; i < pts.size(); ++i) EXPECT_NEAR(dist(back[i], pts[i]), 0, 1e-4) << i;
    EXPECT_EQ(rec, 1);
  }
}

// A polyline of 19,988 points takes a switchback and then holds 20,000; one more point is too
// many. Turns without geometry are refused, saying why, before any point is computed, and the
// switchback is dropped.
TEST_F(Switchback, PointLimitAndTurnsWithoutGeometry) {
  auto longRoad = [](int n) {
    Pts p{{40, 50}, {60, 50}, {65, 41.34}};
    for (int i = 3; i < n; ++i) p.push_back({70 + (i % 2) * 0.5, 10 + 20.0 * i / n});
    return p;
  };
  const char* const tooMany =
      "TILK: SWBACK Error | There are too many points in the currently picked polyline.\\nSwitchback cannot insert "
      "additional points!";
  struct Case {
    const char* what;
    Pts pts;
    P tangent;
    const char* box;  // nullptr: taken
    std::size_t count;  // points of the new trace
  } cases[] = {
      {"19,988 points, tangent on the spot segment", longRoad(19988), {45, 50.3}, nullptr, 20000},
      {"19,989 points", longRoad(19989), {45, 50.3}, tooMany, 0},
      {"spot on the first segment, tangent after it", {{40, 50}, {60, 50}, {65, 41.34}, {75, 41.34}}, {70, 41.8}, kNoBeforeBox, 0},
      {"spot on the last segment, tangent before it", {{25, 41.34}, {35, 41.34}, {40, 50}, {60, 50}}, {30, 41.8}, kNoAfterBox, 0},
      {"neighbour of no length", {{40, 50}, {40, 50}, {60, 50}, {65, 41.34}}, {63, 45}, kZeroBox, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    addRoad(c.pts);
    step("SWBACK");
    step("XYPOINT", {50, 50.5});
    ASSERT_EQ(editor::gPitWork.RoadCount, 1);
    markDrawing();
    kit::record::takeLog();
    step("XYPOINT", c.tangent);
    if (c.box) {
      EXPECT_EQ(boxes(), std::vector<std::string>{c.box});
      EXPECT_EQ(editor::gDigitizedPoints.NDig, 0);
      EXPECT_EQ(editor::gPitWork.RoadCount, 0);
      EXPECT_EQ(editor::gPickList.CurPick, 0);
      EXPECT_TRUE(linesIn(kInput).empty()) << "no preview";
      EXPECT_EQ(status1(), "SWBACK: Last Switchback Cancelled.  Choose another or FINISH");
      step("FINISH");
      EXPECT_EQ(live().size(), 1u);
      EXPECT_EQ(edittest::readPair().size(), 1u);
      continue;
    }
    EXPECT_TRUE(boxes().empty());
    step("FINISH");
    const std::vector<Record> recs = live();
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].pts.size(), c.count);
  }
}

// A neighbour running straight on: the arc's ends lie opposite each other about P2 = (40, 50),
// at (20, 50) and (60, 50), and the turn is the half circle between them in steps of 18
// degrees, on the tangent point's side, or on the left of the way from (20, 50) to (60, 50)
// (north) when the tangent lies on the road's line. The switchback is stored in polyline order.
TEST_F(Switchback, NeighbourStraightOnGetsAHalfCircle) {
  struct Case {
    const char* what;
    Pts pts;
    P click, tangent;
    double side;  // +1 north, -1 south
  } cases[] = {
      {"road turning south after the spot", {{20, 50}, {40, 50}, {60, 50}, {65, 41.34}}, {63, 45.2}, {0, 0}, -1},
      {"road straight on", {{20, 50}, {40, 50}, {60, 50}, {80, 50}, {100, 50}}, {70, 50.2}, {70, 50}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    addRoad(c.pts);
    step("SWBACK");
    step("XYPOINT", {50, 50.5});
    ASSERT_EQ(pitdesign::gSwitchback.SpotSeg, 2);
    kit::record::takeLog();
    step("XYPOINT", c.click);
    EXPECT_TRUE(boxes().empty());
    ASSERT_EQ(editor::gDigitizedPoints.NDig, 12);
    const Pts sw = switchbackPoints();
    for (int k = 0; k <= 10; ++k) {
      const double a = kPi * k / 10;
      const P want{40 - 20 * std::cos(a), 50 + c.side * 20 * std::sin(a)};
      EXPECT_NEAR(dist(sw[std::size_t(k)], want), 0, 1e-3) << k;
    }
    if (c.side > 0) {
      EXPECT_NEAR(dist(sw[11], c.tangent), 0, 1e-4);
    }
    step("FINISH");
    const std::vector<Record> recs = live();
    ASSERT_EQ(recs.size(), 1u);
    const Pts got = mapPoints(recs[0]);
    Pts expect = {c.pts[0], c.pts[1]};
    expect.insert(expect.end(), sw.begin(), sw.end());
    expect.insert(expect.end(), c.pts.begin() + 3, c.pts.end());
    ASSERT_EQ(got.size(), expect.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(dist(got[i], expect[i]), 0, 1e-3) << i;
  }
}

// After the tangent a click only reminds and NEWPICK is refused, so the work of the picked road
// is never stored under another candidate; a tangent off the road may be picked again; an
// illegal token is refused; CANCEL erases the preview; FINISH after the spot alone stores
// nothing; a click on the last vertex takes the last segment.
TEST_F(Switchback, RefusalsKeepTheSwitchbackAndCancelErasesIt) {
  const Pts pts = road(60);
  addRoad(pts);
  addRoad({{40, 50.6}, {60, 50.6}}, "1300", "");  // a second candidate at the spot
  step("SWBACK");
  step("XYPOINT", {50, 50.2});
  ASSERT_EQ(editor::gPickList.PickRec[std::size_t(editor::gPickList.CurPick)], 1);
  kit::record::takeLog();
  step("XYPOINT", {90, 90});
  EXPECT_EQ(boxes(), std::vector<std::string>{kOffBox});
  EXPECT_EQ(editor::gDigitizedPoints.NDig, 0);
  EXPECT_EQ(editor::gPitWork.RoadCount, 1) << "the spot stays";
  kit::record::takeLog();
  markDrawing();
  step("XYPOINT", {70, 41.8});
  ASSERT_EQ(editor::gDigitizedPoints.NDig, 12);
  const std::vector<std::string> preview = linesIn(kInput);
  EXPECT_EQ(preview.size(), 11u);
  const Pts sw = switchbackPoints();

  kit::record::takeLog();
  step("XYPOINT", {50, 50.2});
  step("NEWPICK");
  step("HELLO");
  EXPECT_EQ(boxes(), (std::vector<std::string>{kReminderBox, kReminderBox,
                                                "TILK: SWBACK Error | Illegal Command in SWBACK.  Please select CANCEL or FINISH"}));
  EXPECT_EQ(editor::gPickList.PickRec[std::size_t(editor::gPickList.CurPick)], 1) << "NEWPICK kept the pick";
  EXPECT_EQ(switchbackPoints(), sw);
  EXPECT_EQ(editor::gCommandState.CurCommand, "SWBACK");

  markDrawing();
  step("CANCEL");
  EXPECT_EQ(linesIn(kErase), preview) << "the preview drawn again in the erase pen";
  EXPECT_EQ(editor::gDigitizedPoints.NDig, 0);
  EXPECT_EQ(status1(), "SWBACK: Last Switchback Cancelled.  Choose another or FINISH");

  // The spot alone: FINISH stores nothing.
  step("SWBACK");
  step("XYPOINT", {50, 50.2});
  step("FINISH");
  EXPECT_EQ(edittest::readPair().size(), 2u);

  // A click beside the last vertex: the last segment is the spot, drawn in the road pen.
  step("SWBACK");
  markDrawing();
  step("XYPOINT", {pts[5].first + 0.5, pts[5].second});
  EXPECT_EQ(pitdesign::gSwitchback.SpotSeg, 5);
  ASSERT_FALSE(linesIn(kRoad).empty());
  step("CANCEL");

  // NEWPICK refused after the tangent: FINISH stores the picked road, the other line stays.
  step("XYPOINT", {50, 50.2});
  step("XYPOINT", {70, 41.8});
  step("NEWPICK");
  step("FINISH");
  const std::vector<Record> recs = edittest::readPair();
  ASSERT_EQ(recs.size(), 3u);
  EXPECT_EQ(recs[0].dirName, edittest::kDeleted);
  EXPECT_EQ(recs[1].dirName, edittest::padded("1300"));
  EXPECT_EQ(recs[1].pts.size(), 2u);
  EXPECT_EQ(recs[2].dirName, edittest::padded("1210"));
  EXPECT_EQ(recs[2].pts.size(), 2u + 12u + 2u);
}

// On a section shown mirrored the tangent is compared in map coordinates, as the spot is.
TEST_F(Switchback, MirroredSectionTakesTheTangent) {
  for (int type : {2, 5}) {
    SCOPED_TRACE(type);
    SetUp();
    openSlot(2, type);
    common::gMapGeometry.CurMapType = type;
    const Pts pts = road(60);
    addRoad(pts);
    step("SWBACK");
    step("XYPOINT", {-50, 50.5});
    ASSERT_EQ(editor::gPitWork.RoadCount, 1);
    step("XYPOINT", {-70, 41.8});
    EXPECT_TRUE(boxes().empty());
    ASSERT_EQ(editor::gDigitizedPoints.NDig, 12);
    EXPECT_NEAR(editor::gDigitizedPoints.DigX[1], -20, 1e-3) << "drawn mirrored";
    EXPECT_NEAR(pitdesign::gSwitchback.PointX[1], 20, 1e-3);
    step("FINISH");
    ASSERT_EQ(live().size(), 1u);
    EXPECT_EQ(live()[0].pts.size(), 2u + 12u + 2u);
  }
}

}  // namespace
