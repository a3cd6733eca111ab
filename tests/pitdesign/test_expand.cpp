// The expansion command on a small map: picking a contour, the run on FINISH, the refusals, and
// the status line of the settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "editing/edit_fixture.h"
#include "editor/designsets.h"
#include "editor/seams.h"
#include "pitdesign/expand.h"
#include "pitdesign/expandrequest.h"
#include "pitdesign/install.h"

namespace {

using edittest::Record;

// A clockwise square from (20, 20) to (60, 60).
const drawtest::Points kSquare = {{20, 20}, {20, 60}, {60, 60}, {60, 20}, {20, 20}};

class ExpandCommand : public edittest::EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    editor::gPitHooks = editor::PitHooks{};
    editor::gPitWork = editor::PitWork{};
    editor::gDesignSets = editor::DesignSets{};
    pitdesign::gExpandRequest = pitdesign::ExpandRequest{};
    pitdesign::InstallPitDesign();
    editor::gCommandState.PitMode = true;
    editor::AnswerSet& a = editor::gAnswerSet;
    a.ExpandCount = 2;
    a.ExpandInterval = 10;
    a.ExpandAngle = 45;
    a.DensifyInterval = 5;
    kit::beep("ON");
    square_ = addTrace("1160", kSquare);
    other_ = addTrace("TOPOLINE", {{80, 80}, {90, 90}});
  }
  static float minX(const Record& r) {
    float m = 1e30f;
    for (const auto& p : r.pts) m = std::min(m, float(p.first));
    return m;
  }
  int square_ = 0, other_ = 0;
};

// Up and down by the fixed angle (run 10 per bench), also when the trace buffer holds another
// record by the time the expansion runs (the redraw reads records between tokens).
TEST_F(ExpandCommand, PicksThenExpandsOnFinish) {
  struct Case {
    const char* keyword;
    int dir;
    bool otherLoaded;
    const char* name1;
    const char* name2;
    float minX1, minX2;
  } cases[] = {
      {"EXPANDUP", 1, false, "1170.", "1180.", 10, 0},
      {"EXPANDDOWN", 2, false, "1150.", "1140.", 30, 40},
      {"EXPANDUP", 1, true, "1170.", "1180.", 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keyword) + (c.otherLoaded ? " other record loaded" : ""));
    SetUp();
    editor::gPitWork.ExpandDir = c.dir;
    token(c.keyword);
    EXPECT_EQ(editor::gCommandState.NextToken, "NEWPICK");
    token("XYPOINT", 20.5f, 40);
    ASSERT_EQ(editor::gPickList.PickRec[std::size_t(editor::gPickList.CurPick)], square_);
    if (c.otherLoaded) {
      common::gTraceBuffer.SlotRec[2] = other_;
      float x0, x1, y0, y1;
      ASSERT_EQ(common::ReadTraceHead(x0, x1, y0, y1), 0);
      rt::Text<16> block;
      common::ReadTracePoints(block);
    }
    token("FINISH");
    const std::vector<Record> recs = edittest::readPair();
    ASSERT_EQ(recs.size(), 4u);
    EXPECT_EQ(edittest::trim(recs[2].blockName), c.name1);
    EXPECT_EQ(edittest::trim(recs[3].blockName), c.name2);
    EXPECT_NEAR(minX(recs[2]), c.minX1, 0.01);
    EXPECT_NEAR(minX(recs[3]), c.minX2, 0.25);  // grown from the rounded corners of the first
    EXPECT_FLOAT_EQ(pitdesign::gExpandRequest.ReqInterval, c.dir == 1 ? 10 : -10);
    EXPECT_EQ(editor::gCommandState.CurCommand, "NONE");
    EXPECT_EQ(editor::gPickList.CurPick, 0);
    EXPECT_TRUE(boxes().empty());
  }
}

// Nothing is written by FINISH without a pick, by CANCEL, by the dump surface as the slope
// source, and an illegal token is refused with the command kept.
TEST_F(ExpandCommand, RefusalsWriteNothing) {
  struct Case {
    const char* name;
    bool pick;
    const char* before;  // a token after the pick, or nullptr
    int slopeTemplate;   // with UseTemplate on, 0: off
    const char* box;     // title | text of the box, or nullptr
    const char* command; // the command afterwards
  } cases[] = {
      {"finish without pick", false, nullptr, 0, nullptr, "NONE"},
      {"cancel", true, "CANCEL", 0, nullptr, "NONE"},
      {"dump surface without its files", true, nullptr, 6, "TILK: EXPAND Error |  Could not open slope file.  Expansion Aborted", "NONE"},
      {"illegal token", true, "HELLO", 0, "TILK: EXPAND Error | Illegal Command in EXPAND.  Please select CANCEL or FINISH", "EXPANDUP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    editor::gAnswerSet.UseTemplate = c.slopeTemplate ? 1 : 0;
    editor::gAnswerSet.SlopeTemplate = c.slopeTemplate;
    token("EXPANDUP");
    if (c.pick) token("XYPOINT", 40, 59.5f);
    if (c.before) token(c.before);
    if (std::string(c.name) == "cancel") {
      EXPECT_EQ(status1(), "EXPAND: Last EXPANSION Cancelled.  Choose another or FINISH");
      EXPECT_EQ(editor::gCommandState.CurCommand, "EXPANDUP");
    }
    if (std::string(c.name) != "illegal token") token("FINISH");
    EXPECT_EQ(edittest::readPair().size(), 2u);
    const std::vector<std::string> b = boxes();
    if (c.box) {
      // The dump surface's own box comes before the engine's.
      ASSERT_EQ(b.size(), c.slopeTemplate == 6 ? 2u : 1u);
      EXPECT_EQ(b.back(), c.box);
    } else {
      EXPECT_TRUE(b.empty());
    }
    EXPECT_EQ(editor::gCommandState.CurCommand, c.command);
  }
}

// The status line of the settings.
TEST_F(ExpandCommand, StatusLine) {
  editor::gDesignSets.TemplateName[2] = "Two zones of slope";
  editor::gDesignSets.DumpPairName[3] = "North dump";
  struct Case {
    int dir, doOffset, useTemplate, slopeTemplate, roads, ramp, densify, count;
    const char* text;
  } cases[] = {
      {1, 0, 0, 1, 0, 0, 0, 3, "EXPAND-UP: Slope= 45.0  [Number expansions=3]   (No Road)"},
      {2, 1, 1, 2, 1, 1, 1, 3, "OFFSET Horizontally \"Down\"   7.5"},
      {2, 0, 1, 2, 0, 0, 1, 12, "EXPAND-DOWN: Slope= Two zones of slope  [Number expansions=12]   (No Road)  [Densify Target =    5.0]"},
      {1, 0, 1, 6, 1, 2, 0, 3, "EXPAND-UP: Slope= North dump  [Number expansions=3]   Road 1  8.0%  Width=   0.0[Add *ONLY* Ramp Lines]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    editor::AnswerSet& a = editor::gAnswerSet;
    editor::gPitWork.ExpandDir = c.dir;
    a.DoOffset = c.doOffset;
    a.OffsetDistance = 7.5f;
    a.UseTemplate = c.useTemplate;
    a.SlopeTemplate = c.slopeTemplate;
    a.CurrentDumpPair = 3;
    a.RoadExpansion = c.roads;
    a.RoadGrade[1] = 8;
    a.RampOption = c.ramp;
    a.Densify = c.densify;
    a.ExpandCount = c.count;
    EXPECT_EQ(pitdesign::ExpandStatusText(), c.text);
  }
  // Shown only while the command runs.
  kit::record::takeLog();
  editor::ExpandStatus();
  EXPECT_EQ(status1(), "");
  editor::gCommandState.CurCommand = "EXPANDDOWN";
  editor::ExpandStatus();
  EXPECT_EQ(status1(), pitdesign::ExpandStatusText());
}

}  // namespace
