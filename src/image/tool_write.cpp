// create, add and delete: the commands that write an image. Each gathers the files to write (host
// files named on the command line, and for add and delete the entries kept from the image), checks
// them against the limits of marking files by hand, and writes the image whole through a
// temporary file that replaces IMAGE only when complete: a refusal or a failure leaves an older
// image as it was.
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "image/entry_names.h"
#include "image/image_writer.h"
#include "image/printable_text.h"
#include "image/sector_chains.h"
#include "image/tool_commands.h"
#include "platform/short_names.h"

namespace orbis::tool {
namespace {

constexpr int32_t kLargestFile = kDoubleImageSize;  // the largest file the PC list shows

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool ParseDensity(const std::string& word, Density& d) {
  if (word == "single") d = kSingleDensity;
  else if (word == "enhanced") d = kEnhancedDensity;
  else if (word == "double") d = kDoubleDensity;
  else return false;
  return true;
}

// IMAGE as it is written: the host path as given.
struct ImageTarget {
  std::string path;
  bool exists = false;
  struct stat st {};
};

bool CheckImageTarget(Io& io, const std::string& path, ImageTarget& t) {
  t.path = path;
  if (path.empty()) return Refuse(io, "an empty name names no image"), false;
  if (::stat(path.c_str(), &t.st) == 0) {
    t.exists = true;
    if (S_ISDIR(t.st.st_mode)) return Refuse(io, Shown(path) + ": is a directory"), false;
    if (!S_ISREG(t.st.st_mode)) return Refuse(io, Shown(path) + ": not a regular file"), false;
    return true;
  }
  if (errno != ENOENT) return Refuse(io, Shown(path) + ": " + SystemErrorText(errno)), false;
  size_t slash = path.rfind('/');
  if (slash != std::string::npos) {
    std::string dir = slash == 0 ? "/" : path.substr(0, slash);
    struct stat ds;
    if (::stat(dir.c_str(), &ds) != 0 || !S_ISDIR(ds.st_mode)) return Refuse(io, Shown(dir) + ": no such directory"), false;
  }
  return true;
}

// What goes into the image, in order, with a name for messages.
struct Selection {
  std::vector<ImageSource> sources;
  std::vector<std::string> labels;             // printable, one per source
  std::vector<std::vector<uint8_t>> keptBytes;  // the bytes of kept entries (sources point here)
};

void AddSource(Selection& s, ImageSource source, std::string label) {
  const DensityLayout& single = LayoutOf(kSingleDensity);
  const DensityLayout& dbl = LayoutOf(kDoubleDensity);
  source.sectors128 = static_cast<uint16_t>(SectorsForSize(single, source.size));
  source.sectors256 = static_cast<uint16_t>(SectorsForSize(dbl, source.size));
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

// The FILEs from args[from] on, each by its host path, under the short name of its last component.
// `taken`: stored names already in the image.
bool AddFiles(Io& io, host::NameLookup& names, const std::vector<std::string>& args, size_t from,
              const ImageTarget& image, const std::vector<std::string>& taken, Selection& selection) {
  std::vector<NamedFile> files;
  for (size_t i = from; i < args.size(); ++i) {
    NamedFile f;
    if (!FindNamedFile(io, names, args[i], f)) return false;
    const std::string who = Shown(args[i]);
    if (S_ISDIR(f.st.st_mode)) return Refuse(io, who + ": is a directory"), false;
    if (!S_ISREG(f.st.st_mode)) return Refuse(io, who + ": not a regular file"), false;
    if (image.exists && SameFile(f.st, image.st)) return Refuse(io, who + ": is the image being written"), false;
    if (f.st.st_size > kLargestFile)
      return Refuse(io, who + ": too big: " + std::to_string(f.st.st_size) + " bytes (files of at most 184,336 bytes go into images)"),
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

// The entries of `image` but those marked in `drop`, with their bytes, in directory order.
bool KeepEntries(Io& io, const NamedImage& named, const std::vector<bool>& drop, Selection& selection) {
  const LoadedImage& image = named.image;
  selection.keptBytes.reserve(image.files.size());
  for (size_t k = 0; k < image.files.size(); ++k) {
    if (drop[k]) continue;
    const StoredEntry& e = image.files[k];
    std::vector<uint8_t> data;
    ChainWalk w = WalkChain(image, e, &data);
    if (w.Damaged())
      return Refuse(io, Shown(named.file.arg) + ": " + PrintedEntryName(e.name) + " is damaged (" +
                            DamageWords(w.damage, w.damageSector) + "); nothing was changed"),
             false;
    selection.keptBytes.push_back(std::move(data));
    ImageSource s;
    s.name = OutputNameOf(e.name);
    s.entryName.assign(e.name, sizeof e.name);
    for (char& ch : s.entryName)
      if (ch == '\0') ch = ' ';
    s.flags = static_cast<uint8_t>(kWrittenFlags | (e.flags & 0x20));  // locked stays locked
    s.bytes = &selection.keptBytes.back();
    s.size = static_cast<int32_t>(s.bytes->size());
    AddSource(selection, std::move(s), PrintedEntryName(e.name));
  }
  return true;
}

// The limits of marking files by hand, file by file in the order given; empty when they hold.
std::string LimitsRefusal(Density d, const Selection& s) {
  if (s.sources.size() > kDirectoryEntries)
    return "an image holds at most 64 files; these are " + std::to_string(s.sources.size());
  const uint32_t doubleCapacity = static_cast<uint32_t>(LayoutOf(kDoubleDensity).capacity);
  uint32_t total128 = 0, total256 = 0;
  for (size_t i = 0; i < s.sources.size(); ++i) {
    const ImageSource& f = s.sources[i];
    uint32_t estimate = static_cast<uint32_t>(f.size) / 256 + 2;
    if (total256 + std::max<uint32_t>(estimate, f.sectors256) > doubleCapacity)
      return s.labels[i] + ": too big: with the files before it, more than the " + std::to_string(doubleCapacity) +
             " sectors of a double-density image";
    total256 += f.sectors256;
    total128 += f.sectors128;
  }
  uint32_t limit = static_cast<uint32_t>(LayoutOf(d).linkableCapacity);
  if (d != kDoubleDensity && total128 > limit)
    return "the files need " + std::to_string(total128) + " sectors; " + DensityWord(d) + " density holds " +
           std::to_string(limit);
  return {};
}

// Writes the image; the status, with the message of a refusal or a failure.
int Write(Io& io, Density d, const ImageTarget& image, const Selection& s, WriteResult& r) {
  std::string refusal = LimitsRefusal(d, s);
  if (!refusal.empty()) return Refuse(io, refusal);
  Dos dos;
  NoProgress quiet;
  DiskFile f;
  dos.FileAssignHostPath(f, image.path);
  r = WriteImageAt(dos, d, f, s.sources, quiet);
  if (r.status == WriteStatus::kWritten) return kDone;
  const std::string kept = image.exists ? Shown(image.path) + " is kept as it was" : "nothing was written";
  if (r.status == WriteStatus::kRefused) {
    const char* why = r.refusal == WriteRefusal::kTooManyFiles ? "an image holds at most 64 files" : "the files do not fit";
    return Refuse(io, std::string(why) + "; " + kept);
  }
  std::string who = r.file < 0 ? Shown(image.path) : s.labels[static_cast<size_t>(r.file)];
  std::string what = r.dosError == kDosSizeChanged ? "changed while it was read" : DosErrorText(r.dosError);
  return Refuse(io, who + ": " + what + "; " + kept);
}

std::string Summary(Density d, const Selection& s, const WriteResult& r) {
  size_t n = s.sources.size();
  return std::string(DensityWord(d)) + " density, " + std::to_string(n) + (n == 1 ? " file, " : " files, ") +
         std::to_string(r.sectorsUsed) + " of " + std::to_string(LayoutOf(d).capacity) + " sectors used";
}

// The image of add and delete: read whole, in a layout this program writes.
bool OpenForRewrite(Io& io, Dos& dos, host::NameLookup& names, const std::string& arg, NamedImage& named,
                    ImageTarget& target) {
  if (!OpenNamedImage(io, dos, names, arg, named)) return false;
  const ImageGeometry& g = *named.image.geometry;
  if (!g.writtenHere)
    return Refuse(io, Shown(arg) + ": " + LayoutWords(g) + " (" + std::to_string(g.fileSize) +
                          " bytes) is another tool's layout; add and delete write only the layouts create writes"),
           false;
  target.path = named.file.path;
  target.exists = true;
  target.st = named.file.st;
  return true;
}

}  // namespace

int CreateCommand(Io& io, const std::vector<std::string>& args) {
  Density density = kSingleDensity;
  size_t i = 1;
  if (i < args.size() && args[i] == "-d") {
    if (i + 1 >= args.size() || !ParseDensity(args[i + 1], density)) return WrongUsage(io, "-d takes single, enhanced or double");
    i += 2;
  }
  if (i + 1 >= args.size()) return WrongUsage(io, "create needs an image name and at least one file");
  ImageTarget image;
  if (!CheckImageTarget(io, args[i], image)) return kRefused;
  host::NameLookup names;
  Selection selection;
  if (!AddFiles(io, names, args, i + 1, image, {}, selection)) return kRefused;
  WriteResult r;
  if (int status = Write(io, density, image, selection, r)) return status;
  io.out << "created " << Shown(image.path) << ": " << Summary(density, selection, r) << "\n";
  return kDone;
}

int AddCommand(Io& io, const std::vector<std::string>& args) {
  if (args.size() < 3) return WrongUsage(io, "add needs an image name and at least one file");
  Dos dos;
  host::NameLookup names;
  NamedImage named;
  ImageTarget image;
  if (!OpenForRewrite(io, dos, names, args[1], named, image)) return kRefused;
  Selection selection;
  if (!KeepEntries(io, named, std::vector<bool>(named.image.files.size()), selection)) return kRefused;
  std::vector<std::string> taken;
  for (const StoredEntry& e : named.image.files) taken.push_back(ExtractName(e.name));
  size_t before = selection.sources.size();
  if (!AddFiles(io, names, args, 2, image, taken, selection)) return kRefused;
  Density density = named.image.geometry->density;
  WriteResult r;
  if (int status = Write(io, density, image, selection, r)) return status;
  size_t added = selection.sources.size() - before;
  io.out << "added " << added << (added == 1 ? " file to " : " files to ") << Shown(image.path) << ": "
         << Summary(density, selection, r) << "\n";
  return kDone;
}

int DeleteCommand(Io& io, const std::vector<std::string>& args) {
  if (args.size() < 3) return WrongUsage(io, "delete needs an image name and at least one name");
  Dos dos;
  host::NameLookup names;
  NamedImage named;
  ImageTarget image;
  if (!OpenForRewrite(io, dos, names, args[1], named, image)) return kRefused;
  const std::vector<StoredEntry>& files = named.image.files;
  std::vector<bool> drop(files.size());
  std::vector<std::string> deleted;
  for (size_t a = 2; a < args.size(); ++a) {
    std::string key = NameArgumentKey(args[a]);
    bool found = false;
    for (size_t k = 0; k < files.size(); ++k) {
      if (key.empty() || ExtractName(files[k].name) != key) continue;
      if (!drop[k]) deleted.push_back(PrintedEntryName(files[k].name));
      drop[k] = found = true;
    }
    if (!found) return Refuse(io, Shown(args[a]) + ": not in the image; nothing was changed");
  }
  Selection selection;
  if (!KeepEntries(io, named, drop, selection)) return kRefused;
  Density density = named.image.geometry->density;
  WriteResult r;
  if (int status = Write(io, density, image, selection, r)) return status;
  std::string list;
  for (const std::string& d : deleted) list += (list.empty() ? "" : ", ") + d;
  io.out << "deleted " << list << " from " << Shown(image.path) << ": " << Summary(density, selection, r) << "\n";
  return kDone;
}

}  // namespace orbis::tool
