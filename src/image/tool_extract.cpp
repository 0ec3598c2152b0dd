// extract: copies every entry, or those named, into files of the current directory (or of -C DIR)
// under the names list shows. Files are written under exactly those host names, so that nothing
// but a file of that very name is replaced (and never the image being read). A damaged entry or a
// name DOS would not take is skipped with a message; a failure of the device (a full disk, a
// read-only file system) ends the extraction, naming every selected entry not written.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "image/entry_names.h"
#include "image/file_extraction.h"
#include "image/printable_text.h"
#include "image/sector_chains.h"
#include "image/tool_commands.h"
#include "platform/host_cp437.h"

namespace orbis::tool {
namespace {

class ExactNameTarget final : public ExtractTarget {
 public:
  bool Bind(Dos& dos, const DiskFile& image, const std::string& dosName, DiskFile& out) override {
    std::string hostName = host::Cp437ToUtf8(dosName);
    struct stat a, b;
    if (image.fd >= 0 && ::fstat(image.fd, &a) == 0 && ::stat(hostName.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
        a.st_ino == b.st_ino)
      return false;
    dos.FileAssignHostPath(out, hostName);
    return true;
  }
};

// Whether a directory (or a link to one) stands where the file `dosName` would go.
bool DirectoryInTheWay(const std::string& dosName) {
  struct stat st;
  return ::stat(host::Cp437ToUtf8(dosName).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string SkipWords(const ExtractedFile& f) {
  switch (f.skip) {
    case ExtractSkip::kBadName: return "not a valid 8.3 name";
    case ExtractSkip::kNameRefused:
      if (f.dosError == kDosAccessDenied && DirectoryInTheWay(f.dosName)) return "is a directory";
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

}  // namespace

int ExtractCommand(Io& io, const std::vector<std::string>& args) {
  std::string imageArg, directory;
  std::vector<std::string> wanted;
  bool directoryGiven = false;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "-C") {
      if (i + 1 >= args.size() || directoryGiven) return WrongUsage(io, "-C takes one directory");
      directory = args[++i];
      directoryGiven = true;
    } else if (imageArg.empty()) {
      imageArg = args[i];
    } else {
      wanted.push_back(args[i]);
    }
  }
  if (imageArg.empty()) return WrongUsage(io, "extract needs an image name");
  Dos dos;
  host::NameLookup names;
  NamedImage named;
  if (!OpenNamedImage(io, dos, names, imageArg, named)) return kRefused;
  if (directoryGiven && ::chdir(directory.c_str()) != 0)
    return Refuse(io, Shown(directory) + ": cannot change into it: " +
                          (errno == ENOENT ? std::string("no such directory") : SystemErrorText(errno)));

  const std::vector<StoredEntry>& files = named.image.files;
  std::vector<AtariEntry> nodes;
  for (const StoredEntry& e : files) nodes.push_back(NodeOf(e));
  std::vector<const AtariEntry*> chosen;
  std::vector<bool> taken(files.size());
  int status = kDone;
  for (size_t k = 0; k < files.size() && wanted.empty(); ++k) chosen.push_back(&nodes[k]);
  for (const std::string& want : wanted) {
    std::string key = NameArgumentKey(want);
    bool found = false;
    for (size_t k = 0; k < files.size(); ++k) {
      if (key.empty() || ExtractName(files[k].name) != key) continue;
      found = true;
      if (!taken[k]) chosen.push_back(&nodes[k]);
      taken[k] = true;
    }
    if (!found) status = Refuse(io, Shown(want) + ": not in the image");
  }

  DiskFile image;
  dos.FileAssignHostPath(image, named.absolutePath);
  NoProgress quiet;
  ExactNameTarget target;
  ExtractResult x = ExtractEntries(dos, image, *named.image.geometry, chosen, quiet, target);
  for (const ExtractedFile& f : x.files) {
    std::string name = f.dosName.empty() ? "\"" + PrintableCp437(f.outputName) + "\"" : PrintableCp437(f.dosName);
    if (f.Extracted()) {
      io.out << "extracted " << name << " (" << f.bytes << (f.bytes == 1 ? " byte)\n" : " bytes)\n");
    } else {
      status = Refuse(io, name + ": not extracted: " + SkipWords(f));
    }
  }
  if (x.fatal) {
    size_t at = x.files.size();
    std::string who = x.fatalEntry < 0 ? Shown(imageArg) : PrintedEntryName(chosen[at]->name);
    std::string left;
    for (size_t k = at; k < chosen.size(); ++k) left += (left.empty() ? "" : ", ") + PrintedEntryName(chosen[k]->name);
    status = Refuse(io, who + ": " + DosErrorText(x.dosError) + "; not extracted: " + left);
  }
  return status;
}

}  // namespace orbis::tool
