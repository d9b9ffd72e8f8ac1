// A test program's operator new, replaced so that it fails after a given
// number of allocations: memory that runs out at any point of the work
// under test. Link allocation_limit.cc into the one test program that
// needs it; it replaces the allocator of the whole program.
#ifndef KESTRIX_TESTS_SUPPORT_ALLOCATION_LIMIT_H_
#define KESTRIX_TESTS_SUPPORT_ALLOCATION_LIMIT_H_

namespace kestrix::testing {

// Lets count more allocations succeed (on any thread), then fails every
// later one; -1 lifts the limit.
void SetAllocationsLeft(long count);

}  // namespace kestrix::testing

#endif  // KESTRIX_TESTS_SUPPORT_ALLOCATION_LIMIT_H_
