// Tablet commands on the recording kit: the word of a puck button or of a tablet menu cell
// turned into a token, a switch, a redraw or a name, by mode; the cell under a tablet point;
// the audit lines in their order.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "common/projectctl.h"
#include "digitizer/blocks.h"
#include "editor/answerset.h"
#include "editor/audit.h"
#include "editor/commands.h"
#include "editor/digcommand.h"
#include "editor/seams.h"
#include "kit/record.h"
#include "runtime/units.h"
#include "testfiles.h"

using namespace editor;
using digitizer::ButtonRec;
using digitizer::gButtonRec;
using digitizer::gMenuCellCommand;
using digitizer::gMenuSetupRec;
using digitizer::MenuCellCommand;
using digitizer::MenuSetupRec;

namespace {

// Fixture for the tablet command tests. Each test starts from cleared recording-kit state and
// cleared editor and digitizer globals, with one layer of names and an open audit file. The
// folder_ member is named after the running test and is built when the fixture is constructed,
// before SetUp runs.
class Digcommands : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::record::reset();
    kit::record::setRootHidden(true);
    // Every global that Digcommand reads or writes is reset here, so nothing set by one test
    // reaches the next.
    gCommandState = CommandState{};
    gAnswerSet = AnswerSet{};
    gLocationInput = LocationInput{};
    gMenuSetupRec = MenuSetupRec{};
    gMenuCellCommand = MenuCellCommand{};
    gButtonRec = ButtonRec{};
    // The editor reads the tablet's blocks through the views the digitizer installs.
    gDigitizerHooks.TabletMenu = digitizer::TabletMenu;
    gDigitizerHooks.TabletMenuCommand = digitizer::TabletMenuCommand;
    gDigitizerHooks.PuckButton = digitizer::PuckButton;
    gTabletCommandBuffer = "";
    common::ProjectParams& p = common::gProjectParams;
    p = common::ProjectParams{};
    // One layer that counts 8 trace names and 20 location names. The loop below fills 20 of each,
    // so only the counts limit a numbered word: TRACENAME99 lands on TRACE8 and AREANAME150 on
    // LOC20.
    p.LayerCount = 1;
    p.LayerTraceCount[1] = 8;
    p.LayerLocCount[1] = 20;
    for (std::size_t k = 1; k <= 20; ++k) {
      p.LayerTraceNames[1][k] = "TRACE" + std::to_string(k);
      p.LayerLocNames[1][k] = "LOC" + std::to_string(k);
    }
    // The assertion ends the test at once if the audit file cannot be opened, because every test
    // below reads its lines.
    ASSERT_TRUE(AuditOpen());
  }
  // Closes the audit unit that SetUp opened.
  void TearDown() override { rt::closeUnit(kAuditUnit); }
  // The audit lines after the file's header.
  std::vector<std::string> audit() {
    std::istringstream in(vt_test::readFile("TKAUDIT.TMP"));
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    // The first line is the file's header ("  Tilk Audit File" in the dispatch test), so it is
    // dropped and index 0 is the first real line.
    if (!out.empty()) out.erase(out.begin());
    return out;
  }
  vt_test::CaseFolder folder_{::testing::UnitTest::GetInstance()->current_test_info()->name()};
};

TEST_F(Digcommands, WordsByModeGiveTokensSwitchesAndNames) {
  // Plain sets neither PitMode nor TieMode. Pit and Tie each set only their own flag.
  enum Mode { Plain, Pit, Tie };
  struct Case {
    const char* word;
    Mode mode;
    const char* command;  // the running command
    const char* token;    // nullptr: none
    bool redraw;
    int beeps;
    const char* trace;   // CurTraceName afterwards
    const char* loc;     // CurLocName afterwards
    const char* chosen;  // ChosenLocName afterwards
    const char* status;  // status part 1; nullptr: not written
    const char* box;     // start of a box line; nullptr: none
  };
  // With NameInterval 15, stepping the trace name "1250" gives "1265." up and "1235." down. This
  // happens only in pit mode; in plain mode the name stays as it is.
  const char* const tn = "1250", *const ln = "OLDLOC";
  const Case cases[] = {
      {"ID_ITEM_XYPOINTDIG", Plain, "POLYLINE", "XYPOINTDIG", false, 0, tn, ln, "", nullptr, nullptr},
      {"ID_ITEM_END", Pit, "POLYLINE", "END", false, 0, tn, ln, "", nullptr, nullptr},
      {"ID_ITEM_CLOSE", Plain, "POLYLINE", "CLOSE", false, 0, tn, ln, "", nullptr, nullptr},
      {"ID_ITEM_FINISH", Plain, "NONE", "FINISH", false, 0, tn, ln, "", nullptr, nullptr},
      {"ID_ITEM_CANCEL", Tie, "NONE", "CANCEL", false, 0, tn, ln, "", nullptr, nullptr},
      {"ID_ITEM_NEWPICK", Plain, "DELETE", "NEWPICK", false, 0, tn, ln, "", nullptr, nullptr},
      {"ID_ITEM_LOCATION", Plain, "NONE", "LOCATION", false, 0, tn, ln, "", nullptr, nullptr},
      {"ID_ITEM_LOCATION", Pit, "NONE", nullptr, false, 1, tn, ln, "", nullptr, nullptr},
      {"ID_ITEM_POLYLINE", Pit, "NONE", "POLYLINE", false, 0, tn, ln, "", nullptr, nullptr},
      {"ID_ITEM_CLOSEMOV", Plain, "NONE", "CLOSEMOV", false, 0, tn, ln, "", nullptr, nullptr},
      {"ID_ITEM_DELETE", Plain, "NONE", "DELETE", false, 0, tn, ln, "", nullptr, nullptr},
      {"ID_ITEM_DELETE", Tie, "NONE", "DELTIE", false, 0, tn, ln, "", nullptr, nullptr},
      {"ID_ITEM_EXTEND", Plain, "NONE", "EXTEND", false, 0, tn, ln, "", nullptr, nullptr},
      {"ID_ITEM_REPLACE", Plain, "NONE", "REPLACE", false, 0, tn, ln, "", nullptr, nullptr},
      {"ID_ITEM_FLIPPOLY", Plain, "NONE", "FLIPPOLY", false, 0, tn, ln, "", nullptr, nullptr},
      {"ID_ITEM_IDENT", Plain, "NONE", "IDENT", false, 0, tn, ln, "", nullptr, nullptr},
      {"ID_ITEM_JOINPOLY", Plain, "NONE", "JOINPOLY", false, 0, tn, ln, "", nullptr, nullptr},
      {"ID_ITEM_SPLIT", Plain, "NONE", "SPLIT", false, 0, tn, ln, "", nullptr, nullptr},
      {"ID_ITEM_LEVELTRC", Pit, "NONE", "LEVELTRC", false, 0, tn, ln, "", nullptr, nullptr},
      {"ID_ITEM_LEVELTRC", Plain, "NONE", nullptr, false, 1, tn, ln, "", nullptr, nullptr},
      {"ID_ITEM_REDRAW", Plain, "POLYLINE", nullptr, true, 0, tn, ln, "", nullptr, nullptr},
      {"ID_ITEM_TRACENAMEUP", Pit, "POLYLINE", nullptr, false, 0, "1265.", ln, "",
       "POLYLINE: New Polyline Name = 1265.", nullptr},
      {"ID_ITEM_TRACENAMEDOWN", Pit, "NONE", nullptr, false, 0, "1235.", ln, "", "NONE: New Polyline Name = 1235.",
       nullptr},
      {"ID_ITEM_TRACENAMEUP", Plain, "NONE", nullptr, false, 0, tn, ln, "", nullptr, nullptr},
      {"ID_ITEM_UNDOIT", Plain, "NONE", "UNDOIT", false, 0, tn, ln, "", nullptr, nullptr},
      {"ID_ITEM_ZOOM", Plain, "NONE", "ZOOMDISP", false, 0, tn, ln, "", nullptr, nullptr},
      // Words compare in full and by case.
      {"id_item_end", Plain, "POLYLINE", nullptr, false, 0, tn, ln, "", nullptr, nullptr},
      {"ID_ITEM_ENDS", Plain, "POLYLINE", nullptr, false, 0, tn, ln, "", nullptr, nullptr},
      {"", Plain, "POLYLINE", nullptr, false, 0, tn, ln, "", nullptr, nullptr},
      // Numbered names, limited to the layer's names.
      {"ID_ITEM_AREANAME0", Plain, "NONE", "LOCNAM", false, 0, tn, "LOC1", "LOC1", nullptr, nullptr},
      {"ID_ITEM_AREANAME150", Plain, "NONE", "LOCNAM", false, 0, tn, "LOC20", "LOC20", nullptr, nullptr},
      {"ID_ITEM_AREANAME12", Plain, "LOCATION", "LOCNAM", false, 0, tn, ln, "LOC12", nullptr, nullptr},
      {"ID_ITEM_AREANAME3", Plain, "RENAMELOC", "LOCNAM", false, 0, tn, "LOC3", "LOC3", "RENAMELOC: New Name = LOC3",
       nullptr},
      {"ID_ITEM_AREANAME3", Pit, "NONE", nullptr, false, 0, tn, ln, "", nullptr, nullptr},
      {"ID_ITEM_TRACENAME7", Plain, "NONE", nullptr, false, 0, "TRACE7", ln, "", nullptr, nullptr},
      {"ID_ITEM_TRACENAME7", Pit, "NONE", nullptr, false, 0, tn, ln, "", nullptr, nullptr},
      {"ID_ITEM_TRACENAME99", Plain, "POLYLINE", nullptr, false, 0, "TRACE8", ln, "",
       "POLYLINE: TRACE8 Digitize points.  END/CLOSE/ADJUST/ARC180", nullptr},
      {"ID_ITEM_TRACENAME2", Plain, "RENAMEPOLY", nullptr, false, 0, "TRACE2", ln, "", "RENAMEPOLY: New Name = TRACE2",
       nullptr},
      // Numbers that cannot be read: no digits, more than three, not a number.
      {"ID_ITEM_TRACENAME", Plain, "POLYLINE", nullptr, false, 0, tn, ln, "", nullptr,
       "box TILK Error | Error reading Trace Number in S/R Screenal.\\nCheck your menu file"},
      {"ID_ITEM_TRACENAME1234", Plain, "POLYLINE", nullptr, false, 0, tn, ln, "", nullptr,
       "box TILK Error | Error reading Trace Number in S/R Screenal."},
      {"ID_ITEM_AREANAMEX", Plain, "NONE", nullptr, false, 0, tn, ln, "", nullptr,
       "box TILK Error | Error reading Area Number in S/R Screenal.\\nCheck your menu file"},
  };
  // Each row is one button word, read under one mode while one command runs. The row lists the
  // token it yields, whether it asks for a redraw, how many beeps it gives, the names afterwards,
  // and the status and box text it writes.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.word) + " mode " + std::to_string(c.mode) + " in " + c.command);
    // State is rebuilt for every row so each case stands alone. InToken starts as "BEFORE" so a
    // row that gives no token can be seen to leave it untouched.
    gCommandState = CommandState{};
    gCommandState.PitMode = c.mode == Pit;
    gCommandState.TieMode = c.mode == Tie;
    gCommandState.CurCommand = c.command;
    gCommandState.InToken = "BEFORE";
    gAnswerSet.CurLevel = 1;
    gAnswerSet.CurTraceName = tn;
    gAnswerSet.NameInterval = 15;
    gAnswerSet.CurLocName = ln;
    gLocationInput.ChosenLocName = "";
    // The word goes on button 5. The menu setup was cleared in SetUp, so the point (100, 200) is
    // in no menu cell and the button's own word is used.
    gButtonRec.ButtonCommand[5] = c.word;
    kit::record::takeLog();
    // Both outputs start at 7 so the test proves Digcommand writes them: -1 means yes and 0 means
    // no.
    int ready = 7, redraw = 7;
    Digcommand(5, 100, 200, ready, redraw);
    EXPECT_EQ(ready, c.token ? -1 : 0);
    EXPECT_EQ(gCommandState.InToken.str(), c.token ? c.token : "BEFORE");
    EXPECT_EQ(redraw, c.redraw ? -1 : 0);
    EXPECT_EQ(gAnswerSet.CurTraceName.str(), c.trace);
    EXPECT_EQ(gAnswerSet.CurLocName.str(), c.loc);
    EXPECT_EQ(gLocationInput.ChosenLocName.str(), c.chosen);
    const std::vector<std::string> log = kit::record::takeLog();
    // Only two rows beep, each once and with no token: LOCATION in pit mode and LEVELTRC outside
    // it.
    EXPECT_EQ(std::count(log.begin(), log.end(), "beep"), c.beeps);
    std::vector<std::string> status, boxes;
    for (const std::string& l : log) {
      // "status 1 | " is 11 characters long, so substr(11) keeps only the status text.
      if (l.rfind("status 1 | ", 0) == 0) status.push_back(l.substr(11));
      if (l.rfind("box ", 0) == 0) boxes.push_back(l);
    }
    if (c.status) {
      ASSERT_EQ(status.size(), 1u);
      EXPECT_EQ(status[0], c.status);
    } else {
      EXPECT_TRUE(status.empty());
    }
    if (c.box) {
      ASSERT_EQ(boxes.size(), 1u);
      // rfind with position 0 is a prefix test. A box line may run past the expected start, for
      // example the " | 1" button count.
      EXPECT_EQ(boxes[0].rfind(c.box, 0), 0u) << boxes[0];
    } else {
      EXPECT_TRUE(boxes.empty());
    }
    // Every word is audited with the button and counts; a word not in the table also by the
    // default line.
    const std::string w = c.word;
    // The numbered words are the AREANAME and TRACENAME forms, but not TRACENAMEUP or
    // TRACENAMEDOWN. For example, ID_ITEM_TRACENAME7 counts as numbered and ID_ITEM_TRACENAMEUP
    // does not.
    const bool numbered = (w.rfind("ID_ITEM_AREANAME", 0) == 0 || w.rfind("ID_ITEM_TRACENAME", 0) == 0) &&
                          w.find("UP") == std::string::npos && w.find("DOWN") == std::string::npos;
    // The words that get the default line are the numbered words, "id_item_end", "" and
    // "ID_ITEM_ENDS". Any other word starting with ID_ITEM_ is treated as a table word.
    const bool inTable = !numbered && w.rfind("ID_ITEM_", 0) == 0 && w != "ID_ITEM_ENDS";
    const std::vector<std::string> lines = audit();
    // For a word not in the table, the default line comes last, so the Digcommand line sits second
    // from the end.
    ASSERT_GE(lines.size(), inTable ? 1u : 2u);
    EXPECT_EQ(lines[lines.size() - (inTable ? 1 : 2)], "  Digcommand S/R Ibutton/IX/IY  5 100 200");
    if (!inTable) {
      EXPECT_EQ(lines.back(), "  CASE Default chosen");
    }
  }
}

TEST_F(Digcommands, LevelSwitchesFlipTheirFieldAndCheckMarkAndAskForARedraw) {
  gButtonRec.ButtonCommand[1] = "ID_ITEM_LEVELCHECK";
  gButtonRec.ButtonCommand[2] = "ID_ITEM_PLUSMINUSCHECK";
  struct Step {
    int button;
    int single, limits;
    const char* mark;
  };
  // gAnswerSet is not reset between steps, so the steps build on each other. Button 1 sets
  // SingleLevelView to 1 and then back to 0, checking and then unchecking item 40093. Button 2
  // then sets LevelLimitsOn to 1 and checks item 40049.
  const Step steps[] = {{1, 1, 0, "menu state 40093 checked"},
                        {1, 0, 0, "menu state 40093 unchecked"},
                        {2, 0, 1, "menu state 40049 checked"}};
  for (const Step& s : steps) {
    kit::record::takeLog();
    int ready = 7, redraw = 7;
    // The point (5, 5) is in no menu, so the button's word decides.
    Digcommand(s.button, 5, 5, ready, redraw);
    EXPECT_EQ(ready, 0);
    EXPECT_EQ(redraw, -1);
    EXPECT_EQ(gAnswerSet.SingleLevelView, s.single);
    EXPECT_EQ(gAnswerSet.LevelLimitsOn, s.limits);
    const std::vector<std::string> log = kit::record::takeLog();
    EXPECT_NE(std::find(log.begin(), log.end(), s.mark), log.end()) << s.mark;
  }
}

TEST_F(Digcommands, TheCellUnderAPoint) {
  MenuSetupRec& s = gMenuSetupRec;
  MenuCellCommand& g = gMenuCellCommand;
  // MAIN: 4 across, 3 up over 1000..1400 x 2000..2300; POLYLINE NAME: 2 across, 5 up over
  // 1400..1600 x 2000..2500 (sharing MAIN's right edge); LOCATION NAME: no cells.
  s.MenuOn = {0, 1, 1, 1};
  s.MenuRect[1] = {0, 1000, 1400, 2000, 2300};
  s.MenuRect[2] = {0, 1400, 1600, 2000, 2500};
  // This menu has a rectangle but no cells, so a point inside it gives menu 3 with cell 0.
  s.MenuRect[3] = {0, 5000, 6000, 5000, 6000};
  g.CellsAcross = {0, 4, 2, 0};
  g.CellsDown = {0, 3, 5, 0};
  struct Case {
    const char* name;
    int x, y;
    int menu, cell;
  };
  // Cells are numbered down each column from the top, then column by column. In MAIN each cell is
  // 100 by 100. Point (1150, 2299) is in column 2, top row: 1*3+1 = 4. Point (1400, 2050) is in
  // column 4, bottom row: 3*3+3 = 12. At the shared edge x = 1400, MAIN is checked first and takes
  // the point.
  const Case cases[] = {
      {"MAIN top left", 1000, 2300, 1, 1},
      {"MAIN bottom left", 1001, 2001, 1, 3},
      {"MAIN top of column 2", 1150, 2299, 1, 4},
      {"MAIN right edge, bottom row", 1400, 2050, 1, 12},
      {"MAIN over POLYLINE NAME", 1400, 2200, 1, 10},
      {"POLYLINE NAME top left", 1401, 2500, 2, 1},
      {"POLYLINE NAME bottom left", 1410, 2001, 2, 5},
      {"POLYLINE NAME top right", 1600, 2500, 2, 6},
      {"POLYLINE NAME bottom right", 1599, 2001, 2, 10},
      {"LOCATION NAME without cells", 5500, 5500, 3, 0},
      {"outside every menu", 100, 100, 0, 0},
      {"just above MAIN", 1200, 2301, 0, 0},
  };
  for (const Case& c : cases) {
    const MenuCell hit = MenuCellAt(c.x, c.y);
    EXPECT_EQ(hit.menu, c.menu) << c.name;
    EXPECT_EQ(hit.cell, c.cell) << c.name;
  }
  // A switched-off menu and one of no width are passed over: the menu below takes the point.
  s.MenuOn[1] = 0;
  // With MAIN switched off, the shared-edge point falls to POLYLINE NAME.
  EXPECT_EQ(MenuCellAt(1400, 2200).menu, 2);
  s.MenuOn[1] = 1;
  // MAIN now has zero width (1400..1400), so it is skipped just as a switched-off menu is.
  s.MenuRect[1] = {0, 1400, 1400, 2000, 2300};
  EXPECT_EQ(MenuCellAt(1400, 2200).menu, 2);
  // A menu of zero height is skipped too. Point (1500, 2400) lies on its only row, and no menu
  // claims it.
  s.MenuRect[2] = {0, 1400, 1600, 2400, 2400};
  EXPECT_EQ(MenuCellAt(1500, 2400).menu, 0);
  // 11 across and 10 up: cell 101 and beyond are not kept.
  s.MenuRect[1] = {0, 0, 1100, 0, 1000};
  g.CellsAcross[1] = 11;
  g.CellsDown[1] = 10;
  EXPECT_EQ(MenuCellAt(950, 999).cell, 91);
  EXPECT_EQ(MenuCellAt(1050, 999).cell, 0);
}

TEST_F(Digcommands, AMenuCellIsAuditedAndACellBeyondTheMenuGivesNoCommand) {
  MenuSetupRec& s = gMenuSetupRec;
  MenuCellCommand& g = gMenuCellCommand;
  s.MenuOn = {0, 1, 0, 0};
  s.MenuRect[1] = {0, 0, 1100, 0, 1000};
  g.CellsAcross[1] = 11;
  g.CellsDown[1] = 10;
  // The cell 1 word is in no table, so it gives no token and logs the default line after its Menu
  // Command line.
  g.Cell[1][1] = "ID_ITEM_UNKNOWN";
  g.Cell[1][91] = "ID_ITEM_END";
  gButtonRec.ButtonCommand[3] = "ID_ITEM_CLOSE";
  int ready = 0, redraw = 0;
  Digcommand(3, 10, 999, ready, redraw);  // cell 1
  EXPECT_EQ(ready, 0);
  Digcommand(3, 950, 999, ready, redraw);  // cell 91
  EXPECT_EQ(ready, -1);
  EXPECT_EQ(gCommandState.InToken.str(), "END");
  gCommandState.InToken = "";
  // Cell 101 counts as a point in the menu with no cell. It gives neither cell 91's END nor button
  // 3's CLOSE, and its audit has no Menu Command line, only the default line.
  Digcommand(3, 1050, 999, ready, redraw);  // cell 101: not the END of the cell before
  EXPECT_EQ(ready, 0);
  EXPECT_EQ(gCommandState.InToken.str(), "");
  // Point (2000, 999) is outside the menu, so button 3's CLOSE is used, and the audit shows only
  // the Digcommand line.
  Digcommand(3, 2000, 999, ready, redraw);  // outside: the button's word
  EXPECT_EQ(gCommandState.InToken.str(), "CLOSE");
  // A Menu Command line holds the cell, then the menu, then the cell's word padded with blanks to
  // a fixed width.
  const std::vector<std::string> want = {
      "  Digcommand S/R Ibutton/IX/IY  3 10 999",
      "  Menu Command  1 1 ID_ITEM_UNKNOWN                 ",
      "  CASE Default chosen",
      "  Digcommand S/R Ibutton/IX/IY  3 950 999",
      "  Menu Command  91 1 ID_ITEM_END                     ",
      "  Digcommand S/R Ibutton/IX/IY  3 1050 999",
      "  CASE Default chosen",
      "  Digcommand S/R Ibutton/IX/IY  3 2000 999",
  };
  EXPECT_EQ(audit(), want);
}

}  // namespace
