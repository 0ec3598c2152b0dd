// The option reader: one word at a time, short groups letter by letter.
#include "tool/tool_options.h"

#include "tool/tool_commands.h"

namespace orbis::tool {
namespace {

// Reads a command's argument words in one pass from left to right, sorting them into options and
// operands. Each option word is looked up by FindLong or FindShort, and Take then either notes it
// in the CommandLine or ends the reading for help or version. ReadCommandLine turns that outcome
// into a status for the command.
const OptionSpec kHelpSpec{'h', true, "help", false};
const OptionSpec kVersionSpec{'V', true, "version", false};

// The two built-in letters are tried first, so a command's own spec for 'h' or 'V' would never be
// reached. The pointer returned may point into `specs`, which must outlive its use.
const OptionSpec* FindShort(const std::vector<OptionSpec>& specs, char letter) {
  if (letter == kHelpSpec.letter) return &kHelpSpec;
  if (letter == kVersionSpec.letter) return &kVersionSpec;
  // A spec without a short form is passed over: with {'j', false, "json", false}, -j is unknown
  // though its letter is j.
  for (const OptionSpec& s : specs)
    if (s.hasShortForm && s.letter == letter) return &s;
  return nullptr;
}

// Names must match in full: --js does not find json.
const OptionSpec* FindLong(const std::vector<OptionSpec>& specs, const std::string& name) {
  if (name == kHelpSpec.longName) return &kHelpSpec;
  if (name == kVersionSpec.longName) return &kVersionSpec;
  for (const OptionSpec& s : specs)
    if (s.longName != nullptr && name == s.longName) return &s;
  return nullptr;
}

// kRead when the option is an ordinary one (noted in `line`).
ReadOutcome Take(const OptionSpec& spec, std::string value, CommandLine& line) {
  // Told apart by address, not letter, so the lookups must return these very objects and not
  // copies.
  if (&spec == &kHelpSpec) return ReadOutcome::kHelp;
  if (&spec == &kVersionSpec) return ReadOutcome::kVersion;
  line.options.push_back({spec.letter, std::move(value)});
  return ReadOutcome::kRead;
}

}  // namespace

ReadOutcome ReadOptions(const std::vector<std::string>& args, size_t from, const std::vector<OptionSpec>& specs,
                        CommandLine& line, std::string& why) {
  line = CommandLine{};
  bool optionsEnded = false;
  for (size_t i = from; i < args.size(); ++i) {
    const std::string& word = args[i];
    // "-" and an empty word are shorter than two characters, so both become operands.
    if (optionsEnded || word.size() < 2 || word[0] != '-') {
      line.operands.push_back(word);
    } else if (word == "--") {
      optionsEnded = true;
    } else if (word[1] == '-') {
      size_t equals = word.find('=');
      // For "--json=x" `equals` is 6, so four characters from place 2 give "json".
      std::string name = word.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
      const OptionSpec* spec = FindLong(specs, name);
      if (spec == nullptr) return why = "unknown option --" + Shown(name), ReadOutcome::kWrongUsage;
      std::string value;
      if (equals != std::string::npos) {
        if (!spec->takesValue) return why = "option --" + name + " takes no value", ReadOutcome::kWrongUsage;
        value = word.substr(equals + 1);
      } else if (spec->takesValue) {
        if (i + 1 >= args.size()) return why = "option --" + name + " needs a value", ReadOutcome::kWrongUsage;
        // The next word is taken whatever it looks like, even "--".
        value = args[++i];
      }
      // Help or version stops here, leaving later words unread, mistakes included; a mistake
      // before it is reported instead.
      if (ReadOutcome o = Take(*spec, std::move(value), line); o != ReadOutcome::kRead) return o;
    } else {
      for (size_t k = 1; k < word.size(); ++k) {
        const OptionSpec* spec = FindShort(specs, word[k]);
        if (spec == nullptr) return why = "unknown option -" + Shown(word.substr(k, 1)), ReadOutcome::kWrongUsage;
        std::string value;
        if (spec->takesValue) {
          if (k + 1 < word.size()) {
            value = word.substr(k + 1);
          } else if (i + 1 < args.size()) {
            value = args[++i];
          } else {
            return why = std::string("option -") + spec->letter + " needs a value", ReadOutcome::kWrongUsage;
          }
          // Ends the letter loop, as the rest of the word was the value: "-Cdir" gives C the value
          // "dir".
          k = word.size();
        }
        if (ReadOutcome o = Take(*spec, std::move(value), line); o != ReadOutcome::kRead) return o;
      }
    }
  }
  return ReadOutcome::kRead;
}

bool ReadCommandLine(Io& io, const std::vector<std::string>& args, const std::vector<OptionSpec>& specs,
                     CommandLine& line, int& status) {
  std::string why;
  // Reading starts at 1, so args[0] is neither option nor operand.
  switch (ReadOptions(args, 1, specs, line, why)) {
    case ReadOutcome::kRead: return true;
    case ReadOutcome::kHelp: status = PrintHelp(io); return false;
    case ReadOutcome::kVersion: status = PrintVersion(io); return false;
    case ReadOutcome::kWrongUsage: status = WrongUsage(io, why); return false;
  }
  return false;
}

}  // namespace orbis::tool
