// Built into every test program: what the code under test keeps in its
// cache goes into the build's own scratch folder, never into the home of
// whoever runs the tests, through CTest or by hand.
#include <stdlib.h>

namespace {

const bool kCacheInBuild = [] { return ::setenv("XDG_CACHE_HOME", KESTRIX_TEST_CACHE, 1) == 0; }();

}  // namespace
