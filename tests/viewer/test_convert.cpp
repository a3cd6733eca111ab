// The DXF conversion start (arguments, the program started) and the image save of the window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output_fixture.h"
#include "runtime/paths.h"
#include "viewer/mirrane.h"
#include "viewer/output.h"

namespace {

using Args = std::vector<std::string>;

// One row of the converter table: the plot file text, the plot number, whether the VK argument is
// wanted, the window position and the exact list ConverterArguments must return.
struct ArgCase {
  const char* name;
  const char* filedat;
  int plot;
  bool vk;
  int left, top;
  Args want;
};

// From the rows: FN is the file text without its four-character extension and trailing blanks, NU
// is the plot in four digits (12 gives NU=0012), IX and IY are the position in six digits (120
// gives IX=000120), and VK=VKPCFINF.DAT appears only when vk is true.
const ArgCase kArgCases[] = {
    {"WithProjectFile", "C:\\MINE\\PIT5.PLT", 12, true, 120, 80,
     {"FN=C:\\MINE\\PIT5", "NU=0012", "VK=VKPCFINF.DAT", "IX=000120", "IY=000080"}},
    {"WithoutProjectFile", "C:\\MINE\\PIT5.PLT", 3, false, 120, 80,
     {"FN=C:\\MINE\\PIT5", "NU=0003", "IX=000120", "IY=000080"}},
    {"SmallPosition", "pit5.plt", 7, false, 5, 0, {"FN=pit5", "NU=0007", "IX=000005", "IY=000000"}},
    // Blanks and shell characters stay inside their argument.
    {"PathWithBlankAndShellCharacters", "/data/my plots/a;b $(x).PLT", 1, false, 1, 2,
     {"FN=/data/my plots/a;b $(x)", "NU=0001", "IX=000001", "IY=000002"}},
    // A position six digits cannot hold goes as -1, which DELVOR reads as the kit's default.
    {"NegativePosition", "A.PLT", 2, false, -8, -1, {"FN=A", "NU=0002", "IX=-1", "IY=-1"}},
    {"PositionTooWide", "A.PLT", 2, false, 1000000, 999999, {"FN=A", "NU=0002", "IX=-1", "IY=999999"}},
    {"NameNoLongerThanExtension", ".PLT", 1, false, 0, 0, {"FN=", "NU=0001", "IX=000000", "IY=000000"}},
    {"TrailingBlanksDropped", "B.PLT      ", 2048, false, 0, 0, {"FN=B", "NU=2048", "IX=000000", "IY=000000"}},
};

class ConverterArgs : public ::testing::TestWithParam<ArgCase> {};

TEST_P(ConverterArgs, List) {
  const ArgCase& c = GetParam();
  EXPECT_EQ(viewer::ConverterArguments(c.filedat, c.plot, c.vk, c.left, c.top), c.want);
}

// Each instance is named after its row, so a failure reads as
// Cases/ConverterArgs.List/NegativePosition.
INSTANTIATE_TEST_SUITE_P(Cases, ConverterArgs, ::testing::ValuesIn(kArgCases),
                         [](const auto& info) { return std::string(info.param.name); });

class Output : public outtest::OutputTest {
 protected:
  void TearDown() override {
    // Clearing the main state keeps the FILEDAT and VK set by one test out of the next; the base
    // TearDown then restores the folder and the environment.
    viewer::gMainState = viewer::MainState{};
    OutputTest::TearDown();
  }
};

// F10 starts the converter of the program's own folder with the plot file and plot shown.
TEST_F(Output, ConvertStartsConverterBesideProgram) {
  viewer::gMainState.FILEDAT = "plots dir/PIT 5.PLT";
  viewer::gMainState.VK = true;
  viewer::ConvertCurrentPlot(3);
  std::vector<std::string> starts = logLines("start ");
  ASSERT_EQ(starts.size(), 1u);
  // The command is the program folder text with delvor appended directly. Only the prefix up to
  // IX= is compared, so the position values are left open.
  std::string program = rt::programFolder() + "delvor";
  EXPECT_EQ(starts[0].rfind("start " + program + " FN=plots dir/PIT 5 NU=0003 VK=VKPCFINF.DAT IX=", 0), 0u)
      << starts[0];
}

TEST_F(Output, ImageSaveTakesChosenName) {
  kit::record::playback("file picture.bmp\n");
  viewer::SaveImageAsBitmap();
  EXPECT_EQ(logLines("image "), std::vector<std::string>{"image picture.bmp"});
}

TEST_F(Output, ImageSaveCancelledSavesNothing) {
  // A file answer with no name is how the cancelled dialog is played back.
  kit::record::playback("file\n");
  viewer::SaveImageAsBitmap();
  EXPECT_TRUE(logLines("image ").empty());
}

TEST_F(Output, ScreenBeforePrintIsDelBmp) {
  // No dialog answer is queued, because this save takes the fixed name DEL.BMP.
  viewer::SaveScreenBeforePrint();
  EXPECT_EQ(logLines("image "), std::vector<std::string>{"image DEL.BMP"});
}

}  // namespace
