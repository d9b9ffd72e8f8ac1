// Today's date as a DAT's version gives it.
#ifndef KESTRIX_CLI_TODAY_H_
#define KESTRIX_CLI_TODAY_H_

#include <string>

namespace kestrix::cli {

// "2024-05-31", in local time.
std::string Today();

}  // namespace kestrix::cli

#endif  // KESTRIX_CLI_TODAY_H_
