#include "support/allocation_limit.h"

#include <atomic>
#include <cstdlib>
#include <new>

// The replacements below pair malloc with free, which the compiler cannot
// tell.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

// Allocations left before every later one fails; -1 for no limit.
std::atomic<long> allocations_left{-1};

}  // namespace

namespace kestrix::testing {

void SetAllocationsLeft(long count) { allocations_left = count; }

}  // namespace kestrix::testing

void* operator new(std::size_t size) {
  for (long left = allocations_left.load(); left >= 0;) {
    if (left == 0) throw std::bad_alloc();
    if (allocations_left.compare_exchange_weak(left, left - 1)) break;
  }
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
// The nothrow form (zlib's state is taken with it) fails as the other does
// and comes from the same heap, since the one operator delete frees both.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return ::operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { ::operator delete(memory); }
