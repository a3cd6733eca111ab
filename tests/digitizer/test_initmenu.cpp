// The tablet menus: the three menu files read after the puck buttons, the menu set-up file
// "MNUSETUP.ANS" at every session start, and the set-up dialog with the puck's corners given by
// `tablet` lines. Files are written and decoded byte by byte here.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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
#include "filecalls.h"
#include "runtime/fileops.h"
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

// An empty file holds nothing to keep (a write cut short by a power loss): it is made anew
// without a word. A file cut inside its record is kept byte for byte as MNUSETUP.ANS.BAD (the
// first free name of .BAD, .BAD2, ...), said once, and made anew, whatever the session does
// (its start, the dialog's OK). What cannot be read or copied - a FIFO or a device in its place,
// a copy that cannot be written - is kept as it is: one warning names it and what stands there,
// and the menus of the session are those in memory. Once the file reads again, its calibrated
// rectangles, set number and title are back, with no warning.
TEST_F(TabletMenus, AnEmptyOrDamagedFileIsMadeAnewAndWhatCannotBeReadIsKept) {
  const std::array<std::array<int, 4>, 3> rects = {{{100, 900, 200, 800}, {1000, 2000, 100, 600}, {3000, 4000, 10, 50}}};
  std::string valid = menuRecord("Mine", {1, 1, 1}, rects);
  valid[0] = 3;  // set 3
  const std::string made = menuRecord("Menu settings for TILK", {0, 0, 0}, {});
  const std::string kept = "It is kept as it is; the menu settings of this session are not written to it. | 1";
  enum Stands { Bytes, Fifo, Null, Zero, Full };
  struct Case {
    const char* name;
    Stands stands;
    std::size_t bytes;       // the file holds the record's first bytes
    bool dialog;             // the dialog, ended by OK, instead of a session start
    bool copyFails;          // the .BAD copy cannot be written
    bool badTaken;           // MNUSETUP.ANS.BAD is there already
    std::string box;         // "" none
    const char* bad;         // the copy kept; nullptr: none
  } cases[] = {
      {"empty, session start", Bytes, 0, false, false, false, "", nullptr},
      {"empty, dialog OK", Bytes, 0, true, false, false, "", nullptr},
      {"40 bytes, session start", Bytes, 40, false, false, false,
       "box TILK Warning | WARNING: The tablet menu file MNUSETUP.ANS is damaged: it holds 40 bytes of its record of "
       "132.\\n It is kept as MNUSETUP.ANS.BAD, and the file is made anew with every menu switched off. | 1",
       "MNUSETUP.ANS.BAD"},
      {"the last byte missing, session start", Bytes, 131, false, false, false,
       "box TILK Warning | WARNING: The tablet menu file MNUSETUP.ANS is damaged: it holds 131 bytes of its record of "
       "132.\\n It is kept as MNUSETUP.ANS.BAD, and the file is made anew with every menu switched off. | 1",
       "MNUSETUP.ANS.BAD"},
      {"the last byte missing, dialog OK", Bytes, 131, true, false, false,
       "box TILK Warning | WARNING: The tablet menu file MNUSETUP.ANS is damaged: it holds 131 bytes of its record of "
       "132.\\n It is kept as MNUSETUP.ANS.BAD, and the file is made anew with every menu switched off. | 1",
       "MNUSETUP.ANS.BAD"},
      {"40 bytes, an older copy there", Bytes, 40, false, false, true,
       "box TILK Warning | WARNING: The tablet menu file MNUSETUP.ANS is damaged: it holds 40 bytes of its record of "
       "132.\\n It is kept as MNUSETUP.ANS.BAD2, and the file is made anew with every menu switched off. | 1",
       "MNUSETUP.ANS.BAD2"},
      {"40 bytes, the copy cannot be written", Bytes, 40, false, true, false,
       "box TILK Warning | WARNING: The tablet menu file MNUSETUP.ANS is damaged: it holds 40 bytes of its record of "
       "132, and no copy of it could be kept (Input/output error, in the folder @).\\n " + kept,
       nullptr},
      {"a FIFO", Fifo, 0, false, false, false,
       "box TILK Warning | WARNING: Could not read the tablet menu file MNUSETUP.ANS (a FIFO, not a file)\\n " + kept,
       nullptr},
      {"a FIFO, dialog OK", Fifo, 0, true, false, false,
       "box TILK Warning | WARNING: Could not read the tablet menu file MNUSETUP.ANS (a FIFO, not a file)\\n " + kept,
       nullptr},
      {"a link to /dev/null", Null, 0, false, false, false,
       "box TILK Warning | WARNING: Could not read the tablet menu file MNUSETUP.ANS (the device /dev/null, not a "
       "file)\\n " + kept,
       nullptr},
      {"a link to /dev/zero", Zero, 0, false, false, false,
       "box TILK Warning | WARNING: Could not read the tablet menu file MNUSETUP.ANS (the device /dev/zero, not a "
       "file)\\n " + kept,
       nullptr},
      {"a link to /dev/full, dialog OK", Full, 0, true, false, false,
       "box TILK Warning | WARNING: Could not read the tablet menu file MNUSETUP.ANS (the device /dev/full, not a "
       "file)\\n " + kept,
       nullptr},
  };
  const fs::path path = dir_ / "MNUSETUP.ANS";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* f : {"MNUSETUP.ANS", "MNUSETUP.ANS.BAD", "MNUSETUP.ANS.BAD2"}) fs::remove(dir_ / f);
    const std::string stored = valid.substr(0, c.bytes);
    const char* device = c.stands == Null ? "/dev/null" : c.stands == Zero ? "/dev/zero" : "/dev/full";
    if (c.stands == Bytes) svctest::writeFile(path, stored);
    else if (c.stands == Fifo) ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    else fs::create_symlink(device, path);
    if (c.badTaken) svctest::writeFile(dir_ / "MNUSETUP.ANS.BAD", "older");
    digitizer::gMenuSetupRec = {};
    editor::gAnswerSet.TabletMenusInUse = 1;
    kit::record::takeLog();
    {
      vt_test::FileCalls calls;
      if (c.copyFails)
        calls.fault([](const vt_test::FileCallRecord& r) {
          return r.call == rt::FileCall::Sync && r.path.find("MNUSETUP.ANS.BAD") != std::string::npos ? EIO : 0;
        });
      alarm(10);  // a read that waits ends the test program here
      if (c.dialog) {
        ASSERT_TRUE(dialog(std::string("push 20034 1\n")));
      } else {
        digitizer::INITMENU(true);
      }
      alarm(0);
    }
    std::string box = c.box;
    if (const std::size_t at = box.find('@'); at != std::string::npos) box.replace(at, 1, fs::canonical(dir_).string());
    EXPECT_EQ(logLines("box "), box.empty() ? std::vector<std::string>{} : std::vector<std::string>{box});
    EXPECT_FALSE(rt::unitOpen(1));
    const bool keptAsItIs = c.stands != Bytes || c.copyFails;
    if (c.stands == Fifo) {
      EXPECT_TRUE(fs::is_fifo(path));
    } else if (c.stands != Bytes) {
      EXPECT_EQ(fs::read_symlink(path), device);
    } else {
      EXPECT_EQ(file(), keptAsItIs ? stored : made);
    }
    if (c.bad) EXPECT_EQ(svctest::readFile(dir_ / c.bad), stored);
    EXPECT_EQ(fs::exists(dir_ / "MNUSETUP.ANS.BAD"), c.badTaken || (c.bad && std::string(c.bad) == "MNUSETUP.ANS.BAD"));
    if (c.badTaken) EXPECT_EQ(svctest::readFile(dir_ / "MNUSETUP.ANS.BAD"), "older");
    for (std::size_t m = 1; m <= 3; ++m) EXPECT_EQ(digitizer::gMenuSetupRec.MenuOn[m], 0) << m;
    // Said once: the next start finds the file it made; once the file reads again, its set is back.
    if (!keptAsItIs) {
      kit::record::takeLog();
      digitizer::INITMENU(true);
      EXPECT_TRUE(logLines("box ").empty());
      EXPECT_EQ(file(), made);
    }
    fs::remove(path);
    svctest::writeFile(path, valid);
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

// The file is written as the other answer files are: a new file beside it, synced, renamed over
// it, the folder synced; what follows record 1 (the sets of other programs) is kept byte for
// byte. A step that fails leaves the old file as it was, and a box says so.
TEST_F(TabletMenus, TheFileIsReplacedOnlyWhenTheNewOneIsWhole) {
  const std::string old = menuRecord("Mine", {1, 0, 0}, {{{100, 900, 200, 800}, {}, {}}});
  const std::string more = std::string(132, 'B') + "tail";
  const fs::path path = dir_ / "MNUSETUP.ANS";
  struct Case {
    const char* name;
    rt::FileCall failing;  // the call that fails (EIO) ...
    bool fails;            // ... when set
    bool written;
  } cases[] = {
      {"whole", rt::FileCall::Sync, false, true},
      {"the sync of the new file fails", rt::FileCall::Sync, true, false},
      {"the rename fails", rt::FileCall::Rename, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    svctest::writeFile(path, old + more);
    editor::gAnswerSet.TabletMenusInUse = 0;  // every switch goes off
    kit::record::takeLog();
    std::vector<std::string> texts;
    {
      vt_test::FileCalls calls;
      calls.fault([&c](const vt_test::FileCallRecord& r) {
        return c.fails && r.call == c.failing && r.text().find(" .MNUSETUP.ANS.") != std::string::npos ? EIO : 0;
      });
      digitizer::INITMENU(true);
      texts = calls.texts();
    }
    std::vector<std::string> others;
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().filename().string().rfind(".MNUSETUP", 0) == 0) others.push_back(e.path().filename().string());
    EXPECT_TRUE(others.empty()) << others.front();  // no temporary is left
    if (c.written) {
      ASSERT_EQ(texts.size(), 3u);
      EXPECT_EQ(texts[0].rfind("Sync .MNUSETUP.ANS.", 0), 0u) << texts[0];
      EXPECT_EQ(texts[1].rfind("Rename .MNUSETUP.ANS.", 0), 0u) << texts[1];
      EXPECT_EQ(texts[1].substr(texts[1].size() - 15), " > MNUSETUP.ANS");
      EXPECT_TRUE(logLines("box ").empty());
      std::string want = old;
      for (std::size_t k = 72; k < 84; ++k) want[k] = 0;  // the three switches
      EXPECT_EQ(file(), want + more);
    } else {
      EXPECT_EQ(file(), old + more);
      const std::vector<std::string> boxes = logLines("box ");
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].rfind("box TILK Warning | WARNING: Could not write the tablet menu file MNUSETUP.ANS (Input/output "
                               "error, in the folder ", 0),
                0u)
          << boxes[0];
      EXPECT_NE(boxes[0].find("It is left as it was."), std::string::npos);
    }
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
