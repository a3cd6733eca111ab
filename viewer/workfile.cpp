/*
 * Fixed-length records over a C stdio stream. pos_ caches the stream position so that consecutive
 * transfers skip the seek, and a change between reading and writing always forces a seek, as C
 * streams require. Any failure sets pos_ to -1, so the next transfer seeks again.
 */
#include "viewer/workfile.h"

#include <cerrno>

namespace viewer {

bool WorkFile::open(const std::string& path, int& status) {
  close(false);
  status = 0;
  errno = 0;
  f_ = std::fopen(path.c_str(), "r+b");
  // "r+b" keeps an existing file; "w+b" creates one, truncating it, only when that open fails.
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
  // With recl_ 16, record 3 starts at byte 32.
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
    // A short read past the end clears the stream's end-of-file and error flags, so later
    // transfers still work.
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
    // The file is removed only if it was open.
    if (remove && !path_.empty()) std::remove(path_.c_str());
  }
  path_.clear();
  pos_ = -1;
  writing_ = false;
}

}  // namespace viewer
