#include "common/result.h"

#include <new>
#include <system_error>

#include "common/errors.h"

namespace kestrix {

Failure CaptureFailure() noexcept {
  try {
    try {
      throw;
    } catch (const Exception& error) {
      return error.failure();
    } catch (const std::bad_alloc&) {
      return OutOfMemoryFailure();
    } catch (const std::system_error& error) {
      return FailureFromErrno(error.code().value());
    } catch (const std::exception& error) {
      return {.kind = FailureKind::kUnexpected, .detail = error.what()};
    } catch (...) {
      return {.kind = FailureKind::kUnexpected, .detail = "an unknown failure"};
    }
  } catch (...) {
    // Words for the failure could not be had: memory ran out on the way.
    return OutOfMemoryFailure();
  }
}

}  // namespace kestrix
