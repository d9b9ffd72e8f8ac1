#include "common/platform.h"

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

}  // namespace kestrix
