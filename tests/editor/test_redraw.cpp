// The progressive redraw: what a start resets, and the order in which the idle passes draw.
#include "editor/redraw.h"

#include <gtest/gtest.h>

#include "drawtest.h"
#include "kit/events.h"
#include "kit/window.h"

namespace {

using editor::gAnswerSet;
using editor::gCommandState;

class RedrawTest : public drawtest::DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    auto& a = gAnswerSet;
    a.ColorTrace = 1, a.ColorLocation = 2, a.ColorHilite = 3, a.NeighbourColor = 8, a.ColorInput = 9;
    a.CurMap = 4;
    a.LevelLimitsOn = 1;
    a.LevelsBelow = 1;
    editor::gMapNeighbours.BackMap[4] = 3;
    openSlot(3, 1, "BEHIND");
    addTrace("B1", {{10, 10}, {20, 20}});
    addTrace("B2", {{10, 30}, {20, 40}});
    openSlot(2, 1, "TILK");
    addTrace("E1", {{30, 10}, {40, 20}});
    addTrace("E2", {{30, 30}, {40, 40}});
  }
  // The pens of the polylines drawn by one pass.
  std::vector<int> pass(bool& done) {
    kit::record::clearDrawing();
    done = editor::RedrawStep();
    std::vector<int> pens;
    int pen = -1;
    for (const auto& l : kit::record::drawing()) {
      if (l.rfind("pen ", 0) == 0) pen = int(drawtest::numbers(l)[0]);
      if (l.rfind("polyline ", 0) == 0) pens.push_back(pen);
    }
    return pens;
  }
};

TEST_F(RedrawTest, StartClearsAndResets) {
  editor::gRedrawState.RedrawRec.fill(9);
  editor::gRedrawState.OverlaysDrawn = true;
  editor::gViewWindow = {0, 0, 100, 50};
  for (int part = 2; part <= 7; ++part) kit::setStatusText(part, "x");
  editor::RedrawStart();
  for (int s = 2; s <= 6; ++s) EXPECT_EQ(editor::gRedrawState.RedrawRec[std::size_t(s)], 1);
  EXPECT_FALSE(editor::gRedrawState.OverlaysDrawn);
  EXPECT_EQ(editor::gViewHistory.count, 1);
  EXPECT_TRUE(kit::eventDelivery(kit::MouseMove));
  for (int part : {2, 3, 4, 5, 6, 7}) EXPECT_EQ(rt::trimRight(kit::statusText(part)), "") << part;
  EXPECT_FALSE(drawtest::drawn("box").empty());  // the background pen over the whole view
  // In pit design the elevation and level stay.
  gCommandState.PitMode = true;
  kit::setStatusText(4, "z:1");
  editor::RedrawStart();
  EXPECT_EQ(kit::statusText(4), "z:1");
  EXPECT_EQ(editor::gViewHistory.count, 2);
}

TEST_F(RedrawTest, OneItemPerStagePerPassInLayerOrder) {
  editor::RedrawStart();
  bool done = true;
  EXPECT_EQ(pass(done), (std::vector<int>{8}));  // section behind, record 1
  EXPECT_FALSE(done);
  // Its last record, then the edited map starts in the same pass.
  EXPECT_EQ(pass(done), (std::vector<int>{8, 1}));
  EXPECT_FALSE(done);
  EXPECT_EQ(pass(done), (std::vector<int>{1}));  // the last record, then the overlays
  EXPECT_TRUE(done);
  EXPECT_EQ(common::gTraceBuffer.ReadSlot, 2);
  EXPECT_TRUE(pass(done).empty());
  EXPECT_TRUE(done);
}

TEST_F(RedrawTest, RecordsThatShowNothingArePassedInTheSamePass) {
  // Behind: two records outside the view before the last. Edited map: one before the last.
  openSlot(3, 1, "BEHIND2");
  addTrace("B1", {{10, 10}, {20, 20}});
  addTrace("FAR", {{500, 500}, {600, 600}});
  addTrace("FAR", {{-500, 10}, {-400, 20}});
  addTrace("B4", {{10, 30}, {20, 40}});
  openSlot(2, 1, "TILK2");
  addTrace("FAR", {{500, 500}, {600, 600}});
  addTrace("E2", {{30, 30}, {40, 40}});
  editor::gViewWindow = {0, 0, 100, 100};
  editor::RedrawStart();
  bool done = true;
  EXPECT_EQ(pass(done), (std::vector<int>{8}));
  EXPECT_EQ(pass(done), (std::vector<int>{8, 1}));  // B4, then E2 past the far record
  EXPECT_TRUE(done);
}

TEST_F(RedrawTest, NeighbourAtTwoLevelsDoesNotHoldTheEditedMap) {
  gAnswerSet.LevelsBelow = 2;
  editor::RedrawStart();
  bool done = false;
  EXPECT_EQ(pass(done), (std::vector<int>{1}));
  EXPECT_EQ(pass(done), (std::vector<int>{1}));
  EXPECT_TRUE(done);
}

TEST_F(RedrawTest, PickedRecordAndOverlays) {
  gAnswerSet.LevelLimitsOn = 0;
  editor::gPickList.NPick = 1;
  editor::gPickList.CurPick = 1;
  editor::gPickList.PickRec[1] = 2;
  auto& d = editor::gDigitizedPoints;
  d.NDig = 3;
  d.DigX[1] = 1, d.DigY[1] = 1, d.DigX[2] = 5, d.DigY[2] = 1, d.DigX[3] = 5, d.DigY[3] = 9;
  editor::RedrawStart();
  bool done = false;
  EXPECT_EQ(pass(done), (std::vector<int>{1}));
  EXPECT_EQ(pass(done), (std::vector<int>{3, 9}));  // highlighted, then the digitized points
  EXPECT_TRUE(done);
}

TEST_F(RedrawTest, EmptyEditedMapGoesStraightToTheOverlays) {
  openSlot(2, 1, "EMPTY");
  gAnswerSet.LevelLimitsOn = 0;
  editor::RedrawStart();
  bool done = false;
  EXPECT_TRUE(pass(done).empty());
  EXPECT_TRUE(done);
  EXPECT_TRUE(editor::RedrawLayersDone());
}

}  // namespace
