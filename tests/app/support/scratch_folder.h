// The tests' one scratch folder (testing::TempDir) as the window's tests
// use it, with QString paths.
#ifndef KESTRIX_TESTS_APP_SUPPORT_SCRATCH_FOLDER_H_
#define KESTRIX_TESTS_APP_SUPPORT_SCRATCH_FOLDER_H_

#include <QFile>
#include <QString>

#include "support/temp_dir.h"

namespace kestrix::testing {

class ScratchFolder {
 public:
  bool isValid() const { return true; }  // TempDir throws when it cannot make one
  QString path() const { return QFile::decodeName(folder_.path().string().c_str()); }
  QString filePath(const QString& name) const { return path() + QStringLiteral("/") + name; }

 private:
  TempDir folder_;
};

}  // namespace kestrix::testing

#endif  // KESTRIX_TESTS_APP_SUPPORT_SCRATCH_FOLDER_H_
