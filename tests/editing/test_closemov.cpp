// Moving the closure point of closed polylines picked by clicks or a pick line.
#include "editing/closemov.h"

#include <gtest/gtest.h>

#include "pass_fixture.h"

namespace {

using passtest::PassTest;
using passtest::Pts;

// Closed: the last point repeats the first.
const drawtest::Points kSquare{{0, 0}, {40, 0}, {40, 40}, {0, 40}, {0, 0}};

// A click at (40.5, 20) lies beside segment 2, from (40,0) to (40,40). The new start (40,20) is
// followed by the later vertices, the old start and the start again, six points in all. A click on
// vertex P3 gives that vertex twice.
TEST_F(PassTest, ClosurePointMovesToWhereTheSquareWasPicked) {
  struct Case {
    const char* what;
    float x, y;
    Pts want;
  } cases[] = {
      {"halfway along segment 2", 40.5f, 20, {{40, 20}, {40, 40}, {0, 40}, {0, 0}, {40, 0}, {40, 20}}},
      {"at vertex P3", 40, 40, {{40, 40}, {40, 40}, {0, 40}, {0, 0}, {40, 0}, {40, 40}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from an empty edited map.
    common::CloseSlot(2);
    openSlot(2);
    addTrace("PIT", kSquare, "CREST");
    tok("CLOSEMOV");
    click(c.x, c.y);
    tok("FINISH");
    EXPECT_EQ(current(), "NONE");
    const auto e = passtest::readPair();
    ASSERT_EQ(e.size(), 2u);
    // The square is rewritten as a new entry with its name and first attribute kept; the old entry
    // is deleted, and no undo entry is left.
    EXPECT_TRUE(e[0].deleted());
    EXPECT_EQ(e[1].name, passtest::pad("PIT"));
    EXPECT_EQ(e[1].attrs[0], passtest::pad("CREST"));
    EXPECT_EQ(e[1].pts, c.want);
    EXPECT_EQ(editing::gUndoList.NUndo, 0);
  }
}

// The right clicks draw a pick line from (-10,20) to (90,20) that crosses all three polylines.
// Only the open one is left as it was, with one warning for the lot.
TEST_F(PassTest, PickLineOverClosedAndOpenLinesWarnsOnce) {
  addTrace("OPEN", {{10, -10}, {10, 50}});
  addTrace("SQ1", kSquare);
  addTrace("SQ2", {{60, 0}, {80, 0}, {80, 40}, {60, 0}});
  tok("CLOSEMOV");
  rightClick(-10, 20);
  rightClick(90, 20);
  EXPECT_EQ(editor::gHighlightList.NHilite, 3);
  tok("FINISH");
  EXPECT_EQ(passtest::boxCount("TILK: CLOSEMOV Warning | CLOSEMOV: Warning: One or more Polylines were not closed"), 1);
  EXPECT_EQ(passtest::liveNames(), (std::vector<std::string>{"OPEN", "SQ1", "SQ2"}));
  const auto e = passtest::readPair();
  // The three originals come first, with both squares deleted, followed by the two rewritten
  // squares.
  ASSERT_EQ(e.size(), 5u);
  EXPECT_EQ(e[3].pts.front(), (std::pair<double, double>{40, 20}));  // SQ1: its first crossed segment, 2
  EXPECT_EQ(e[3].pts.size(), 6u);
  EXPECT_EQ(e[4].pts.front(), (std::pair<double, double>{80, 20}));  // SQ2 on its segment 2, not 3
  EXPECT_EQ(e[4].pts.back(), e[4].pts.front());
}

// 19999 points plus the closing point make 20000. The trace keeps its name and first block, and a
// box reports the count instead of the open-line warning.
TEST_F(PassTest, AFullClosedTraceStaysAsItWas) {
  drawtest::Points pts;
  for (int i = 0; i < 19999; ++i) pts.push_back({float(i % 100), float(i / 100)});
  pts.push_back(pts.front());
  addTrace("BIG", pts);
  const auto before = passtest::readPair();
  tok("CLOSEMOV");
  // The pick is put in the highlight list directly: record 1, segment 3.
  editor::gHighlightList.NHilite = 1;
  editor::gHighlightList.HiliteRec[1] = 1;
  editor::gHighlightList.HiliteSeg[1] = 3;
  editor::gHighlightList.HilitePos[1] = 3.5f;
  tok("FINISH");
  const auto after = passtest::readPair();
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].name, before[0].name);
  EXPECT_EQ(after[0].first, before[0].first);
  EXPECT_EQ(passtest::boxCount("TILK: CLOSEMOV Warning | CLOSEMOV: Warning: One or more closed Polylines hold 20000 points"), 1);
  EXPECT_EQ(passtest::boxCount("were not closed"), 0);
}

}  // namespace
