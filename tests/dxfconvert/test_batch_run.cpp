// The built program in batch runs: the demo plot converts to the same bytes whatever the locale
// of the user, and with or without a working display.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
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

}  // namespace
