#include "platform/replacement_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "platform/host_calls.h"
#include "platform/temporary_files.h"

namespace orbis {
namespace {

constexpr int kNameAttempts = 16;  // a random name is taken only when someone makes them all
constexpr mode_t kWhileWritten = 0600;
constexpr mode_t kSetIdBits = S_ISUID | S_ISGID | S_ISVTX;
bool unnamedAllowed = true;

// Whether a file without a name can be linked through /proc/self/fd (looked at once).
bool ProcLinksWork() {
  static const bool work = [] {
    struct stat st;
    return ::stat("/proc/self/fd", &st) == 0 && S_ISDIR(st.st_mode);
  }();
  return work;
}

// Makes something under a fresh temporary name in `dirFd`, noted before it exists: `make(name)`
// gives 0 or the errno. The name is kept in `name` when made.
template <typename Make>
int UnderFreshName(int dirFd, std::string& name, Make make) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string fresh = TemporaryFileName();
    bool noted = NoteTemporaryFile(dirFd, fresh);
    int err = make(fresh);
    if (err == 0) {
      name = fresh;
      return 0;
    }
    if (noted) ForgetTemporaryFile(dirFd, fresh);
    if (err != EEXIST) return err;
  }
  return EEXIST;
}

// Links the unnamed file to `target`, or, when that is taken (or was at the create), to a fresh
// name renamed over it.
int LinkInPlace(int dirFd, ReplacementFile& file, const std::string& target) {
  char self[40];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", file.fd);
  if (!file.replaced.exists) {
    if (host::LinkAt(AT_FDCWD, self, dirFd, target.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    if (errno != EEXIST) return errno;
  }
  int err = UnderFreshName(dirFd, file.name, [&](const std::string& name) {
    return host::LinkAt(AT_FDCWD, self, dirFd, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
  });
  if (err != 0) return err;
  return host::RenameAt(dirFd, file.name.c_str(), dirFd, target.c_str()) == 0 ? 0 : errno;
}

// The mode of a plain create: 0666 less the umask (which can only be read by setting it).
mode_t NewFileMode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Gives the written file the owner and group of the file it replaces where that can be done (the
// group alone where only that can), then the mode; the set-id and sticky bits only with both.
void GiveOwnerAndMode(const ReplacementFile& file) {
  const ReplacedFile& old = file.replaced;
  if (!old.exists) {
    host::Fchmod(file.fd, NewFileMode());
    return;
  }
  struct stat now;
  if (host::Fstat(file.fd, &now) != 0) return;  // it keeps 0600
  bool kept = now.st_uid == old.owner && now.st_gid == old.group;
  if (!kept) {
    kept = host::Fchown(file.fd, old.owner, old.group) == 0;
    if (!kept && now.st_gid != old.group) host::Fchown(file.fd, static_cast<uid_t>(-1), old.group);
  }
  host::Fchmod(file.fd, kept ? old.mode : old.mode & ~kSetIdBits);
}

}  // namespace

ReplacedFile ReplacedFileOf(const struct stat& st) {
  if (!S_ISREG(st.st_mode)) return {};
  return {true, st.st_uid, st.st_gid, static_cast<mode_t>(st.st_mode & 07777)};
}

int OpenUnnamedReplacementFile(int dirFd, const ReplacedFile& replaced, ReplacementFile& file) {
  file = {};
  file.replaced = replaced;
  if (!unnamedAllowed || !ProcLinksWork()) return EOPNOTSUPP;
  file.fd = host::OpenAt(dirFd, ".", O_TMPFILE | O_RDWR, kWhileWritten);
  return file.fd >= 0 ? 0 : errno;
}

int OpenNamedReplacementFile(int dirFd, const ReplacedFile& replaced, ReplacementFile& file) {
  file = {};
  file.replaced = replaced;
  return UnderFreshName(dirFd, file.name, [&](const std::string& name) {
    file.fd = host::OpenAt(dirFd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, kWhileWritten);
    return file.fd >= 0 ? 0 : errno;
  });
}

int FinishReplacementFile(ReplacementFile& file) {
  GiveOwnerAndMode(file);
  if (!file.name.empty()) {  // named: closed now, as nothing else will read it
    int fd = file.fd;
    file.fd = -1;
    return host::Close(fd) == 0 ? 0 : errno;
  }
  // Unnamed: it must stay open until it has a name, so a second descriptor is closed instead.
  int copy = host::Dup(file.fd);
  if (copy < 0) return errno;
  return host::Close(copy) == 0 ? 0 : errno;
}

int PutReplacementFileInPlace(int dirFd, ReplacementFile& file, const std::string& target) {
  int err = 0;
  if (file.name.empty()) {
    err = LinkInPlace(dirFd, file, target);
  } else if (host::RenameAt(dirFd, file.name.c_str(), dirFd, target.c_str()) != 0) {
    err = errno;
  }
  if (err != 0) {
    DiscardReplacementFile(dirFd, file);
    return err;
  }
  if (!file.name.empty()) ForgetTemporaryFile(dirFd, file.name);  // renamed: nothing of that name is left
  file.name.clear();
  if (file.fd >= 0) host::Close(file.fd);
  file.fd = -1;
  return 0;
}

void DiscardReplacementFile(int dirFd, ReplacementFile& file) {
  if (file.fd >= 0) host::Close(file.fd);
  file.fd = -1;
  if (!file.name.empty()) {
    host::UnlinkAt(dirFd, file.name.c_str(), 0);
    ForgetTemporaryFile(dirFd, file.name);
    file.name.clear();
  }
}

void AllowUnnamedReplacementFiles(bool allowed) { unnamedAllowed = allowed; }

}  // namespace orbis
