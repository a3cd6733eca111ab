// The built program under playback: the demo plot file is shown and the run ends cleanly; a
// damaged plot file ends the run with its message and a failure status.
#include <gtest/gtest.h>

#include "runprogram.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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
