#include "runtime/openfile.h"

#include <fcntl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace rt {

namespace {

constexpr unsigned kMemoryDevices = 1;  // the major number of /dev/null, /dev/zero, /dev/full

}  // namespace

bool readsWithoutWaiting(const struct stat& st) {
  if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) return true;
  return S_ISCHR(st.st_mode) && major(st.st_rdev) == kMemoryDevices;
}

bool readsWithoutWaiting(std::string_view path) {
  struct stat st {};
  if (::stat(std::string(path).c_str(), &st) != 0) return true;
  return readsWithoutWaiting(st);
}

std::string notAFile(std::string_view path) {
  struct stat st {};
  if (::stat(std::string(path).c_str(), &st) != 0) return errno == ENOENT ? "" : std::strerror(errno);
  if (S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
  if (readsWithoutWaiting(st)) return "";
  if (S_ISFIFO(st.st_mode)) return "a FIFO, not a file";
  if (S_ISSOCK(st.st_mode)) return "a socket, not a file";
  return "a device, not a file";
}

std::FILE* openFile(const std::string& path, const char* mode, bool* refused) {
  if (refused) *refused = false;
  const bool plus = std::strchr(mode, '+') != nullptr;
  int flags = plus ? O_RDWR : O_WRONLY;
  switch (mode[0]) {
    case 'r': flags = plus ? O_RDWR : O_RDONLY; break;
    case 'w': flags |= O_CREAT | O_TRUNC; break;
    case 'a': flags |= O_CREAT | O_APPEND; break;
    default: errno = EINVAL; return nullptr;
  }
  // A FIFO opened for reading would wait here for a writer: the open does not wait, and what
  // it opened is looked at before anything is read.
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int e = errno;
    ::close(fd);
    errno = e;
    return nullptr;
  }
  if (!readsWithoutWaiting(st)) {
    ::close(fd);
    if (refused) *refused = true;
    errno = EINVAL;
    return nullptr;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* f = ::fdopen(fd, mode);
  if (!f) {
    const int e = errno;
    ::close(fd);
    errno = e;
  }
  return f;
}

}  // namespace rt
