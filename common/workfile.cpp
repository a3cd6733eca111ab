/*
 * Keeps one scratch folder per process and gives record files inside it, each read and written
 * through a single window of whole records. Record k (counted from 1) lies at byte (k - 1) ×
 * recl_. Writes gather in the window until a record outside it or a read forces a flush. A failed
 * read or write sets failed_, after which every call fails until the file is reopened.
 */
#include "common/workfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "runtime/fileops.h"
#include "runtime/paths.h"

namespace common {

namespace {

// Writes gather up to 256 KiB; a read that misses the window reads 8 KiB ahead (the redraw
// reads by turns from a few places of a list, and a long read-ahead would be wasted at each
// turn).
constexpr long long kWindowBytes = 262144;
constexpr long long kReadAheadBytes = 8192;

std::string gWorkFolder;
bool gCleanupRegistered = false;

// Makes the folder on its first call only; later calls ignore prefix. On failure status is errno,
// or -1 when errno is unset.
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
  // Registered once. RemoveWorkFolder clears gWorkFolder, so a later open makes a new folder that
  // the same exit handler removes.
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
  // Errors are ignored, and the folder name is cleared even when removal fails.
  std::filesystem::remove_all(gWorkFolder, ec);
  gWorkFolder.clear();
}

bool WorkFile::open(const std::string& path, int& status) {
  // Flushes and closes any file already open. The window buffer is kept for reuse.
  close(false);
  status = 0;
  errno = 0;
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
    status = errno ? errno : -1;
    close(false);
    return false;
  }
  // Window size in records, at least 1. For example, with recl_ 512 it holds 512 records.
  capacity_ = std::max<long long>(1, kWindowBytes / recl_);
  if (!window_) window_.reset(static_cast<std::uint8_t*>(std::calloc(std::size_t(capacity_ * recl_), 1)));
  if (!window_) {
    status = ENOMEM;
    close(false);
    return false;
  }
  path_ = path;
  // Rounds up, so a 1000-byte file with recl_ 512 counts 2 records, the last one read zero-padded.
  records_ = (st.st_size + recl_ - 1) / recl_;
  return true;
}

bool WorkFile::fail() {
  failed_ = true;
  return false;
}

bool WorkFile::flush() {
  // failed_ is sticky: once set, the dirty window is never written.
  if (fd_ < 0 || failed_) return false;
  if (!dirty_) return true;
  if (!putAll(window_.get(), count_, first_)) return false;
  dirty_ = false;
  return true;
}

bool WorkFile::putAll(const std::uint8_t* recs, long long n, long long k) {
  const std::size_t bytes = std::size_t(n * recl_);
  const off_t at = off_t((k - 1) * recl_);
  std::size_t done = 0;
  while (done < bytes) {
    const ssize_t put = ::pwrite(fd_, recs + done, bytes - done, at + off_t(done));
    if (put < 0 && errno == EINTR) continue;
    // A write of zero bytes is taken as a failure rather than retried forever.
    if (put <= 0) return fail();
    done += std::size_t(put);
  }
  return true;
}

bool WorkFile::getAll(std::uint8_t* recs, long long n, long long k) {
  const std::size_t bytes = std::size_t(n * recl_);
  const off_t at = off_t((k - 1) * recl_);
  std::size_t done = 0;
  while (done < bytes) {
    const ssize_t got = ::pread(fd_, recs + done, bytes - done, at + off_t(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return fail();
    if (got == 0) {
      // A record left short at the file's end reads as if padded with zeros.
      std::memset(recs + done, 0, bytes - done);
      break;
    }
    done += std::size_t(got);
  }
  return true;
}

// Returns where the caller must put recl_ bytes for record k. The window grows only by the record
// just past its end; any other record outside it flushes the window and starts a new one at k.
std::uint8_t* WorkFile::placeElsewhere(long long k) {
  if (fd_ < 0 || failed_ || k < 1) return nullptr;
  if (!inWindow(k)) {
    // Appending to the window goes on while it has room; anything else starts a new one.
    if (!(k == first_ + count_ && count_ < capacity_)) {
      if (!flush()) return nullptr;
      first_ = k;
      count_ = 0;
    }
    ++count_;
  }
  dirty_ = true;
  records_ = std::max(records_, k);
  return window_.get() + (k - first_) * recl_;
}

bool WorkFile::write(long long k, const std::uint8_t* rec) {
  std::uint8_t* at = place(k);
  if (!at) return false;
  std::memcpy(at, rec, std::size_t(recl_));
  return true;
}

bool WorkFile::read(long long k, std::uint8_t* rec) {
  if (fd_ < 0 || failed_ || k < 1 || k > records_) return false;
  // Flushing here leaves the window clean, so refilling it loses nothing.
  if (!flush()) return false;
  if (!inWindow(k)) {
    const long long ahead = std::max<long long>(1, kReadAheadBytes / recl_);
    const long long n = std::min(ahead, records_ - k + 1);
    // The window is emptied before the read, so a failed read leaves no stale records in it.
    count_ = 0;
    if (!getAll(window_.get(), n, k)) return false;
    first_ = k;
    count_ = n;
  }
  std::memcpy(rec, window_.get() + (k - first_) * recl_, std::size_t(recl_));
  return true;
}

// Reads straight into the caller's buffer, bypassing the window, after a flush so the file holds
// every write.
bool WorkFile::readRun(long long k, long long n, std::uint8_t* recs) {
  if (fd_ < 0 || failed_ || k < 1 || n < 0 || k + n - 1 > records_) return false;
  return flush() && getAll(recs, n, k);
}

bool WorkFile::writeRun(long long k, long long n, const std::uint8_t* recs) {
  if (fd_ < 0 || failed_ || k < 1 || n < 0) return false;
  if (!flush()) return false;
  // The window would keep stale copies of the records written over.
  if (first_ < k + n && k < first_ + count_) count_ = 0;
  if (!putAll(recs, n, k)) return false;
  records_ = std::max(records_, k + n - 1);
  return true;
}

void WorkFile::close(bool remove) {
  if (fd_ >= 0) {
    // The flush result is ignored, so records that fail to write here are lost silently.
    flush();
    ::close(fd_);
    fd_ = -1;
    if (remove && !path_.empty()) rt::removeFile(path_);
  }
  path_.clear();
  // Reopening after close starts with no failure and an empty window.
  failed_ = false;
  records_ = 0;
  first_ = 1;
  count_ = 0;
  dirty_ = false;
}

}  // namespace common
