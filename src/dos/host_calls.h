// The system calls of the file services, each counted, so that a benchmark can report how many
// calls a directory scan costs. Thin wrappers: same arguments, same results, errno as set.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace orbis::host {

inline uint64_t callCount = 0;

inline int OpenAt(int dirFd, const char* path, int flags, mode_t mode = 0) {
  ++callCount;
  return ::openat(dirFd, path, flags | O_CLOEXEC, mode);
}
inline int Close(int fd) { ++callCount; return ::close(fd); }
inline ssize_t Pread(int fd, void* buffer, size_t n, off_t at) { ++callCount; return ::pread(fd, buffer, n, at); }
inline ssize_t Pwrite(int fd, const void* buffer, size_t n, off_t at) {
  ++callCount;
  return ::pwrite(fd, buffer, n, at);
}
// Writes all n bytes at `at` (again after an interruption or a short write); 0, or the errno
// (ENOSPC when the file system takes no more).
inline int PwriteAll(int fd, const void* data, size_t n, off_t at) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  size_t done = 0;
  while (done < n) {
    ssize_t wrote = Pwrite(fd, bytes + done, n - done, at + static_cast<off_t>(done));
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return wrote < 0 ? errno : ENOSPC;
    done += static_cast<size_t>(wrote);
  }
  return 0;
}
inline int StatAt(int dirFd, const char* path, struct stat* st, int flags = 0) {
  ++callCount;
  return ::fstatat(dirFd, path, st, flags);
}
inline int Fstat(int fd, struct stat* st) { ++callCount; return ::fstat(fd, st); }
inline int AccessAt(int dirFd, const char* path, int mode) {
  ++callCount;
  return ::faccessat(dirFd, path, mode, AT_EACCESS);
}
inline int MkdirAt(int dirFd, const char* path, mode_t mode) { ++callCount; return ::mkdirat(dirFd, path, mode); }
inline int Fchmod(int fd, mode_t mode) { ++callCount; return ::fchmod(fd, mode); }
inline int Fchown(int fd, uid_t owner, gid_t group) { ++callCount; return ::fchown(fd, owner, group); }
inline int Fstatvfs(int fd, struct statvfs* st) { ++callCount; return ::fstatvfs(fd, st); }
inline ssize_t GetDents(int fd, void* buffer, size_t n) { ++callCount; return ::getdents64(fd, buffer, n); }
inline int RenameAt(int fromDir, const char* from, int toDir, const char* to) {
  ++callCount;
  return ::renameat(fromDir, from, toDir, to);
}
inline int LinkAt(int fromDir, const char* from, int toDir, const char* to, int flags) {
  ++callCount;
  return ::linkat(fromDir, from, toDir, to, flags);
}
inline int UnlinkAt(int dirFd, const char* path, int flags) { ++callCount; return ::unlinkat(dirFd, path, flags); }
inline int Dup(int fd) { ++callCount; return ::fcntl(fd, F_DUPFD_CLOEXEC, 0); }
inline int Chdir(const char* path) { ++callCount; return ::chdir(path); }
inline char* Getcwd(char* buffer, size_t n) { ++callCount; return ::getcwd(buffer, n); }
// The current directory's path, however long (also past PATH_MAX); empty, errno set, when it
// has none.
inline std::string CurrentPath() {
  ++callCount;
  char* path = ::getcwd(nullptr, 0);
  if (path == nullptr) return {};
  std::string s(path);
  std::free(path);
  return s;
}

}  // namespace orbis::host
