// A second thread kept for the work a bench does beside its own (the check made ready while the
// bench is offset, half of the check): one job at a time, started and waited for by the thread
// that owns it. Starting a thread for every bench costs more than some benches take. Each
// thread's is kept in its OffsetScratch (offsetscratch.h), the thread started at its first job.
#pragma once
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace pitdesign {

class HelperThread {
 public:
  HelperThread() = default;
  HelperThread(const HelperThread&) = delete;
  HelperThread& operator=(const HelperThread&) = delete;
  ~HelperThread();
  // Runs job on the helper; the job before it must have been waited for.
  void start(std::function<void()> job);
  // Until the job started last is done.
  void wait();

 private:
  void loop();
  std::mutex m_;
  std::condition_variable cv_;
  std::function<void()> job_;
  bool busy_ = false, stop_ = false;
  std::thread thread_;
};

// Waits for the helper's job when it goes out of scope, whatever left the scope.
struct HelperJob {
  HelperThread& helper;
  ~HelperJob() { helper.wait(); }
};

}  // namespace pitdesign
