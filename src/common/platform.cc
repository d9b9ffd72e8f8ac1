#include "common/platform.h"

#include "common/operating_system.h"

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

// Looked up afresh at each call, so SetPlatform takes effect at once.
Platform& CurrentPlatform() { return current != nullptr ? *current : SilentPlatform(); }

void IgnoreFileSizeSignal() { os::IgnoreFileSizeSignal(); }

void KeepFreedBuffersForReuse() { os::KeepFreedBuffersForReuse(); }

}  // namespace kestrix
