// Operating-system services: arguments, environment, time, files and folders, program start.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "kit/core/core.h"
#include "kit/os.h"

// The process's environment, copied (minus the playback and log variables) into the environment a
// started program receives.
extern char** environ;

namespace kit {

using core::state;
namespace fs = std::filesystem;

// The first entry of args is the program's own name, so it is not counted; with no entries the
// count is 0.
int argumentCount() {
  int n = static_cast<int>(state().args.size());
  return n > 0 ? n - 1 : 0;
}

std::string argument(int index) {
  auto& a = state().args;
  // Index 0 gives the program's name; an index out of range gives "".
  return index >= 0 && index < static_cast<int>(a.size()) ? a[static_cast<std::size_t>(index)] : "";
}

std::string environment(std::string_view name) {
  const char* v = std::getenv(std::string(name).c_str());
  return v ? v : "";
}

DateTime now() {
  auto t = std::chrono::system_clock::now();
  std::time_t secs = std::chrono::system_clock::to_time_t(t);
  // Milliseconds within the current second: 1234 ms past the epoch gives 234, then 23 hundredths.
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count() % 1000;
  std::tm tm{};
  localtime_r(&secs, &tm);
  DateTime d;
  d.year = tm.tm_year + 1900;
  d.month = tm.tm_mon + 1;
  d.day = tm.tm_mday;
  d.hour = tm.tm_hour;
  d.minute = tm.tm_min;
  d.second = tm.tm_sec;
  d.hundredths = static_cast<int>(ms / 10);
  return d;
}

bool copyFile(std::string_view from, std::string_view to) {
  std::error_code ec;
  // Only a regular file is copied; an existing destination is overwritten.
  if (!fs::is_regular_file(fs::path(from), ec)) return false;
  return fs::copy_file(fs::path(from), fs::path(to), fs::copy_options::overwrite_existing, ec) && !ec;
}

bool deleteFile(std::string_view path) {
  std::error_code ec;
  // A folder is refused, so fs::remove cannot delete an empty one.
  if (fs::is_directory(fs::path(path), ec)) return false;
  return fs::remove(fs::path(path), ec) && !ec;
}

bool changeFolder(std::string_view path) {
  std::error_code ec;
  fs::current_path(fs::path(path), ec);
  return !ec;
}

std::string currentFolder() {
  std::error_code ec;
  return fs::current_path(ec).string();
}

long long fileSize(std::string_view path) {
  std::error_code ec;
  auto n = fs::file_size(fs::path(path), ec);
  // -1 when the size cannot be read, for example for a missing file.
  return ec ? -1 : static_cast<long long>(n);
}

bool startProgram(std::string_view program, const std::vector<std::string>& arguments) {
  core::State& s = state();
  std::string line = "start " + std::string(program);
  for (const auto& a : arguments) line += " " + a;
  core::logLine(line);
  // While recording, the start is only logged and counts as done.
  if (s.recording) return true;
  std::string prog(program);
  std::string childPlayback;
  if (s.playback) {
    // Under playback a started program runs only with a script of its own, else it is only logged.
    childPlayback = environment("KIT_CHILD_PLAYBACK");
    if (childPlayback.empty()) return true;
  }
  // A bare name is searched along PATH, an empty entry meaning the current folder:
  // "/bin::/usr/bin" tries /bin/x, ./x, then /usr/bin/x. When none is executable the name stays
  // bare, and execve's failure makes the result false.
  if (prog.find('/') == std::string::npos) {
    std::string path = environment("PATH");
    std::size_t a = 0;
    while (a <= path.size()) {
      std::size_t b = path.find(':', a);
      if (b == std::string::npos) b = path.size();
      std::string cand = (b > a ? path.substr(a, b - a) : std::string(".")) + "/" + prog;
      if (access(cand.c_str(), X_OK) == 0) {
        prog = cand;
        break;
      }
      a = b + 1;
    }
  }
  // Arguments and environment are prepared before the fork: the child only calls exec.
  std::vector<std::string> argStore;
  argStore.push_back(prog);
  for (const auto& a : arguments) argStore.push_back(a);
  std::vector<char*> argv;
  for (auto& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStore;
  for (char** e = environ; *e; ++e) {
    std::string_view kv(*e);
    // The parent's playback script and log are not inherited; the child gets its own only from the
    // KIT_CHILD_ variables.
    if (kv.rfind("KIT_PLAYBACK=", 0) == 0 || kv.rfind("KIT_LOG=", 0) == 0 || kv.rfind("KIT_CHILD_", 0) == 0) continue;
    envStore.emplace_back(kv);
  }
  if (!childPlayback.empty()) {
    envStore.push_back("KIT_PLAYBACK=" + childPlayback);
    std::string childLog = environment("KIT_CHILD_LOG");
    if (!childLog.empty()) envStore.push_back("KIT_LOG=" + childLog);
  }
  std::vector<char*> envp;
  for (auto& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);

  int fds[2];
  // With O_CLOEXEC the write end closes on a successful exec, so the parent reads end of file; a
  // failed fork or exec writes its errno instead.
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  pid_t child = fork();
  if (child < 0) {
    close(fds[0]);
    close(fds[1]);
    return false;
  }
  if (child == 0) {
    // Detach: a new session, and a grandchild that the init process reaps.
    close(fds[0]);
    setsid();
    pid_t grand = fork();
    if (grand < 0) {
      int err = errno;
      (void)!write(fds[1], &err, sizeof err);
      _exit(1);
    }
    // The intermediate child exits at once, so the waitpid below returns without waiting for the
    // started program.
    if (grand > 0) _exit(0);
    execve(argv[0], argv.data(), envp.data());
    int err = errno;
    (void)!write(fds[1], &err, sizeof err);
    _exit(127);
  }
  close(fds[1]);
  int status = 0;
  // Retried when a signal interrupts the wait, so the intermediate child is always reaped.
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int err = 0;
  ssize_t n;
  do {
    n = read(fds[0], &err, sizeof err);
  } while (n < 0 && errno == EINTR);
  close(fds[0]);
  // Any bytes read, whatever errno they hold, mean the start failed.
  return n == 0;  // nothing written: the exec succeeded
}

}  // namespace kit
