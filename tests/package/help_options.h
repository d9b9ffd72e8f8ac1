// What a program's --help names: its options, and kestrix-cli's commands with
// the options each one's usage names.
#ifndef KESTRIX_TESTS_PACKAGE_HELP_OPTIONS_H_
#define KESTRIX_TESTS_PACKAGE_HELP_OPTIONS_H_

#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace kestrix::testing {

// Every option in text: "-h", "--names" (a word of dashes and lower-case
// letters after a space, "[", "(" or "|", or at a line's start).
inline std::set<std::string> OptionsIn(const std::string& text) {
  static const std::regex option(R"((^|[\s\[(|])(--?[a-z][a-z0-9-]*))");
  std::set<std::string> options;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), option);
       it != std::sregex_iterator(); ++it) {
    options.insert((*it)[2]);
  }
  return options;
}

// kestrix-cli's commands, each with the options its paragraph of the usage
// names: from a line "  kestrix-cli COMMAND ..." to the next such line or
// blank line.
inline std::map<std::string, std::set<std::string>> CommandsIn(const std::string& usage) {
  std::map<std::string, std::set<std::string>> commands;
  std::istringstream lines(usage);
  std::string line;
  std::string command;
  static const std::regex command_line(R"(^  kestrix-cli ([a-z]+)\b.*)");
  std::smatch match;
  while (std::getline(lines, line)) {
    if (line.rfind("  kestrix-cli ", 0) == 0) {
      command = std::regex_match(line, match, command_line) ? match[1].str() : "";
    } else if (line.empty()) {
      command.clear();
    }
    if (command.empty()) continue;
    const std::set<std::string> options = OptionsIn(line);
    commands[command].insert(options.begin(), options.end());
  }
  return commands;
}

}  // namespace kestrix::testing

#endif  // KESTRIX_TESTS_PACKAGE_HELP_OPTIONS_H_
