// Picking on the edited map: candidates, the "NEWPICK" steps, what may be picked, the vertex snap
// per map type and the nearest segment.
#include "editor/pick.h"

#include <gtest/gtest.h>

#include "drawtest.h"

namespace {

using drawtest::DrawTest;

using editor::gAnswerSet;
using editor::gCommandState;
using editor::gHighlightList;
using editor::gPickList;

// Tests for picking traces and locations that the DrawTest fixture adds to an open slot.
// PickTest's pick() starts a new search at (x, y) from record 1. Its next() calls PickItem with
// the new-search flag off to move to the following candidate. Both report the current candidate
// through current(), which gives 0 when the list is empty or has no current entry. The tests set
// and inspect the shared globals gPickList and gHighlightList directly, while PickVertex runs once
// per map type and NearSeg is checked against a table of polylines.
class PickTest : public drawtest::DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    // The trace, location and highlight pens are given distinct numbers so the drawing log shows
    // which role a polyline was drawn in; pen 3 is the one looked for as the highlight.
    gAnswerSet.ColorTrace = 1, gAnswerSet.ColorLocation = 2, gAnswerSet.ColorHilite = 3;
    gAnswerSet.CharSizeLocation = 2;
    openSlot(2);
  }
  int pick(float x, float y, bool traces = true, bool locations = true, float tol = 2.5f) {
    int start = 1;
    // start is passed by reference because PickItem clamps it and writes it back, as
    // StartRecordIsClampedAndWrittenBack checks.
    editor::PickItem(x, y, start, true, tol, traces, locations);
    return current();
  }
  int next() {
    int start = 1;
    // The step passes zero position and tolerance and still advances, so it walks the list built
    // by the last new pick.
    editor::PickItem(0, 0, start, false, 0, false, false);
    return current();
  }
  static int current() {
    // PickRec is indexed from 1 by CurPick.
    return gPickList.NPick > 0 && gPickList.CurPick > 0 ? gPickList.PickRec[std::size_t(gPickList.CurPick)] : 0;
  }
};

TEST_F(PickTest, EqualDistancesTakeTheLowerRecordThenNewPickStepsOn) {
  addTrace("A", {{0, 14}, {100, 14}});
  addTrace("B", {{0, 10}, {100, 10}});
  // From (50, 12), A at y 14 and B at y 10 are both 2.0 away, so the tie goes to the lower record,
  // 1.
  EXPECT_EQ(pick(50, 12), 1);
  EXPECT_EQ(gPickList.NPick, 2);
  EXPECT_EQ(next(), 2);
}

TEST_F(PickTest, NewPickGoesFromNearestToFarthestThenEmptiesWithABeep) {
  addTrace("A", {{0, 14}, {100, 14}});
  addTrace("B", {{0, 10}, {100, 10}});
  addTrace("C", {{0, 12.5f}, {100, 12.5f}});
  // C at y 12.5 is only 0.5 away, so it comes first, ahead of the two records at 2.0.
  EXPECT_EQ(pick(50, 12), 3);
  // The highlighted record is drawn in the highlight pen.
  bool highlighted = false;
  for (const auto& l : kit::record::drawing()) highlighted = highlighted || l.rfind("pen 3 ", 0) == 0;
  EXPECT_TRUE(highlighted);
  EXPECT_EQ(next(), 1);  // 1 and 2 are both 2.0 away: the lower record first
  EXPECT_EQ(next(), 2);
  kit::record::takeLog();
  // Past the last candidate the list is emptied with a beep, and a step on the empty list beeps
  // again.
  EXPECT_EQ(next(), 0);
  EXPECT_EQ(gPickList.NPick, 0);
  EXPECT_TRUE(drawtest::logHas("beep"));
  kit::record::takeLog();
  EXPECT_EQ(next(), 0);
  EXPECT_TRUE(drawtest::logHas("beep"));
}

TEST_F(PickTest, WhatMayBePicked) {
  const int square = addTrace("SQ", {{0, 0}, {40, 0}, {40, 40}, {0, 40}, {0, 0}});
  const int single = addTrace("P", {{70, 70}});
  const int loc = addLocation("DH12", 50, 80);
  const int unnamed = addLocation("", 50, 90);
  const int line = addTrace("L", {{60, 20}, {90, 20}});
  // (20, 20) is 20 units from every side of the square, well outside the 2.5 tolerance.
  EXPECT_EQ(pick(20, 20), 0) << "inside the square but far from its sides";
  EXPECT_EQ(pick(20, 1), square);
  EXPECT_EQ(pick(70, 70), 0) << "a one-point polyline";
  // Along the label: 4 characters of 2 x 0.857 = 6.86 units from the point.
  EXPECT_EQ(pick(56, 80.5f), loc);
  EXPECT_EQ(pick(56, 80.5f, true, false), 0) << "locations not allowed";
  EXPECT_EQ(pick(50, 90), 0) << "a location without a label";
  EXPECT_EQ(pick(75, 21, false, true), 0) << "polylines not allowed";
  EXPECT_EQ(pick(75, 21), line);
  (void)single;
  (void)unnamed;
}

TEST_F(PickTest, AcceptedRecordsAreNotOfferedAgain) {
  addTrace("A", {{0, 10}, {100, 10}});
  addTrace("B", {{0, 12}, {100, 12}});
  // Record 1 already counts as accepted, so the pick at y 10 skips it even at distance 0 and takes
  // B, 2.0 away.
  gHighlightList.NHilite = 1;
  gHighlightList.HiliteRec[1] = 1;
  EXPECT_EQ(pick(50, 10), 2);
  EXPECT_TRUE(editor::IsPicked(1));  // accepted
  EXPECT_TRUE(editor::IsPicked(2));  // current candidate
  gHighlightList.NHilite = 0;
  editor::DropPicks();
  EXPECT_FALSE(editor::IsPicked(2));
}

TEST_F(PickTest, StartRecordIsClampedAndWrittenBack) {
  addTrace("A", {{0, 10}, {100, 10}});
  addTrace("B", {{0, 10}, {100, 10}});
  int start = 0;
  editor::PickItem(50, 10, start, true, 2.5f, true, true);
  EXPECT_EQ(start, 1);
  EXPECT_EQ(current(), 1);
  start = 99;
  editor::PickItem(50, 10, start, true, 2.5f, true, true);
  EXPECT_EQ(start, 2);
  EXPECT_EQ(current(), 2);
}

TEST_F(PickTest, MirroredSectionPicksAtTheShownPosition) {
  common::gMapGeometry.CurMapType = 2;
  common::gTraceBuffer.SlotMapType[2] = 2;
  addTrace("A", {{10, 10}, {50, 10}});
  // With map type 2 the trace is shown mirrored in x, so it is found at -30 and not at its stored
  // 30.
  EXPECT_EQ(pick(30, 10), 0);
  EXPECT_EQ(pick(-30, 10), 1);
}

TEST_F(PickTest, BenchEdgesFollowTheCrestRule) {
  gCommandState.PitMode = true;
  gAnswerSet.SingleLevelView = 1;
  gAnswerSet.CurLevel = 25;
  common::gProjectParams.ProjZ0 = 1000;
  common::gProjectParams.ProjDZ = 10;
  addTrace("1250", {{0, 10}, {100, 10}}, "MID");
  addTrace("1250", {{0, 20}, {100, 20}}, "CREST");
  addTrace("1240", {{0, 30}, {100, 30}}, "CREST");
  addTrace("1240", {{0, 40}, {100, 40}});
  addTrace("1260", {{0, 50}, {100, 50}});
  // ProjZ0 1000, ProjDZ 10 and level 25 select the bench whose top edge is traced as 1250 and
  // whose bottom edge is traced as 1240, as the messages name them.
  EXPECT_EQ(pick(50, 10), 0) << "MID at the top edge";
  EXPECT_EQ(pick(50, 20), 2) << "CREST at the top edge";
  EXPECT_EQ(pick(50, 30), 0) << "CREST at the bottom edge";
  EXPECT_EQ(pick(50, 40), 4) << "plain line at the bottom edge";
  EXPECT_EQ(pick(50, 50), 0) << "another bench";
  gAnswerSet.ShowCrest = 0;
  EXPECT_EQ(pick(50, 20), 0) << "CREST lines hidden";
}

TEST_F(PickTest, EmptyMapSaysSo) {
  EXPECT_EQ(pick(50, 50), 0);
  EXPECT_TRUE(drawtest::logHas("box TILK Error | There are no Items to Pick."));
}

TEST_F(PickTest, CandidatesBeyond512AreDropped) {
  // Each line runs from (0, 10) to (100, 10 + 0.001 i), so at x 50 record 1 lies at distance 0 and
  // the later records lie slightly farther.
  for (int i = 0; i < 520; ++i) addTrace("A", {{0, 10}, {100, 10 + 0.001f * float(i)}});
  EXPECT_EQ(pick(50, 10), 1);
  EXPECT_EQ(gPickList.NPick, 512);
}

// ------------------------------------------------------------------------------------------

struct VertexCase {
  int mapType;
  float dx, dy;  // the shift into the frame of the edited map
};

class PickVertexTest : public drawtest::DrawTest, public ::testing::WithParamInterface<VertexCase> {};

TEST_P(PickVertexTest, SnapsInTheFrameOfTheEditedMap) {
  const VertexCase& c = GetParam();
  common::gProjectParams.ProjX0 = 100;
  common::gProjectParams.ProjY0 = 200;
  common::gMapRecordBuffer.MapCorners[0] = {1000, 2000, 0};
  common::gMapRecordBuffer.MapCorners[1] = {0, 0, 300};
  common::gMapGeometry.CurMapType = c.mapType;
  openSlot(3, 6);  // points kept as stored
  addTrace("A", {{10, 5}, {40, 5}});
  addTrace("B", {{38, 9}, {60, 9}});
  // tol starts huge and is narrowed to the distance found: from (39, 5) the vertex (40, 5) is 1
  // away, while B's vertex (38, 9) is about 4.12 away.
  float tol = 9999, vx = 0, vy = 0;
  int rec = 0;
  // The pick list is filled beforehand to show that PickVertex empties it.
  gPickList.NPick = 3;
  editor::PickVertex(39 + c.dx, 5 + c.dy, 3, tol, vx, vy, rec);
  EXPECT_EQ(gPickList.NPick, 0);
  EXPECT_EQ(rec, 1);
  EXPECT_FLOAT_EQ(vx, 40 + c.dx);
  EXPECT_FLOAT_EQ(vy, 5 + c.dy);
  EXPECT_NEAR(tol, 1, 1e-3);
  // Nothing within the tolerance: no record, the tolerance stays.
  tol = 0.5f;
  editor::PickVertex(39 + c.dx, 5 + c.dy, 3, tol, vx, vy, rec);
  EXPECT_EQ(rec, -1);
  EXPECT_FLOAT_EQ(tol, 0.5f);
}

// Every map type moves the probe and the expected vertex by the same offset, so the snap must find
// the same record and distance in each frame.
INSTANTIATE_TEST_SUITE_P(MapTypes, PickVertexTest,
                         ::testing::Values(VertexCase{1, 0, 0}, VertexCase{2, -1800, 300},
                                           VertexCase{3, 1800, 300}, VertexCase{4, 900, 300},
                                           VertexCase{5, -900, 300}, VertexCase{6, 0, 300}));

// A's vertex (40, 5) lies at distance 0, yet only B carries the tie name T1 in TraceAttr4, so the
// snap lands on B at y 8.
TEST_F(DrawTest, PickVertexInTieModeTakesOnlyTheTieNamesLines) {
  gCommandState.TieMode = true;
  gCommandState.TieName = "T1";
  openSlot(4, 6);
  auto& t = common::gTraceBuffer;
  addTrace("A", {{10, 5}, {40, 5}});
  t.KeepAttrs = 1;
  t.TraceType = common::kDeletedName;
  t.TraceName2 = common::kDeletedName;
  t.TraceAttr3 = common::kDeletedName;
  t.TraceAttr4 = "T1";
  t.TraceName = "B";
  t.TraceNpt = 2;
  t.TraceX[1] = 10, t.TraceY[1] = 8, t.TraceX[2] = 40, t.TraceY[2] = 8;
  // Setting SlotRec to 2 makes this write record 2, after A.
  t.SlotRec[4] = 2;
  ASSERT_EQ(common::WriteTrace(), 0);
  float tol = 9999, vx = 0, vy = 0;
  int rec = 0;
  editor::PickVertex(40, 5, 4, tol, vx, vy, rec);
  EXPECT_EQ(rec, 2);
  EXPECT_FLOAT_EQ(vy, 8);
}

// ------------------------------------------------------------------------------------------

TEST(NearSeg, PointOnTheLineTakesItsSegment) {
  struct Case {
    const char* what;
    std::vector<float> x, y;
    float px, py;
    int seg;  // 99: left as set
    float dist;
  };
  // For "nearest of several", (9, 5) is 5 from segment 1 along y 0 but 1 from segment 2 along x
  // 10.
  const Case cases[] = {
      {"on the second segment", {0, 10, 20, 30}, {0, 0, 0, 10}, 15, 0, 2, 0},
      {"re-clicked vertex: the first segment that has it", {0, 10, 20}, {0, 0, 0}, 10, 0, 1, 0},
      {"nearest of several", {0, 10, 10}, {0, 0, 10}, 9, 5, 2, 1},
      {"zero-length segments passed over", {5, 5, 5, 15}, {5, 5, 5, 5}, 5, 6, 3, 1},
      {"only zero-length segments", {5, 5}, {5, 5}, 0, 0, 99, 1.0e30f},
      {"a single point", {5}, {5}, 0, 0, 99, 1.0e30f},
  };
  for (const auto& c : cases) {
    // Both outputs start as sentinels: when no segment has length, seg keeps its 99 while dist is
    // set to 1.0e30.
    float dist = -7;
    int seg = 99;
    editor::NearSeg(c.px, c.py, c.x.data(), c.y.data(), int(c.x.size()), dist, seg);
    EXPECT_EQ(seg, c.seg) << c.what;
    EXPECT_FLOAT_EQ(dist, c.dist) << c.what;
  }
}

}  // namespace
