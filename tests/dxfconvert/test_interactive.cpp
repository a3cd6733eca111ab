// Interactive runs of the main routine on the recording kit: the captions of the options dialog,
// the messages of bad file names, and the root window's place and size.
#include <gtest/gtest.h>

#include "dlg_fixture.h"
#include "dxfconvert/delvor.h"
#include "common/settings.h"
#include "dxfconvert/ui.h"
#include "kit/core/core.h"
#include "kit/dialog.h"
#include "runtime/units.h"

using namespace dxfconvert;
using namespace dlgtest;

namespace {

class Interactive : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    setenv("APPDATA", (dir_ / "appdata").c_str(), 1);
    std::string plot;
    for (int k = 1; k <= 3; ++k) plot += "39\n0,0,0,100,100,0\n6\n1\n3\n0,0\n1\n1,1\n" + std::string(k < 3 ? "7\n" : "9\n");
    writeFile("T.PLT", plot);
    writeFile("T.SCL", "0 100 0 100\n");
  }
  void TearDown() override {
    rt::closeAllUnits();
    DialogTest::TearDown();
  }
  // Runs the main routine until the script runs out or the run ends; the exit status, or -1
  // when the script ran out.
  static int run(const std::vector<std::string>& args, const std::string& script) {
    play(script);
    try {
      return RunDelvor(args);
    } catch (const RunEnd& e) {
      return e.status;
    } catch (const kit::record::PlaybackEnded&) {
      return -1;
    }
  }
  static std::string caption(int dialog) {
    auto& ds = kit::core::state().dialogs;
    auto it = ds.find(dialog);
    return it == ds.end() ? "(not loaded)" : it->second->title;
  }
};

struct CaptionCase {
  const char* name;
  std::vector<std::string> args;
  const char* script;  // ends while the dialog is shown
  const char* caption;
};

class Captions : public Interactive, public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(Captions, NameThePlotFileAndPlot) {
  EXPECT_EQ(run(GetParam().args, GetParam().script), -1);
  ASSERT_TRUE(kit::dialogShown(101));
  EXPECT_EQ(caption(101), GetParam().caption);
}

const CaptionCase kCaptions[] = {
    {"AllPlots", {"FN=T"}, "", "Convert File T.PLT to ACAD DXF"},
    {"ViewersPlot", {"FN=T", "NU=0002"}, "", "Convert File T.PLT Plot # 0002 to ACAD DXF"},
    {"LaterPlot", {"FN=T"}, "push 101 1\n", "Convert File T.PLT to ACAD DXF, plot #0002"},
    {"ThirdPlot", {"FN=T"}, "push 101 1\npush 101 1\n", "Convert File T.PLT to ACAD DXF, plot #0003"},
};

INSTANTIATE_TEST_SUITE_P(Runs, Captions, ::testing::ValuesIn(kCaptions),
                         [](const auto& info) { return std::string(info.param.name); });

// The viewer's plot number: the plot file field shows the file of FN=, and the multiple-plot
// choice is locked to one file per plot.
TEST_F(Interactive, TheViewersPlotFillsThePlotField) {
  EXPECT_EQ(run({"FN=T", "NU=0002"}, ""), -1);
  EXPECT_EQ(kit::getText(1033), "T.PLT");
  EXPECT_EQ(kit::getRadio(2010), 1);
  EXPECT_FALSE(kit::fieldEnabled(2010));
}

TEST_F(Interactive, FnAloneFillsThePlotField) {
  EXPECT_EQ(run({"FN=T"}, ""), -1);
  EXPECT_EQ(kit::getText(1033), "T.PLT");
}

struct NameCase {
  const char* name;
  const char* script;
  const char* message;
};

class BadNames : public Interactive, public ::testing::WithParamInterface<NameCase> {};

// The error box of a bad name is left open by the script: its text is the message.
TEST_P(BadNames, GiveTheirMessageBeforeAnythingIsWritten) {
  EXPECT_EQ(run({"FN=T"}, GetParam().script), -1);
  ASSERT_TRUE(kit::dialogShown(10520));
  EXPECT_EQ(kit::getText(1002), GetParam().message);
  EXPECT_FALSE(std::filesystem::exists("QVPLOT.DXF"));
  EXPECT_FALSE(std::filesystem::exists("OUT.TXT"));
  // The new set was not saved.
  EXPECT_EQ(std::filesystem::file_size("DELVOR.ANS"), 0u);
}

const NameCase kBadNames[] = {
    {"PlotFile", "field 101 1033 T.TXT\npush 101 1\n", "Illegal plot file chosen.  File MUST have .PLT extension"},
    {"DxfFile", "field 101 1016 OUT.TXT\npush 101 1\n", "Illegal output file chosen.  File MUST have .DXF extension"},
};

INSTANTIATE_TEST_SUITE_P(Fields, BadNames, ::testing::ValuesIn(kBadNames),
                         [](const auto& info) { return std::string(info.param.name); });

// All plots in one file need no numbered names: any output name is taken.
TEST_F(Interactive, OneFileForAllTakesAnyOutputName) {
  EXPECT_EQ(run({"FN=T"}, "radio 101 2011\nfield 101 1016 OUT.TXT\npush 101 1\n"), 0);
  EXPECT_TRUE(std::filesystem::exists("OUT.TXT"));
}

struct PlaceCase {
  const char* name;
  std::vector<std::string> args;
  int left, top;  // the recording kit's default place is 100, 100
};

class WindowPlace : public Interactive, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(WindowPlace, ComesFromIxAndIy) {
  run(GetParam().args, "");
  EXPECT_EQ(kit::windowInfo(kit::InfoLeft), GetParam().left);
  EXPECT_EQ(kit::windowInfo(kit::InfoTop), GetParam().top);
}

const PlaceCase kPlaces[] = {
    {"Given", {"FN=T", "NU=0001", "IX=000120", "IY=000045"}, 120, 45},
    {"Asterisks", {"FN=T", "IX=******", "IY=******"}, 100, 100},
    {"LowerCaseIgnored", {"FN=T", "ix=000120", "iy=000045"}, 100, 100},
};

INSTANTIATE_TEST_SUITE_P(Args, WindowPlace, ::testing::ValuesIn(kPlaces),
                         [](const auto& info) { return std::string(info.param.name); });

struct SizeCase {
  const char* name;
  const char* file;  // nullptr: no file
  int width, height;
};

class WindowSize : public Interactive, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(WindowSize, ComesFromTheUsersSettings) {
  if (GetParam().file) {
    std::string path;
    common::PAppData("WININFO.DAT", path, "QV");
    writeFile(path, GetParam().file);
  }
  run({"FN=T"}, "");
  EXPECT_EQ(kit::core::state().root.width, GetParam().width);
  EXPECT_EQ(kit::core::state().root.height, GetParam().height);
  // The run's files are looked for in the folder it was started in.
  EXPECT_EQ(std::filesystem::current_path(), dir_);
}

const SizeCase kSizes[] = {
    {"Missing", nullptr, 1000, 700},
    {"Given", "1200 840\n", 1200, 840},
    {"CommaSeparated", "900,600\n", 900, 600},
    {"Unreadable", "wide\n", 1000, 700},
};

INSTANTIATE_TEST_SUITE_P(Settings, WindowSize, ::testing::ValuesIn(kSizes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
