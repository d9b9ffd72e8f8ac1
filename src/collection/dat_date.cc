/*
 * Reads the system clock and formats its local calendar day, whose ten characters and terminator
 * fit the 16-byte buffer.
 */
#include "collection/dat_date.h"

#include <chrono>
#include <ctime>

namespace kestrix {

std::string DatDateToday() {
  const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

}  // namespace kestrix
