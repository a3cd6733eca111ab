#include "kit/core/output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "runtime/fileops.h"

namespace kit::core {

namespace {

constexpr unsigned kMemoryDevices = 1;  // the major number of /dev/null, /dev/zero, /dev/full

bool memoryDevice(const struct stat& st) { return S_ISCHR(st.st_mode) && major(st.st_rdev) == kMemoryDevices; }

// What stands under the name in place of a file that an output may replace; "" for a file.
std::string notAFile(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return "";
  if (S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
  if (S_ISFIFO(st.st_mode)) return "a FIFO, not a file";
  if (S_ISSOCK(st.st_mode)) return "a socket, not a file";
  return "a device, not a file";
}

// The permissions a newly created file gets under the process's umask.
mode_t newFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

bool OutputFile::fail(std::string why) {
  discard();
  failed_ = true;
  if (error_.empty()) error_ = std::move(why);
  return false;
}

bool OutputFile::failErrno(int error) { return fail(std::strerror(error != 0 ? error : EIO)); }

bool OutputFile::open(std::string_view path) {
  discard();
  failed_ = direct_ = false;
  error_.clear();
  name_ = target_ = std::string(path);
  if (name_.empty()) return failErrno(ENOENT);
  struct stat st {};
  mode_t mode = newFileMode();
  if (::stat(target_.c_str(), &st) != 0) {
    // A name with nothing there (or a link to nothing) is made anew; a folder on the way that is
    // missing fails below, one that cannot be searched here.
    if (errno != ENOENT) return failErrno(errno);
  } else {
    // A link is followed: the file it names is replaced, and the link stays.
    if (char* real = ::realpath(target_.c_str(), nullptr)) {
      target_ = real;
      std::free(real);
    }
    if (memoryDevice(st)) {
      device_ = ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
      if (device_ < 0) return failErrno(errno);
      direct_ = true;
      return true;
    }
    if (std::string why = notAFile(st); !why.empty()) return fail(why);
    // A file that may not be written is not replaced either; one that may keeps its permissions.
    if (::access(target_.c_str(), W_OK) != 0) return failErrno(errno);
    mode = st.st_mode & 07777;
  }
  const std::size_t slash = target_.rfind('/');
  std::string pattern = (slash == std::string::npos ? std::string() : target_.substr(0, slash + 1)) + "." +
                        target_.substr(slash == std::string::npos ? 0 : slash + 1) + ".XXXXXX";
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return failErrno(errno);
  temp_ = pattern;
  ::fchmod(fd, mode);
  fp_ = ::fdopen(fd, "wb");
  if (!fp_) {
    const int cause = errno;
    ::close(fd);
    return failErrno(cause);
  }
  return true;
}

bool OutputFile::write(const char* data, std::size_t n) {
  if (failed_) return false;
  if (!direct_) return n == 0 || std::fwrite(data, 1, n, fp_) == n || failErrno(errno);
  while (n > 0) {
    const ssize_t k = ::write(device_, data, n);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return failErrno(k < 0 ? errno : ENOSPC);
    data += k;
    n -= std::size_t(k);
  }
  return true;
}

bool OutputFile::finishWrite() {
  if (failed_) return false;
  if (direct_) {
    const int fd = device_;
    device_ = -1;
    return fd < 0 || ::close(fd) == 0 || failErrno(errno);
  }
  if (!fp_) return true;
  // The contents reach the disk before the name does: a power loss leaves the older file or the
  // whole new one.
  if (std::fflush(fp_) != 0) return failErrno(errno);
  if (const int e = rt::syncFile(fileno(fp_), temp_); e != 0) return failErrno(e);
  const int closed = std::fclose(fp_);
  fp_ = nullptr;
  return closed == 0 || failErrno(errno);
}

bool OutputFile::putInPlace() {
  if (failed_ || !finishWrite()) return false;
  if (direct_ || temp_.empty()) return true;  // a device, written as it stands
  // Something other than a file put under the name meanwhile is not replaced.
  struct stat st {};
  if (::stat(target_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return fail(notAFile(st));
  if (const int e = rt::renameFile(temp_, target_); e != 0) return failErrno(e);
  temp_.clear();
  return true;
}

bool OutputFile::replaces() const {
  struct stat st {};
  return !direct_ && !failed_ && ::stat(target_.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void OutputFile::discard() {
  if (fp_) std::fclose(fp_);
  fp_ = nullptr;
  if (device_ >= 0) ::close(device_);
  device_ = -1;
  if (!temp_.empty()) rt::removeFile(temp_);
  temp_.clear();
}

}  // namespace kit::core
