// The display option dialogs, the trace naming and the hardcopy on the recording kit: the level
// dialog's form by mode and map kind with its results, the phase rows that follow their check
// boxes, the crest/mid/ramp dialog's Cancel, the name steps and their dialogs with the menu
// texts, and the print's page fit and pass loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/mapcatalog.h"
#include "common/mapcoord.h"
#include "common/palette.h"
#include "common/projectctl.h"
#include "common/tracefile.h"
#include "editor/answerset.h"
#include "editor/commands.h"
#include "editor/displaydialogs.h"
#include "editor/hardcopy.h"
#include "editor/menuseams.h"
#include "editor/menustate.h"
#include "editor/redraw.h"
#include "editor/tracename.h"
#include "editor/viewcalls.h"
#include "kit/core/core.h"
#include "kit/dialog.h"
#include "kit/record.h"
#include "kit/window.h"
#include "testfiles.h"
#include "tests/editor/tilkkit.h"

using namespace editor;

namespace {

class Displays : public ::testing::Test {
 protected:
  void SetUp() override {
    editortest::startTilk();
    kit::loadMenu(kMainMenu);
    gCommandState = CommandState{};
    gAnswerSet = AnswerSet{};
    common::gMapGeometry = common::MapGeometry{};
    common::gProjectParams = common::ProjectParams{};
    common::SetPenDefaults(common::gPenTable);
    for (int p = 0; p <= common::kMaxPen; ++p) common::gPenTable.red[std::size_t(p)] = p;
    common::gMapList = common::MapList{};
    common::gMapList.MapCount = 3;
    // Title order: map 3, map 1, map 2.
    const short order[4] = {0, 3, 1, 2};
    for (int i = 1; i <= 3; ++i) {
      common::gMapList.MapOrder[std::size_t(i)] = order[i];
      common::gMapList.MapTitles[std::size_t(i)] = "MAP " + std::to_string(order[i]);
    }
  }
  static kit::core::DialogState& dialog(int id) { return *kit::core::state().dialogs.at(id); }
  // The red value (the pen number here) the swatch was last filled with.
  static int swatchPen(int dialog, int field) {
    const auto& d = kit::record::drawing();
    const std::string s = "surface " + std::to_string(dialog) + " " + std::to_string(field);
    int pen = -1;
    for (std::size_t i = 0; i < d.size(); ++i) {
      if (d[i] != s) continue;
      for (std::size_t j = i + 1; j < d.size() && d[j] != "surface root"; ++j)
        if (d[j].rfind("pen ", 0) == 0) pen = std::stoi(d[j].substr(4));
    }
    return pen;
  }
  static bool logged(const std::string& line) {
    for (const auto& l : kit::record::log())
      if (l == line) return true;
    return false;
  }
  vt_test::CaseFolder folder_{::testing::UnitTest::GetInstance()->current_test_info()->name()};
};

// ---- Levels above and below ---------------------------------------------------------------------

TEST_F(Displays, LevelDialogFormAndResults) {
  struct Case {
    const char* what;
    bool pit;
    int mapType;
    const char* script;
    const char* title;
    int hi;            // upper end of the spinners
    int changed, above, below, colour;
    const char* menu;  // text of item 40094 afterwards ("" unchanged)
  } cases[] = {
      // The colour picked before Cancel stays; Cancel gives the levels their stored values back.
      {"section, colour then cancel", false, 2,
       "push 20022 1008\nradio 20010 9007\npush 20010 7004\npush 20022 2\n",
       "Select Sections in Front/Behind Display Options", 1, 1, 3, 0, 7, "Set Level Limits (Currently +3  -0)"},
      // A stored 3 is shown and taken as 1 outside pit design.
      {"plan map, OK", false, 1, "push 20022 1\n", "Select Level Above/Below Display Options", 1, 1, 1,
       0, 4, "Set Level Limits (Currently +1  -0)"},
      {"pit design, typed values", true, 1, "field 20022 8003 1\nfield 20022 8004 2\npush 20022 1\n",
       "Set Levels to Display Plus or Minus from Current Level", 9, 1, 1, 2, 4,
       "Set Level Limits (Currently +1  -2)"},
      {"pit design, cancel restores", true, 1, "field 20022 8003 5\npush 20022 2\n",
       "Set Levels to Display Plus or Minus from Current Level", 9, 0, 3, 0, 4, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::record::takeLog();
    gCommandState.PitMode = c.pit;
    common::gMapGeometry.CurMapType = c.mapType;
    gAnswerSet.LevelsAbove = 3;
    gAnswerSet.LevelsBelow = 0;
    gAnswerSet.NeighbourColor = 4;
    kit::setMenuItemText(40094, "before");
    int changed = -1;
    kit::record::playback(c.script);
    LevelsShown(changed);
    EXPECT_EQ(changed, c.changed);
    EXPECT_EQ(gAnswerSet.LevelsAbove, c.above);
    EXPECT_EQ(gAnswerSet.LevelsBelow, c.below);
    EXPECT_EQ(gAnswerSet.NeighbourColor, c.colour);
    EXPECT_EQ(kit::menuItemText(40094), *c.menu ? std::string(c.menu) : std::string("before"));
    // The form, on a dialog left open.
    kit::record::playback("field 20022 8003 9\n");
    EXPECT_THROW(LevelsShown(changed), kit::record::PlaybackEnded);
    const auto& d = dialog(kLevelsDialog);
    EXPECT_EQ(d.title, c.title);
    EXPECT_EQ(d.fields.at(8003).hi, c.hi);
    EXPECT_EQ(d.fields.at(1008).visible, !c.pit);
    kit::unloadDialog(kLevelsDialog);
  }
}

TEST_F(Displays, LevelMenuTextForms) {
  gAnswerSet.LevelsAbove = 2;
  gAnswerSet.LevelsBelow = 3;
  LevelMenuText();
  EXPECT_EQ(kit::menuItemText(40094), "Set Level Limits (Currently +2  -3)");
  LevelMenuTextPit();
  EXPECT_EQ(kit::menuItemText(40094), " ");
  gCommandState.PitMode = true;
  LevelMenuTextPit();
  EXPECT_EQ(kit::menuItemText(40094), "Set Level Limits (Currently +2  -3)");
}

// ---- Background phases --------------------------------------------------------------------------

TEST_F(Displays, PhaseRowsFollowTheirChecksAndOkReportsTheChange) {
  AnswerSet& a = gAnswerSet;
  gCommandState.PitMode = true;
  a.ColorTrace = 9;
  for (int k = 1; k <= 3; ++k) {
    a.ShowPhase(k) = 1;
    a.PhaseColor[std::size_t(k)] = 20 + k;
    a.PhaseMap[std::size_t(k)] = k;
    a.PhaseLineAbove[std::size_t(k)] = 7;  // limited to Dot-Dash before it is shown
  }
  a.PhaseMap[3] = 40;  // beyond the maps: the last one
  // Clearing Phase 2 greys its row at once and paints its swatch in pen 0.
  kit::record::playback("field 20024 8002 0\n");
  int changed = -1;
  EXPECT_THROW(PhaseSettings(changed), kit::record::PlaybackEnded);
  const auto& d = dialog(kPhaseDialog);
  for (int f : {8008, 8005, 8011, 8021, 8024, 8027, 8034}) EXPECT_FALSE(d.fields.at(f).enabled) << f;
  EXPECT_TRUE(d.fields.at(8007).enabled);
  EXPECT_EQ(swatchPen(kPhaseDialog, 8018), 0);
  EXPECT_EQ(swatchPen(kPhaseDialog, 8017), 21);
  // Maps shown at their places in title order (map 1 second, map 3 first).
  kit::selectDialog(kPhaseDialog);
  EXPECT_EQ(kit::getListItem(8007), 2);
  EXPECT_EQ(kit::getListItem(8009), 1);
  EXPECT_EQ(kit::getListItem(8020), 4);
  kit::unloadDialog(kPhaseDialog);

  // The traces' pen for phase 1 is allowed after the warning; OK reports the change.
  kit::record::takeLog();
  kit::record::playback("field 20024 8002 0\npush 20024 8004\nradio 20010 9009\npush 20010 7004\n"
                        "field 20024 8010 2.5\npush 20024 1\n");
  PhaseSettings(changed);
  EXPECT_EQ(changed, 1);
  EXPECT_TRUE(logged("box TILK Warning | Warning: You have set your background phase color\\n"
                     "to the same color as map polylines. | 1"));
  EXPECT_EQ(a.PhaseColor[1], 9);
  EXPECT_EQ(a.ShowPhase2, 0);
  EXPECT_EQ(a.PhaseOffset[1], 2.5f);
  EXPECT_EQ(a.PhaseMap[1], 1);
  EXPECT_EQ(a.PhaseMap[3], 3);
  EXPECT_EQ(a.PhaseLineAbove[2], 4);
  // Cancel puts everything back and reports nothing.
  const AnswerSet before = a;
  kit::record::playback("field 20024 8001 0\nfield 20024 8012 7\npush 20024 2\n");
  PhaseSettings(changed);
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(a.ShowPhase1, before.ShowPhase1);
  EXPECT_EQ(a.PhaseOffset[3], before.PhaseOffset[3]);
}

// ---- Crest, mid and ramp lines ------------------------------------------------------------------

TEST_F(Displays, MidCrestCancelKeepsWhatTheDialogShows) {
  AnswerSet& a = gAnswerSet;
  a.CrestLineType = 0;  // shown as Solid
  a.MidLabel = 5;       // shown as on
  a.RampLineType = 2;
  kit::record::playback("field 21001 1040 3\nfield 21001 1023 1\npush 21001 1039\nradio 20010 9012\n"
                        "push 20010 7004\npush 21001 2\n");
  MidCrestSettings();
  EXPECT_EQ(a.CrestLineType, 1);
  EXPECT_EQ(a.MidLabel, 1);
  EXPECT_EQ(a.RampLineType, 3);
  EXPECT_EQ(a.CrestLabel, 1);
  EXPECT_EQ(a.RampColor, 12);
  EXPECT_FALSE(kit::dialogLoaded(kMidCrestDialog));
}

// ---- Trace naming -------------------------------------------------------------------------------

TEST_F(Displays, NameStepsDialogsAndMenuTexts) {
  AnswerSet& a = gAnswerSet;
  gCommandState.PitMode = true;
  common::gProjectParams.ProjZ0 = 1000;
  struct Step {
    const char* command;
    const char* name;
    float interval;
    bool up;
    const char* want;  // the new name
  } steps[] = {
      {"NONE", "1250.0", 10, true, "1260."},
      {"POLYLINE", "1250.0", 10, true, "1260."},
      {"NONE", "1250.0", -10, true, "1240."},  // a negative interval steps down
      {"NONE", "5.0", 10, false, "-5.0"},      // below zero, from column 1
      {"NONE", "CREST", 10, true, "1010."},    // not a number: the base elevation
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    gCommandState.CurCommand = s.command;
    a.CurTraceName = s.name;
    a.NameInterval = s.interval;
    kit::record::takeLog();
    if (s.up) TraceNameUp();
    else TraceNameDown();
    const std::string got(a.CurTraceName.trimmed());
    EXPECT_EQ(got.substr(0, std::string(s.want).size()), s.want);
    EXPECT_TRUE(logged("status 1 | " + std::string(s.command) + ": New Polyline Name = " + got));
  }
  // The elevation typed and left before OK; the interval the same, then the menu texts.
  gCommandState.CurCommand = "NONE";
  a.NameInterval = 5;
  kit::record::playback("field 20027 8002 1315\npush 20027 1\nfield 20028 8002 10\npush 20028 1\n"
                        "field 20028 8002 99\npush 20028 8003\npush 20028 2\n");
  EnterElevation();
  EXPECT_EQ(std::string(a.CurTraceName.trimmed()).substr(0, 4), "1315");
  EXPECT_TRUE(kit::record::log().size() > 0);
  SetNameInterval();
  EXPECT_EQ(a.NameInterval, 10.0f);
  EXPECT_EQ(kit::menuItemText(40072), "Change Name Up  (10.0) F12");
  EXPECT_EQ(kit::menuItemText(40073), "Change Name Down  (10.0) F11");
  SetNameInterval();  // help, then Cancel: unchanged
  EXPECT_EQ(a.NameInterval, 10.0f);
  EXPECT_TRUE(logged("box Braxenhold Help | Enter the new up/down interval for changing trace names\\n"
                     "in the field provided. | 1"));
  // Outside pit design the refresh removes the two items.
  gCommandState.PitMode = false;
  IntervalMenuText();
  EXPECT_FALSE(kit::menuItemExists(40072));
  EXPECT_FALSE(kit::menuItemExists(40073));
}

// ---- Hardcopy -----------------------------------------------------------------------------------

TEST(HardcopyTables, PageFit) {
  struct Case {
    int p;
    float x1, x2, y1, y2;
  } cases[] = {
      {50, 175, 225, 0, 100},     // portrait: a strip half the height wide, centred on the view
      {200, 0, 400, -50, 150},    // landscape: the width kept, twice as high as the view
      {100, 0, 400, -150, 250},   // square page on a wide view
  };
  for (const Case& c : cases) {
    float x1 = 0, x2 = 400, y1 = 0, y2 = 100;
    FitHardcopyArea(x1, x2, y1, y2, c.p);
    EXPECT_FLOAT_EQ(x1, c.x1) << c.p;
    EXPECT_FLOAT_EQ(x2, c.x2) << c.p;
    EXPECT_FLOAT_EQ(y1, c.y1) << c.p;
    EXPECT_FLOAT_EQ(y2, c.y2) << c.p;
  }
}

// Outside pit design with the section behind shown, slot 3 holds records that the print does not
// draw: the print still ends. Cancelled, it draws nothing; the audit line holds the fitted area.
TEST_F(Displays, PrintEndsWithTheSectionBehindAndCancelPrintsNothing) {
  AnswerSet& a = gAnswerSet;
  a.LevelLimitsOn = 1;
  a.LevelsBelow = 1;
  a.ShowPhases = 0;
  a.ShowPhase1 = 1;
  common::gTraceBuffer.SlotCount[2] = 0;
  common::gTraceBuffer.SlotCount[3] = 4;
  gRedrawState.RedrawRec[3] = 9;
  kit::record::playback("answer 2\n");
  HCPLOT(0, 400, 0, 100);
  EXPECT_EQ(gRedrawState.RedrawRec[3], 1);
  for (const auto& l : kit::record::drawing()) EXPECT_NE(l, "hardcopy begin");
  kit::record::clearDrawing();
  kit::record::playback("answer 1\n");
  HCPLOT(0, 400, 0, 100);
  std::vector<std::string> hc;
  for (const auto& l : kit::record::drawing())
    if (l.rfind("hardcopy", 0) == 0) hc.push_back(l);
  EXPECT_EQ(hc, (std::vector<std::string>{"hardcopy begin", "hardcopy finish"}));
}

}  // namespace
