// Replacing a stretch of a polyline with REPLACE: the splice of old and new points, the
// direction rule, closed lines, the refusals, and UNDOIT bringing the old trace back.
#include "editing/replace.h"

#include <gtest/gtest.h>

#include "editing/undo.h"
#include "pass_fixture.h"

namespace {

using passtest::pad;
using passtest::Pts;
using passtest::Step;

// Each token is run through `tok` only after the shared trace buffer has been spoilt: read and
// write slot 3, name and type "SPOILT". So REPLACE must take everything from the record it picked.
// A leak would show up as "SPOILT" in the name checked after the splice.
class ReplaceTest : public passtest::PassTest {
 protected:
  // One token, after the trace record and the slots were left as the redraw leaves them.
  void run(const std::vector<Step>& steps) {
    for (const Step& s : steps) {
      auto& t = common::gTraceBuffer;
      t.ReadSlot = t.WriteSlot = 3;
      t.TraceName = t.TraceType = "SPOILT";
      tok(s.token, s.x, s.y);
    }
  }
};

// Ten points along y = 50, 10 apart: segment k runs from x = 10(k-1) to 10k.
Pts ten() {
  Pts p;
  for (int i = 0; i < 10; ++i) p.push_back({10.0 * i, 50});
  return p;
}
// Keeps the first m points of ten(), then the new points, then the points from 1-based index
// `from` to the end. For example, tenWith(2, stretch, 6) keeps x = 0 and 10, adds stretch, then
// resumes at x = 50. That drops the vertices strictly between segment 2 (start at x = 15) and
// segment 5 (end at x = 45).
Pts tenWith(int m, const Pts& middle, int from) {
  Pts p = ten(), out(p.begin(), p.begin() + m);
  out.insert(out.end(), middle.begin(), middle.end());
  out.insert(out.end(), p.begin() + from - 1, p.end());
  return out;
}

TEST_F(ReplaceTest, SplicesTheNewPointsBetweenThePickedSegments) {
  const Pts square{{10, 10}, {90, 10}, {90, 90}, {10, 90}, {10, 10}};
  const Pts stretch{{15, 50}, {20, 70}, {30, 70}, {40, 70}, {45, 50}};
  struct Case {
    const char* what;
    Pts trace;
    std::vector<Step> steps;
    Pts result;       // the live trace afterwards
    const char* box;  // a box shown, or nullptr
  } cases[] = {
      {"segment 2 to 5 with three new points",
       ten(),
       {{"REPLACE"}, {"XYPOINT", 15, 51}, {"XYPOINT", 20, 70}, {"XYPOINT", 30, 70}, {"XYPOINT", 40, 70},
        {"XYPOINT", 45, 51}, {"END"}},
       tenWith(2, stretch, 6),
       nullptr},
      {"the same digitized from 5 back to 2",
       ten(),
       {{"REPLACE"}, {"XYPOINT", 45, 51}, {"XYPOINT", 40, 70}, {"XYPOINT", 30, 70}, {"XYPOINT", 20, 70},
        {"XYPOINT", 15, 51}, {"END"}},
       tenWith(2, stretch, 6),
       nullptr},
      {"one segment, start nearer its first point",
       ten(),
       {{"REPLACE"}, {"XYPOINT", 25, 50}, {"XYPOINT", 26, 70}, {"XYPOINT", 28, 50}, {"END"}},
       tenWith(3, {{25, 50}, {26, 70}, {28, 50}}, 4),
       nullptr},
      {"one segment, start nearer its second point",
       ten(),
       {{"REPLACE"}, {"XYPOINT", 28, 50}, {"XYPOINT", 26, 70}, {"XYPOINT", 25, 50}, {"END"}},
       tenWith(3, {{25, 50}, {26, 70}, {28, 50}}, 4),
       nullptr},
      {"a closed line from its last segment to segment 1",
       square,
       {{"REPLACE"}, {"XYPOINT", 10, 30}, {"XYPOINT", 30, 30}, {"XYPOINT", 30, 10}, {"END"}},
       {{10, 10}, {30, 10}, {30, 30}, {10, 30}, {10, 10}},
       nullptr},
      {"a last point on a vertex takes the lower segment",
       ten(),
       {{"REPLACE"}, {"XYPOINT", 15, 51}, {"XYPOINT", 30, 70}, {"XYPOINT", 40, 50}, {"END"}},
       tenWith(2, {{15, 50}, {30, 70}, {40, 50}}, 5),
       nullptr},
      {"a last point off the trace, then CANCEL",
       ten(),
       {{"REPLACE"}, {"XYPOINT", 15, 51}, {"XYPOINT", 30, 70}, {"END"}, {"CANCEL"}},
       ten(),
       "Last Replacement point must be on original trace."},
      {"END with only the start",
       ten(),
       {{"REPLACE"}, {"XYPOINT", 15, 51}, {"END"}},
       ten(),
       "Illegal Command in REPLACE.  No Current Replacement to END."},
      {"CLOSE is refused",
       ten(),
       {{"REPLACE"}, {"XYPOINT", 15, 51}, {"XYPOINT", 30, 70}, {"CLOSE"}},
       ten(),
       "Illegal Command in REPLACE.  Please select END or CANCEL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    freshMap();
    drawtest::Points f;
    for (const auto& [x, y] : c.trace) f.push_back({float(x), float(y)});
    addTrace("1250", f, "CREST");
    // Taken before the edit so the replacement's attributes can be checked against the original
    // record's.
    const auto before = passtest::readPair();
    run(c.steps);
    // Only one live trace is expected: the original is gone and the spliced one takes its place.
    EXPECT_EQ(passtest::livePoints(), std::vector<Pts>{c.result});
    const auto after = passtest::readPair();
    EXPECT_EQ(after.back().name, pad("1250"));
    EXPECT_EQ(after.back().attrs, before[0].attrs);
    // Only a completed replacement leaves an undo entry; each refusal leaves none.
    EXPECT_EQ(editing::gUndoList.NUndo, c.box ? 0 : 1);
    if (c.box) EXPECT_EQ(passtest::boxCount(c.box), 1);
    else EXPECT_EQ(passtest::boxCount(""), 0);
  }
}

TEST_F(ReplaceTest, UndoItBringsTheOldTraceBack) {
  addTrace("1250", {{0, 50}, {10, 50}, {20, 50}, {30, 50}});
  // The start is on segment 1 and the end on segment 3, so only points 1 and 4 survive around the
  // three digitized points.
  run({{"REPLACE"}, {"XYPOINT", 5, 51}, {"XYPOINT", 15, 70}, {"XYPOINT", 25, 51}, {"END"}, {"FINISH"}});
  ASSERT_EQ(passtest::livePoints().size(), 1u);
  EXPECT_EQ(passtest::livePoints()[0].size(), 5u);  // point 1, the three digitized, point 4
  run({{"UNDOIT"}, {"FINISH"}});
  // After UNDOIT the old four points are live again, and the replacement is still present. Its
  // points are compared with themselves, so only its presence is checked.
  EXPECT_EQ(passtest::livePoints(), (std::vector<Pts>{{{0, 50}, {10, 50}, {20, 50}, {30, 50}}, passtest::livePoints()[1]}));
  EXPECT_EQ(passtest::liveNames(), (std::vector<std::string>{"1250", "1250"}));
}

}  // namespace
