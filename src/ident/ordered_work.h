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

namespace kestrix {

// How many threads describe at once: one a core, at most four (the reads
// and the page cache are shared), and 1 on a machine with one core, where
// the work runs on the calling thread alone.
inline int DescribeThreadCount() {
  const unsigned cores = std::thread::hardware_concurrency();
  return static_cast<int>(std::clamp(cores, 1u, 4u));
}

// Takes jobs from next_job until it gives none, calls work(worker, job) for
// each and deliver(job, result) with each result, in the order the jobs were
// given, on the calling thread. next_job is called by one thread at a time,
// in order. worker tells the threads apart (0 to threads - 1), so that each
// can keep a file of its own. With more than one thread the work runs on
// that many std::jthreads, which run at most a few jobs ahead of the
// delivery, so memory does not grow with the number of jobs; with one it
// runs on the calling thread.
//
// An exception thrown by next_job or work is thrown here when its job's turn
// comes, after every result before it was delivered; one thrown by deliver
// goes on as it is. Either way the threads stop taking work and are joined
// first.
template <typename Job, typename Result>
void RunInOrder(int threads, const std::function<std::optional<Job>()>& next_job,
                const std::function<Result(int worker, const Job& job)>& work,
                const std::function<void(const Job& job, Result& result)>& deliver) {
  const auto run_here = [&] {
    while (std::optional<Job> job = next_job()) {
      Result result = work(0, *job);
      deliver(*job, result);
    }
  };
  if (threads <= 1) return run_here();

  // A slot for each job that may wait for its turn: the job numbered n goes
  // in slot n % ahead, which is free once job n - ahead has been delivered.
  struct Slot {
    std::optional<Job> job;
    std::optional<Result> result;
    std::exception_ptr failure;
    bool done = false;
  };
  const long ahead = threads * 2L;
  std::vector<Slot> slots(static_cast<std::size_t>(ahead));
  std::mutex mutex;
  std::condition_variable work_wanted;
  std::condition_variable work_done;
  long taken = 0;      // jobs taken from next_job
  long delivered = 0;  // jobs delivered
  bool ended = false;  // next_job has given its last, or failed
  bool stopping = false;

  const auto run = [&](int worker) {
    for (;;) {
      long number = 0;
      Slot outcome;
      {
        std::unique_lock lock(mutex);
        work_wanted.wait(lock, [&] { return stopping || ended || taken < delivered + ahead; });
        if (stopping || ended) return;
        number = taken;
        try {
          outcome.job = next_job();
        } catch (...) {
          outcome.failure = std::current_exception();
        }
        if (!outcome.job) {
          // The end, or a failure that ends the jobs: told in its turn.
          ended = true;
          if (outcome.failure) {
            outcome.done = true;
            slots[static_cast<std::size_t>(number % ahead)] = std::move(outcome);
            ++taken;
          }
          lock.unlock();
          work_done.notify_all();
          work_wanted.notify_all();
          return;
        }
        ++taken;
      }
      try {
        outcome.result.emplace(work(worker, *outcome.job));
      } catch (...) {
        outcome.failure = std::current_exception();
      }
      outcome.done = true;
      {
        std::lock_guard lock(mutex);
        slots[static_cast<std::size_t>(number % ahead)] = std::move(outcome);
      }
      work_done.notify_all();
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
  stopper.pool.reserve(static_cast<std::size_t>(threads));
  // The system may refuse a thread (a cap on the address space leaves no room
  // for its stack): the work then runs on the threads it gave, or here.
  for (int worker = 0; worker < threads; ++worker) {
    try {
      stopper.pool.emplace_back(run, worker);
    } catch (const std::system_error&) {
      break;
    }
  }
  if (stopper.pool.empty()) return run_here();

  for (long number = 0;; ++number) {
    Slot slot;
    {
      std::unique_lock lock(mutex);
      Slot& waiting = slots[static_cast<std::size_t>(number % ahead)];
      work_done.wait(lock, [&] { return waiting.done || (ended && number >= taken); });
      if (!waiting.done) return;  // every job was delivered
      slot = std::move(waiting);
      waiting = Slot();
      delivered = number + 1;
    }
    work_wanted.notify_all();
    if (slot.failure) std::rethrow_exception(slot.failure);
    deliver(*slot.job, *slot.result);
  }
}

}  // namespace kestrix

#endif  // KESTRIX_IDENT_ORDERED_WORK_H_
