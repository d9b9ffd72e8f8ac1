// Runs numbered pieces of work on a few threads and hands their results back
// in number order: the images of a pack, or single files, described on every
// core and printed as if one after the other.
#ifndef KESTRIX_IDENT_ORDERED_WORK_H_
#define KESTRIX_IDENT_ORDERED_WORK_H_

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "common/operating_system.h"

namespace kestrix {

// How many threads describe at once: one a processor the process may run on,
// at most four (the reads and the page cache are shared), and 1 on one core,
// where the work runs on the calling thread alone.
inline int DescribeThreadCount() { return std::clamp(os::UsableProcessors(), 1, 4); }

// What the calling thread does beside delivering. kWorksToo: it works on
// jobs of its own between deliveries, which spares a hand-over for each job,
// for work that is soon done and deliveries that never wait. kDeliversOnly:
// it only delivers, for deliveries that may wait on something else (a scan
// alongside that holds the list), which would hold a working thread back.
enum class CallerRole { kWorksToo, kDeliversOnly };

// Takes jobs from next_job until it gives none, calls work(worker, job) for
// each and deliver(job, result) with each result, in the order the jobs were
// given, on the calling thread. next_job is called by one thread at a time,
// in order. worker tells the threads apart (0 to threads - 1; with kWorksToo
// 0 is the calling thread), so that each can keep a file of its own. With
// more than one thread the work runs on std::jthreads, threads - 1 of them
// beside the calling thread or threads of them (role), and each result is
// delivered as soon as it is its turn; none runs more than a few jobs ahead
// of the delivery, so memory does not grow with the number of jobs. A thread
// wakes another only when that one waits for it.
//
// An exception thrown by next_job or work is thrown here when its job's turn
// comes, after every result before it was delivered; one thrown by deliver
// goes on as it is. Either way the threads stop taking work and are joined
// first.
template <typename Job, typename Result>
void RunInOrder(int threads, const std::function<std::optional<Job>()>& next_job,
                const std::function<Result(int worker, const Job& job)>& work,
                const std::function<void(const Job& job, Result& result)>& deliver,
                CallerRole role = CallerRole::kWorksToo) {
  if (threads <= 1) {
    while (std::optional<Job> job = next_job()) {
      Result result = work(0, *job);
      deliver(*job, result);
    }
    return;
  }

  // A slot for each job that may wait for its turn: the job numbered n goes
  // in slot n % ahead, which is free once job n - ahead has been delivered.
  // The caller delivers only between jobs of its own, so the others need
  // room to go on meanwhile, even past a job many times as long as theirs.
  struct Slot {
    std::optional<Job> job;
    std::optional<Result> result;
    std::exception_ptr failure;
    bool done = false;
  };
  const long ahead = threads * 8L;
  std::vector<Slot> slots(static_cast<std::size_t>(ahead));
  std::mutex mutex;
  std::condition_variable work_wanted;   // helpers wait here for room
  std::condition_variable result_ready;  // the caller waits here for its turn
  long taken = 0;                        // jobs taken from next_job
  long delivered = 0;                    // jobs delivered
  bool ended = false;                    // next_job has given its last, or failed
  bool stopping = false;
  int helpers_waiting = 0;
  bool caller_waiting = false;

  // With the mutex held and room for a job: takes the next one and returns
  // its number, or none once next_job has ended. A failure of next_job ends
  // the jobs and is kept as the outcome of the number it would have had.
  const auto take = [&](std::optional<Job>& job) -> std::optional<long> {
    const long number = taken;
    std::exception_ptr failure;
    try {
      job = next_job();
    } catch (...) {
      failure = std::current_exception();
    }
    if (job) {
      ++taken;
      return number;
    }
    ended = true;
    if (failure) {
      Slot& slot = slots[static_cast<std::size_t>(number % ahead)];
      slot.failure = failure;
      slot.done = true;
      ++taken;
    }
    return std::nullopt;
  };
  // Runs a job taken, outside the mutex.
  const auto run = [&](int worker, Job& job) {
    Slot outcome;
    try {
      outcome.result.emplace(work(worker, job));
    } catch (...) {
      outcome.failure = std::current_exception();
    }
    outcome.job = std::move(job);
    outcome.done = true;
    return outcome;
  };

  const auto helper = [&](int worker) {
    for (;;) {
      std::optional<Job> job;
      std::optional<long> number;
      bool wake_caller = false;
      {
        std::unique_lock lock(mutex);
        while (!stopping && !ended && taken >= delivered + ahead) {
          ++helpers_waiting;
          work_wanted.wait(lock);
          --helpers_waiting;
        }
        if (stopping || ended) return;
        number = take(job);
        // The end of the jobs may be what the caller waits for.
        if (!number) wake_caller = caller_waiting;
      }
      if (!number) {
        if (wake_caller) result_ready.notify_one();
        return;
      }
      Slot outcome = run(worker, *job);
      {
        std::lock_guard lock(mutex);
        slots[static_cast<std::size_t>(*number % ahead)] = std::move(outcome);
        wake_caller = caller_waiting && *number == delivered;
      }
      if (wake_caller) result_ready.notify_one();
    }
  };

  // Declared after what the threads use, so that on every way out the
  // threads are told to stop and joined before any of it goes.
  struct Stopper {
    std::mutex& mutex;
    bool& stopping;
    std::condition_variable& work_wanted;
    std::vector<std::jthread> pool;
    ~Stopper() {
      {
        std::lock_guard lock(mutex);
        stopping = true;
      }
      work_wanted.notify_all();
      pool.clear();  // joins
    }
  } stopper{mutex, stopping, work_wanted, {}};
  const int first_helper = role == CallerRole::kWorksToo ? 1 : 0;
  stopper.pool.reserve(static_cast<std::size_t>(threads - first_helper));
  // The system may refuse a thread (a cap on the address space leaves no room
  // for its stack): the work then runs on the threads it gave, and here when
  // it gave none.
  for (int worker = first_helper; worker < threads; ++worker) {
    try {
      stopper.pool.emplace_back(helper, worker);
    } catch (const std::system_error&) {
      break;
    }
  }
  const bool caller_works = first_helper == 1 || stopper.pool.empty();

  for (long number = 0;; ++number) {
    Slot slot;
    bool wake_helpers = false;
    {
      std::unique_lock lock(mutex);
      for (;;) {
        Slot& waiting = slots[static_cast<std::size_t>(number % ahead)];
        if (waiting.done) {
          slot = std::move(waiting);
          waiting = Slot();
          delivered = number + 1;
          wake_helpers = helpers_waiting > 0;
          break;
        }
        if (ended && number >= taken) return;  // every job was delivered
        if (caller_works && !ended && taken < delivered + ahead) {
          // Its turn has not come: the caller works on a job of its own.
          std::optional<Job> job;
          if (const std::optional<long> mine = take(job)) {
            lock.unlock();
            Slot outcome = run(0, *job);
            lock.lock();
            slots[static_cast<std::size_t>(*mine % ahead)] = std::move(outcome);
          }
          continue;
        }
        caller_waiting = true;
        result_ready.wait(lock);
        caller_waiting = false;
      }
    }
    if (wake_helpers) work_wanted.notify_all();
    if (slot.failure) std::rethrow_exception(slot.failure);
    deliver(*slot.job, *slot.result);
  }
}

}  // namespace kestrix

#endif  // KESTRIX_IDENT_ORDERED_WORK_H_
