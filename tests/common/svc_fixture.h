// Shared set-up of the service tests: the common dialogs registered with the recording kit, a
// scratch folder per test, and environment variables restored afterwards.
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

namespace svctest {

inline std::string sourceDir() {
  const char* s = std::getenv("VT_SOURCE_DIR");
  if (s && *s) return s;
  // Run by hand: the repository holding this file.
  return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().string();
}

using vt_test::readFile;
using vt_test::writeFile;

// Registers every resources/common/*.txt once.
inline void loadCommonResources() {
  static bool done = false;
  if (done) return;
  done = true;
  for (const auto& e : std::filesystem::directory_iterator(sourceDir() + "/resources/common")) {
    if (e.path().extension() == ".txt") {
      ASSERT_TRUE(kit::addResources(readFile(e.path()), e.path().filename().string())) << e.path();
    }
  }
}

// Each test runs in its own empty folder and gets the kit reset; PROGRAMDATA is restored.
class SvcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    loadCommonResources();
    kit::record::reset();
    const char* pd = std::getenv("PROGRAMDATA");
    if (pd) savedProgramData_ = pd;
    oldCwd_ = std::filesystem::current_path();
    const ::testing::TestInfo* t = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(t->test_suite_name()) + "_" + t->name();
    for (char& c : name)
      if (c == '/') c = '_';
    dir_ = std::filesystem::current_path() / name;
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(oldCwd_);
    if (savedProgramData_) setenv("PROGRAMDATA", savedProgramData_->c_str(), 1);
    else unsetenv("PROGRAMDATA");
  }
  bool logged(std::string_view line) const {
    for (const std::string& l : kit::record::log())
      if (l == line) return true;
    return false;
  }
  // The log lines that start with the prefix, in order.
  static std::vector<std::string> logLines(std::string_view prefix) { return vt_test::logLines(prefix); }
  std::filesystem::path dir_;

 private:
  std::optional<std::string> savedProgramData_;
  std::filesystem::path oldCwd_;
};

}  // namespace svctest
