// The main routine's file loop on the recording kit: arguments, flag files, missing and damaged
// plot files, stop codes and the file dialog.
#include "viewer/mirrane.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/projectinfo.h"
#include "kit/record.h"
#include "kit/resources.h"
#include "viewer/displaylist.h"
#include "viewer/interpreter.h"
#include "testfiles.h"
#include "tests/viewer/viewerfixture.h"

namespace {

namespace fs = std::filesystem;

using vt_test::readFile;
using vt_test::writeFile;

class MainLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    viewertest::loadViewerResources();
    kit::record::reset();
    viewertest::enterTestFolder(dir_, old_);
    viewer::gMainState = {};
    viewer::gWindowFlags = {};
    viewer::gPlotReaderState = {};
  }
  void TearDown() override { fs::current_path(old_); }

  // Runs the program with the arguments; -3 when it asked for more playback than given.
  int run(std::vector<std::string> args) {
    args.insert(args.begin(), "mirrane");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    try {
      return viewer::MirraneMain(int(args.size()), argv.data());
    } catch (const kit::record::PlaybackEnded&) {
      return -3;
    }
  }
  bool logged(const std::string& prefix) {
    for (const auto& l : kit::record::log())
      if (l.rfind(prefix, 0) == 0) return true;
    return false;
  }
  std::string logText() {
    std::string s;
    for (const auto& l : kit::record::log()) s += l + "\n";
    return s;
  }

  fs::path dir_, old_;
};

const char* kPlot = "39\n0,0,100,10,10,100\n6\n2\n3\n0,0\n1\n5,5\n8\n1.\n4\n1,1\n90\nAB\n9\n";

TEST_F(MainLoop, ShowsTheNamedFileAndEnds) {
  writeFile("PLOT1.PLT", kPlot);
  kit::record::playback("close\n");
  EXPECT_EQ(run({"FN=PLOT1", "PREVIEW"}), 0) << logText();
  EXPECT_TRUE(logged("title PLOT1.PLT")) << logText();
  EXPECT_EQ(kit::record::pendingPlayback(), 0);
  EXPECT_EQ(viewer::gDisplayList.NSECT, 1);
  EXPECT_TRUE(fs::exists("PROJINFO.DAT"));  // a project without one gets the defaults
  EXPECT_EQ(viewer::WorkFolder(), "");       // the work files and their folder are gone
}

// "FN=" takes the root with or without ".PLT"; a file that is not there is named in the box.
TEST_F(MainLoop, TheNamedPlotFileIsOpenedOrNamedAsMissing) {
  writeFile("PLOT1.PLT", kPlot);
  writeFile("TWICE.PLT.PLT", kPlot);
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string expect;  // the title shown, or the box
  } cases[] = {
      {{"FN=PLOT1", "PREVIEW"}, 0, "title PLOT1.PLT"},
      {{"FN=PLOT1.PLT", "PREVIEW"}, 0, "title PLOT1.PLT"},
      {{"FN=PLOT1.plt", "PREVIEWXYZ"}, 0, "title PLOT1.plt"},
      {{"FN=TWICE.PLT.PLT", "PREVIEW"}, 0, "title TWICE.PLT.PLT"},
      {{"FN=NOSUCH", "PREVIEW"}, 1, "box PLOT FILE Error | NOSUCH.PLT does not exist. | "},
      {{"FN=NOSUCH.PLT", "PREVIEW"}, 1, "box PLOT FILE Error | NOSUCH.PLT does not exist. | "},
      {{"PREVIEW"}, 1, "box PLOT FILE Error | No plot file is named. | "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    kit::record::reset();
    viewer::gMainState = {};
    viewer::gWindowFlags = {};
    viewer::gPlotReaderState = {};
    kit::record::playback("close\n");
    EXPECT_EQ(run(c.args), c.status) << logText();
    EXPECT_TRUE(logged(c.expect)) << logText();
  }
}

TEST_F(MainLoop, ADamagedFileEndsWithItsMessage) {
  writeFile("BAD.PLT", "3\n0,0\n1\n1,x\n9\n");
  EXPECT_EQ(run({"FN=BAD", "PREVIEW"}), 1);
  EXPECT_TRUE(logged("box PLOT FILE Error | Error in reading plot input data file.")) << logText();
  EXPECT_EQ(viewer::WorkFolder(), "");
}

TEST_F(MainLoop, AStopCodeEndsTheRunWithoutTheWindow) {
  writeFile("STOP.PLT", "3\n0,0\n1\n1,1\n17\n");
  EXPECT_EQ(run({"FN=STOP", "PREVIEW"}), 0) << logText();
  EXPECT_EQ(viewer::gDisplayList.NVECT, 1);
}

TEST_F(MainLoop, MetricProjectsScaleThePreviewScale) {
  common::DefaultProjInfo(common::gProjectInfo);
  common::gProjectInfo.UNITS = "METERS";
  common::WriteProjInfo();
  writeFile("M.PLT", "17\n");
  EXPECT_EQ(run({"FN=M", "PREVIEW"}), 0);
  EXPECT_FLOAT_EQ(viewer::gPlotReaderState.SCOLD, 0.0254f);
}

TEST_F(MainLoop, WindowPositionArguments) {
  writeFile("P.PLT", "17\n");
  EXPECT_EQ(run({"IX=120", "IY=bad", "FN=P", "PREVIEW"}), 0);
  EXPECT_EQ(viewer::gMainState.IX, 120);
  EXPECT_EQ(viewer::gMainState.IY, -1);
}

TEST_F(MainLoop, TheTextFlagFileSwitchesTextOn) {
  writeFile("PREVIEW.FLG", " Preview Off Flag\n");
  writeFile("P.PLT", "17\n");
  EXPECT_EQ(run({"FN=P", "PREVIEW"}), 0);
  EXPECT_FALSE(viewer::gWindowFlags.TEXTOFF);
}

// Without arguments the file dialog chooses each file until it is cancelled; the no-title-block
// flag file spares the scale dialog.
TEST_F(MainLoop, TheFileDialogLoopsUntilCancelled) {
  writeFile("QV_NoTitleBlockFlagFile.FLG", "");
  writeFile("A.PLT", kPlot);
  writeFile("B.PLT", "45\nSecond\n3\n0,0\n1\n1,1\n9\n");
  kit::record::playback("file A.PLT\nclose\nfile B.PLT\nclose\nfile\n");
  EXPECT_EQ(run({}), 0) << logText();
  EXPECT_TRUE(logged("title A.PLT"));
  EXPECT_TRUE(logged("title B.PLT"));
  EXPECT_EQ(kit::record::pendingPlayback(), 0);
  EXPECT_EQ(viewer::gDisplayList.SECTNAME[1], "Second");
  EXPECT_FLOAT_EQ(viewer::gPlotReaderState.SCOLD, 1.0f);
}

// Only an upper-case "PREVIEW" at the start of an argument spares the scale dialog.
TEST_F(MainLoop, PreviewArgumentIsMatchedInUpperCaseOnly) {
  struct Case {
    const char* arg;
    bool dialog;
  } cases[] = {{"PREVIEW", false}, {"PREVIEWXYZ", false}, {"preview", true}, {"Preview", true},
               {"XPREVIEW", true}};
  writeFile("P.PLT", "17\n");
  for (const auto& c : cases) {
    kit::record::reset();
    kit::record::playback("push 102 1\n");
    EXPECT_EQ(run({"FN=P", c.arg}), 0) << c.arg;
    EXPECT_EQ(logged("dialog show 102"), c.dialog) << c.arg;
    EXPECT_EQ(kit::record::pendingPlayback(), c.dialog ? 0 : 1) << c.arg;
  }
}

// "Select New Plot" in a run with arguments: the next file comes from the file dialog, the
// arguments are no longer looked at (no PREVIEW: the scale dialog is shown; no VK: the converter
// is started without it), and cancelling the dialog ends the program.
TEST_F(MainLoop, SelectNewPlotLeavesTheArgumentsBehind) {
  writeFile("A.PLT", kPlot);
  writeFile("B.PLT", kPlot);
  kit::record::playback(
      "menu 40027\nmenu 40652\n"
      "file B.PLT\npush 102 1\nmenu 40027\nclose\n"
      "file\n");
  EXPECT_EQ(run({"FN=A", "VK=1", "PREVIEW"}), 0) << logText();
  EXPECT_EQ(kit::record::pendingPlayback(), 0);
  std::vector<std::string> starts, dialogs;
  for (const auto& l : kit::record::log()) {
    if (l.rfind("start ", 0) == 0) starts.push_back(l);
    if (l == "dialog show 102") dialogs.push_back(l);
  }
  ASSERT_EQ(starts.size(), 2u) << logText();
  EXPECT_NE(starts[0].find(" FN=A NU=0001 VK=VKPCFINF.DAT IX="), std::string::npos) << starts[0];
  EXPECT_NE(starts[1].find(" FN=B NU=0001 IX="), std::string::npos) << starts[1];
  EXPECT_EQ(dialogs.size(), 1u);  // only for the file chosen after "Select New Plot"
  EXPECT_TRUE(logged("title B.PLT"));
}

// A plot file in a deep folder: the whole path chosen in the dialog, or given with "FN=", is
// opened, not a name cut to a fixed width (which would report an existing file as missing).
TEST_F(MainLoop, LongPlotPathsAreKeptWhole) {
  fs::path deep = dir_;
  while (deep.string().size() < 300) deep /= "a folder of the project with a long name";
  fs::create_directories(deep);
  writeFile(deep / "LONG.PLT", kPlot);
  const std::string root = (deep / "LONG").string();

  kit::record::playback("file " + root + ".PLT\npush 102 1\nclose\nfile\n");
  EXPECT_EQ(run({}), 0) << logText();
  EXPECT_TRUE(logged("title " + root + ".PLT")) << logText();
  EXPECT_FALSE(logged("box PLOT FILE Error"));

  kit::record::reset();
  viewer::gMainState = {};
  kit::record::playback("menu 40027\nclose\n");
  EXPECT_EQ(run({"FN=" + root, "PREVIEW"}), 0) << logText();
  EXPECT_TRUE(logged("title " + root + ".PLT")) << logText();
  EXPECT_TRUE(logged("start ")) << logText();
  for (const auto& l : kit::record::log()) {
    if (l.rfind("start ", 0) == 0) {
      EXPECT_NE(l.find(" FN=" + root + " NU=0001"), std::string::npos) << l;
    }
  }
}

}  // namespace
