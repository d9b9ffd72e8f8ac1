// Every window test keeps its settings in a folder of its own process,
// never in the user's: XDG_CONFIG_HOME is set before main, so before Qt
// reads or writes any setting, and the folder goes when the process ends.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

namespace {

void UseScratchSettings() {
  static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/kestrix-settings-XXXXXX"));
  // Without it the tests would use the user's own settings.
  if (!folder.isValid()) qFatal("no folder for the settings of the test");
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder.path()));
}

Q_CONSTRUCTOR_FUNCTION(UseScratchSettings)

}  // namespace
