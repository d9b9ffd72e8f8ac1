#include "allocation_budget.h"

#include <cstdlib>
#include <new>

// The replacements below pair malloc with free, which the compiler cannot
// tell.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

// Constant-initialised, so operator new can read them on any thread at any
// time, before main and after it too.
thread_local bool counting = false;
thread_local std::uint64_t asked = 0;
thread_local std::uint64_t allowed = UINT64_MAX;
thread_local bool later_ones_fail = true;

// Whether this allocation may be made, counting it.
bool MayAllocate() {
  if (!counting) return true;
  ++asked;
  return asked <= allowed || (!later_ones_fail && asked > allowed + 1);
}

void* Allocate(std::size_t size) noexcept {
  if (!MayAllocate()) return nullptr;
  return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

void* operator new(std::size_t size) {
  if (void* memory = Allocate(size)) return memory;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }

namespace kestrix::fuzz {

AllocationBudget::AllocationBudget() : AllocationBudget(UINT64_MAX, Shortage::kEveryLater) {}

AllocationBudget::AllocationBudget(std::uint64_t allowed_allocations, Shortage shortage) {
  counting = true;
  asked = 0;
  allowed = allowed_allocations;
  later_ones_fail = shortage == Shortage::kEveryLater;
}

AllocationBudget::~AllocationBudget() {
  counting = false;
  allowed = UINT64_MAX;
}

std::uint64_t AllocationBudget::Asked() const { return asked; }

}  // namespace kestrix::fuzz
