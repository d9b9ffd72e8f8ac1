// A second thread for an extraction walk's copies: the walk hands it copies
// whose files are created, goes on creating the next ones, and copies too
// when it has nothing else to do, so that two images are copied at once,
// into two files. (Two threads on one file would wait on each other.)
#ifndef KESTRIX_EXTRACT_COPY_ALONGSIDE_H_
#define KESTRIX_EXTRACT_COPY_ALONGSIDE_H_

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace kestrix {

// One copy handed over: work touches nothing but what it was given.
struct CopyJob {
  std::function<void()> work;
  // What work raised, once it is done.
  std::exception_ptr failure = {};
  enum class State { kWaiting, kRunning, kDone } state = State::kWaiting;
};

class CopyAlongside {
 public:
  // A thread to copy alongside the caller; none when the process may run on
  // a single core only, or when the system gives no thread.
  static std::unique_ptr<CopyAlongside> Start();

  CopyAlongside();
  // Waits for a copy running on the thread to end; copies still waiting are
  // never run.
  ~CopyAlongside();
  CopyAlongside(const CopyAlongside&) = delete;
  CopyAlongside& operator=(const CopyAlongside&) = delete;

  // Hands job over; it must stay where it is until it is done or withdrawn.
  void Add(CopyJob& job);
  // Runs the earliest job no thread has taken on the calling thread; false
  // when none is waiting.
  bool RunOne();
  // Whether job is done (its failure may then be read).
  bool Done(const CopyJob& job);
  // Waits until job is done, running it here if no thread has taken it.
  void Finish(CopyJob& job);
  // Takes back a job no thread has taken (it is never run), or waits until
  // the one running ends. Done afterwards either way.
  void Withdraw(CopyJob& job);

 private:
  void Serve(const std::stop_token& stop);
  // Runs job, taken off the queue holding lock, on this thread.
  void Run(CopyJob& job, std::unique_lock<std::mutex>& lock);

  std::mutex mutex_;
  std::condition_variable_any changed_;
  std::deque<CopyJob*> waiting_;
  // Declared last: started once everything above is ready, and joined
  // before any of it goes.
  std::jthread thread_;
};

}  // namespace kestrix

#endif  // KESTRIX_EXTRACT_COPY_ALONGSIDE_H_
