// The one stand-in for the desktop in tests and fuzz targets: it records the
// beeps and cursor changes the program asks for, in order, and installs
// itself for its lifetime.
#ifndef KESTRIX_TESTS_SUPPORT_RECORDING_PLATFORM_H_
#define KESTRIX_TESTS_SUPPORT_RECORDING_PLATFORM_H_

#include <string>
#include <vector>

#include "common/platform.h"

namespace kestrix::testing {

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
    ++busy_shown;
    events.push_back("busy");
  }
  void ShowDefaultCursor() override {
    busy = false;
    ++default_shown;
    events.push_back("default");
  }

  int beeps = 0;
  bool busy = false;  // whether the busy cursor shows now
  // How often each cursor was asked for.
  int busy_shown = 0;
  int default_shown = 0;
  // "beep", "busy" and "default", in the order asked.
  std::vector<std::string> events;

 private:
  Platform* previous_;
};

}  // namespace kestrix::testing

#endif  // KESTRIX_TESTS_SUPPORT_RECORDING_PLATFORM_H_
