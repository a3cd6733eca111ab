// Starting a built program in a folder with extra environment entries, for tests.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <string>
#include <vector>

#include "testfiles.h"

extern char** environ;

namespace vt_test {

// Starts a program in a folder with extra environment entries (they win over the inherited
// ones; a name without "=" takes that variable away) and waits for it; returns its exit status,
// 128 + signal when it was killed, -1 when it could not be started. With an output file, the
// program's standard output and error go to it. With a time limit (seconds), a program still
// running then is killed (status 128 + SIGKILL): a test of something that must not wait ends.
inline int runIn(const std::filesystem::path& dir, const std::string& program,
                 const std::vector<std::string>& args, const std::vector<std::string>& env,
                 const std::filesystem::path& output = {}, int timeoutSeconds = 0) {
  std::vector<std::string> all{program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envs;
  for (const auto& x : env) {
    if (x.find('=') != std::string::npos) envs.push_back(x);
  }
  for (char** e = environ; *e; ++e) {
    std::string entry(*e);
    std::string key = entry.substr(0, entry.find('=') + 1);
    bool overridden = false;
    for (const auto& x : env) overridden = overridden || x.rfind(key, 0) == 0 || x + "=" == key;
    if (!overridden) envs.push_back(entry);
  }
  std::vector<char*> envp;
  for (auto& e : envs) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string out = output.empty() ? std::string() : std::filesystem::absolute(output).string();
  if (!out.empty()) {
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  if (timeoutSeconds > 0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    pid_t done = 0;
    while ((done = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (done == 0) kill(pid, SIGKILL);
    if (done != pid && waitpid(pid, &status, 0) != pid) return -1;
  } else if (waitpid(pid, &status, 0) != pid) {
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace vt_test
