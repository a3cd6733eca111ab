// Flipping and splitting the polylines collected by clicks and pick lines.
#include "editing/flip.h"
#include "editing/split.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "pass_fixture.h"

namespace {

using passtest::kGone;
using passtest::pad;
using passtest::PassTest;
using passtest::Pts;

Pts reversed(Pts p) {
  std::reverse(p.begin(), p.end());
  return p;
}

// Sets the second name of record rec of slot 2.
void setName2(int rec, const rt::Text<16>& name2) {
  passtest::rewriteTrace(rec, [&](common::TraceBuffer& t) { t.TraceName2 = name2; });
}

TEST_F(PassTest, FlipReversesOnceAndSwapsTheSidesOfARamp) {
  addTrace("1250", {{10, 10}, {10, 30}, {12, 40}}, "RAMP");
  setName2(1, "1270");
  addTrace("1240", {{20, 10}, {20, 30}, {22, 40}}, "CREST");
  addTrace("1230", {{30, 10}, {30, 30}, {32, 40}}, "RAMP");  // its other side is empty
  addTrace("1220", {{40, 10}, {40, 30}, {42, 40}});
  const auto before = passtest::readPair();
  tok("FLIPPOLY");
  click(40.5f, 20);  // candidate 1220
  click(40.5f, 20);  // accepted; nothing else near
  rightClick(0, 20);
  rightClick(45, 20);  // adds the other three, not 1220 again
  EXPECT_EQ(editor::gHighlightList.NHilite, 4);
  tok("FINISH");
  const auto after = passtest::readPair();
  ASSERT_EQ(after.size(), 4u);
  struct Want {
    const char* name;
    std::string name2;
  } want[] = {{"1270", pad("1250")}, {"1240", kGone}, {"1230", kGone}, {"1220", kGone}};
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(after[k].name, pad(want[k].name)) << k;
    EXPECT_EQ(after[k].attrs[1], want[k].name2) << k;
    EXPECT_EQ(after[k].attrs[0], before[k].attrs[0]) << k;
    EXPECT_EQ(after[k].pts, reversed(before[k].pts)) << k;
  }
}

TEST_F(PassTest, SplitCutsAtThePickPointOrEachCrossing) {
  const drawtest::Points five{{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}};
  struct Case {
    const char* what;
    const char* type;
    bool line;  // a pick line across x = 15, else a click halfway along segment 2
    Pts first, second;
  } cases[] = {
      {"click halfway", "", false, {{0, 0}, {10, 0}, {15, 0}}, {{15, 0}, {20, 0}, {30, 0}, {40, 0}}},
      {"pick line", "CREST", true, {{0, 0}, {10, 0}, {15, 0}}, {{15, 0}, {20, 0}, {30, 0}, {40, 0}}},
      {"a ramp is not split", "RAMP", false, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    common::CloseSlot(2);
    openSlot(2);
    addTrace("1240", five, c.type);
    addTrace("1230", {{0, 10}, {15, 10}, {30, 10}}, c.type);
    tok("SPLIT");
    if (c.line) {
      rightClick(15, -5);
      rightClick(15, 15);
    } else {
      click(15, 0.5f);
    }
    tok("FINISH");
    const auto e = passtest::readPair();
    if (c.first.empty()) {
      EXPECT_EQ(passtest::liveNames(), (std::vector<std::string>{"1240", "1230"}));
      continue;
    }
    EXPECT_TRUE(e[0].deleted());
    EXPECT_EQ(e[2].name, pad("1240"));
    EXPECT_EQ(e[2].pts, c.second);  // the second piece is appended first
    EXPECT_EQ(e[3].name, pad("1240"));
    EXPECT_EQ(e[3].pts, c.first);
    EXPECT_EQ(e[3].attrs, e[0].attrs);
    if (c.line) {  // the other line is crossed at its vertex 2: cut on segment 1
      ASSERT_EQ(e.size(), 6u);
      EXPECT_TRUE(e[1].deleted());
      EXPECT_EQ(e[4].pts, (Pts{{15, 10}, {15, 10}, {30, 10}}));
      EXPECT_EQ(e[5].pts, (Pts{{0, 10}, {15, 10}}));
    } else {
      EXPECT_EQ(e.size(), 4u);
    }
    EXPECT_EQ(editing::gUndoList.NUndo, 0);
  }
}

TEST_F(PassTest, SplitPassesOverARecordAlreadySplit) {
  addTrace("1240", {{0, 0}, {10, 0}, {20, 0}});
  tok("SPLIT");
  auto& h = editor::gHighlightList;
  h.NHilite = 2;  // the same record twice
  for (std::size_t k : {1u, 2u}) h.HiliteRec[k] = 1, h.HiliteSeg[k] = 1, h.HilitePos[k] = 5, h.HiliteAux[k] = 0;
  tok("FINISH");
  EXPECT_EQ(passtest::readPair().size(), 3u);
  EXPECT_EQ(passtest::liveNames(), (std::vector<std::string>{"1240", "1240"}));
}

}  // namespace
