// The conversion options dialog driven through the recording kit: what each field and button
// does to the answer set, the rebuild on a radio choice, the locked fields of later passes, the
// field help, and values that must survive a rebuild or the close.
#include <gtest/gtest.h>

#include <cstring>

#include "dlg_fixture.h"
#include "dxfconvert/optionsdialog.h"
#include "kit/dialog.h"

using namespace dxfconvert;
using namespace dlgtest;

namespace {

class OptionsDialog : public DialogTest {
 protected:
  static void show(int pass = 1, int selectedPlot = 0) { ShowOptionsDialog("Convert File T.PLT to ACAD DXF", pass, selectedPlot); }
};

struct EditCase {
  const char* name;
  const char* script;  // before "push 101 1"
  std::function<void(const ConverterAnswerSet&)> check;
};

class FieldEdits : public OptionsDialog, public ::testing::WithParamInterface<EditCase> {};

TEST_P(FieldEdits, ReachTheSetWhenOkCloses) {
  play(std::string(GetParam().script) + "push 101 1\n");
  show();
  EXPECT_EQ(kit::record::pendingPlayback(), 0);
  EXPECT_EQ(gConverterRun.OkToAll, 0);
  EXPECT_EQ(gConverterRun.OptionsCancelled, 0);
  GetParam().check(gConverterAnswerSet);
  EXPECT_FALSE(kit::dialogLoaded(kOptionsDialog));
}

const EditCase kEdits[] = {
    {"Title", "field 101 1002 My own set\n", [](const ConverterAnswerSet& a) { EXPECT_EQ(a.Title.str(), "My own set"); }},
    {"DxfName", "field 101 1016 NEW.DXF\n", [](const ConverterAnswerSet& a) { EXPECT_EQ(a.DxfFileName.str(), "NEW.DXF"); }},
    {"PlotName", "field 101 1033 OTHER.PLT\n", [](const ConverterAnswerSet& a) { EXPECT_EQ(a.PlotFileName.str(), "OTHER.PLT"); }},
    {"Scale", "field 101 1018 250.5\n", [](const ConverterAnswerSet& a) { EXPECT_FLOAT_EQ(a.PlotScale, 250.5f); }},
    // A scale that is not a number refuses OK until it reads; a comma stands for the point.
    {"ScaleNotANumberIsRefusedUntilItReads", "field 101 1018 abc\npush 101 1\nanswer 1\nfield 101 1018 2,5\n",
     [](const ConverterAnswerSet& a) { EXPECT_FLOAT_EQ(a.PlotScale, 2.5f); }},
    {"PenModeScript", "radio 101 2002\n", [](const ConverterAnswerSet& a) { EXPECT_EQ(a.PenMode, 2); }},
    {"PenModeTable", "radio 101 2001\n", [](const ConverterAnswerSet& a) { EXPECT_EQ(a.PenMode, 1); }},
    {"SingleFile", "radio 101 2011\n", [](const ConverterAnswerSet& a) { EXPECT_EQ(a.SingleDxf, 1); }},
    {"CheckBoxes", "field 101 1032 1\nfield 101 1036 1\nfield 101 1029 1\n",
     [](const ConverterAnswerSet& a) {
       EXPECT_EQ(a.HasXdata, 1);
       EXPECT_EQ(a.Force2D, 1);
       EXPECT_EQ(a.NoPlanRotation, 1);
     }},
    // A name longer than the set's field is cut to it.
    {"LongTitleIsCut", "field 101 1002 " "0123456789012345678901234567890123456789012345678901234567890123456789\n",
     [](const ConverterAnswerSet& a) { EXPECT_EQ(a.Title.str(), "0123456789012345678901234567890123456789012345678901234567890123"); }},
};

INSTANTIATE_TEST_SUITE_P(Fields, FieldEdits, ::testing::ValuesIn(kEdits),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OptionsDialog, OkToAllAndCancelSetTheirFlags) {
  play("push 101 1030\n");
  show();
  EXPECT_EQ(gConverterRun.OkToAll, 1);
  EXPECT_EQ(gConverterRun.OptionsCancelled, 0);
  play("push 101 2\n");
  show();
  EXPECT_EQ(gConverterRun.OptionsCancelled, -1);
}

TEST_F(OptionsDialog, TheCloseBoxAndTheRootCloseRequestDoNotCloseIt) {
  play("push 101 9\nclose\npush 101 1\n");
  show();
  // Each refresh shows the dialog anew.
  EXPECT_EQ(logWith("dialog show 101").size(), 3u);
  EXPECT_EQ(gConverterRun.OptionsCancelled, 0);
}

// A value typed into a field is kept though its field-change event never came: the close
// request rebuilds the dialog, and the rebuilt one shows and returns the typed name.
TEST_F(OptionsDialog, ATypedValueSurvivesARebuildWithoutItsFieldEvent) {
  play("field 101 1033 TYPED.PLT\nclose\npush 101 1\n");
  show();
  EXPECT_EQ(gConverterAnswerSet.PlotFileName.str(), "TYPED.PLT");
}

// The scale is shown in the format chosen for it; closing without touching it keeps the stored
// value to the last bit instead of the rounded text.
TEST_F(OptionsDialog, AnUntouchedScaleKeepsItsStoredValue) {
  gConverterAnswerSet.PlotScale = 123.456789f;
  const float before = gConverterAnswerSet.PlotScale;
  play("push 101 1\n");
  show();
  EXPECT_EQ(std::memcmp(&before, &gConverterAnswerSet.PlotScale, sizeof before), 0);
}

// Choosing "all plots in one file" rebuilds the dialog at the next event, and the rebuilt
// dialog lets the layer root be typed.
TEST_F(OptionsDialog, ARadioChoiceRebuildsTheDialogAndUnlocksTheLayerRoot) {
  play("radio 101 2011\nfield 101 1002 T\nfield 101 1016 X.DXF\nfield 101 1031 ROOTX\npush 101 1\n");
  show();
  EXPECT_EQ(logWith("dialog show 101").size(), 2u);
  EXPECT_EQ(gConverterAnswerSet.SingleDxf, 1);
  EXPECT_EQ(gConverterAnswerSet.LayerRoot.str(), "ROOTX");
  EXPECT_EQ(gConverterAnswerSet.DxfFileName.str(), "X.DXF");
  EXPECT_EQ(gConverterAnswerSet.Title.str(), "T");
}

TEST_F(OptionsDialog, TheLayerRootIsLockedWithOneFilePerPlot) {
  play("field 101 1031 ROOTX\npush 101 1\n");
  show();
  EXPECT_EQ(gConverterAnswerSet.LayerRoot.str(), "LAYER");
}

TEST_F(OptionsDialog, ShowsTheSetAndTheMetricUnit) {
  ConverterAnswerSet& a = gConverterAnswerSet;
  a.Title = "Set A";
  a.PlotScale = 2.5f;
  a.PenMode = 1;
  a.SingleDxf = 1;
  a.LayerRoot = "LYR";
  a.HasXdata = 2;  // neither 0 nor 1: shown unchecked, kept as 0
  a.Force2D = -1;
  a.NoPlanRotation = 1;
  common::gProjectInfo.UNITS = "METERS";
  ASSERT_TRUE(runsOut([] { show(); }));
  EXPECT_EQ(kit::getText(1026), "Meters/Meter");
  EXPECT_EQ(kit::getText(1002), "Set A");
  EXPECT_DOUBLE_EQ(kit::getReal(1018), 2.5);
  EXPECT_EQ(kit::getText(1016), "QVPLOT.DXF");
  EXPECT_EQ(kit::getText(1033), "CELL.PLT");
  EXPECT_EQ(kit::getText(1031), "LYR");
  EXPECT_TRUE(kit::fieldEnabled(1031));
  EXPECT_EQ(kit::getRadio(2010), 2);
  EXPECT_EQ(kit::getRadio(2000), 2);
  EXPECT_FALSE(kit::getCheck(1032));
  EXPECT_FALSE(kit::getCheck(1036));
  EXPECT_TRUE(kit::getCheck(1029));
  EXPECT_TRUE(kit::fieldEnabled(2010));
  EXPECT_EQ(a.HasXdata, 0);
  EXPECT_EQ(a.Force2D, 0);
}

TEST_F(OptionsDialog, FeetUnlessTheProjectIsMetric) {
  common::gProjectInfo.UNITS = "FEET";
  ASSERT_TRUE(runsOut([] { show(); }));
  EXPECT_EQ(kit::getText(1026), "Feet/Inch");
}

TEST_F(OptionsDialog, ASelectedPlotLocksTheMultiplePlotChoice) {
  ASSERT_TRUE(runsOut([] { show(1, 3); }));
  EXPECT_FALSE(kit::fieldEnabled(2010));
  EXPECT_FALSE(kit::fieldEnabled(2011));
  EXPECT_TRUE(kit::fieldEnabled(2000));
}

TEST_F(OptionsDialog, ALaterPassShowsTheNumberedNameAndLocksWhatTheRunFixed) {
  gConverterRun.NumberedDxfName = "QVPLOT_0002.DXF";
  ASSERT_TRUE(runsOut([] { show(2); }));
  EXPECT_EQ(kit::getText(1016), "QVPLOT_0002.DXF");
  for (int f : {1016, 1033, 1029, 2010, 2011, 2000, 2001, 2002, 1018, 1023, 1010})
    EXPECT_FALSE(kit::fieldEnabled(f)) << f;
  for (int f : {1002, 1032, 1036, 1007, 1008, 1030, 1, 2, 1025}) EXPECT_TRUE(kit::fieldEnabled(f)) << f;
}

// What a later pass may not change stays as the run fixed it, and the numbered name shown in
// the DXF field never becomes the set's DXF name.
TEST_F(OptionsDialog, ALaterPassKeepsTheFixedValues) {
  gConverterRun.NumberedDxfName = "QVPLOT_0002.DXF";
  play("field 101 1016 OTHER.DXF\nfield 101 1018 7\nradio 101 2002\npush 101 1023\nfile /tmp/X.DXF\n"
       "field 101 1032 1\npush 101 1\n");
  show(2);
  const ConverterAnswerSet& a = gConverterAnswerSet;
  EXPECT_EQ(a.DxfFileName.str(), "QVPLOT.DXF");
  EXPECT_FLOAT_EQ(a.PlotScale, 100.0f);
  EXPECT_EQ(a.PenMode, 0);
  EXPECT_EQ(a.HasXdata, 1);
}

TEST_F(OptionsDialog, AccessFilesPutsTheChosenFileShortened) {
  const std::string here = std::filesystem::current_path().string();
  play("push 101 1010\nfile " + here + "/PICKED.PLT\npush 101 1023\nfile " + here + "/sub/OUT.DXF\npush 101 1\n");
  show();
  EXPECT_EQ(gConverterAnswerSet.PlotFileName.str(), "PICKED.PLT");
  EXPECT_EQ(gConverterAnswerSet.DxfFileName.str(), here + "/sub/OUT.DXF");
}

TEST_F(OptionsDialog, ACancelledFileChoiceChangesNothing) {
  play("push 101 1010\nfile\npush 101 1023\nfile\npush 101 1\n");
  show();
  EXPECT_EQ(gConverterAnswerSet.PlotFileName.str(), "CELL.PLT");
  EXPECT_EQ(gConverterAnswerSet.DxfFileName.str(), "QVPLOT.DXF");
}

struct HelpCase {
  const char* name;
  const char* focusScript;  // leaves the focus on the field of the help
  const char* firstLine;
};

class FieldHelp : public OptionsDialog, public ::testing::WithParamInterface<HelpCase> {};

TEST_P(FieldHelp, FollowsTheFocusedField) {
  play(std::string(GetParam().focusScript) + "push 101 1025\npush 101 1\n");
  show();
  std::vector<std::string> boxes = logWith("box Braxenhold Help | ");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].rfind(std::string("box Braxenhold Help | ") + GetParam().firstLine, 0), 0u) << boxes[0];
  EXPECT_EQ(boxes[0].substr(boxes[0].size() - 4), " | 1");
}

// The focus moves to the field a script line sets after another one.
const HelpCase kHelps[] = {
    {"Title", "field 101 1016 A.DXF\nfield 101 1002 T\n", "The description of the answer set will be stored along\\n with"},
    {"DxfName", "field 101 1002 T\nfield 101 1016 A.DXF\n", "Enter the name of the file that will contain the AutoCAD DXF\\ncommands.  You may press the \"Access Files\""},
    {"Scale", "field 101 1002 T\nfield 101 1018 5\n", "Enter the scale at which you wish to plot this file."},
    {"Rotation", "field 101 1002 T\nfield 101 1029 1\n", "Check this box when plotting cumulative frequency curves,\\nvariograms, etc."},
    {"Xdata", "field 101 1002 T\nfield 101 1032 1\n", "Check this box if your plot contains XDATA information."},
    {"PlotFieldHasNone", "field 101 1002 T\nfield 101 1033 A.PLT\n", "Unknown Help Request"},
    {"NoFocus", "", "Unknown Help Request"},
};

INSTANTIATE_TEST_SUITE_P(Focus, FieldHelp, ::testing::ValuesIn(kHelps),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OptionsHelp, ButtonTexts) {
  EXPECT_EQ(OptionsHelpText(1), "Press this button to create the DXF output file(s)");
  EXPECT_EQ(OptionsHelpText(2), "Press this button to quit the program");
  EXPECT_EQ(OptionsHelpText(1007), "Press this button to change the names of the AutoCAD layers that\rbe written.");
  EXPECT_EQ(OptionsHelpText(1008), "Press this button to change the values of the AutoCAD pens that\rwill be used for each layer.");
  EXPECT_EQ(OptionsHelpText(1025),
            "To get help on an item, highlight that item by clicking it with\rthe mouse, and then press this button.");
  EXPECT_EQ(OptionsHelpText(1036), "Unknown Help Request");
}

}  // namespace
