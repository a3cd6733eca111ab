// The command loop on the recording kit: the fit of the view, the guards on leaving while a
// command runs, the tie commands given up by a move, the name lists and the floating menus, with
// recording commands in the registry.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "common/projectctl.h"
#include "editor/answerset.h"
#include "editor/audit.h"
#include "editor/commandloop.h"
#include "editor/commands.h"
#include "editor/dispatch.h"
#include "editor/mainprogram.h"
#include "editor/registry.h"
#include "editor/sectionorder.h"
#include "editor/viewcalls.h"
#include "kit/record.h"
#include "kit/resources.h"
#include "kit/window.h"
#include "testfiles.h"
#include "runtime/units.h"

using namespace editor;

namespace {

TEST(Fit, ViewFitsTheAreaShapeWithTheFirstSessionMargin) {
  struct Case {
    const char* what;
    common::ViewWindow in;  // xmin, ymin, xmax, ymax
    int W, H;
    float aspect, margin;
    common::ViewWindow out;
  } cases[] = {
      {"wide view: X kept, Y about its centre", {0, 0, 1000, 100}, 800, 600, 1, 0, {0, -325, 1000, 425}},
      {"tall view: Y kept, X about its centre", {0, 0, 100, 1000}, 800, 600, 1, 0, {-616.6667f, 0, 716.6667f, 1000}},
      {"first session: the kept axis widened", {0, 0, 1000, 100}, 800, 600, 1, 0.00125f,
       {-1.25f, -325.9375f, 1001.25f, 425.9375f}},
      {"aspect factor widens the area's ratio", {0, 0, 100, 100}, 800, 600, 2, 0, {-83.33333f, 0, 183.33333f, 100}},
      {"mirrored section limits fit as their box", {0, 0, -1000, 100}, 800, 600, 1, 0, {-1000, -325, 0, 425}},
      {"mirrored and tall", {0, 0, -100, 1000}, 800, 600, 1, 0, {-716.6667f, 0, 616.6667f, 1000}},
      {"no height: fitted by the width", {0, 50, 800, 50}, 800, 600, 1, 0, {0, -250, 800, 350}},
      {"no span at all: a unit box", {10, 20, 10, 20}, 800, 600, 1, 0, {9.3333333f, 19.5f, 10.666667f, 20.5f}},
      {"minimised area keeps the view", {0, 0, 100, 50}, -1, 600, 1, 0, {0, 0, 100, 50}},
      {"zero area keeps the view", {0, 0, 100, 50}, 800, 0, 1, 0, {0, 0, 100, 50}},
      {"aspect factor 0 keeps the view", {0, 0, 100, 50}, 800, 600, 0, 0, {0, 0, 100, 50}},
      {"aspect factor not a number keeps the view", {0, 0, 100, 50}, 800, 600, NAN, 0, {0, 0, 100, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    common::ViewWindow v = c.in;
    FitView(v, c.W, c.H, c.aspect, c.margin);
    EXPECT_NEAR(v.ViewXMin, c.out.ViewXMin, 1e-3);
    EXPECT_NEAR(v.ViewYMin, c.out.ViewYMin, 1e-3);
    EXPECT_NEAR(v.ViewXMax, c.out.ViewXMax, 1e-3);
    EXPECT_NEAR(v.ViewYMax, c.out.ViewYMax, 1e-3);
  }
}

TEST(Fit, ZoomStepOutsideItsRangeTakesTheNearestStep) {
  struct Case {
    int fact;
    float in, out;
  } cases[] = {{1, 0.051282f, 0.05f}, {2, 0.33f, 1.0f}, {3, 0.4f, 2.0f}, {0, 0.051282f, 0.05f},
               {-7, 0.051282f, 0.05f}, {4, 0.4f, 2.0f}, {1000000, 0.4f, 2.0f}};
  for (const Case& c : cases) {
    EXPECT_EQ(ZoomInFactor(c.fact), c.in) << c.fact;
    EXPECT_EQ(ZoomOutFactor(c.fact), c.out) << c.fact;
  }
}

std::vector<std::string> gCalls;

void RegisterRecorder(const std::string& keyword) {
  RegisterCommand(keyword, [keyword] {
    const CommandState& cs = gCommandState;
    std::string call = keyword + ":" + cs.InToken.str();
    if (cs.InToken == "LOCNAM") call += "=" + gLocationInput.ChosenLocName.str();
    gCalls.push_back(call);
    if (!(cs.InToken == cs.CurCommand) && IsCommand(cs.InToken.view())) EndOrSwitchCommand();
    return false;
  });
}

class Loop : public ::testing::Test {
 protected:
  // The cases run side by side in one folder; each writes its audit file in a folder of its own.
  std::optional<vt_test::CaseFolder> folder_;
  void SetUp() override {
    const ::testing::TestInfo* t = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_.emplace(std::string(t->test_suite_name()) + "_" + t->name());
    kit::record::reset();
    kit::addResources(
        "menu 30002\n item 40200 \"AreaName1\"\nend\n"
        "menu 30003\n item 40300 \"TraceName1\"\nend\n");
    kit::beep("ON");
    ClearCommands();
    for (const char* k : {"POLYLINE", "TIELINE", "DELTIE", "LOCATION", "RENAMELOC", "RENAMEPOLY"}) RegisterRecorder(k);
    gCalls.clear();
    gCommandState = CommandState{};
    gAnswerSet = AnswerSet{};
    gAnswerSet.CurMap = 2;
    gAnswerSet.ZoomFact = 1;
    gAnswerSet.PanFact = 10;
    gSession = SessionState{};
    gSession.HomeLimits = {0, 100, 0, 50};
    gMapNeighbours = MapNeighbours{};
    gMapNeighbours.BackMap[2] = 1;
    gMapNeighbours.FrontMap[2] = 3;
    common::ProjectParams& p = common::gProjectParams;
    p = common::ProjectParams{};
    p.LayerCount = 2;
    p.LayerLocCount[2] = 20;
    p.LayerTraceCount[2] = 20;
    for (int n = 1; n <= 20; ++n) {
      p.LayerLocNames[2][n] = "LOC" + std::to_string(n);
      p.LayerTraceNames[2][n] = "TRACE" + std::to_string(n);
    }
    gAnswerSet.CurLevel = 2;
  }
  void TearDown() override {
    ClearCommands();
    rt::closeUnit(kAuditUnit);
    folder_.reset();
  }
  // Runs the loop over the script; true when it ended (Save in save).
  bool Run(const std::string& script, bool& save) {
    kit::record::playback(script);
    try {
      CommandLoop(save);
    } catch (const kit::record::PlaybackEnded&) {
      return false;
    }
    return true;
  }
  static int Count(const std::string& line) {
    int n = 0;
    for (const auto& l : kit::record::log()) n += l == line;
    return n;
  }
};

TEST_F(Loop, LeavingWhileACommandRunsAsksToFinishItFirst) {
  bool save = false;
  // F1 while idle is only logged; the session can still be left afterwards.
  ASSERT_TRUE(Run("key F1\nkey Ctrl+P\nmenu 40070\nmenu 40032\nkey KP-\nkey KP+\nmenu 40133\nkey F1\nmenu 40032\n", save));
  EXPECT_EQ(Count("box FINISH Needed | Please FINISH (F1) from POLYLINE to EXIT and SAVE | 2"), 4);
  EXPECT_TRUE(save);
  EXPECT_FALSE(gSession.GoBack);
  EXPECT_FALSE(gSession.GoFront);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"POLYLINE:POLYLINE", "POLYLINE:FINISH"}));
  EXPECT_EQ(gCommandState.CurCommand.str(), "NONE");
}

TEST_F(Loop, KeypadMoveGivesUpTheTieCommandsAndMovesWithSave) {
  struct Case {
    const char* script;
    bool back, front;
  } cases[] = {{"menu 40011\nkey KP-\n", true, false}, {"menu 40081\nkey KP+\n", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    SetUp();
    gCommandState.TieMode = true;
    gDigitizedPoints.NDig = 2;  // picks held by the running command
    bool save = false;
    ASSERT_TRUE(Run(c.script, save));
    EXPECT_TRUE(save);
    EXPECT_EQ(gSession.GoBack, c.back);
    EXPECT_EQ(gSession.GoFront, c.front);
    EXPECT_EQ(Count("box FINISH Needed | Please FINISH (F1) from TIELINE to EXIT and SAVE | 2"), 0);
    // The next session's loop starts with no picks held.
    kit::record::playback("menu 40032\n");
    CommandLoop(save);
    EXPECT_EQ(gDigitizedPoints.NDig, 0);
  }
}

TEST_F(Loop, RightClickOpensTheNameMenuAndAChosenNameIsTheNextToken) {
  bool save = false;
  ASSERT_TRUE(Run("menu 40058\nclick 50 25 2\nmenu 40205\nmenu 40299\nkey F1\n"
                  "menu 40096\nclick 50 25 2\nmenu 40299\nkey F1\n"
                  "menu 40070\nmenu 40305\nkey F1\nmenu 40032\n",
                  save));
  EXPECT_EQ(gCalls, (std::vector<std::string>{
                        "LOCATION:LOCATION", "LOCATION:RIGHTCLICKMENU", "LOCATION:LOCNAM=LOC6",
                        "LOCATION:LOCNAM=LOC20", "LOCATION:FINISH", "RENAMELOC:RENAMELOC",
                        "RENAMELOC:RIGHTCLICKMENU", "RENAMELOC:LOCNAM=LOC20", "RENAMELOC:FINISH", "POLYLINE:POLYLINE",
                        "POLYLINE:FINISH"}));
  EXPECT_EQ(Count("popup 30002"), 2);
  EXPECT_EQ(Count("status 1 | RENAMELOC: New Name = LOC20"), 1);
  EXPECT_EQ(Count("status 1 | POLYLINE: TRACE6 Digitize points.  END/CLOSE/ADJUST/ARC180"), 1);
  // LOCATION takes the name with its token; outside it the name is the next location's at once.
  EXPECT_EQ(gAnswerSet.CurLocName.str(), "LOC20");
  EXPECT_EQ(gAnswerSet.CurTraceName.str(), "TRACE6");
}

TEST_F(Loop, NameItemsBeepWithoutALayerAndTieTokensBeepOutsideTieMode) {
  struct Case {
    bool pit, tie;
    int level;
    const char* script;
  } cases[] = {
      {true, false, 7, "menu 40058\nmenu 40205\n"},  // a bench is no layer of names
      {true, false, 0, "menu 40305\n"},              // (outside pit design the menu refresh makes it layer 1)
      {false, false, 2, "menu 40011\n"},             // no tie database outside tie mode
      {false, true, 2, "menu 40070\n"},              // editing is closed in tie mode
      {false, true, 2, "menu 40205\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    SetUp();
    gCommandState.PitMode = c.pit;
    gCommandState.TieMode = c.tie;
    gAnswerSet.CurLevel = c.level;
    bool save = false;
    const std::string script = std::string(c.script) + "key F1\nmenu 40032\n";
    ASSERT_TRUE(Run(script, save));
    EXPECT_EQ(Count("beep"), 1);
    for (const std::string& call : gCalls) EXPECT_EQ(call.find("LOCNAM"), std::string::npos) << call;
    if (!c.pit) {
      EXPECT_TRUE(gCalls.empty());
      EXPECT_TRUE(gAnswerSet.CurTraceName.blank());
    }
  }
}

TEST_F(Loop, TwoRightClicksZoomToTheirBox) {
  InstallEditorCommands();
  bool save = false;
  // The home view 100 x 50 fitted to 800 x 600 pixels is 100 x 75; the box 40 x 20 is heightened
  // about its centre to that shape.
  ASSERT_TRUE(Run("click 20 10 2\nclick 60 30 2\nmenu 40032\n", save));
  for (const auto& l : kit::record::log()) EXPECT_EQ(l.find("ZOOMDISP Error"), std::string::npos) << l;
  const common::ViewWindow& v = gViewWindow;
  EXPECT_NEAR(v.ViewXMin, 20.0f, 1e-3f);
  EXPECT_NEAR(v.ViewXMax, 60.0f, 1e-3f);
  EXPECT_NEAR(v.ViewYMin, 5.0f, 1e-3f);
  EXPECT_NEAR(v.ViewYMax, 35.0f, 1e-3f);
  EXPECT_EQ(gCommandState.CurCommand.str(), "NONE");
}

// A close request is the window's it came from: a text viewer's closes that viewer and the session
// goes on to its Exit and Save, in tie mode too (where the main window's ends it at once); the
// main window's still asks.
TEST_F(Loop, ViewerCloseRequestClosesTheViewerAndTheSessionGoesOn) {
  struct Case {
    const char* what;
    bool tie;
    const char* script;
    int asked;  // "Confirm EXIT Without Save" boxes
  } cases[] = {
      {"viewer closed", false, "closechild\nclosechild\nmenu 40032\n", 0},
      {"viewer closed in tie mode", true, "closechild\nmenu 40032\n", 0},
      {"then the main window's close, cancelled", false, "closechild\nclose\nanswer 2\nmenu 40032\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    gCommandState.TieMode = c.tie;
    vt_test::writeFile("JQGRADE.TXT", "Cutoffs\n");
    const int viewer = kit::openTextViewer("JQGRADE.TXT", "Grade Block Parameters");
    ASSERT_GT(viewer, 0);
    bool save = false;
    ASSERT_TRUE(Run(c.script, save));
    EXPECT_TRUE(save);
    EXPECT_EQ(kit::record::pendingPlayback(), 0);
    EXPECT_EQ(Count("viewer close " + std::to_string(viewer)), 1);
    int asked = 0;
    for (const auto& l : kit::record::log()) asked += l.rfind("box Confirm EXIT Without Save |", 0) == 0;
    EXPECT_EQ(asked, c.asked);
  }
}

}  // namespace

namespace {

// The bullseye switched off takes its circles off the screen (drawn once more in exclusive or),
// with no redraw; switched on again it waits for the next mouse move.
TEST_F(Loop, BullseyeSwitchedOffTakesItsCirclesAway) {
  gAnswerSet.Bullseye = 1;
  gAnswerSet.BullsOn1 = 1;
  gAnswerSet.BullsRadius1 = 5;
  bool save = false;
  ASSERT_TRUE(Run("idle\nmove 10 10\nidle\nmenu 40078\nidle\nmenu 40078\nidle\nmenu 40032\n", save));
  int circles = 0, fills = 0;
  for (const std::string& d : kit::record::drawing()) {
    circles += d.rfind("circle ", 0) == 0;
    fills += d.rfind("fill ", 0) == 0;
  }
  EXPECT_EQ(circles, 2);
  EXPECT_EQ(fills, 1);  // the first redraw only
  EXPECT_EQ(gAnswerSet.Bullseye, 1);
  EXPECT_EQ(Count("menu state 40078 unchecked"), 1);
}

}  // namespace
