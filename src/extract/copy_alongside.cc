/*
 * Shares a queue of copy jobs between one worker thread and callers, who can also run jobs
 * themselves. A job goes from waiting through running to done, or straight to done when withdrawn,
 * and each change is made under mutex_. A job leaves the queue in the same locked step that claims
 * it, so no two threads run it.
 */
#include "extract/copy_alongside.h"

#include <algorithm>
#include <system_error>

#include "common/operating_system.h"

namespace kestrix {

std::unique_ptr<CopyAlongside> CopyAlongside::Start() {
  // Cores the process may not run on (taskset) are no help.
  if (os::UsableProcessors() < 2) return nullptr;
  try {
    return std::make_unique<CopyAlongside>();
  } catch (const std::system_error&) {
    return nullptr;
  }
}

CopyAlongside::CopyAlongside() {
  thread_ = std::jthread([this](const std::stop_token& stop) { Serve(stop); });
}

CopyAlongside::~CopyAlongside() {
  // The worker's wait is given the stop token, so this request wakes it even when the queue is
  // empty.
  thread_.request_stop();
  if (thread_.joinable()) thread_.join();
}

void CopyAlongside::Add(CopyJob& job) {
  {
    const std::lock_guard hold(mutex_);
    job.state = CopyJob::State::kWaiting;
    waiting_.push_back(&job);
  }
  // Idle worker and callers awaiting a job share this condition; waking just one could wake the
  // wrong one.
  changed_.notify_all();
}

void CopyAlongside::Run(CopyJob& job, std::unique_lock<std::mutex>& lock) {
  job.state = CopyJob::State::kRunning;
  // Jobs can be added and claimed while the copy runs. What it throws is kept in the job, as an
  // exception escaping the worker would end the program.
  lock.unlock();
  std::exception_ptr failure;
  try {
    job.work();
  } catch (...) {
    failure = std::current_exception();
  }
  lock.lock();
  job.failure = failure;
  job.state = CopyJob::State::kDone;
  changed_.notify_all();
}

bool CopyAlongside::RunOne() {
  std::unique_lock lock(mutex_);
  if (waiting_.empty()) return false;
  CopyJob& job = *waiting_.front();
  waiting_.pop_front();
  Run(job, lock);
  return true;
}

bool CopyAlongside::Done(const CopyJob& job) {
  const std::lock_guard hold(mutex_);
  return job.state == CopyJob::State::kDone;
}

void CopyAlongside::Finish(CopyJob& job) {
  std::unique_lock lock(mutex_);
  if (job.state == CopyJob::State::kWaiting) {
    waiting_.erase(std::find(waiting_.begin(), waiting_.end(), &job));
    return Run(job, lock);
  }
  changed_.wait(lock, [&] { return job.state == CopyJob::State::kDone; });
}

void CopyAlongside::Withdraw(CopyJob& job) {
  std::unique_lock lock(mutex_);
  if (job.state == CopyJob::State::kWaiting) {
    waiting_.erase(std::find(waiting_.begin(), waiting_.end(), &job));
    // Done although work never ran, so a later Finish returns at once.
    job.state = CopyJob::State::kDone;
    return;
  }
  changed_.wait(lock, [&] { return job.state == CopyJob::State::kDone; });
}

void CopyAlongside::Serve(const std::stop_token& stop) {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, stop, [&] { return !waiting_.empty(); });
    // Copies still waiting when the walk lets the thread go are never run.
    if (stop.stop_requested()) return;
    CopyJob& job = *waiting_.front();
    waiting_.pop_front();
    Run(job, lock);
  }
}

}  // namespace kestrix
