#include "common/platform.h"

#include <csignal>

namespace kestrix {
namespace {

Platform& SilentPlatform() {
  static Platform silent;
  return silent;
}

Platform* current = nullptr;

}  // namespace

Platform* SetPlatform(Platform* platform) {
  Platform* previous = current;
  current = platform;
  return previous;
}

Platform& CurrentPlatform() { return current != nullptr ? *current : SilentPlatform(); }

void IgnoreFileSizeSignal() {
#ifdef SIGXFSZ
  std::signal(SIGXFSZ, SIG_IGN);
#endif
}

}  // namespace kestrix
