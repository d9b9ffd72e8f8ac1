// kestrix [PACK]: lists the games of an NES pack, extracts them, tells what
// each image is and shows the title of a single iNES file. A PACK given is
// opened and listed at start.
#include <QApplication>
#include <variant>

#include "app/command_line.h"
#include "app/qt_platform.h"
#include "app/runtime_folder.h"
#include "app/start_up.h"

int main(int argc, char** argv) {
  using namespace kestrix::app;
  QStringList raw_arguments;
  for (int i = 0; i < argc; ++i) raw_arguments << QString::fromLocal8Bit(argv[i]);
  // --help and --version are answered before the QApplication exists.
  if (const std::optional<CommandLineAnswer> answer = AnswerBeforeQt(raw_arguments)) {
    return Give(*answer);
  }
  // Without a display, a QApplication on the display's platform would abort;
  // Qt's minimal platform needs none, and takes Qt's own options out of the
  // arguments all the same, so a wrong option is told as with a display.
  const bool display = DisplayNamed(raw_arguments);
  if (!display) qputenv("QT_QPA_PLATFORM", "minimal");
  const PrivateRuntimeFolder runtime_folder;
  QApplication application(argc, argv);
  const std::variant<QString, CommandLineAnswer> pack =
      ReadPackArgument(QApplication::arguments(), display);
  if (const auto* answer = std::get_if<CommandLineAnswer>(&pack)) return Give(*answer);
  QtPlatform platform;
  return RunKestrix(platform, std::get<QString>(pack));
}
