// extract: copies every entry, or those named, into files of the current directory (or of -C DIR)
// under the names list shows; the files of a MyDOS sub-directory go into a directory of its name,
// made there (a sub-directory asked for brings all it holds). Files are written under exactly
// those host names, so that nothing but a file of that very name is replaced (and never the image
// being read); a sub-directory's name is one DOS takes, so its directory stays inside the target,
// and an existing one is used only when it is a directory itself, not a symbolic link. A damaged
// entry, a name DOS would not take, a sub-directory that cannot be read or made, or an entry that
// would replace the file just extracted for an earlier entry of the same name is skipped with a
// message; a failure of the device (a full disk, a file past the size limit, a read-only file
// system) ends the extraction, naming every selected entry not written. The entries are
// extracted one at a time, each reported as soon as it is done.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>

#include "image/entry_names.h"
#include "image/file_extraction.h"
#include "image/printable_text.h"
#include "image/sector_chains.h"
#include "image/tool_commands.h"
#include "image/tool_entry_args.h"
#include "image/tool_options.h"
#include "platform/host_cp437.h"

namespace orbis::tool {
namespace {

// The host files of the entries, each under its name inside `directory` ("" or "GAMES/").
class ExactNameTarget final : public ExtractTarget {
 public:
  std::string directory;
  bool Bind(Dos& dos, const DiskFile& image, const std::string& dosName, DiskFile& out) override {
    std::string hostName = directory + host::Cp437ToUtf8(dosName);
    struct stat a, b;
    if (image.fd >= 0 && ::fstat(image.fd, &a) == 0 && ::stat(hostName.c_str(), &b) == 0 && SameFile(a, b)) return false;
    dos.FileAssignHostPath(out, hostName);
    return true;
  }
};

// Whether a directory (or a link to one) stands at `path`.
bool DirectoryInTheWay(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string SkipWords(const ExtractedFile& f, const std::string& directory) {
  switch (f.skip) {
    case ExtractSkip::kBadName: return "not a valid 8.3 name";
    case ExtractSkip::kNameRefused:
      if (f.dosError == kDosAccessDenied && DirectoryInTheWay(directory + host::Cp437ToUtf8(f.dosName))) return "is a directory";
      return "cannot be created: " + DosErrorText(f.dosError);
    case ExtractSkip::kIsTheImage: return "it is the image being read";
    default: return DamageWords(f.skip, f.sector);
  }
}

AtariEntry NodeOf(const StoredEntry& e) {
  AtariEntry node{};
  node.flags = e.flags;
  for (int i = 0; i < 11; ++i) node.name[i] = e.name[i] == '\0' ? ' ' : e.name[i];  // NULs are fill
  node.sectorCount = e.sectorCount;
  node.startSector = e.startSector;
  return node;
}

// The files this run has extracted: their host paths and the host files they became, so that a
// later entry of the same name (or one the file system takes for it) does not replace one of them.
class ExtractedSoFar {
 public:
  // The printed name of the earlier entry whose file `path` would replace, or "".
  std::string Replaced(const std::string& path) const {
    if (written_.empty()) return {};
    struct stat st;
    bool exists = ::stat(path.c_str(), &st) == 0;
    for (const Written& w : written_)
      if (w.path == path || (exists && w.dev == st.st_dev && w.ino == st.st_ino)) return w.shown;
    return {};
  }
  void Add(const std::string& path, const std::string& shown) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    written_.push_back({path, shown, st.st_dev, st.st_ino});
  }

 private:
  struct Written {
    std::string path, shown;
    dev_t dev;
    ino_t ino;
  };
  std::vector<Written> written_;
};

// The host directories of the image's sub-directories, made as they are first needed. A
// sub-directory's directory is its extract name inside its parent's; "" and the reason when it
// cannot be had.
class Directories {
 public:
  explicit Directories(const LoadedImage& image) : image_(image) {}

  // The directory (with its "/") that files[k] goes into: "" for the main directory; false with
  // `why` when it cannot be had.
  bool DirectoryOf(size_t k, std::string& directory, std::string& why) {
    const int parent = image_.files[k].parent;
    if (parent < 0) return directory.clear(), true;
    if (!Made(static_cast<size_t>(parent), directory, why)) {
      why = "its directory " + PrintedEntryPath(image_, static_cast<size_t>(parent)) + " could not be made";
      return false;
    }
    directory += "/";
    return true;
  }

  // Makes the directory of the sub-directory files[k] (and those of its parents); its path.
  bool Made(size_t k, std::string& path, std::string& why) {
    auto known = made_.find(k);
    if (known != made_.end()) {
      path = known->second.path;
      why = known->second.why;
      return why.empty();
    }
    Result r;
    std::string parentDirectory;
    const std::string name = ExtractName(image_.files[k].name);
    if (!DirectoryOf(k, parentDirectory, r.why)) {
    } else if (image_.Faulty(k)) {
      r.why = "a sub-directory that cannot be read (" + SubdirectoryFaultWords(image_, k) + ")";
    } else if (name.empty()) {
      r.why = "not a valid 8.3 name";
    } else {
      r.path = parentDirectory + host::Cp437ToUtf8(name);
      r.why = MakeDirectory(r.path);
    }
    made_[k] = r;
    path = r.path;
    why = r.why;
    return why.empty();
  }

 private:
  struct Result {
    std::string path, why;
  };

  // "" when `path` is a directory now (made, or one already there), else why not.
  static std::string MakeDirectory(const std::string& path) {
    if (::mkdir(path.c_str(), 0777) == 0) return {};
    const int err = errno;
    struct stat st;
    if (err == EEXIST && ::lstat(path.c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode)) return {};
      if (S_ISLNK(st.st_mode)) return "a symbolic link of that name is in the way";
      return "a file of that name is in the way";
    }
    return "cannot be made: " + SystemErrorText(err);
  }

  const LoadedImage& image_;
  std::map<size_t, Result> made_;
};

// The entries to extract, in the order list shows them: every one, or those `wanted` names with
// all that the sub-directories among them hold. False in `found` for a name not in the image.
std::vector<size_t> Chosen(Io& io, const LoadedImage& image, const std::vector<std::string>& wanted, int& status) {
  std::vector<bool> taken(image.files.size(), wanted.empty());
  for (const std::string& want : wanted) {
    std::vector<size_t> found = EntriesAtPath(image, want);
    if (found.empty()) status = Refuse(io, Shown(want) + ": not in the image");
    for (size_t k : found) {
      taken[k] = true;
      for (size_t j = k + 1; j < image.files.size() && Inside(image, j, k); ++j) taken[j] = true;
    }
  }
  std::vector<size_t> chosen;
  for (size_t k = 0; k < taken.size(); ++k)
    if (taken[k]) chosen.push_back(k);
  return chosen;
}

}  // namespace

int ExtractCommand(Io& io, const std::vector<std::string>& args) {
  CommandLine line;
  int status = kDone;
  if (!ReadCommandLine(io, args, {{'C', true, nullptr, true}}, line, status)) return status;
  if (line.options.size() > 1) return WrongUsage(io, "-C takes one directory");
  if (line.operands.empty()) return WrongUsage(io, "extract needs an image name");
  const std::string& imageArg = line.operands[0];
  const std::vector<std::string> wanted(line.operands.begin() + 1, line.operands.end());
  Dos dos;
  host::NameLookup names;
  NamedImage named;
  if (std::string why = OpenNamedImage(dos, names, imageArg, named); !why.empty())
    return Refuse(io, Shown(imageArg) + ": " + why);
  if (!line.options.empty() && ::chdir(line.options[0].value.c_str()) != 0)
    return Refuse(io, Shown(line.options[0].value) + ": cannot change into it: " +
                          (errno == ENOENT ? std::string("no such directory") : SystemErrorText(errno)));

  const LoadedImage& im = named.image;
  const std::vector<size_t> chosen = Chosen(io, im, wanted, status);
  DiskFile image;
  dos.FileAssignHostPath(image, named.absolutePath);
  NoProgress quiet;
  ExactNameTarget target;
  ExtractedSoFar done;
  Directories directories(im);
  for (size_t at = 0; at < chosen.size(); ++at) {
    const size_t k = chosen[at];
    const std::string shown = PrintedEntryPath(im, k);
    std::string why, path;
    if (im.files[k].kind == EntryKind::kSubdirectory) {
      if (directories.Made(k, path, why)) {
        io.out << "extracted " << shown << " (sub-directory)\n";
      } else {
        status = Refuse(io, shown + ": not extracted: " + why);
      }
      continue;
    }
    if (!directories.DirectoryOf(k, target.directory, why)) {
      status = Refuse(io, shown + ": not extracted: " + why);
      continue;
    }
    const std::string dosName = ExtractName(im.files[k].name);
    const std::string hostPath = target.directory + host::Cp437ToUtf8(dosName);
    if (std::string earlier = dosName.empty() ? std::string() : done.Replaced(hostPath); !earlier.empty()) {
      status = Refuse(io, shown + ": not extracted: it would replace the file " + earlier + " just extracted from an earlier entry");
      continue;
    }
    const AtariEntry node = NodeOf(im.files[k]);
    ExtractResult x = ExtractEntries(dos, image, *im.geometry, {&node}, quiet, target);
    if (x.fatal) {
      std::string who = x.fatalEntry < 0 ? Shown(imageArg) : shown;
      std::string left;
      for (size_t j = at; j < chosen.size(); ++j) left += (left.empty() ? "" : ", ") + PrintedEntryPath(im, chosen[j]);
      return Refuse(io, who + ": " + DosFailureText(dos, x.dosError) + "; not extracted: " + left);
    }
    const ExtractedFile& f = x.files.front();
    if (f.Extracted()) {
      done.Add(hostPath, shown);
      io.out << "extracted " << shown << " (" << Count(f.bytes, "byte", "bytes") << ")\n";
      io.out.Flush();  // a run ended by a signal still shows what it did
    } else {
      status = Refuse(io, shown + ": not extracted: " + SkipWords(f, target.directory));
    }
  }
  return status;
}

}  // namespace orbis::tool
