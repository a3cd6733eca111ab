// Shared set-up of the options dialog and pen grid tests: DELVOR's resources registered with the
// recording kit, a scratch folder per test, a new answer set in memory, and the means to look at
// a dialog that is still open when its script runs out.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "dxfconvert/answers.h"
#include "common/projectinfo.h"
#include "dxfconvert/state.h"
#include "kit/record.h"
#include "kit/resources.h"
#include "testfiles.h"

namespace dlgtest {

namespace fs = std::filesystem;

inline std::string sourceDir() {
  const char* s = std::getenv("VT_SOURCE_DIR");
  if (s && *s) return s;
  return fs::path(__FILE__).parent_path().parent_path().parent_path().string();
}

using vt_test::readFile;
using vt_test::writeFile;

// The program's resources: the common texts, then DELVOR's own.
inline void loadResources() {
  static bool done = false;
  if (done) return;
  done = true;
  for (const char* folder : {"/resources/common", "/resources/delvor"}) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(sourceDir() + folder))
      if (e.path().extension() == ".txt") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const auto& f : files) ASSERT_TRUE(kit::addResources(readFile(f), f.filename().string())) << f;
  }
}

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    loadResources();
    kit::record::reset();
    oldCwd_ = fs::current_path();
    const auto* t = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(t->test_suite_name()) + "_" + t->name();
    for (char& c : name)
      if (c == '/') c = '_';
    const char* work = std::getenv("VT_TEST_WORK");
    dir_ = fs::absolute(fs::path(work ? work : ".") / name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
    dxfconvert::gConverterRun = dxfconvert::ConverterRun{};
    common::gProjectInfo = common::ProjectInfo{};
    dxfconvert::gConverterAnswerSet = dxfconvert::ConverterAnswerSet{};
    dxfconvert::DefaultAnswerSet(dxfconvert::gConverterAnswerSet);
  }
  void TearDown() override { fs::current_path(oldCwd_); }

  static void play(const std::string& script) { kit::record::playback(script); }

  // Runs f; true when it stopped because the script ran out (the dialog it waited in stays
  // loaded and current, so its fields can be looked at).
  static bool runsOut(const std::function<void()>& f) {
    try {
      f();
    } catch (const kit::record::PlaybackEnded&) {
      return true;
    }
    return false;
  }

  static std::vector<std::string> logWith(const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& l : kit::record::log())
      if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
  }

  fs::path dir_, oldCwd_;
};

}  // namespace dlgtest
