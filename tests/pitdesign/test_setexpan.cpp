// The expansion parameters dialog on the recording kit: typed values live on leaving a field,
// radios and check boxes at OK or the close box, Cancel restores, the help of the focused field.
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
#include "pitdesign/setexpan.h"
#include "tests/editor/tilkkit.h"

using editor::gAnswerSet;

namespace {

class SetExpan : public editortest::PitDialogTest {
 protected:
  void SetUp() override {
    PitDialogTest::SetUp();
    editor::gDesignSets.TemplateAvail[1] = editor::gDesignSets.TemplateAvail[2] = true;
    editor::gDesignSets.TemplateName[1] = "Uniform 45";
    editor::gDesignSets.TemplateName[2] = "Two zones";
    editor::AnswerSet& a = gAnswerSet;
    a.ExpandCount = 1;
    a.ExpandInterval = 10;
    a.ExpandAngle = 50;
    a.OffsetDistance = 5;
    a.DensifyInterval = 20;
    a.RoadGrade = {0, 8, 9, 10};
    a.SlopeTemplate = 1;
    a.RampOption = 0;
  }
  static std::string lastBox() {
    std::string box;
    for (const auto& l : kit::record::log())
      if (l.rfind("box ", 0) == 0) box = l;
    return box;
  }
};

// The dialog is filled, typed into and ended three ways; what the answer set holds afterwards.
TEST_F(SetExpan, TypedValuesChoicesAndTheThreeEnds) {
  const std::string typed =
      "field 20029 8011 3\nfield 20029 8024 15\nfield 20029 8025 45\nfield 20029 8030 0.5\n"
      "field 20029 8014 6.5\nradio 20029 8018\nradio 20029 1038\nfield 20029 8023 1\nfield 20029 8031 1\n";
  struct Case {
    const char* name;
    const char* end;
    bool kept;
  } cases[] = {
      {"OK", "push 20029 1\n", true},
      {"close box acts as OK", "push 20029 9\n", true},
      {"Cancel", "push 20029 2\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    editor::AnswerSet& a = gAnswerSet;
    kit::record::playback(typed + c.end);
    pitdesign::SETEXPAN();
    EXPECT_FALSE(kit::dialogLoaded(20029));
    if (c.kept) {
      EXPECT_EQ(a.ExpandCount, 3);
      EXPECT_FLOAT_EQ(a.ExpandInterval, 15);
      EXPECT_FLOAT_EQ(a.ExpandAngle, 45);
      EXPECT_FLOAT_EQ(a.DensifyInterval, 1.0f);  // raised to the smallest step
      EXPECT_FLOAT_EQ(a.RoadGrade[2], 6.5f);
      EXPECT_EQ(a.SlopeTemplate, 2);
      EXPECT_EQ(a.RampOption, 2);
      EXPECT_EQ(a.UseTemplate, 1);
      EXPECT_EQ(a.Densify, 1);
      EXPECT_TRUE(kit::menuItemChecked(40008));  // the menu state follows
      EXPECT_TRUE(kit::menuItemChecked(40123));
    } else {
      EXPECT_EQ(a.ExpandCount, 1);
      EXPECT_FLOAT_EQ(a.ExpandInterval, 10);
      EXPECT_FLOAT_EQ(a.ExpandAngle, 50);
      EXPECT_FLOAT_EQ(a.DensifyInterval, 20);
      EXPECT_FLOAT_EQ(a.RoadGrade[2], 9);
      EXPECT_EQ(a.SlopeTemplate, 1);
      EXPECT_EQ(a.RampOption, 0);
      EXPECT_EQ(a.UseTemplate, 0);
      EXPECT_EQ(a.Densify, 0);
    }
  }
}

// Stored choices outside their ranges open the dialog on the nearest one; OK stores it.
TEST_F(SetExpan, OutOfRangeChoicesAreLimited) {
  struct Case {
    int stored, slope;
    int ramp, rampStored;
  } cases[] = {{0, 1, -3, 0}, {9, 6, 7, 2}, {2, 2, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    gAnswerSet.SlopeTemplate = c.stored;
    gAnswerSet.RampOption = c.ramp;
    kit::record::playback("push 20029 1\n");
    pitdesign::SETEXPAN();
    EXPECT_EQ(gAnswerSet.SlopeTemplate, c.slope);
    EXPECT_EQ(gAnswerSet.RampOption, c.rampStored);
  }
}

// Numbers that a float cannot hold, and fields left empty: what the user sees, and what the
// answer set keeps. A refused OK is followed by the close box, which ends the dialog as OK does.
TEST_F(SetExpan, NumbersBeyondAFloatAreRefusedAndSwitchedOffFieldsMayStayEmpty) {
  struct Case {
    const char* typed;
    const char* box;  // the refusal; nullptr: OK ends the dialog
    float interval, offset, grade1;
  } cases[] = {
      {"field 20029 8024 1e39\n",
       "Enter Expansion Interval: 1e39 is outside the range -3.4028235e+38 to 3.4028235e+38.", 10, 5, 8},
      {"field 20029 8024 2,5e1\n", nullptr, 25, 5, 8},
      // The offset and the road grades are not read with their switches off...
      {"field 20029 8026\nfield 20029 8013\n", nullptr, 10, 5, 8},
      // ...and the offset is with its switch on.
      {"field 20029 8027 1\nfield 20029 8026\n", "Enter Offset Distance: a number is needed.", 10, 5, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    SetUp();
    kit::record::playback(std::string(c.typed) + "push 20029 1\n" + (c.box ? "push 20029 9\n" : ""));
    pitdesign::SETEXPAN();
    EXPECT_EQ(kit::record::pendingPlayback(), 0);
    EXPECT_EQ(lastBox(), c.box ? std::string("box Invalid Number | ") + c.box + " | 1" : "");
    const editor::AnswerSet& a = gAnswerSet;
    EXPECT_EQ(a.ExpandInterval, c.interval);
    EXPECT_EQ(a.OffsetDistance, c.offset);
    EXPECT_EQ(a.RoadGrade[1], c.grade1);
  }
}

// Help shows the text of the control that has the focus (the log shows its line breaks as \n).
TEST_F(SetExpan, HelpOfTheFocusedField) {
  struct Case {
    const char* focus;
    const char* starts;
  } cases[] = {
      {"radio 20029 1037\n", "Select the option for generating ramp lines. The first choice\\n"},
      {"field 20029 8031 1\n", "If you wish to densify your polyline before performing an expansion,\\n"},
      {"radio 20029 8022\n", "Select the template you wish to use to control expansion.  You\\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.starts);
    kit::record::playback(std::string(c.focus) + "push 20029 8012\npush 20029 2\n");
    pitdesign::SETEXPAN();
    const std::string box = lastBox();
    EXPECT_NE(box.find(c.starts), std::string::npos) << box;
  }
  EXPECT_EQ(pitdesign::ExpandHelpText(8028), "Unknown Help Request - S/R SETEXPAN");
}

// The install call puts the dialog behind the editor's seam.
TEST_F(SetExpan, InstalledBehindTheSeam) {
  editor::gPitHooks = editor::PitHooks{};
  pitdesign::InstallPitDesign();
  kit::record::playback("field 20029 8011 4\npush 20029 1\n");
  editor::SETEXPAN();
  EXPECT_EQ(gAnswerSet.ExpandCount, 4);
}

}  // namespace
