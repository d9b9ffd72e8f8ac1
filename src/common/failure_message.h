// A failure worded for each front end, in one place: the command line's
// message line, the window's error box and its status line.
#ifndef KESTRIX_COMMON_FAILURE_MESSAGE_H_
#define KESTRIX_COMMON_FAILURE_MESSAGE_H_

#include <string>

#include "common/failure.h"

namespace kestrix {

// What kestrix-cli tells of a failure after "kestrix-cli: ": what went
// wrong with which file as a sentence (DescribedSentence): "PATH: Read
// beyond end of file.", "games.dat, line 12: mismatched tag.", "PATH: I/O
// error 5 (Input/output error).", "cannot load libarchive.so.13: REASON.".
// The caller makes it safe for a terminal.
std::string CommandLineMessage(const Failure& failure);

// What the window's error box says, before the box's "." rule (WithFullStop):
// the reason alone for the I/O and conversion errors, whose boxes never
// named a file; "Out of memory" when memory ran out; for a DAT or archive
// that cannot be read its file and line as well, and for a library that
// cannot be loaded its name.
std::string BoxMessage(const Failure& failure);

// What the window's status line says of it: BoxMessage, with the system's
// own words beside a number the message table does not map ("I/O error 5
// (Input/output error).").
std::string StatusLineMessage(const Failure& failure);

}  // namespace kestrix

#endif  // KESTRIX_COMMON_FAILURE_MESSAGE_H_
