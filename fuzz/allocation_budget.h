// Memory made to run out on purpose: this program's operator new counts the
// allocations of the thread that asks and fails every one after a budget,
// so that a fuzz target can end a run at any allocation it picks and see
// what the code under test makes of it.
#ifndef KESTRIX_FUZZ_ALLOCATION_BUDGET_H_
#define KESTRIX_FUZZ_ALLOCATION_BUDGET_H_

#include <cstdint>

namespace kestrix::fuzz {

// How memory runs out: for good, or for one allocation (a large one the
// system cannot give while smaller ones still find room).
enum class Shortage { kEveryLater, kThatOneOnly };

// While one is alive, operator new on this thread succeeds allowed times and
// then fails with std::bad_alloc (the nothrow form with a null pointer):
// every later time too, or that time only. One made without a budget only
// counts.
class AllocationBudget {
 public:
  AllocationBudget();
  AllocationBudget(std::uint64_t allowed, Shortage shortage);
  ~AllocationBudget();
  AllocationBudget(const AllocationBudget&) = delete;
  AllocationBudget& operator=(const AllocationBudget&) = delete;

  // The allocations asked for since it was made, the failed ones with them.
  std::uint64_t Asked() const;
};

}  // namespace kestrix::fuzz

#endif  // KESTRIX_FUZZ_ALLOCATION_BUDGET_H_
