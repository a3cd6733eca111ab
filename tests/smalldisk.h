// A small disk for a test: a tmpfs of a given size mounted in a child process's own mount
// namespace (so that nothing outside the child sees it, and it goes with the child), where the
// test's body runs and leaves what it found outside the mount.
#pragma once
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace vt_test {

// Runs body() in a child that has mounted a tmpfs of `bytes` at `folder` (made when missing);
// returns the child's exit status (body's value), or -1 when the mount cannot be made (no root,
// no mount namespace): the caller skips then.
template <class Body>
int onSmallDisk(const std::filesystem::path& folder, std::size_t bytes, Body body) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    const std::string options = "size=" + std::to_string(bytes);
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0)
      _exit(255);
    _exit(body());
  }
  int ws = 0;
  if (waitpid(pid, &ws, 0) != pid || !WIFEXITED(ws) || WEXITSTATUS(ws) == 255) return -1;
  return WEXITSTATUS(ws);
}

// Fills the file system of `folder` with the file `filler` until `room` bytes are left free
// (as statvfs counts them: whole pages on a tmpfs). False when it cannot.
inline bool leaveRoom(const std::filesystem::path& filler, unsigned long long room) {
  struct statvfs fs {};
  if (statvfs(filler.parent_path().c_str(), &fs) != 0) return false;
  const unsigned long long free = (unsigned long long)fs.f_bavail * fs.f_frsize;
  if (free < room) return false;
  const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  std::vector<char> block(65536, 0);
  for (unsigned long long left = free - room; left > 0;) {
    const std::size_t n = left < block.size() ? std::size_t(left) : block.size();
    const ssize_t put = ::write(fd, block.data(), n);
    if (put <= 0) break;
    left -= (unsigned long long)put;
  }
  ::close(fd);
  return true;
}

}  // namespace vt_test
