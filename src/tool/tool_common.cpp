// The shared parts of the commands.
#include "tool/tool_common.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "dos/dos_error_text.h"
#include "dos/host_cp437.h"
#include "dos/short_names.h"
#include "image/printable_text.h"

namespace orbis::tool {

// Flushes out first, so that what was printed so far comes before the message where both streams
// go to one terminal. err is left for RunImageTool to flush.
int WrongUsage(Io& io, const std::string& why) {
  io.out.Flush();
  io.err << "orbisdisk-image: " << why << "\nTry 'orbisdisk-image --help' for more information.\n";
  return kWrongUsage;
}

int Refuse(Io& io, const std::string& why) {
  io.out.Flush();
  io.err << "orbisdisk-image: " << why << "\n";
  io.err.Flush();
  return kRefused;
}

std::string DosErrorText(int code) {
  return std::string(DosErrorWords(code)) + " (DOS error " + std::to_string(code) + ")";
}

// A file over the process's size limit and a full disk share one DOS code, so the kept system text
// is compared with that of EFBIG to tell them apart. The number printed stays the DOS code.
std::string DosFailureText(const Dos& dos, int code) {
  // The file services keep the system's own text of the error behind the code.
  if (code == kDosWriteFailed && dos.LastErrorSystemText() == std::strerror(EFBIG))
    return std::string(SystemErrorWords(EFBIG)) + " (DOS error " + std::to_string(code) + ")";
  return DosErrorText(code);
}

// Falls back to strerror for an error without words of its own, passed through PrintableHost like
// a name.
std::string SystemErrorText(int err) {
  std::string_view words = SystemErrorWords(err);
  return words.empty() ? PrintableHost(std::strerror(err)) : std::string(words);
}

std::string Shown(const std::string& arg) { return PrintableHost(arg); }

std::string Count(uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

int LookUpNamedFile(host::NameLookup& names, const std::string& arg, NamedFile& file) {
  // Clears what an earlier lookup left, st included.
  file = NamedFile{};
  file.arg = arg;
  file.path = arg;
  if (arg.empty()) return ENOENT;
  size_t slash = arg.rfind('/');
  // "a/b.atr" gives "a" and "b.atr", "/b.atr" gives "/" and "b.atr", and "b.atr" gives "." and
  // "b.atr".
  file.directory = slash == std::string::npos ? "." : slash == 0 ? "/" : arg.substr(0, slash);
  file.hostName = slash == std::string::npos ? arg : arg.substr(slash + 1);
  if (::stat(arg.c_str(), &file.st) == 0) return 0;
  int err = errno;
  // Only a missing file leads to the short-name search; a refusal such as EACCES is returned at
  // once. A host name that exists therefore wins over a short name spelled the same.
  if (err != ENOENT) return err;
  std::string host = HostNameOfShortName(names, arg);
  if (!host.empty() && ::stat(host.c_str(), &file.st) == 0) {
    // directory stays ".", which is right because a short name is only looked up for an argument
    // without a slash.
    file.path = file.hostName = host;
    return 0;
  }
  return err;
}

// A short name has no slash and must be expressible in code page 437; anything else has no match.
// The rest is brought to the upper-case form first, which makes the case of arg irrelevant.
std::string HostNameOfShortName(host::NameLookup& names, const std::string& arg) {
  std::string cp437;
  if (arg.find('/') != std::string::npos || !host::Utf8ToCp437(arg, cp437)) return {};
  return names.HostNameOf(".", UpperDosName(StripFillBlanks(cp437)));
}

bool FindNamedFile(Io& io, host::NameLookup& names, const std::string& arg, NamedFile& file) {
  // The comma drops the status Refuse returns; the caller gets false and chooses the exit status
  // itself.
  if (arg.empty()) return Refuse(io, "an empty name names no file"), false;
  int err = LookUpNamedFile(names, arg, file);
  if (err != 0) return Refuse(io, Shown(arg) + ": " + SystemErrorText(err)), false;
  return true;
}

std::string NotAnImageWords(int64_t size, const uint8_t* header) {
  if (uint32_t sectors = header ? AtrSectorCount(header, size) : 0)
    return "an ATR image of " + Count(sectors, "sector", "sectors") + " without a DOS 2 or MyDOS file system";
  return "not an ATR image (" + Count(static_cast<uint64_t>(size), "byte", "bytes") + "; images have " +
         kImageSizesWords + ")";
}

bool ReadHeader(const std::string& path, uint8_t header[16]) {
  // O_NONBLOCK keeps the open from hanging on a FIFO without a writer.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  ssize_t n = ::pread(fd, header, 16, 0);
  ::close(fd);
  return n == 16;
}

std::string UnreadableWords(const LoadedImage& image) {
  if (image.sign == FileSystemSign::kSpartaDos) return "no DOS 2 / MyDOS file system (SpartaDOS)";
  if (image.sign == FileSystemSign::kNone) return "no DOS 2 / MyDOS file system";
  if (!image.placementUnclear) return {};
  return "a 184336-byte image whose sector chains fit neither placement of double density (256-byte boot sectors, "
         "or 128-byte ones and 384 bytes of padding at the end): its files cannot be read right";
}

int ReadWholeFile(int fd, std::vector<uint8_t>& bytes, size_t size) {
  // One byte more is asked for: a read of a regular file that gives less than asked has met the
  // end, so a file of the size looked at is read with one call.
  bytes.resize(size + 1);
  size_t done = 0;
  // With size 100, 101 bytes are asked for: 100 back ends the loop as a match, 101 means the file
  // grew and 60 followed by 0 means it shrank, and both of these give EIO.
  while (done <= size) {
    ssize_t n = ::pread(fd, bytes.data() + done, size + 1 - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) break;
    done += static_cast<size_t>(n);
    if (done == size) break;
  }
  bytes.resize(size);
  return done == size ? 0 : EIO;
}

std::string OpenNamedImage(host::NameLookup& names, const std::string& arg, NamedImage& named, bool strict) {
  if (arg.empty()) return "an empty name names no image";
  if (int err = LookUpNamedFile(names, arg, named.file)) return SystemErrorText(err);
  const struct stat& st = named.file.st;
  if (S_ISDIR(st.st_mode)) return "is a directory";
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  const int fd = ::open(named.file.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return "cannot be read: " + DosErrorText(DosCodeFromErrno(errno));
  // The size decides before any contents are loaded, so a file of another size costs one 16-byte
  // read however large it is.
  if (GeometryOfSize(st.st_size) == nullptr) {
    std::string why = NotAnImageAt(fd, st.st_size);
    ::close(fd);
    return why;
  }
  std::vector<uint8_t> bytes;
  const int err = ReadWholeFile(fd, bytes, static_cast<size_t>(st.st_size));
  ::close(fd);
  // A file shorter now than when it was looked at: not the image it was.
  if (err != 0) return "cannot be read: " + DosErrorText(err == EIO ? kDosReadPastEnd : DosCodeFromErrno(err));
  return LoadedImageWords(std::move(bytes), named.image, strict);
}

std::string NotAnImageAt(int fd, int64_t size) {
  uint8_t header[16];
  // True when all 16 bytes were read; it says nothing yet of what they hold.
  const bool sound = ::pread(fd, header, sizeof header, 0) == static_cast<ssize_t>(sizeof header);
  return NotAnImageWords(size, sound ? header : nullptr);
}

std::string LoadedImageWords(std::vector<uint8_t> bytes, LoadedImage& image, bool strict) {
  LoadResult r = LoadImageBytes(std::move(bytes), image, strict);
  switch (r.status) {
    // Without strict a loaded image passes even when its file system or placement is unclear, so
    // that CheckImage can report on it.
    case LoadStatus::kLoaded: return strict ? UnreadableWords(image) : std::string();
    case LoadStatus::kNoSignature: return "not an ATR image (no ATR signature)";
    case LoadStatus::kNotAnImage:
    case LoadStatus::kUnreadable: break;
  }
  return "cannot be read";
}

const char* DensityWord(Density density) {
  return density == kEnhancedDensity ? "enhanced" : density == kDoubleDensity ? "double" : "single";
}

// An empty note means that none of the three layouts named here applies.
std::string LayoutNote(const ImageGeometry& geometry) {
  if (geometry.layout == ImageLayout::kShortBootDouble) return " (128-byte boot sectors)";
  if (geometry.layout == ImageLayout::kDriveEnhanced) return " (1040 sectors)";
  if (geometry.layout == ImageLayout::kOlderDouble) return " (older placement: 128-byte boot sectors, 384 bytes of padding)";
  return {};
}

std::string LayoutWords(const ImageGeometry& geometry) {
  return std::string(DensityWord(geometry.density)) + " density" + LayoutNote(geometry);
}

}  // namespace orbis::tool
