#include "image/entry_names.h"

#include "image/file_extraction.h"
#include "image/printable_text.h"
#include "platform/host_cp437.h"
#include "platform/short_names.h"

namespace orbis {

std::string ExtractName(const char stored[11]) { return DosOutputName(OutputNameOf(stored)); }

std::string PrintedEntryName(const char stored[11]) {
  std::string name = ExtractName(stored);
  if (!name.empty()) return PrintableCp437(name);
  return "\"" + PrintableCp437(OutputNameOf(stored)) + "\"";
}

std::string PrintedEntryPath(const LoadedImage& image, size_t k) {
  std::string path = PrintedEntryName(image.files[k].name);
  for (int p = image.files[k].parent; p >= 0; p = image.files[static_cast<size_t>(p)].parent)
    path = PrintedEntryName(image.files[static_cast<size_t>(p)].name) + ">" + path;
  return path;
}

std::string NameArgumentKey(const std::string& arg) {
  std::string cp437;
  if (!host::Utf8ToCp437(arg, cp437)) return {};
  std::string key = UpperDosName(StripFillBlanks(cp437));
  if (!key.empty() && key.back() == '.') key.pop_back();
  return key;
}

}  // namespace orbis
