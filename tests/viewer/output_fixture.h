// Set-up shared by the tests of MIRRANE's output commands: the viewer's resources registered with
// the recording kit, an empty folder per test (also the application-data folder) and helpers to
// read files and the kit log.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "kit/record.h"
#include "kit/resources.h"
#include "recordlog.h"
#include "testfiles.h"
#include "tests/viewer/viewerfixture.h"

namespace outtest {

using vt_test::readFile;
using vt_test::writeFile;
using viewertest::loadViewerResources;

class OutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    loadViewerResources();
    kit::record::reset();
    for (const char* v : {"APPDATA", "PROGRAMDATA"}) {
      const char* s = std::getenv(v);
      saved_.push_back(s ? std::optional<std::string>(s) : std::nullopt);
    }
    oldCwd_ = std::filesystem::current_path();
    const ::testing::TestInfo* t = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(t->test_suite_name()) + "_" + t->name();
    for (char& c : name)
      if (c == '/') c = '_';
    dir_ = std::filesystem::current_path() / name;
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "appdata");
    std::filesystem::current_path(dir_);
    setenv("APPDATA", (dir_ / "appdata").c_str(), 1);
  }
  void TearDown() override {
    std::filesystem::current_path(oldCwd_);
    const char* vars[] = {"APPDATA", "PROGRAMDATA"};
    for (std::size_t i = 0; i < saved_.size(); ++i) {
      if (saved_[i]) setenv(vars[i], saved_[i]->c_str(), 1);
      else unsetenv(vars[i]);
    }
  }
  // The log lines that start with the prefix, in order.
  static std::vector<std::string> logLines(std::string_view prefix) { return vt_test::logLines(prefix); }
  std::filesystem::path dir_;

 private:
  std::vector<std::optional<std::string>> saved_;
  std::filesystem::path oldCwd_;
};

}  // namespace outtest
