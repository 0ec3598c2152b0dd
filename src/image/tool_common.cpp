// The shared parts of the commands.
#include "image/tool_common.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "image/printable_text.h"
#include "platform/dos_error_text.h"
#include "platform/short_names.h"

namespace orbis::tool {

int WrongUsage(Io& io, const std::string& why) {
  // Results still buffered go out first, so that on a shared terminal they stand before the
  // message.
  io.out.Flush();
  io.err << "orbisdisk-image: " << why << "\nTry 'orbisdisk-image --help' for more information.\n";
  return kWrongUsage;
}

// Returns the exit status, so a command can end with it or store it and go on to the next entry.
int Refuse(Io& io, const std::string& why) {
  io.out.Flush();
  io.err << "orbisdisk-image: " << why << "\n";
  io.err.Flush();
  return kRefused;
}

std::string DosErrorText(int code) {
  return std::string(DosErrorWords(code)) + " (DOS error " + std::to_string(code) + ")";
}

std::string SystemErrorText(int err) {
  switch (err) {
    case ENOENT: return "no such file";
    case ENOTDIR: return "not a directory";
    case EACCES: case EPERM: return "permission denied";
    case EROFS: return "read-only file system";
    case ENOSPC: case EDQUOT: return "disk full";
    case EISDIR: return "is a directory";
    case ELOOP: return "too many levels of symbolic links";
    case ENAMETOOLONG: return "name too long";
    // The remaining errors take the system's own words, made printable like other host text.
    default: return PrintableHost(std::strerror(err));
  }
}

std::string Shown(const std::string& arg) { return PrintableHost(arg); }

// Splits the argument into directory and name, then fills file.st. On failure the message is
// already printed, so callers just return their status.
bool FindNamedFile(Io& io, host::NameLookup& names, const std::string& arg, NamedFile& file) {
  file = NamedFile{};
  file.arg = arg;
  file.path = arg;
  // The comma drops the exit status Refuse returns and makes the result false; the refusals below
  // do the same.
  if (arg.empty()) return Refuse(io, "an empty name names no file"), false;
  size_t slash = arg.rfind('/');
  // "a.atr" gives ".", "dir/a.atr" gives "dir", and "/a.atr" gives "/", where the plain substring
  // would be empty.
  file.directory = slash == std::string::npos ? "." : slash == 0 ? "/" : arg.substr(0, slash);
  file.hostName = slash == std::string::npos ? arg : arg.substr(slash + 1);
  if (::stat(arg.c_str(), &file.st) == 0) return true;
  // Saved at once, because the lookup below may change errno and the final message must tell why
  // the name as typed failed.
  int err = errno;
  // A bare name may be the short name of a file of the current directory.
  std::string cp437;
  if (err == ENOENT && slash == std::string::npos && HostTextToCp437(arg, cp437)) {
    std::string host = names.HostNameOf(".", UpperDosName(StripFillBlanks(cp437)));
    if (!host.empty() && ::stat(host.c_str(), &file.st) == 0) {
      // file.arg keeps what the user typed, while the path and host name become those of the file
      // found.
      file.path = file.hostName = host;
      return true;
    }
  }
  return Refuse(io, Shown(arg) + ": " + SystemErrorText(err)), false;
}

bool OpenNamedImage(Io& io, Dos& dos, host::NameLookup& names, const std::string& arg, NamedImage& named,
                    bool requireSignature) {
  if (!FindNamedFile(io, names, arg, named.file)) return false;
  // A reference into `named`, filled by the lookup above; its size is what LoadImage is given
  // below.
  const struct stat& st = named.file.st;
  if (S_ISDIR(st.st_mode)) return Refuse(io, Shown(arg) + ": is a directory"), false;
  // Decided from the stat data before anything is opened, since opening a FIFO could wait for a
  // writer.
  if (!S_ISREG(st.st_mode)) return Refuse(io, Shown(arg) + ": not a regular file"), false;
  named.absolutePath = named.file.path;
  if (named.absolutePath[0] != '/') {
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd) == nullptr) return Refuse(io, Shown(arg) + ": " + SystemErrorText(errno)), false;
    // cwd[1] is NUL only when the current directory is "/", so "a.atr" becomes "/a.atr" there and
    // "/home/a.atr" in "/home", without a doubled slash.
    named.absolutePath = std::string(cwd) + (cwd[1] ? "/" : "") + named.absolutePath;
  }
  DiskFile f;
  dos.FileAssignHostPath(f, named.absolutePath);
  LoadResult r = LoadImage(dos, f, st.st_size, named.image, requireSignature);
  switch (r.status) {
    case LoadStatus::kLoaded: return true;
    case LoadStatus::kNotAnImage:
      return Refuse(io, Shown(arg) + ": not an ATR image (" + std::to_string(st.st_size) +
                            " bytes; images have 92,176, 133,136, 143,376, 183,952 or 184,336)"), false;
    case LoadStatus::kNoSignature: return Refuse(io, Shown(arg) + ": not an ATR image (no ATR signature)"), false;
    case LoadStatus::kUnreadable: return Refuse(io, Shown(arg) + ": cannot be read: " + DosErrorText(r.dosError)), false;
  }
  return false;
}

const char* DensityWord(Density density) {
  // A density that is neither enhanced nor double reads as single.
  return density == kEnhancedDensity ? "enhanced" : density == kDoubleDensity ? "double" : "single";
}

// The note brings its own leading blank and is empty for other layouts, so LayoutWords can append
// it untested.
std::string LayoutNote(const ImageGeometry& geometry) {
  if (geometry.layout == ImageLayout::kShortBootDouble) return " (128-byte boot sectors)";
  if (geometry.layout == ImageLayout::kDriveEnhanced) return " (1,040 sectors)";
  return {};
}

std::string LayoutWords(const ImageGeometry& geometry) {
  return std::string(DensityWord(geometry.density)) + " density" + LayoutNote(geometry);
}

}  // namespace orbis::tool
