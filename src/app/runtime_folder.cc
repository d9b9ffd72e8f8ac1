#include "app/runtime_folder.h"

#include <QDir>
#include <QFile>

namespace kestrix::app {
namespace {

constexpr char kVariable[] = "XDG_RUNTIME_DIR";

}  // namespace

PrivateRuntimeFolder::PrivateRuntimeFolder() {
  if (!qEnvironmentVariableIsEmpty(kVariable)) return;
  // QTemporaryDir makes a folder of a new name, readable by its owner only,
  // as the runtime folder must be.
  folder_.emplace(QDir::tempPath() + QStringLiteral("/kestrix-runtime-XXXXXX"));
  if (!folder_->isValid()) {
    folder_.reset();
    return;
  }
  qputenv(kVariable, QFile::encodeName(folder_->path()));
}

PrivateRuntimeFolder::~PrivateRuntimeFolder() {
  if (folder_) qunsetenv(kVariable);
}

QString PrivateRuntimeFolder::Path() const { return folder_ ? folder_->path() : QString(); }

}  // namespace kestrix::app
