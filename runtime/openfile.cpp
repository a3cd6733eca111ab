#include "runtime/openfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace rt {

bool readsWithoutWaiting(const struct stat& st) { return S_ISREG(st.st_mode) || S_ISDIR(st.st_mode); }

bool readsWithoutWaiting(std::string_view path) {
  struct stat st {};
  if (::stat(std::string(path).c_str(), &st) != 0) return true;
  return readsWithoutWaiting(st);
}

std::string notAFile(std::string_view path) {
  const std::string p(path);
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return errno == ENOENT ? "" : std::strerror(errno);
  if (S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
  if (readsWithoutWaiting(st)) return "";
  if (S_ISFIFO(st.st_mode)) return "a FIFO, not a file";
  if (S_ISSOCK(st.st_mode)) return "a socket, not a file";
  // A device is named by its own path, which a link in place of the file hides.
  if (char* real = ::realpath(p.c_str(), nullptr)) {
    std::string device = std::string("the device ") + real + ", not a file";
    std::free(real);
    return device;
  }
  return "a device, not a file";
}

std::FILE* openFile(const std::string& path, const char* mode, bool* refused, bool device) {
  if (refused) *refused = false;
  const bool plus = std::strchr(mode, '+') != nullptr;
  int flags = plus ? O_RDWR : O_WRONLY;
  switch (mode[0]) {
    case 'r': flags = plus ? O_RDWR : O_RDONLY; break;
    case 'w': flags |= O_CREAT | O_TRUNC; break;
    case 'a': flags |= O_CREAT | O_APPEND; break;
    default: errno = EINVAL; return nullptr;
  }
  auto refuse = [refused] {
    if (refused) *refused = true;
    errno = EINVAL;
    return nullptr;
  };
  auto fits = [device](const struct stat& st) { return readsWithoutWaiting(st) || (device && S_ISCHR(st.st_mode)); };
  // What stands there is looked at before the open, so that nothing of a device or FIFO is cut
  // short or written; the open does not wait (a FIFO opened for reading would wait for a writer,
  // one opened for writing fails without a reader), and what it opened is looked at again
  // before anything is read or written.
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !fits(st)) return refuse();
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  if (::fstat(fd, &st) != 0) {
    const int e = errno;
    ::close(fd);
    errno = e;
    return nullptr;
  }
  if (!fits(st)) {
    ::close(fd);
    return refuse();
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
