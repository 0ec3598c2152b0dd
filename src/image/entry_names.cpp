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

std::string ExtractPath(const LoadedImage& image, size_t k) {
  std::string path;
  for (int p = static_cast<int>(k); p >= 0; p = image.files[static_cast<size_t>(p)].parent) {
    std::string name = ExtractName(image.files[static_cast<size_t>(p)].name);
    if (name.empty()) return {};
    path = path.empty() ? name : name + ">" + path;
  }
  return path;
}

bool Inside(const LoadedImage& image, size_t j, size_t k) {
  for (int p = image.files[j].parent; p >= 0; p = image.files[static_cast<size_t>(p)].parent)
    if (static_cast<size_t>(p) == k) return true;
  return false;
}

std::string NameArgumentKey(const std::string& arg) {
  std::string cp437;
  if (!host::Utf8ToCp437(arg, cp437)) return {};
  std::string key = UpperDosName(StripFillBlanks(cp437));
  if (!key.empty() && key.back() == '.') key.pop_back();
  return key;
}

}  // namespace orbis
