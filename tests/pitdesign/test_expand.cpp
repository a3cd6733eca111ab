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
#include "tests/pitdesign/commandfixture.h"

namespace {

using edittest::Record;

// A clockwise square from (20, 20) to (60, 60).
const drawtest::Points kSquare = {{20, 20}, {20, 60}, {60, 60}, {60, 20}, {20, 20}};

class ExpandCommand : public pittest::PitCommandTest {
 protected:
  void SetUp() override {
    PitCommandTest::SetUp();
    editor::gPitWork = editor::PitWork{};
    pitdesign::gExpandRequest = pitdesign::ExpandRequest{};
    editor::AnswerSet& a = editor::gAnswerSet;
    a.ExpandCount = 2;
    a.ExpandInterval = 10;
    a.ExpandAngle = 45;
    a.DensifyInterval = 5;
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
// record by the time the expansion runs (the redraw reads records between tokens). Going down,
// the second bench would be the square's centre alone: the pit bottom, said in a box.
TEST_F(ExpandCommand, PicksThenExpandsOnFinish) {
  struct Case {
    const char* keyword;
    int dir;
    bool otherLoaded;
    const char* name1;
    const char* name2;  // nullptr: no room for a second bench
    float minX1, minX2;
  } cases[] = {
      {"EXPANDUP", 1, false, "1170.", "1180.", 10, 0},
      {"EXPANDDOWN", 2, false, "1150.", nullptr, 30, 0},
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
    ASSERT_EQ(recs.size(), c.name2 ? 4u : 3u);
    EXPECT_EQ(edittest::trim(recs[2].blockName), c.name1);
    EXPECT_NEAR(minX(recs[2]), c.minX1, 0.01);
    if (c.name2) {
      EXPECT_EQ(edittest::trim(recs[3].blockName), c.name2);
      EXPECT_NEAR(minX(recs[3]), c.minX2, 0.25);  // grown from the rounded corners of the first
      EXPECT_TRUE(boxes().empty());
    } else {
      const auto b = boxes();
      ASSERT_EQ(b.size(), 1u);
      EXPECT_NE(b[0].find("EXPAND stopped at bench 2: no room is left for bench 1140., the last bench built is 1150."),
                std::string::npos)
          << b[0];
    }
    EXPECT_FLOAT_EQ(pitdesign::gExpandRequest.ReqInterval, c.dir == 1 ? 10 : -10);
    EXPECT_EQ(editor::gCommandState.CurCommand, "NONE");
    EXPECT_EQ(editor::gPickList.CurPick, 0);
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

// Road picks with road expansion on: the click that picks the square stores road 1, two more on
// the square roads 2 and 3 (one off it is refused), a fourth only warns, a pick on the last
// vertex takes the last segment, and switching road expansion off drops them with a warning.
TEST_F(ExpandCommand, RoadPicks) {
  editor::AnswerSet& a = editor::gAnswerSet;
  a.RoadExpansion = 1;
  a.RoadGrade = {0, 10, 8, 12};
  a.ColorHiliteRoad = 11;
  const auto& rq = pitdesign::gExpandRequest;
  const auto& w = editor::gPitWork;
  token("EXPANDUP");
  struct Pick {
    float x, y;
    int roads;        // RoadCount afterwards
    const char* box;  // title | text, or nullptr
    float x1, y1, x2, y2;  // the last road stored
  } picks[] = {
      {20.5f, 40, 1, nullptr, 20, 20, 20, 60},
      {40, 59.5f, 2, nullptr, 20, 60, 60, 60},
      {100, 100, 2, "TILK: EXPAND Error | Multiple Road Picks must be on original trace chosen\\nfor Expansion.  Pick new road, or CANCEL.", 20, 60, 60, 60},
      {59.6f, 30, 3, nullptr, 60, 60, 60, 20},
      {40, 20.5f, 3, "TILK: EXPAND Warning | Three Road Segments is the maximum that can be expanded\\nfor a single polyline.", 60, 60, 60, 20},
  };
  for (const Pick& p : picks) {
    SCOPED_TRACE(std::to_string(p.x) + " " + std::to_string(p.y));
    kit::record::takeLog();
    token("XYPOINT", p.x, p.y);
    EXPECT_EQ(w.RoadCount, p.roads);
    const std::vector<std::string> b = boxes();
    if (p.box) {
      ASSERT_EQ(b.size(), 1u);
      EXPECT_EQ(b[0], p.box);
      continue;
    }
    EXPECT_TRUE(b.empty());
    const std::size_t k = std::size_t(p.roads);
    EXPECT_EQ(rq.RoadX1[k], p.x1);
    EXPECT_EQ(rq.RoadY1[k], p.y1);
    EXPECT_EQ(rq.RoadX2[k], p.x2);
    EXPECT_EQ(rq.RoadY2[k], p.y2);
    EXPECT_EQ(rq.RoadWidth[k], 40.0f);
    // Kept for the redraw's overlay in view coordinates (the project is not rotated).
    EXPECT_EQ(w.RoadStartX[k], p.x1);
    EXPECT_EQ(w.RoadEndY[k], p.y2);
    EXPECT_NE(status1().find(" Road " + std::to_string(k) + " " + (k == 1 ? "10.0" : k == 2 ? " 8.0" : "12.0") + "%  Width=  40.0"), std::string::npos)
        << status1();
    bool drawn = false;
    for (const auto& l : kit::record::drawing())
      drawn = drawn || l.rfind("line " + std::to_string(int(p.x1)), 0) == 0;
    EXPECT_TRUE(drawn);
  }

  // The last vertex takes the last segment.
  int k = 1, s = 5;
  pitdesign::ShowRoads(k, s);
  EXPECT_EQ(s, 4);
  EXPECT_EQ(rq.RoadX1[1], 60.0f);
  EXPECT_EQ(rq.RoadY2[1], 20.0f);

  // Road expansion switched off in the middle: the roads are dropped, with the warning.
  a.RoadExpansion = 0;
  kit::record::takeLog();
  token("XYPOINT", 20.5f, 40);
  EXPECT_EQ(w.RoadCount, 0);
  ASSERT_FALSE(boxes().empty());
  EXPECT_EQ(boxes()[0].substr(0, 53), "TILK: EXPAND Warning | WARNING: You have turned off r");
}
