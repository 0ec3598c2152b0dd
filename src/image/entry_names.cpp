/*
 * Turns the stored names, parent links and flag bytes of directory entries into report text; a
 * path is put together by climbing from an entry through its parents, and a place by naming the
 * directory above it.
 */
#include "image/entry_names.h"

#include "image/file_extraction.h"
#include "image/printable_text.h"

namespace orbis {

std::string ExtractName(const char stored[11]) { return DosOutputName(OutputNameOf(stored)); }

std::string PrintedEntryName(const char stored[11]) {
  std::string name = ExtractName(stored);
  if (!name.empty()) return PrintableCp437(name);
  return "\"" + PrintableCp437(OutputNameOf(stored)) + "\"";
}

std::string PrintedEntryPath(const LoadedImage& image, size_t k) {
  std::string path = PrintedEntryName(image.files[k].name);
  // `parent` is an index into image.files and a negative one means the main directory, so the
  // climb ends only if the links form no cycle.
  for (int p = image.files[k].parent; p >= 0; p = image.files[static_cast<size_t>(p)].parent)
    path = PrintedEntryName(image.files[static_cast<size_t>(p)].name) + ">" + path;
  return path;
}

std::string PrintedEntryPlace(const LoadedImage& image, int directory, int index) {
  const std::string place = "directory entry " + std::to_string(index);
  return directory < 0 ? place : place + " of " + PrintedEntryPath(image, static_cast<size_t>(directory));
}

std::string PrintedFlags(uint8_t flags) {
  const char* digits = "0123456789ABCDEF";
  return std::string("0x") + digits[flags >> 4] + digits[flags & 15];
}

}  // namespace orbis
