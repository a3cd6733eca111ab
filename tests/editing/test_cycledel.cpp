// Stepping through the polylines in view and deleting the current one; every token works on
// the edited map whatever slot the redraw left current.
#include "editing/cycledel.h"

#include <gtest/gtest.h>

#include "pass_fixture.h"

namespace {

using editing::gCycleState;
using passtest::PassTest;
using Names = std::vector<std::string>;

TEST_F(PassTest, CycleStepsThroughThePolylinesInViewAndDeletesTheCurrentOne) {
  addTrace("A", {{10, 10}, {20, 20}});
  addLocation("LOC", 30, 30);
  addTrace("OUT", {{200, 10}, {220, 20}});
  addTrace("C", {{40, 40}, {50, 50}});
  addTrace("D", {{60, 60}, {70, 70}});
  addTrace("END", {{300, 10}, {320, 20}});
  struct Step {
    const char* token;
    int cur;
    int beeps;  // new beeps at this step
  } steps[] = {
      {"CYCLEDEL", 1, 0},
      {"XYPOINTRC", 1, 0},  // before record 1: the start is clamped, A stays, no beep
      {"XYPOINT", 4, 0},    // past the location and the record out of view
      {"XYPOINT", 5, 0},
      {"XYPOINT", 5, 1},    // nothing further in view: a beep, D stays
      {"XYPOINTRC", 4, 0},
      {"DELETE", 1, 0},     // C goes; the search goes on backwards
  };
  for (const Step& s : steps) {
    const int beeps = passtest::beepCount();
    tok(s.token, 5, 5);
    EXPECT_EQ(gCycleState.CycleCur, s.cur) << s.token;
    EXPECT_EQ(passtest::beepCount() - beeps, s.beeps) << s.token;
  }
  EXPECT_EQ(passtest::liveNames(), (Names{"A", "OUT", "D", "END"}));
  EXPECT_EQ(editing::gUndoList.NUndo, 1);
  // With the whole map in view, a step forward from the last record finds it again.
  editor::gViewWindow = {0, 0, 400, 400};
  tok("XYPOINT");
  tok("XYPOINT");
  tok("XYPOINT");
  EXPECT_EQ(gCycleState.CycleCur, 6);
  const int beeps = passtest::beepCount();
  tok("XYPOINT");
  EXPECT_EQ(gCycleState.CycleCur, 6);
  EXPECT_EQ(passtest::beepCount(), beeps);
  tok("CANCEL");
  EXPECT_EQ(current(), "NONE");
  EXPECT_EQ(passtest::lastStatus1(), "(No Current Command)");
}

TEST_F(PassTest, CycleWithNothingInViewBeepsAndDeleteDoesNothing) {
  addTrace("OUT", {{200, 10}, {220, 20}});
  const auto before = passtest::readPair();
  tok("CYCLEDEL");
  EXPECT_EQ(passtest::beepCount(), 1);
  EXPECT_EQ(gCycleState.CycleCur, 0);
  tok("DELETE");
  EXPECT_EQ(passtest::beepCount(), 1);
  EXPECT_EQ(passtest::readPair()[0].blockBytes, before[0].blockBytes);
  EXPECT_EQ(passtest::readPair()[0].name, before[0].name);
  tok("DUMMY");
  EXPECT_EQ(passtest::boxCount("TILK: DELETEVK Error | Illegal Command in CYCLEDEL.  Please select CANCEL or FINISH"), 1);
  EXPECT_EQ(current(), "CYCLEDEL");
}

// The redraw reads partner maps into slots 3 to 5 between tokens: a delete or a restore must
// still act on the edited map only.
TEST_F(PassTest, DeleteAndRestoreActOnTheEditedMapAfterTheSlotsMoved) {
  addTrace("A", {{10, 10}, {20, 20}});
  addTrace("B", {{30, 30}, {40, 40}});
  openSlot(3, 1, "PARTNER");
  addTrace("P1", {{10, 10}, {20, 20}});
  addTrace("P2", {{30, 30}, {40, 40}});
  const std::string partner1 = passtest::slurp("PARTNER.TR1"), partner2 = passtest::slurp("PARTNER.TR2");
  auto moveSlots = [] {
    common::gTraceBuffer.ReadSlot = common::gTraceBuffer.WriteSlot = 3;
    common::gTraceBuffer.SlotRec[3] = 2;
  };
  moveSlots();
  tok("CYCLEDEL");
  moveSlots();
  tok("XYPOINT");
  EXPECT_EQ(gCycleState.CycleCur, 2);
  moveSlots();
  tok("DELETE");
  moveSlots();
  tok("FINISH");
  EXPECT_EQ(passtest::liveNames(), Names{"A"});
  moveSlots();
  tok("UNDOIT");
  moveSlots();
  tok("FINISH");
  EXPECT_EQ(passtest::liveNames(), (Names{"A", "B"}));
  EXPECT_EQ(passtest::slurp("PARTNER.TR1"), partner1);
  EXPECT_EQ(passtest::slurp("PARTNER.TR2"), partner2);
}

}  // namespace
