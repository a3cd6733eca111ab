// Token handling, the command keywords, the right-click tokens, the switch between commands, the
// pit design stand-ins and the audit lines, on the recording kit with a recording command.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "editor/audit.h"
#include "editor/commands.h"
#include "editor/dispatch.h"
#include "editor/registry.h"
#include "kit/record.h"
#include "kit/window.h"
#include "runtime/units.h"
#include "testfiles.h"

using namespace editor;
namespace fs = std::filesystem;

namespace {

const char* const kRows[] = {"CLOSEMOV", "DELETE",   "MARKCREST", "MARKMID",    "MARKRAMP", "ADDDXF",     "UNMARK",
                             "DELTIE",   "GRABPHASE", "CYCLEDEL", "EXPANDUP",   "EXPANDDOWN", "EXTEND",  "FLIPPOLY",
                             "IDENT",    "JOINPOLY", "LEVELTRC",  "LOCATION",   "MESH",     "POLYLINE",   "TIELINE",
                             "RENAMELOC", "RENAMEPOLY", "REPLACE", "RESERVE",   "SHOWDIST", "SPLIT",      "SWBACK",
                             "UNDOIT",   "VOLUME",   "ZOOMDISP",  "ZOOMDISPRC"};

// Every call of a recorded command as "ROUTINE:TOKEN"; the command follows the protocol: its own
// keyword starts it, other keywords end or switch, input words are taken.
std::vector<std::string> gCalls;

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> out;
  std::istringstream in{std::string(text)};
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

void RegisterRecorder(const std::string& keyword) {
  RegisterCommand(keyword, [keyword] {
    gCalls.push_back(keyword + ":" + gCommandState.InToken.str());
    if (!(gCommandState.InToken == gCommandState.CurCommand) && IsCommand(gCommandState.InToken.view()))
      EndOrSwitchCommand();
    return keyword == "LEVELTRC" || keyword == "ZOOMDISP";
  });
}

class Dispatch : public ::testing::Test {
 protected:
  // The cases run side by side in one folder; each writes its audit file in a folder of its own.
  std::optional<vt_test::CaseFolder> folder_;
  void SetUp() override {
    const ::testing::TestInfo* t = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_.emplace(std::string(t->test_suite_name()) + "_" + t->name());
    kit::record::reset();
    ClearCommands();
    gCommandState = CommandState{};
    gDigitizedPoints.NDig = 0;
    gCalls.clear();
    for (const char* k : kRows) RegisterRecorder(k);
  }
  void TearDown() override {
    ClearCommands();
    rt::closeUnit(kAuditUnit);
    folder_.reset();
  }
  bool Token(const char* cur, const char* token) {
    gCommandState.CurCommand = cur;
    gCommandState.InToken = token;
    return HandleToken();
  }
  static bool Beeped() {
    for (const auto& l : kit::record::log())
      if (l == "beep") return true;
    return false;
  }
};

TEST_F(Dispatch, TokenWhileIdleIsAdoptedOnlyWhenItsRoutineCanRun) {
  struct Case {
    const char* token;
    bool pit;
    const char* unregister;  // a keyword left without a routine
    const char* after;
    std::vector<std::string> calls;
    bool beep;
  } cases[] = {
      {"FINISH", false, nullptr, "FINISH", {}, false},  // back to NONE at the top of the next pass
      {"XYPOINT", false, nullptr, "NONE", {}, true},    // a click with no command
      {"END", false, nullptr, "NONE", {}, false},       // an input word is only logged
      {"POLYLINE", false, nullptr, "POLYLINE", {"POLYLINE:POLYLINE"}, false},
      {"DELETE", false, nullptr, "DELETE", {"DELETE:DELETE"}, false},
      {"ZOOMDISPRC", false, nullptr, "ZOOMDISPRC", {"ZOOMDISPRC:ZOOMDISPRC"}, false},
      {"MESH", false, "MESH", "NONE", {}, true},        // no routine: a beep, not taken up
      {"LEVELTRC", false, nullptr, "NONE", {}, true},   // nothing is called outside pit design
      {"LEVELTRC", true, nullptr, "LEVELTRC", {"LEVELTRC:LEVELTRC"}, false},
      {"EXITSAVE", false, nullptr, "EXITSAVE", {}, false},  // no row: as FINISH
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token);
    SetUp();
    gCommandState.PitMode = c.pit;
    if (c.unregister) RegisterCommand(c.unregister, nullptr);
    bool redraw = Token("NONE", c.token);
    EXPECT_EQ(gCommandState.CurCommand.str(), c.after);
    EXPECT_EQ(gCalls, c.calls);
    EXPECT_EQ(Beeped(), c.beep);
    EXPECT_EQ(redraw, std::string(c.token) == "LEVELTRC" && c.pit);
  }
}

TEST_F(Dispatch, EveryTokenIsEchoedToTheAuditFileBeforeItIsHandled) {
  ASSERT_TRUE(AuditOpen());
  gCursorWorld = {1234.5, -20.4};
  Token("NONE", "XYPOINT");
  gCursorWorld = {-0.4, 99999.5};
  Token("NONE", "POLYLINE");
  AuditDig(1.5f, 2.49f);
  // The file is complete after every line: it is closed and opened again for appending.
  EXPECT_EQ(Lines(vt_test::readFile(kAuditFile)),
            (std::vector<std::string>{"  Tilk Audit File",
                                      " XYECHO    XYPOINT                1235.        -20.",
                                      " XYECHO    POLYLINE                 -0.     100000.",
                                      " XYDIG     XYPOINTDIG                2.          2."}));
  rt::closeUnit(kAuditUnit);
}

TEST_F(Dispatch, SwitchStartsTheNewCommandWithItsKeyword) {
  gCommandState.PitMode = true;
  for (const char* k : kRows) {
    SCOPED_TRACE(k);
    gCalls.clear();
    kit::record::takeLog();
    Token("IDENT", k);
    std::string key(k);
    std::vector<std::string> calls{"IDENT:" + key};
    std::vector<std::string> status{"status 1 | " + key};
    if (key == "ZOOMDISP" || key == "ZOOMDISPRC") {
      status.push_back("status 1 | ZOOMDISP: Digitize Lower Left Corner");  // the zoom waits for its first corner
    } else {
      if (key == "LEVELTRC")
        status.push_back("status 1 | LEVELTRC: Pick on Trace.  New Bench will be set to this level.Right Click=New Pick");
      calls.push_back(key + ":" + key);
    }
    if (key == "IDENT") calls = {"IDENT:IDENT"};  // its own keyword starts it again
    else EXPECT_EQ(kit::record::log(), status);
    EXPECT_EQ(gCalls, calls);
    EXPECT_EQ(gCommandState.CurCommand.str(), key);
  }
}

TEST_F(Dispatch, FinishEndsAndASwitchToACommandWithoutRoutineEndsInNone) {
  Token("POLYLINE", "FINISH");
  EXPECT_EQ(gCommandState.CurCommand.str(), "NONE");
  EXPECT_EQ(kit::record::takeLog(), std::vector<std::string>{"status 1 | (No Current Command)"});

  RegisterCommand("TIELINE", nullptr);
  Token("IDENT", "TIELINE");
  EXPECT_EQ(gCommandState.CurCommand.str(), "NONE");
  EXPECT_EQ(kit::record::takeLog(),
            (std::vector<std::string>{"status 1 | TIELINE", "status 1 | (No Current Command)"}));
  gCommandState.PitMode = false;
  Token("IDENT", "LEVELTRC");
  EXPECT_EQ(gCommandState.CurCommand.str(), "NONE");
}

// A command whose work asks for more memory than there is (its sizes taken from a damaged
// file) ends with a box naming it, as FINISH ends it: the session goes on, the next command runs.
TEST_F(Dispatch, ACommandOutOfMemoryEndsAndTheSessionGoesOn) {
  for (const char* keyword : {"RESERVE", "VOLUME"}) {
    SCOPED_TRACE(keyword);
    RegisterCommand(keyword, [] {
      gDigitizedPoints.NDig = 3;
      throw std::bad_alloc();
      return false;
    });
    kit::setStatusText(1, keyword);
    kit::record::takeLog();
    bool redraw = false;
    EXPECT_NO_THROW(redraw = Token("NONE", keyword));
    EXPECT_TRUE(redraw);
    EXPECT_EQ(gCommandState.CurCommand.str(), "NONE");
    EXPECT_EQ(gDigitizedPoints.NDig, 0);
    EXPECT_EQ(kit::record::takeLog(),
              (std::vector<std::string>{"beep",
                                        std::string("box TILK: ") + keyword + " Error | " + keyword +
                                            " needs more memory than the system can give: it is ended, and the "
                                            "session goes on. | 1",
                                        "status 1 | (No Current Command)"}));
    Token("NONE", "POLYLINE");
    EXPECT_EQ(gCalls.back(), "POLYLINE:POLYLINE");
  }
}

TEST_F(Dispatch, RightClickTokenFollowsTheCurrentCommand) {
  struct Case {
    const char* cur;
    bool pit;
    int ndig;
    const char* next;
  } cases[] = {
      {"CLOSEMOV", false, 0, "XYPOINTRC"}, {"SHOWDIST", false, 0, "CANCEL"},    {"DELETE", false, 0, "XYPOINTRC"},
      {"EXTEND", false, 0, "NEWPICK"},     {"EXTEND", false, 1, "END"},         {"FLIPPOLY", false, 0, "XYPOINTRC"},
      {"SPLIT", false, 0, "XYPOINTRC"},    {"UNDOIT", false, 0, "NEWPICK"},     {"IDENT", false, 0, "NEWPICK"},
      {"SWBACK", true, 0, "NEWPICK"},      {"VOLUME", true, 0, "XYPOINTRC"},    {"LOCATION", false, 0, "RIGHTCLICKMENU"},
      {"RESERVE", true, 0, "XYPOINTRC"},   {"MESH", true, 0, "MESH"},           {"RENAMEPOLY", true, 0, "TRACEUP"},
      {"RENAMEPOLY", false, 0, "RIGHTCLICKMENU"}, {"RENAMELOC", false, 0, "RIGHTCLICKMENU"},
      {"JOINPOLY", false, 0, "NEWPICK"},   {"REPLACE", false, 0, "NEWPICK"},    {"REPLACE", false, 1, "END"},
      {"POLYLINE", true, 0, "CLOSE"},      {"POLYLINE", false, 0, "END"},
      {"MARKCREST", false, 0, "KEPT"},     {"NONE", false, 0, "KEPT"},          // other commands leave it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cur) + (c.pit ? " pit" : " plain") + " NDig " + std::to_string(c.ndig));
    gCommandState.CurCommand = c.cur;
    gCommandState.PitMode = c.pit;
    gCommandState.NextToken = "KEPT";
    gDigitizedPoints.NDig = c.ndig;
    RightClickToken();
    EXPECT_EQ(gCommandState.NextToken.str(), c.next);
  }
}

TEST(Keywords, IsCommandComparesWholeKeywordsUpToTrailingBlanks) {
  for (std::string_view k : CommandKeyword) EXPECT_TRUE(IsCommand(k)) << k;
  EXPECT_TRUE(IsCommand("POLYLINE        "));
  EXPECT_TRUE(IsCommand(Token("SAVENOEXIT").view()));
  for (const char* t : {"XYPOINT", "XYPOINTDIG", "XYPOINTRC", "NEWPICK", "CANCEL", "END", "CLOSE", "ARC180",
                        "LASTLENGTH", "LOCNAM", "RIGHTCLICKMENU", "TRACEUP", "TRACEDOWN", "NONE", "", "polyline",
                        " POLYLINE", "POLY", "POLYLINES"})
    EXPECT_FALSE(IsCommand(t)) << '"' << t << '"';
}

TEST_F(Dispatch, PitDesignStandInsPromptKeepOnCancelAndRefuseInput) {
  ClearCommands();
  // A pit design routine registered first keeps its place; the others get stand-ins.
  RegisterRecorder("SWBACK");
  InstallEditorCommands();
  gCommandState.CurCommand = "SWBACK";
  gCommandState.InToken = "SWBACK";
  DispatchCommand();
  EXPECT_EQ(gCalls, std::vector<std::string>{"SWBACK:SWBACK"});
  RegisterCommand("SWBACK", nullptr);
  InstallEditorCommands();
  gCommandState.CurCommand = "NONE";
  // The prompt is written on every call; the status bar logs only a change of its text.
  struct Step {
    const char* token;
    const char* after;
    std::vector<std::string> log;
  } steps[] = {
      {"VOLUME", "VOLUME", {"status 1 | VOLUME: Click one or more Dump Contours to Evaluate. Right Click=Multiple Picks Along Line"}},
      {"CANCEL", "VOLUME", {}},
      {"XYPOINT", "VOLUME",
       {"beep", "box TILK: VOLUME Error | Illegal Command in VOLUME.  Please select CANCEL or FINISH | 1"}},
      {"EXPANDDOWN", "EXPANDDOWN", {"status 1 | EXPANDDOWN"}},
      {"NEWPICK", "EXPANDDOWN", {"beep", "box TILK: EXPAND Error | Illegal Command in EXPAND.  Please select CANCEL or FINISH | 1"}},
      {"SWBACK", "SWBACK", {"status 1 | SWBACK", "status 1 | SWBACK: Pick spot on Road to Switchback.  Then pick on Tangent."}},
      {"GRABPHASE", "GRABPHASE",
       {"status 1 | GRABPHASE",
        "status 1 | GRABPHASE: Left-Click on background phase polyline(s) to import to current map.When done, "
        "click FINISH to exit"}},
      {"FINISH", "NONE", {"status 1 | (No Current Command)"}},
  };
  gCommandState.PitMode = true;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.token);
    kit::record::takeLog();
    gCommandState.InToken = s.token;
    HandleToken();
    EXPECT_EQ(gCommandState.CurCommand.str(), s.after);
    EXPECT_EQ(kit::record::log(), s.log);
  }
}

}  // namespace
