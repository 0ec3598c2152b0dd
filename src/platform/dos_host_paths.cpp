// Creating a file named by a host path, for the command-line tool: the same rules as a name of the
// current directory (a directory, a device or a file the user may not write stays; a symbolic
// link in the way is replaced, not written through), with the temporary file in the directory of
// the path's last component. The target is kept as an absolute path, so that the file still lands
// where it was named if the current directory changes before it is closed.
#include <climits>
#include <cerrno>
#include <unistd.h>

#include "platform/host_calls.h"
#include "platform/host_dos.h"

namespace orbis {
namespace {

bool UserMayWrite(const std::string& path) { return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0; }

}  // namespace

void DosAccess::CreateAtHostPath(Dos& dos, DiskFile& f, int recordSize) {
  const std::string path = f.hostPath;
  size_t slash = path.rfind('/');
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  if (base.empty() || base == "." || base == "..") return Fail(dos, kDosPathNotFound, path, EISDIR);
  std::string target = path;
  if (path[0] != '/') {
    char cwd[PATH_MAX];
    if (host::Getcwd(cwd, sizeof cwd) == nullptr) return Fail(dos, DosCodeFromErrno(errno), path, errno);
    target = std::string(cwd) + (cwd[1] ? "/" : "") + path;
  }
  struct stat st;
  mode_t mode = 0666;
  bool keepMode = false;
  if (host::StatAt(AT_FDCWD, target.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    struct stat to;
    if (S_ISLNK(st.st_mode) && host::StatAt(AT_FDCWD, target.c_str(), &to) == 0) {
      // A link to a directory, or to a file the user may not write, stays as it is.
      if (S_ISDIR(to.st_mode)) return Fail(dos, kDosAccessDenied, target, EISDIR);
      if (S_ISREG(to.st_mode) && !UserMayWrite(target)) return Fail(dos, DosCodeFromErrno(errno), target, errno);
    } else if (S_ISREG(st.st_mode)) {
      if (!UserMayWrite(target)) return Fail(dos, DosCodeFromErrno(errno), target, errno);
      mode = st.st_mode & 07777;
      keepMode = true;
    } else if (!S_ISLNK(st.st_mode)) {
      return Fail(dos, kDosAccessDenied, target, S_ISDIR(st.st_mode) ? EISDIR : EACCES);
    }
  } else if (errno != ENOENT) {
    return Fail(dos, DosCodeFromErrno(errno), target, errno);
  }
  int dirFd = host::OpenAt(AT_FDCWD, directory.c_str(), O_RDONLY | O_DIRECTORY);
  if (dirFd < 0) return Fail(dos, DosCodeFromErrno(errno), directory, errno);
  StartTemporary(dos, f, recordSize, dirFd, target, mode, keepMode);
  ImplOf(dos).listingStale = true;  // the directory may be the current one
}

}  // namespace orbis
