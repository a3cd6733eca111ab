// The shared stroke font: reading CHARSET.ASC and the strokes of a character in its cell.
#include "common/strokefont.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "runtime/lines.h"
#include "fonttest.h"

namespace {

using common::CharSet;

using fonttest::Ch;
using fonttest::L;
using fonttest::load;
using fonttest::pointsOf;

struct LoadCase {
  const char* name;
  std::string text;
  // Expected point counts of codes 32, 33, 34, 35, 36.
  std::vector<int> counts;
};

class FontLoad : public ::testing::TestWithParam<LoadCase> {};

TEST_P(FontLoad, GivesCharacterRanges) {
  const LoadCase& c = GetParam();
  CharSet f = load(c.text);
  ASSERT_TRUE(f.loaded());
  for (std::size_t i = 0; i < c.counts.size(); ++i) {
    int s = int(i) + 1;
    int n = f.CHARSTART[s + 1] == 0 ? 0 : f.CHARSTART[s + 1] - f.CHARSTART[s];
    EXPECT_EQ(n, c.counts[i]) << "code " << 32 + i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, FontLoad,
    ::testing::Values(
        LoadCase{"InOrder", Ch(32, {}) + Ch(33, {{0, -15}, {0, 15}}) + Ch(34, {{1, 1}}),
                 {0, 2, 1, 0, 0}},
        // Codes 33 and 34 are missing: their ranges are empty.
        LoadCase{"SkippedCodes", Ch(32, {}) + Ch(35, {{1, 2}, {3, 4}, {5, 6}}),
                 {0, 0, 0, 3, 0}},
        // A font that starts above the blank leaves the blank empty.
        LoadCase{"StartsAt33", Ch(33, {{0, 0}, {1, 1}}), {0, 2, 0, 0, 0}},
        // A code that does not rise is left out; the rest of the font still loads.
        LoadCase{"OutOfOrder", Ch(32, {}) + Ch(34, {{1, 1}, {2, 2}}) + Ch(33, {{9, 9}}) +
                                   Ch(35, {{3, 3}}),
                 {0, 0, 2, 1, 0}},
        // A damaged header ends the font quietly; what was read stays usable.
        LoadCase{"DamagedHeader", Ch(32, {}) + Ch(33, {{1, 1}, {2, 2}}) + "  3x   2\n" +
                                      Ch(34, {{5, 5}}),
                 {0, 2, 0, 0, 0}},
        // A character whose point lines end early is dropped.
        LoadCase{"TruncatedCharacter", Ch(32, {}) + Ch(33, {{1, 1}}) + L(34, 4) + L(0, 0) + L(1, 1),
                 {0, 1, 0, 0, 0}},
        LoadCase{"CrlfLines", "  32   1\r\n   0   0\r\n  33   3\r\n   0   0\r\n   1   2\r\n   3   4\r\n",
                 {0, 2, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FontLoad, EmptyFileStillCountsAsLoaded) {
  CharSet f = load("");
  EXPECT_TRUE(f.loaded());
  EXPECT_EQ(f.CHARSTART[2], 0);
}

TEST(FontLoad, CharacterThatOverflowsThePointTableIsLeftOut) {
  std::string text = Ch(32, {});
  std::vector<std::pair<int, int>> many(3000, {1, 1});
  text += Ch(33, many) + Ch(34, many) + Ch(35, {{2, 2}});
  CharSet f = load(text);
  EXPECT_EQ(f.CHARSTART[3] - f.CHARSTART[2], 3000);
  // Code 34 did not fit and ended the font: its slot holds the end index.
  EXPECT_EQ(f.CHARSTART[3], 3001);
  EXPECT_EQ(f.CHARSTART[4], 0);
  int strokes = 0;
  common::CharStrokes(f, 0, 0, 6, 0, '"', [&](float, float, float, float) { ++strokes; });
  EXPECT_EQ(strokes, 0);
}

TEST(FontLoad, CodesBeyondTheSlotsAreLeftOut) {
  CharSet f = load(Ch(32, {}) + Ch(33, {{1, 1}}) + Ch(600, {{2, 2}}));
  EXPECT_EQ(pointsOf(f, 33).size(), 1u);
  EXPECT_EQ(f.CHARSTART[3] - f.CHARSTART[2], 1);
}

// Strokes of a character, rounded to 1e-4.
std::vector<std::vector<float>> strokes(const CharSet& f, float x1, float y1, float x2, float y2,
                                        unsigned char ch) {
  std::vector<std::vector<float>> out;
  common::CharStrokes(f, x1, y1, x2, y2, ch, [&](float a, float b, float c, float d) {
    auto r = [](float v) { return std::round(v * 10000) / 10000; };
    out.push_back({r(a), r(b), r(c), r(d)});
  });
  return out;
}

TEST(CharStrokes, HorizontalCellMapsTheGridCorners) {
  // Start (-15,15), end (15,15), top of the cell above the start (-15,-15).
  CharSet f = load(Ch(32, {}) + Ch(33, {{-15, 15}, {15, 15}, {-64, 0}, {-15, 15}, {-15, -15}}));
  float adv = 6.0f;  // a text height of 7
  auto s = strokes(f, 10, 20, 10 + adv, 20, '!');
  ASSERT_EQ(s.size(), 2u);  // the pen lift splits the character
  EXPECT_EQ(s[0], (std::vector<float>{10, 20, 16, 20}));
  EXPECT_FLOAT_EQ(s[1][3], 20 + adv / common::kCellAdvance);  // full text height
}

TEST(CharStrokes, VerticalCellIsAsHighAsItsAdvance) {
  CharSet f = load(Ch(32, {}) + Ch(33, {{-15, 15}, {-15, -15}}));
  auto s = strokes(f, 0, 0, 0, 6, '!');
  ASSERT_EQ(s.size(), 1u);
  // At 90 degrees the up vector is (-dy, 0): the cell's height equals its advance.
  EXPECT_FLOAT_EQ(s[0][2], -6);
  EXPECT_FLOAT_EQ(s[0][3], 0);
}

TEST(CharStrokes, PenLiftsAndMissingCharactersDrawNothing) {
  CharSet f = load(Ch(32, {}) + Ch(33, {{1, 1}, {-64, 0}, {-64, 0}, {2, 2}}) + Ch(35, {{0, 0}, {1, 1}}));
  EXPECT_TRUE(strokes(f, 0, 0, 6, 0, '!').empty());
  EXPECT_TRUE(strokes(f, 0, 0, 6, 0, '"').empty());    // skipped code
  EXPECT_TRUE(strokes(f, 0, 0, 6, 0, 'z').empty());    // beyond the last character
  EXPECT_TRUE(strokes(f, 0, 0, 6, 0, '\t').empty());   // below the blank
  EXPECT_EQ(strokes(f, 0, 0, 6, 0, '#').size(), 1u);
}

}  // namespace
