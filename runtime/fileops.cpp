#include "runtime/fileops.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace rt {

int SystemFileCall(FileCall call, int fd, const std::string& path, const std::string& to) {
  int st = -1;
  switch (call) {
    case FileCall::Sync: st = ::fsync(fd); break;
    case FileCall::Rename: st = std::rename(path.c_str(), to.c_str()); break;
    case FileCall::Link: st = ::link(path.c_str(), to.c_str()); break;
    case FileCall::Remove: st = ::unlink(path.c_str()); break;
  }
  return st == 0 ? 0 : errno;
}

int syncFile(int fd, std::string_view path) { return gFileCall(FileCall::Sync, fd, std::string(path), {}); }

int syncFolderOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  // A bare name gives the current folder "." and a path such as "/x" leaves an empty prefix, which
  // becomes the root.
  std::string folder = slash == std::string_view::npos ? "." : std::string(path.substr(0, slash));
  if (folder.empty()) folder = "/";
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int st = gFileCall(FileCall::Sync, fd, folder, {});
  ::close(fd);
  // Reached only after the folder opened, so EINVAL here comes from the sync itself.
  if (st == EINVAL) st = 0;
  return st;
}

int renameFile(std::string_view from, std::string_view to) {
  return gFileCall(FileCall::Rename, -1, std::string(from), std::string(to));
}

int linkFile(std::string_view from, std::string_view to) {
  return gFileCall(FileCall::Link, -1, std::string(from), std::string(to));
}

int removeFile(std::string_view path) { return gFileCall(FileCall::Remove, -1, std::string(path), {}); }

}  // namespace rt
