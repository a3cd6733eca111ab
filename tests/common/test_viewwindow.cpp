// The view window's fit to the window shape and the saved-view files, without a window.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/savedviews.h"
#include "common/viewwindow.h"
#include "kit/record.h"
#include "testfiles.h"

using namespace common;
namespace fs = std::filesystem;

namespace {

void ExpectView(const ViewWindow& v, float xmin, float ymin, float xmax, float ymax, float tol = 1e-4f) {
  EXPECT_NEAR(v.ViewXMin, xmin, tol);
  EXPECT_NEAR(v.ViewYMin, ymin, tol);
  EXPECT_NEAR(v.ViewXMax, xmax, tol);
  EXPECT_NEAR(v.ViewYMax, ymax, tol);
}

// A scratch folder of its own per test, made the current folder while the test runs.
class InFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* work = std::getenv("VT_TEST_WORK");
    fs::path base = work ? fs::path(work) : fs::temp_directory_path();
    dir_ = base / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    old_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override { fs::current_path(old_); }
  fs::path dir_, old_;
};

}  // namespace

TEST(HomeFit, FitsWindowShapeWithMargin) {
  struct Case {
    ViewWindow in;
    float arat, f;
    ViewWindow out;
  } cases[] = {
      // Wider than the window: X widened by the margin, Y centred to the window's shape.
      {{0, 0, 100, 10}, 2.0f, 0.0f, {0, -20, 100, 30}},
      {{0, 0, 100, 10}, 2.0f, 0.02f, {-2, -21, 102, 31}},
      // Taller than the window: Y widened, X centred.
      {{0, 0, 10, 100}, 1.0f, 0.0f, {-45, 0, 55, 100}},
      {{0, 0, 10, 100}, 1.0f, 0.00125f, {-45.125f, -0.125f, 55.125f, 100.125f}},
      // A flat plot (one horizontal line) still fits.
      {{0, 5, 100, 5}, 2.0f, 0.0f, {0, -20, 100, 30}},
      // Limits given from maximum to minimum (a mirrored section) fit as their ordered box,
      // wide ones by their width, tall ones by their height.
      {{0, 0, -100, 10}, 2.0f, 0.0f, {-100, -20, 0, 30}},
      {{0, 0, -10, 100}, 1.0f, 0.0f, {-55, 0, 45, 100}},
      {{0, 100, -10, 0}, 1.0f, 0.0f, {-55, 0, 45, 100}},
      // A single point becomes one plot unit around it.
      {{7, 7, 7, 7}, 1.0f, 0.0f, {6.5f, 6.5f, 7.5f, 7.5f}},
      // No usable window shape (zero-size or minimised): the view keeps its own shape.
      {{0, 0, 100, 50}, 0.0f, 0.0f, {0, 0, 100, 50}},
      {{0, 0, 100, 50}, INFINITY, 0.0f, {0, 0, 100, 50}},
      {{0, 0, 100, 50}, NAN, 0.0f, {0, 0, 100, 50}},
  };
  for (const auto& c : cases) {
    ViewWindow v = c.in;
    HomeFit(v, c.arat, c.f);
    SCOPED_TRACE(testing::Message() << "arat " << c.arat << " in " << c.in.ViewXMin << "," << c.in.ViewYMin << ","
                                    << c.in.ViewXMax << "," << c.in.ViewYMax);
    ExpectView(v, c.out.ViewXMin, c.out.ViewYMin, c.out.ViewXMax, c.out.ViewYMax);
    EXPECT_TRUE(std::isfinite(v.width()) && v.width() > 0 && v.height() > 0);
  }
}

TEST(HomeFit, AspectRatioOfZeroOrMinimisedAreaIsUnusable) {
  EXPECT_FLOAT_EQ(AspectRatio(800, 600), 800.0f / 600.0f);
  EXPECT_EQ(AspectRatio(800, 0), 0.0f);
  EXPECT_EQ(AspectRatio(0, 600), 0.0f);
  EXPECT_EQ(AspectRatio(-1, 600), 0.0f);
}

TEST_F(InFolder, SavedViewRoundTripAndEditorFormat) {
  ViewWindow v{-12.5f, 100.25f, 1500.75f, 2000};
  ASSERT_TRUE(SaveView(SavedViewFile(1), v));
  std::ifstream in("QVZOOM01.TMP");
  double a, b, c, d;
  in >> a >> b >> c >> d;  // minimum X, maximum X, minimum Y, maximum Y
  EXPECT_DOUBLE_EQ(a, -12.5);
  EXPECT_DOUBLE_EQ(b, 1500.75);
  EXPECT_DOUBLE_EQ(c, 100.25);
  EXPECT_DOUBLE_EQ(d, 2000);
  ViewWindow r;
  ASSERT_EQ(RetrieveView(SavedViewFile(1), r), ViewFileStatus::Ok);
  EXPECT_EQ(r, v);
  EXPECT_EQ(SavedViewFile(2), "QVZOOM02.TMP");
}

TEST_F(InFolder, SavedViewWrittenByTheEditorIsReadAsSaved) {
  { std::ofstream("QVZOOM02.TMP") << "  1000.0, 2000.0\r\n 500.0 900.0\r\n"; }
  ViewWindow r;
  ASSERT_EQ(RetrieveView(SavedViewFile(2), r), ViewFileStatus::Ok);
  ExpectView(r, 1000, 500, 2000, 900);
}

TEST_F(InFolder, UnusableSavedViewsAreRefusedAndLeaveTheView) {
  const char* cases[] = {
      "",                     // empty
      "1 2 3\n",              // three numbers
      "a b c d\n",            // not numbers
      "10 10 0 5\n",          // zero width
      "0 5 7 7\n",            // zero height
      "10 0 0 5\n",           // minimum above maximum
      "0 1e39 0 1\n",         // beyond single precision
      "0 , 0 1\n",            // an empty value leaves a place unfilled
  };
  for (const char* text : cases) {
    { std::ofstream("QVZOOM01.TMP", std::ios::trunc) << text; }
    ViewWindow r{1, 2, 3, 4};
    EXPECT_EQ(RetrieveView(SavedViewFile(1), r), ViewFileStatus::Unusable) << '"' << text << '"';
    EXPECT_EQ(r, (ViewWindow{1, 2, 3, 4}));
  }
  fs::remove("QVZOOM01.TMP");
  ViewWindow r{1, 2, 3, 4};
  EXPECT_EQ(RetrieveView(SavedViewFile(1), r), ViewFileStatus::Missing);
}

// A view that cannot be saved is told, with the file and why: a FIFO in place of the file is not
// waited on, a link to a memory device not written into, a folder of its name not taken for it.
// Each is left as it was.
TEST_F(InFolder, AViewThatCannotBeSavedIsToldWithTheFileAndWhy) {
  kit::record::setRootHidden(true);
  struct Case {
    const char* by;  // "fifo", "folder", or the device linked to
    const char* why;
  } cases[] = {
      {"fifo", "a FIFO, not a file"},
      {"folder", "Is a directory"},
      {"/dev/zero", "the device /dev/zero, not a file"},
      {"/dev/full", "the device /dev/full, not a file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.by);
    ASSERT_TRUE(vt_test::placeNoFile("QVZOOM02.TMP", c.by));
    kit::record::reset();
    alarm(10);  // a write that waits fails the test here
    EXPECT_FALSE(SaveView(SavedViewFile(2), ViewWindow{0, 0, 10, 10}));
    alarm(0);
    ASSERT_FALSE(kit::record::log().empty());
    EXPECT_EQ(kit::record::log().back(), "box View Not Saved | The view is not saved: QVZOOM02.TMP could not be written (" +
                                             std::string(c.why) + ", in the folder " + dir_.string() + "). | 1");
    EXPECT_TRUE(vt_test::noFileLeft("QVZOOM02.TMP", c.by));
  }
}
