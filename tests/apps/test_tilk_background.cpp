// TILK's background plot on the demo project: chosen in its dialog, shown behind the bench being
// edited in pit design, following the bench, its texts hidden with F3, and kept in the answer
// set at the end.
#include <gtest/gtest.h>

#include "pngread.h"
#include "tilkrun.h"

namespace fs = std::filesystem;
using namespace tilkrun;

namespace {

// Pens of "DEMOBKG.PLT" in the demo palette: the ore polygon, the stockpile pad, the texts.
constexpr std::uint32_t kOreBlue = 0x466EFF, kPadRed = 0x730000, kTextTeal = 0x00A0A0;
constexpr std::size_t kCurLevel = 84, kPlotFileName = 124, kPlotEnabled = 636, kShowPlot = 640,
                      kSingleLevelView = 680;

TEST(TilkBackground, ChosenPlotFollowsTheBenchAndHidesItsTexts) {
  const fs::path d = demoFolder();
  ASSERT_TRUE(fs::exists(d / "DEMOBKG.PLT"));
  // Bench 1235 of the pit design, one bench at a time.
  patchAnswers(d / "PITDIG.ANS", {{kCurLevel, 10}, {kSingleLevelView, 1}});
  const std::string play =
      "idle\n"
      "menu 40085\n"
      "file " + (fs::absolute(d) / "DEMOBKG.PLT").string() + "\n"
      "push 20021 8004\n"
      "field 20021 8014 1\n"
      "field 20021 8006 1\n"
      "field 20021 8007 1\n"
      "field 20021 8008 1\n"
      "field 20021 8009 1\n"
      "push 20021 1\n"
      "idle\n"
      "shot bkg-1235.png\n"
      "key KP+\n"
      "idle\n"
      "shot bkg-1250.png\n"
      "key F3\n"
      "idle\n"
      "shot bkg-f3.png\n"
      "answer 1\n"
      "close\n";
  const TilkRun r = tilk(d, play, {"FL=DOPITS"});
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(r.hasStart("box PLOT")) << "no read, fit or coordinate message";
  EXPECT_FALSE(r.hasStart("box FILE Error"));
  const vt_test::Picture b1235 = readShot(d / "bkg-1235.png"), b1250 = readShot(d / "bkg-1250.png"),
                         hidden = readShot(d / "bkg-f3.png");
  EXPECT_GT(b1235.count(kOreBlue), 100);
  EXPECT_GT(b1235.count(kPadRed), 100);
  EXPECT_GT(b1235.count(kTextTeal), 20);
  // The bench above has the wider pit and the larger ore polygon.
  EXPECT_GT(b1250.count(kOreBlue), b1235.count(kOreBlue) + 50);
  // Texts hidden: the file holds several plots, so no character is drawn; the rest stays.
  EXPECT_EQ(hidden.count(kTextTeal), 0);
  EXPECT_EQ(hidden.count(kOreBlue), b1250.count(kOreBlue));
  // The plot stays chosen and shown in the answer set written at shutdown.
  const std::string rec = ansRecord(d, "PITDIG.ANS", 1);
  EXPECT_EQ(rec.substr(kPlotFileName, 11), "DEMOBKG.PLT");
  EXPECT_EQ(rec.substr(kPlotFileName + 11, 1), " ");
  EXPECT_EQ(le32(rec, kPlotEnabled), 1u);
  EXPECT_EQ(le32(rec, kShowPlot), 1u);
}

// Outside pit design, on "Section N-S 600": the file's section plot stands on the map's own
// easting, to the last bit of the reals, and is fitted without a warning.
TEST(TilkBackground, SectionPlotFitsItsMapWithoutAWarning) {
  const fs::path d = demoFolder();
  const TilkRun r = tilk(d, "idle\nmenu 40085\nfile " + (fs::absolute(d) / "DEMOBKG.PLT").string() +
                                "\npush 20021 8004\nfield 20021 8014 1\npush 20021 1\nidle\nanswer 1\nclose\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.has("title Digitize Section N-S 600"));
  EXPECT_TRUE(r.has("dialog hide 20021"));
  EXPECT_FALSE(r.hasStart("box PLOT")) << "no fit or coordinate message";
}

}  // namespace
