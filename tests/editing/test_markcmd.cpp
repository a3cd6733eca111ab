// Marking collected traces as crest, mid-bench, ramp or DXF lines, unmarking them, and the
// start of each of the six pass commands.
#include "editing/markcmd.h"

#include <gtest/gtest.h>

#include "common/projectctl.h"
#include "pass_fixture.h"

namespace {

using passtest::kGone;
using passtest::pad;
using passtest::PassTest;

// Fixes the bench base at 1200 and the bench height at 10, so names like 1240 sit on a bench, 1245
// sits halfway between two benches, and 1250 is the bench above 1240.
class MarkTest : public PassTest {
 protected:
  void SetUp() override {
    PassTest::SetUp();
    common::gProjectParams.ProjZ0 = 1200;
    common::gProjectParams.ProjDZ = 10;
  }
  // A fresh map holding one trace, marked by clicking it in the mode; its entry afterwards.
  passtest::Entry markOne(const char* mode, std::string_view name, std::string_view type = "",
                          std::string_view name2 = "") {
    // Closes and reopens slot 2 so each call starts from an empty map, and the one trace added
    // becomes the only entry that readPair returns.
    common::CloseSlot(2);
    openSlot(2);
    addTrace(name, {{10, 10}, {40, 10}}, type);
    // When a second name is asked for, the stored trace is read back and rewritten with it. This
    // lets UNMARK be tried on a trace that already carries a ramp's second name.
    if (!name2.empty()) {
      auto& t = common::gTraceBuffer;
      // Points slot 2 at record 1, the single trace just added, so the reads below fetch it.
      t.SlotRec[2] = 1;
      float a, b, c, d;
      rt::Text<16> block;
      // The head and points are read into the buffer first, so that WriteTrace writes the whole
      // trace back with only TraceName2 changed.
      common::ReadTraceHead(a, b, c, d);
      common::ReadTracePoints(block);
      t.TraceName2 = name2;
      common::WriteTrace();
    }
    // The click at (20, 11) is one unit above the segment from (10, 10) to (40, 10), so it picks
    // that trace. FINISH then applies the mode to it.
    tok(mode);
    click(20, 11);
    tok("FINISH");
    return passtest::readPair().at(0);
  }
};

// A trace is marked only when its name is a number on the bench grid the mode wants. A refusal
// leaves the trace untouched, names the reason in status 1 and beeps once.
TEST_F(MarkTest, MarksOnlyTracesNamedAtTheirBenchElevation) {
  struct Case {
    const char* mode;
    const char* name;
    const char* type;   // stored type, or "" when refused
    const char* name2;  // stored second name when marked
    // The expected status-1 text when the mark is refused, or nullptr when it is taken.
    const char* refusal;
  } cases[] = {
      {"MARKCREST", "1240", "CREST", "", nullptr},
      {"MARKCREST", "1245", "", "", "TRACE not at bench crest elevation"},
      {"MARKMID", "1245", "MID", "", nullptr},
      {"MARKMID", "1240", "", "", "TRACE not at mid bench elevation"},
      {"MARKRAMP", "1240", "RAMP", "1250.", nullptr},
      {"MARKRAMP", "1245", "", "", "TRACE not at bench toe elevation"},
      {"MARKCREST", "1240.05", "CREST", "", nullptr},  // within 1 percent of a bench
      {"MARKCREST", "1240.2", "", "", "TRACE not at bench crest elevation"},
      {"MARKCREST", "PIT-WEST", "", "", "TRACE not at bench crest elevation"},
      {"MARKMID", "1E30", "", "", "TRACE not at mid bench elevation"},
      {"MARKRAMP", "-1E30", "", "", "TRACE not at bench toe elevation"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + c.name);
    // Clears the record log and the beep count, so each case sees only its own messages and beeps.
    kit::record::reset();
    const passtest::Entry e = markOne(c.mode, c.name);
    EXPECT_EQ(e.name, pad(c.name));
    // A refused mark leaves the type attribute absent and ends the command.
    if (c.refusal) {
      EXPECT_EQ(e.attrs[0], kGone);  // unchanged
      EXPECT_EQ(passtest::lastStatus1(), "(No Current Command)");
      bool shown = false;
      // The whole log is scanned because status 1 has already been overwritten with "(No Current
      // Command)" by the time the check runs.
      for (const auto& l : kit::record::log()) shown = shown || l == std::string("status 1 | ") + c.refusal;
      EXPECT_TRUE(shown);
      EXPECT_EQ(passtest::beepCount(), 1);
    } else {
      // A ramp stores the bench above as its second name: 1240 + 10 gives "1250.". Crest and mid
      // marks store no second name.
      EXPECT_EQ(e.attrs[0], pad(c.type));
      if (*c.name2) EXPECT_EQ(e.attrs[1], pad(c.name2));
      else EXPECT_EQ(e.attrs[1], kGone);
    }
  }
  // A bench height of 0 marks nothing.
  common::gProjectParams.ProjDZ = 0;
  // With a bench height of 0 even 1240, accepted above with a height of 10, is refused.
  EXPECT_EQ(markOne("MARKCREST", "1240").attrs[0], kGone);
}

TEST_F(MarkTest, DxfLayerAndUnmark) {
  // An empty layer answer is filled in as "0" and stored that way; the third attribute is then
  // blank.
  editor::gAnswerSet.AcadLayer = "";
  passtest::Entry e = markOne("ADDDXF", "PIT");
  EXPECT_EQ(editor::gAnswerSet.AcadLayer, "0");
  EXPECT_EQ(e.attrs[0], pad("DXF"));
  EXPECT_EQ(e.attrs[1], pad("0"));
  EXPECT_EQ(e.attrs[2], pad(""));
  EXPECT_EQ(passtest::lastStatus1(), "(No Current Command)");

  // A 20-character layer does not fit one 16-wide attribute. The first 16 characters fill attrs[1]
  // with no padding, and the remaining four, "QRST", go to attrs[2] padded.
  editor::gAnswerSet.AcadLayer = "ABCDEFGHIJKLMNOPQRST";
  e = markOne("ADDDXF", "PIT");
  EXPECT_EQ(e.attrs[1], "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(e.attrs[2], pad("QRST"));

  // UNMARK blanks the type but leaves the second name "1250." in place; the fourth attribute stays
  // absent.
  e = markOne("UNMARK", "1240", "RAMP", "1250.");
  EXPECT_EQ(e.attrs[0], pad(""));
  EXPECT_EQ(e.attrs[1], pad("1250."));
  EXPECT_EQ(e.attrs[3], kGone);
}

// Clicks that land on a location or a bar pick them, but no pass command changes their stored
// bytes.
TEST_F(MarkTest, LocationsAndBarsCollectedByAClickStayAsTheyWere) {
  addLocation("DRILL", 20, 20);
  auto& t = common::gTraceBuffer;  // a vertical bar labelled "BAR" from (60, 20) up to (60, 30)
  // Builds a bar record straight in the buffer. The arrays are 1-based, so index 0 of xs and ys is
  // never copied.
  t.TraceName = t.BarName;
  t.LocationName = "BAR";
  t.TraceNpt = 5;
  const float xs[6] = {0, 60, 60, 3, 0, 0}, ys[6] = {0, 20, 30, 1, 0, 0};
  for (int i = 1; i <= 5; ++i) t.TraceX[std::size_t(i)] = xs[i], t.TraceY[std::size_t(i)] = ys[i];
  // Record 2 follows the location, which addLocation wrote as record 1.
  t.SlotRec[2] = 2;
  ASSERT_EQ(common::WriteLocation(), 0);
  const auto before = passtest::readPair();
  // Each pass command clicks near the location and then near the bar.
  for (const char* mode : {"MARKCREST", "MARKMID", "MARKRAMP", "UNMARK", "ADDDXF"}) {
    tok(mode);
    click(21, 20);
    click(61, 20);
    // After both clicks only one item is highlighted, and the current pick is record 2, the bar.
    ASSERT_EQ(editor::gHighlightList.NHilite, 1);
    ASSERT_EQ(editor::gPickList.PickRec[std::size_t(editor::gPickList.CurPick)], 2) << mode;
    tok("FINISH");
    const auto after = passtest::readPair();
    ASSERT_EQ(after.size(), 2u);
    // Name, first value and raw block bytes of both records must match the snapshot taken before
    // any command ran.
    for (std::size_t k = 0; k < 2; ++k) {
      EXPECT_EQ(after[k].name, before[k].name) << mode;
      EXPECT_EQ(after[k].first, before[k].first) << mode;
      EXPECT_EQ(after[k].blockBytes, before[k].blockBytes) << mode;
    }
  }
}

// Starting any pass command shows its own prompt, arms the right-click token and clears
// highlights, whether the previous command was another kind or a pass.
TEST_F(PassTest, EachPassCommandStartsWithItsPromptOnASwitch) {
  editor::gAnswerSet.AcadLayer = "";
  struct Case {
    const char* keyword;
    std::string prompt;
  } cases[] = {
      {"DELETE", "DELETE: Left-Click one or more features to delete. Right Click=Delete Along Pick Line"},
      {"MARKCREST", "MARKCREST: Left-Click one or more polylines to mark as CREST lines.Right Click=Mark Multiple CRESTs Along Pick Line"},
      {"MARKMID", "MARKMID: Left-Click one or more polylines to mark as MID lines.Right Click=Mark Multiple MIDs Along Pick Line"},
      {"MARKRAMP", "MARKRAMP: Left-Click one or more polylines to mark as RAMP lines.Right Click=Mark Multiple RAMPs Along Pick Line"},
      {"UNMARK", "MARKRAMP: Left-Click one or more polylines to unmark as CREST/MID/RAMP lines.Right Click=Unmark Multiple CREST/MID/RAMPs Along P"},
      {"ADDDXF", "ADDDXF: Left-Click one or more polylines to set DXF layer to \"0\" Right Click=Set Along Pick Line"},
  };
  addTrace("1240", {{10, 10}, {40, 10}});
  for (const auto& from : {"SHOWDIST", "DELETE", "MARKMID"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(from) + " to " + c.keyword);
      // Resetting to NONE first makes tok(from) start its command afresh, so each case begins from
      // that command's own state.
      editor::gCommandState.CurCommand = "NONE";
      tok(from);
      // Leaves a highlight count with no records behind it; the new command must reset the count
      // to 0.
      editor::gHighlightList.NHilite = 3;  // left from an earlier pass, naming no record
      editor::gHighlightList.HiliteRec = {};
      // Cleared so that the XYPOINTRC checked below can only come from starting the new command.
      editor::gCommandState.NextToken = "";
      tok(c.keyword);
      EXPECT_EQ(current(), c.keyword);
      EXPECT_EQ(passtest::lastStatus1(), c.prompt);
      EXPECT_EQ(editor::gCommandState.NextToken, "XYPOINTRC");
      EXPECT_EQ(editor::gHighlightList.NHilite, 0);
    }
  }
  // Switching commands deletes nothing, not even when switching into or out of DELETE.
  EXPECT_EQ(passtest::liveNames(), std::vector<std::string>{"1240"});
}

}  // namespace
