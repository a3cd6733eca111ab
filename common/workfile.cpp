#include "common/workfile.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "runtime/paths.h"

namespace common {

namespace {

std::string gWorkFolder;
bool gCleanupRegistered = false;

bool ensureWorkFolder(std::string_view prefix, int& status) {
  status = 0;
  if (!gWorkFolder.empty()) return true;
  std::string base = rt::envVar("TMPDIR");
  if (base.empty() || !std::filesystem::is_directory(base)) base = "/tmp";
  std::string pattern = base + "/" + std::string(prefix) + "-XXXXXX";
  errno = 0;
  if (!mkdtemp(pattern.data())) {
    status = errno ? errno : -1;
    return false;
  }
  gWorkFolder = pattern;
  if (!gCleanupRegistered) {
    std::atexit(RemoveWorkFolder);
    gCleanupRegistered = true;
  }
  return true;
}

}  // namespace

bool OpenWorkFile(WorkFile& f, std::string_view prefix, std::string_view name, int& status) {
  if (!ensureWorkFolder(prefix, status)) return false;
  return f.open(gWorkFolder + "/" + std::string(name), status);
}

std::string WorkFolder() { return gWorkFolder; }

void RemoveWorkFolder() {
  if (gWorkFolder.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(gWorkFolder, ec);
  gWorkFolder.clear();
}


bool WorkFile::open(const std::string& path, int& status) {
  close(false);
  status = 0;
  errno = 0;
  f_ = std::fopen(path.c_str(), "r+b");
  if (!f_) f_ = std::fopen(path.c_str(), "w+b");
  if (!f_) {
    status = errno ? errno : -1;
    return false;
  }
  path_ = path;
  pos_ = 0;
  writing_ = false;
  return true;
}

bool WorkFile::seekTo(long long off) {
  if (pos_ == off) return true;
  if (fseeko(f_, off_t(off), SEEK_SET) != 0) {
    pos_ = -1;
    return false;
  }
  pos_ = off;
  return true;
}

bool WorkFile::write(long long k, const std::uint8_t* rec) {
  if (!f_ || k < 1) return false;
  long long off = (k - 1) * recl_;
  // Changing from reading to writing needs a positioning call in between.
  if (!writing_) pos_ = -1;
  if (!seekTo(off)) return false;
  writing_ = true;
  if (std::fwrite(rec, 1, std::size_t(recl_), f_) != std::size_t(recl_)) {
    pos_ = -1;
    return false;
  }
  pos_ = off + recl_;
  return true;
}

bool WorkFile::read(long long k, std::uint8_t* rec) {
  if (!f_ || k < 1) return false;
  long long off = (k - 1) * recl_;
  if (writing_) pos_ = -1;
  if (!seekTo(off)) return false;
  writing_ = false;
  std::size_t got = std::fread(rec, 1, std::size_t(recl_), f_);
  if (got != std::size_t(recl_)) {
    std::clearerr(f_);
    pos_ = -1;
    return false;
  }
  pos_ = off + recl_;
  return true;
}

void WorkFile::close(bool remove) {
  if (f_) {
    std::fclose(f_);
    f_ = nullptr;
    if (remove && !path_.empty()) std::remove(path_.c_str());
  }
  path_.clear();
  pos_ = -1;
  writing_ = false;
}

}  // namespace common
