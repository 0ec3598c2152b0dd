// extract: copies every entry, or those named, into files of the current directory (or of -C DIR)
// under the names list shows; the files of a MyDOS sub-directory go into a directory of its name,
// made there (a sub-directory asked for brings all it holds). The image is the one read whole to
// find its entries; each file is followed in it in memory and written with one write. DIR is
// opened once and every file and sub-directory is reached from it by name (output_directory.h).
// Files are written under exactly those host names, so that nothing but a file of that very name
// is replaced (and never the image being read); a sub-directory's name is one DOS takes, so its
// directory stays inside the target, and an existing one is used only when it is a directory
// itself, not a symbolic link. A damaged entry, a name DOS would not take, a sub-directory that
// cannot be read or made, or an entry that would replace the file just extracted for an earlier
// entry of the same name is skipped with a message; a failure of the device (a full disk, a file
// past the size limit, a read-only file system) ends the extraction, naming every selected entry
// not written. The entries are extracted one at a time, each reported as soon as it is done.
#include <cerrno>
#include <map>

#include "dos/dos_error_text.h"
#include "dos/host_cp437.h"
#include "dos/output_directory.h"
#include "image/entry_names.h"
#include "image/file_extraction.h"
#include "image/printable_text.h"
#include "image/sector_chains.h"
#include "tool/tool_commands.h"
#include "tool/tool_entry_args.h"
#include "tool/tool_options.h"

namespace orbis::tool {
namespace {

// The files this run has written: where (directory and name) and, as far as it has been learnt,
// which file each became, so that a later entry of the same name, or one the file system takes
// for it, does not replace one of them.
class ExtractedSoFar {
 public:
  explicit ExtractedSoFar(const OutputDirectories& out) : out_(out) {}

  // The printed name of the earlier entry whose file writing `name` in `dir` would replace;
  // `look` is what stands there now. "" when none.
  std::string Replaced(int dir, const std::string& name, const TargetLook& look) {
    for (const Written& w : written_)
      if (w.dir == dir && w.name == name) return w.shown;
    if (look.ino == 0) return {};  // nothing there: no file of this run
    for (Written& w : written_) {
      if (w.ino == 0) {  // a new file, not yet looked at again
        const TargetLook now = out_.Look(w.dir, w.name);
        w.dev = now.dev;
        w.ino = now.ino;
      }
      if (w.dev == look.dev && w.ino == look.ino) return w.shown;
    }
    return {};
  }
  void Add(int dir, const std::string& name, const std::string& shown, const OutputDirectories::Written& as) {
    written_.push_back({dir, name, shown, as.dev, as.ino});
  }

 private:
  struct Written {
    int dir;
    std::string name, shown;
    dev_t dev;
    ino_t ino;
  };
  const OutputDirectories& out_;
  std::vector<Written> written_;
};

// The host directories of the image's sub-directories, made as they are first needed: a
// sub-directory's directory is its extract name inside its parent's.
class Directories {
 public:
  Directories(const LoadedImage& image, OutputDirectories& out, int top) : image_(image), out_(out), top_(top) {}

  // The directory that files[k] goes into; false with `why` when it cannot be had.
  bool DirectoryOf(size_t k, int& dir, std::string& why) {
    const int parent = image_.files[k].parent;
    if (parent < 0) return dir = top_, true;
    if (Made(static_cast<size_t>(parent), dir, why)) return true;
    why = "its directory " + PrintedEntryPath(image_, static_cast<size_t>(parent)) + " could not be made";
    return false;
  }

  // Makes the directory of the sub-directory files[k] (and those of its parents).
  bool Made(size_t k, int& dir, std::string& why) {
    auto known = made_.find(k);
    if (known == made_.end()) known = made_.emplace(k, Make(k)).first;
    dir = known->second.dir;
    why = known->second.why;
    return why.empty();
  }

 private:
  struct Result {
    int dir = -1;
    std::string why;
  };

  Result Make(size_t k) {
    Result r;
    int parent = -1;
    const std::string name = ExtractName(image_.files[k].name);
    if (!DirectoryOf(k, parent, r.why)) return r;
    if (image_.Faulty(k)) return r.why = "a sub-directory that cannot be read (" + SubdirectoryFaultWords(image_, k) + ")", r;
    if (name.empty()) return r.why = "not a valid 8.3 name", r;
    OutputDirectories::Made how;
    int err = 0;
    r.dir = out_.Subdirectory(parent, host::Cp437ToUtf8(name), how, err);
    if (how == OutputDirectories::Made::kLinkInTheWay) r.why = "a symbolic link of that name is in the way";
    else if (how == OutputDirectories::Made::kFileInTheWay) r.why = "a file of that name is in the way";
    else if (how == OutputDirectories::Made::kFailed) r.why = "cannot be made: " + SystemErrorText(err);
    return r;
  }

  const LoadedImage& image_;
  OutputDirectories& out_;
  const int top_;
  std::map<size_t, Result> made_;
};

// Whether image.files[j] lies inside the sub-directory image.files[k], at any depth.
bool Inside(const LoadedImage& image, size_t j, size_t k) {
  for (int p = image.files[j].parent; p >= 0; p = image.files[static_cast<size_t>(p)].parent)
    if (static_cast<size_t>(p) == k) return true;
  return false;
}

// The entries to extract, in the order list shows them: every one, or those `wanted` names with
// all that the sub-directories among them hold. A name not in the image is reported.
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

// What is said of an entry that cannot be written under its name, or "" when the failure is of
// the device and ends the extraction (`fatal` gets its words).
std::string NameRefusal(int err, bool written, std::string& fatal) {
  if (err == EISDIR) return "is a directory";
  const int code = err == EEXIST ? kDosNoTemporaryName : DosCodeFromErrno(err, written ? kDosWriteFailed : kDosDeviceFailure);
  if (!written && (code == kDosFileNotFound || code == kDosPathNotFound || code == kDosAccessDenied))
    return "cannot be created: " + DosErrorText(code);
  fatal = err == EFBIG ? std::string(SystemErrorWords(EFBIG)) + " (DOS error " + std::to_string(code) + ")" : DosErrorText(code);
  return {};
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
  host::NameLookup names;
  NamedImage named;
  if (std::string why = OpenNamedImage(names, imageArg, named); !why.empty()) return Refuse(io, Shown(imageArg) + ": " + why);
  OutputDirectories out;
  int err = 0;
  const int top = out.Open(line.options.empty() ? "." : line.options[0].value, err);
  if (top < 0)
    return Refuse(io, Shown(line.options[0].value) + ": cannot change into it: " +
                          (err == ENOENT ? std::string("no such directory") : SystemErrorText(err)));

  const LoadedImage& im = named.image;
  const std::vector<size_t> chosen = Chosen(io, im, wanted, status);
  ExtractedSoFar done(out);
  Directories directories(im, out, top);
  std::vector<uint8_t> data;
  for (size_t at = 0; at < chosen.size(); ++at) {
    const size_t k = chosen[at];
    const std::string shown = PrintedEntryPath(im, k);
    std::string why;
    int dir = -1;
    if (im.files[k].kind == EntryKind::kSubdirectory) {
      if (directories.Made(k, dir, why)) io.out << "extracted " << shown << " (sub-directory)\n";
      else status = Refuse(io, shown + ": not extracted: " + why);
      continue;
    }
    if (!directories.DirectoryOf(k, dir, why)) {
      status = Refuse(io, shown + ": not extracted: " + why);
      continue;
    }
    const ExtractedFile f = ReadEntryFile(im, im.files[k], data);
    if (f.skip == ExtractSkip::kBadName) {
      status = Refuse(io, shown + ": not extracted: not a valid 8.3 name");
      continue;
    }
    const std::string hostName = host::Cp437ToUtf8(f.dosName);
    const TargetLook look = out.Look(dir, hostName);
    std::string fatal;
    if (look.ino != 0 && look.dev == named.file.st.st_dev && look.ino == named.file.st.st_ino) {
      why = "it is the image being read";
    } else if (std::string earlier = done.Replaced(dir, hostName, look); !earlier.empty()) {
      why = "it would replace the file " + earlier + " just extracted from an earlier entry";
    } else if (look.err != 0) {
      why = NameRefusal(look.err, false, fatal);
    } else if (!f.Extracted()) {
      why = DamageWords(f.skip, f.sector);
    } else if (const OutputDirectories::Written w = out.Write(dir, hostName, look, data.data(), data.size()); w.err != 0) {
      why = NameRefusal(w.err, w.opened, fatal);
    } else {
      done.Add(dir, hostName, shown, w);
      io.out << "extracted " << shown << " (" << Count(f.bytes, "byte", "bytes") << ")\n";
      io.out.Flush();  // a run ended by a signal still shows what it did
      continue;
    }
    if (fatal.empty()) {
      status = Refuse(io, shown + ": not extracted: " + why);
      continue;
    }
    std::string left;
    for (size_t j = at; j < chosen.size(); ++j) left += (left.empty() ? "" : ", ") + PrintedEntryPath(im, chosen[j]);
    return Refuse(io, shown + ": " + fatal + "; not extracted: " + left);
  }
  return status;
}

}  // namespace orbis::tool
