// The menu state on the recording kit, on the demo project's control file: what each mode
// greys, renames and deletes, the layer and name lists, the switches of the menu items with
// their answer-set fields and check marks, and the small settings dialogs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/mapcatalog.h"
#include "common/mapcoord.h"
#include "common/projectctl.h"
#include "editor/answerset.h"
#include "editor/commands.h"
#include "editor/mainprogram.h"
#include "editor/menuitems.h"
#include "editor/menuseams.h"
#include "editor/menustate.h"
#include "editor/seams.h"
#include "editor/sectionorder.h"
#include "kit/dialog.h"
#include "kit/events.h"
#include "kit/record.h"
#include "kit/window.h"
#include "runprogram.h"
#include "testfiles.h"
#include "tests/editor/tilkkit.h"

using namespace editor;

namespace {

// Counts calls of the ExpandStatus pit hook that SetUp installs;
// SwitchesFlipTheirFieldAndCheckMark zeroes it before each MenuItem call, then expects 1 call for
// switches of the Expand kind and 0 for the others.
int gExpandStatusCalls = 0;

// Each test starts the Tilk kit and builds the demo project with vt-demo. It then loads the
// project's control file and keeps a copy of its parameters, so that every case can start again
// from the demo. Last, it resets the global command, answer, session, neighbour and hook state so
// that nothing from an earlier test is left.
class MenuState : public ::testing::Test {
 protected:
  void SetUp() override {
    editortest::startTilk();
    // Without VT_BIN_DIR the demo program is looked for in the current directory.
    const char* bin = std::getenv("VT_BIN_DIR");
    ASSERT_EQ(vt_test::runIn(".", std::string(bin ? bin : ".") + "/vt-demo", {"."}, {}), 0);
    // VKRPROJN must return 0; it fills gProjectParams, which is copied on the next line.
    ASSERT_EQ(common::VKRPROJN(), 0);
    // Cases change gProjectParams in place, so each one first restores it from this copy.
    demoParams_ = common::gProjectParams;
    gCommandState = CommandState{};
    gAnswerSet = AnswerSet{};
    gSession = SessionState{};
    gMapNeighbours = MapNeighbours{};
    gPitHooks = PitHooks{};
    // A captureless lambda, so the only state it can touch is the global counter.
    gPitHooks.ExpandStatus = [] { ++gExpandStatusCalls; };
    gExpandStatusCalls = 0;
  }
  // A member initializer, so it runs when the fixture is constructed, before SetUp, with the
  // running test's name.
  vt_test::CaseFolder folder_{::testing::UnitTest::GetInstance()->current_test_info()->name()};
  common::ProjectParams demoParams_;
};

// What an item shows after the refresh; a missing value is not looked at.
struct Shown {
  // The menu item's command number, looked up through the kit's menu queries.
  int id;
  bool exists = true;
  // An empty optional means that property is not compared.
  std::optional<bool> enabled = {}, checked = {};
  // Null means the text is not compared.
  const char* text = nullptr;
};
// Only existence is checked: the item must have been deleted from the menu.
Shown gone(int id) { return {id, false}; }
// A slot with nothing to show: present, greyed, and its text a single space.
Shown greyBlank(int id) { return {id, true, false, {}, " "}; }
// Present, enabled and showing the given text; its check mark is not compared.
Shown named(int id, const char* text) { return {id, true, true, {}, text}; }

// Each case restores the demo parameters and a fresh answer set on map 6, then sets pit and tie
// mode and applies its setup. After MenuRefresh it compares the listed items and finally runs its
// after check on the answer set.
TEST_F(MenuState, RefreshFollowsTheModeTheLayersAndTheAnswerSet) {
  using Setup = std::function<void(common::ProjectParams&, AnswerSet&)>;
  // A case may leave after null; the loop calls it only when set.
  struct Case {
    const char* what;
    bool pit, tie;
    Setup setup;
    std::vector<Shown> items;
    // Checks what the refresh wrote back into the answer set and the toolbar.
    std::function<void(const AnswerSet&)> after;
  } cases[] = {
      {"plain digitizing on the demo's second layer (3 trace, 2 location names)",
       false,
       false,
       [](common::ProjectParams&, AnswerSet& a) { a.CurLevel = 2; },
       {named(40101, "Geology"), {40101, true, true, false}, named(40102, "Pit design"), {40102, true, true, true},
        greyBlank(40103), greyBlank(40105), {40105, true, false, false}, named(40200, "DH-"), named(40201, "SURVEY"),
        greyBlank(40202), greyBlank(40224), gone(40225), gone(40299), greyBlank(40059), greyBlank(40064),
        greyBlank(40066), named(40300, "CREST"), named(40302, "RAMP"), greyBlank(40303), greyBlank(40399),
        greyBlank(40088), greyBlank(40099), greyBlank(40092), {40001, true, false}, {40063, true, false},
        {40051, true, false}, {40048, true, false}, {40086, true, false}, {40123, true, false}, gone(40037),
        gone(40044), gone(40040), gone(40071), gone(40116), {40093, true, {}, {}, "Limit View to Single Geology Layer   Ctrl-L"},
        {40110, true, {}, {}, "Move Current Bench UP one Level"}, {40112, true, {}, {}, "Move Current Bench DOWN one Level"},
        {40057}, {40010}, {40096}},
       nullptr},
      {"a layer past the project's count is the last layer",
       false,
       false,
       [](common::ProjectParams&, AnswerSet& a) { a.CurLevel = 9; },
       {{40102, true, true, true}, named(40300, "CREST")},
       [](const AnswerSet& a) { EXPECT_EQ(a.CurLevel, 2); }},
      {"three layers, 30 location and 10 trace names",
       false,
       false,
       [](common::ProjectParams& p, AnswerSet& a) {
         // A third layer whose name lists go past the ones the demo fills.
         p.LayerCount = 3;
         p.LayerNames[3] = "Faults";
         p.LayerLocCount[3] = 30;
         p.LayerTraceCount[3] = 10;
         // Thirty location names: the expectations show L26 to L30 on items 40225 to 40229, item
         // 40230 deleted, and item 40059 offering locations 26-50.
         for (int n = 1; n <= 30; ++n) p.LayerLocNames[3][n] = "L" + std::to_string(n);
         // Ten trace names fill items 40300 to 40309, so T10 lands on 40309 and 40310 stays a
         // greyed blank.
         for (int n = 1; n <= 10; ++n) p.LayerTraceNames[3][n] = "T" + std::to_string(n);
         a.CurLevel = 3;
       },
       {named(40103, "Faults"), {40103, true, true, true}, greyBlank(40104), named(40225, "L26"), named(40229, "L30"),
        gone(40230), gone(40299), {40059, true, true, {}, "Pick From Locations 26-50"}, greyBlank(40064),
        greyBlank(40066), named(40309, "T10"), greyBlank(40310), greyBlank(40399), greyBlank(40088), greyBlank(40099),
        greyBlank(40092)},
       nullptr},
      {"pit design",
       true,
       false,
       [](common::ProjectParams&, AnswerSet& a) { a.LevelsAbove = 3; },
       {gone(40096), gone(40010), gone(40057), gone(40101), gone(40105), gone(40200), gone(40300), gone(40399),
        {40093, true, {}, {}, "Limit View to Single Bench +/-   Ctrl-L"}, {40001, true, true}, {40037}, {40044},
        {40110, true, {}, {}, "Move Current Bench UP one Level (+Key)"},
        {40040}, {40071}, {40116}, {40069}},
       [](const AnswerSet& a) { EXPECT_EQ(a.LevelsAbove, 3); }},
      {"tie mode on plain digitizing",
       false,
       true,
       [](common::ProjectParams&, AnswerSet& a) {
         // Values that tie mode does not keep: the after check expects LevelsAbove 1 and
         // LevelsBelow 0.
         a.LevelsAbove = 3;
         a.LevelsBelow = -2;
       },
       {gone(40057), gone(40069), gone(40019), gone(40084), gone(40001), gone(40063), gone(40051), gone(40048),
        gone(40086), gone(40123), gone(40078), gone(40079), gone(40083), gone(40100), gone(40108), gone(40093),
        gone(40034), {40010}, {40011}, {40033}, {40049}, named(40101, "Geology")},
       [](const AnswerSet& a) {
         // In tie mode the refresh forces one level above and none below, and checks toolbar
         // button 40135 but not 40134.
         EXPECT_EQ(a.LevelsAbove, 1);
         EXPECT_EQ(a.LevelsBelow, 0);
         EXPECT_TRUE(kit::toolButtonChecked(40135));
         EXPECT_FALSE(kit::toolButtonChecked(40134));
       }},
      {"all phases off: no phase display",
       true,
       false,
       [](common::ProjectParams&, AnswerSet& a) { a.ShowPhases = 1; },
       {{40045, true, false, false}},
       [](const AnswerSet& a) {
         // With no phase on, the refresh turns ShowPhases back off and greys button 40139.
         EXPECT_EQ(a.ShowPhases, 0);
         EXPECT_FALSE(kit::toolButtonEnabled(40139));
       }},
      {"one phase on and shown",
       true,
       false,
       [](common::ProjectParams&, AnswerSet& a) {
         // Phase 2 on, so phase display stays on and button 40131 is enabled and checked.
         a.ShowPhase2 = 1;
         a.ShowPhases = 1;
       },
       {{40045, true, true, true}},
       [](const AnswerSet&) {
         EXPECT_TRUE(kit::toolButtonEnabled(40131));
         EXPECT_TRUE(kit::toolButtonChecked(40131));
         EXPECT_FALSE(kit::toolButtonChecked(40139));
       }},
      {"switches, background plot, DXF map and grade blocks as set",
       true,
       false,
       [](common::ProjectParams&, AnswerSet& a) {
         // Plot enabled but hidden, DXF shown but not set: the expectations show 40111 enabled and
         // unchecked, and 40061 greyed but checked.
         a.PlotEnabled = 1;
         a.ShowPlot = 0;
         a.DxfMapSet = 0;
         a.ShowDXF = 1;
         a.GradeBlocksSet = 1;
         a.ShowGradeBlocks = 1;
         a.BullsOn2 = 1;
         a.Bullseye = 0;
         a.SingleLevelView = 1;
         a.RoadExpansion = 0;
         a.UseTemplate = 1;
         a.ShowMid = 0;
         a.SnapOnExtend = 0;
       },
       {{40111, true, true, false}, {40061, true, false, true}, {40004, true, true, true}, {40078, true, true, false},
        {40093, true, {}, true}, {40049, true, {}, false}, {40054, true, {}, false}, {40008, true, {}, true},
        {40017, true, {}, false}, {40076, true, {}, false}},
       nullptr},
      {"circle 1 off: its radius shows as 0",
       false,
       false,
       [](common::ProjectParams&, AnswerSet& a) {
         // Circle 1 is off, so the item text shows its radius as 0 rather than 12.5, while circle
         // 2 still keeps the bullseye item enabled.
         a.BullsOn1 = 0;
         a.BullsRadius1 = 12.5f;
         a.BullsOn2 = 1;
         a.BullsRadius2 = 100;
       },
       {{40079, true, {}, {}, "Set Bullseye Cursor (0.,100.)"}, {40078, true, true}},
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Restores the demo parameters, because the previous case's setup may have changed them.
    common::gProjectParams = demoParams_;
    gAnswerSet = AnswerSet{};
    // Map 6 of the demo is the map that every case starts from.
    gAnswerSet.CurMap = 6;
    gCommandState.PitMode = c.pit;
    gCommandState.TieMode = c.tie;
    c.setup(common::gProjectParams, gAnswerSet);
    MenuRefresh();
    for (const Shown& s : c.items) {
      SCOPED_TRACE(s.id);
      // ASSERT, because the other properties of a missing item cannot be read.
      ASSERT_EQ(kit::menuItemExists(s.id), s.exists);
      if (s.enabled) {
        EXPECT_EQ(kit::menuItemEnabled(s.id), *s.enabled);
      }
      if (s.checked) {
        EXPECT_EQ(kit::menuItemChecked(s.id), *s.checked);
      }
      if (s.text) {
        EXPECT_EQ(kit::menuItemText(s.id), s.text);
      }
    }
    if (c.after) c.after(gAnswerSet);
  }
}

// Map 6 has a back neighbour (map 5) but no forward one. Button 40133 is enabled and 40130 greyed,
// and the kit's log also shows that location item 40230 was deleted.
TEST_F(MenuState, NeighbourButtonsFollowTheSectionsOnEitherSide) {
  gAnswerSet.CurMap = 6;
  gMapNeighbours.BackMap[6] = 5;
  MenuRefresh();
  EXPECT_TRUE(kit::toolButtonEnabled(40133));
  EXPECT_FALSE(kit::toolButtonEnabled(40130));
  // takeLog hands over the kit calls recorded so far, and the test searches them for exact
  // entries.
  const auto log = kit::record::takeLog();
  EXPECT_NE(std::find(log.begin(), log.end(), "menu state 40130 greyed"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "menu delete 40230"), log.end());
}

// Offsets of the switches in the answer-set record.
TEST_F(MenuState, SwitchesFlipTheirFieldAndCheckMark) {
  // How a switch is expected to finish. Redraw and Phases both return ItemResult::Redraw with no
  // hook call; Expand returns ItemResult::Nothing and calls ExpandStatus once.
  enum { Redraw, Expand, Phases } ;
  struct Case {
    int id;
    // The byte offset in the packed answer-set record that the item alone must change.
    std::size_t offset;
    int then;
  } cases[] = {
      {40004, 1728, Redraw},  {40008, 1740, Expand},  {40009, 1752, Expand},  {40014, 14248, Redraw},
      {40017, 14244, Redraw}, {40045, 1960, Redraw},  {40049, 676, Redraw},   {40054, 1760, Expand},
      {40061, 3836, Redraw},  {40065, 3036, Redraw},  {40067, 3056, Redraw},  {40076, 3052, Redraw},
      {40093, 680, Redraw},   {40111, 640, Redraw},   {40123, 1964, Expand},  {40131, 1892, Phases},
      {40134, 672, Redraw},   {40135, 668, Redraw},   {40137, 1896, Phases},  {40139, 1888, Phases},
  };
  // The demo's map list is loaded so that pit-mode items act on real benches.
  common::LoadMapList();
  gCommandState.PitMode = true;
  gAnswerSet.CurMap = 3;  // a bench of the demo, with the other benches as its phases
  gAnswerSet.PhaseMap = {0, 2, 4, 5};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // Round 0 must turn the byte to 1 and round 1 back to 0. Each switch therefore starts off and
    // ends off, so the next case finds the answer set as before.
    for (int round = 0; round < 2; ++round) {
      // The menu is reloaded each round, so toolbar state from the previous round does not carry
      // over.
      kit::loadMenu(kMainMenu);
      std::vector<std::uint8_t> before(kAnswerRecl), after(kAnswerRecl);
      // The answer set is packed before and after the item, and the two byte images are compared
      // to find what changed.
      PackAnswerSet(gAnswerSet, before.data());
      gExpandStatusCalls = 0;
      const ItemResult r = MenuItem(c.id);
      PackAnswerSet(gAnswerSet, after.data());
      std::vector<std::size_t> changed;
      for (std::size_t i = 0; i < kAnswerRecl; ++i)
        if (before[i] != after[i]) changed.push_back(i);
      // The switch must touch exactly one byte of the record: its own field.
      ASSERT_EQ(changed.size(), 1u);
      EXPECT_EQ(changed[0], c.offset);
      const bool on = after[c.offset] == 1;
      EXPECT_EQ(on, round == 0);
      EXPECT_EQ(kit::toolButtonChecked(c.id), on);
      EXPECT_EQ(r, c.then == Expand ? ItemResult::Nothing : ItemResult::Redraw);
      EXPECT_EQ(gExpandStatusCalls, c.then == Expand ? 1 : 0);
    }
    // After its two rounds phase display is off again, and with it the all-phases button 40139 is
    // greyed.
    if (c.id == 40045) {
      EXPECT_FALSE(kit::toolButtonEnabled(40139));
    }
  }
}

TEST_F(MenuState, NeighbourDisplaysAndLayerItems) {
  kit::loadMenu(kMainMenu);
  // 40134 turns LevelsBelow to 0 when it is non-zero (3 becomes 0), and to 1 when it is 0.
  gAnswerSet.LevelsBelow = 3;  // a pit value
  EXPECT_EQ(MenuItem(40134), ItemResult::Redraw);
  EXPECT_EQ(gAnswerSet.LevelsBelow, 0);
  EXPECT_EQ(MenuItem(40134), ItemResult::Redraw);
  EXPECT_EQ(gAnswerSet.LevelsBelow, 1);

  gAnswerSet.LevelsAbove = 1;
  gAnswerSet.LevelsBelow = 0;
  // With one level above and none below, 40136 swaps them: above becomes 0, below 1, and the two
  // check marks follow.
  EXPECT_EQ(MenuItem(40136), ItemResult::Redraw);
  EXPECT_EQ(gAnswerSet.LevelsAbove, 0);
  EXPECT_EQ(gAnswerSet.LevelsBelow, 1);
  EXPECT_FALSE(kit::toolButtonChecked(40135));
  EXPECT_TRUE(kit::toolButtonChecked(40134));

  gAnswerSet.CurLevel = 1;
  gAnswerSet.SingleLevelView = 0;
  // Picking layer 2 returns Nothing while single-level view is off. It still moves the check mark
  // and loads layer 2's trace names, so 40300 shows CREST.
  EXPECT_EQ(MenuItem(40102), ItemResult::Nothing);
  EXPECT_EQ(gAnswerSet.CurLevel, 2);
  EXPECT_TRUE(kit::menuItemChecked(40102));
  EXPECT_FALSE(kit::menuItemChecked(40101));
  EXPECT_EQ(kit::menuItemText(40300), "CREST");
  gAnswerSet.SingleLevelView = 1;
  // With single-level view on, a layer pick needs a redraw.
  EXPECT_EQ(MenuItem(40101), ItemResult::Redraw);
}

TEST_F(MenuState, NamingItemsDoNothingOutsidePitDesign) {
  kit::loadMenu(kMainMenu);
  // Outside pit design the naming items do nothing at all (every dialog of the menu is there).
  gCommandState.PitMode = false;
  for (int id : {40050, 40071, 40072, 40073, 40116}) {
    // The log is emptied first, so the check below sees only the calls made by this item.
    kit::record::takeLog();
    EXPECT_EQ(MenuItem(id), ItemResult::Nothing);
    EXPECT_TRUE(kit::record::takeLog().empty()) << id;
  }
}

TEST_F(MenuState, BackgroundPlotDialogLoadsOrEmptiesThePlot) {
  // Static, so the captureless hook lambda can read the value each case sets.
  static int changed = 0;
  // The hook stands in for the dialog and reports through its argument whether the user changed
  // anything.
  gMenuDialogHooks.BkgPlot = [](int& c) { c = changed; };
  common::gMapGeometry.CurMapType = 1;
  struct Case {
    int changed, enabled;
    const char* file;
    ItemResult result;
    int showPlot;
    bool itemEnabled, itemChecked;
  } cases[] = {
      {0, 1, "DEMOBKG.PLT", ItemResult::Nothing, 0, true, true},  // nothing changed: the menu as it was
      {1, 1, "DEMOBKG.PLT", ItemResult::Redraw, 1, true, true},
      {1, 1, "NOFILE.PLT", ItemResult::Redraw, 0, false, false},  // the load failed: off again
      {1, 0, "DEMOBKG.PLT", ItemResult::Redraw, 0, false, false},
  };
  for (const Case& c : cases) {
    // The menu is reloaded so that each case starts from the resource's state of item 40111. The
    // first case, where nothing changed, expects exactly that state.
    kit::loadMenu(kMainMenu);
    changed = c.changed;
    gAnswerSet.PlotEnabled = c.enabled;
    gAnswerSet.PlotFileName = c.file;
    gAnswerSet.ShowPlot = 0;
    EXPECT_EQ(MenuItem(40085), c.result);
    EXPECT_EQ(gAnswerSet.ShowPlot, c.showPlot);
    EXPECT_EQ(kit::menuItemEnabled(40111), c.itemEnabled);
    EXPECT_EQ(kit::menuItemChecked(40111), c.itemChecked);
  }
  // The dialog hook is cleared so later tests do not see the stub.
  gMenuDialogHooks = MenuDialogHooks{};
}

TEST_F(MenuState, SettingsDialogs) {
  kit::loadMenu(kMainMenu);
  AnswerSet& a = gAnswerSet;
  a.ColorTrace = 3;
  a.PanFact = 25;
  a.CharSizeTrace = 2;
  // A value out of range is not taken; Cancel keeps what was stored.
  kit::record::playback("field 20023 8103 7\nfield 20023 8113 80\nfield 20023 8101 4.5\npush 20023 2\n");
  GeneralSettings();
  EXPECT_EQ(a.ColorTrace, 7);
  EXPECT_EQ(a.PanFact, 25);
  EXPECT_FLOAT_EQ(a.CharSizeTrace, 4.5f);
  // The dialog is unloaded once it has been answered.
  EXPECT_FALSE(kit::dialogLoaded(kGeneralSettingsDialog));

  a.BullsRadius1 = 50;
  a.BullsRadius2 = 100;
  a.BullsOn1 = 1;
  a.BullsOn2 = 1;
  int changed = -1;
  // Circle 1 gets radius 12.5 and is turned off, then button 1 is pushed. The change is reported,
  // and item 40079's text shows circle 1 as 0.
  kit::record::playback("field 20026 8003 12.5\nfield 20026 8005 0\npush 20026 1\n");
  SETBULLS(changed);
  EXPECT_EQ(changed, 1);
  EXPECT_FLOAT_EQ(a.BullsRadius1, 12.5f);
  EXPECT_EQ(a.BullsOn1, 0);
  EXPECT_EQ(kit::menuItemText(40079), "Set Bullseye Cursor (0.,100.)");
  // Button 2 drops all three typed values and reports no change.
  kit::record::playback("field 20026 8004 7\nfield 20026 8006 0\nfield 20026 8005 1\npush 20026 2\n");
  SETBULLS(changed);
  EXPECT_EQ(changed, 0);
  EXPECT_FLOAT_EQ(a.BullsRadius1, 12.5f);
  EXPECT_FLOAT_EQ(a.BullsRadius2, 100);
  EXPECT_EQ(a.BullsOn1, 0);
  EXPECT_EQ(a.BullsOn2, 1);
  // Button 1 with nothing typed reports no change either.
  kit::record::playback("push 20026 1\n");
  SETBULLS(changed);
  EXPECT_EQ(changed, 0);
  // With both circles off the bullseye item is greyed, with one on again it is back.
  for (const auto& [script, enabled] : {std::pair{"field 20026 8006 0\npush 20026 1\n", false},
                                        std::pair{"field 20026 8005 1\npush 20026 1\n", true}}) {
    kit::record::playback(script);
    SETBULLS(changed);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(kit::menuItemEnabled(40078), enabled) << script;
  }

  struct Layer {
    const char* typed;
    const char* button;
    const char* stored;
  } layers[] = {
      {"layer-a1 z", "1", "LAYER-A1 Z"},
      {"other", "2", "LAYER-A1 Z"},  // cancelled
      {" ", "1", "0"},
  };
  // The typed name is stored upper-cased. Button 2 keeps the earlier name, and a blank entry
  // stores "0".
  for (const Layer& l : layers) {
    kit::record::playback(std::string("field 104 1043 ") + l.typed + "\npush 104 " + l.button + "\n");
    SetAcadLayer();
    EXPECT_EQ(a.AcadLayer.str(), l.stored);
  }
}

}  // namespace

// Every key that a menu text shows at its right gives that item's command, in each mode, with
// the answer set as it comes and with every display set up (the grade blocks, the background
// plot, the DXF map, a phase and the bullseye offered). The items and their keys are read from
// the menu resource; an item that the mode deletes or greys (itself or its sub-menu) is skipped.
TEST_F(MenuState, EveryShortcutAMenuTextShowsGivesItsItem) {
  // One key shown in the menu text, with the item it should give.
  struct Shortcut {
    int item;
    std::string key;              // in the playback's key names
    std::vector<int> submenus;    // the numbered sub-menus around the item
  };
  std::vector<Shortcut> shortcuts;
  {
    // The menu resource is read from the source tree, so VT_SOURCE_DIR must be set.
    const char* src = std::getenv("VT_SOURCE_DIR");
    ASSERT_NE(src, nullptr);
    std::istringstream in(vt_test::readFile(std::string(src) + "/resources/tilk/mainmenu.txt"));
    std::vector<int> open;  // the sub-menus open at the line, 0 for one without a number
    bool inMenu = false;
    for (std::string line; std::getline(in, line);) {
      std::istringstream w(line);
      std::string word;
      w >> word;
      // Any menu statement switches the scan on or off; only menu 30001 is scanned.
      if (word == "menu") inMenu = line.find("30001") != std::string::npos;
      if (!inMenu) continue;
      if (word == "popup") {
        int id = 0;
        w >> id;
        open.push_back(id);
      } else if (word == "end") {
        // An end with no popup open closes menu 30001, so lines after it are skipped.
        if (open.empty()) inMenu = false;
        else open.pop_back();
      } else if (word == "item") {
        int id = 0;
        w >> id;
        // The resource writes the tab as a backslash and a t, hence the skip of 2. For example,
        // text "Open\tCtrl-O" gives the key "Ctrl-O", which the next line turns into "Ctrl+O".
        const std::size_t tab = line.find("\\t");
        if (tab == std::string::npos) continue;
        std::string key = line.substr(tab + 2, line.find('"', tab) - tab - 2);
        std::replace(key.begin(), key.end(), '-', '+');
        std::vector<int> around;
        // Popups without a number cannot be looked up by id, so only numbered ones are kept for
        // the offered check.
        for (int p : open)
          if (p) around.push_back(p);
        shortcuts.push_back({id, key, around});
      }
    }
  }
  // Guards against a resource scan that found almost nothing.
  ASSERT_GT(shortcuts.size(), 30u);
  struct Mode {
    const char* what;
    bool pit, tie;
  } modes[] = {{"plain digitizing", false, false}, {"pit design", true, false}, {"tie lines", false, true}};
  // Three modes, each with and without every display set up: six runs in all.
  for (const Mode& m : modes)
    for (bool allSet : {false, true}) {
      SCOPED_TRACE(std::string(m.what) + (allSet ? ", every display set up" : ""));
      common::gProjectParams = demoParams_;
      gAnswerSet = AnswerSet{};
      gAnswerSet.CurMap = 6;
      if (allSet) {
        gAnswerSet.GradeBlocksSet = gAnswerSet.PlotEnabled = gAnswerSet.DxfMapSet = 1;
        gAnswerSet.ShowPhase1 = gAnswerSet.BullsOn1 = 1;
      }
      gCommandState.PitMode = m.pit;
      gCommandState.TieMode = m.tie;
      MenuRefresh();
      // The accelerators are loaded after the refresh, so they see the menu state of this mode.
      kit::loadAccelerators(30001);
      int checked = 0;
      for (const Shortcut& s : shortcuts) {
        // A shortcut is tried only when its item and every numbered popup around it exist and are
        // enabled.
        bool offered = kit::menuItemExists(s.item) && kit::menuItemEnabled(s.item);
        for (int p : s.submenus) offered = offered && kit::menuItemExists(p) && kit::menuItemEnabled(p);
        if (!offered) continue;
        SCOPED_TRACE(std::to_string(s.item) + " " + kit::menuItemText(s.item));
        ++checked;
        // The key must produce this item's Command as the first event. The queue is then drained
        // up to the close request, so the next key starts with it empty.
        kit::record::playback("key " + s.key + "\nclose\n");
        kit::Event e;
        ASSERT_TRUE(kit::nextEvent(e));
        EXPECT_EQ(e.kind, kit::Command);
        EXPECT_EQ(e.value1, s.item);
        while (e.kind != kit::CloseRequest) ASSERT_TRUE(kit::nextEvent(e));
      }
      // Every run must have tried at least one shortcut; otherwise the checks above would prove
      // nothing.
      EXPECT_GT(checked, 0);
    }
}
