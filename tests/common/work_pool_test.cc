#include "common/work_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kestrix {
namespace {

// Jobs 0 to count - 1, given in order.
std::function<std::optional<int>()> Jobs(int count) {
  return [count, next = 0]() mutable -> std::optional<int> {
    if (next >= count) return std::nullopt;
    return next++;
  };
}

// Later jobs finish first (the early ones sleep longest), and still every
// result comes back in the order the jobs were given, on one, two and more
// threads; the jobs run on as many threads as asked.
TEST(WorkPoolTest, ResultsComeBackInJobOrderWhateverOrderTheyFinishIn) {
  for (const int threads : {1, 2, 4}) {
    std::vector<int> delivered;
    std::atomic<int> workers_seen{0};
    std::vector<std::atomic<bool>> worker_used(4);
    RunInOrder<int, int>(
        threads, Jobs(40),
        [&](int worker, const int& job) {
          if (!worker_used[worker].exchange(true)) ++workers_seen;
          std::this_thread::sleep_for(std::chrono::microseconds((40 - job % 8) * 100));
          return job * 10;
        },
        [&](const int& job, int& result) {
          EXPECT_EQ(result, job * 10);
          delivered.push_back(job);
        });
    std::vector<int> expected(40);
    for (int i = 0; i < 40; ++i) expected[i] = i;
    EXPECT_EQ(delivered, expected) << threads << " threads";
    EXPECT_LE(workers_seen.load(), threads);
  }
}

// Worker 0 is the calling thread when it works beside the others, and no
// job runs on it when it only delivers; a slow delivery fills every slot,
// and the threads that wait for room go on once it is made.
TEST(WorkPoolTest, TheCallerWorksOrOnlyDeliversAndASlowDeliveryHoldsTheOthersBack) {
  for (const auto& [role, threads] :
       {std::pair{CallerRole::kWorksToo, 2}, std::pair{CallerRole::kWorksToo, 3},
        std::pair{CallerRole::kDeliversOnly, 2}, std::pair{CallerRole::kDeliversOnly, 3}}) {
    const bool caller_works = role == CallerRole::kWorksToo;
    const std::thread::id caller = std::this_thread::get_id();
    std::mutex mutex;
    std::atomic<int> running{0};
    std::atomic<int> most_running{0};
    std::vector<int> delivered;
    RunInOrder<int, int>(
        threads, Jobs(60),
        [&](int worker, const int& job) {
          {
            std::lock_guard lock(mutex);
            if (worker == 0 && caller_works) {
              EXPECT_EQ(std::this_thread::get_id(), caller);
            } else {
              EXPECT_NE(std::this_thread::get_id(), caller);
            }
          }
          const int now = ++running;
          int most = most_running.load();
          while (now > most && !most_running.compare_exchange_weak(most, now)) {
          }
          std::this_thread::sleep_for(std::chrono::microseconds(job % 3 * 50));
          --running;
          return job + 1;
        },
        [&](const int& job, int& result) {
          EXPECT_EQ(result, job + 1);
          if (job % 10 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
          delivered.push_back(job);
        },
        role);
    std::vector<int> expected(60);
    for (int i = 0; i < 60; ++i) expected[i] = i;
    EXPECT_EQ(delivered, expected) << threads << " threads, caller works: " << caller_works;
    EXPECT_LE(most_running.load(), threads)
        << threads << " threads, caller works: " << caller_works;
  }
}

// A failing job is thrown in its turn, after every result before it, and no
// result after it is delivered; a failing delivery ends the walk too.
TEST(WorkPoolTest, AFailureComesInItsTurnAndEndsTheWalk) {
  for (const int threads : {1, 2, 3}) {
    for (const CallerRole role : {CallerRole::kWorksToo, CallerRole::kDeliversOnly}) {
      std::vector<int> delivered;
      EXPECT_THROW((RunInOrder<int, int>(
                       threads, Jobs(100),
                       [](int, const int& job) {
                         if (job == 7) throw std::runtime_error("job 7");
                         return job;
                       },
                       [&](const int& job, int&) { delivered.push_back(job); }, role)),
                   std::runtime_error);
      EXPECT_EQ(delivered, (std::vector<int>{0, 1, 2, 3, 4, 5, 6})) << threads << " threads";

      delivered.clear();
      EXPECT_THROW((RunInOrder<int, int>(
                       threads, Jobs(100), [](int, const int& job) { return job; },
                       [&](const int& job, int&) {
                         if (job == 3) throw std::logic_error("delivery 3");
                         delivered.push_back(job);
                       },
                       role)),
                   std::logic_error);
      EXPECT_EQ(delivered, (std::vector<int>{0, 1, 2})) << threads << " threads";
    }
  }
}

// No jobs, and a job list that fails before it ends.
TEST(WorkPoolTest, NoJobsAndAFailingJobList) {
  for (const int threads : {1, 2}) {
    int delivered = 0;
    RunInOrder<int, int>(
        threads, Jobs(0), [](int, const int& job) { return job; },
        [&](const int&, int&) { ++delivered; });
    EXPECT_EQ(delivered, 0);

    int next = 0;
    const auto failing_jobs = [&]() -> std::optional<int> {
      if (next == 5) throw std::runtime_error("no more jobs");
      return next++;
    };
    EXPECT_THROW((RunInOrder<int, int>(
                     threads, failing_jobs, [](int, const int& job) { return job; },
                     [&](const int&, int&) { ++delivered; })),
                 std::runtime_error);
    EXPECT_EQ(delivered, 5) << threads << " threads";
  }
}

// A job list that waits for deliveries (a scan alongside that lists the
// rows): it is called without the pool's lock, so the caller delivers
// meanwhile and nothing waits for long.
TEST(WorkPoolTest, TheJobListMayWaitForDeliveries) {
  for (const auto& [role, threads] :
       {std::pair{CallerRole::kDeliversOnly, 2}, std::pair{CallerRole::kDeliversOnly, 3}}) {
    std::mutex mutex;
    std::condition_variable changed;
    int delivered = 0;
    int next = 0;
    int waited_in_vain = 0;
    RunInOrder<int, int>(
        threads,
        [&]() -> std::optional<int> {
          if (next == 20) return std::nullopt;
          std::unique_lock lock(mutex);
          // Each job but the first two once the one two before it is told.
          if (!changed.wait_for(lock, std::chrono::seconds(2),
                                [&] { return delivered >= next - 1; })) {
            ++waited_in_vain;
          }
          return next++;
        },
        [](int, const int& job) { return job; },
        [&](const int&, int&) {
          {
            std::lock_guard lock(mutex);
            ++delivered;
          }
          changed.notify_all();
        },
        role);
    EXPECT_EQ(delivered, 20) << threads << " threads";
    EXPECT_EQ(waited_in_vain, 0) << threads << " threads";
  }
}

// The jobs taken and never delivered are handed back in order, after every
// thread has stopped, whichever way the walk ended: a job that failed, a
// delivery that failed; none when it ends as it should.
TEST(WorkPoolTest, JobsNeverDeliveredAreWithdrawnInOrder) {
  for (const int threads : {1, 2, 3}) {
    for (const CallerRole role : {CallerRole::kWorksToo, CallerRole::kDeliversOnly}) {
      for (const bool failing_work : {true, false}) {
        std::vector<int> delivered;
        std::vector<int> withdrawn;
        std::atomic<int> running{0};
        EXPECT_THROW((RunInOrder<int, int>(
                         threads, Jobs(100),
                         [&](int, const int& job) {
                           ++running;
                           std::this_thread::sleep_for(std::chrono::microseconds(job % 4 * 30));
                           --running;
                           if (failing_work && job == 9) throw std::runtime_error("job 9");
                           return job;
                         },
                         [&](const int& job, int&) {
                           if (!failing_work && job == 9) throw std::runtime_error("told 9");
                           delivered.push_back(job);
                         },
                         role,
                         [&](int& job) {
                           EXPECT_EQ(running.load(), 0);
                           withdrawn.push_back(job);
                         })),
                     std::runtime_error);
        const std::string name = std::to_string(threads) + " threads, " +
                                 (failing_work ? "failing work" : "failing delivery");
        EXPECT_EQ(delivered, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8})) << name;
        // The failed job itself was never delivered either; a delivery that
        // failed had its job in hand.
        const int first_withdrawn = failing_work ? 9 : 10;
        for (std::size_t i = 0; i < withdrawn.size(); ++i) {
          EXPECT_EQ(withdrawn[i], first_withdrawn + static_cast<int>(i)) << name;
        }
        if (failing_work) {
          EXPECT_FALSE(withdrawn.empty()) << name;
        }
      }
    }
    std::vector<int> withdrawn;
    RunInOrder<int, int>(
        threads, Jobs(30), [](int, const int& job) { return job; }, [](const int&, int&) {},
        CallerRole::kWorksToo, [&](int& job) { withdrawn.push_back(job); });
    EXPECT_TRUE(withdrawn.empty()) << threads << " threads";
  }
}

}  // namespace
}  // namespace kestrix
