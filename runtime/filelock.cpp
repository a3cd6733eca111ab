#include "runtime/filelock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace rt {

LockResult lockForProcess(std::string_view path, int* error) {
  const std::string p(path);
  int fd = ::open(p.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  int cause = errno;
  if (fd >= 0) {
    ::fchmod(fd, 0644);
  } else {
    // An existing file: for writing when allowed, else for reading (flock needs neither). The
    // open does not wait (a FIFO opened for reading would wait for a writer).
    fd = ::open(p.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) fd = ::open(p.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // A file that is not there gives the cause of its failed creation.
    if (fd < 0 && errno != ENOENT) cause = errno;
  }
  if (fd < 0) {
    if (error) *error = cause;
    return LockResult::Unavailable;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    cause = errno;
    ::close(fd);
    if (cause == EWOULDBLOCK) return LockResult::Held;
    if (error) *error = cause;
    return LockResult::Unavailable;
  }
  return LockResult::Taken;  // the descriptor stays open, and the lock held, until the process ends
}

}  // namespace rt
