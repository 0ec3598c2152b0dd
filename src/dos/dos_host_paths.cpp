// Creating a file named by a host path, for the command-line tool: the same rules as a name of the
// current directory (a directory, a device or a file the user may not write stays; a symbolic
// link in the way is replaced, not written through), with the file written in the directory of
// the path's last component. That directory is opened once, at the create; every later look and
// the final rename work in it by the last component alone, so that the file lands where it was
// named even when a directory of the path is moved or swapped for a link before it is closed, or
// the current directory changes.
#include <cerrno>

#include "dos/host_calls.h"
#include "dos/host_dos.h"

namespace orbis {
void DosAccess::CreateAtHostPath(Dos& dos, DiskFile& f, int recordSize) {
  const std::string path = f.hostPath;
  size_t slash = path.rfind('/');
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  if (base.empty() || base == "." || base == "..") return Fail(dos, kDosPathNotFound, path, EISDIR);
  // Messages name the file by the path as given; a relative one is put in front of the current
  // directory only when a message is made (Fail), which the tool never changes.
  const std::string& shown = path;
  int dirFd = host::OpenAt(AT_FDCWD, directory.c_str(), O_RDONLY | O_DIRECTORY);
  if (dirFd < 0) return Fail(dos, DosCodeFromErrno(errno), directory, errno);
  auto dir = std::make_shared<Dos::Impl::Directory>(dirFd);
  const TargetLook look = LookAtTarget(dirFd, base.c_str());
  if (look.err != 0) return Fail(dos, DosCodeFromErrno(look.err), shown, look.err);
  StartTemporary(dos, f, recordSize, dir, base, shown, look.replaced);
  ImplOf(dos).listingStale = true;  // the directory may be the current one
}

}  // namespace orbis
