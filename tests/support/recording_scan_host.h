// The front end of a catalogue scan, as the tests see it: it records what
// the scan asks of it.
#ifndef KESTRIX_TESTS_SUPPORT_RECORDING_SCAN_HOST_H_
#define KESTRIX_TESTS_SUPPORT_RECORDING_SCAN_HOST_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pack/catalogue_scan.h"

namespace kestrix::testing {

class RecordingScanHost : public ScanHost {
 public:
  void LockList() override { events.push_back("lock"); }
  void UnlockList() override { events.push_back("unlock"); }
  void SetProgress(int value) override { progress.push_back(value); }
  void ProcessMessages() override {
    events.push_back("messages");
    ++turns;
  }
  void FirstImageSearched(std::int32_t first_image_offset) override {
    events.push_back("searched");
    first_image = first_image_offset;
  }
  void Finished() override { events.push_back("finished"); }
  bool MaySearchAhead() const override { return search_ahead; }

  // "lock", "unlock", "messages", "searched" and "finished", in the order
  // asked; the progress values apart.
  std::vector<std::string> events;
  std::vector<int> progress;
  int turns = 0;  // turns of the message loop
  // Where the scan found the first image, also when an error followed.
  std::optional<std::int32_t> first_image;
  // What MaySearchAhead answers.
  bool search_ahead = false;
};

}  // namespace kestrix::testing

#endif  // KESTRIX_TESTS_SUPPORT_RECORDING_SCAN_HOST_H_
