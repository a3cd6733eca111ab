#include "runtime/pending.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>

#include "runtime/fileops.h"
#include "runtime/paths.h"
#include "runtime/text.h"
#include "runtime/units.h"

namespace rt {

namespace {

// The permissions a newly created file gets under the process's umask.
mode_t newFileMode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

struct PendingFile::Behind {
  std::mutex m;
  std::condition_variable cv;
  const void* data = nullptr;
  std::size_t n = 0;
  bool busy = false, stop = false;
  std::thread thread;
};

PendingFile::PendingFile() = default;

PendingFile::~PendingFile() {
  discard();
  if (behind_) {
    {
      std::lock_guard<std::mutex> lock(behind_->m);
      behind_->stop = true;
    }
    behind_->cv.notify_all();
    behind_->thread.join();
  }
}

void PendingFile::waitBehind() {
  if (!behind_) return;
  std::unique_lock<std::mutex> lock(behind_->m);
  behind_->cv.wait(lock, [this] { return !behind_->busy; });
}

bool PendingFile::writeBehind(const void* data, std::size_t n) {
  waitBehind();
  if (!fp_ || failed_) return false;
  if (!direct_ || n == 0) return writeNow(data, n);
  if (!behind_) {
    // The thread only writes: the caller makes the next blocks meanwhile, so that the disk's
    // time overlaps the work rather than following it.
    auto b = std::make_unique<Behind>();
    try {
      b->thread = std::thread([this, raw = b.get()] {
        std::unique_lock<std::mutex> lock(raw->m);
        for (;;) {
          raw->cv.wait(lock, [raw] { return raw->busy || raw->stop; });
          if (raw->stop) return;
          lock.unlock();
          writeNow(raw->data, raw->n);
          lock.lock();
          raw->busy = false;
          raw->cv.notify_all();
        }
      });
    } catch (const std::system_error&) {
      return writeNow(data, n);
    }
    behind_ = std::move(b);
  }
  {
    std::lock_guard<std::mutex> lock(behind_->m);
    behind_->data = data;
    behind_->n = n;
    behind_->busy = true;
  }
  behind_->cv.notify_all();
  return true;
}

bool PendingFile::fail(int error) {
  error_ = error != 0 ? error : EIO;
  return false;
}

bool PendingFile::open(std::string_view path, Writes writes) {
  discard();
  error_ = 0;
  path_ = resolveExisting(trimRight(path));
  std::size_t slash = path_.rfind('/');
  std::string dir = slash == std::string::npos ? std::string() : path_.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? path_ : path_.substr(slash + 1);
  if (base.empty()) return fail(EISDIR);
  // What stands in place of the file is no file to replace (a FIFO, a device; a folder the
  // rename would refuse after every write): it is left as it is, and nothing is written.
  if (struct stat there {}; ::stat(path_.c_str(), &there) == 0 && !S_ISREG(there.st_mode))
    return fail(S_ISDIR(there.st_mode) ? EISDIR : EINVAL);
  std::string pattern = dir + "." + base + ".XXXXXX";
  int fd = ::mkstemp(pattern.data());
  if (fd < 0) {
    const int cause = errno;
    noteWriteFailure(path_, cause);
    return fail(cause);
  }
  // A file that already exists keeps its permissions; a new one gets the usual ones.
  struct stat st {};
  mode_t mode = ::stat(path_.c_str(), &st) == 0 ? (st.st_mode & 07777) : newFileMode();
  ::fchmod(fd, mode);
  fp_ = ::fdopen(fd, "wb");
  if (!fp_) {
    const int cause = errno;
    ::close(fd);
    removeFile(pattern);
    return fail(cause);
  }
  temp_ = pattern;
  failed_ = false;
  const int flags = ::fcntl(fd, F_GETFL);
  direct_ = writes == Writes::Direct && flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_DIRECT) == 0;
  return true;
}

void PendingFile::writeCached() {
  direct_ = false;
  const int fd = fileno(fp_);
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_DIRECT);
}

bool PendingFile::writeDirect(const char*& p, std::size_t& n) {
  const int fd = fileno(fp_);
  while (n > 0) {
    const ssize_t k = ::write(fd, p, n);
    if (k < 0 && errno == EINTR) continue;
    if (k < 0 && errno == EINVAL) {
      writeCached();  // the file system takes no direct writes, or not of these blocks
      return true;
    }
    if (k <= 0) {
      failed_ = true;
      return fail(k < 0 ? errno : ENOSPC);
    }
    p += k;
    n -= std::size_t(k);
    if (std::size_t(k) % kDirectBlock != 0) {
      writeCached();  // cut short within a block (a full disk): the next write tells why
      return true;
    }
  }
  return true;
}

bool PendingFile::write(const void* data, std::size_t n) {
  waitBehind();
  return writeNow(data, n);
}

bool PendingFile::writeNow(const void* data, std::size_t n) {
  if (!fp_ || failed_) return false;
  const char* p = static_cast<const char*>(data);
  if (direct_) {
    if (reinterpret_cast<std::uintptr_t>(p) % kDirectBlock == 0 && n % kDirectBlock == 0) {
      if (!writeDirect(p, n)) return false;
    } else {
      writeCached();
    }
  }
  if (n != 0 && std::fwrite(p, 1, n, fp_) != n) {
    failed_ = true;
    fail(errno);
  }
  return !failed_;
}

bool PendingFile::finishWrite() {
  waitBehind();
  if (!fp_) return false;
  // The contents reach the disk before the name does: a power loss leaves the older file or
  // the whole new one, never a new name over missing contents.
  bool ok = !failed_;
  if (ok && std::fflush(fp_) != 0) ok = fail(errno);
  if (ok) {
    if (const int e = syncFile(fileno(fp_), temp_); e != 0) ok = fail(e);
  }
  if (std::fclose(fp_) != 0 && ok) ok = fail(errno);
  fp_ = nullptr;
  if (!ok) {
    // Told here, on the caller's thread, also for a write that went on behind it.
    noteWriteFailure(path_, error_);
    discard();
  }
  return ok;
}

bool PendingFile::putInPlace() {
  if (fp_ || temp_.empty()) return false;
  if (const int e = renameFile(temp_, path_); e != 0) {
    discard();
    noteWriteFailure(path_, e);
    return fail(e);
  }
  temp_.clear();
  return true;
}

Committed PendingFile::commit() {
  if (!finishWrite() || !putInPlace()) return Committed::Nothing;
  return syncFolderOf(path_) == 0 ? Committed::Durable : Committed::NotDurable;
}

void PendingFile::discard() {
  waitBehind();
  if (fp_) std::fclose(fp_);
  fp_ = nullptr;
  if (!temp_.empty()) removeFile(temp_);
  temp_.clear();
}

Committed commitFile(std::string_view path, std::string_view contents, int* error) {
  PendingFile f;
  Committed c = Committed::Nothing;
  if (f.open(path)) {
    f.write(contents);
    c = f.commit();
  }
  if (error) *error = f.error();
  return c;
}

bool replaceFile(std::string_view path, std::string_view contents) {
  return commitFile(path, contents) == Committed::Durable;
}

}  // namespace rt
