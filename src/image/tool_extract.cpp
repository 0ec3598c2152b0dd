// extract: copies every entry, or those named, into files of the current directory (or of -C DIR)
// under the names list shows. Files are written under exactly those host names, so that nothing
// but a file of that very name is replaced (and never the image being read). A damaged entry, a
// name DOS would not take, or an entry that would replace the file just extracted for an earlier
// entry of the same name is skipped with a message; a failure of the device (a full disk, a file
// past the size limit, a read-only file system) ends the extraction, naming every selected entry
// not written. The entries are extracted one at a time, each reported as soon as it is done.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "image/entry_names.h"
#include "image/file_extraction.h"
#include "image/printable_text.h"
#include "image/sector_chains.h"
#include "image/tool_commands.h"
#include "image/tool_options.h"
#include "platform/host_cp437.h"

namespace orbis::tool {
namespace {

class ExactNameTarget final : public ExtractTarget {
 public:
  bool Bind(Dos& dos, const DiskFile& image, const std::string& dosName, DiskFile& out) override {
    std::string hostName = host::Cp437ToUtf8(dosName);
    struct stat a, b;
    if (image.fd >= 0 && ::fstat(image.fd, &a) == 0 && ::stat(hostName.c_str(), &b) == 0 && SameFile(a, b)) return false;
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

// The files this run has extracted: their names and the host files they became, so that a later
// entry of the same name (or one the file system takes for it) does not replace one of them.
class ExtractedSoFar {
 public:
  // The name of the earlier entry whose file `dosName` would replace, or "".
  std::string Replaced(const std::string& dosName) const {
    if (written_.empty()) return {};
    struct stat st;
    bool exists = ::stat(host::Cp437ToUtf8(dosName).c_str(), &st) == 0;
    for (const Written& w : written_)
      if (w.dosName == dosName || (exists && w.dev == st.st_dev && w.ino == st.st_ino)) return w.dosName;
    return {};
  }
  void Add(const std::string& dosName) {
    struct stat st {};
    ::stat(host::Cp437ToUtf8(dosName).c_str(), &st);
    written_.push_back({dosName, st.st_dev, st.st_ino});
  }

 private:
  struct Written {
    std::string dosName;
    dev_t dev;
    ino_t ino;
  };
  std::vector<Written> written_;
};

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

  const std::vector<StoredEntry>& all = named.image.files;
  std::vector<AtariEntry> nodes;
  for (size_t k : ListedEntries(named.image)) nodes.push_back(NodeOf(all[k]));
  std::vector<const AtariEntry*> chosen;
  std::vector<bool> taken(nodes.size());
  for (size_t k = 0; k < nodes.size() && wanted.empty(); ++k) chosen.push_back(&nodes[k]);
  for (const std::string& want : wanted) {
    std::string key = NameArgumentKey(want);
    bool found = false;
    for (size_t k = 0; k < nodes.size(); ++k) {
      if (key.empty() || ExtractName(nodes[k].name) != key) continue;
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
  ExtractedSoFar done;
  for (size_t at = 0; at < chosen.size(); ++at) {
    const std::string dosName = ExtractName(chosen[at]->name);
    const std::string shown = PrintedEntryName(chosen[at]->name);
    if (std::string earlier = dosName.empty() ? std::string() : done.Replaced(dosName); !earlier.empty()) {
      status = Refuse(io, shown + ": not extracted: it would replace the file " + PrintableCp437(earlier) +
                              " just extracted from an earlier entry");
      continue;
    }
    ExtractResult x = ExtractEntries(dos, image, *named.image.geometry, {chosen[at]}, quiet, target);
    if (x.fatal) {
      std::string who = x.fatalEntry < 0 ? Shown(imageArg) : shown;
      std::string left;
      for (size_t k = at; k < chosen.size(); ++k) left += (left.empty() ? "" : ", ") + PrintedEntryName(chosen[k]->name);
      return Refuse(io, who + ": " + DosFailureText(dos, x.dosError) + "; not extracted: " + left);
    }
    const ExtractedFile& f = x.files.front();
    if (f.Extracted()) {
      done.Add(f.dosName);
      io.out << "extracted " << shown << " (" << Count(f.bytes, "byte", "bytes") << ")\n";
      io.out.Flush();  // a run ended by a signal still shows what it did
    } else {
      status = Refuse(io, shown + ": not extracted: " + SkipWords(f));
    }
  }
  return status;
}

}  // namespace orbis::tool
