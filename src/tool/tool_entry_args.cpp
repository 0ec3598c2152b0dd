// Matching NAME arguments: by entry number, by the quoted stored form, by name.
#include "tool/tool_entry_args.h"

#include "dos/host_cp437.h"
#include "dos/short_names.h"
#include "image/entry_names.h"
#include "image/file_extraction.h"
#include "image/printable_text.h"
#include "tool/tool_common.h"

namespace orbis::tool {
namespace {

// The number of "#N", or 0 when `arg` is not of that form.
size_t EntryNumber(const std::string& arg) {
  if (arg.size() < 2 || arg.size() > 6 || arg[0] != '#' || arg[1] == '0') return 0;
  size_t n = 0;
  for (size_t i = 1; i < arg.size(); ++i) {
    if (arg[i] < '0' || arg[i] > '9') return 0;
    n = n * 10 + static_cast<size_t>(arg[i] - '0');
  }
  return n;
}

bool IsQuoted(const std::string& arg) { return arg.size() >= 2 && arg.back() == '"' && arg.find('"') < arg.size() - 1; }

// SUB>"NAME    .EXT": the printed path of an entry's sub-directory and its stored form in quotes.
std::string QuotedPath(const LoadedImage& image, size_t k) {
  const StoredEntry& e = image.files[k];
  std::string quoted = "\"" + PrintableCp437(OutputNameOf(e.name)) + "\"";
  return e.parent < 0 ? quoted : PrintedEntryPath(image, static_cast<size_t>(e.parent)) + ">" + quoted;
}

// The extract name a NAME argument (UTF-8, any case, with or without fill blanks) stands for; empty
// when no entry can have it.
std::string NameArgumentKey(const std::string& arg) {
  std::string cp437;
  if (!host::Utf8ToCp437(arg, cp437)) return {};
  std::string key = UpperDosName(StripFillBlanks(cp437));
  if (!key.empty() && key.back() == '.') key.pop_back();
  return key;
}

}  // namespace

std::vector<size_t> EntriesNamed(const LoadedImage& image, const std::string& arg, std::string& why) {
  const size_t entries = image.files.size();
  std::vector<size_t> found;
  if (size_t number = EntryNumber(arg)) {
    if (number <= entries) return {number - 1};
    why = Shown(arg) + ": no such entry; the image has " + Count(entries, "entry", "entries");
    return {};
  }
  if (IsQuoted(arg)) {  // the stored form in quotes, after the path of its sub-directory if it has one
    for (size_t k = 0; k < entries; ++k)
      if (arg == QuotedPath(image, k)) found.push_back(k);
    if (found.size() > 1) {
      why = Shown(arg) + ": fits " + Count(found.size(), "entry", "entries") + "; give the entry's number instead (#" +
            std::to_string(found[0] + 1) + " is the first)";
      return {};
    }
    if (!found.empty()) return found;
  }
  const bool quotedName = arg.size() >= 2 && arg.front() == '"' && arg.back() == '"';
  found = EntriesAtPath(image, quotedName ? arg.substr(1, arg.size() - 2) : arg);
  if (found.empty()) why = Shown(arg) + ": not in the image";
  return found;
}

std::vector<size_t> EntriesAtPath(const LoadedImage& image, const std::string& arg) {
  std::vector<size_t> found;
  std::string key = NameArgumentKey(arg);
  for (size_t k = 0; k < image.files.size(); ++k)
    if (!key.empty() && ExtractPath(image, k) == key) found.push_back(k);
  return found;
}

std::string ExtractPath(const LoadedImage& image, size_t k) {
  std::string path;
  for (int p = static_cast<int>(k); p >= 0; p = image.files[static_cast<size_t>(p)].parent) {
    std::string name = ExtractName(image.files[static_cast<size_t>(p)].name);
    if (name.empty()) return {};
    path = path.empty() ? name : name + ">" + path;
  }
  return path;
}

}  // namespace orbis::tool
