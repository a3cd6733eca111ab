// Printing arithmetic (to scale and to fit), the alignment file line and the alignment dialog.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/settings.h"
#include "output_fixture.h"
#include "viewer/output.h"

namespace {

using viewer::PrintAlignment;

// ---- "MIRRALIGN.ANS": one line of format (2I2,2F7.4,2F15.4).

TEST(AlignmentLine, DefaultsInFixedColumns) {
  // Fixed columns: each integer is right-justified in 2 characters, each factor in 7 with four
  // decimals and each offset in 15, so the default offset 0.0000 gets nine leading blanks.
  EXPECT_EQ(viewer::AlignmentLine(PrintAlignment{}), " 1 1 1.0000 1.0000         0.0000         0.0000");
  PrintAlignment a{3, 2, 1.05f, 0.95f, 12.5f, -3.25f};
  // -3.25 prints as "-3.2500", seven characters, so it gets eight blanks to fill its 15 columns.
  EXPECT_EQ(viewer::AlignmentLine(a), " 3 2 1.0500 0.9500        12.5000        -3.2500");
}

// One line to parse and the alignment it must yield; name becomes the test's suffix.
struct ParseCase {
  const char* name;
  const char* line;
  PrintAlignment want;
};

// Justification is clamped to 1..3, so 7 and 9 give 3 and 0 and -1 give 1. " 0-1" shows that the
// fixed columns need no blank between fields. A negative factor falls back to 1.
const ParseCase kParseCases[] = {
    {"Empty", "", {}},
    {"Full", " 3 2 1.0500 0.9500        12.5000        -3.2500", {3, 2, 1.05f, 0.95f, 12.5f, -3.25f}},
    {"JustificationAboveRange", " 7 9 1.0000 1.0000         0.0000         0.0000", {3, 3, 1, 1, 0, 0}},
    {"JustificationBelowRange", " 0-1 1.0000 1.0000         0.0000         0.0000", {1, 1, 1, 1, 0, 0}},
    // Values before a damaged field are kept, the rest keep their defaults.
    {"DamagedHorizontalFactor", " 2 3 1.0500 xx.xxxx       7.0000         8.0000", {2, 3, 1.05f, 1, 0, 0}},
    {"DamagedFirstField", "ab 3 1.0500", {1, 1, 1, 1, 0, 0}},
    // A blank factor would divide the paper size by zero.
    {"ShortLineBlankFactor", " 3 3 1.1000", {3, 3, 1.1f, 1, 0, 0}},
    {"NegativeFactor", " 1 1-1.0000 1.0000", {1, 1, 1, 1, 0, 0}},
};

class ParseAlignment : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseAlignment, Values) {
  const ParseCase& c = GetParam();
  PrintAlignment a = viewer::ParseAlignmentLine(c.line);
  // Each field is checked on its own so a failing case names the field; the float checks allow a
  // few units in the last place.
  EXPECT_EQ(a.VALIGN, c.want.VALIGN);
  EXPECT_EQ(a.HALIGN, c.want.HALIGN);
  EXPECT_FLOAT_EQ(a.VADJ, c.want.VADJ);
  EXPECT_FLOAT_EQ(a.HADJ, c.want.HADJ);
  EXPECT_FLOAT_EQ(a.VOFF, c.want.VOFF);
  EXPECT_FLOAT_EQ(a.HOFF, c.want.HOFF);
}

// The case name becomes the test name, so names must stay unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Lines, ParseAlignment, ::testing::ValuesIn(kParseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Printing to scale: S = 100 plot units per inch, paper 8 by 10 inches.

struct ScaleCase {
  const char* name;
  PrintAlignment a;
  float in[4];    // X1, X2, Y1, Y2
  float want[4];
};

// Width is 8 × 100 = 800 divided by HADJ and height 10 × 100 = 1000 divided by VADJ. Left or
// bottom keeps X1/Y1 and subtracts the offset: X 0..50 with HOFF 5 gives -5..795. Centre keeps the
// middle and subtracts: 50 ± 400 − 5 gives -355..445. Right or top keeps X2/Y2 and adds the
// offset: 100 + 2 = 102, so bottom is 102 − 1000/0.9 = -1009.111.
const ScaleCase kScaleCases[] = {
    {"LeftKeepsLeftEdge", {1, 1, 1, 1, 0, 0}, {0, 50, 0, 40}, {0, 800, 0, 1000}},
    {"LeftWithFactor", {1, 1, 1, 1.1f, 0, 0}, {0, 50, 0, 40}, {0, 727.27273f, 0, 1000}},
    {"LeftWithOffset", {1, 1, 1, 1, 0, 5}, {0, 50, 0, 40}, {-5, 795, 0, 1000}},
    {"CentreOffsetMovesLeft", {1, 2, 1, 1, 0, 5}, {0, 100, 0, 40}, {-355, 445, 0, 1000}},
    {"RightKeepsRightEdge", {1, 3, 1, 1, 0, 5}, {0, 100, 0, 40}, {-695, 105, 0, 1000}},
    {"BottomWithOffset", {1, 1, 1, 1, 2, 0}, {0, 50, 10, 40}, {0, 800, 8, 1008}},
    {"CentreVertical", {2, 1, 1, 1, 0, 0}, {0, 50, 0, 100}, {0, 800, -450, 550}},
    {"TopWithFactorAndOffset", {3, 1, 0.9f, 1, 2, 0}, {0, 50, 0, 100}, {0, 800, -1009.1111f, 102}},
};

class ToScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ToScale, Window) {
  const ScaleCase& c = GetParam();
  float X1 = c.in[0], X2 = c.in[1], Y1 = c.in[2], Y2 = c.in[3];
  // Scale 100 plot units per inch, paper 8 inches wide and 10 high.
  viewer::ScaleWindow(X1, X2, Y1, Y2, 100.0f, 8.0f, 10.0f, c.a);
  // The 1e-3 tolerance absorbs rounding in quotients such as 800/1.1.
  EXPECT_NEAR(X1, c.want[0], 1e-3);
  EXPECT_NEAR(X2, c.want[1], 1e-3);
  EXPECT_NEAR(Y1, c.want[2], 1e-3);
  EXPECT_NEAR(Y2, c.want[3], 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Alignments, ToScale, ::testing::ValuesIn(kScaleCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Printing to fit: the window keeps its shape, centred on the page.

struct FitCase {
  const char* name;
  float window[4];  // X1, X2, Y1, Y2
  float p;          // page width / height
  viewer::PageArea want;
};

// Results are fractions 0..1 of the page. A 200 by 100 window (shape 2) on p = 1.29 fills the
// width and takes 1.29/2 = 0.645 of the height, centred at 0.1775..0.8225. A square window takes
// 1/1.29 of the width, starting at 0.1124. With p = 0 the whole page is used.
const FitCase kFitCases[] = {
    {"LandscapeWideWindow", {0, 200, 0, 100}, 1.29f, {0, 1, 0.1775f, 0.8225f}},
    {"LandscapeSquareWindow", {0, 100, 0, 100}, 1.29f, {0.11240310f, 0.88759690f, 0, 1}},
    {"PortraitSquareWindow", {0, 100, 0, 100}, 0.77f, {0, 1, 0.115f, 0.885f}},
    {"PortraitTallWindow", {0, 50, 0, 100}, 0.77f, {0.17532468f, 0.82467532f, 0, 1}},
    {"SameShapeFillsPage", {-10, 119, 5, 105}, 1.29f, {0, 1, 0, 1}},
    {"NoPageAspectWholePage", {0, 100, 0, 50}, 0.0f, {0, 1, 0, 1}},
};

class ToFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(ToFit, PageArea) {
  const FitCase& c = GetParam();
  viewer::PageArea a = viewer::FitPageArea(c.window[0], c.window[1], c.window[2], c.window[3], c.p);
  EXPECT_NEAR(a.left, c.want.left, 1e-5);
  EXPECT_NEAR(a.right, c.want.right, 1e-5);
  EXPECT_NEAR(a.bottom, c.want.bottom, 1e-5);
  EXPECT_NEAR(a.top, c.want.top, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Pages, ToFit, ::testing::ValuesIn(kFitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A window of no width or height (one vertical line, or one point) still prints.
TEST(WidenFlatWindow, GivesTheMissingSide) {
  // A zero side takes the other side's length, centred: x 5..5 with height 10 becomes 0..10, y
  // 3..3 with width 20 becomes -7..13. A single point gets 0.5 on each side, and a window with
  // both sides is left as it was.
  struct Case {
    float in[4], want[4];
  } cases[] = {
      {{5, 5, 0, 10}, {0, 10, 0, 10}},
      {{0, 20, 3, 3}, {0, 20, -7, 13}},
      {{2, 2, 3, 3}, {1.5f, 2.5f, 2.5f, 3.5f}},
      {{0, 4, 0, 2}, {0, 4, 0, 2}},
  };
  for (const Case& c : cases) {
    float X1 = c.in[0], X2 = c.in[1], Y1 = c.in[2], Y2 = c.in[3];
    viewer::WidenFlatWindow(X1, X2, Y1, Y2);
    EXPECT_FLOAT_EQ(X1, c.want[0]);
    EXPECT_FLOAT_EQ(X2, c.want[1]);
    EXPECT_FLOAT_EQ(Y1, c.want[2]);
    EXPECT_FLOAT_EQ(Y2, c.want[3]);
  }
}

// ---- The alignment dialog (104) and its file.

class Alignment : public outtest::OutputTest {
 protected:
  // The alignment file READALIGN reads and writes, found by PAppData under "GEN".
  std::string path() {
    std::string p;
    common::PAppData("MIRRALIGN.ANS", p, "GEN");
    return p;
  }
  // With readOnly true only the file is read; with false dialog 104 is played and the file is
  // written.
  PrintAlignment read(bool readOnly) {
    PrintAlignment a;
    viewer::READALIGN(a.VALIGN, a.HALIGN, a.VADJ, a.HADJ, a.VOFF, a.HOFF, readOnly);
    return a;
  }
};

// With no file, the defaults come back, no dialog is shown and no file is created.
TEST_F(Alignment, MissingFileGivesDefaultsAndReadOnlyWritesNothing) {
  PrintAlignment a = read(true);
  EXPECT_EQ(a.VALIGN, 1);
  EXPECT_EQ(a.HALIGN, 1);
  EXPECT_FLOAT_EQ(a.HADJ, 1.0f);
  EXPECT_FALSE(std::filesystem::exists(path()));
  EXPECT_TRUE(logLines("dialog show").empty());
}

TEST_F(Alignment, EditedValuesAreWrittenAndReadBack) {
  // The script's edits come back as VALIGN 3 (control 1015), HALIGN 2 (1016), VADJ 1.05 (1008) and
  // HOFF -2.5 (1007); push 1 accepts them.
  kit::record::playback(
      "field 104 1015 3\nfield 104 1016 2\nfield 104 1008 1.05\nfield 104 1007 -2.5\npush 104 1\n");
  PrintAlignment a = read(false);
  EXPECT_EQ(a.VALIGN, 3);
  EXPECT_EQ(a.HALIGN, 2);
  EXPECT_FLOAT_EQ(a.VADJ, 1.05f);
  EXPECT_FLOAT_EQ(a.HOFF, -2.5f);
  // The file is rewritten in the fixed columns with an LF ending, and the fields left unedited
  // keep their defaults.
  EXPECT_EQ(outtest::readFile(path()), " 3 2 1.0500 1.0000         0.0000        -2.5000\n");
  // A second, read-only read must return exactly what was written.
  PrintAlignment b = read(true);
  EXPECT_EQ(b.VALIGN, 3);
  EXPECT_EQ(b.HALIGN, 2);
  EXPECT_FLOAT_EQ(b.VADJ, 1.05f);
  EXPECT_FLOAT_EQ(b.HOFF, -2.5f);
}

// Closing the dialog drops the edits but still writes the file, with the justification clamped.
TEST_F(Alignment, ClosedDialogRewritesStoredValuesClamped) {
  // The stored line has a CRLF ending and VALIGN 7, out of range.
  outtest::writeFile(path(), " 7 2 1.0200 0.9800         1.0000         2.0000\r\n");
  kit::record::playback("field 104 1016 3\npush 104 9\n");
  PrintAlignment a = read(false);
  EXPECT_EQ(a.VALIGN, 3);
  EXPECT_EQ(a.HALIGN, 2);
  // HALIGN stays 2 rather than the edited 3, VALIGN becomes 3, and the CR is dropped from the
  // rewritten line.
  EXPECT_EQ(outtest::readFile(path()), " 3 2 1.0200 0.9800         1.0000         2.0000\n");
}

}  // namespace
