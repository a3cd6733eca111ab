// Running the built programs as another user. The superuser passes every permission, so a test of
// a folder or file that others may not write runs the program as the unprivileged user "nobody"
// when it runs as root. That user cannot reach the build tree of a clone in a folder closed to
// others (a home folder of mode 0700), so what it runs lies in a folder of the test's own below
// the system's temporary folder, with the build installed there as the install rules lay it out.
#pragma once
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "runprogram.h"
#include "testfiles.h"

namespace vt_test {

constexpr uid_t kNobody = 65534;

// Makes the calling process the user and group "nobody", without supplementary groups.
inline bool becomeNobody() { return setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0; }

// Runs the program as runIn does: as "nobody" (through setpriv) when the test runs as root, else
// as the test's own user.
inline int runAsOtherUser(const std::filesystem::path& dir, const std::string& program, std::vector<std::string> args,
                          const std::vector<std::string>& env, const std::filesystem::path& output = {}) {
  if (geteuid() != 0) return runIn(dir, program, args, env, output);
  const std::string nobody = std::to_string(kNobody);
  args.insert(args.begin(), {"--reuid=" + nobody, "--regid=" + nobody, "--clear-groups", "--", program});
  return runIn(dir, "/usr/bin/setpriv", args, env, output);
}

class OtherUserFolder {
 public:
  // A new folder "vt-NAME-XXXXXX" below the temporary folder, mode 0755.
  explicit OtherUserFolder(const std::string& name) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path tmp = fs::temp_directory_path(ec);
    std::string made = (tmp / ("vt-" + name + "-XXXXXX")).string();
    if (ec || !mkdtemp(made.data())) {
      unusable_ = "no folder could be made below " + tmp.string() + ": " + std::strerror(ec ? ec.value() : errno);
      return;
    }
    path_ = made;
    fs::permissions(path_, fs::perms(0755));
    if (geteuid() == 0) unusable_ = nobodyCannotEnter();
  }
  ~OtherUserFolder() {
    namespace fs = std::filesystem;
    if (path_.empty()) return;
    // Folders a test made read-only are opened again first: a user other than root could not
    // remove what they hold.
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(path_, ec))
      if (e.is_directory(ec) && !e.is_symlink(ec)) fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
  }
  OtherUserFolder(const OtherUserFolder&) = delete;
  OtherUserFolder& operator=(const OtherUserFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Why the folder cannot serve (a test skips with it); empty when it can.
  const std::string& unusable() const { return unusable_; }

  // Installs the build tree (`cmake --install`) into the prefix and opens it to every user to
  // read and run; empty when done, else what went wrong.
  std::string install(const std::filesystem::path& prefix) const {
    namespace fs = std::filesystem;
    const char* cmake = std::getenv("VT_CMAKE");
    const char* build = std::getenv("VT_BUILD_DIR");
    if (!cmake || !build) return "VT_CMAKE and VT_BUILD_DIR are not set";
    const fs::path out = path_ / "install.txt";
    if (runIn(path_, cmake, {"--install", build, "--prefix", prefix.string()}, {}, out) != 0)
      return "cmake --install failed:\n" + readFile(out);
    // What the install made under a umask that closes files to others is opened again.
    std::error_code ec;
    const auto open = [&](const fs::path& p) {
      const fs::perms has = fs::status(p, ec).permissions();
      fs::perms add = fs::perms::group_read | fs::perms::others_read;
      if (fs::is_directory(p, ec) || (has & fs::perms::owner_exec) != fs::perms::none)
        add |= fs::perms::group_exec | fs::perms::others_exec;
      fs::permissions(p, add, fs::perm_options::add, ec);
    };
    open(prefix);
    for (const auto& e : fs::recursive_directory_iterator(prefix, ec)) open(e.path());
    return "";
  }

 private:
  // Why "nobody" cannot enter the folder and read it ("" when it can), tried in a child process
  // that becomes that user.
  std::string nobodyCannotEnter() const {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
      if (!becomeNobody()) _exit(2);
      _exit(access(path_.c_str(), R_OK | X_OK) == 0 ? 0 : 1);
    }
    int ws = 0;
    if (pid < 0 || waitpid(pid, &ws, 0) != pid || !WIFEXITED(ws) || WEXITSTATUS(ws) == 2)
      return "the test cannot run a program as the user nobody here";
    if (WEXITSTATUS(ws) != 0)
      return "the user nobody cannot enter " + path_.string() +
             " (a folder above it is closed to others): set TMPDIR to a folder that every user may enter";
    return "";
  }

  std::filesystem::path path_;
  std::string unusable_;
};

}  // namespace vt_test
