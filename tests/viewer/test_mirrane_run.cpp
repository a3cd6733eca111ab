// The built program under playback: the demo plot file is shown and the run ends cleanly; a
// damaged plot file ends the run with its message and a failure status.
#include <gtest/gtest.h>

#include "pngread.h"
#include "runprogram.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kit/os.h"


namespace {

namespace fs = std::filesystem;

using vt_test::readFile;
using vt_test::runIn;
using vt_test::writeFile;

class MirraneRun : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* bin = std::getenv("VT_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    bin_ = bin;
    const char* work = std::getenv("VT_TEST_WORK");
    dir_ = fs::absolute(fs::path(work ? work : ".") /
                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  int mirrane(const std::vector<std::string>& args, const std::string& play) {
    writeFile(dir_ / "play.txt", play);
    return runIn(dir_, bin_ + "/mirrane", args,
                 {"KIT_PLAYBACK=" + (dir_ / "play.txt").string(), "KIT_LOG=" + (dir_ / "log.txt").string(),
                  // Leaks inside the system's font libraries are not the program's.
                  "ASAN_OPTIONS=detect_leaks=0"});
  }
  std::string log() { return readFile(dir_ / "log.txt"); }

  std::string bin_;
  fs::path dir_;
};

TEST_F(MirraneRun, ShowsTheDemoPlotAndEndsCleanly) {
  ASSERT_EQ(runIn(dir_, bin_ + "/vt-demo", {dir_.string()}, {}), 0);
  ASSERT_TRUE(fs::exists(dir_ / "DEMOPLOT.PLT"));
  fs::path shot = dir_ / "demo.png";
  EXPECT_EQ(mirrane({"FN=DEMOPLOT", "PREVIEW"}, "idle\nshot " + shot.string() + "\nclose\n"), 0) << log();
  EXPECT_NE(log().find("title DEMOPLOT.PLT"), std::string::npos) << log();
  EXPECT_EQ(log().find("box "), std::string::npos) << log();
  ASSERT_TRUE(fs::exists(shot));
  EXPECT_GT(kit::fileSize(shot.string()), 1000);
  // No work files are left behind in the project folder.
  for (const auto& e : fs::directory_iterator(dir_))
    EXPECT_EQ(e.path().filename().string().find("Mirrane"), std::string::npos) << e.path();
}

// A FIFO, or a link to a memory device, in place of a file the viewer writes (the flag file at
// the end, a saved view): refused at once with a box naming the file and what stands there, and
// left as it is; the run goes on to its end (a viewer still running after 5 seconds is killed).
TEST_F(MirraneRun, AFifoOrADeviceInPlaceOfAnOutputIsNamedAndTheRunGoesOn) {
  ASSERT_EQ(runIn(dir_, bin_ + "/vt-demo", {dir_.string()}, {}), 0);
  struct Case {
    const char* file;
    const char* by;   // "": a FIFO, else the device linked to
    const char* box;  // "@": what stands there, "#": the folder
  } cases[] = {
      {"PREVIEW.FLG", "",
       "box PLOT FILE Error | The flag file PREVIEW.FLG cannot be written (@, in the folder #): whether text was shown "
       "is not recorded. | 1"},
      {"PREVIEW.FLG", "/dev/full",
       "box PLOT FILE Error | The flag file PREVIEW.FLG cannot be written (@, in the folder #): whether text was shown "
       "is not recorded. | 1"},
      {"QVZOOM01.TMP", "", "box View Not Saved | The view is not saved: QVZOOM01.TMP could not be written (@, in the folder #). | 1"},
      {"QVZOOM01.TMP", "/dev/zero",
       "box View Not Saved | The view is not saved: QVZOOM01.TMP could not be written (@, in the folder #). | 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.by);
    const fs::path p = dir_ / c.file;
    ASSERT_TRUE(vt_test::placeNoFile(p, c.by));
    fs::remove(dir_ / "log.txt");
    writeFile(dir_ / "play.txt", "idle\nkey F5\nidle\nclose\n");
    EXPECT_EQ(runIn(dir_, bin_ + "/mirrane", {"FN=DEMOPLOT", "PREVIEW"},
                    {"KIT_PLAYBACK=" + (dir_ / "play.txt").string(), "KIT_LOG=" + (dir_ / "log.txt").string(),
                     "ASAN_OPTIONS=detect_leaks=0"},
                    {}, 5),
              0);
    std::string box = c.box;
    box.replace(box.find('@'), 1, vt_test::noFileText(c.by));
    box.replace(box.find('#'), 1, dir_.string());
    EXPECT_NE(log().find(box + "\n"), std::string::npos) << box << "\n" << log();
    EXPECT_TRUE(vt_test::noFileLeft(p, c.by));
    fs::remove(p);
  }
}

// Started for a user on a machine without a display, the program says what it needs and ends,
// instead of running where nobody can see it.
TEST_F(MirraneRun, WithoutADisplayOrPlaybackItSaysWhyAndEnds) {
  ASSERT_EQ(runIn(dir_, bin_ + "/vt-demo", {dir_.string()}, {}), 0);
  const std::string mirrane = bin_ + "/mirrane";
  EXPECT_EQ(runIn(dir_, "/bin/sh", {"-c", "exec timeout 60 '" + mirrane + "' FN=DEMOPLOT 2> err.txt"},
                  {"QT_QPA_PLATFORM=", "DISPLAY=", "WAYLAND_DISPLAY=", "KIT_PLAYBACK=", "ASAN_OPTIONS=detect_leaks=0"}),
            2);
  const std::string err = readFile(dir_ / "err.txt");
  EXPECT_NE(err.find("needs a display"), std::string::npos) << err;
  EXPECT_NE(err.find("KIT_PLAYBACK"), std::string::npos) << err;
}

// The parts of the status bar in a shot, left to right: each part's frame (its top edge, a run
// of grey in the row that holds most of it near the bottom) and the ink of its text (the first
// and last column with a dark pixel inside the frame, -1 when there is none, and how many
// columns hold one).
struct ShotPart {
  int left, right, inkLeft = -1, inkRight = -1, inkColumns = 0;
};

std::vector<ShotPart> statusParts(const vt_test::Picture& shot) {
  auto grey = [&](unsigned x, unsigned y) {
    const std::uint32_t c = shot.at(x, y);
    const int sum = int(c >> 16 & 255) + int(c >> 8 & 255) + int(c & 255);
    return sum >= 300 && sum < 600;
  };
  auto dark = [&](unsigned x, unsigned y) {
    const std::uint32_t c = shot.at(x, y);
    return int(c >> 16 & 255) + int(c >> 8 & 255) + int(c & 255) < 300;
  };
  unsigned top = 0;
  int most = -1;
  for (unsigned y = shot.height - 40; y < shot.height; ++y) {
    int n = 0;
    for (unsigned x = 0; x < shot.width; ++x) n += grey(x, y);
    if (n > most) most = n, top = y;
  }
  std::vector<ShotPart> parts;
  for (unsigned x = 0; x < shot.width;) {
    if (!grey(x, top)) {
      ++x;
      continue;
    }
    ShotPart p{int(x), int(x)};
    while (x < shot.width && grey(x, top)) p.right = int(x++);
    for (int c = p.left + 1; c <= p.right; ++c)
      for (unsigned y = top + 1; y < top + 18 && y < shot.height; ++y)
        if (dark(unsigned(c), y)) {
          if (p.inkLeft < 0) p.inkLeft = c;
          p.inkRight = c;
          ++p.inkColumns;
          break;
        }
    if (p.right - p.left >= 4) parts.push_back(p);
  }
  return parts;
}

// MIRRANE's status bar while the measuring line runs, at 1024 x 768 with the font at 96 and at
// 120 dots per inch (a desktop's larger text) and in the 800 x 600 of a headless run: the
// measure shows beside the six read-outs of the cursor, whole or, where only that lets the plot
// name show whole too, with its runs of blanks shown as one; else the plot name gives way. Each
// text is compared with the same text in a shot of a window wide enough for every text at the
// same font: the ink of a whole text is as wide (to a pixel); a squeezed text keeps its glyphs
// (as many inked columns, to a glyph's placement) in no more width; both end inside their part.
TEST_F(MirraneRun, TheMeasureKeepsItsGlyphsBesideTheReadOuts) {
  ASSERT_EQ(runIn(dir_, bin_ + "/vt-demo", {dir_.string()}, {}), 0);
  auto shotAt = [&](int width, int height, int dpi) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height) + "-" + std::to_string(dpi);
    const fs::path screen = dir_ / ("screen" + size + ".json"), shot = dir_ / ("measure" + size + ".png");
    writeFile(screen, "{\"screens\": [{\"name\": \"s\", \"x\": 0, \"y\": 0, \"width\": " + std::to_string(width) +
                          ", \"height\": " + std::to_string(height) + ", \"logicalDpi\": " + std::to_string(dpi) +
                          ", \"logicalBaseDpi\": 96, \"dpr\": 1}]}");
    writeFile(dir_ / "play.txt", "idle\nclick 300 300 2\nmove 400 400\nidle\nshot " + shot.string() + "\nclose\n");
    EXPECT_EQ(runIn(dir_, bin_ + "/mirrane", {"FN=DEMOPLOT", "PREVIEW"},
                    {"KIT_PLAYBACK=" + (dir_ / "play.txt").string(), "KIT_LOG=" + (dir_ / "log.txt").string(),
                     "QT_QPA_PLATFORM=offscreen:configfile=" + screen.string(), "ASAN_OPTIONS=detect_leaks=0"}),
              0)
        << log();
    EXPECT_NE(log().find("status 7 | DX:    100.0 DY:    100.0 Dist:     141.4 Azm:  45.0"), std::string::npos)
        << log();
    return statusParts(vt_test::readPng(shot));
  };
  const struct {
    int width, height, dpi;
    bool squeezed, nameWhole;
  } cases[] = {{1024, 768, 96, false, true}, {1024, 768, 120, true, true}, {800, 600, 96, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " at " + std::to_string(c.dpi) + " dpi");
    const std::vector<ShotPart> wide = shotAt(2000, 1500, c.dpi), shown = shotAt(c.width, c.height, c.dpi);
    ASSERT_EQ(wide.size(), 8u);
    ASSERT_EQ(shown.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i) {
      SCOPED_TRACE("part " + std::to_string(i + 1));
      ASSERT_GE(wide[i].inkLeft, 0);
      EXPECT_LT(wide[i].inkRight, wide[i].right - 1) << "whole in the wide window";
      if (i == 7 && !c.nameWhole) continue;  // the plot name gives way
      ASSERT_GE(shown[i].inkLeft, 0);
      // A glyph may fall a pixel wider on another place of the row; a cut text loses glyphs.
      const int ink = shown[i].inkRight - shown[i].inkLeft, wholeInk = wide[i].inkRight - wide[i].inkLeft;
      if (c.squeezed && i < 7) {
        EXPECT_LE(ink, wholeInk + 1);
        EXPECT_NEAR(shown[i].inkColumns, wide[i].inkColumns, 3);
      } else {
        EXPECT_NEAR(ink, wholeInk, 1);
      }
      EXPECT_LT(shown[i].inkRight, shown[i].right - 1);
    }
  }
}

TEST_F(MirraneRun, ADamagedPlotFileEndsWithItsMessage) {
  writeFile(dir_ / "BAD.PLT", "3\n0,0\n1\n5\n");
  EXPECT_EQ(mirrane({"FN=BAD", "PREVIEW"}, "idle\n"), 1) << log();
  EXPECT_NE(log().find("box PLOT FILE Error | Error in reading plot input data file."), std::string::npos)
      << log();
  EXPECT_EQ(log().find("playback ended"), std::string::npos) << log();
}

TEST_F(MirraneRun, AnIllegalCodeEndsWithItsMessage) {
  writeFile(dir_ / "CODE.PLT", "3\n0,0\n52\n");
  EXPECT_EQ(mirrane({"FN=CODE", "PREVIEW"}, "idle\n"), 1) << log();
  EXPECT_NE(log().find("box FILE Error | Error in plot file.  Illegal Plot Code."), std::string::npos)
      << log();
}

}  // namespace
