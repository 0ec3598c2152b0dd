// create, add and delete: the commands that write an image, each whole through a temporary file
// that replaces IMAGE only when complete: a refusal or a failure leaves an older image as it was.
// create gathers the files (tool_selection.h), checks them against the limits of marking files by
// hand and writes a new image; it replaces only an ATR image or an empty file, unless forced. add
// and delete change the image in place (image_editor.h), holding it locked from reading it until
// it is replaced (tool_image_lock.h): every other entry, its sectors and the boot sectors stay as
// they were, and they refuse, changing nothing, where the sectors of an entry that stays cannot be
// found.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "image/entry_names.h"
#include "image/image_editor.h"
#include "image/printable_text.h"
#include "tool/tool_commands.h"
#include "tool/tool_entry_args.h"
#include "tool/tool_image_lock.h"
#include "tool/tool_options.h"
#include "tool/tool_selection.h"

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
int Write(Io& io, const DensityLayout& layout, const ImageTarget& image, const Selection& s, WriteResult& r) {
  std::string refusal = LimitsRefusal(layout, s);
  if (!refusal.empty()) return Refuse(io, refusal);
  Dos dos;
  NoProgress quiet;
  DiskFile f;
  dos.FileAssignHostPath(f, image.path);
  r = WriteImageAt(dos, layout, f, s.sources, quiet);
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

// "single density, 3 files, 12 of 708 sectors used": the image as it is written, `added` the
// files an add put in it (its entries are in its bytes, not in image.files).
std::string Summary(const LoadedImage& image, size_t added = 0) {
  size_t files = added;
  for (const StoredEntry& e : image.files) files += e.kind == EntryKind::kFile ? 1 : 0;
  return LayoutWords(*image.geometry) + ", " + Count(files, "file", "files") + ", " +
         std::to_string(image.TotalSectors() - image.FreeSectors()) + " of " + std::to_string(image.TotalSectors()) +
         " sectors used";
}

// The image of add and delete: found, locked and read whole, with the editor that changes it.
struct Change {
  NamedFile file;
  ImageLock lock;
  LoadedImage image;
  ImageTarget target;
};

// The image is opened by the name given, or, for a bare name of no file, by the host name whose
// short name it is.
bool OpenForChange(Io& io, host::NameLookup& names, const std::string& arg, Change& w) {
  if (arg.empty()) return Refuse(io, "an empty name names no file"), false;
  w.file.arg = w.file.path = arg;
  int openErr = 0;
  std::string why = w.lock.LockAndRead(arg, w.image, openErr);
  if (openErr == ENOENT) {
    const std::string host = HostNameOfShortName(names, arg);
    if (!host.empty()) why = w.lock.LockAndRead(w.file.path = host, w.image, openErr);
  }
  if (!why.empty()) return Refuse(io, Shown(arg) + ": " + why), false;
  const ImageGeometry& g = *w.image.geometry;
  if (!g.writable)
    return Refuse(io, Shown(arg) + ": " + LayoutWords(g) +
                          ": add and delete change no image in this placement; extract its files and create the image anew"),
           false;
  w.target.path = w.lock.RealPath();
  w.target.shown = Shown(w.file.path);
  w.target.identity.exists = true;
  w.target.identity.st = w.lock.Status();
  return true;
}

// Finds the sectors of every entry that stays; false (and nothing changed) when some cannot be.
bool Prepare(Io& io, const std::string& arg, ImageEditor& editor, const std::vector<bool>& dropping) {
  std::string why = editor.Prepare(dropping);
  if (why.empty()) return true;
  return Refuse(io, Shown(arg) + ": " + why + "; nothing was changed"), false;
}

// The bytes of a host file to add (a regular file when it was looked at), as many as it had then,
// with one open and one read; 0 or the DOS code (kDosSizeChanged when it has another length now).
int ReadSource(const ImageSource& source, std::vector<uint8_t>& bytes) {
  const int fd = ::open(source.hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return DosCodeFromErrno(errno);
  const int err = ReadWholeFile(fd, bytes, static_cast<size_t>(source.size));
  ::close(fd);
  return err == EIO ? kDosSizeChanged : err != 0 ? DosCodeFromErrno(err) : 0;
}

// Adds the selection's files; the status, with the message of a refusal.
int AddAll(Io& io, const Change& w, const Selection& s, ImageEditor& editor) {
  const std::string left = "; " + w.target.shown + " is kept as it was";
  const uint32_t free = editor.FreeSectors();
  for (size_t i = 0, total = 0; i < s.sources.size(); ++i) {
    const ImageSource& src = s.sources[i];
    const uint32_t sectors = editor.SectorsFor(static_cast<uint32_t>(src.size));
    total += sectors;
    if (total <= free) continue;
    if (i == 0)
      return Refuse(io, s.labels[i] + ": too big: " + Count(static_cast<uint64_t>(src.size), "byte", "bytes") + " take " +
                            Count(sectors, "sector", "sectors") + "; the image has " + std::to_string(free) + " free" + left);
    return Refuse(io, s.labels[i] + ": does not fit: with the " + Count(i, "file", "files") + " before it, the files need " +
                          std::to_string(total) + " sectors; the image has " + std::to_string(free) + " free" + left);
  }
  for (size_t i = 0; i < s.sources.size(); ++i) {
    std::vector<uint8_t> bytes;
    if (int code = ReadSource(s.sources[i], bytes))
      return Refuse(io, s.labels[i] + ": " + (code == kDosSizeChanged ? "changed while it was read" : DosErrorText(code)) + left);
    char name[11];
    DirectoryNameOf(s.sources[i].name, name);
    switch (editor.Add(name, bytes)) {
      case AddOutcome::kAdded: break;
      case AddOutcome::kDirectoryFull:
        return Refuse(io, s.labels[i] + ": does not fit: the directory holds 64 entries already" + left);
      case AddOutcome::kNoSectors:  // the count above says it cannot happen; never reported as added
        return Refuse(io, s.labels[i] + ": does not fit: the image has no free sectors left for it" + left);
    }
  }
  return kDone;
}

// Writes the changed image in place of the old one; the status.
int WriteChanged(Io& io, Dos& dos, Change& w, ImageEditor& editor) {
  editor.Finish();
  DiskFile f;
  dos.FileAssignHostPath(f, w.target.path);
  if (int code = WriteImageBytes(dos, f, w.image.bytes))
    return Refuse(io, w.target.shown + ": " + DosFailureText(dos, code) + "; " + w.target.shown + " is kept as it was");
  w.lock.Release();
  return kDone;
}

}  // namespace

int CreateCommand(Io& io, const std::vector<std::string>& args) {
  CommandLine line;
  int status = kDone;
  if (!ReadCommandLine(io, args, {{'d', true, nullptr, true}, {'f', true, nullptr, false}, {'c', false, "common-layouts", false}},
                       line, status))
    return status;
  Density density = kSingleDensity;
  bool force = false, common = false;
  for (const GivenOption& o : line.options) {
    if (o.letter == 'f') force = true;
    if (o.letter == 'c') common = true;
    if (o.letter == 'd' && !ParseDensity(o.value, density)) return WrongUsage(io, "-d takes single, enhanced or double");
  }
  const DensityLayout& layout = WrittenLayoutOf(density, common);
  if (line.operands.size() < 2) return WrongUsage(io, "create needs an image name and at least one file");
  ImageTarget image;
  if (!CheckCreateTarget(io, line.operands[0], force, image)) return kRefused;
  host::NameLookup names;
  Selection selection;
  std::vector<std::string> files(line.operands.begin() + 1, line.operands.end());
  if (!AddFiles(io, names, files, image.identity, {}, selection)) return kRefused;
  WriteResult r;
  if (int failed = Write(io, layout, image, selection, r)) return failed;
  io.out << "created " << image.shown << ": " << LayoutWords(GeometryOfLayout(layout.layout)) << ", "
         << Count(selection.sources.size(), "file", "files") << ", " << r.sectorsUsed << " of " << layout.capacity
         << " sectors used\n";
  return kDone;
}

int AddCommand(Io& io, const std::vector<std::string>& args) {
  CommandLine line;
  int status = kDone;
  if (!ReadCommandLine(io, args, {}, line, status)) return status;
  if (line.operands.size() < 2) return WrongUsage(io, "add needs an image name and at least one file");
  host::NameLookup names;
  Change w;
  if (!OpenForChange(io, names, line.operands[0], w)) return kRefused;
  ImageEditor editor(w.image);
  if (!Prepare(io, line.operands[0], editor, {})) return kRefused;
  // The names of the main directory, whatever their entries hold.
  std::vector<std::string> taken;
  for (const std::vector<StoredEntry>* list : {&w.image.files, &w.image.others})
    for (const StoredEntry& e : *list)
      if (e.parent < 0) taken.push_back(ExtractName(e.name));
  Selection selection;
  std::vector<std::string> files(line.operands.begin() + 1, line.operands.end());
  if (!AddFiles(io, names, files, w.target.identity, taken, selection)) return kRefused;
  Dos dos;
  if (int failed = AddAll(io, w, selection, editor)) return failed;
  if (int failed = WriteChanged(io, dos, w, editor)) return failed;
  io.out << "added " << Count(selection.sources.size(), "file", "files") << " to " << w.target.shown << ": "
         << Summary(w.image, selection.sources.size()) << "\n";
  return kDone;
}

int DeleteCommand(Io& io, const std::vector<std::string>& args) {
  CommandLine line;
  int status = kDone;
  if (!ReadCommandLine(io, args, {{'f', true, nullptr, false}}, line, status)) return status;
  const bool force = !line.options.empty();
  if (line.operands.size() < 2) return WrongUsage(io, "delete needs an image name and at least one name");
  host::NameLookup names;
  Change w;
  if (!OpenForChange(io, names, line.operands[0], w)) return kRefused;
  const std::vector<StoredEntry>& files = w.image.files;
  std::vector<bool> drop(files.size());
  std::vector<size_t> order;
  for (size_t a = 1; a < line.operands.size(); ++a) {
    std::string why;
    std::vector<size_t> found = EntriesNamed(w.image, line.operands[a], why);
    if (found.empty()) return Refuse(io, why + "; nothing was changed");
    for (size_t k : found) {
      if (files[k].kind == EntryKind::kSubdirectory)
        return Refuse(io, PrintedEntryPath(w.image, k) + ": is a sub-directory; delete deletes files; nothing was changed");
      // DOS refuses to delete a locked file; so does delete, unless forced.
      if ((files[k].flags & kFlagLocked) && !force)
        return Refuse(io, PrintedEntryPath(w.image, k) + ": is locked (delete -f deletes a locked file); nothing was changed");
      if (!drop[k]) order.push_back(k);
      drop[k] = true;
    }
  }
  ImageEditor editor(w.image);
  if (!Prepare(io, line.operands[0], editor, drop)) return kRefused;
  std::string list;
  for (size_t k : order) list += (list.empty() ? "" : ", ") + PrintedEntryPath(w.image, k);
  for (size_t k : order) editor.Delete(k);
  Dos dos;
  if (int failed = WriteChanged(io, dos, w, editor)) return failed;
  io.out << "deleted " << list << " from " << w.target.shown << ": " << Summary(w.image) << "\n";
  return kDone;
}

}  // namespace orbis::tool
