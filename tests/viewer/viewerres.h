// The viewer's resources (resources/common and resources/mirrane) registered with the recording
// kit, once per test program.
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

}  // namespace viewertest
