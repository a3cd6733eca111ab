// The shared pick routines: the records a pick line adds, the point moved onto a segment, the
// azimuth of a segment, and the workers that meet a missing record.
#include "editing/pickline.h"

#include <gtest/gtest.h>

#include "editing/closemov.h"
#include "editing/flip.h"
#include "editing/markcmd.h"
#include "editing/passes.h"
#include "editing/showdist.h"
#include "pass_fixture.h"

namespace {

using editor::gHighlightList;
using editor::gPickList;
using passtest::kGone;
using passtest::PassTest;

// Each trace is placed to hit one rule. A crosses y = 30 twice (x 10 and 20) but is added once. B
// touches the line only at its first vertex. The location, the deleted trace, the already
// highlighted D, the current pick E and the MID trace F, hidden by ShowMid 0, are all skipped. H
// at x 90 lies beyond the line's end at 80.
TEST_F(PassTest, PickLineAddsEachCrossedPolylineOnceWithItsFirstSegment) {
  const int twice = addTrace("A", {{10, 10}, {10, 50}, {20, 50}, {20, 10}});
  const int vertex = addTrace("B", {{30, 30}, {35, 60}});
  addLocation("LOC", 40, 30);
  addTrace(kGone, {{45, 0}, {45, 60}});
  const int highlighted = addTrace("D", {{50, 0}, {50, 60}});
  const int candidate = addTrace("E", {{55, 0}, {55, 60}});
  addTrace("F", {{60, 0}, {60, 60}}, "MID");
  const int plain = addTrace("G", {{70, 0}, {70, 100}});
  const int later = addTrace("H", {{90, 0}, {90, 100}});
  editor::gAnswerSet.ShowMid = 0;
  gHighlightList.NHilite = 1;
  gHighlightList.HiliteRec[1] = highlighted;
  gPickList.NPick = 1;
  gPickList.CurPick = 1;
  gPickList.PickRec[1] = candidate;

  int start = -5;
  // start comes back as 1; its -5 on entry is not kept.
  EXPECT_TRUE(editing::PICKLINE(0, 30, 80, 30, start));
  EXPECT_EQ(start, 1);
  struct Want {
    int rec, seg;
    float x, y;
  } want[] = {{twice, 1, 10, 30}, {vertex, 1, 30, 30}, {plain, 1, 70, 30}};
  // The new entries follow the one already highlighted, so they sit at indexes 2 to 4. Pos and Aux
  // hold the crossing point, and Seg holds the first segment crossed.
  ASSERT_EQ(gHighlightList.NHilite, 4);
  for (int i = 0; i < 3; ++i) {
    const std::size_t k = std::size_t(i + 2);
    EXPECT_EQ(gHighlightList.HiliteRec[k], want[i].rec) << i;
    EXPECT_EQ(gHighlightList.HiliteSeg[k], want[i].seg) << i;
    EXPECT_NEAR(gHighlightList.HilitePos[k], want[i].x, 1e-4) << i;
    EXPECT_NEAR(gHighlightList.HiliteAux[k], want[i].y, 1e-4) << i;
  }
  // The routine leaves the buffer reading slot 2.
  EXPECT_EQ(common::gTraceBuffer.ReadSlot, 2);
  EXPECT_EQ(passtest::boxCount("No additional picks"), 0);

  // The same line again adds nothing and says so; a longer one adds only the new record.
  EXPECT_FALSE(editing::PICKLINE(0, 30, 80, 30, start));
  EXPECT_EQ(passtest::boxCount("TILK Warning | PICKLINE: No additional picks found"), 1);
  EXPECT_TRUE(editing::PICKLINE(0, 30, 100, 30, start));
  ASSERT_EQ(gHighlightList.NHilite, 5);
  EXPECT_EQ(gHighlightList.HiliteRec[5], later);
}

// Map type 2 shows x negated. The trace from (10, 0) to (20, 10) is shown from (-10, 0) to (-20,
// 10), and the vertical line at -15 crosses it halfway, at y 5.
TEST_F(PassTest, PickLineOnAMirroredSectionTestsThePolylinesAsShown) {
  common::gMapGeometry.CurMapType = 2;
  common::gTraceBuffer.SlotMapType[2] = 2;
  addTrace("A", {{10, 0}, {20, 10}});
  int start = 1;
  // Shown at x -10 .. -20: a line at x = +15 misses it, one at -15 crosses it at the shown point.
  EXPECT_FALSE(editing::PICKLINE(15, -5, 15, 20, start));
  EXPECT_TRUE(editing::PICKLINE(-15, -5, -15, 20, start));
  EXPECT_NEAR(gHighlightList.HilitePos[1], -15, 1e-4);
  EXPECT_NEAR(gHighlightList.HiliteAux[1], 5, 1e-4);
}

TEST_F(PassTest, PickLineOnAnEmptyMapGivesItsBox) {
  int start = 7;
  EXPECT_FALSE(editing::PICKLINE(0, 0, 10, 10, start));
  // On a map with no items, start is set to 0 and the routine returns false with an error box.
  EXPECT_EQ(start, 0);
  EXPECT_EQ(passtest::boxCount("TILK Error | There are no Items to Pick."), 1);
}

TEST_F(PassTest, PickLineStopsAtAFullHighlightListWithOneBox) {
  // 1100 vertical traces 0.05 apart span x 0 to 54.95, so the line from -1 to 60 crosses every one
  // of them.
  for (int i = 0; i < 1100; ++i) addTrace("L", {{float(i) * 0.05f, 0}, {float(i) * 0.05f, 10}});
  int start = 1;
  EXPECT_TRUE(editing::PICKLINE(-1, 5, 60, 5, start));
  // The list stops at 1024 entries, the last one record 1024, with a single limit box and no "no
  // additional picks" warning.
  EXPECT_EQ(gHighlightList.NHilite, 1024);
  EXPECT_EQ(gHighlightList.HiliteRec[1024], 1024);
  EXPECT_EQ(passtest::boxCount("Maximum Highlite Limit Exceeded!"), 1);
  EXPECT_EQ(passtest::boxCount("TILK Error"), 1);
  EXPECT_EQ(passtest::boxCount("No additional picks"), 0);
}

// The point is not dropped perpendicular onto the segment. It is placed along the segment at d1 /
// (d1 + d2) of the way, where d1 and d2 are its distances to the two ends. With equal ends the
// result is that end.
TEST(PointOnSeg, DistanceRatioNotThePerpendicularFoot) {
  struct Case {
    const char* what;
    float x, y, x1, y1, x2, y2, rx, ry;
  } cases[] = {
      {"on the segment stays", 3, 0, 0, 0, 10, 0, 3, 0},
      {"halfway", 5, 0, 0, 0, 10, 0, 5, 0},
      // d1 = 5, d2 = sqrt(125): 5 / (5 + 11.18034) of the way, not the foot (0, 0)
      {"off the segment: by the distances", 0, 5, 0, 0, 10, 0, 3.0901699f, 0},
      {"at the far end", 10, 0, 0, 0, 10, 0, 10, 0},
      {"both ends equal: the first end", 7, 7, 2, 3, 2, 3, 2, 3},
      {"point on both equal ends", 2, 3, 2, 3, 2, 3, 2, 3},
  };
  for (const Case& c : cases) {
    float x = c.x, y = c.y;
    editing::PointOnSeg(x, y, c.x1, c.y1, c.x2, c.y2);
    EXPECT_NEAR(x, c.rx, 1e-5) << c.what;
    EXPECT_NEAR(y, c.ry, 1e-5) << c.what;
  }
}

// Azimuth is measured clockwise from north; due north gives 360 rather than 0, and a zero vector
// gives 0.
TEST(SegAzimuth, ClockwiseFromNorthWithNorthAt360) {
  struct Case {
    float dx, dy, az;
  } cases[] = {{0, 1, 360},   {1, 0, 90},    {0, -1, 180},   {-1, 0, 270}, {1, 1, 45},
               {1, -1, 135},  {-1, -1, 225}, {-1, 1, 315},   {1, 0.0005f, 90}, {0, 0, 0}};
  for (const Case& c : cases) EXPECT_NEAR(editing::SegAzimuth(c.dx, c.dy), c.az, 1e-3) << c.dx << " " << c.dy;
}

// A missing record reports itself and gives up the running command; the session goes on.
TEST_F(PassTest, WorkersMeetingAMissingRecordShowTheirMessageAndEndTheCommand) {
  // The map holds only record 1, so record 9 lies past the end for every worker below.
  addTrace("1240", {{0, 0}, {10, 0}, {10, 10}, {0, 0}});
  struct Case {
    const char* command;
    bool (*run)();
    const char* box;
  } cases[] = {
      {"DELETE", [] { return editing::DeleteVK(9); }, "TILK:DELETEVK Error | Unexpected End of File in S/R DeleteVK!"},
      {"MARKCREST", [] { return editing::MarkRec(9, "CREST"); }, "TILK:DELETEVK Error | Unexpected End of File in S/R MarkRec!"},
      {"FLIPPOLY", [] { return editing::FlipRec(9); }, "TILK:FLIPPOLY Error | Unexpected End of File in S/R FlipRec!"},
      {"CLOSEMOV", [] {
         // CLOSEMOV reports a CloseMove value; the case counts only Moved as success.
         float x = 0, y = 0;
         return editing::CLOSEMOV(9, x, y, 1) == editing::CloseMove::Moved;
       }, "TILK:CLOSEMOV Error | Unexpected End of File in S/R CLOSEMOV!"},
  };
  for (const Case& c : cases) {
    kit::record::reset();
    editing::UseEditedMap();
    EXPECT_FALSE(c.run()) << c.command;
    EXPECT_EQ(passtest::boxCount(c.box), 1) << c.command;
  }
  // Through a command: a highlight entry beyond the records.
  kit::record::reset();
  tok("CLOSEMOV");
  gHighlightList.NHilite = 1;
  gHighlightList.HiliteRec[1] = 9;
  gHighlightList.HiliteSeg[1] = 1;
  tok("FINISH");
  EXPECT_EQ(passtest::boxCount("Unexpected End of File in S/R CLOSEMOV!"), 1);
  EXPECT_EQ(current(), "NONE");
  EXPECT_EQ(gHighlightList.NHilite, 0);
  EXPECT_EQ(passtest::liveNames(), std::vector<std::string>{"1240"});
}

}  // namespace
