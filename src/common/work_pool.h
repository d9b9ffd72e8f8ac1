// The one way work runs beside the calling thread: numbered jobs whose
// results come back in number order (RunInOrder), as when the images of a
// pack are described or copied on every core and told as if one after the
// other, and a single job that runs alongside while the caller goes on
// (JobAlongside), as a scan that lists a pack while its rows are worked on.
// Every thread of the program is started here, through the platform layer.
#ifndef KESTRIX_COMMON_WORK_POOL_H_
#define KESTRIX_COMMON_WORK_POOL_H_

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "common/operating_system.h"

namespace kestrix {

// Whether a second thread is worth having: the process may run on more than
// one core (its affinity, as taskset sets it).
inline bool SecondThreadWorthwhile() { return os::UsableProcessors() > 1; }

// How many threads work at once: one a processor the process may run on, at
// most `most`, and 1 on one core, where the work runs on the calling thread
// alone.
inline int PoolThreadCount(int most) { return std::clamp(os::UsableProcessors(), 1, most); }

// One job run on a second thread while the caller goes on; it is waited for
// when the JobAlongside goes.
class JobAlongside {
 public:
  JobAlongside() = default;
  ~JobAlongside() { Wait(); }
  JobAlongside(const JobAlongside&) = delete;
  JobAlongside& operator=(const JobAlongside&) = delete;

  // Starts work on a second thread; false, with work never run, when the
  // system gives no thread.
  bool Start(std::function<void()> work) { return thread_.Start(std::move(work)); }
  // Waits for the work to end; at once when none was started.
  void Wait() { thread_.Join(); }

 private:
  os::Thread thread_;
};

// What the calling thread does beside delivering. kWorksToo: it works on
// jobs of its own between deliveries, which spares a hand-over for each job,
// for work that is soon done and deliveries that never wait (a scan
// alongside that the job list waits for is no delivery: it goes on by
// itself). kDeliversOnly: it only delivers, for a job list that waits for
// deliveries, which a calling thread at work would hold back.
enum class CallerRole { kWorksToo, kDeliversOnly };

// Takes jobs from next_job until it gives none, calls work(worker, job) for
// each and deliver(job, result) with each result, in the order the jobs were
// given, on the calling thread. next_job is called by one thread at a time,
// in order, and never while this holds a lock of its own, so it may wait
// (for a scan alongside, say) while the others work and deliver. worker
// tells the threads apart (0 to threads - 1; with kWorksToo 0 is the calling
// thread), so that each can keep a file of its own. With more than one
// thread the work runs on threads - 1 threads beside the calling thread, or
// threads of them (role), and each result is delivered as soon as it is its
// turn; none runs more than a few jobs ahead of the delivery, so memory does
// not grow with the number of jobs. A thread wakes another only when that
// one waits for it.
//
// An exception thrown by next_job or work is thrown here when its job's turn
// comes, after every result before it was delivered; one thrown by deliver
// goes on as it is. Either way the threads stop taking work and are joined
// first, and then withdraw, when given, is called for each job taken and
// not delivered (its work done or not), in order, on the calling thread.
// How many jobs RunInOrder takes at most beyond the last one delivered, and
// so how many it may withdraw.
inline long JobsAhead(int threads) { return std::max(threads, 1) * 8L; }

template <typename Job, typename Result>
void RunInOrder(int threads, const std::function<std::optional<Job>()>& next_job,
                const std::function<Result(int worker, const Job& job)>& work,
                const std::function<void(Job& job, Result& result)>& deliver,
                CallerRole role = CallerRole::kWorksToo,
                const std::function<void(Job& job)>& withdraw = {}) {
  if (threads <= 1) {
    while (std::optional<Job> job = next_job()) {
      std::optional<Result> result;
      try {
        result.emplace(work(0, *job));
      } catch (...) {
        if (withdraw) withdraw(*job);
        throw;
      }
      deliver(*job, *result);
    }
    return;
  }

  // A slot for each job that may wait for its turn: the job numbered n goes
  // in slot n % ahead, which is free once job n - ahead has been delivered.
  // The caller delivers only between jobs of its own, so the others need
  // room to go on meanwhile, even past a job many times as long as theirs.
  // A job stays in its slot from its taking to its delivery; only the
  // thread that took it touches it until it is done.
  struct Slot {
    std::optional<Job> job;
    std::optional<Result> result;
    std::exception_ptr failure;
    bool done = false;
  };
  const long ahead = JobsAhead(threads);
  std::vector<Slot> slots(static_cast<std::size_t>(ahead));
  const auto slot_of = [&](long number) -> Slot& {
    return slots[static_cast<std::size_t>(number % ahead)];
  };
  std::mutex mutex;
  std::condition_variable work_wanted;   // helpers wait here for room
  std::condition_variable result_ready;  // the caller waits here for its turn
  long taken = 0;                        // jobs taken from next_job
  long delivered = 0;                    // jobs delivered
  bool taking = false;                   // a thread is in next_job
  bool ended = false;                    // next_job has given its last, or failed
  bool stopping = false;
  int helpers_waiting = 0;
  bool caller_waiting = false;

  // Whether a thread may take the next job now.
  const auto may_take = [&] { return !stopping && !ended && !taking && taken < delivered + ahead; };

  // With the lock held and may_take(): takes the next job, calling next_job
  // without the lock, and returns its number, or none once next_job has
  // ended. A failure of next_job ends the jobs and is kept as the outcome of
  // the number it would have had. Returns with the lock held.
  const auto take = [&](std::unique_lock<std::mutex>& lock) -> std::optional<long> {
    taking = true;
    const long number = taken;
    lock.unlock();
    std::optional<Job> job;
    std::exception_ptr failure;
    try {
      job = next_job();
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    taking = false;
    Slot& slot = slot_of(number);
    if (job) {
      slot.job = std::move(job);
      ++taken;
      return number;
    }
    ended = true;
    if (failure) {
      slot.failure = failure;
      slot.done = true;
      ++taken;
    }
    return std::nullopt;
  };
  // Runs the job numbered number, taken, without the lock, and marks it done
  // with it. Returns with the lock held.
  const auto run = [&](int worker, long number, std::unique_lock<std::mutex>& lock) {
    Slot& slot = slot_of(number);
    lock.unlock();
    std::optional<Result> result;
    std::exception_ptr failure;
    try {
      result.emplace(work(worker, *slot.job));
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    slot.result = std::move(result);
    slot.failure = failure;
    slot.done = true;
  };

  const auto helper = [&](int worker) {
    std::unique_lock lock(mutex);
    for (;;) {
      while (!stopping && !ended && !may_take()) {
        ++helpers_waiting;
        work_wanted.wait(lock);
        --helpers_waiting;
      }
      if (stopping || ended) return;
      const std::optional<long> number = take(lock);
      // Another may take now; the end of the jobs may be what the caller
      // waits for.
      if (helpers_waiting > 0) work_wanted.notify_one();
      if (!number) {
        if (caller_waiting) result_ready.notify_one();
        return;
      }
      if (caller_waiting) result_ready.notify_one();
      run(worker, *number, lock);
      if (caller_waiting && *number == delivered) result_ready.notify_one();
    }
  };

  // Declared after what the threads use, so that on every way out the
  // threads are told to stop and joined before any of it goes; then the
  // jobs taken and never delivered are withdrawn.
  struct Stopper {
    std::mutex& mutex;
    bool& stopping;
    std::condition_variable& work_wanted;
    std::vector<os::Thread> pool;
    ~Stopper() {
      {
        std::lock_guard lock(mutex);
        stopping = true;
      }
      work_wanted.notify_all();
      for (os::Thread& thread : pool) thread.Join();
    }
  };
  const auto withdraw_left = [&] {
    if (!withdraw) return;
    for (long number = delivered; number < taken; ++number) {
      Slot& slot = slot_of(number);
      if (slot.job) withdraw(*slot.job);
      slot = Slot();
    }
  };
  struct Withdrawer {
    const decltype(withdraw_left)& call;
    ~Withdrawer() { call(); }
  } withdrawer{withdraw_left};
  Stopper stopper{mutex, stopping, work_wanted, {}};
  const int first_helper = role == CallerRole::kWorksToo ? 1 : 0;
  stopper.pool = std::vector<os::Thread>(static_cast<std::size_t>(threads - first_helper));
  // The system may refuse a thread (a cap on the address space leaves no room
  // for its stack): the work then runs on the threads it gave, and here when
  // it gave none.
  int started = 0;
  for (int worker = first_helper; worker < threads; ++worker) {
    if (!stopper.pool[static_cast<std::size_t>(started)].Start(
            [&helper, worker] { helper(worker); })) {
      break;
    }
    ++started;
  }
  const bool caller_works = first_helper == 1 || started == 0;

  for (long number = 0;; ++number) {
    std::unique_lock lock(mutex);
    for (;;) {
      if (slot_of(number).done) break;
      if (ended && !taking && number >= taken) return;  // every job was delivered
      if (caller_works && may_take()) {
        // Its turn has not come: the caller works on a job of its own.
        if (const std::optional<long> mine = take(lock)) {
          if (helpers_waiting > 0) work_wanted.notify_one();
          run(0, *mine, lock);
        }
        continue;
      }
      caller_waiting = true;
      result_ready.wait(lock);
      caller_waiting = false;
    }
    if (const std::exception_ptr failure = slot_of(number).failure) {
      // The job stays in its slot, withdrawn with the later ones once every
      // thread has stopped.
      lock.unlock();
      std::rethrow_exception(failure);
    }
    Slot slot = std::move(slot_of(number));
    slot_of(number) = Slot();
    delivered = number + 1;
    const bool wake_helpers = helpers_waiting > 0;
    lock.unlock();
    if (wake_helpers) work_wanted.notify_all();
    deliver(*slot.job, *slot.result);
  }
}

}  // namespace kestrix

#endif  // KESTRIX_COMMON_WORK_POOL_H_
