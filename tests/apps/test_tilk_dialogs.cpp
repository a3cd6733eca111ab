// TILK's dialogs under playback on the demo project, a metric project whose start map is a
// section outside pit design: a refused OK names the label the dialog shows at that moment, a
// number that the dialog reads only under a switch may stay empty while the switch is off, and
// the map stays on the screen behind the tablet set-up (Settings > Redo Digitizer Setup).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "pngread.h"
#include "tilkrun.h"

using namespace tilkrun;

namespace {

// Pens of the demo palette: the section's traces, and the sections in front and behind.
constexpr std::uint32_t kTrace = 0xFF9600, kPartner = 0x78AAFF;

TEST(TilkDialogs, LabelsShownSwitchedFieldsAndTheMapBehindTheTabletSetUp) {
  const fs::path d = demoFolder();
  const std::string before = (d / "before.png").string(), behind = (d / "behind.png").string();
  const std::string play =
      "idle\nshot " + before +
      // Set Level Limits on a section: the labels speak of maps in front and behind, and allow 0 or 1.
      "\nmenu 40094\nfield 20022 8003 2\npush 20022 1\npush 20022 2\nidle\n"
      // The background plot: its scale is read while the plot is enabled, under the metric label.
      "menu 40085\nfield 20021 8014 1\nfield 20021 8013 abc\npush 20021 1\n"
      "field 20021 8014 0\nfield 20021 8013\npush 20021 1\nidle\n"
      // The bullseye: the radius of circle 2 may stay empty while circle 2 is off.
      "menu 40079\nfield 20026 8003 12.5\nfield 20026 8005 1\nfield 20026 8004\npush 20026 1\nidle\n"
      // The tablet set-up, and a picture of the window while it is up.
      "menu 40083\nidle\nshot " + behind + "\npush 20020 2\nidle\nmenu 40032\n";
  TilkRun r = tilk(d, play);
  EXPECT_EQ(r.status, 0) << "a push that did not end its dialog leaves the script out of step";

  // The two refusals, each naming the label as shown; the fields left empty under their
  // switches refused nothing, and the dialogs closed with OK.
  std::vector<std::string> refusals;
  for (const auto& l : r.log)
    if (l.rfind("box Invalid Number | ", 0) == 0) refusals.push_back(l);
  EXPECT_EQ(refusals, (std::vector<std::string>{
                          "box Invalid Number | Number of Maps to Show in FRONT of Current Map: 2 is outside the range 0 to 1. | 1",
                          "box Invalid Number | Scale 1M = ??? M: \"abc\" is not a number. | 1"}));
  EXPECT_LT(r.find("box Invalid Number | Scale"), r.find("dialog hide 20021"));
  EXPECT_LT(r.find("dialog hide 20021"), r.find("dialog show 20026"));
  EXPECT_TRUE(r.has("menu text 40079 | Set Bullseye Cursor (12.5,0.)"));
  EXPECT_LT(r.find("dialog show 20020"), r.find("dialog hide 20020"));

  // Behind the set-up dialog the window shows what it showed before, map included: the pictures
  // differ only where the dialog lies, and the map's own pixels show around it.
  const vt_test::Picture a = readShot(before), b = readShot(behind);
  ASSERT_TRUE(a.ok() && b.ok());
  ASSERT_EQ(a.width, b.width);
  ASSERT_EQ(a.height, b.height);
  const std::uint32_t background = a.at(a.width / 2, a.height / 5);
  EXPECT_NE(background, 0xFFFFFFu);
  unsigned left = a.width, right = 0, top = a.height, bottom = 0;
  for (unsigned y = 0; y < a.height; ++y)
    for (unsigned x = 0; x < a.width; ++x)
      if (a.at(x, y) != b.at(x, y)) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  ASSERT_LE(left, right) << "the dialog shows";
  int around = 0, mapAround = 0, differ = 0;
  for (unsigned y = 0; y < a.height; ++y)
    for (unsigned x = 0; x < a.width; ++x) {
      const bool inside = x >= left && x <= right && y >= top && y <= bottom;
      if (inside) {
        differ += a.at(x, y) != b.at(x, y);
        continue;
      }
      ++around;
      const std::uint32_t c = b.at(x, y);
      mapAround += (c == kTrace || c == kPartner) && c == a.at(x, y);
    }
  // The dialog's rectangle leaves a border of the window on every side; what lies there is as
  // before, and holds drawn traces, not a blank area.
  EXPECT_GT(top, 40u);
  EXPECT_LT(bottom, a.height - 40);
  EXPECT_GT(left, 0u);
  EXPECT_LT(right, a.width - 1);
  EXPECT_GT(around, 20000);
  EXPECT_GT(mapAround, 50) << "traces around the dialog";
  EXPECT_GT(differ, 100000) << "the dialog covers much of the window";
}

}  // namespace
