// What the commands of orbisdisk-image share: their streams and exit statuses, the words for a
// failure, and the finding of the files and images named on the command line. Every name that
// goes into a message passes through printable_text.h. Numbers are printed as plain digits,
// everywhere.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dos/dos_files.h"
#include "dos/host_lookup.h"
#include "image/loaded_image.h"
#include "tool/tool_text.h"

namespace orbis::tool {

constexpr int kDone = 0, kRefused = 1, kWrongUsage = 2;

struct Io {
  ToolText& out;
  ToolText& err;
};

// "orbisdisk-image: why" and a pointer to --help on stderr; kWrongUsage.
int WrongUsage(Io& io, const std::string& why);
// "orbisdisk-image: why" on stderr; kRefused.
int Refuse(Io& io, const std::string& why);

// What a DOS code means, in words, with the code after it: "disk full (DOS error 101)".
std::string DosErrorText(int code);
// The same for the latest failure of `dos`, told more closely where the system's error does
// ("file too large (DOS error 101)" where a file passed the size limit of the process).
std::string DosFailureText(const Dos& dos, int code);
// What a system error means, in words: "no such file", "permission denied".
std::string SystemErrorText(int err);
// An argument as it may be printed.
std::string Shown(const std::string& arg);
// "1 file", "3 files".
std::string Count(uint64_t n, const char* one, const char* many);
// Whether two looks (stat, fstat) are at the same file.
inline bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// A file named on the command line.
struct NamedFile {
  std::string arg;        // as given
  std::string path;       // the host path to use: arg, or the file its short name stands for
  std::string directory;  // the directory of its last component ("." for a bare name)
  std::string hostName;   // its last component
  struct stat st {};      // links followed
};

// Finds the file `arg` names: the host path as given, or, for a bare name that names no file of the
// current directory, the file there whose short name it is (in any case). 0, or the errno of why
// there is none.
int LookUpNamedFile(host::NameLookup& names, const std::string& arg, NamedFile& file);
// The host name of the file of the current directory whose short name the bare name `arg` is (in
// any case), or "" (for a path, or when there is none).
std::string HostNameOfShortName(host::NameLookup& names, const std::string& arg);
// The same as LookUpNamedFile with a message ("arg: no such file") when there is none.
bool FindNamedFile(Io& io, host::NameLookup& names, const std::string& arg, NamedFile& file);

// An image named on the command line, read whole.
struct NamedImage {
  NamedFile file;
  LoadedImage image;
};
// Finds and reads the image `arg` names, with one open and one read; "" when it is a readable
// image, else why not ("is a directory", "not an ATR image (...)"), without the name. Not
// `strict` (check): a file of an image's size is read whatever its header and its placement hold.
std::string OpenNamedImage(host::NameLookup& names, const std::string& arg, NamedImage& named, bool strict = true);
// Reads the open file `fd`, of `size` bytes, from its start into `bytes`, with one read where it
// has that size; 0, or the errno (EIO when it is shorter or longer now).
int ReadWholeFile(int fd, std::vector<uint8_t>& bytes, size_t size);
// Why the open file `fd`, of `size` bytes, which is no image's size, is no image: NotAnImageWords
// with its header where it has one.
std::string NotAnImageAt(int fd, int64_t size);
// Reads the bytes of an image file into `image`; "" when it is an image whose files can be read
// (not `strict`: whatever its header and placement hold), else why not, as OpenNamedImage says it.
std::string LoadedImageWords(std::vector<uint8_t> bytes, LoadedImage& image, bool strict);
// Why nothing may be read from `image`'s files, or "": no DOS 2 or MyDOS file system on it
// ("no DOS 2 / MyDOS file system (SpartaDOS)"), or a 184,336-byte image whose chains fit neither
// placement.
std::string UnreadableWords(const LoadedImage& image);
// The sizes of the image files read, as messages list them.
constexpr const char* kImageSizesWords = "92176, 133136, 143376, 183952 or 184336";
// Why a file of `size` bytes is no image: "not an ATR image (50 bytes; images have ...)", or for
// a file whose 16-byte `header` (nullptr: not read) is a sound ATR header "an ATR image of 27
// sectors without a DOS 2 or MyDOS file system".
std::string NotAnImageWords(int64_t size, const uint8_t* header = nullptr);
// The first 16 bytes of the file at `path` into `header`; false when there are not so many.
bool ReadHeader(const std::string& path, uint8_t header[16]);

// The words of a density: "single", "enhanced", "double".
const char* DensityWord(Density density);
// What sets another tool's layout apart: "", " (128-byte boot sectors)", " (1040 sectors)", ...
std::string LayoutNote(const ImageGeometry& geometry);
// The layout in words: "single density", "double density (128-byte boot sectors)", ...
std::string LayoutWords(const ImageGeometry& geometry);

}  // namespace orbis::tool
