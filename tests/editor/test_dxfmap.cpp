// The converted DXF map behind the edited one, on a small catalogue: the checks of the chosen
// map with their messages, the layer table built from its DXF traces, the slot closed whenever
// the display goes off, a failing map names file; the map dialog and the layer dialog.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/mapcatalog.h"
#include "common/palette.h"
#include "common/tracefile.h"
#include "editor/answerset.h"
#include "editor/commands.h"
#include "editor/draw.h"
#include "editor/dxfmap.h"
#include "editor/menuitems.h"
#include "editor/menuseams.h"
#include "editor/menustate.h"
#include "kit/core/core.h"
#include "kit/dialog.h"
#include "kit/record.h"
#include "kit/window.h"
#include "runtime/text.h"
#include "runtime/units.h"
#include "tests/common/datatest.h"
#include "tests/editor/tilkkit.h"

using common::gMapRecordBuffer;
using common::gTraceBuffer;
using editor::gAnswerSet;
using editor::gDxfLayerCount;

namespace {

struct Layered {
  const char* name;  // trace name
  const char* type;  // first attribute
  std::string layer; // 32 characters at most: second and third attribute
  bool deleted = false;
};

struct Map {
  const char* title;
  int type;
  bool data;                    // the catalogue's save stamp is set
  bool files;                   // the trace pair exists
  std::vector<Layered> traces;
};

// Maps 1..n; map 1 is the edited map. Each map's pair holds its traces, one point pair each.
void writeProject(const std::vector<Map>& maps) {
  std::filesystem::remove(std::string(common::kMapNamesFile));
  common::MapNamesFile(5);
  int n = 0;
  for (const Map& m : maps) {
    auto& b = gMapRecordBuffer;
    b = common::MapRecordBuffer{};
    b.MapRecNo = ++n;
    b.MapTitle = m.title;
    b.MapType = m.type;
    b.T1 = m.data ? 13500 + n : 0;
    b.MapCorners = {{{0, 100, 0}, {0, 0, 0}, {100, 0, 0}}};
    common::MapNamesFile(2);
  }
  common::MapNamesFile(6);
  common::LoadMapList();
  n = 0;
  for (const Map& m : maps) {
    ++n;
    if (!m.files) continue;
    auto& t = gTraceBuffer;
    t.OpenSlot = 1;
    t.ReadSlot = t.WriteSlot = 1;
    t.SlotMapType[1] = 1;
    ASSERT_EQ(common::OPNFIL(common::MapFileStem(n), 1, "TR"), 0);
    t.KeepAttrs = 1;
    for (const Layered& l : m.traces) {
      datatest::setTrace(l.name, {{10, 10}, {20, 20}});
      const std::string layer = l.layer + std::string(32 - l.layer.size(), ' ');
      t.TraceType = l.type;
      t.TraceName2 = layer.substr(0, 16);
      t.TraceAttr3 = layer.substr(16, 16);
      t.TraceAttr4 = " ";
      datatest::appendTrace();
      if (l.deleted) {
        t.TraceName = t.DeletedName;
        t.SlotRec[1] = t.SlotCount[1];
        common::WriteTrace();
      }
    }
    t.KeepAttrs = 0;
    common::CloseSlot(1);
  }
}

const std::string kLong = "HAUL_ROAD_CENTRELINES_2026";  // 26 characters: over the second field

std::vector<Map> catalogue() {
  std::vector<Map> maps = {
      {"EDITED", 1, true, true, {{"1200", "", ""}}},
      {"DXF SURVEY", 1, true, true,
       {{"A", "DXF", ""},  // a blank layer before the first name is passed over
        {"B", "DXF", "ROADS"},
        {"C", "CREST", "NOT A LAYER"},
        {"D", "DXF", kLong},
        {"E", "DXF", "GONE", true},
        {"F", "DXF", "ROADS"},
        {"1250", "DXF", "CONTOURS"},
        {"G", "DXF", ""}}},  // after the first name a blank one is a layer of its own
      {"ALL BLANK", 1, true, true, {{"A", "DXF", ""}, {"B", "", "ROADS"}}},
      {"SECTION", 2, true, true, {{"A", "DXF", "ROADS"}}},
      {"NO DATA", 1, false, true, {{"A", "DXF", "ROADS"}}},
      {"FILES GONE", 1, true, false, {}},
      {"MANY LAYERS", 1, true, true, {}},
  };
  for (int i = 1; i <= 205; ++i) maps.back().traces.push_back({"X", "DXF", "L" + std::to_string(i)});
  return maps;
}

class DxfMap : public datatest::DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    editortest::startTilkInPitMode();
    gDxfLayerCount = 0;
    writeProject(catalogue());
    current();
  }
  // The session's state: map 1's record in the buffer, slot 2 the read slot.
  static void current() {
    gAnswerSet.CurMap = 1;
    gMapRecordBuffer.MapRecNo = 1;
    common::MapNamesFile(3);
    common::MapNamesFile(1);
    common::MapNamesFile(6);
    gTraceBuffer.ReadSlot = 2;
  }
  static bool slot6Open() { return rt::unitOpen(gTraceBuffer.SlotUnit1[6]); }
  static std::vector<std::string> boxes() {
    std::vector<std::string> out;
    for (const auto& l : kit::record::log())
      if (l.rfind("box ", 0) == 0) out.push_back(l);
    return out;
  }
  static bool blankField(int field) { return rt::trimRight(kit::getText(field)).empty(); }
  static std::string layer(int i) { return std::string(gAnswerSet.DxfLayerName[std::size_t(i)].trimmed()); }
};

TEST_F(DxfMap, OpenChecksTheMapAndBuildsTheLayerTable) {
  struct Case {
    const char* what;
    int map;
    int showPhase, phaseMap;
    const char* box;  // the one message ("" none)
    int set, count;
  } cases[] = {
      {"the DXF survey", 2, 0, 0, "", 1, 4},
      {"a phase of the same map that is not shown", 2, 0, 2, "", 1, 4},
      {"the edited map itself", 1, 0, 0, "box Velkrin Warning | ERROR: Enabled DXF Map Matches Current Map | 1", 0, 0},
      {"the map of a shown phase", 2, 1, 2, "box Velkrin Warning | ERROR: Enabled DXF Map Matches Phase Map | 1", 0, 0},
      {"only blank layers", 3, 0, 0, "box Velkrin Error | ERROR: No DXF Entries found in ALL BLANK | 1", 0, 0},
      {"a section", 4, 0, 0,
       "box DXF File Error | ERROR: No Information Exists for DXF Map, or the Map\\nis not a plan map SECTION | 1", 0, 0},
      {"never saved", 5, 0, 0,
       "box DXF File Error | ERROR: No Information Exists for DXF Map, or the Map\\nis not a plan map NO DATA | 1", 0, 0},
      {"its files deleted", 6, 0, 0, "box Velkrin Error | ERROR: Map Data Files for FILES GONE Have been deleted! | 1", 0, 0},
      {"over 200 layers: the first 200", 7, 0, 0, "", 1, 200},
      {"beyond the catalogue", 99, 0, 0, "box Velkrin Error | ERROR Reading Map Names Data File in S/R OPENPHAS | 1", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts with the survey open in slot 6, so a failure must close it.
    gAnswerSet.DxfMapSet = 1;
    gAnswerSet.DxfMap = 2;
    gAnswerSet.ShowPhase1 = 0;
    editor::OpenDxfMap();
    ASSERT_TRUE(slot6Open());
    current();
    kit::record::takeLog();
    gAnswerSet.DxfMap = c.map;
    gAnswerSet.ShowPhase1 = c.showPhase;
    gAnswerSet.PhaseMap[1] = c.phaseMap;
    editor::OpenDxfMap();
    const auto shown = boxes();
    if (*c.box) EXPECT_EQ(shown, std::vector<std::string>{c.box});
    else EXPECT_TRUE(shown.empty()) << shown.front();
    EXPECT_EQ(gAnswerSet.DxfMapSet, c.set);
    EXPECT_EQ(gDxfLayerCount, c.count);
    EXPECT_EQ(slot6Open(), c.set == 1);
    // Whatever happened, the edited map's record and the read slot are as before.
    EXPECT_EQ(gMapRecordBuffer.MapRecNo, 1);
    EXPECT_EQ(gMapRecordBuffer.MapTitle, "EDITED");
    EXPECT_EQ(gTraceBuffer.ReadSlot, 2);
    if (c.count == 200) {
      EXPECT_EQ(layer(1), "L1");
      EXPECT_EQ(layer(200), "L200");
      EXPECT_EQ(gTraceBuffer.SlotMapType[6], 1);
    }
  }
  // The survey's layers in record order: the long name whole, a later blank name kept.
  gAnswerSet.DxfMap = 2;
  gAnswerSet.DxfMapSet = 1;
  editor::OpenDxfMap();
  ASSERT_EQ(gDxfLayerCount, 4);
  EXPECT_EQ(layer(1), "ROADS");
  EXPECT_EQ(layer(2), kLong);
  EXPECT_EQ(layer(3), "CONTOURS");
  EXPECT_EQ(layer(4), "");
}

TEST_F(DxfMap, TheSlotClosesWheneverTheDisplayGoesOff) {
  // A map without entries, chosen twice: each time it is read and reported, never "already open".
  for (int pass = 1; pass <= 2; ++pass) {
    SCOPED_TRACE(pass);
    kit::record::takeLog();
    gAnswerSet.DxfMapSet = 1;
    gAnswerSet.DxfMap = 3;
    editor::OpenDxfMap();
    EXPECT_EQ(boxes(), std::vector<std::string>{"box Velkrin Error | ERROR: No DXF Entries found in ALL BLANK | 1"});
    EXPECT_FALSE(slot6Open());
    EXPECT_EQ(gTraceBuffer.SlotCount[6], 0);
  }
  // The survey opened again is kept: its layers are not read anew.
  gAnswerSet.DxfMapSet = 1;
  gAnswerSet.DxfMap = 2;
  editor::OpenDxfMap();
  ASSERT_EQ(gDxfLayerCount, 4);
  gAnswerSet.DxfLayerName[1] = "RENAMED";
  editor::OpenDxfMap();
  EXPECT_EQ(layer(1), "RENAMED");
  // Switched off in the map dialog: closed.
  gAnswerSet.DxfMapSet = 0;
  editor::OpenDxfMap();
  EXPECT_FALSE(slot6Open());
  EXPECT_EQ(gDxfLayerCount, 0);

  // The map names file gone mid-session: the edited map's record stays, the display goes off
  // and the session goes on.
  gAnswerSet.DxfMapSet = 1;
  gMapRecordBuffer.MapTitle = "EDITED, NOT YET SAVED";
  std::filesystem::remove(std::string(common::kMapNamesFile));
  kit::record::takeLog();
  editor::OpenDxfMap();
  EXPECT_EQ(boxes(), std::vector<std::string>{"box Velkrin Error | ERROR Reading Map Names Data File in S/R OPENPHAS | 1"});
  EXPECT_EQ(gAnswerSet.DxfMapSet, 0);
  EXPECT_EQ(gMapRecordBuffer.MapTitle, "EDITED, NOT YET SAVED");
  EXPECT_EQ(gMapRecordBuffer.MapRecNo, 1);
}

TEST_F(DxfMap, MapDialogAndTheMenuItem) {
  // Title order: ALL BLANK, DXF SURVEY, EDITED, FILES GONE, MANY LAYERS, NO DATA, SECTION.
  struct Case {
    const char* what;
    int map, set;
    const char* script;
    int changed, wantMap, wantSet;
    bool itemEnabled;  // item 40061 after the menu's follow-up
  } cases[] = {
      {"OK on the survey", 5, 0, "field 21002 1031 2\nfield 21002 1032 1\npush 21002 1\n", 1, 2, 1, true},
      {"Cancel restores", 5, 0, "field 21002 1031 2\nfield 21002 1032 1\npush 21002 2\n", 0, 5, 0, false},
      {"nothing changed", 2, 1, "push 21002 1\n", 0, 2, 1, true},
      {"help, then the main window closed", 2, 0, "push 21002 1035\nfield 21002 1032 1\nclose\n", 1, 2, 1, true},
      // The map cannot be shown: the menu's follow-up switches it off and greys the item.
      {"a map without entries", 2, 0, "field 21002 1031 1\nfield 21002 1032 1\npush 21002 1\n", 1, 3, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::loadMenu(editor::kMainMenu);
    kit::setMenuItemEnabled(40061, c.set == 1);
    gAnswerSet.DxfMap = c.map;
    gAnswerSet.DxfMapSet = c.set;
    kit::record::playback(c.script);
    const editor::ItemResult r = editor::MenuItem(40062);
    EXPECT_EQ(r, c.changed ? editor::ItemResult::Redraw : editor::ItemResult::Nothing);
    EXPECT_EQ(gAnswerSet.DxfMap, c.wantMap);
    EXPECT_EQ(gAnswerSet.DxfMapSet, c.wantSet);
    EXPECT_EQ(kit::menuItemEnabled(40061), c.itemEnabled);
    EXPECT_FALSE(kit::dialogLoaded(editor::kDxfMapDialog));
    EXPECT_EQ(kit::record::pendingPlayback(), 0);
  }
  // A map number no longer in the catalogue is shown as a place of the title list (the last).
  gAnswerSet.DxfMap = 12;
  int changed = -1;
  kit::record::playback("push 21002 1\n");
  editor::DxfMapSelect(changed);
  EXPECT_EQ(gAnswerSet.DxfMap, 4);  // place 7: SECTION
  EXPECT_EQ(changed, 1);
}

TEST_F(DxfMap, LayerDialogRowsFollowTheTable) {
  gAnswerSet.DxfMapSet = 1;
  gAnswerSet.DxfMap = 2;
  editor::OpenDxfMap();
  ASSERT_EQ(gDxfLayerCount, 4);
  auto& a = gAnswerSet;
  for (int i = 1; i <= 4; ++i) {
    a.DxfLayerVisible[std::size_t(i)] = i != 2;
    a.DxfLayerColor[std::size_t(i)] = 3;
    a.DxfLineType[std::size_t(i)] = i == 3 ? 9 : 1;  // 9 is shown as the last type
  }
  // What the dialog shows (the script ends while it waits).
  kit::record::playback("");
  int changed = -1;
  EXPECT_THROW(editor::DxfLayerSettings(changed, 1), kit::record::PlaybackEnded);
  EXPECT_EQ(kit::getText(1029), "DXF SURVEY");
  EXPECT_TRUE(kit::getCheck(1030));
  EXPECT_EQ(kit::getText(9002), kLong);
  EXPECT_EQ(kit::getListItem(6002), 4);
  EXPECT_TRUE(kit::fieldEnabled(5051));
  EXPECT_FALSE(kit::fieldEnabled(5052));  // layer 2 hidden: its pen and styles greyed
  EXPECT_FALSE(kit::fieldEnabled(6021));
  EXPECT_TRUE(blankField(5052));
  for (int r = 5; r <= editor::kDxfRows; ++r) {
    SCOPED_TRACE(r);
    EXPECT_TRUE(blankField(9000 + r));
    EXPECT_FALSE(kit::fieldEnabled(5069 + r));
    EXPECT_FALSE(kit::fieldEnabled(5050 + r));
  }
  kit::unloadDialog(editor::kDxfLayerDialog);
  // Clearing a Show box greys the row and blanks its pen; setting one shows the pen again.
  kit::record::playback("field 21000 5070 0\nfield 21000 5071 1\n");
  EXPECT_THROW(editor::DxfLayerSettings(changed, 1), kit::record::PlaybackEnded);
  EXPECT_FALSE(kit::fieldEnabled(5051));
  EXPECT_TRUE(blankField(5051));
  EXPECT_TRUE(kit::fieldEnabled(5052));
  EXPECT_EQ(kit::getText(5052), rt::trimRight(common::PenNameText(3)));
  kit::unloadDialog(editor::kDxfLayerDialog);

  struct Case {
    const char* what;
    const char* script;
    int changed;
    int visible2, colour2, elev4, label1, set;
  } cases[] = {
      // Layer 2 shown again: its pen button is live and picks pen 9.
      {"show a layer and pick its pen", "field 21000 5071 1\npush 21000 5052\nradio 20010 9009\npush 20010 7004\npush 21000 1\n",
       1, 1, 9, 0, 0, 1},
      {"the same, cancelled", "field 21000 5071 1\npush 21000 5052\nradio 20010 9009\npush 20010 7004\npush 21000 2\n", 0,
       0, 3, 0, 0, 1},
      {"elevations and labels", "field 21000 6023 1\nfield 21000 6060 1\npush 21000 1\n", 1, 0, 3, 1, 1, 1},
      {"the display switched off", "field 21000 1030 0\npush 21000 1\n", 1, 0, 3, 0, 0, 0},
      {"nothing changed, help asked", "push 21000 1034\npush 21000 1\n", 0, 0, 3, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::loadMenu(editor::kMainMenu);
    a.DxfMapSet = 1;
    a.DxfLayerVisible[2] = 0;
    a.DxfLayerColor[2] = 3;
    a.DxfTreatAsElev[4] = 0;
    a.DxfLayerLabel[1] = 0;
    a.ShowDXF = 1;
    kit::record::playback(c.script);
    EXPECT_EQ(editor::MenuItem(40060), c.changed ? editor::ItemResult::Redraw : editor::ItemResult::Nothing);
    EXPECT_EQ(a.DxfLayerVisible[2], c.visible2);
    EXPECT_EQ(a.DxfLayerColor[2], c.colour2);
    EXPECT_EQ(a.DxfTreatAsElev[4], c.elev4);
    EXPECT_EQ(a.DxfLayerLabel[1], c.label1);
    EXPECT_EQ(a.DxfMapSet, c.set);
    EXPECT_EQ(a.ShowDXF, 1);
    EXPECT_EQ(a.DxfMap, 2);
    EXPECT_EQ(a.DxfLineType[3], 4);
    if (c.changed) {
      EXPECT_EQ(kit::menuItemEnabled(40061), c.set == 1);
    }
    EXPECT_EQ(kit::record::pendingPlayback(), 0);
  }
}

}  // namespace

// A map of 200 layers in pages of 15: "Next" and "Previous" keep the page's values and reopen the
// dialog 15 layers on or back; OK keeps the values of every page, Cancel puts back all of them.
TEST_F(DxfMap, LayerDialogPagesThroughEveryLayer) {
  auto& a = gAnswerSet;
  a.DxfMapSet = 1;
  a.DxfMap = 7;
  editor::OpenDxfMap();
  ASSERT_EQ(gDxfLayerCount, 200);
  // What a page shows: its layers' names, the buttons to the pages before and after it.
  struct Shown {
    const char* script;
    const char* first;  // the name in row 1
    int rows;           // rows with a layer
    bool previous, next;
  } shown[] = {
      {"", "L1", 15, false, true},
      {"push 21000 1037\n", "L16", 15, true, true},
      {"push 21000 1037\npush 21000 1037\npush 21000 1036\n", "L16", 15, true, true},
  };
  for (const Shown& s : shown) {
    SCOPED_TRACE(s.script);
    kit::record::playback(s.script);
    int changed = -1;
    EXPECT_THROW(editor::DxfLayerSettings(changed, 1), kit::record::PlaybackEnded);
    EXPECT_EQ(kit::getText(9001), s.first);
    EXPECT_EQ(kit::fieldEnabled(1036), s.previous);
    EXPECT_EQ(kit::fieldEnabled(1037), s.next);
    kit::unloadDialog(editor::kDxfLayerDialog);
  }
  // The last page, opened at layer 196: five rows, and no page after it.
  kit::record::playback("");
  int changed = -1;
  EXPECT_THROW(editor::DxfLayerSettings(changed, 196), kit::record::PlaybackEnded);
  EXPECT_EQ(kit::getText(9005), "L200");
  EXPECT_TRUE(blankField(9006));
  EXPECT_FALSE(kit::fieldEnabled(5075));
  EXPECT_FALSE(kit::fieldEnabled(1037));
  kit::unloadDialog(editor::kDxfLayerDialog);

  struct Case {
    const char* what;
    const char* script;
    int changed;
    int visible16, colour16, label40, label16;
  } cases[] = {
      // Layer 16 on page 2 gets pen 9, layer 40 (page 3, row 10) its label.
      {"pages 2 and 3, OK", "push 21000 1037\nfield 21000 5070 1\npush 21000 5051\nradio 20010 9009\npush 20010 7004\n"
                            "push 21000 1037\nfield 21000 6069 1\npush 21000 1\n", 1, 1, 9, 1, 0},
      {"the same, cancelled on page 3", "push 21000 1037\nfield 21000 5070 1\npush 21000 5051\nradio 20010 9009\n"
                                        "push 20010 7004\npush 21000 1037\nfield 21000 6069 1\npush 21000 2\n", 0, 0, 0, 0, 0},
      // Back from page 3 to page 2: row 1 is layer 16 again, and page 3's label is kept.
      {"back a page", "push 21000 1037\npush 21000 1037\nfield 21000 6069 1\npush 21000 1036\nfield 21000 6060 1\n"
                      "push 21000 1\n", 1, 0, 0, 1, 1},
      {"the main window closed on page 2", "push 21000 1037\nfield 21000 5070 1\nclose\n", 1, 1, 0, 0, 0},
      {"paged through, nothing changed", "push 21000 1037\npush 21000 1036\npush 21000 1\n", 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int i = 1; i <= 200; ++i) {
      const auto k = std::size_t(i);
      a.DxfLayerVisible[k] = a.DxfLayerColor[k] = a.DxfLayerLabel[k] = a.DxfTreatAsElev[k] = 0;
      a.DxfLineType[k] = 1;
    }
    a.DxfLayerVisible[40] = 1;
    kit::record::playback(c.script);
    editor::DxfLayerSettings(changed, 1);
    EXPECT_EQ(changed, c.changed);
    EXPECT_EQ(a.DxfLayerVisible[16], c.visible16);
    EXPECT_EQ(a.DxfLayerColor[16], c.colour16);
    EXPECT_EQ(a.DxfLayerLabel[40], c.label40);
    EXPECT_EQ(a.DxfLayerLabel[16], c.label16);
    EXPECT_EQ(a.DxfLayerVisible[40], 1);
    EXPECT_EQ(a.DxfMapSet, 1);
    EXPECT_FALSE(kit::dialogLoaded(editor::kDxfLayerDialog));
    EXPECT_EQ(kit::record::pendingPlayback(), 0);
  }
}
