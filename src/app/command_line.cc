/*
 * Parses the command line in two passes that share one Parser set-up. AnswerBeforeQt takes the raw
 * arguments and settles only help and version; ReadPackArgument then takes what Qt left, refuses
 * unknown options and picks out the pack. Either can produce a CommandLineAnswer, which Give
 * prints and turns into the exit status.
 */
#include "app/command_line.h"

#include <QCommandLineParser>
#include <cstdio>

namespace kestrix::app {
namespace {

const QString kProgram = QStringLiteral("kestrix");

// The options and the operand, for both readings and the help.
struct Parser {
  QCommandLineParser parser;
  QCommandLineOption help{{"h", "help"}, "Print this help and end."};
  QCommandLineOption version{{"v", "version"}, "Print the version and end."};

  Parser() {
    // "-platform xcb" is one of Qt's options, not -p -l -a ...
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QStringLiteral(
        "Lists the games of NES multi-game packs, writes them out as iNES files of their own "
        "and tells what each image is. kestrix-cli does the same work without a display."));
    parser.addOption(help);
    parser.addOption(version);
    parser.addPositionalArgument(QStringLiteral("PACK"),
                                 QStringLiteral("A pack to open and list at start."),
                                 QStringLiteral("[PACK]"));
  }

  // The help as QCommandLineParser words it, with the program's own name in
  // its usage line rather than the path it was started by.
  QString HelpText() const {
    QString text = parser.helpText();
    const qsizetype usage_end = text.indexOf(QStringLiteral(" [options]"));
    if (text.startsWith(QStringLiteral("Usage: ")) && usage_end > 0) {
      // The 7 is the length of "Usage: ". In "Usage: ./bin/kestrix [options]" the options start at
      // 20, so 13 characters are replaced. A help text worded otherwise is left as it is.
      text.replace(7, usage_end - 7, kProgram);
    }
    return text;
  }
};

// A variable that is set but empty counts as not set.
bool EnvironmentSet(const char* name) { return !qEnvironmentVariableIsEmpty(name); }

}  // namespace

std::optional<CommandLineAnswer> AnswerBeforeQt(const QStringList& arguments) {
  Parser command_line;
  // Unknown options are Qt's, or wrong: the second reading tells.
  command_line.parser.parse(arguments);
  // Help is tested first and wins when both options are given.
  if (command_line.parser.isSet(command_line.help)) {
    return CommandLineAnswer{0, command_line.HelpText(), {}};
  }
  if (command_line.parser.isSet(command_line.version)) {
    // KESTRIX_VERSION has to be a string literal, as it is joined to its neighbours at compile
    // time.
    return CommandLineAnswer{0, kProgram + QStringLiteral(" " KESTRIX_VERSION "\n"), {}};
  }
  return std::nullopt;
}

bool DisplayNamed(const QStringList& arguments) {
  return EnvironmentSet("DISPLAY") || EnvironmentSet("WAYLAND_DISPLAY") ||
         EnvironmentSet("QT_QPA_PLATFORM") || arguments.contains(QStringLiteral("-platform")) ||
         arguments.contains(QStringLiteral("--platform"));
}

std::variant<QString, CommandLineAnswer> ReadPackArgument(const QStringList& arguments,
                                                          bool display) {
  Parser command_line;
  // Tested before the display, so a wrong option gives status 2 even where no window could open.
  if (!command_line.parser.parse(arguments)) {
    return CommandLineAnswer{2,
                             {},
                             kProgram + QStringLiteral(": ") + command_line.parser.errorText() +
                                 QStringLiteral("\nTry '") + kProgram +
                                 QStringLiteral(" --help' for more information.\n")};
  }
  if (!display) {
    return CommandLineAnswer{
        1, {}, QStringLiteral("kestrix: no display; kestrix-cli does the same work without one\n")};
  }
  const QStringList operands = command_line.parser.positionalArguments();
  // An empty string, not an answer, stands for a start without a pack.
  return operands.isEmpty() ? QString() : operands.first();
}

int Give(const CommandLineAnswer& answer) {
  // An empty text prints nothing, so an answer needs to fill only the stream it uses.
  std::fputs(answer.output.toLocal8Bit().constData(), stdout);
  std::fputs(answer.error.toLocal8Bit().constData(), stderr);
  return answer.exit_code;
}

}  // namespace kestrix::app
