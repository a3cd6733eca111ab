// The tablet menus: the three menu files read after the puck buttons, the menu set-up file
// "MNUSETUP.ANS" at every session start, and the set-up dialog with the puck's corners given by
// `tablet` lines. Files are written and decoded byte by byte here.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "digitizer/blocks.h"
#include "common/svc_fixture.h"
#include "records.h"
#include "tabletfixture.h"
#include "digitizer/driver.h"
#include "digitizer/initmenu.h"
#include "digitizer/tabletfiles.h"
#include "editor/answerset.h"
#include "editor/commands.h"
#include "editor/seams.h"
#include "kit/dialog.h"
#include "runtime/units.h"

namespace {

namespace fs = std::filesystem;
using dgtest::i4;

constexpr int kDialog = 20034;

// One 132-byte record of "MNUSETUP.ANS": head, three switches, three rectangles.
std::string menuRecord(const std::string& title, std::array<int, 3> on, const std::array<std::array<int, 4>, 3>& rect) {
  std::string r = i4(1) + title + std::string(64 - title.size(), ' ') + i4(132);
  for (int v : on) r += i4(v);
  for (const auto& q : rect)
    for (int v : q) r += i4(v);
  return r;
}

std::int32_t field(const std::string& bytes, std::size_t off) {
  std::int32_t v = 0;
  for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(bytes[off + std::size_t(k)]);
  return v;
}

class TabletMenus : public dgtest::TabletTest {
 protected:
  void SetUp() override {
    TabletTest::SetUp();
    digitizer::gMenuSetupRec = {};
    digitizer::gMenuCellCommand = {};
    editor::gAnswerSet = {};
    editor::gCommandState = {};
  }
  std::string file() const { return svctest::readFile(dir_ / "MNUSETUP.ANS"); }
  // Runs the dialog with the script; false when the script ran out with the dialog up.
  bool dialog(const std::string& script) {
    kit::record::playback(script);
    try {
      digitizer::INITMENU(false);
    } catch (const kit::record::PlaybackEnded&) {
      kit::selectDialog(kDialog);
      return false;
    }
    return true;
  }
};

TEST_F(TabletMenus, MenuFilesAreReadAndDamagedOnesReported) {
  const std::string open = "box Velkrin Error | Velkrin Error: Could not open menu file ";
  const std::string header = "box Velkrin Error | Velkrin Error: Could not read menu file settings ";
  const std::string summary = "box Velkrin Error | Velkrin Error: One or more digitizer menu files had errors | 1";
  std::string cells110 = "  11  10      1.00      1.000.50\n";
  for (int k = 1; k <= 110; ++k) cells110 += "CELL        ID_ITEM_END\n";
  std::string poly = svctest::readFile(share() + "POLYMENU.DAT");
  const std::string shortPoly = poly.substr(0, poly.rfind("TRACE 20"));
  struct Case {
    const char* name;
    const char* file;       // the POLYLINE NAME menu's file content; nullptr: missing
    std::string content;
    const std::string* box;  // the first box's start; nullptr: none
    int across, down;        // the POLYLINE NAME menu's counts afterwards
    const char* cell1;       // its first and last cells
    const char* cell20;
  };
  const Case cases[] = {
      {"as shipped", "POLYMENU.DAT", poly, nullptr, 4, 5, "ID_ITEM_TRACENAME1", "ID_ITEM_TRACENAME20"},
      {"missing", nullptr, "", &open, 9, 9, "", ""},
      {"header no numbers", "POLYMENU.DAT", "four five\n" + poly.substr(poly.find('\n') + 1), &header, 9, 9, "", ""},
      {"no cells across", "POLYMENU.DAT", "   0   5      1.00      1.000.50\n", &header, 9, 9, "", ""},
      {"110 cells", "POLYMENU.DAT", cells110, &header, 9, 9, "", ""},
      {"last cell line missing", "POLYMENU.DAT", shortPoly, &summary, 4, 5, "ID_ITEM_TRACENAME1", ""},
      {"name in lower case", "polymenu.dat", poly, nullptr, 4, 5, "ID_ITEM_TRACENAME1", "ID_ITEM_TRACENAME20"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(folder_ / "POLYMENU.DAT");
    fs::remove(folder_ / "polymenu.dat");
    if (c.file) svctest::writeFile(folder_ / c.file, c.content);
    digitizer::MenuCellCommand& g = digitizer::gMenuCellCommand;
    g.CellsAcross[2] = g.CellsDown[2] = 9;
    g.Cell[2][1] = g.Cell[2][20] = g.Cell[2][100] = "ID_ITEM_OLD";
    kit::record::takeLog();
    digitizer::LoadTabletCommands(1);
    const std::vector<std::string> boxes = logLines("box ");
    if (c.box) {
      ASSERT_FALSE(boxes.empty());
      EXPECT_EQ(boxes[0].rfind(*c.box, 0), 0u) << boxes[0];
      EXPECT_EQ(boxes.back(), summary);
      EXPECT_EQ(boxes.size(), c.box == &summary ? 1u : 2u);
      if (c.box == &header) {
        EXPECT_EQ(boxes[0], header + (folder_ / "POLYMENU.DAT").string() + "\\n Check your menu file. | 1");
      }
      if (c.box == &open) {
        EXPECT_EQ(boxes[0], open + (folder_ / "POLYMENU.DAT").string() + "\\n Check your environmental settings. | 1");
      }
    } else {
      EXPECT_TRUE(boxes.empty());
    }
    EXPECT_EQ(g.CellsAcross[2], c.across);
    EXPECT_EQ(g.CellsDown[2], c.down);
    EXPECT_EQ(g.Cell[2][1].str(), c.cell1);
    EXPECT_EQ(g.Cell[2][20].str(), c.cell20);
    EXPECT_TRUE(g.Cell[2][100].blank());
    // The other menus are read whatever befell this one.
    EXPECT_EQ(g.CellsAcross[1] * g.CellsDown[1], 24);
    EXPECT_EQ(g.Cell[1][1].str(), "ID_ITEM_XYPOINTDIG");
    EXPECT_EQ(g.Label[1][1].str(), "POINT");
    EXPECT_EQ(g.Cell[1][24].str(), "ID_ITEM_ZOOM");
    EXPECT_EQ(g.Cell[3][20].str(), "ID_ITEM_AREANAME20");
    EXPECT_FALSE(rt::unitOpen(1));
  }
}

TEST_F(TabletMenus, SessionStartsForceTheSwitchesAndWriteTheFile) {
  const std::array<std::array<int, 4>, 3> rects = {{{100, 900, 200, 800}, {1000, 2000, 100, 600}, {3000, 3000, 10, 50}}};
  const std::string valid = menuRecord("Mine", {1, 1, 1}, rects);
  struct Case {
    const char* name;
    int state;  // 0 missing, 2 valid
    int inUse;
    bool pit;
    std::array<int, 3> on;  // switches afterwards
    const char* title;
  };
  const Case cases[] = {
      {"missing", 0, 1, false, {0, 0, 0}, "Menu settings for TILK"},
      {"valid", 2, 1, false, {1, 1, 0}, "Mine"},  // LOCATION NAME has no width
      {"valid, menus not in use", 2, 0, false, {0, 0, 0}, "Mine"},
      {"valid, pit design", 2, 1, true, {1, 0, 0}, "Mine"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(dir_ / "MNUSETUP.ANS");
    if (c.state == 2) svctest::writeFile(dir_ / "MNUSETUP.ANS", valid);
    digitizer::gMenuSetupRec = {};
    editor::gAnswerSet.TabletMenusInUse = c.inUse;
    editor::gCommandState.PitMode = c.pit;
    kit::record::takeLog();
    digitizer::INITMENU(true);
    EXPECT_TRUE(logLines("box ").empty());
    EXPECT_TRUE(logLines("dialog ").empty());
    EXPECT_FALSE(rt::unitOpen(1));
    const digitizer::MenuSetupRec& s = digitizer::gMenuSetupRec;
    const std::string bytes = file();
    ASSERT_EQ(bytes.size(), 132u);
    EXPECT_EQ(rt::trimRight(bytes.substr(4, 64)), c.title);
    for (std::size_t m = 1; m <= 3; ++m) {
      EXPECT_EQ(s.MenuOn[m], c.on[m - 1]) << m;
      EXPECT_EQ(field(bytes, 68 + 4 * m), c.on[m - 1]) << m;
      for (std::size_t k = 1; k <= 4; ++k) {
        const int want = c.state == 2 ? rects[m - 1][k - 1] : 0;
        EXPECT_EQ(s.MenuRect[m][k], want);
        EXPECT_EQ(field(bytes, 84 + 16 * (m - 1) + 4 * (k - 1)), want);
      }
    }
    if (c.state == 0) {
      EXPECT_EQ(field(bytes, 0), 1);
      EXPECT_EQ(field(bytes, 68), 132);
    }
  }
}

// A file whose record cannot be read is kept byte for byte, whatever the session does (its
// start, the dialog's OK): one warning says so, and the menus of the session are those in
// memory. Once the file reads again, its calibrated rectangles, set number and title are back.
TEST_F(TabletMenus, AFileThatCannotBeReadIsKeptAsItIs) {
  const std::array<std::array<int, 4>, 3> rects = {{{100, 900, 200, 800}, {1000, 2000, 100, 600}, {3000, 4000, 10, 50}}};
  std::string valid = menuRecord("Mine", {1, 1, 1}, rects);
  valid[0] = 3;  // set 3
  struct Case {
    const char* name;
    std::size_t bytes;  // the file holds the record's first bytes
    bool dialog;        // the dialog, ended by OK, instead of a session start
  } cases[] = {
      {"empty, session start", 0, false},
      {"40 bytes, session start", 40, false},
      {"the last byte missing, session start", 131, false},
      {"the last byte missing, dialog OK", 131, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string stored = valid.substr(0, c.bytes);
    svctest::writeFile(dir_ / "MNUSETUP.ANS", stored);
    digitizer::gMenuSetupRec = {};
    editor::gAnswerSet.TabletMenusInUse = 1;
    kit::record::takeLog();
    if (c.dialog) {
      ASSERT_TRUE(dialog(std::string("push 20034 1\n")));
    } else {
      digitizer::INITMENU(true);
    }
    const std::vector<std::string> boxes = logLines("box ");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0],
              "box TILK Warning | WARNING: Could not read the tablet menu file MNUSETUP.ANS\\n It is kept as it is; the "
              "menu settings of this session are not written to it. | 1");
    EXPECT_EQ(file(), stored);
    EXPECT_FALSE(rt::unitOpen(1));
    for (std::size_t m = 1; m <= 3; ++m) EXPECT_EQ(digitizer::gMenuSetupRec.MenuOn[m], 0) << m;
    // Read again whole at the next start.
    svctest::writeFile(dir_ / "MNUSETUP.ANS", valid);
    kit::record::takeLog();
    digitizer::INITMENU(true);
    EXPECT_TRUE(logLines("box ").empty());
    const digitizer::MenuSetupRec& s = digitizer::gMenuSetupRec;
    EXPECT_EQ(s.SetNumber, 3);
    EXPECT_EQ(s.SetTitle.trimmed(), "Mine");
    for (std::size_t m = 1; m <= 3; ++m)
      for (std::size_t k = 1; k <= 4; ++k) EXPECT_EQ(s.MenuRect[m][k], rects[m - 1][k - 1]) << m << k;
    EXPECT_EQ(file(), valid);
  }
}

TEST_F(TabletMenus, AFileThatCannotBeMadeIsReportedOnceAndTheSessionGoesOn) {
  fs::create_directory(dir_ / "MNUSETUP.ANS");
  editor::gAnswerSet.TabletMenusInUse = 1;
  digitizer::gMenuSetupRec.MenuOn = {0, 1, 0, 0};
  digitizer::gMenuSetupRec.MenuRect[1] = {0, 10, 20, 10, 20};
  digitizer::INITMENU(true);
  const std::vector<std::string> boxes = logLines("box ");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].rfind("box TILK Warning | WARNING: Could not create the tablet menu file MNUSETUP.ANS", 0), 0u);
  EXPECT_EQ(digitizer::gMenuSetupRec.MenuOn[1], 1);
  EXPECT_TRUE(fs::is_directory(dir_ / "MNUSETUP.ANS"));
  EXPECT_FALSE(rt::unitOpen(1));
}

TEST_F(TabletMenus, TheDialogRelocatesMenusFromTwoPuckCorners) {
  const std::string before = menuRecord("Mine", {0, 1, 0}, {{{1, 2, 3, 4}, {10, 20, 30, 40}, {}}});
  const std::string mainCorners = "push 20034 8007\ntablet 1000 2000 1\ntablet 5000 5000 0\ntablet 9000 8000 4\n";
  struct Case {
    const char* name;
    std::string script;  // up to the end
    const char* end;     // the line that ends the dialog
    const char* prompt;  // field 8005 before the end
    const char* mainText;
    bool written;
    std::array<int, 3> on;                    // switches afterwards
    std::array<int, 4> mainRect, polyRect;    // rectangles afterwards
  };
  const Case cases[] = {
      {"relocated, OK", mainCorners + "field 20034 8001 1\n", "push 20034 1\n", "MAIN Menu Relocated",
       " Current: XLL=  1000    XUR=  9000    YLL=  2000    YUR=  8000", true, {1, 1, 0}, {1000, 9000, 2000, 8000},
       {10, 20, 30, 40}},
      {"relocated, CANCEL", mainCorners + "field 20034 8001 1\n", "push 20034 2\n", "MAIN Menu Relocated",
       " Current: XLL=  1000    XUR=  9000    YLL=  2000    YUR=  8000", false, {0, 1, 0}, {1, 2, 3, 4},
       {10, 20, 30, 40}},
      {"reversed corners", "push 20034 8007\ntablet 9000 8000 1\ntablet 1000 2000 1\nfield 20034 8001 1\n",
       "push 20034 1\n", "MAIN Menu corners were not Lower Left then Upper Right: OK switches it off",
       " Current: XLL=  9000    XUR=  1000    YLL=  8000    YUR=  2000", true, {0, 1, 0}, {9000, 1000, 8000, 2000},
       {10, 20, 30, 40}},
      {"a new relocation starts over, then the close request", "push 20034 8007\ntablet 500 600 1\npush 20034 8008\n"
       "tablet 100 200 1\ntablet 300 400 1\n", "close\n", "POLYLINE Menu Relocated",
       " Current: XLL=     1    XUR=     2    YLL=     3    YUR=     4", true, {0, 1, 0}, {1, 2, 3, 4},
       {100, 300, 200, 400}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    svctest::writeFile(dir_ / "MNUSETUP.ANS", before);
    // The dialog up at the last corner, then the same run to its end.
    EXPECT_FALSE(dialog(c.script));
    EXPECT_EQ(kit::getText(8005), c.prompt);
    EXPECT_EQ(kit::getText(8010), c.mainText);
    EXPECT_TRUE(kit::fieldEnabled(1));
    EXPECT_EQ(file(), before);
    rt::closeAllUnits();
    kit::record::reset();
    kit::record::setRootHidden(true);
    ASSERT_TRUE(dialog(c.script + c.end));
    EXPECT_EQ(logLines("beep").size(), c.name[0] == 'a' ? 5u : 3u);
    EXPECT_TRUE(logged("dialog hide 20034"));
    EXPECT_FALSE(rt::unitOpen(1));
    const digitizer::MenuSetupRec& s = digitizer::gMenuSetupRec;
    const std::string bytes = file();
    ASSERT_EQ(bytes.size(), 132u);
    if (!c.written) {
      EXPECT_EQ(bytes, before);
    }
    for (std::size_t m = 1; m <= 3; ++m) {
      EXPECT_EQ(s.MenuOn[m], c.on[m - 1]) << m;
      if (c.written) {
        EXPECT_EQ(field(bytes, 68 + 4 * m), c.on[m - 1]) << m;
      }
    }
    for (std::size_t k = 1; k <= 4; ++k) {
      EXPECT_EQ(s.MenuRect[1][k], c.mainRect[k - 1]);
      EXPECT_EQ(s.MenuRect[2][k], c.polyRect[k - 1]);
      EXPECT_EQ(field(bytes, 84 + 4 * (k - 1)), c.written ? c.mainRect[k - 1] : before.size() ? field(before, 84 + 4 * (k - 1)) : 0);
      EXPECT_EQ(field(bytes, 100 + 4 * (k - 1)), c.polyRect[k - 1]);
    }
    rt::closeAllUnits();
    kit::record::reset();
    kit::record::setRootHidden(true);
  }
}

TEST_F(TabletMenus, WhileACornerIsAwaitedOkIsOffAndPointsWithoutAButtonAreIgnored) {
  EXPECT_FALSE(dialog("push 20034 8009\ntablet 700 800 0\n"));
  EXPECT_EQ(kit::getText(8005), "Digitize Lower Left Corner of LOCATION menu");
  EXPECT_FALSE(kit::fieldEnabled(1));
  rt::closeAllUnits();
  kit::record::reset();
  kit::record::setRootHidden(true);
  EXPECT_FALSE(dialog("push 20034 8009\ntablet 700 800 0\ntablet 710 810 16\n"));
  EXPECT_EQ(kit::getText(8005), "Digitize Upper Right Corner of LOCATION menu");
  EXPECT_EQ(kit::getText(8012), " Current: XLL=   710    XUR=     0    YLL=   810    YUR=     0");
  EXPECT_FALSE(kit::fieldEnabled(1));
}

}  // namespace
