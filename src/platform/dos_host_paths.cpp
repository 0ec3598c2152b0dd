// Creating a file named by a host path, for the command-line tool: the same rules as a name of the
// current directory (a directory, a device or a file the user may not write stays; a symbolic
// link in the way is replaced, not written through), with the file written in the directory of
// the path's last component. That directory is opened once, at the create; every later look and
// the final rename work in it by the last component alone, so that the file lands where it was
// named even when a directory of the path is moved or swapped for a link before it is closed, or
// the current directory changes.
#include <climits>
#include <cerrno>
#include <unistd.h>

#include "platform/host_calls.h"
#include "platform/host_dos.h"

namespace orbis {
namespace {

bool UserMayWrite(int dirFd, const std::string& name) {
  return ::faccessat(dirFd, name.c_str(), W_OK, AT_EACCESS) == 0;
}

}  // namespace

void DosAccess::CreateAtHostPath(Dos& dos, DiskFile& f, int recordSize) {
  const std::string path = f.hostPath;
  size_t slash = path.rfind('/');
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  if (base.empty() || base == "." || base == "..") return Fail(dos, kDosPathNotFound, path, EISDIR);
  std::string shown = path;  // for messages: where the file was named at the create
  if (path[0] != '/') {
    const std::string cwd = host::CurrentPath();
    if (cwd.empty()) return Fail(dos, DosCodeFromErrno(errno), path, errno);
    shown = cwd + (cwd.size() > 1 ? "/" : "") + path;
  }
  int dirFd = host::OpenAt(AT_FDCWD, directory.c_str(), O_RDONLY | O_DIRECTORY);
  if (dirFd < 0) return Fail(dos, DosCodeFromErrno(errno), directory, errno);
  auto refuse = [&](int code, int err) {
    host::Close(dirFd);
    Fail(dos, code, shown, err);
  };
  struct stat st;
  ReplacedFile replaced;
  if (host::StatAt(dirFd, base.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    struct stat to;
    if (S_ISLNK(st.st_mode) && host::StatAt(dirFd, base.c_str(), &to) == 0) {
      // A link to a directory, or to a file the user may not write, stays as it is.
      if (S_ISDIR(to.st_mode)) return refuse(kDosAccessDenied, EISDIR);
      if (S_ISREG(to.st_mode) && !UserMayWrite(dirFd, base)) return refuse(DosCodeFromErrno(errno), errno);
    } else if (S_ISREG(st.st_mode)) {
      if (!UserMayWrite(dirFd, base)) return refuse(DosCodeFromErrno(errno), errno);
      replaced = ReplacedFileOf(st);
    } else if (!S_ISLNK(st.st_mode)) {
      return refuse(kDosAccessDenied, S_ISDIR(st.st_mode) ? EISDIR : EACCES);
    }
  } else if (errno != ENOENT) {
    return refuse(DosCodeFromErrno(errno), errno);
  }
  StartTemporary(dos, f, recordSize, dirFd, base, shown, replaced);
  ImplOf(dos).listingStale = true;  // the directory may be the current one
}

}  // namespace orbis
