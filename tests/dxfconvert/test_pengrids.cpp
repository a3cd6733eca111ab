// The layer-name and pen-colour grids driven through the recording kit: the cells of each pen,
// the scan that lists only the pens a plot file uses, the layer-name rule, help and cancel.
#include <gtest/gtest.h>

#include "dlg_fixture.h"
#include "dxfconvert/pengrids.h"
#include "kit/dialog.h"

using namespace dxfconvert;
using namespace dlgtest;

namespace {

// Adds nothing to DialogTest; the grid tests share this suite name through it.
class PenGrids : public DialogTest {};

// Each pair of grid columns holds 20 pens, one per row. For example, pen 59 gives (59-1)/20 = 2,
// so label column 5, value column 6, and row (59-1)%20+1 = 19. Pen 100 falls in columns 9/10, row
// 20, the slot after pen 99.
TEST(PenCells, PairsRunDownTheColumns) {
  struct {
    int pen, label, value, row;
  } cases[] = {{1, 1, 2, 1}, {20, 1, 2, 20}, {21, 3, 4, 1}, {59, 5, 6, 19}, {99, 9, 10, 19}, {100, 9, 10, 20}};
  for (const auto& c : cases) {
    PenCell p = PenCellOf(c.pen);
    EXPECT_EQ(p.labelColumn, c.label) << c.pen;
    EXPECT_EQ(p.valueColumn, c.value) << c.pen;
    EXPECT_EQ(p.row, c.row) << c.pen;
  }
}

TEST_F(PenGrids, TheLayerGridStartsWithEveryPen) {
  // With every used flag cleared, the grid still lists all 99 pens, so the flags do not thin the
  // list until a scan has run.
  gConverterRun.PenUsed.fill(false);
  ASSERT_TRUE(runsOut(LayerNameGrid));
  ASSERT_TRUE(kit::dialogShown(102));
  EXPECT_EQ(kit::getCell(1349, 1, 1), " 1=>");
  EXPECT_EQ(kit::getCell(1349, 2, 1), "QVPEN01");
  EXPECT_EQ(kit::getCell(1349, 9, 19), "99=>");
  EXPECT_EQ(kit::getCell(1349, 10, 19), "QVPEN99");
  // The slot after pen 99 shows the filler label "     *" and an empty value cell.
  EXPECT_EQ(kit::getCell(1349, 9, 20), "     *");
  EXPECT_EQ(kit::getCell(1349, 10, 20), "");
}

// A plot file that selects pens 1, 3 and 12: after the scan only those are listed, and OK
// changes only their names.
TEST_F(PenGrids, TheScanListsOnlyThePensOfThePlotFile) {
  // The groups select pens 1, 3 and 12, each followed by a pair to draw. Code 9 ends the file.
  writeFile("PENS.PLT", "39\n0,0,0,100,100,0\n6\n1\n3\n0,0\n1\n1,1\n6\n3\n1\n2,2\n6\n12\n1\n3,3\n9\n");
  gConverterAnswerSet.PlotFileName = "PENS.PLT";
  // Button 1009 scans the plot file named in PlotFileName while the grid is open.
  play("push 102 1009\n");
  ASSERT_TRUE(runsOut(LayerNameGrid));
  for (int k = 1; k <= 99; ++k) {
    PenCell c = PenCellOf(k);
    const bool used = k == 1 || k == 3 || k == 12;
    EXPECT_EQ(gConverterRun.PenUsed[std::size_t(k)], used) << k;
    // A pen the file does not use shows the filler label and an empty value, the same as the slot
    // after pen 99.
    EXPECT_EQ(kit::getCell(1349, c.labelColumn, c.row) == "     *", !used) << k;
    EXPECT_EQ(kit::getCell(1349, c.valueColumn, c.row).empty(), !used) << k;
  }
  // Pen 12 keeps its place in row 12 of columns 1/2; the scan blanks the other cells and does not
  // pack the used pens together.
  EXPECT_EQ(kit::getCell(1349, 2, 12), "QVPEN12");

  // A second run scans again, then edits pens 3 and 5. Script cells are given row first, then
  // column, which is the reverse of getCell. The edit to pen 5 is dropped on OK because the scan
  // does not list that pen.
  kit::record::reset();
  play("push 102 1009\ncell 102 1349 3 2 RIDGE\ncell 102 1349 5 2 NOT_LISTED\npush 102 1\n");
  LayerNameGrid();
  EXPECT_EQ(gConverterAnswerSet.PenLayerName[3].str(), "RIDGE");
  EXPECT_EQ(gConverterAnswerSet.PenLayerName[5].str(), "QVPEN05");
  EXPECT_EQ(gConverterAnswerSet.PenLayerName[1].str(), "QVPEN01");
  // The flags of the scan stay set after the grid closes.
  EXPECT_FALSE(gConverterRun.PenUsed[5]);
  EXPECT_TRUE(gConverterRun.PenUsed[12]);
}

// A scan whose file is missing changes neither the listed pens nor their flags.
TEST_F(PenGrids, AScanOfAMissingFileKeepsTheList) {
  gConverterAnswerSet.PlotFileName = "NONE.PLT";
  play("push 102 1009\n");
  ASSERT_TRUE(runsOut(LayerNameGrid));
  EXPECT_EQ(kit::getCell(1349, 2, 5), "QVPEN05");
  EXPECT_TRUE(gConverterRun.PenUsed[5]);
}

// typed goes into pen 2's value cell; kept is the name stored for pen 2 after OK.
struct NameCase {
  const char* name;
  const char* typed;
  const char* kept;  // nullptr: refused
};

class LayerNames : public PenGrids, public ::testing::WithParamInterface<NameCase> {};

// OK with a refused name raises one DELVOR box and shows the dialog again, so the script needs a
// Cancel to end it.
TEST_P(LayerNames, FollowTheLayerNameRule) {
  const NameCase& c = GetParam();
  // A refused name is shown again as typed; Cancel then leaves the set as it was.
  play(std::string("cell 102 1349 2 2 ") + c.typed + "\npush 102 1\n" + (c.kept ? "" : "push 102 2\n"));
  LayerNameGrid();
  std::vector<std::string> boxes = logWith("box DELVOR | ");
  if (c.kept) {
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0]);
    EXPECT_EQ(gConverterAnswerSet.PenLayerName[2].str(), c.kept);
  } else {
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("of pen 2 cannot be used"), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find("the letters A-Z, the digits 0-9, $, - and _"), std::string::npos) << boxes[0];
    EXPECT_EQ(gConverterAnswerSet.PenLayerName[2].str(), "QVPEN02");
    // Two shows: the first one, and the one after the refused name.
    EXPECT_EQ(logWith("dialog show 102").size(), 2u);
  }
}

// Together these cases trace the rule: at most 28 characters, only A-Z, 0-9, $, - and _, lower
// case is raised to upper case, and an empty name is kept as empty.
const NameCase kNames[] = {
    {"Plain", "CREST_1", "CREST_1"},
    {"AllowedMarks", "A$B-C_9", "A$B-C_9"},
    {"LowerCaseBecomesUpper", "toe", "TOE"},
    {"TwentyEight", "ABCDEFGHIJKLMNOPQRSTUVWXYZ01", "ABCDEFGHIJKLMNOPQRSTUVWXYZ01"},
    {"TwentyNine", "ABCDEFGHIJKLMNOPQRSTUVWXYZ012", nullptr},
    {"BlankPutsThePenOnLayerZero", "\"\"", ""},
    {"InnerBlank", "\"TWO WORDS\"", nullptr},
    {"ScriptCommand", "X;ERASE", nullptr},
    {"Dot", "A.B", nullptr},
};

// The name field becomes the test's suffix, for example Rule/LayerNames.TwentyNine.
INSTANTIATE_TEST_SUITE_P(Rule, LayerNames, ::testing::ValuesIn(kNames),
                         [](const auto& info) { return std::string(info.param.name); });

// The refused name stays in its cell for correction.
TEST_F(PenGrids, ARefusedNameStaysInItsCell) {
  // The name holds a blank, so OK refuses it. The grid is then read while the dialog is still
  // open.
  play("cell 102 1349 2 2 BAD NAME\npush 102 1\n");
  ASSERT_TRUE(runsOut(LayerNameGrid));
  EXPECT_EQ(kit::getCell(1349, 2, 2), "BAD NAME");
}

// Help (1003) shows its box and the grid goes on. The OK after it still leaves pen 1's name as it
// was, and so does a Cancel after an edit.
TEST_F(PenGrids, HelpAndCancelDropTheGridEdits) {
  play("cell 102 1349 1 2 FIRST\npush 102 1003\npush 102 1\n");
  LayerNameGrid();
  EXPECT_EQ(gConverterAnswerSet.PenLayerName[1].str(), "QVPEN01");
  std::vector<std::string> boxes = logWith("box Braxenhold Help | Enter the AutoCAD layer name");
  EXPECT_EQ(boxes.size(), 1u);
  play("cell 102 1349 1 2 FIRST\npush 102 2\n");
  LayerNameGrid();
  EXPECT_EQ(gConverterAnswerSet.PenLayerName[1].str(), "QVPEN01");
}

// In this grid the label column holds each pen's layer name instead of "n=>". The renamed pen 21
// is in columns 3/4, row 1, beside its colour 240.
TEST_F(PenGrids, TheColourGridShowsNamesAndColours) {
  gConverterAnswerSet.PenLayerName[21] = "RAMP";
  ASSERT_TRUE(runsOut(PenColourGrid));
  ASSERT_TRUE(kit::dialogShown(103));
  EXPECT_EQ(kit::getCell(1011, 1, 1), "QVPEN01");
  EXPECT_EQ(kit::getCell(1011, 2, 1), "7");
  EXPECT_EQ(kit::getCell(1011, 3, 1), "RAMP");
  EXPECT_EQ(kit::getCell(1011, 4, 1), "240");
  EXPECT_EQ(kit::getCell(1011, 9, 20), "     *");
  // The slot after pen 99 shows the filler label with the value "1".
  EXPECT_EQ(kit::getCell(1011, 10, 20), "1");
}

// Only entries from 1 to 255 are stored. Zero, 256, text, an empty cell and a negative number each
// leave that pen's colour as it was.
TEST_F(PenGrids, TheColourGridTakesOnlyColoursFrom1To255) {
  struct {
    int pen;
    const char* typed;
    int kept;
  } cases[] = {{1, "42", 42}, {2, "255", 255}, {3, "1", 1}, {4, "0", 1}, {5, "256", 2}, {6, "abc", 3}, {7, "", 6}, {8, "-5", 219}};
  std::string script;
  for (const auto& c : cases) {
    PenCell p = PenCellOf(c.pen);
    // Rows come before columns here, the reverse of getCell's order.
    script += "cell 103 1011 " + std::to_string(p.row) + " " + std::to_string(p.valueColumn) + " " + c.typed + "\n";
  }
  // Row 20, column 10 is the slot after pen 99; the check that pen 99 keeps 5 shows this slot
  // stores into no pen.
  script += "cell 103 1011 20 10 77\npush 103 1\n";
  play(script);
  PenColourGrid();
  for (const auto& c : cases) EXPECT_EQ(gConverterAnswerSet.PenColour[std::size_t(c.pen)], c.kept) << c.pen;
  EXPECT_EQ(gConverterAnswerSet.PenColour[99], 5);
}

// Help and then Cancel keep neither edit, so pens 1 and 2 keep their colours 7 and 5.
TEST_F(PenGrids, TheColourGridHelpAndCancelChangeNothing) {
  play("cell 103 1011 1 2 42\npush 103 1003\ncell 103 1011 2 2 43\npush 103 2\n");
  PenColourGrid();
  EXPECT_EQ(gConverterAnswerSet.PenColour[1], 7);
  EXPECT_EQ(gConverterAnswerSet.PenColour[2], 5);
  EXPECT_EQ(logWith("box Braxenhold Help | For each Braxenhold pen number, enter the corresponding AutoCAD").size(), 1u);
}

}  // namespace
