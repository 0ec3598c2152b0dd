#include "dos/replacement_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "dos/ending_signals.h"
#include "dos/host_calls.h"
#include "dos/stale_temporaries.h"
#include "dos/temporary_files.h"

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

// Makes something under a fresh temporary name in `dirFd`, noted before it exists (unless the
// ending signals are held off until the name is gone again): `make(name)` gives 0 or the errno.
// The name is kept in `name` when made.
template <typename Make>
int UnderFreshName(int dirFd, std::string& name, Make make, bool note = true) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string fresh = TemporaryFileName();
    bool noted = note && NoteTemporaryFile(dirFd, fresh);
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

// Whether linking by the descriptor alone is worth a try: until the system has refused it once
// (it takes a privilege the writer may lack).
bool linkByDescriptor = true;

// Links the unnamed file `fd` to `name` in `dirFd`: by its descriptor where that is allowed,
// else through its /proc link. 0 or the errno.
int LinkUnnamed(int fd, int dirFd, const char* name) {
  if (linkByDescriptor) {
    if (host::LinkAt(fd, "", dirFd, name, AT_EMPTY_PATH) == 0) return 0;
    if (errno != ENOENT && errno != EPERM && errno != EACCES && errno != EINVAL) return errno;
    linkByDescriptor = false;
  }
  char self[40];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  return host::LinkAt(AT_FDCWD, self, dirFd, name, AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

// Links the unnamed file to `target`, or, when that is taken (or was at the create), to a fresh
// name renamed over it.
int LinkInPlace(int dirFd, ReplacementFile& file, const std::string& target) {
  if (!file.replaced.exists) {
    int err = LinkUnnamed(file.fd, dirFd, target.c_str());
    if (err != EEXIST) return err;
  }
  // The fresh name lives from the link to the rename, two calls that an ending signal may not
  // part: held off, it comes once the file is in place, and no handler need know the name.
  EndingSignalsHeld held;
  int err = UnderFreshName(
      dirFd, file.name, [&](const std::string& name) { return LinkUnnamed(file.fd, dirFd, name.c_str()); }, false);
  if (err != 0) return err;
  if (host::RenameAt(dirFd, file.name.c_str(), dirFd, target.c_str()) == 0) return 0;
  err = errno;
  host::UnlinkAt(dirFd, file.name.c_str(), 0);  // not noted: gone before the signals come
  file.name.clear();
  return err;
}

// Gives the written file the owner and group of the file it replaces where that can be done (the
// group alone where only that can), then the mode; the set-id and sticky bits only with both.
void GiveOwnerAndMode(ReplacementFile& file) {
  const ReplacedFile& old = file.replaced;
  if (!old.exists) {
    host::Fchmod(file.fd, file.newFileMode != 0 ? file.newFileMode : NewFileMode());
    return;
  }
  struct stat now;
  if (host::Fstat(file.fd, &now) != 0) return;  // it keeps 0600
  file.dev = now.st_dev;
  file.ino = now.st_ino;
  bool kept = now.st_uid == old.owner && now.st_gid == old.group;
  if (!kept) {
    kept = host::Fchown(file.fd, old.owner, old.group) == 0;
    if (!kept && now.st_gid != old.group) host::Fchown(file.fd, static_cast<uid_t>(-1), old.group);
  }
  host::Fchmod(file.fd, kept ? old.mode : old.mode & ~kSetIdBits);
}

// 0 when the user may write the file of status `st` in `dirFd` under `name`, else why not: the
// owner by the mode's bits (root always), anyone else as the system answers.
int WhyUserMayNotWrite(int dirFd, const char* name, const struct stat& st) {
  const uid_t user = ::geteuid();
  if (user == 0) return 0;
  if (st.st_uid == user) return (st.st_mode & S_IWUSR) != 0 ? 0 : EACCES;
  return host::AccessAt(dirFd, name, W_OK) == 0 ? 0 : errno;
}

// Opens a new file without a name in the directory `dirFd`, to replace `replaced`. 0, or the
// errno of the failure (EOPNOTSUPP also where unnamed files are not to be used).
int OpenUnnamed(int dirFd, const ReplacedFile& replaced, ReplacementFile& file) {
  file = {};
  file.replaced = replaced;
  if (!unnamedAllowed || !ProcLinksWork()) return EOPNOTSUPP;
  file.fd = host::OpenAt(dirFd, ".", O_TMPFILE | O_RDWR, kWhileWritten);
  return file.fd >= 0 ? 0 : errno;
}

// Opens a new file under a fresh temporary name there: where there are no unnamed files. 0, or
// the errno of the failure: EEXIST when every fresh name tried was taken.
int OpenNamed(int dirFd, const ReplacedFile& replaced, ReplacementFile& file) {
  file = {};
  file.replaced = replaced;
  return UnderFreshName(dirFd, file.name, [&](const std::string& name) {
    file.fd = host::OpenAt(dirFd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, kWhileWritten);
    return file.fd >= 0 ? 0 : errno;
  });
}

}  // namespace

// The mode of a plain create (the umask can only be read by setting it).
mode_t NewFileMode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

TargetLook LookAtTarget(int dirFd, const char* name) {
  TargetLook look;
  struct stat st;
  if (host::StatAt(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) look.err = errno;
    return look;
  }
  look.exists = true;
  if (S_ISLNK(st.st_mode)) {
    struct stat to;
    if (host::StatAt(dirFd, name, &to) != 0) return look;  // a link to nothing: replaced
    if (S_ISDIR(to.st_mode)) look.err = EISDIR;
    else if (S_ISREG(to.st_mode)) look.err = WhyUserMayNotWrite(dirFd, name, to);
    look.dev = to.st_dev;
    look.ino = to.st_ino;
    return look;  // the link itself goes, with nothing to pass on
  }
  look.dev = st.st_dev;
  look.ino = st.st_ino;
  if (S_ISDIR(st.st_mode)) look.err = EISDIR;
  else if (!S_ISREG(st.st_mode)) look.err = EACCES;
  else if ((look.err = WhyUserMayNotWrite(dirFd, name, st)) == 0) look.replaced = ReplacedFileOf(st);
  return look;
}

ReplacedFile ReplacedFileOf(const struct stat& st) {
  if (!S_ISREG(st.st_mode)) return {};
  return {true, st.st_uid, st.st_gid, static_cast<mode_t>(st.st_mode & 07777)};
}

int OpenReplacementFile(int dirFd, const ReplacedFile& replaced, ReplacementFile& file, bool& dirSwept,
                        std::vector<std::pair<dev_t, ino_t>>& swept) {
  // A file system without unnamed files (EOPNOTSUPP, or EISDIR from a kernel that takes the flag
  // for O_DIRECTORY) gets a named one, which also gives the accurate error of any failure.
  const int unnamedErr = OpenUnnamed(dirFd, replaced, file);
  const bool unnamed = unnamedErr == 0;
  if (!dirSwept && (unnamed || unnamedErr == EOPNOTSUPP || unnamedErr == EISDIR || unnamedErr == EINVAL)) {
    SweepOnce(swept, dirFd, !unnamed);
    dirSwept = true;
  }
  return unnamed ? 0 : OpenNamed(dirFd, replaced, file);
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

int WriteReplacementFile(ReplacementFile& file, const void* data, size_t n) { return host::PwriteAll(file.fd, data, n, 0); }

void AllowUnnamedReplacementFiles(bool allowed) { unnamedAllowed = allowed; }

}  // namespace orbis
