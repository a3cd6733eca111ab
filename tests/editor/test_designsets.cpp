// The design sets found in the current folder, the choices moved to sets that exist, and the dump
// pair dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/answerset.h"
#include "editor/commands.h"
#include "editor/designsets.h"
#include "editor/menuseams.h"
#include "kit/dialog.h"
#include "kit/record.h"
#include "kit/window.h"
#include "tests/editor/tilkkit.h"
#include "tests/testfiles.h"

using editor::gAnswerSet;
using editor::gDesignSets;

namespace {

// Builds the files the design-set scan looks for. dumpPcf puts the title on the first line of a
// dump pair's PCF and the slope on its fifth.
class DesignSetsTest : public editortest::PitDialogTest {
 protected:
  static void write(const std::string& name, const std::string& text = "x\n") { vt_test::writeFile(name, text); }
  static std::string dumpPcf(const std::string& title, const std::string& slope) {
    return title + "\n  line 2\n  line 3\n  line 4\n" + slope + "\n";
  }
};

// A template needs both its EXPSLPnn DAT and PCF, and a dump pair both its JQTOPOn files. A
// missing choice moves to the lowest set present. Templates with none present fall back to 6, the
// dump design surface, which always stays. A reserve setup needs only its JQGRDRPn.DAT, and falls
// back to 1 when none exists.
TEST_F(DesignSetsTest, ScanFindsTheSetsAndMovesTheChoices) {
  struct Case {
    const char* name;
    std::vector<std::string> files;
    int slopeTemplate, dumpPair, reserve;     // answer set before
    int wantTemplate, wantDump, wantReserve;  // after
  } cases[] = {
      {"templates 2 and 4: template 1 moves to 2", {"EXPSLP02.DAT", "EXPSLP02.PCF", "EXPSLP04.DAT", "EXPSLP04.PCF"}, 1, 1, 1, 2, 1, 1},
      {"a template present stays", {"EXPSLP04.DAT", "EXPSLP04.PCF"}, 4, 1, 1, 4, 1, 1},
      {"no template: the dump design surface", {}, 3, 1, 1, 6, 1, 1},
      {"the dump design surface stays", {"EXPSLP02.DAT", "EXPSLP02.PCF"}, 6, 1, 1, 6, 1, 1},
      {"a template needs both files", {"EXPSLP01.PCF", "EXPSLP03.DAT", "EXPSLP03.PCF"}, 1, 1, 1, 3, 1, 1},
      {"names are found case-blind", {"expslp05.dat", "Expslp05.Pcf", "jqtopo2.dat", "jqtopo2.pcf"}, 1, 1, 1, 5, 2, 1},
      {"dump pair beyond the table moves to the lowest", {"JQTOPO3.DAT", "JQTOPO3.PCF", "JQTOPO4.DAT", "JQTOPO4.PCF"}, 6, 9, 1, 6, 3, 1},
      {"a dump pair without its grid is not there", {"JQTOPO2.PCF", "JQTOPO5.DAT", "JQTOPO5.PCF"}, 6, 2, 1, 6, 5, 1},
      {"reserve setups", {"JQGRDRP4.DAT"}, 6, 1, 0, 6, 1, 4},
      {"no reserve setup: 1", {}, 6, 1, 3, 6, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a folder of its own and SetUp is run again, so the scan sees only this case's
    // files and fresh answers.
    vt_test::CaseFolder folder(std::string("scan_") + c.name);
    SetUp();
    for (const std::string& f : c.files) write(f, "Title of " + f + "\n");
    gAnswerSet.SlopeTemplate = c.slopeTemplate;
    gAnswerSet.CurrentDumpPair = c.dumpPair;
    gAnswerSet.CurrentReserveSetup = c.reserve;
    editor::ScanDesignSets();
    EXPECT_EQ(gAnswerSet.SlopeTemplate, c.wantTemplate);
    EXPECT_EQ(gAnswerSet.CurrentDumpPair, c.wantDump);
    EXPECT_EQ(gAnswerSet.CurrentReserveSetup, c.wantReserve);
  }
}

TEST_F(DesignSetsTest, TitlesSlopesAndTheMissingDumpPair) {
  vt_test::CaseFolder folder("titles");
  write("EXPSLP01.DAT");
  write("EXPSLP01.PCF", "Uniform 45 degrees\nrest\n");
  write("JQTOPO1.DAT");
  write("JQTOPO1.PCF", dumpPcf("North dump", "        37.5"));
  write("JQTOPO2.DAT");
  // Without a decimal point the slope text 375 is read as 37.5.
  write("JQTOPO2.PCF", dumpPcf("South dump", "         375"));  // no point: one decimal
  write("JQTOPO3.DAT");
  write("JQTOPO3.PCF", "One-line pair\n");
  write("JQGRDRP2.DAT", "Reserve two\n");
  write("JQTOPO4.DAT");
  // A PCF with no title line leaves its pair unavailable even though the DAT is present.
  write("JQTOPO4.PCF", "");  // no title line: not available
  editor::ScanDesignSets();
  const editor::DesignSets& s = gDesignSets;
  EXPECT_EQ(s.TemplateName[1], "Uniform 45 degrees");
  EXPECT_TRUE(s.TemplateAvail[1]);
  EXPECT_EQ(s.DumpPairName[1], "North dump");
  EXPECT_FLOAT_EQ(s.DumpSlope[1], 37.5f);
  EXPECT_FLOAT_EQ(s.DumpSlope[2], 37.5f);
  EXPECT_TRUE(s.DumpAvail[3]);
  EXPECT_EQ(s.DumpPairName[3], "One-line pair");
  EXPECT_FLOAT_EQ(s.DumpSlope[3], 0);
  EXPECT_FALSE(s.DumpAvail[4]);
  EXPECT_TRUE(s.ReserveAvail[2]);
  EXPECT_EQ(s.ReserveSetupName[2], "Reserve two");
  // Reserve 1 has no file here; only JQGRDRP2.DAT exists.
  EXPECT_FALSE(s.ReserveAvail[1]);

  // No pair at all: the dump design works against pair 1, which says so.
  vt_test::CaseFolder empty("titles_none");
  // SetUp again gives fresh answers in the empty folder, so the earlier scan's choices do not
  // carry over.
  SetUp();
  gAnswerSet.CurrentDumpPair = 4;
  editor::ScanDesignSets();
  EXPECT_EQ(gAnswerSet.CurrentDumpPair, 1);
  EXPECT_EQ(gDesignSets.DumpPairName[1], "(No Dump Files are Available)");

  // Outside pit design nothing is looked at.
  SetUp();
  // With pit mode off, ScanDesignSets returns before looking at any file, so the template choice
  // is left as it was.
  editor::gCommandState.PitMode = false;
  gAnswerSet.SlopeTemplate = 3;
  editor::ScanDesignSets();
  EXPECT_EQ(gAnswerSet.SlopeTemplate, 3);
}

TEST_F(DesignSetsTest, DumpPairDialogShowsThePairsAndKeepsTheChoice) {
  vt_test::CaseFolder folder("dialog");
  write("JQTOPO1.DAT");
  write("JQTOPO1.PCF", dumpPcf("North dump", "        37.5"));
  // Pair 2 has a PCF but no DAT, so the dialog must show it as unavailable.
  write("JQTOPO2.PCF", dumpPcf("No grid", "        30.0"));
  write("JQTOPO3.DAT");
  write("JQTOPO3.PCF", "One-line pair\n");
  editor::ScanDesignSets();

  // What the dialog shows (the script ends while it waits).
  kit::record::playback("");
  // An empty script ends playback while the dialog waits, leaving its fields loaded for the checks
  // below.
  EXPECT_THROW(editor::SelectDumpPair(), kit::record::PlaybackEnded);
  EXPECT_EQ(kit::getText(8017), "North dump");
  EXPECT_TRUE(kit::fieldEnabled(8017));
  EXPECT_EQ(kit::getText(8018), "(Not Available)");
  EXPECT_FALSE(kit::fieldEnabled(8018));
  EXPECT_EQ(kit::getText(8019), "One-line pair");
  EXPECT_TRUE(kit::fieldEnabled(8019));
  // Field 8003 holds the slope of pair 1, the chosen pair.
  EXPECT_DOUBLE_EQ(kit::getReal(8003), 37.5);
  EXPECT_EQ(kit::getText(8005), "");  // slope 0: left empty
  EXPECT_EQ(kit::getRadio(8017), 1);

  struct Case {
    const char* name;
    const char* script;
    int want;
  } cases[] = {
      {"OK", "radio 20031 8019\npush 20031 1\n", 3},
      {"Cancel", "radio 20031 8019\npush 20031 2\n", 1},
      {"main window closed", "radio 20031 8019\nclose\n", 3},
      {"help, then OK", "push 20031 8012\nradio 20031 8019\npush 20031 1\n", 3},
  };
  // Cancel restores the pair the dialog opened with. OK, and a close of the main window, both keep
  // the radio choice.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit::record::reset();
    gAnswerSet.CurrentDumpPair = 1;
    kit::record::playback(c.script);
    editor::SelectDumpPair();
    EXPECT_EQ(gAnswerSet.CurrentDumpPair, c.want);
    // Each way out unloads the dialog and uses up the whole script.
    EXPECT_FALSE(kit::dialogLoaded(20031));
    EXPECT_EQ(kit::record::pendingPlayback(), 0);
  }
  bool help = false;
  // The help button earlier in the cases writes a log line that names the help.
  for (const std::string& l : kit::record::log()) help = help || l.find("Velkrin Help") != std::string::npos;
  EXPECT_TRUE(help);
}

}  // namespace
