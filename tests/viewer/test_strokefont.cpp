/*
 * Tests how character cells are stored and where the stroke font is read from. The cell tests
 * install a two-glyph font (a blank and an 'A' of one diagonal stroke), call PLTCHR, and check the
 * advanced position, the display list's top extent PYMAX and the stored vector. The lookup tests
 * point PROGRAMDATA at an empty folder and make a fresh work folder current. LOADCHR must then
 * find CHARSET.ASC in the current folder or stop with status 1 after logging a box.
 */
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
#include "../common/fonttest.h"
#include "runtime/paths.h"
#include "viewer/displaylist.h"
#include "viewer/interpreter.h"
#include "viewer/stop.h"

namespace {

using viewer::CharSet;

using fonttest::Ch;
using fonttest::L;
using fonttest::load;
using fonttest::pointsOf;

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
  // At angle 0 and size 7 the cell moves x on by 6, leaves y alone and raises PYMAX to 6. The
  // first stored vector is the character itself.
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
  // Even 0.001 degrees counts as turned: PYMAX then comes from the end points only, so it stays
  // just above zero instead of reaching 6.
  viewer::PLTCHR(x, y, 'A', 7, 0.001f);
  EXPECT_LT(viewer::gDisplayList.PYMAX, 0.001f);
  EXPECT_GT(viewer::gDisplayList.PYMAX, 0.0f);
}

TEST_F(CellStore, CellAtNinetyDegreesAdvancesUpwards) {
  float x = 1, y = 1;
  // At 90 degrees the advance goes to y, from (1, 1) to (1, 7).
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
  // Every printable glyph must start after the one before it; for c = 33 this compares
  // CHARSTART[3] with CHARSTART[2].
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
    // Each test gets a folder named after itself, under VT_TEST_WORK or /tmp, wiped first so no
    // font left from an earlier run is found.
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
  // The rewritten font gives glyph 33 four points, but the second INITDISPLAY still shows two.
  std::ofstream(dir_ / "CHARSET.ASC") << Ch(32, {}) << Ch(33, {{1, 1}, {2, 2}, {3, 3}, {4, 4}});
  viewer::INITDISPLAY();
  EXPECT_EQ(pointsOf(viewer::gCharSet, 33).size(), 2u);
  // The fixture's TearDown does not remove the work folder, so this test does.
  viewer::RemoveWorkFolder();
}

}  // namespace
