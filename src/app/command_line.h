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
// exists: answers --help and --version, with or without a display. Qt's own
// options are still among arguments, so options it does not know are let
// through. nullopt: start the QApplication.
std::optional<CommandLineAnswer> AnswerBeforeQt(const QStringList& arguments);

// Whether the window has a display to open on: DISPLAY, WAYLAND_DISPLAY or
// QT_QPA_PLATFORM set, or -platform among arguments. Without one a
// QApplication on the display's platform would abort the program.
bool DisplayNamed(const QStringList& arguments);

// Reads the arguments the QApplication left (Qt's options taken out): the
// PACK to open at start (empty for none; operands after it are ignored). For
// an option kestrix does not know, an answer with exit status 2; else,
// without display, one with exit status 1 and a pointer to kestrix-cli.
std::variant<QString, CommandLineAnswer> ReadPackArgument(const QStringList& arguments,
                                                          bool display = true);

// Prints answer's texts and returns its exit status.
int Give(const CommandLineAnswer& answer);

}  // namespace kestrix::app

#endif  // KESTRIX_APP_COMMAND_LINE_H_
