// Extending, trimming and closing polylines with EXTEND, the snap of a crest or ramp line's new
// end, and the limit of 20,000 points. Between tokens the trace record and the read slot are
// spoilt, as the redraw does when it draws other maps.
#include "editing/extend.h"

#include <gtest/gtest.h>

#include "editing/undo.h"
#include "pass_fixture.h"

namespace {

using passtest::kGone;
using passtest::pad;
using passtest::Pts;
using passtest::Step;

class ExtendTest : public passtest::PassTest {
 protected:
  void SetUp() override {
    PassTest::SetUp();
    editor::gAnswerSet.ShowDistance = 1;
    editing::gExtendState = editing::ExtendState{};
    ASSERT_TRUE(editor::AuditOpen());
  }
  // One token, after the trace record and the slots were left as the redraw of a partner map
  // leaves them.
  void step(const Step& s) {
    auto& t = common::gTraceBuffer;
    t.ReadSlot = t.WriteSlot = 3;
    t.TraceName = "SPOILT";
    t.TraceType = t.TraceName2 = t.TraceAttr3 = t.TraceAttr4 = "SPOILT";
    t.TraceNpt = 1;
    tok(s.token, s.x, s.y);
  }
  void run(const std::vector<Step>& steps) {
    for (const Step& s : steps) step(s);
  }
};

// A line of five points along y = 50, 20 apart: 80 long.
const Pts kFive{{0, 50}, {20, 50}, {40, 50}, {60, 50}, {80, 50}};

// The pen of the last polyline drawn.
int lastPolylinePen() {
  int pen = -1, last = -1;
  for (const auto& l : kit::record::drawing()) {
    if (l.rfind("pen ", 0) == 0) pen = int(drawtest::numbers(l)[0]);
    if (l.rfind("polyline ", 0) == 0) last = pen;
  }
  return last;
}

void setAttrs(int rec, const rt::Text<16>& type, const rt::Text<16>& name2, const rt::Text<16>& a3,
              const rt::Text<16>& a4) {
  passtest::rewriteTrace(rec, [&](common::TraceBuffer& t) {
    t.TraceType = type;
    t.TraceName2 = name2;
    t.TraceAttr3 = a3;
    t.TraceAttr4 = a4;
  });
}

TEST_F(ExtendTest, PicksCutsExtendsClosesAndCancels) {
  struct Case {
    const char* what;
    std::vector<Pts> map;  // the traces named 1250 before
    std::vector<Step> steps;
    std::vector<Pts> live;  // live traces afterwards, in record order
    int undo;               // entries on the undo list
    const char* box;        // a box shown, or nullptr for none
  } cases[] = {
      {"a pick nearer the first point keeps pick to last; new points in front",
       {kFive},
       {{"EXTEND"}, {"XYPOINT", 10, 51}, {"XYPOINT", 5, 60}, {"XYPOINT", 0, 70}, {"END"}},
       {{{0, 70}, {5, 60}, {10, 50}, {20, 50}, {40, 50}, {60, 50}, {80, 50}}},
       1,
       nullptr},
      {"a pick at half the length keeps the first part; END at once trims",
       {{{0, 50}, {80, 50}}},
       {{"EXTEND"}, {"XYPOINT", 40, 51}, {"END"}},
       {{{0, 50}, {40, 50}}},
       1,
       nullptr},
      {"CLOSE after two new points",
       {kFive},
       {{"EXTEND"}, {"XYPOINT", 50, 51}, {"XYPOINT", 60, 70}, {"XYPOINT", 30, 80}, {"CLOSE"}},
       {{{0, 50}, {20, 50}, {40, 50}, {50, 50}, {60, 70}, {30, 80}, {0, 50}}},
       1,
       nullptr},
      {"NEWPICK keeps the other side",
       {kFive},
       {{"EXTEND"}, {"XYPOINT", 50, 51}, {"NEWPICK"}, {"END"}},
       {{{50, 50}, {60, 50}, {80, 50}}},
       1,
       nullptr},
      {"a second NEWPICK goes to the next candidate",
       {kFive, {{20, 52}, {80, 52}}},
       {{"EXTEND"}, {"XYPOINT", 50, 51}, {"NEWPICK"}, {"NEWPICK"}, {"END"}},
       {kFive, {{20, 52}, {50, 52}}},
       1,
       nullptr},
      {"NEWPICK after a new point is ignored",
       {kFive},
       {{"EXTEND"}, {"XYPOINT", 50, 51}, {"XYPOINT", 50, 70}, {"NEWPICK"}, {"NEWPICK"}, {"END"}},
       {{{0, 50}, {20, 50}, {40, 50}, {50, 50}, {50, 70}}},
       1,
       nullptr},
      {"CANCEL gives the trace back without an undo entry",
       {kFive},
       {{"EXTEND"}, {"XYPOINT", 50, 51}, {"XYPOINT", 50, 70}, {"XYPOINT", 70, 70}, {"CANCEL"}},
       {kFive},
       0,
       nullptr},
      {"ARC180 before the first new point",
       {kFive},
       {{"EXTEND"}, {"XYPOINT", 50, 51}, {"ARC180"}},
       {kFive},
       0,
       "ERROR: You cannot draw 180 degree ARC until you have"},
      {"a right click after storing",
       {kFive},
       {{"EXTEND"}, {"XYPOINT", 50, 51}, {"END"}, {"END"}},
       {{{0, 50}, {20, 50}, {40, 50}, {50, 50}}},
       1,
       "No Current Extension in EXTEND"},
      {"a keyword while a trace is picked",
       {kFive},
       {{"EXTEND"}, {"XYPOINT", 50, 51}, {"FINISH"}},
       {kFive},
       0,
       "Illegal Command in EXTEND.  Please select END,CLOSE or CANCEL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    freshMap();
    for (const Pts& p : c.map) {
      drawtest::Points f;
      for (const auto& [x, y] : p) f.push_back({float(x), float(y)});
      const int rec = addTrace("1250", f);
      // A DXF line: a layer name in fields 2 and 3 and a fourth field, kept byte for byte.
      setAttrs(rec, "DXF", "PIT-DESIGN-LAYER", "-BENCH-1250", rt::Text<16>(std::string_view("\x01\x02 x\0y", 6)));
    }
    const auto before = passtest::readPair();
    run(c.steps);
    EXPECT_EQ(passtest::livePoints(), c.live);
    EXPECT_EQ(editing::gUndoList.NUndo, c.undo);
    if (c.undo > 0) {
      EXPECT_EQ(editing::gUndoList.UndoName[1], "1250");
    }
    const auto after = passtest::readPair();
    for (const auto& e : after) {
      if (e.deleted()) continue;
      EXPECT_EQ(e.name, pad("1250"));
      EXPECT_EQ(e.attrs, before[0].attrs);
    }
    if (c.box) EXPECT_EQ(passtest::boxCount(c.box), 1);
    else EXPECT_EQ(passtest::boxCount(""), 0);
    if (c.box == nullptr) {
      EXPECT_EQ(current(), "EXTEND");
      tok("FINISH");
      EXPECT_EQ(current(), "NONE");
    }
  }
  // The kept part's length is measured at every pick, and its audit lines are in the file.
  const std::string audit = vt_test::readFile("TKAUDIT.TMP");
  EXPECT_NE(audit.find(" FindDist NPT SegPicked(CP) CurPick"), std::string::npos);
  EXPECT_NE(audit.find(" FindDist Direction TDist "), std::string::npos);
}

TEST_F(ExtendTest, TheWorkingLineIsDrawnInTheInputPenAndTheOldTraceErased) {
  addTrace("1250", {{0, 50}, {20, 50}, {40, 50}, {60, 50}, {80, 50}});
  run({{"EXTEND"}, {"XYPOINT", 50, 51}});
  EXPECT_FLOAT_EQ(editor::gRunLength.RunLength, 50);
  kit::record::reset();
  run({{"XYPOINT", 50, 70}});
  // The working line: points 1 to 3, the cut and the new point.
  EXPECT_EQ(drawtest::drawn("polyline").back(), "polyline 5");
  EXPECT_EQ(lastPolylinePen(), editor::gAnswerSet.ColorInput);
  EXPECT_EQ(passtest::readPair()[0].name, kGone);  // stored as deleted meanwhile
  run({{"CANCEL"}});
  EXPECT_EQ(passtest::readPair()[0].name, pad("1250"));
}

TEST_F(ExtendTest, SnapsTheNewEndOfACrestOrRampLine) {
  editor::gAnswerSet.SnapOnExtend = 1;
  struct Target {
    const char* name;
    const char* type;
    Pts pts;
  };
  struct Case {
    const char* what;
    const char* type;  // of the extended line, named 1250, second name 1265
    bool fromLast;     // extended from its last point (else from its first)
    std::vector<Target> targets;
    std::pair<double, double> end;  // the stored new end
  } cases[] = {
      {"a MID line at 60", "CREST", true, {{"1250.05", "MID", {{90, 110}, {95, 130}}}}, {90, 110}},
      {"at 100 it stays", "CREST", true, {{"1250.05", "MID", {{90, 150}, {95, 170}}}}, {90, 50}},
      {"next to a RAMP line it stays", "CREST", true, {{"1250.05", "RAMP", {{90, 110}, {95, 130}}}}, {90, 50}},
      {"next to 1250.5 it stays", "CREST", true, {{"1250.5", "MID", {{90, 110}, {95, 130}}}}, {90, 50}},
      {"a ramp from its last point: its second name",
       "RAMP",
       true,
       {{"1250", "MID", {{90, 80}, {95, 90}}}, {"1265", "", {{90, 110}, {95, 130}}}},
       {90, 110}},
      {"a ramp from its first point: its name",
       "RAMP",
       false,
       {{"1250", "MID", {{20, 80}, {10, 90}}}, {"1265", "", {{20, 70}, {10, 60}}}},
       {20, 80}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    common::CloseSlot(2);
    openSlot(2);
    editor::gCommandState.CurCommand = "NONE";
    editor::gPickList = editor::PickList{};
    const int rec = addTrace("1250", {{40, 50}, {80, 50}}, c.type);
    setAttrs(rec, c.type, "1265", "", "");
    for (const Target& t : c.targets) {
      drawtest::Points f;
      for (const auto& [x, y] : t.pts) f.push_back({float(x), float(y)});
      addTrace(t.name, f, t.type);
    }
    if (c.fromLast) run({{"EXTEND"}, {"XYPOINT", 75, 51}, {"XYPOINT", 90, 50}, {"END"}});
    else run({{"EXTEND"}, {"XYPOINT", 45, 51}, {"XYPOINT", 20, 50}, {"END"}});
    const auto after = passtest::readPair();
    const auto& stored = after.back();
    ASSERT_EQ(stored.pts.size(), 3u);
    EXPECT_EQ(c.fromLast ? stored.pts.back() : stored.pts.front(), c.end);
    EXPECT_EQ(stored.attrs[0], pad(c.type));
    // A snapped crest line keeps no second name; a ramp keeps it.
    const bool snapped = c.end != std::pair<double, double>{90, 50};
    EXPECT_EQ(stored.attrs[1], snapped && std::string(c.type) == "CREST" ? kGone : pad("1265"));
  }
}

TEST_F(ExtendTest, AKeptPartThatLeavesNoRoomIsRefusedBeforeAnythingIsStored) {
  drawtest::Points full;
  for (int i = 0; i < 20000; ++i) full.push_back({float(i) * 0.004f, 50});
  addTrace("1250", full);
  const auto before = passtest::readPair();
  // Cut on the last segment: the kept part holds 19,999 points.
  run({{"EXTEND"}, {"XYPOINT", 79.994f, 50.5f}, {"XYPOINT", 90, 60}, {"CLOSE"}});
  EXPECT_EQ(passtest::boxCount("You have exceeded the maximum number of data points"), 2);
  EXPECT_EQ(passtest::readPair()[0].blockBytes, before[0].blockBytes);
  EXPECT_EQ(passtest::readPair().size(), 1u);
  EXPECT_EQ(editing::gUndoList.NUndo, 0);
  // END still trims it.
  run({{"END"}});
  const auto after = passtest::readPair();
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[1].pts.size(), 20000u);
  EXPECT_EQ(editing::gUndoList.NUndo, 1);
}

}  // namespace
