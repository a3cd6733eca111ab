// The reserve setup dialog: the setups found at the session start shown by their titles, missing
// ones "(Not Available)" and disabled, and the choice taken, kept or restored.
#include <gtest/gtest.h>

#include <string>

#include "editor/answerset.h"
#include "editor/commands.h"
#include "editor/designsets.h"
#include "editor/seams.h"
#include "kit/dialog.h"
#include "kit/record.h"
#include "kit/window.h"
#include "pitdesign/install.h"
#include "tests/editor/tilkkit.h"
#include "tests/testfiles.h"

namespace {

using editor::gAnswerSet;

// Clears the pit hooks and then installs the pit design, so editor::ReserveSetup reaches this
// dialog.
class ReserveSetupDialog : public editortest::PitDialogTest {
 protected:
  void SetUp() override {
    PitDialogTest::SetUp();
    editor::gPitHooks = editor::PitHooks{};
    pitdesign::InstallPitDesign();
  }
};

TEST_F(ReserveSetupDialog, ShowsTheSetupsAndTakesTheChoice) {
  vt_test::CaseFolder folder("reserve_dialog");
  // Setups 1, 3 and 5 exist, one of them under a lower-case name; their first line becomes the
  // title. The scan runs after the files are written, since the dialog shows what it found.
  vt_test::writeFile("JQGRDRP1.DAT", "Open pit at 0.5\n    2    2\n");
  vt_test::writeFile("jqgrdrp3.dat", "Deep pit\n");
  vt_test::writeFile("JQGRDRP5.DAT", "Last pit\n");
  editor::ScanDesignSets();

  // What the menu item shows (the script ends while the dialog waits).
  kit::record::playback("");
  // An empty script ends playback while the dialog waits, so its controls can be read afterwards.
  EXPECT_THROW(editor::ReserveSetup(), kit::record::PlaybackEnded);
  const char* want[] = {"", "Open pit at 0.5", "(Not Available)", "Deep pit", "(Not Available)", "Last pit"};
  for (int k = 1; k <= 5; ++k) {
    SCOPED_TRACE(k);
    // Radios 8017 to 8021 stand for setups 1 to 5; only the existing, odd-numbered ones are
    // enabled.
    EXPECT_EQ(kit::getText(8016 + k), want[k]);
    EXPECT_EQ(kit::fieldEnabled(8016 + k), k % 2 == 1);
  }
  EXPECT_EQ(kit::getRadio(8017), 1);

  // Push 1 is OK, push 2 is Cancel and 8012 is Help. A stored setup of 9 opens on 5, and OK or
  // closing the main window stores the radio then chosen.
  struct Case {
    const char* name;
    int before;
    const char* script;
    int want;
  } cases[] = {
      {"OK", 1, "radio 20032 8019\npush 20032 1\n", 3},
      {"Cancel keeps the setup", 5, "radio 20032 8019\npush 20032 2\n", 5},
      {"Cancel keeps even a setup out of range", 9, "radio 20032 8019\npush 20032 2\n", 9},
      {"out of range shown as 5", 9, "push 20032 1\n", 5},
      {"main window closed", 1, "radio 20032 8021\nclose\n", 5},
      {"help, then OK", 3, "push 20032 8012\nradio 20032 8017\npush 20032 1\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit::record::reset();
    gAnswerSet.CurrentReserveSetup = c.before;
    kit::record::playback(c.script);
    editor::ReserveSetup();
    EXPECT_EQ(gAnswerSet.CurrentReserveSetup, c.want);
    // Each case must unload the dialog and use its whole script.
    EXPECT_FALSE(kit::dialogLoaded(20032));
    EXPECT_EQ(kit::record::pendingPlayback(), 0);
  }
  bool help = false;
  for (const std::string& l : kit::record::log())
    help = help || l == "box Velkrin Help | Select the reserve setup you wish to use for reserve calculation.  You\\n"
                        "can choose from one of five setups. | 1";
  EXPECT_TRUE(help);
}

}  // namespace
