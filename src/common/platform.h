// The few things the core asks of the desktop: the error beep and the busy
// cursor. A front end installs its own Platform; without one they do nothing.
#ifndef KESTRIX_COMMON_PLATFORM_H_
#define KESTRIX_COMMON_PLATFORM_H_

namespace kestrix {

class Platform {
 public:
  virtual ~Platform() = default;
  // The system's critical-stop sound; returns at once.
  virtual void ErrorBeep() {}
  virtual void ShowBusyCursor() {}
  // Each widget's own cursor again, whatever was shown before.
  virtual void ShowDefaultCursor() {}
};

// Installs platform (not owned) and returns the one it replaces. nullptr
// brings back the silent default.
Platform* SetPlatform(Platform* platform);
Platform& CurrentPlatform();

inline void ErrorBeep() { CurrentPlatform().ErrorBeep(); }

// A write past a file-size limit (ulimit -f) then fails, and is reported as
// "Disk full", instead of the system ending the program. Both programs call
// this at start-up.
void IgnoreFileSizeSignal();

// Buffers of up to 32 MiB that one file's work frees (an archive member's
// bytes, say) are kept for the next file's instead of being handed back to
// the system and faulted in afresh, page by page, each time. Both programs
// call this at start-up.
void KeepFreedBuffersForReuse();

// Shows the busy cursor for its lifetime and the default cursor after.
class BusyCursor {
 public:
  BusyCursor() { CurrentPlatform().ShowBusyCursor(); }
  ~BusyCursor() { CurrentPlatform().ShowDefaultCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace kestrix

#endif  // KESTRIX_COMMON_PLATFORM_H_
