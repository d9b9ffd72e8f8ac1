// What a front end tells the user about a failure that ended a command.
#ifndef KESTRIX_COMMON_FAILURE_MESSAGE_H_
#define KESTRIX_COMMON_FAILURE_MESSAGE_H_

#include <exception>
#include <string>

namespace kestrix {

// The error's own message; "Out of memory" when memory ran out, which is a
// failure like any other, never a crash.
std::string FailureMessage(const std::exception& failure);

}  // namespace kestrix

#endif  // KESTRIX_COMMON_FAILURE_MESSAGE_H_
