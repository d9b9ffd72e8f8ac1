// Start-up and shutdown of the window program.
#ifndef KESTRIX_APP_START_UP_H_
#define KESTRIX_APP_START_UP_H_

#include <QString>

namespace kestrix {
class Platform;
}

namespace kestrix::app {

class TForm1;

// The one main window while the program runs; null before and after.
extern TForm1* Form1;

// Installs platform for the core, ignores the file-size signal, creates and
// shows Form1 and handles events until the window is closed (a command
// running then finishes first). A pack (from the command line; empty for
// none) is opened and listed once the window shows, as if chosen in the open
// dialog. Then the window is destroyed, and with it the state its commands
// shared. Needs a QApplication; returns the exit code, which is always 0.
int RunKestrix(Platform& platform, const QString& pack = {});

}  // namespace kestrix::app

#endif  // KESTRIX_APP_START_UP_H_
