// Gathering the files of a write and checking them against the limits.
#include "tool/tool_selection.h"

#include <algorithm>

#include "dos/short_names.h"
#include "image/printable_text.h"

namespace orbis::tool {
namespace {

constexpr int32_t kLargestFile = kDoubleImageSize;  // the largest file the PC list shows

void AddSource(Selection& s, ImageSource source, std::string label) {
  s.sources.push_back(std::move(source));
  s.labels.push_back(std::move(label));
}

// The short names `files` are stored under: those of one directory are asked about together, so
// that its names are read at most once, and only where that costs less than looking them up.
std::vector<std::string> StoredNames(host::NameLookup& names, const std::vector<NamedFile>& files) {
  std::vector<size_t> order(files.size());
  for (size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return files[a].directory < files[b].directory; });
  std::vector<std::string> stored(files.size());
  for (size_t first = 0; first < order.size();) {
    const std::string& directory = files[order[first]].directory;
    size_t end = first;
    std::vector<std::string> hostNames;
    for (; end < order.size() && files[order[end]].directory == directory; ++end) hostNames.push_back(files[order[end]].hostName);
    std::vector<std::string> shortNames = names.ShortNamesOf(directory, hostNames);
    for (size_t k = first; k < end; ++k) stored[order[k]] = std::move(shortNames[k - first]);
    first = end;
  }
  return stored;
}

}  // namespace

bool AddFiles(Io& io, host::NameLookup& names, const std::vector<std::string>& fileArgs, const ImageIdentity& image,
              const std::vector<std::string>& taken, Selection& selection) {
  std::vector<NamedFile> files;
  for (const std::string& arg : fileArgs) {
    NamedFile f;
    if (!FindNamedFile(io, names, arg, f)) return false;
    const std::string who = Shown(arg);
    if (S_ISDIR(f.st.st_mode)) return Refuse(io, who + ": is a directory"), false;
    if (!S_ISREG(f.st.st_mode)) return Refuse(io, who + ": not a regular file"), false;
    if (image.exists && SameFile(f.st, image.st)) return Refuse(io, who + ": is the image being written"), false;
    if (f.st.st_size > kLargestFile)
      return Refuse(io, who + ": too big: " + Count(static_cast<uint64_t>(f.st.st_size), "byte", "bytes") +
                            " (files of at most 184336 bytes go into images)"),
             false;
    files.push_back(f);
  }
  const std::vector<std::string> stored = StoredNames(names, files);
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string who = Shown(files[i].arg);
    for (size_t k = 0; k < i; ++k) {
      if (stored[k] != stored[i]) continue;
      if (SameFile(files[k].st, files[i].st)) return Refuse(io, who + ": named twice"), false;
      return Refuse(io, Shown(files[k].arg) + " and " + who + " would both be stored as " + PrintableCp437(stored[i])), false;
    }
    for (const std::string& t : taken)
      if (t == stored[i]) return Refuse(io, who + ": the image already holds a file named " + PrintableCp437(stored[i])), false;
  }
  for (size_t k = 0; k < files.size(); ++k) {
    ImageSource s;
    s.name = stored[k];
    PadBaseName(s.name);
    s.size = static_cast<int32_t>(files[k].st.st_size);
    s.hostPath = files[k].path;
    AddSource(selection, std::move(s), Shown(files[k].arg));
  }
  return true;
}

std::string LimitsRefusal(const DensityLayout& layout, const Selection& s) {
  if (s.sources.size() > kDirectoryEntries)
    return "an image holds at most 64 files; these are " + std::to_string(s.sources.size());
  const bool dbl = layout.density == kDoubleDensity;
  const uint32_t capacity = static_cast<uint32_t>(dbl ? layout.capacity : layout.linkableCapacity);
  const std::string holds =
      std::string(layout.density == kEnhancedDensity ? "an " : "a ") + DensityWord(layout.density) +
      "-density image holds " + std::to_string(capacity);
  uint32_t total = 0;
  for (size_t i = 0; i < s.sources.size(); ++i) {
    const ImageSource& f = s.sources[i];
    // In double density, marking by hand counts a file by its sectors (none for an empty one) and
    // keeps room for it by its size in 256-byte sectors and two more; elsewhere a file takes the
    // sectors the writer gives it (one for an empty file).
    uint32_t sectors = dbl ? SectorsForSize(layout, f.size) : StoredSectors(layout, f);
    uint32_t need = dbl ? std::max<uint32_t>(sectors, static_cast<uint32_t>(f.size) / 256 + 2) : sectors;
    if (total + need > capacity) {
      if (i == 0)
        return s.labels[i] + ": too big: " + Count(static_cast<uint64_t>(f.size), "byte", "bytes") + " take " +
               std::to_string(need) + " sectors; " + holds;
      return s.labels[i] + ": does not fit: with the " + Count(i, "file", "files") + " before it, the files need " +
             std::to_string(total + need) + " sectors; " + holds;
    }
    total += sectors;
  }
  return {};
}

}  // namespace orbis::tool
