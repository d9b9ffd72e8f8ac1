// The failure an exception stands for, where a front end catches whatever
// ended a command.
#ifndef KESTRIX_COMMON_FAILURE_MESSAGE_H_
#define KESTRIX_COMMON_FAILURE_MESSAGE_H_

#include <exception>
#include <string>

#include "common/failure.h"

namespace kestrix {

// An Exception's own failure; kOutOfMemory when memory ran out, which is a
// failure like any other, never a crash; kUnexpected with the text for
// anything else.
Failure FailureOf(const std::exception& exception);

// What the window's error box says: the error's own message (the reason
// alone for the I/O and conversion errors, whose boxes never named a file),
// "Out of memory" when memory ran out, and for a DAT that cannot be read
// its file and line as well.
std::string FailureMessage(const std::exception& exception);
// The same for the failure an exception would carry.
std::string FailureMessage(const Failure& failure);

// What the window's status line says of it: FailureMessage, with the
// system's own words beside a number the message table does not map ("I/O
// error 5 (Input/output error).").
std::string FailureStatusMessage(const std::exception& exception);
std::string FailureStatusMessage(const Failure& failure);

}  // namespace kestrix

#endif  // KESTRIX_COMMON_FAILURE_MESSAGE_H_
