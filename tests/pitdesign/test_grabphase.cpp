// GRABPHASE and its phase search on two phases written here (slots 3 and 4) behind an empty
// edited map: which phase polyline a click imports, read back from the working pair "TILK" and
// compared with the phase's own pair, both decoded by the test; and the command's tokens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editing/edit_fixture.h"
#include "pitdesign/grabphase.h"
#include "pitdesign/install.h"

namespace {

using drawtest::Points;
using edittest::padded;
using edittest::Record;

enum class Kind { Trace, Location, Bar, Deleted };

struct Item {
  int phase;
  Kind kind;
  const char* name;
  Points pts;  // a location: its point
  const char* type = "";
};

class GrabPhase : public edittest::EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    pitdesign::InstallPitDesign();
    editor::gCommandState.PitMode = true;
    editor::AnswerSet& a = editor::gAnswerSet;
    a.ShowPhases = a.ShowPhase1 = a.ShowPhase2 = 1;
    for (int k = 1; k <= 2; ++k) openSlot(k + 2, 1, k == 1 ? "PHASE1" : "PHASE2");
    editSlot();
    kit::beep("ON");
  }
  static void editSlot() {
    common::gTraceBuffer.ReadSlot = common::gTraceBuffer.WriteSlot = 2;
  }
  void write(const std::vector<Item>& items) {
    auto& t = common::gTraceBuffer;
    for (const Item& it : items) {
      t.ReadSlot = t.WriteSlot = it.phase + 2;
      switch (it.kind) {
        case Kind::Trace: addTrace(it.name, it.pts, it.type); break;
        case Kind::Location: addLocation(it.name, it.pts[0].first, it.pts[0].second); break;
        case Kind::Bar: addTrace(common::kBarName.view(), it.pts); break;
        case Kind::Deleted: addTrace(common::kDeletedName.view(), it.pts); break;
      }
    }
    editSlot();
  }
};

// What the phase pair holds as record `index` (0-based) of the items of its phase.
Record phaseRecord(const std::vector<Item>& items, int item) {
  int index = 0;
  for (int i = 0; i < item; ++i)
    if (items[std::size_t(i)].phase == items[std::size_t(item)].phase) ++index;
  return edittest::readPair(items[std::size_t(item)].phase == 1 ? "PHASE1" : "PHASE2")[std::size_t(index)];
}

TEST_F(GrabPhase, ImportsTheNearestShownPhasePolylineWithinTheTolerance) {
  // The box of a trace at x = 1000.29998779 touches the search box only because x + tol rounds
  // down onto it; its distance is still just below the tolerance.
  const float edge = 1000.0f + 0.3f;
  struct Case {
    const char* what;
    std::vector<Item> items;
    float x, y, tol;
    int taken;  // index of the imported item, -1 none
    int mapType = 1;
    int show[3] = {1, 1, 1};  // ShowPhases, ShowPhase1, ShowPhase2
    bool levels = false;      // one bench shown: 1015 (bottom) to 1030 (top)
    bool missing = false;     // phase 1 counts one record more than its directory holds
  } cases[] = {
      {"nearest of one phase", {{1, Kind::Trace, "1200", {{0, 4}, {20, 4}}}, {1, Kind::Trace, "1210", {{0, 11}, {20, 11}}}},
       10, 10, 2.5f, 1},
      {"box touching the search box", {{1, Kind::Trace, "1200", {{edge, -5}, {edge, 5}}}}, 1000, 0, 0.3f, 0},
      {"exactly at the tolerance", {{1, Kind::Trace, "1200", {{0, 12.5f}, {20, 12.5f}}}}, 10, 10, 2.5f, -1},
      {"just inside the tolerance", {{1, Kind::Trace, "1200", {{0, 12.4f}, {20, 12.4f}}}}, 10, 10, 2.5f, 0},
      {"outside the tolerance", {{1, Kind::Trace, "1200", {{0, 13}, {20, 13}}}}, 10, 10, 2.5f, -1},
      {"type 2 mirrors x", {{1, Kind::Trace, "1200", {{-10, 0}, {-10, 20}}}}, 10, 10, 2.5f, 0, 2},
      {"type 5 mirrors x", {{1, Kind::Trace, "1200", {{-10, 0}, {-10, 20}}}}, 10, 10, 2.5f, 0, 5},
      {"type 2: the unmirrored place misses", {{1, Kind::Trace, "1200", {{10, 0}, {10, 20}}}}, 10, 10, 2.5f, -1, 2},
      {"type 3 does not mirror", {{1, Kind::Trace, "1200", {{10, 0}, {10, 20}}}}, 10, 10, 2.5f, 0, 3},
      {"a location on the click: the polyline", {{1, Kind::Location, "DH-1", {{10, 10}}}, {1, Kind::Trace, "1200", {{0, 11}, {20, 11}}}},
       10, 10, 2.5f, 1},
      {"only a location and a bar", {{1, Kind::Location, "DH-1", {{10, 10}}}, {2, Kind::Bar, "", {{9, 10}, {11, 10}}}},
       10, 10, 2.5f, -1},
      {"a deleted record is passed over", {{1, Kind::Deleted, "", {{0, 10}, {20, 10}}}, {1, Kind::Trace, "1200", {{0, 12}, {20, 12}}}},
       10, 10, 2.5f, 1},
      {"a polyline of one point has no distance", {{1, Kind::Trace, "1200", {{10, 10}}}}, 10, 10, 2.5f, -1},
      {"equal distances: phase 1", {{2, Kind::Trace, "P2", {{0, 9}, {20, 9}}}, {1, Kind::Trace, "P1", {{0, 11}, {20, 11}}}},
       10, 10, 2.5f, 1},
      {"equal distances in one phase: the earlier record", {{1, Kind::Trace, "A", {{0, 9}, {20, 9}}}, {1, Kind::Trace, "B", {{0, 11}, {20, 11}}}},
       10, 10, 2.5f, 0},
      {"phase 2 nearer", {{1, Kind::Trace, "P1", {{0, 12}, {20, 12}}}, {2, Kind::Trace, "P2", {{0, 9.5f}, {20, 9.5f}}}},
       10, 10, 2.5f, 1},
      {"phases off as a whole", {{1, Kind::Trace, "P1", {{0, 10}, {20, 10}}}}, 10, 10, 2.5f, -1, 1, {0, 1, 1}},
      {"phase 1 off: phase 2 though farther",
       {{1, Kind::Trace, "P1", {{0, 10}, {20, 10}}}, {2, Kind::Trace, "P2", {{0, 12}, {20, 12}}}}, 10, 10, 2.5f, 1, 1, {1, 0, 1}},
      {"crest at the top", {{1, Kind::Trace, "1030", {{0, 10}, {20, 10}}, "CREST"}}, 10, 10, 2.5f, 0, 1, {1, 1, 1}, true},
      {"plain line at the top", {{1, Kind::Trace, "1030", {{0, 10}, {20, 10}}}}, 10, 10, 2.5f, -1, 1, {1, 1, 1}, true},
      {"crest at the bottom", {{1, Kind::Trace, "1015", {{0, 10}, {20, 10}}, "CREST"}}, 10, 10, 2.5f, -1, 1, {1, 1, 1}, true},
      {"plain line at the bottom", {{1, Kind::Trace, "1015", {{0, 10}, {20, 10}}, "MID"}}, 10, 10, 2.5f, 0, 1, {1, 1, 1}, true},
      {"off the shown levels: the next one", {{1, Kind::Trace, "1045", {{0, 10}, {20, 10}}}, {1, Kind::Trace, "1022.5", {{0, 12}, {20, 12}}}},
       10, 10, 2.5f, 1, 1, {1, 1, 1}, true},
      {"missing entry", {{1, Kind::Trace, "1200", {{0, 10}, {20, 10}}}}, 10, 10, 2.5f, -1, 1, {1, 1, 1}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    common::gMapGeometry.CurMapType = c.mapType;
    editor::AnswerSet& a = editor::gAnswerSet;
    a.ShowPhases = c.show[0];
    a.ShowPhase1 = c.show[1];
    a.ShowPhase2 = c.show[2];
    if (c.levels) {
      a.SingleLevelView = 1;
      a.LevelLimitsOn = 0;
      a.CurLevel = 2;
      common::gProjectParams.ProjZ0 = 1000;
      common::gProjectParams.ProjDZ = 15;
    }
    write(c.items);
    if (c.missing) ++common::gTraceBuffer.SlotCount[3];
    kit::record::reset();
    const bool imported = pitdesign::PickPhase(c.x, c.y, c.tol);
    EXPECT_EQ(imported, c.taken >= 0);
    EXPECT_EQ(common::gTraceBuffer.ReadSlot, 2);
    EXPECT_TRUE(kit::record::drawing().empty()) << "nothing is drawn";
    const std::vector<Record> got = edittest::readPair();
    if (c.taken < 0) {
      EXPECT_TRUE(got.empty());
    } else {
      ASSERT_EQ(got.size(), 1u);
      const Record want = phaseRecord(c.items, c.taken);
      EXPECT_EQ(got[0].dirName, padded(c.items[std::size_t(c.taken)].name));
      EXPECT_EQ(got[0].blockName, want.blockName);
      EXPECT_EQ(got[0].pts, want.pts);
    }
    const std::vector<std::string> expectBoxes =
        c.missing ? std::vector<std::string>{"TILK Error | INREC Read Error in FUNCTION PickPhase\\nPlease contact Software Support"}
                  : std::vector<std::string>{};
    EXPECT_EQ(boxes(), expectBoxes);
    if (c.missing) {
      EXPECT_TRUE(drawtest::logHas("beep"));
    }
    TearDown();
  }
}

// The copy keeps the four attribute fields of the record it was read from (a crest line stays
// a CREST with its second name), field by field against the phase's own pair, written with the
// attribute switch off as the program has it, and the switch stays off.
TEST_F(GrabPhase, CopyKeepsTheAttributeFieldsOfItsSource) {
  auto& t = common::gTraceBuffer;
  t.ReadSlot = t.WriteSlot = 3;
  t.KeepAttrs = 1;
  t.TraceType = "CREST";
  t.TraceName2 = "1215";
  t.TraceAttr3 = "PHASE A";
  t.TraceAttr4 = "DESIGN 7";
  t.TraceName = "1200";
  t.TraceNpt = 2;
  t.TraceX[1] = 0, t.TraceY[1] = 10, t.TraceX[2] = 20, t.TraceY[2] = 10;
  t.SlotRec[3] = t.SlotCount[3] + 1;
  ASSERT_EQ(common::WriteTrace(), 0);
  editSlot();
  t.KeepAttrs = 0;
  ASSERT_TRUE(pitdesign::PickPhase(10, 10.5f, 2.5f));
  EXPECT_EQ(t.KeepAttrs, 0);
  const std::vector<Record> got = edittest::readPair();
  const Record want = edittest::readPair("PHASE1")[0];
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].dirName, want.dirName);
  EXPECT_EQ(got[0].blockName, want.blockName);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(got[0].attr[k], want.attr[k]) << "field " << k + 1;
  EXPECT_EQ(got[0].attr[0], padded("CREST"));
  EXPECT_EQ(got[0].pts, want.pts);
}

// The command's tokens: the right-click token it sets, clicks on a turned plan map (the point is
// turned into the map first), the same polyline twice, CANCEL keeping the command, a refused
// word, and FINISH; nothing is drawn.
TEST_F(GrabPhase, TokensImportOnClicksOnlyAndNeverDraw) {
  common::gProjectParams.ProjRotation = 90;
  common::gMapRecordBuffer.MapType = 1;
  write({{1, Kind::Trace, "1200", {{5, 0}, {15, 0}}, "CREST"}, {2, Kind::Trace, "1185", {{5, 30}, {15, 30}}}});
  editor::gViewWindow = {0, 0, 100, 100};  // tolerance 2.5
  editor::gHighlightList.NHilite = 3;
  editor::gPickList.CurPick = 2;
  kit::record::reset();
  token("GRABPHASE");
  EXPECT_EQ(editor::gCommandState.CurCommand.str(), "GRABPHASE");
  EXPECT_EQ(editor::gCommandState.NextToken.str(), "XYPOINTRC");
  EXPECT_EQ(editor::gHighlightList.NHilite, 0);
  EXPECT_EQ(status1(),
            "GRABPHASE: Left-Click on background phase polyline(s) to import to current map.When done, click FINISH to "
            "exit");
  // The view point (0, 10) is the map point (10, 0) of a project turned by 90 degrees.
  token("XYPOINTRC", 0, 10);
  token("NEWPICK", 0, 10);
  EXPECT_TRUE(edittest::readPair().empty()) << "right clicks do nothing";
  token("XYPOINT", 0, 10);
  token("XYPOINTDIG", 1, 10);
  token("XYPOINT", 10, 0);  // the unturned place: the map point (0, -10), nothing there
  editor::gPickList.CurPick = 1;
  editor::gHighlightList.NHilite = 1;
  token("CANCEL");
  EXPECT_EQ(editor::gPickList.CurPick, 0);
  EXPECT_EQ(editor::gHighlightList.NHilite, 0);
  EXPECT_EQ(editor::gCommandState.CurCommand.str(), "GRABPHASE");
  token("XYPOINT", -30, 10);  // phase 2's line, map (10, 30)
  token("LOCNAM");
  EXPECT_EQ(boxes(), std::vector<std::string>{"TILK: GRABPHASE Error | Illegal Command in GRABPHASE.  Please select CANCEL or FINISH"});
  EXPECT_TRUE(kit::record::drawing().empty());
  token("FINISH");
  EXPECT_EQ(editor::gCommandState.CurCommand.str(), "NONE");
  EXPECT_EQ(status1(), "(No Current Command)");

  const std::vector<Record> got = edittest::readPair(), p1 = edittest::readPair("PHASE1"),
                            p2 = edittest::readPair("PHASE2");
  ASSERT_EQ(got.size(), 3u) << "the same polyline twice, then phase 2's";
  for (std::size_t i = 0; i < 3; ++i) {
    const Record& want = i < 2 ? p1[0] : p2[0];
    EXPECT_EQ(got[i].dirName, want.dirName) << i;
    EXPECT_EQ(got[i].pts, want.pts) << i;
  }
  // Another keyword ends the command and starts that one.
  token("GRABPHASE");
  token("POLYLINE");
  EXPECT_EQ(editor::gCommandState.CurCommand.str(), "POLYLINE");
}

}  // namespace
