// A runtime folder for a window started where the session names none.
#ifndef KESTRIX_APP_RUNTIME_FOLDER_H_
#define KESTRIX_APP_RUNTIME_FOLDER_H_

#include <QTemporaryDir>
#include <optional>

namespace kestrix::app {

// Qt keeps its runtime files in the folder XDG_RUNTIME_DIR names, and warns
// on standard error when it is not set, as under su, sudo or in a container.
// While it lives, a PrivateRuntimeFolder gives such a process a folder of
// its own, made new under the temporary folder with room for this user
// alone, and names it in XDG_RUNTIME_DIR; at the end it takes the variable
// back and removes the folder with what it holds. Where XDG_RUNTIME_DIR is
// set, it does nothing. Made before the QApplication, ended after it.
class PrivateRuntimeFolder {
 public:
  PrivateRuntimeFolder();
  ~PrivateRuntimeFolder();
  PrivateRuntimeFolder(const PrivateRuntimeFolder&) = delete;
  PrivateRuntimeFolder& operator=(const PrivateRuntimeFolder&) = delete;

  // The folder made; empty where none was needed or none could be made
  // (then Qt falls back and warns, as without this).
  QString Path() const;

 private:
  std::optional<QTemporaryDir> folder_;
};

}  // namespace kestrix::app

#endif  // KESTRIX_APP_RUNTIME_FOLDER_H_
