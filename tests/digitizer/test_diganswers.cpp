// The editor of the tablet settings on the recording kit: a new file from the defaults, a set
// left unchanged by Quit, and Test and Exit with its refusal, its note and the tablet test.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "digitizer/blocks.h"
#include "common/svc_fixture.h"
#include "records.h"
#include "digitizer/diganswers.h"
#include "digitizer/driver.h"
#include "editor/seams.h"
#include "kit/dialog.h"
#include "runtime/units.h"

namespace {

namespace fs = std::filesystem;

// Seeded and expected files are built with the same hand-written byte layout, so each check
// compares whole records.
const auto rec = dgtest::commRecord;

class DigAnswers : public svctest::SvcTest {
 protected:
  void SetUp() override {
    SvcTest::SetUp();
    setenv("PROGRAMDATA", dir_.c_str(), 1);
    fs::create_directories(dir_ / "VANTEROS" / "Velkrin10");
    kit::addResources(svctest::readFile(svctest::sourceDir() + "/resources/tilk/digitizer.txt"), "digitizer.txt");
    kit::record::setRootHidden(true);
    unsetenv("VT_TABLET_DEVICE");
    digitizer::gTabletDriver = {};
    digitizer::gTabletHooks = {};
    int status = -1;
    digitizer::TabletDriverOpen(status);
    // Cleared so that the ButtonLabel checked after a save can come only from this run.
    digitizer::gDigitizerComm = {};
  }
  void TearDown() override {
    rt::closeAllUnits();
    digitizer::TabletDriverClose();
    SvcTest::TearDown();
  }
  fs::path file() const { return dir_ / "VANTEROS" / "Velkrin10" / "SETCOMM.ANS"; }
  // True when DigAnswers returned; false when the script ran out with a dialog still up, whose
  // fields can then still be read.
  bool run(const std::string& script) {
    kit::record::playback(script);
    try {
      digitizer::DigAnswers();
    } catch (const kit::record::PlaybackEnded&) {
      return false;
    }
    return true;
  }
};

TEST_F(DigAnswers, ANewFileStartsFromTheDefaults) {
  // No file exists, so the editor opens on the defaults and waits.
  EXPECT_FALSE(run(""));
  EXPECT_EQ(kit::dialogInfo(kit::InfoCurrentDialog), 10498);
  EXPECT_EQ(kit::getText(1002), "Default Answers for Calcomp Drawing Board COM2");
  EXPECT_TRUE(kit::getCheck(1006));
  EXPECT_EQ(kit::getCell(1003, 1, 16), "16");
  EXPECT_EQ(kit::getCell(1003, 2, 11), "A");
  // Units are closed and the file removed so that the second run also finds no file.
  rt::closeAllUnits();
  fs::remove(file());

  kit::record::reset();
  kit::record::setRootHidden(true);
  // Row 16's label typed as "XY" is saved as "X" and row 2's emptied label as a space, giving "0
  // 23456789ABCDEX"; push 1 saves and leaves.
  ASSERT_TRUE(run("field 10498 1002 Puck of the big table\ncell 10498 1003 16 2 XY\ncell 10498 1003 2 2 \npush 10498 1\n"));
  EXPECT_EQ(svctest::readFile(file()), rec(1, "Puck of the big table", 1, "0 23456789ABCDEX"));
  EXPECT_EQ(digitizer::gDigitizerComm.ButtonLabel[16].str(), "X");
  EXPECT_FALSE(rt::unitOpen(1));
}

TEST_F(DigAnswers, QuitLeavesTheFileAsItWas) {
  const std::string bytes = rec(2, "First", 1, "AAAAAAAAAAAAAAAA") + rec(2, "Second", 0, "ZYXWVUTSRQPONMLK");
  svctest::writeFile(file(), bytes);
  // The first push dismisses dialog 20001; the later edits are dropped by Quit (push 2), so both
  // records, the second included, stay byte for byte.
  ASSERT_TRUE(run("push 20001 1\nfield 10498 1002 Changed\nfield 10498 1006 1\npush 10498 2\n"));
  EXPECT_EQ(svctest::readFile(file()), bytes);
  EXPECT_TRUE(logged("dialog show 20001"));
  EXPECT_TRUE(logged("box Braxenhold Information | NOTE: You must save your answers, exit Braxenhold and then "
                     "Restart in order to use the digitizer | 1"));
}

TEST_F(DigAnswers, TestAndExitNeedsTheTabletSwitchedOnThenSavesAndShowsPoints) {
  svctest::writeFile(file(), rec(1, "Off", 0, "0123456789ABCDEF"));
  // The first Test push is refused while WINTAB is off; once 1006 is switched on, the second push
  // saves and opens the test dialog, which the tablet lines then feed.
  EXPECT_FALSE(run("push 20001 1\npush 10498 1128\nfield 10498 1006 1\npush 10498 1128\ntablet 100 200 4\n"
                   "tablet 300 400 0\n"));
  EXPECT_TRUE(logged("box Braxenhold Error | ERROR: WINTAB not Enabled | 1"));
  EXPECT_EQ(logLines("box Braxenhold Information | NOTE:").size(), 1u);
  // Saved before the test runs.
  EXPECT_EQ(svctest::readFile(file()), rec(1, "Off", 1, "0123456789ABCDEF"));
  EXPECT_EQ(kit::dialogInfo(kit::InfoCurrentDialog), 10499);
  EXPECT_EQ(kit::getText(1225), "Off");
  EXPECT_EQ(kit::getText(1216), "F");
  EXPECT_EQ(kit::getRadio(1201), 2) << "button 2, kept through the point without a button";
  // The last point is shown even though it has no button.
  EXPECT_EQ(kit::getInt(1220), 300);
  EXPECT_EQ(kit::getInt(1221), 400);
}

}  // namespace
