// The options of orbisdisk-image's commands, read as getopt_long reads them by default: options
// and operands in any order until "--", after which every word is an operand; "-" alone is an
// operand; short options may be grouped ("-fd double"), and one that takes a value takes the rest
// of its word or else the next word ("-ddouble", "-d double"). --help (-h) and --version (-V) are
// options of every command. A word that looks like an option the command does not have is wrong
// usage, never taken for a name: a name that begins with "-" comes after "--".
#pragma once

#include <string>
#include <vector>

#include "tool/tool_common.h"

namespace orbis::tool {

struct OptionSpec {
  char letter;           // -x; also how the option is told apart when it has no short form
  bool hasShortForm;
  const char* longName;  // --name, or nullptr
  bool takesValue;
};

struct GivenOption {
  char letter;
  std::string value;
};

struct CommandLine {
  std::vector<GivenOption> options;  // in the order given
  std::vector<std::string> operands;
};

enum class ReadOutcome { kRead, kHelp, kVersion, kWrongUsage };

// Reads args[from] on against `specs`; on kWrongUsage `why` says what is wrong.
ReadOutcome ReadOptions(const std::vector<std::string>& args, size_t from, const std::vector<OptionSpec>& specs,
                        CommandLine& line, std::string& why);

// ReadOptions for a command: true when the command goes on; false with `status` set when it is
// done (--help and --version printed, or wrong usage reported).
bool ReadCommandLine(Io& io, const std::vector<std::string>& args, const std::vector<OptionSpec>& specs,
                     CommandLine& line, int& status);

}  // namespace orbis::tool
