// The window program's own command line: kestrix [--help | --version | PACK].
#ifndef KESTRIX_APP_COMMAND_LINE_H_
#define KESTRIX_APP_COMMAND_LINE_H_

#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

namespace kestrix::app {

// The program ends at once: what it prints, and its exit status.
struct CommandLineAnswer {
  int exit_code = 0;
  QString output;  // for standard output
  QString error;   // for standard error
};

// Reads arguments (the program's, as main got them) before the QApplication
// exists, which aborts the program when it finds no display: answers --help
// and --version, else a missing display (no DISPLAY, WAYLAND_DISPLAY or
// QT_QPA_PLATFORM, and no -platform among arguments) with exit status 1 and a
// pointer to kestrix-cli. Qt's own options are still among arguments, so
// options it does not know are let through. nullopt: start the QApplication.
std::optional<CommandLineAnswer> AnswerBeforeQt(const QStringList& arguments);

// Reads the arguments the QApplication left (Qt's options taken out): the
// PACK to open at start (empty for none; operands after it are ignored), or
// for an option kestrix does not know an answer with exit status 2.
std::variant<QString, CommandLineAnswer> ReadPackArgument(const QStringList& arguments);

// Prints answer's texts and returns its exit status.
int Give(const CommandLineAnswer& answer);

}  // namespace kestrix::app

#endif  // KESTRIX_APP_COMMAND_LINE_H_
