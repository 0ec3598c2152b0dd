// Matching NAME arguments: by entry number, by the quoted stored form, by name.
#include "image/tool_entry_args.h"

#include <algorithm>

#include "image/entry_names.h"
#include "image/file_extraction.h"
#include "image/printable_text.h"
#include "image/tool_common.h"

namespace orbis::tool {
namespace {

// The number of "#N", or 0 when `arg` is not of that form.
size_t EntryNumber(const std::string& arg) {
  // At most five digits, so n stays below 100,000 and cannot overflow. A leading zero is refused,
  // which leaves 0 free to mean "not a number": "#12" gives 12, "#012" gives 0 and is then tried
  // as a name.
  if (arg.size() < 2 || arg.size() > 6 || arg[0] != '#' || arg[1] == '0') return 0;
  size_t n = 0;
  for (size_t i = 1; i < arg.size(); ++i) {
    if (arg[i] < '0' || arg[i] > '9') return 0;
    n = n * 10 + static_cast<size_t>(arg[i] - '0');
  }
  return n;
}

// The length test keeps a lone quote from serving as both ends.
bool IsQuoted(const std::string& arg) { return arg.size() >= 2 && arg.front() == '"' && arg.back() == '"'; }

}  // namespace

// Returns indexes into image.files, not list positions. When nothing fits, the result is empty and
// `why` holds the message.
std::vector<size_t> EntriesNamed(const LoadedImage& image, const std::string& arg, std::string& why) {
  const std::vector<size_t> listed = ListedEntries(image);
  auto stored = [&](size_t at) { return image.files[listed[at]].name; };
  std::vector<size_t> found;
  if (size_t number = EntryNumber(arg)) {
    // Numbers count from 1 in list order, so #3 is listed[2].
    if (number <= listed.size()) return {listed[number - 1]};
    why = Shown(arg) + ": no such entry; the image has " + Count(listed.size(), "entry", "entries");
    return {};
  }
  if (IsQuoted(arg)) {
    // Compares printed forms, in which different characters can both show as ?, so more than one
    // entry may fit.
    for (size_t at = 0; at < listed.size(); ++at)
      if (arg == "\"" + PrintableCp437(OutputNameOf(stored(at))) + "\"") found.push_back(listed[at]);
    if (found.size() > 1) {
      // Turns the index into image.files back into a list position.
      size_t first = static_cast<size_t>(std::find(listed.begin(), listed.end(), found[0]) - listed.begin());
      why = Shown(arg) + ": fits " + Count(found.size(), "entry", "entries") + "; give the entry's number instead (#" +
            std::to_string(first + 1) + " is the first)";
      return {};
    }
    if (!found.empty()) return found;
  }
  // A quoted argument that fitted no printed form is tried again as a plain name.
  std::string key = NameArgumentKey(IsQuoted(arg) ? arg.substr(1, arg.size() - 2) : arg);
  for (size_t at = 0; at < listed.size(); ++at)
    if (!key.empty() && ExtractName(stored(at)) == key) found.push_back(listed[at]);
  if (found.empty()) why = Shown(arg) + ": not in the image";
  return found;
}

}  // namespace orbis::tool
