// Shared set-up of the viewer tests: the viewer's resources (resources/common and
// resources/mirrane) registered with the recording kit once per test program, and a fresh folder
// per test.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "kit/resources.h"
#include "testfiles.h"

namespace viewertest {

inline void loadViewerResources() {
  static bool done = false;
  if (done) return;
  done = true;
  const char* src = std::getenv("VT_SOURCE_DIR");
  for (const char* folder : {"/resources/common", "/resources/mirrane"}) {
    for (const auto& e : std::filesystem::directory_iterator(std::string(src ? src : ".") + folder)) {
      if (e.path().extension() == ".txt") {
        ASSERT_TRUE(kit::addResources(vt_test::readFile(e.path()), e.path().filename().string())) << e.path();
      }
    }
  }
}

// Moves into a fresh, empty folder named after the running test below VT_TEST_WORK (the
// temporary folder when that is not set); dir is set to it and old to the folder left.
inline void enterTestFolder(std::filesystem::path& dir, std::filesystem::path& old) {
  const char* work = std::getenv("VT_TEST_WORK");
  dir = std::filesystem::path(work ? work : std::filesystem::temp_directory_path().string()) /
        ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  old = std::filesystem::current_path();
  std::filesystem::current_path(dir);
}

}  // namespace viewertest
