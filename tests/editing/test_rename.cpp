// Renaming polylines and identifying them on the recording kit: what RENAMEPOLY renames and
// keeps, a ramp's second name, a ramp given a name that is not a number, the slots moved
// between tokens, and the IDENT read-out.
#include "common/projectctl.h"
#include "common/tracefile.h"
#include "edit_fixture.h"
#include "editing/rename.h"
#include "editor/commands.h"
#include "editor/pick.h"
#include "kit/record.h"

namespace {

using edittest::EditTest;
using edittest::padded;

class Rename : public EditTest {};

TEST_F(Rename, EachClickRenamesWhatThePreviousOnePicked) {
  const int a = addTrace("1000", {{10, 10}, {30, 10}});
  const int b = addTrace("1000", {{10, 50}, {30, 50}});
  addTrace("1000", {{10, 90}, {30, 90}});
  editor::gAnswerSet.CurTraceName = "1010";
  token("RENAMEPOLY");
  token("XYPOINT", 20, 11);
  token("XYPOINT", 20, 51);
  token("FINISH");
  auto recs = edittest::readPair();
  EXPECT_EQ(recs[std::size_t(a - 1)].dirName, padded("1010"));
  EXPECT_EQ(recs[std::size_t(b - 1)].dirName, padded("1010"));
  EXPECT_EQ(recs[std::size_t(b - 1)].blockName, padded("1010"));
  EXPECT_EQ(recs[2].dirName, padded("1000"));
  EXPECT_EQ(recs[std::size_t(b - 1)].pts, (std::vector<std::pair<double, double>>{{10, 50}, {30, 50}}));

  // One click and CANCEL: nothing renamed.
  editor::gAnswerSet.CurTraceName = "1020";
  token("RENAMEPOLY");
  token("XYPOINT", 20, 89);
  token("CANCEL");
  token("FINISH");
  EXPECT_EQ(edittest::readPair()[2].dirName, padded("1000"));
  EXPECT_TRUE(boxes().empty());
}

TEST_F(Rename, TypesAndSecondNamesFollowTheirKind) {
  common::gProjectParams.ProjDZ = 15;
  struct Case {
    const char* type;
    const char* newName;
    const char* name;   // afterwards
    std::string name2;  // second attribute afterwards
    bool box;
  } cases[] = {
      {"RAMP", "1250", "1250", padded("1265."), false},
      {"CREST", "1250", "1250", padded("KEEP"), false},
      // Not a number: the ramp keeps both names.
      {"RAMP", "TOE", "1000", padded("KEEP"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.newName);
    kit::record::takeLog();
    const float y = 10.0f + 20 * float(&c - cases);
    const int r = addTrace("1000", {{10, y}, {30, y}}, c.type);
    ASSERT_EQ(common::WriteTraceAttr(common::gTraceBuffer.EntFirst, "KEEP", 2), 0);
    editor::gAnswerSet.CurTraceName = c.newName;
    token("RENAMEPOLY");
    token("XYPOINT", 20, y);
    token("FINISH");
    const auto rec = edittest::readPair()[std::size_t(r - 1)];
    EXPECT_EQ(rec.dirName, padded(c.name));
    EXPECT_EQ(rec.attr[0], padded(c.type));
    EXPECT_EQ(rec.attr[1], c.name2);
    EXPECT_EQ(drawtest::logHas("TILK: RENAME Error | Cannot Rename RAMP Line...the new name is not a number!"), c.box);
    // The line is drawn again, not left erased.
    EXPECT_NE(lastPolylinePen(), editor::gAnswerSet.ColorErase);
  }
}

TEST_F(Rename, ARecordOfAnotherSlotIsNeverWrittenIntoTheEditedMap) {
  const int r = addTrace("1000", {{10, 10}, {30, 10}});
  // A partner map in slot 3 with a record drawn last, as the redraw leaves it between tokens.
  openSlot(3, 1, "PART");
  addTrace("PARTNER", {{0, 0}, {5, 5}, {9, 9}});
  float x0, x1, y0, y1;
  rt::Text<16> block;
  auto& t = common::gTraceBuffer;
  t.SlotRec[3] = 1;
  ASSERT_EQ(common::ReadTraceHead(x0, x1, y0, y1), 0);
  ASSERT_EQ(common::ReadTracePoints(block), 0);
  editor::gAnswerSet.CurTraceName = "1010";
  token("RENAMEPOLY");
  token("XYPOINT", 20, 10);
  t.ReadSlot = t.WriteSlot = 3;  // the redraw between the tokens
  t.SlotRec[3] = 1;
  token("FINISH");
  const auto recs = edittest::readPair();
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[std::size_t(r - 1)].dirName, padded("1010"));
  EXPECT_EQ(recs[0].pts, (std::vector<std::pair<double, double>>{{10, 10}, {30, 10}}));
  EXPECT_EQ(edittest::readPair("PART")[0].dirName, padded("PARTNER"));
}

TEST_F(Rename, IdentShowsKindLengthAndArea) {
  struct Case {
    std::vector<std::pair<float, float>> pts;
    const char* type;
    std::string status;
  } cases[] = {
      {{{10, 10}, {10, 20}, {20, 20}, {20, 10}, {10, 10}}, "",
       "IDENT: Closed Polyline 1200 Length:       40.0 Area:           100.0"},
      {{{10, 10}, {20, 10}, {20, 20}, {10, 20}, {10, 10}}, "CREST",
       "IDENT: Closed Polyline CREST 1200 Length:       40.0 Area:          -100.0"},
      {{{0, 0}, {3, 4}}, "", "IDENT: Unclosed Polyline 1200 Length:        5.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    common::CloseSlot(2);
    openSlot(2);
    addTrace("1200", c.pts, c.type);
    token("IDENT");
    token("XYPOINT", c.pts[0].first + 0.5f, c.pts[0].second + 0.2f);
    EXPECT_EQ(status1(), c.status);
    token("FINISH");
  }
}

TEST_F(Rename, AMissingEntryEndsIdentButNotTheSession) {
  addTrace("1200", {{0, 0}, {3, 4}});
  token("IDENT");
  // Two candidates, the second one beyond the directory; NEWPICK steps to it.
  auto& p = editor::gPickList;
  p.NPick = 2;
  p.CurPick = 1;
  p.PickRec[1] = 1;
  p.PickDist[1] = 0;
  p.PickRec[2] = 7;
  p.PickDist[2] = 1;
  token("NEWPICK");
  EXPECT_TRUE(drawtest::logHas("TILK: IDENT Error | Unexpected End of File in S/R IDENT!"));
  EXPECT_EQ(editor::gCommandState.CurCommand, "NONE");
  EXPECT_EQ(status1(), "(No Current Command)");
}

}  // namespace
