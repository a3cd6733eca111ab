// Whole-file reads and writes for tests.
#pragma once
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace vt_test {

inline std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void writeFile(const std::filesystem::path& p, std::string_view text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

// Moves into an empty folder named after the running test, below the current folder, and back
// when destroyed: the cases of one test program run side by side in one folder, and files the
// code writes to the current folder (the audit file, saved views) must not meet.
class CaseFolder {
 public:
  explicit CaseFolder(std::string name) : old_(std::filesystem::current_path()) {
    for (char& c : name)
      if (c == '/') c = '_';
    dir_ = old_ / name;
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
  }
  ~CaseFolder() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
    std::filesystem::remove_all(dir_, ec);
  }
  CaseFolder(const CaseFolder&) = delete;
  CaseFolder& operator=(const CaseFolder&) = delete;

 private:
  std::filesystem::path old_, dir_;
};

}  // namespace vt_test
