// Meshing crossing lines of one elevation with MESH, the elevation test of two names, and
// setting the bench from a trace with LEVELTRC.
#include "editing/mesh.h"

#include <gtest/gtest.h>

#include "editing/undo.h"
#include "pass_fixture.h"

namespace {

using passtest::kGone;
using passtest::pad;
using passtest::Pts;
using passtest::Step;

// A trace reduced to its trimmed name and its points, compared with the defaulted == against the
// expected live traces.
struct Line {
  std::string name;
  Pts pts;
  bool operator==(const Line&) const = default;
};

class MeshTest : public passtest::PassTest {
 protected:
  void SetUp() override {
    PassTest::SetUp();
    // Starts every test with no mesh in progress.
    editing::gMeshState = editing::MeshState{};
  }
  // Builds a new map of the given lines, each stored as a CREST trace. The points are converted to
  // float for addTrace.
  void fresh(const std::vector<Line>& lines) {
    freshMap();
    editing::gMeshState = editing::MeshState{};
    for (const Line& l : lines) {
      drawtest::Points f;
      for (const auto& [x, y] : l.pts) f.push_back({float(x), float(y)});
      addTrace(l.name, f, "CREST");
    }
  }
  // Tokens, each after the trace record and the slots were left as the redraw leaves them.
  bool run(const std::vector<Step>& steps) {
    // Before each token the buffer slots are set to 3 and the names to "SPOILT", as a redraw
    // leaves them. The handler must therefore reread whatever it needs instead of trusting the
    // buffer. Only the last token's redraw flag is returned.
    bool redraw = false;
    for (const Step& s : steps) {
      auto& t = common::gTraceBuffer;
      t.ReadSlot = t.WriteSlot = 3;
      t.TraceName = t.TraceType = "SPOILT";
      editor::gCommandState.InToken = s.token;
      editor::gCommandState.PointX = s.x;
      editor::gCommandState.PointY = s.y;
      redraw = editor::HandleToken();
    }
    return redraw;
  }
  // Returns the entries that are not deleted, in record order, with trailing spaces trimmed from
  // the names.
  static std::vector<Line> live() {
    std::vector<Line> out;
    for (const auto& e : passtest::readPair())
      if (!e.deleted()) out.push_back({e.name.substr(0, e.name.find_last_not_of(' ') + 1), e.pts});
    return out;
  }
};

// Lets gtest print a Line in failure messages as its name followed by its points.
void PrintTo(const Line& l, std::ostream* os) {
  *os << l.name << ":";
  for (const auto& [x, y] : l.pts) *os << " (" << x << "," << y << ")";
}

// The first line along y = 50; the second crosses it at (60, 50).
const Line kFirst{"1250", {{10, 50}, {50, 50}, {90, 50}}};
// 1250.05 counts as the same elevation as 1250, so the two lines may be meshed.
const Line kSecond{"1250.05", {{60, 10}, {60, 40}, {60, 60}, {60, 90}}};

TEST_F(MeshTest, JoinsTheKeptPartOfTheFirstLineToTheFarSideOfTheSecond) {
  const Line twice{"1250.05", {{30, 10}, {30, 70}, {70, 70}, {70, 10}}};  // crosses at x 30 and 70
  const Line other{"1300", {{10, 80}, {90, 80}}};
  struct Case {
    const char* what;
    std::vector<Line> map;
    std::vector<Step> steps;
    std::vector<Line> live;  // in record order
    // The expected message-box text, or nullptr when no box may appear.
    const char* box;
  } cases[] = {
      {"picked before the crossing",
       {kFirst, kSecond},
       {{"MESH"}, {"XYPOINT", 30, 51}, {"XYPOINT", 60, 51}, {"FINISH"}},
       {{"1250", {{10, 50}, {50, 50}, {60, 50}, {60, 60}, {60, 90}}}},
       nullptr},
      {"picked after the crossing",
       {kFirst, kSecond},
       {{"MESH"}, {"XYPOINT", 80, 51}, {"XYPOINT", 60, 51}, {"FINISH"}},
       {{"1250", {{60, 10}, {60, 40}, {60, 50}, {90, 50}}}},
       nullptr},
      {"of two crossings the nearer one",
       {kFirst, twice},
       {{"MESH"}, {"XYPOINT", 20, 51}, {"XYPOINT", 69, 51}, {"FINISH"}},
       {{"1250", {{10, 50}, {50, 50}, {70, 50}, {70, 10}}}},
       nullptr},
      {"a click on another line stores the mesh and picks that line",
       {kFirst, kSecond, other},
       {{"MESH"}, {"XYPOINT", 30, 51}, {"XYPOINT", 60, 51}, {"XYPOINT", 50, 81}, {"CANCEL"}},
       {other, {"1250", {{10, 50}, {50, 50}, {60, 50}, {60, 60}, {60, 90}}}},
       nullptr},
      {"CANCEL stores nothing",
       {kFirst, kSecond},
       {{"MESH"}, {"XYPOINT", 30, 51}, {"XYPOINT", 60, 51}, {"CANCEL"}},
       {kFirst, kSecond},
       nullptr},
      {"1250.2 is another elevation",
       {kFirst, {"1250.2", kSecond.pts}},
       {{"MESH"}, {"XYPOINT", 30, 51}, {"XYPOINT", 60, 51}, {"CANCEL"}},
       {kFirst, {"1250.2", kSecond.pts}},
       "ERROR: No Same Elevation Line found at pick point."},
      {"a crossing click off the first line",
       {kFirst, kSecond},
       {{"MESH"}, {"XYPOINT", 30, 51}, {"XYPOINT", 60, 30}, {"CANCEL"}},
       {kFirst, kSecond},
       "ERROR:Intersection pick not on original line"},
      {"FINISH while the crossing is awaited",
       {kFirst, kSecond},
       {{"MESH"}, {"XYPOINT", 30, 51}, {"FINISH"}, {"CANCEL"}},
       {kFirst, kSecond},
       "Illegal Command in MESH.  Complete the Mesh, or CANCEL"},
  };
  // In the first case, the kept part of the first line runs west from (10, 50) to (50, 50). It is
  // joined at the crossing (60, 50) to the second line's points north of it, giving the five
  // points listed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh(c.map);
    run(c.steps);
    EXPECT_EQ(live(), c.live);
    // A stored mesh replaces two lines with one, so fewer live lines than map lines means one was
    // stored.
    const bool stored = c.live.size() < c.map.size();
    // A stored mesh leaves two undo entries; anything else leaves none.
    EXPECT_EQ(editing::gUndoList.NUndo, stored ? 2 : 0);
    if (stored) {
      // The meshed line is appended as the last record, named "1250", with all four attributes
      // absent; the CREST type of the inputs is not carried over.
      const auto entry = passtest::readPair().back();
      EXPECT_EQ(entry.name, pad("1250"));
      EXPECT_EQ(entry.attrs, std::vector<std::string>(4, kGone));
    }
    // boxCount("") is expected to be 0 when no box is wanted in a case.
    if (c.box) EXPECT_EQ(passtest::boxCount(c.box), 1);
    else EXPECT_EQ(passtest::boxCount(""), 0);
  }
}

TEST_F(MeshTest, TheShownMeshIsDrawnInTheInputPen) {
  fresh({kFirst, kSecond});
  run({{"MESH"}, {"XYPOINT", 30, 51}});
  // Cleared after the first pick, so the drawing log holds only what the crossing pick draws.
  kit::record::reset();
  run({{"XYPOINT", 60, 51}});
  int pen = -1, last = -1;
  // Tracks the pen in force before each polyline, so that last ends as the pen of the final
  // polyline drawn.
  for (const auto& l : kit::record::drawing()) {
    if (l.rfind("pen ", 0) == 0) pen = int(drawtest::numbers(l)[0]);
    if (l.rfind("polyline ", 0) == 0) last = pen;
  }
  // The shown mesh has 5 points: (10,50), (50,50), (60,50), (60,60) and (60,90).
  EXPECT_EQ(drawtest::drawn("polyline").back(), "polyline 5");
  EXPECT_EQ(last, editor::gAnswerSet.ColorInput);
  // The mesh is only drawn so far; the map still holds the two original records.
  EXPECT_EQ(passtest::readPair().size(), 2u);  // not stored before the next pick or FINISH
}

TEST(SameElev, NamesAreElevationsLessThanATenthApart) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"1250", "1250.05", true}, {"1250", "1250.2", false}, {"  1250", "1249.95", true},
      {"1250", "1250.11", false}, {"-9999", "-9999.", true},  {"RIDGE", "RIDGE", false},
      {"1250", "", false},        {"", "", false},            {"1E3", "1000", true},
  };
  // Leading spaces and exponent forms are read as numbers, so "1E3" matches "1000". 1250 and
  // 1250.11 differ by 0.11, more than a tenth. Non-numeric or empty names never match, even each
  // other.
  for (const Case& c : cases) EXPECT_EQ(editing::SameElev(c.a, c.b), c.same) << c.a << " / " << c.b;
}

// With base 1000 and 20 benches of 15, the name 1045 lies 45 / 15 = 3 benches up and gives bench
// 4. Names below the base give 1, and names above the top (1400, 1E30) give 20.
TEST_F(MeshTest, LevelTrcSetsTheBenchOfThePickedTrace) {
  auto& p = common::gProjectParams;
  p.ProjZ0 = 1000;
  p.ProjNZ = 20;
  editor::gCommandState.PitMode = true;
  struct Case {
    const char* name;
    double dz;
    // 7 is the level set before the pick, so a case expecting 7 expects no change.
    int bench;  // 7 unchanged
  } cases[] = {
      {"1045", 15, 4}, {"1000", 15, 1}, {"900", 15, 1}, {"1400", 15, 20}, {"1E30", 15, 20},
      {"1045", 0, 20}, {"1000", 0, 1},  {"RIDGE", 15, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " dz " + std::to_string(c.dz));
    p.ProjDZ = c.dz;
    fresh({{c.name, {{10, 50}, {90, 50}}}});
    auto& a = editor::gAnswerSet;
    // 7 and "1200" are the values that must survive when the picked name is not a number.
    a.CurLevel = 7;
    a.SingleLevelView = 0;
    a.CurTraceName = "1200";
    run({{"LEVELTRC"}, {"XYPOINT", 50, 51}});
    // FINISH asks for a redraw only when a bench was set, and only then updates the trace name,
    // the single-level view and the menu check.
    const bool redraw = run({{"FINISH"}});
    const bool number = c.bench != 7;
    EXPECT_EQ(redraw, number);
    EXPECT_EQ(a.CurLevel, c.bench);
    EXPECT_EQ(a.CurTraceName, number ? c.name : "1200");
    EXPECT_EQ(a.SingleLevelView, number ? 1 : 0);
    EXPECT_EQ(drawtest::logHas("menu state 40093 checked"), number);
    EXPECT_EQ(current(), "NONE");
  }
  // The read-out shows the new bench.
  p.ProjDZ = 15;
  fresh({{"1045", {{10, 50}, {90, 50}}}});
  run({{"LEVELTRC"}, {"XYPOINT", 50, 51}, {"FINISH"}});
  // Status 5 shows the new level, 4, after the pick of 1045.
  EXPECT_TRUE(drawtest::logHas("status 5 | L:   4"));
  EXPECT_TRUE(drawtest::logHas("status 4 | z:"));
}

}  // namespace
