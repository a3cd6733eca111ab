// The built program in batch runs: the demo plot converts to the same bytes whatever the locale
// of the user, and with or without a working display; the batch scale sizes the scaled records.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "runprogram.h"

namespace {

namespace fs = std::filesystem;

using vt_test::readFile;
using vt_test::runIn;

class BatchRun : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* bin = std::getenv("VT_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    bin_ = bin;
    const char* work = std::getenv("VT_TEST_WORK");
    dir_ = fs::absolute(fs::path(work ? work : ".") / ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    ASSERT_EQ(runIn(dir_, bin_ + "/vt-demo", {dir_.string()}, {}), 0);
    ASSERT_TRUE(fs::exists(dir_ / "DEMOPLOT.PLT"));
  }
  int delvor(const std::string& out, const std::vector<std::string>& env) {
    return runIn(dir_, bin_ + "/delvor", {"BATCH", "DEMOPLOT.PLT", out}, env);
  }
  static bool localeInstalled(const char* name) {
    const std::string was = std::setlocale(LC_ALL, nullptr);
    const bool ok = std::setlocale(LC_ALL, name) != nullptr;
    std::setlocale(LC_ALL, was.c_str());
    return ok;
  }

  std::string bin_;
  fs::path dir_;
};

TEST_F(BatchRun, ACommaDecimalLocaleWritesTheSameBytes) {
  const char* comma = "de_DE.UTF-8";
  if (!localeInstalled(comma)) GTEST_SKIP() << comma << " is not installed (scripts/install-deps makes it)";
  ASSERT_EQ(delvor("POINT.DXF", {"LC_ALL=C"}), 0);
  ASSERT_EQ(delvor("COMMA.DXF", {std::string("LC_ALL=") + comma}), 0);
  // The demo file holds two plots: one DXF file each.
  for (const char* plot : {"_0001.DXF", "_0002.DXF"}) {
    SCOPED_TRACE(plot);
    const std::string point = readFile(dir_ / ("POINT" + std::string(plot)));
    ASSERT_GT(point.size(), 1000u);
    EXPECT_NE(point.find(".0"), std::string::npos);
    EXPECT_TRUE(point == readFile(dir_ / ("COMMA" + std::string(plot)))) << "the DXF files differ";
  }
}

// A display named but not answering (a closed X server) is never opened by a batch run.
TEST_F(BatchRun, ADisplayThatDoesNotAnswerIsNotNeeded) {
  int n = 90;
  while (fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) || fs::exists("/tmp/.X" + std::to_string(n) + "-lock")) ++n;
  ASSERT_EQ(delvor("OFF.DXF", {"QT_QPA_PLATFORM=offscreen"}), 0);
  ASSERT_EQ(delvor("DEAD.DXF", {"QT_QPA_PLATFORM=", "WAYLAND_DISPLAY=", "DISPLAY=:" + std::to_string(n)}), 0);
  const std::string off = readFile(dir_ / "OFF_0001.DXF");
  ASSERT_GT(off.size(), 1000u);
  EXPECT_TRUE(off == readFile(dir_ / "DEAD_0001.DXF")) << "the DXF files differ";
}

// A batch run on a server has no display: with no display and no platform named it converts as
// with the offscreen platform, and it loads no window system at all (no Qt library, not the
// kit's Qt part). A start that shows a window loads them, as the loader's trace shows.
TEST_F(BatchRun, WithoutADisplayNoWindowSystemIsLoaded) {
  ASSERT_EQ(delvor("OFF.DXF", {"QT_QPA_PLATFORM=offscreen"}), 0);
  const std::string trace = (dir_ / "ld").string();
  ASSERT_EQ(delvor("BARE.DXF", {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LD_DEBUG=files", "LD_DEBUG_OUTPUT=" + trace}), 0);
  EXPECT_TRUE(readFile(dir_ / "OFF_0001.DXF") == readFile(dir_ / "BARE_0001.DXF")) << "the DXF files differ";
  auto loaded = [&] {
    std::string all;
    for (const auto& e : fs::directory_iterator(dir_)) {
      if (e.path().filename().string().rfind("ld.", 0) == 0) {
        all += readFile(e.path());
        fs::remove(e.path());
      }
    }
    return all;
  };
  const std::string batch = loaded();
  ASSERT_NE(batch.find("file="), std::string::npos) << "no loader trace";
  EXPECT_EQ(batch.find("libQt6"), std::string::npos);
  EXPECT_EQ(batch.find("vt_kit_qt"), std::string::npos);
  // The answer-set selector is left with Quit.
  vt_test::writeFile(dir_ / "play.txt", "push 20001 2\n");
  ASSERT_EQ(runIn(dir_, bin_ + "/delvor", {"FN=DEMOPLOT"},
                  {"QT_QPA_PLATFORM=offscreen", "KIT_PLAYBACK=" + (dir_ / "play.txt").string(), "LD_DEBUG=files",
                   "LD_DEBUG_OUTPUT=" + trace}),
            0);
  const std::string shown = loaded();
  EXPECT_NE(shown.find("vt_kit_qt"), std::string::npos);
  EXPECT_NE(shown.find("libQt6Widgets"), std::string::npos);
}

// The height of every TEXT entity whose text is `value` (group 1), from the DXF's code-value pairs.
std::vector<double> textHeights(const std::string& dxf, const std::string& value) {
  std::istringstream in(dxf);
  std::vector<std::pair<int, std::string>> pairs;
  for (std::string code, v; std::getline(in, code) && std::getline(in, v);) {
    if (!v.empty() && v.back() == '\r') v.pop_back();
    pairs.emplace_back(std::stoi(code), v.substr(0, v.find_last_not_of(' ') + 1));
  }
  std::vector<double> out;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (pairs[i].first != 0 || pairs[i].second != "TEXT") continue;
    double height = -1;
    bool match = false;
    for (std::size_t j = i + 1; j < pairs.size() && pairs[j].first != 0; ++j) {
      if (pairs[j].first == 40) height = std::stod(pairs[j].second);
      if (pairs[j].first == 1) match = pairs[j].second == value;
    }
    if (match) out.push_back(height);
  }
  return out;
}

// The batch Scale sizes the plot's scaled records (the north arrow of the second demo plan, its
// "N" 0.25 in high): in a metric project a scale S makes them S / 39.37 metres per inch. A Scale
// that does not read, or is not above zero, is reported and the run ends with status 1 after
// converting with the set's scale (1000).
TEST_F(BatchRun, TheScaleSizesTheScaledRecordsAndABadOneIsReported) {
  struct Case {
    const char* scale;
    int status;
    double used;  // the scale the DXF shows
  } cases[] = {
      {"2000", 0, 2000}, {"500.", 0, 500}, {"UNSCALED", 0, 1000}, {"unscaled", 0, 1000},
      {"abc", 1, 1000},  {"0", 1, 1000},  {"-5", 1, 1000},        {"1:500", 1, 1000},
  };
  ASSERT_EQ(runIn(dir_, bin_ + "/delvor", {"BATCH", "DEMOPLOT.PLT", "SET.DXF"}, {}), 0);
  const std::string plan1 = readFile(dir_ / "SET_0001.DXF");
  ASSERT_GT(plan1.size(), 1000u);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    const std::string out = "S" + std::to_string(++n) + ".DXF";
    const int status = runIn(dir_, "/bin/sh",
                             {"-c", "exec '" + bin_ + "/delvor' BATCH DEMOPLOT.PLT " + out + " '" + c.scale + "' 2> err.txt"}, {});
    EXPECT_EQ(status, c.status);
    const std::string err = readFile(dir_ / "err.txt");
    if (c.status == 0) {
      EXPECT_EQ(err, "");
    } else {
      EXPECT_NE(err.find(std::string("The scale ") + c.scale + " is not a number above zero"), std::string::npos) << err;
    }
    const std::string stem = "S" + std::to_string(n);
    const std::vector<double> heights = textHeights(readFile(dir_ / (stem + "_0002.DXF")), "N");
    ASSERT_EQ(heights.size(), 1u);
    EXPECT_NEAR(heights[0], 0.25 * c.used / 39.37, 1e-4);
    // The first plan has no scaled records: its DXF is the same at every scale.
    EXPECT_TRUE(readFile(dir_ / (stem + "_0001.DXF")) == plan1);
  }
}

}  // namespace
