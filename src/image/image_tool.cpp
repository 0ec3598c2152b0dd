// The commands of orbisdisk-image over the image engine and the DOS services.
#include "image/image_tool.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>

#include "image/catalogue_reader.h"
#include "image/file_extraction.h"
#include "image/image_writer.h"
#include "platform/heap.h"
#include "platform/host_cp437.h"
#include "platform/host_directory.h"
#include "platform/short_names.h"

namespace orbis {
namespace {

constexpr const char* kUsage =
    "usage: orbisdisk-image create [-d single|enhanced|double] IMAGE FILE...\n"
    "       orbisdisk-image list IMAGE\n"
    "       orbisdisk-image extract IMAGE [-C DIR] [NAME...]\n"
    "\n"
    "create   writes IMAGE (default density single) holding the FILEs in the order given:\n"
    "         at most 64 files, within the sectors of the density\n"
    "list     shows the density, the VTOC's total and free sectors and every entry:\n"
    "         number, name, sector count, start sector\n"
    "extract  copies every entry, or the NAMEs given, into PC files of the current directory,\n"
    "         or of DIR with -C DIR\n"
    "IMAGE of list and extract may be a path. Other files (IMAGE of create, the FILEs) are\n"
    "named as on disk or by their DOS 8.3 names, in the current directory only.\n"
    "Exit status: 0 done, 1 refused or a file not extracted, 2 wrong usage.\n";

constexpr int32_t kLargestListedSize = kDoubleImageSize;
constexpr size_t kToolHeap = 1u << 20;

int Usage(std::ostream& err, const std::string& why) {
  err << "orbisdisk-image: " << why << "\n" << kUsage;
  return 2;
}

int Refused(std::ostream& err, const std::string& why) {
  err << "orbisdisk-image: " << why << "\n";
  return 1;
}

// Text for a terminal with ? for control bytes, so that nothing printed can act on it.
std::string Printable(std::string_view s) {
  std::string out(s);
  for (char& ch : out)
    if (static_cast<uint8_t>(ch) < 0x20 || ch == 0x7F) ch = '?';
  return out;
}

// A name from an image: its code page 437 characters in UTF-8, control bytes as ?.
std::string PrintableName(std::string_view cp437) { return host::Cp437ToUtf8(Printable(cp437)); }

const char* DensityWord(Density d) {
  return d == kEnhancedDensity ? "enhanced" : d == kDoubleDensity ? "double" : "single";
}

// A file of the current directory as the directory scan lists it.
struct Found {
  bool ok = false;
  std::string hostName;
  std::string shortName;  // 8.3 with the dot, capitals
  int32_t size = 0;
  uint8_t attr = 0;
};

// The entry a command-line name stands for: its host name, else its short name in any case.
Found FindFile(const host::HostDirectory& dir, const std::string& arg) {
  Found f;
  const host::HostEntry* hit = nullptr;
  for (const host::HostEntry& e : dir.entries)
    if (e.hostName == arg) hit = &e;
  if (!hit) hit = dir.Find(UpperDosName(StripFillBlanks(arg)));
  if (!hit) return f;
  f.ok = true;
  f.hostName = hit->hostName;
  f.shortName = hit->shortName;
  f.size = hit->size;
  f.attr = hit->attr;
  return f;
}

bool ParseDensity(const std::string& word, Density& d) {
  if (word == "single") d = kSingleDensity;
  else if (word == "enhanced") d = kEnhancedDensity;
  else if (word == "double") d = kDoubleDensity;
  else return false;
  return true;
}

// The selection limits of marking files by hand, file by file in the order given.
std::string SelectionRefusal(Density d, const std::vector<ImageSource>& files) {
  if (files.size() > kDirectoryEntries) return "MAXIMUM NUMBER OF FILES IS 64";
  uint32_t total128 = 0, total256 = 0;
  for (const ImageSource& f : files) {
    uint32_t estimate = static_cast<uint32_t>(f.size) / 256 + 2;
    if (total256 + std::max<uint32_t>(estimate, f.sectors256) > static_cast<uint32_t>(LayoutOf(kDoubleDensity).capacity))
      return "FILE IS TOO BIG: " + StripFillBlanks(f.name);
    total256 += f.sectors256;
    total128 += f.sectors128;
  }
  uint32_t limit = static_cast<uint32_t>(LayoutOf(d).linkableCapacity);
  if (d != kDoubleDensity && total128 > limit)
    return "FILES NEED " + std::to_string(total128) + " SECTORS, " + std::string(d == kSingleDensity ? "SINGLE" : "ENHANCED") +
           " DENSITY HOLDS " + std::to_string(limit);
  return {};
}

int Create(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Density density = kSingleDensity;
  size_t i = 1;
  if (i < args.size() && args[i] == "-d") {
    if (i + 1 >= args.size() || !ParseDensity(args[i + 1], density)) return Usage(err, "-d takes single, enhanced or double");
    i += 2;
  }
  if (i + 1 >= args.size()) return Usage(err, "create needs an image name and at least one file");
  const std::string& imageName = args[i++];
  std::shared_ptr<host::HostDirectory> dir = host::ListCurrentDirectory();
  std::vector<ImageSource> files;
  for (; i < args.size(); ++i) {
    Found f = FindFile(*dir, args[i]);
    if (!f.ok) return Refused(err, args[i] + ": no such file in the current directory");
    if (f.attr & AttrDirectory) return Refused(err, args[i] + ": is a directory");
    if (f.shortName == UpperDosName(StripFillBlanks(imageName)))
      return Refused(err, f.shortName + " IS THE IMAGE BEING WRITTEN");
    if (f.size > kLargestListedSize) return Refused(err, args[i] + ": FILE IS TOO BIG (at most 184,336 bytes)");
    for (const ImageSource& s : files)
      if (StripFillBlanks(s.name) == f.shortName) return Refused(err, args[i] + ": named twice");
    ImageSource s;
    s.name = f.shortName;
    PadBaseName(s.name);
    s.size = f.size;
    s.sectors128 = static_cast<uint16_t>(SectorsForSize(LayoutOf(kSingleDensity), f.size));
    s.sectors256 = static_cast<uint16_t>(SectorsForSize(LayoutOf(kDoubleDensity), f.size));
    files.push_back(std::move(s));
  }
  std::string refusal = SelectionRefusal(density, files);
  if (!refusal.empty()) return Refused(err, refusal);
  Dos dos;
  NoProgress quiet;
  WriteResult r = WriteImage(dos, density, imageName, files, quiet);
  if (r.status != WriteStatus::kWritten) return Refused(err, r.message);
  out << "IMAGE CREATED: " << UpperDosName(StripFillBlanks(imageName)) << " (" << DensityWord(density) << " density, " << files.size()
      << (files.size() == 1 ? " file, " : " files, ") << r.sectorsUsed << " of " << LayoutOf(density).capacity
      << " sectors)\n";
  return 0;
}

// An image named on the command line: its catalogue, and the file bound by its host path so that
// it can still be read after a change of directory.
struct NamedImage {
  ImageCatalogue* catalogue = nullptr;
  DiskFile file;
};

// IMAGE is a path (it holds a "/"), or a name in the current directory: its host name, or its
// short name in any case. False (and a message) when it is not a readable ATR image.
bool OpenImage(Dos& dos, Heap& heap, const std::string& arg, NamedImage& image, std::ostream& err) {
  std::string path = arg;
  if (arg.find('/') == std::string::npos) {
    std::shared_ptr<host::HostDirectory> dir = host::ListCurrentDirectory();
    Found f = FindFile(*dir, arg);
    if (!f.ok) return Refused(err, arg + ": no such file"), false;
    path = f.hostName;
  }
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return Refused(err, arg + ": " + std::strerror(errno)), false;
  if (S_ISDIR(st.st_mode)) return Refused(err, arg + ": is a directory"), false;
  if (!S_ISREG(st.st_mode) || !IsImageSize(static_cast<int32_t>(st.st_size < INT32_MAX ? st.st_size : INT32_MAX)))
    return Refused(err, arg + ": not an ATR image (" + std::to_string(st.st_size) +
                            " bytes; images have 92,176, 143,376 or 184,336)"), false;
  if (path[0] != '/') {
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd) == nullptr) return Refused(err, arg + ": " + std::strerror(errno)), false;
    path = std::string(cwd) + "/" + path;
  }
  dos.FileAssignHostPath(image.file, path);
  CatalogueRead r = ReadCatalogue(dos, heap, image.file, static_cast<int32_t>(st.st_size));
  switch (r.status) {
    case CatalogueStatus::kMade: image.catalogue = r.catalogue; return true;
    case CatalogueStatus::kNotAnImage: Refused(err, arg + ": not an ATR image (no signature)"); break;
    case CatalogueStatus::kNoMemory: Refused(err, arg + ": not enough memory for the catalogue"); break;
    case CatalogueStatus::kUnreadable: Refused(err, arg + ": cannot be read (DOS error " + std::to_string(r.dosError) + ")"); break;
  }
  return false;
}

int List(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 2) return Usage(err, "list takes one image name");
  Dos dos;
  Heap heap(kToolHeap);
  NamedImage image;
  if (!OpenImage(dos, heap, args[1], image, err)) return 1;
  const ImageCatalogue* c = image.catalogue;
  Density d = static_cast<Density>(c->density);
  out << "density: " << DensityWord(d) << "\n";
  out << "total sectors: " << VtocTotal(c->vtoc) << "\n";
  out << "free sectors: " << VtocFree(c->vtoc) << "\n";
  int n = 0;
  for (const AtariEntry* e = c->first; e; e = e->next) {
    char line[80];
    std::snprintf(line, sizeof line, "%2d %s %5u %5u\n", ++n, PrintableName(OutputNameOf(e->name)).c_str(),
                  static_cast<unsigned>(e->sectorCount), static_cast<unsigned>(e->startSector));
    out << line;
  }
  return 0;
}

int Extract(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string imageArg, directory;
  std::vector<std::string> names;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "-C") {
      if (i + 1 >= args.size() || !directory.empty()) return Usage(err, "-C takes one directory");
      directory = args[++i];
    } else if (imageArg.empty()) {
      imageArg = args[i];
    } else {
      names.push_back(args[i]);
    }
  }
  if (imageArg.empty()) return Usage(err, "extract needs an image name");
  Dos dos;
  Heap heap(kToolHeap);
  NamedImage image;
  if (!OpenImage(dos, heap, imageArg, image, err)) return 1;
  const ImageCatalogue* c = image.catalogue;
  if (!directory.empty() && ::chdir(directory.c_str()) != 0)
    return Refused(err, directory + ": cannot change into it (" + std::strerror(errno) + ")");
  std::vector<const AtariEntry*> chosen;
  int status = 0;
  if (names.empty()) {
    for (const AtariEntry* e = c->first; e; e = e->next) chosen.push_back(e);
  }
  for (const std::string& want : names) {
    std::string key = UpperDosName(StripFillBlanks(want));
    if (!key.empty() && key.back() == '.') key.pop_back();
    size_t before = chosen.size();
    for (const AtariEntry* e = c->first; e; e = e->next)
      if (DosOutputName(OutputNameOf(e->name)) == key) chosen.push_back(e);
    if (chosen.size() == before) status = Refused(err, want + ": not in the image");
  }
  NoProgress quiet;
  ExtractResult x = ExtractEntries(dos, image.file, static_cast<Density>(c->density), chosen, quiet);
  for (const ExtractedFile& f : x.files) {
    if (f.Extracted()) {
      out << "EXTRACTED: " << f.dosName << " (" << f.bytes << (f.bytes == 1 ? " byte)\n" : " bytes)\n");
    } else {
      status = Refused(err, SkipText(f));
    }
  }
  if (x.fatal) status = Refused(err, x.message);
  return status;
}

}  // namespace

int RunImageTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) return Usage(err, "a command is needed");
  if (std::find(args.begin(), args.end(), "--help") != args.end() || args[0] == "-h" || args[0] == "help") {
    out << kUsage;
    return 0;
  }
  if (args[0] == "create") return Create(args, out, err);
  if (args[0] == "list") return List(args, out, err);
  if (args[0] == "extract") return Extract(args, out, err);
  return Usage(err, "unknown command " + Printable(args[0]));
}

}  // namespace orbis
