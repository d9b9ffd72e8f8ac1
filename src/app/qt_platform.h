// The error beep and the cursor of the core, done by Qt.
#ifndef KESTRIX_APP_QT_PLATFORM_H_
#define KESTRIX_APP_QT_PLATFORM_H_

#include "common/platform.h"

namespace kestrix::app {

class QtPlatform : public Platform {
 public:
  void ErrorBeep() override;
  void ShowBusyCursor() override;
  // Removes every override cursor, however many were set.
  void ShowDefaultCursor() override;
};

}  // namespace kestrix::app

#endif  // KESTRIX_APP_QT_PLATFORM_H_
