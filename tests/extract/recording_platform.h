#ifndef KESTRIX_TESTS_EXTRACT_RECORDING_PLATFORM_H_
#define KESTRIX_TESTS_EXTRACT_RECORDING_PLATFORM_H_

#include <string>
#include <vector>

#include "common/platform.h"

namespace kestrix::testing {

// Records the beeps and cursor changes that the core asks for, in order, and
// installs itself for its lifetime.
class RecordingPlatform : public Platform {
 public:
  RecordingPlatform() : previous_(SetPlatform(this)) {}
  ~RecordingPlatform() override { SetPlatform(previous_); }
  RecordingPlatform(const RecordingPlatform&) = delete;
  RecordingPlatform& operator=(const RecordingPlatform&) = delete;

  void ErrorBeep() override {
    ++beeps;
    events.push_back("beep");
  }
  void ShowBusyCursor() override {
    busy = true;
    events.push_back("busy");
  }
  void ShowDefaultCursor() override {
    busy = false;
    events.push_back("default");
  }

  int beeps = 0;
  bool busy = false;
  std::vector<std::string> events;

 private:
  Platform* previous_;
};

}  // namespace kestrix::testing

#endif  // KESTRIX_TESTS_EXTRACT_RECORDING_PLATFORM_H_
