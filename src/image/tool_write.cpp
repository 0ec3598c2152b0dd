// create, add and delete: the commands that write an image. Each gathers the files to write
// (tool_selection.h), checks them against the limits of marking files by hand, and writes the
// image whole through a temporary file that replaces IMAGE only when complete: a refusal or a
// failure leaves an older image as it was. add and delete hold the image locked from reading it
// until it is replaced (tool_image_lock.h) and keep its boot sectors, and a DOS 2 image its DOS 2
// count of sectors. create replaces only an ATR image or an empty file, unless forced.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "image/entry_names.h"
#include "image/printable_text.h"
#include "image/tool_commands.h"
#include "image/tool_entry_args.h"
#include "image/tool_image_lock.h"
#include "image/tool_options.h"
#include "image/tool_selection.h"

namespace orbis::tool {
namespace {

bool ParseDensity(const std::string& word, Density& d) {
  if (word == "single") d = kSingleDensity;
  else if (word == "enhanced") d = kEnhancedDensity;
  else if (word == "double") d = kDoubleDensity;
  else return false;
  return true;
}

// IMAGE as it is written.
struct ImageTarget {
  std::string path;   // the host path the new image goes to
  std::string shown;  // how messages name it (printable)
  ImageIdentity identity;
};

// Why the regular file `path` (of `size` bytes) is not one create replaces unasked: "" when it is
// empty or an ATR image (the size of a layout read, and the signature).
std::string NotReplaceable(const std::string& path, off_t size) {
  if (size == 0) return {};
  if (GeometryOfSize(size) == nullptr) return "not an ATR image";
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return "cannot be read to tell whether it is an ATR image: " + SystemErrorText(errno);
  uint8_t head[2] = {};
  ssize_t n = ::pread(fd, head, sizeof head, 0);
  int err = errno;
  ::close(fd);
  if (n < 0) return "cannot be read to tell whether it is an ATR image: " + SystemErrorText(err);
  return n == 2 && HasAtrSignature(head) ? std::string() : "not an ATR image (no ATR signature)";
}

bool CheckCreateTarget(Io& io, const std::string& path, bool force, ImageTarget& t) {
  t.path = path;
  t.shown = Shown(path);
  if (path.empty()) return Refuse(io, "an empty name names no image"), false;
  struct stat ls;
  if (::lstat(path.c_str(), &ls) != 0) {
    if (errno != ENOENT) return Refuse(io, t.shown + ": " + SystemErrorText(errno)), false;
    size_t slash = path.rfind('/');
    if (slash != std::string::npos) {
      std::string dir = slash == 0 ? "/" : path.substr(0, slash);
      struct stat ds;
      if (::stat(dir.c_str(), &ds) != 0 || !S_ISDIR(ds.st_mode)) return Refuse(io, Shown(dir) + ": no such directory"), false;
    }
    return true;
  }
  const std::string refusal = "; create replaces only an ATR image or an empty file (-f replaces any file)";
  if (::stat(path.c_str(), &t.identity.st) != 0) {  // a link to nothing
    if (!force) return Refuse(io, t.shown + ": a symbolic link to no file (" + SystemErrorText(errno) + ")" + refusal), false;
    return true;
  }
  if (S_ISDIR(t.identity.st.st_mode)) return Refuse(io, t.shown + ": is a directory"), false;
  if (!S_ISREG(t.identity.st.st_mode)) return Refuse(io, t.shown + ": not a regular file"), false;
  t.identity.exists = true;
  if (force) return true;
  std::string why = NotReplaceable(path, t.identity.st.st_size);
  if (!why.empty()) return Refuse(io, t.shown + ": " + why + refusal), false;
  return true;
}

// Writes the image; the status, with the message of a refusal or a failure.
int Write(Io& io, Density d, const ImageTarget& image, const Selection& s, const KeptSystem& kept, WriteResult& r) {
  std::string refusal = LimitsRefusal(WrittenLayout(d, kept), s);
  if (!refusal.empty()) return Refuse(io, refusal);
  Dos dos;
  NoProgress quiet;
  DiskFile f;
  dos.FileAssignHostPath(f, image.path);
  r = WriteImageAt(dos, d, f, s.sources, quiet, kept);
  if (r.status == WriteStatus::kWritten) return kDone;
  const std::string left = image.identity.exists ? image.shown + " is kept as it was" : "nothing was written";
  if (r.status == WriteStatus::kRefused) {
    const char* why = r.refusal == WriteRefusal::kTooManyFiles ? "an image holds at most 64 files" : "the files do not fit";
    return Refuse(io, std::string(why) + "; " + left);
  }
  std::string who = r.file < 0 ? image.shown : s.labels[static_cast<size_t>(r.file)];
  std::string what = r.dosError == kDosSizeChanged ? "changed while it was read" : DosFailureText(dos, r.dosError);
  return Refuse(io, who + ": " + what + "; " + left);
}

std::string Summary(Density d, const Selection& s, const KeptSystem& kept, const WriteResult& r) {
  return std::string(DensityWord(d)) + " density, " + Count(s.sources.size(), "file", "files") + ", " +
         std::to_string(r.sectorsUsed) + " of " + std::to_string(WrittenLayout(d, kept).capacity) + " sectors used";
}

// The image of add and delete: found, locked and read whole, in a layout this program writes.
struct Rewrite {
  NamedFile file;
  ImageLock lock;
  LoadedImage image;
  ImageTarget target;
  KeptSystem kept;
};

bool OpenForRewrite(Io& io, host::NameLookup& names, const std::string& arg, Rewrite& w) {
  if (!FindNamedFile(io, names, arg, w.file)) return false;
  std::string why = w.lock.LockAndRead(w.file.path, w.image);
  if (!why.empty()) return Refuse(io, Shown(arg) + ": " + why), false;
  const ImageGeometry& g = *w.image.geometry;
  if (!g.writtenHere)
    return Refuse(io, Shown(arg) + ": " + LayoutWords(g) + " (" + std::to_string(g.fileSize) +
                          " bytes) is another tool's layout; add and delete write only the layouts create writes"),
           false;
  w.target.path = w.lock.RealPath();
  w.target.shown = Shown(w.file.path);
  w.target.identity.exists = true;
  w.target.identity.st = w.lock.Status();
  w.kept.bootSectors = w.image.bytes.data() + kHeaderSize;
  w.kept.dos2Count = w.image.system == FileSystemKind::kDos2;
  return true;
}

}  // namespace

int CreateCommand(Io& io, const std::vector<std::string>& args) {
  CommandLine line;
  int status = kDone;
  if (!ReadCommandLine(io, args, {{'d', true, nullptr, true}, {'f', true, nullptr, false}}, line, status)) return status;
  Density density = kSingleDensity;
  bool force = false;
  for (const GivenOption& o : line.options) {
    if (o.letter == 'f') force = true;
    if (o.letter == 'd' && !ParseDensity(o.value, density)) return WrongUsage(io, "-d takes single, enhanced or double");
  }
  if (line.operands.size() < 2) return WrongUsage(io, "create needs an image name and at least one file");
  ImageTarget image;
  if (!CheckCreateTarget(io, line.operands[0], force, image)) return kRefused;
  host::NameLookup names;
  Selection selection;
  std::vector<std::string> files(line.operands.begin() + 1, line.operands.end());
  if (!AddFiles(io, names, files, image.identity, {}, selection)) return kRefused;
  WriteResult r;
  if (int failed = Write(io, density, image, selection, {}, r)) return failed;
  io.out << "created " << image.shown << ": " << Summary(density, selection, {}, r) << "\n";
  return kDone;
}

int AddCommand(Io& io, const std::vector<std::string>& args) {
  CommandLine line;
  int status = kDone;
  if (!ReadCommandLine(io, args, {}, line, status)) return status;
  if (line.operands.size() < 2) return WrongUsage(io, "add needs an image name and at least one file");
  host::NameLookup names;
  Rewrite w;
  if (!OpenForRewrite(io, names, line.operands[0], w)) return kRefused;
  Selection selection;
  if (!KeepEntries(io, line.operands[0], w.image, std::vector<bool>(w.image.files.size()), selection)) return kRefused;
  std::vector<std::string> taken;
  for (const StoredEntry& e : w.image.files) taken.push_back(ExtractName(e.name));
  size_t before = selection.sources.size();
  std::vector<std::string> files(line.operands.begin() + 1, line.operands.end());
  if (!AddFiles(io, names, files, w.target.identity, taken, selection)) return kRefused;
  Density density = w.image.geometry->density;
  WriteResult r;
  if (int failed = Write(io, density, w.target, selection, w.kept, r)) return failed;
  w.lock.Release();
  io.out << "added " << Count(selection.sources.size() - before, "file", "files") << " to " << w.target.shown << ": "
         << Summary(density, selection, w.kept, r) << "\n";
  return kDone;
}

int DeleteCommand(Io& io, const std::vector<std::string>& args) {
  CommandLine line;
  int status = kDone;
  if (!ReadCommandLine(io, args, {}, line, status)) return status;
  if (line.operands.size() < 2) return WrongUsage(io, "delete needs an image name and at least one name");
  host::NameLookup names;
  Rewrite w;
  if (!OpenForRewrite(io, names, line.operands[0], w)) return kRefused;
  const std::vector<StoredEntry>& files = w.image.files;
  std::vector<bool> drop(files.size());
  std::vector<std::string> deleted;
  for (size_t a = 1; a < line.operands.size(); ++a) {
    std::string why;
    std::vector<size_t> found = EntriesNamed(files, line.operands[a], why);
    if (found.empty()) return Refuse(io, why + "; nothing was changed");
    for (size_t k : found) {
      if (!drop[k]) deleted.push_back(PrintedEntryName(files[k].name));
      drop[k] = true;
    }
  }
  Selection selection;
  if (!KeepEntries(io, line.operands[0], w.image, drop, selection)) return kRefused;
  Density density = w.image.geometry->density;
  WriteResult r;
  if (int failed = Write(io, density, w.target, selection, w.kept, r)) return failed;
  w.lock.Release();
  std::string list;
  for (const std::string& d : deleted) list += (list.empty() ? "" : ", ") + d;
  io.out << "deleted " << list << " from " << w.target.shown << ": " << Summary(density, selection, w.kept, r) << "\n";
  return kDone;
}

}  // namespace orbis::tool
