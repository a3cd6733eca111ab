// The end cap dialog driven by playback on the recording kit: what it shows, and what it stores
// however it is ended (OK, Cancel, its close box, the main window's close request).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "editing/tielines.h"
#include "kit/dialog.h"
#include "kit/events.h"
#include "kit/record.h"
#include "kit/resources.h"
#include "testfiles.h"

namespace {

std::string sourceDir() {
  const char* s = std::getenv("VT_SOURCE_DIR");
  if (s && *s) return s;
  return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().string();
}

class EndCap : public ::testing::Test {
 protected:
  void SetUp() override {
    static const bool loaded =
        kit::addResources(vt_test::readFile(sourceDir() + "/resources/tilk/endcap.txt"), "endcap.txt");
    ASSERT_TRUE(loaded);
    kit::record::reset();
  }
  // Runs the dialog until the script is used up and gives what it shows at that point.
  struct Shown {
    double distance;
    int percent;
    int side;  // 1 behind, 2 in front, 3 none
  };
  Shown shownFor(float distance, int percent) {
    kit::record::playback("");
    float d = distance;
    int p = percent;
    EXPECT_THROW(editing::EndCapDialog(d, p), kit::record::PlaybackEnded);
    EXPECT_TRUE(kit::dialogShown(editing::kEndCapDialog));
    Shown s{kit::getReal(1016), kit::getInt(1018), kit::getRadio(2000)};
    kit::record::reset();
    return s;
  }
};

TEST_F(EndCap, ShowsTheValuesClampedAndTheSideBySign) {
  struct Case {
    float distance;
    int percent;
    double shownDistance;
    int shownPercent;
    int side;
  } cases[] = {
      {-40.0f, 50, 40.0, 50, 1}, {12.5f, 0, 12.5, 1, 2}, {0.0f, 250, 0.0, 100, 3},
      {7.0f, 1, 7.0, 1, 2},      {-0.5f, -3, 0.5, 1, 1},
  };
  for (const Case& c : cases) {
    Shown s = shownFor(c.distance, c.percent);
    EXPECT_EQ(s.distance, c.shownDistance) << c.distance;
    EXPECT_EQ(s.percent, c.shownPercent) << c.percent;
    EXPECT_EQ(s.side, c.side) << c.distance;
  }
}

struct RunCase {
  const char* what;
  float distance;
  int percent;
  const char* script;
  float wantDistance;
  int wantPercent;
};

TEST_F(EndCap, StoresTheValuesHoweverItEnds) {
  const RunCase cases[] = {
      {"behind", 5.0f, 100, "field 103 1016 12.5\nfield 103 1018 80\nradio 103 2000\npush 103 1\n", -12.5f, 80},
      {"in front", -5.0f, 100, "field 103 1016 250\nradio 103 2001\npush 103 1\n", 250.0f, 100},
      {"no extension", 30.0f, 60, "radio 103 2002\npush 103 1\n", 0.0f, 60},
      {"untouched keeps the side", -40.0f, 50, "push 103 1\n", -40.0f, 50},
      {"clamped percent stored", 3.0f, 250, "push 103 1\n", 3.0f, 100},
      // Cancel and the close box end it exactly as OK does.
      {"cancel after typing", 5.0f, 90, "field 103 1016 12.5\nfield 103 1018 80\nradio 103 2000\npush 103 2\n",
       -12.5f, 80},
      {"cancel untouched", 0.0f, 250, "push 103 2\n", 0.0f, 100},
      {"close box after typing", -7.0f, 250, "field 103 1016 99\npush 103 9\n", -99.0f, 100},
      // A value outside its field's range, or a text that is not a number, refuses OK (a box for
      // each field in turn); the dialog goes on with the user's text until the values read.
      {"values out of range refused until they read", 5.0f, 90,
       "field 103 1016 5000\nfield 103 1018 0\npush 103 1\nanswer 1\nfield 103 1016 7,5\npush 103 1\nanswer 1\n"
       "field 103 1018 30\npush 103 1\n",
       7.5f, 30},
      // Cancel is never refused; a text that does not read leaves the value read before it.
      {"text not a number refused, then cancel", 5.0f, 90, "field 103 1016 abc\npush 103 1\nanswer 1\npush 103 2\n",
       5.0f, 90},
      {"help, then OK", 5.0f, 90, "push 103 1014\nfield 103 1018 20\npush 103 1\n", 5.0f, 20},
      {"main window closed", 5.0f, 90, "radio 103 2000\nclose\n", -5.0f, 90},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.what);
    kit::record::reset();
    kit::record::playback(c.script);
    float d = c.distance;
    int p = c.percent;
    try {
      EXPECT_TRUE(editing::EndCapDialog(d, p));
    } catch (const kit::record::PlaybackEnded&) {
      ADD_FAILURE() << "the dialog did not end";
    }
    EXPECT_EQ(d, c.wantDistance);
    EXPECT_EQ(p, c.wantPercent);
    EXPECT_FALSE(kit::dialogLoaded(editing::kEndCapDialog));
    EXPECT_EQ(kit::record::pendingPlayback(), 0);
  }
}

TEST_F(EndCap, HelpShowsItsBoxAndTheDialogGoesOn) {
  kit::record::playback("push 103 1014\npush 103 1\n");
  float d = 1.0f;
  int p = 10;
  EXPECT_TRUE(editing::EndCapDialog(d, p));
  const auto& log = kit::record::log();
  std::vector<std::string> want = {
      "dialog show 103",
      "box Braxenhold Help | Select Direction to Extend Cap, Distance to Extend, and Shrink Factor | 1",
      "dialog hide 103"};
  EXPECT_EQ(log, want);
}

}  // namespace
