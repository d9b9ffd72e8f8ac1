// kestrix [PACK]: lists the games of an NES pack, extracts them, tells what
// each image is and shows the title of a single iNES file. A PACK given is
// opened and listed at start.
#include <QApplication>
#include <variant>

#include "app/command_line.h"
#include "app/qt_platform.h"
#include "app/start_up.h"

int main(int argc, char** argv) {
  using namespace kestrix::app;
  QStringList raw_arguments;
  for (int i = 0; i < argc; ++i) raw_arguments << QString::fromLocal8Bit(argv[i]);
  // QApplication aborts without a display: --help, --version and that case
  // are answered before it exists.
  if (const std::optional<CommandLineAnswer> answer = AnswerBeforeQt(raw_arguments)) {
    return Give(*answer);
  }
  QApplication application(argc, argv);
  const std::variant<QString, CommandLineAnswer> pack = ReadPackArgument(QApplication::arguments());
  if (const auto* answer = std::get_if<CommandLineAnswer>(&pack)) return Give(*answer);
  QtPlatform platform;
  return RunKestrix(platform, std::get<QString>(pack));
}
