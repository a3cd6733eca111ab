// Deleting by clicks and pick lines, and bringing deleted traces back with UNDOIT.
#include "editing/undo.h"

#include <gtest/gtest.h>

#include "editing/passes.h"
#include "editing/pickline.h"
#include "editor/seams.h"
#include "pass_fixture.h"

namespace {

using editing::gUndoList;
using passtest::kGone;
using passtest::PassTest;
using Names = std::vector<std::string>;

class UndoTest : public PassTest {
 protected:
  void SetUp() override {
    PassTest::SetUp();
    addTrace("A", {{10, 10}, {10, 40}});
    addTrace("B", {{30, 10}, {30, 40}});
    addTrace("C", {{50, 10}, {50, 40}});
    addLocation("HOLE", 70, 20);
  }
};

TEST_F(UndoTest, DeleteByClicksAndByAPickLine) {
  const auto before = passtest::readPair();
  tok("DELETE");
  EXPECT_EQ(editor::gCommandState.NextToken, "XYPOINTRC");
  click(11, 20);  // A becomes the candidate
  click(71, 20);  // A accepted, the location is the candidate
  tok("FINISH");
  EXPECT_EQ(current(), "NONE");
  const auto after = passtest::readPair();
  ASSERT_EQ(after.size(), 4u);
  // A deleted trace keeps its points and attributes and points back to its old block.
  EXPECT_EQ(after[0].name, kGone);
  EXPECT_EQ(after[0].blockName, kGone);
  EXPECT_EQ(after[0].pts, before[0].pts);
  EXPECT_EQ(after[0].attrs, before[0].attrs);
  EXPECT_EQ(after[0].prevFirst, before[0].first);
  EXPECT_EQ(after[0].prevLast, before[0].last);
  // The location is deleted with its label kept, and without an undo entry.
  EXPECT_EQ(after[3].name, kGone);
  EXPECT_EQ(after[3].blockName, passtest::pad("HOLE"));
  ASSERT_EQ(gUndoList.NUndo, 1);
  EXPECT_EQ(gUndoList.UndoRec[1], 1);
  EXPECT_EQ(gUndoList.UndoName[1], "A");

  // Two right clicks: every polyline crossed, deleted at FINISH.
  tok("DELETE");
  rightClick(0, 30);
  rightClick(60, 30);
  EXPECT_EQ(editor::gHighlightList.NHilite, 2);
  tok("FINISH");
  EXPECT_EQ(passtest::liveNames(), Names{});
  EXPECT_EQ(gUndoList.NUndo, 3);
  EXPECT_EQ(gUndoList.UndoRec[1], 3);  // record order: C pushed last
}

TEST_F(UndoTest, UndoItCyclesThroughTheEntriesAndKeepsTheOneShown) {
  tok("DELETE");
  rightClick(0, 30);
  rightClick(60, 30);
  tok("FINISH");
  ASSERT_EQ(gUndoList.NUndo, 3);  // C, B, A
  struct Step {
    const char* token;
    Names live;
    int cursor;
  } steps[] = {
      {"UNDOIT", {"C"}, 1}, {"NEWPICK", {"B"}, 2}, {"NEWPICK", {"A"}, 3}, {"NEWPICK", {"C"}, 1},
  };
  for (const Step& s : steps) {
    const int beeps = passtest::beepCount();
    tok(s.token);
    EXPECT_EQ(passtest::liveNames(), s.live) << s.token << s.cursor;
    EXPECT_EQ(gUndoList.UndoCursor, s.cursor);
    EXPECT_EQ(passtest::beepCount() - beeps, s.cursor == 1 && std::string_view(s.token) == "NEWPICK" ? 1 : 0);
  }
  tok("FINISH");
  EXPECT_EQ(current(), "NONE");
  EXPECT_EQ(passtest::liveNames(), Names{"C"});
  ASSERT_EQ(gUndoList.NUndo, 2);
  EXPECT_EQ(gUndoList.UndoName[1], "B");
  EXPECT_EQ(gUndoList.UndoName[2], "A");

  // CANCEL deletes the shown one again; FINISH then keeps its entry, so it can come back.
  tok("UNDOIT");
  EXPECT_EQ(passtest::liveNames(), (Names{"B", "C"}));
  tok("CANCEL");
  EXPECT_EQ(current(), "UNDOIT");
  EXPECT_EQ(passtest::liveNames(), Names{"C"});
  tok("FINISH");
  EXPECT_EQ(gUndoList.NUndo, 2);
  tok("UNDOIT");
  EXPECT_EQ(passtest::liveNames(), (Names{"B", "C"}));
  tok("MARKMID");  // a switch keeps the shown one as FINISH does
  EXPECT_EQ(current(), "MARKMID");
  EXPECT_EQ(gUndoList.NUndo, 1);
  EXPECT_EQ(passtest::liveNames(), (Names{"B", "C"}));
}

TEST_F(UndoTest, EmptyListEndsTheCommandAndEachSessionStartsWithOne) {
  tok("UNDOIT");
  EXPECT_EQ(passtest::boxCount("TILK: UNDO Warning | There are no traces available to UNDO"), 1);
  EXPECT_EQ(current(), "NONE");
  editing::UseEditedMap();
  ASSERT_TRUE(editing::DeleteVK(2));
  EXPECT_EQ(gUndoList.NUndo, 1);
  editor::EditingSessionStart();  // the records of the next session are other ones
  EXPECT_EQ(gUndoList.NUndo, 0);
  tok("UNDOIT");
  EXPECT_EQ(passtest::boxCount("There are no traces available to UNDO"), 2);
}

TEST_F(PassTest, TheListKeepsThe256LatestDeletes) {
  for (int i = 1; i <= 257; ++i) addTrace("T" + std::to_string(i), {{float(i) * 0.1f, 0}, {float(i) * 0.1f, 5}});
  editing::UseEditedMap();
  for (int i = 1; i <= 257; ++i) ASSERT_TRUE(editing::DeleteVK(i));
  ASSERT_EQ(gUndoList.NUndo, 256);
  EXPECT_EQ(gUndoList.UndoRec[1], 257);
  EXPECT_EQ(gUndoList.UndoRec[256], 2);
  EXPECT_EQ(gUndoList.UndoName[256], "T2");
  editing::UndoRemove(1);
  EXPECT_EQ(gUndoList.NUndo, 255);
  EXPECT_EQ(gUndoList.UndoRec[1], 256);
}

}  // namespace
