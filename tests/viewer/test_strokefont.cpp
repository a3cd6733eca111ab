#include "viewer/strokefont.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kit/record.h"
#include "runtime/lines.h"
#include "runtime/paths.h"
#include "viewer/displaylist.h"
#include "viewer/interpreter.h"
#include "viewer/stop.h"

namespace {

using viewer::CharSet;

// A font line in the file's fixed columns (2I4).
std::string L(int a, int b) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%4d%4d\n", a, b);
  return buf;
}

// A character: header, the ignored line, then the points.
std::string Ch(int code, const std::vector<std::pair<int, int>>& pts) {
  std::string s = L(code, int(pts.size()) + 1) + L(0, 0);
  for (auto [x, y] : pts) s += L(x, y);
  return s;
}

CharSet load(const std::string& text) {
  CharSet f;
  rt::StringLines src(text);
  viewer::LoadCharSetFrom(src, f);
  return f;
}

// Points of the character in slot s as (x, y) pairs.
std::vector<std::pair<int, int>> pointsOf(const CharSet& f, int code) {
  std::vector<std::pair<int, int>> out;
  int s = code - 31;
  for (int k = f.CHARSTART[s]; k < f.CHARSTART[s + 1]; ++k)
    out.push_back({f.CHARPTS[k][0], f.CHARPTS[k][1]});
  return out;
}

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
  viewer::CharStrokes(f, 0, 0, 6, 0, '"', [&](float, float, float, float) { ++strokes; });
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
  viewer::CharStrokes(f, x1, y1, x2, y2, ch, [&](float a, float b, float c, float d) {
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
  EXPECT_FLOAT_EQ(s[1][3], 20 + adv / viewer::kCellAdvance);  // full text height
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

class CellStore : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::record::reset();
    viewer::gCharSet = load(Ch(32, {}) + Ch(65, {{-15, 15}, {15, -15}}));
    viewer::INITDISPLAY();
  }
  void TearDown() override { viewer::RemoveWorkFolder(); }
};

TEST_F(CellStore, HorizontalTextRaisesTheTopOfTheExtents) {
  float x = 0, y = 0;
  viewer::PLTCHR(x, y, 'A', 7, 0);
  EXPECT_FLOAT_EQ(x, 6);
  EXPECT_FLOAT_EQ(y, 0);
  EXPECT_FLOAT_EQ(viewer::gDisplayList.PYMAX, 6);
  viewer::Vector v;
  ASSERT_EQ(viewer::GETVECT(v, 1), 0);
  EXPECT_EQ(v.chr, 'A');
  EXPECT_EQ(v.kind, viewer::VectorKind::Char);
}

TEST_F(CellStore, SlightlyTurnedTextAddsOnlyItsEndPoints) {
  float x = 0, y = 0;
  viewer::PLTCHR(x, y, 'A', 7, 0.001f);
  EXPECT_LT(viewer::gDisplayList.PYMAX, 0.001f);
  EXPECT_GT(viewer::gDisplayList.PYMAX, 0.0f);
}

TEST_F(CellStore, CellAtNinetyDegreesAdvancesUpwards) {
  float x = 1, y = 1;
  viewer::PLTCHR(x, y, 'A', 7, 90);
  EXPECT_NEAR(x, 1, 1e-5);
  EXPECT_NEAR(y, 7, 1e-5);
}

TEST(FontFile, ShippedFontLoadsThroughTheSettingsFolder) {
  std::string path = rt::programDataFolder() + "/VANTEROS/General/CHARSET.ASC";
  ASSERT_TRUE(rt::pathExists(path)) << "the build lays out the font at " << path;
  kit::record::reset();
  viewer::gCharSet = CharSet{};
  viewer::LOADCHR();
  const CharSet& f = viewer::gCharSet;
  ASSERT_TRUE(f.loaded());
  for (int c = 33; c <= 126; ++c) EXPECT_GT(f.CHARSTART[c - 30], f.CHARSTART[c - 31]) << c;
}

}  // namespace

namespace {

// LOADCHR with no font in the settings folder: the current folder's font, or the stop.
class FontLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::record::reset();
    const char* work = std::getenv("VT_TEST_WORK");
    dir_ = std::filesystem::path(work ? work : "/tmp") /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "data");
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    const char* pd = std::getenv("PROGRAMDATA");
    savedData_ = pd ? pd : "";
    setenv("PROGRAMDATA", (dir_ / "data").c_str(), 1);
    viewer::gCharSet = CharSet{};
  }
  void TearDown() override {
    setenv("PROGRAMDATA", savedData_.c_str(), 1);
    std::filesystem::current_path(old_);
  }
  std::filesystem::path dir_, old_;
  std::string savedData_;
};

TEST_F(FontLookup, FallsBackToTheCurrentFolder) {
  std::ofstream(dir_ / "CHARSET.ASC") << Ch(32, {}) << Ch(33, {{1, 1}, {2, 2}});
  viewer::LOADCHR();
  EXPECT_TRUE(viewer::gCharSet.loaded());
  EXPECT_EQ(pointsOf(viewer::gCharSet, 33).size(), 2u);
}

TEST_F(FontLookup, NoFontEndsTheProgramWithItsMessage) {
  try {
    viewer::LOADCHR();
    FAIL() << "no stop";
  } catch (const viewer::ProgramStop& s) {
    EXPECT_EQ(s.status, 1);
  }
  const auto& log = kit::record::log();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().rfind("box CHARSET Error | Bad Character Set File Specified: \\nCHARSET.ASC | ", 0), 0u)
      << log.back();
}

}  // namespace

namespace {

// The font is read on the first INITDISPLAY of the run only: a later file of the same run keeps
// it even when "CHARSET.ASC" has changed in between.
TEST_F(FontLookup, SecondFileOfTheRunKeepsTheFontRead) {
  std::ofstream(dir_ / "CHARSET.ASC") << Ch(32, {}) << Ch(33, {{1, 1}, {2, 2}});
  viewer::INITDISPLAY();
  ASSERT_EQ(pointsOf(viewer::gCharSet, 33).size(), 2u);
  std::ofstream(dir_ / "CHARSET.ASC") << Ch(32, {}) << Ch(33, {{1, 1}, {2, 2}, {3, 3}, {4, 4}});
  viewer::INITDISPLAY();
  EXPECT_EQ(pointsOf(viewer::gCharSet, 33).size(), 2u);
  viewer::RemoveWorkFolder();
}

}  // namespace
