/*
 * Keeps one worker thread, started by the first job: start hands the job over under m_ and sets
 * busy_, loop runs it and clears busy_, wait blocks until busy_ is cleared, and the destructor
 * sets stop_ and joins.
 */
#include "pitdesign/helperthread.h"

#include <utility>

namespace pitdesign {

HelperThread::~HelperThread() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(m_);
    stop_ = true;
  }
  cv_.notify_all();
  thread_.join();
}

void HelperThread::start(std::function<void()> job) {
  if (!thread_.joinable()) thread_ = std::thread([this] { loop(); });
  {
    std::lock_guard<std::mutex> lock(m_);
    job_ = std::move(job);
    busy_ = true;
  }
  cv_.notify_all();
}

void HelperThread::wait() {
  std::unique_lock<std::mutex> lock(m_);
  cv_.wait(lock, [this] { return !busy_; });
}

void HelperThread::loop() {
  std::unique_lock<std::mutex> lock(m_);
  for (;;) {
    cv_.wait(lock, [this] { return stop_ || (busy_ && job_); });
    if (stop_) return;
    std::function<void()> job = std::move(job_);
    job_ = nullptr;
    // The mutex is released while the job runs, so a caller can enter wait meanwhile.
    lock.unlock();
    job();
    lock.lock();
    busy_ = false;
    cv_.notify_all();
  }
}

}  // namespace pitdesign
