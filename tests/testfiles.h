// Whole-file reads and writes for tests, the little-endian fields of the binary files, and what
// is no file (a FIFO, a folder, a device) put in place of one.
#pragma once
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdint>
#include <cstring>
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

// A 4-byte unsigned integer and an 8-byte real at a byte offset of a file's text.
inline std::uint32_t le32(const std::string& s, std::size_t off) {
  return std::uint32_t(std::uint8_t(s[off])) | std::uint32_t(std::uint8_t(s[off + 1])) << 8 |
         std::uint32_t(std::uint8_t(s[off + 2])) << 16 | std::uint32_t(std::uint8_t(s[off + 3])) << 24;
}
inline double r8(const std::string& s, std::size_t off) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | std::uint8_t(s[off + std::size_t(i)]);
  double d;
  std::memcpy(&d, &v, 8);
  return d;
}

// While it lives, no file of the process grows past `bytes` (RLIMIT_FSIZE): a write beyond
// fails (EFBIG) as on a disk that is full, instead of raising SIGXFSZ.
class DiskFullAt {
 public:
  explicit DiskFullAt(std::uintmax_t bytes) : handler_(std::signal(SIGXFSZ, SIG_IGN)) {
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit small = old_;
    small.rlim_cur = rlim_t(bytes);
    setrlimit(RLIMIT_FSIZE, &small);
  }
  ~DiskFullAt() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, handler_);
  }
  DiskFullAt(const DiskFullAt&) = delete;
  DiskFullAt& operator=(const DiskFullAt&) = delete;

 private:
  rlimit old_{};
  void (*handler_)(int);
};

// Puts what is no file at `path`, in place of whatever stood there: a FIFO for "" (or "fifo"), a
// folder for "folder", else a symbolic link to the device `by` ("/dev/null", "/dev/zero",
// "/dev/full"). False when it cannot be made.
inline bool placeNoFile(const std::filesystem::path& path, std::string_view by) {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
  if (by.empty() || by == "fifo") return mkfifo(path.c_str(), 0644) == 0;
  if (by == "folder") return std::filesystem::create_directory(path, ec);
  std::filesystem::create_symlink(std::string(by), path, ec);
  return !ec;
}
// What the programs' boxes say stands there for placeNoFile's `by`: "a FIFO, not a file", "Is a
// directory", "the device /dev/zero, not a file".
inline std::string noFileText(std::string_view by) {
  if (by.empty() || by == "fifo") return "a FIFO, not a file";
  if (by == "folder") return "Is a directory";
  return "the device " + std::string(by) + ", not a file";
}
// True when what placeNoFile put there is still there, unchanged in kind.
inline bool noFileLeft(const std::filesystem::path& path, std::string_view by) {
  std::error_code ec;
  const auto type = std::filesystem::symlink_status(path, ec).type();
  if (by.empty() || by == "fifo") return type == std::filesystem::file_type::fifo;
  if (by == "folder") return type == std::filesystem::file_type::directory;
  return type == std::filesystem::file_type::symlink && std::filesystem::read_symlink(path, ec) == by;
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
