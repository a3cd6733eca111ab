// A whole program run as a benchmark measures it: started in a folder with additions to the
// environment, waited for, and what it cost taken from the system's account of the process (its
// processor time, user and system, which a loaded machine's waiting for the processor does not
// inflate, and its peak resident memory).
//
// The peak is read from the process itself as it ends (VmHWM, at the exit stop of a trace that
// follows nothing else): the system's account of a child's peak (ru_maxrss) starts from the
// benchmark's own peak, whose memory the spawned process shared until its exec.
#pragma once
#include <signal.h>
#include <spawn.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

extern char** environ;

namespace benchprocess {

struct Cost {
  bool ok = false;  // it ended normally with status 0
  double cpuSeconds = 0, peakMiB = 0;
};

inline Cost run(const std::string& program, std::vector<std::string> args, std::vector<std::string> env,
                const std::filesystem::path& dir) {
  args.insert(args.begin(), program);
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  Cost c;
  pid_t pid = 0;
  int status = -1;
  struct rusage ru {};
  long peakKiB = -1;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
    // Without the trace (a process ended already, tracing refused) the peak is the system's.
    ::ptrace(PTRACE_SEIZE, pid, nullptr, (void*)long(PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL));
    while (wait4(pid, &status, 0, &ru) == pid && WIFSTOPPED(status)) {
      int signal = WSTOPSIG(status);
      if (status >> 8 == (SIGTRAP | PTRACE_EVENT_EXIT << 8)) {
        std::ifstream in("/proc/" + std::to_string(pid) + "/status");
        for (std::string line; std::getline(in, line);)
          if (line.starts_with("VmHWM:")) peakKiB = std::atol(line.c_str() + 6);
        signal = 0;
      }
      ::ptrace(PTRACE_CONT, pid, nullptr, (void*)long(signal));
    }
    c.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    c.cpuSeconds = double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + 1e-6 * double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec);
    c.peakMiB = double(peakKiB >= 0 ? peakKiB : ru.ru_maxrss) / 1024;
  }
  posix_spawn_file_actions_destroy(&actions);
  return c;
}

// The run's cost as the iteration's time (a benchmark with UseManualTime) and its peak memory as
// the counter peak_MiB; an error when the program failed.
inline void report(benchmark::State& state, const Cost& c) {
  if (!c.ok) {
    state.SkipWithError("the program failed");
    return;
  }
  state.SetIterationTime(c.cpuSeconds);
  state.counters["peak_MiB"] = c.peakMiB;
}

}  // namespace benchprocess
