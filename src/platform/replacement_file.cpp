#include "platform/replacement_file.h"

#include <cerrno>
#include <cstdio>

#include "platform/host_calls.h"
#include "platform/temporary_files.h"

namespace orbis {
namespace {

constexpr int kNameAttempts = 16;  // a random name is taken only when someone makes them all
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
  if (!file.replacing) {
    if (host::LinkAt(AT_FDCWD, self, dirFd, target.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    if (errno != EEXIST) return errno;
  }
  int err = UnderFreshName(dirFd, file.name, [&](const std::string& name) {
    return host::LinkAt(AT_FDCWD, self, dirFd, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
  });
  if (err != 0) return err;
  return host::RenameAt(dirFd, file.name.c_str(), dirFd, target.c_str()) == 0 ? 0 : errno;
}

}  // namespace

int OpenUnnamedReplacementFile(int dirFd, ReplacementFile& file) {
  file = {};
  if (!unnamedAllowed || !ProcLinksWork()) return EOPNOTSUPP;
  file.fd = host::OpenAt(dirFd, ".", O_TMPFILE | O_RDWR, 0666);
  return file.fd >= 0 ? 0 : errno;
}

int OpenNamedReplacementFile(int dirFd, ReplacementFile& file) {
  file = {};
  return UnderFreshName(dirFd, file.name, [&](const std::string& name) {
    file.fd = host::OpenAt(dirFd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
    return file.fd >= 0 ? 0 : errno;
  });
}

int FinishReplacementFile(ReplacementFile& file) {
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
