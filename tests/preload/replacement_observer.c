// Loaded into orbisdisk-image or orbisdisk with LD_PRELOAD by the end-to-end tests: a file system
// without unnamed files (every open with O_TMPFILE fails with EOPNOTSUPP), and a record of what
// the program's temporary files are like at every step, written where ORBIS_OBSERVER_LOG names:
//   tmpfile refused                        an open with O_TMPFILE was refused
//   create NAME mode MODE uid UID          a temporary file was made, as it is just after
//   write mode MODE uid UID size SIZE      before each write to one
//   fchown OWNER GROUP size SIZE           before each change of its owner
//   fchmod MODE size SIZE                  before each change of its mode
//   by-name CALL NAME                      a change of mode or owner by the name of one
// MODE in octal with the set-id and sticky bits, SIZE the file's bytes at that moment.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <errno.h>
#include <stdbool.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define WATCHED 64
static int watched[WATCHED];
static int watchedCount = 0;

// The next definition of `name`: the C library's.
#define REAL(type, name) static type real; if (!real) real = (type)dlsym(RTLD_NEXT, name)

typedef int (*OpenAtFn)(int, const char*, int, ...);
typedef int (*OpenFn)(const char*, int, ...);  // for the record itself, which no hook may see
typedef ssize_t (*WriteFn)(int, const void*, size_t);
typedef ssize_t (*PwriteFn)(int, const void*, size_t, off_t);
typedef ssize_t (*WritevFn)(int, const struct iovec*, int);
typedef int (*FchmodFn)(int, mode_t);
typedef int (*FchownFn)(int, uid_t, gid_t);
typedef int (*ChmodFn)(const char*, mode_t);
typedef int (*FchmodatFn)(int, const char*, mode_t, int);
typedef int (*ChownFn)(const char*, uid_t, gid_t);
typedef int (*FchownatFn)(int, const char*, uid_t, gid_t, int);
typedef int (*CloseFn)(int);

static void Log(const char* format, ...) {
  const char* path = getenv("ORBIS_OBSERVER_LOG");
  if (path == NULL) return;
  char line[512];
  va_list args;
  va_start(args, format);
  int n = vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (n <= 0) return;
  REAL(OpenFn, "open");
  int saved = errno;
  int fd = real(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd >= 0) {
    ssize_t ignored = write(fd, line, (size_t)n < sizeof line ? (size_t)n : sizeof line - 1);
    (void)ignored;
    close(fd);
  }
  errno = saved;
}

static bool IsTemporaryName(const char* path) {
  if (path == NULL) return false;
  const char* base = strrchr(path, '/');
  base = base ? base + 1 : path;
  return strncmp(base, ".orbisdisk-", 11) == 0;
}

static bool IsWatched(int fd) {
  for (int i = 0; i < watchedCount; ++i)
    if (watched[i] == fd) return true;
  return false;
}

static void Watch(int fd) {
  if (!IsWatched(fd) && watchedCount < WATCHED) watched[watchedCount++] = fd;
}

static void Unwatch(int fd) {
  for (int i = 0; i < watchedCount; ++i)
    if (watched[i] == fd) watched[i] = watched[--watchedCount];
}

static void Note(const char* what, int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) {
    Log("%s unknown\n", what);
    return;
  }
  Log("%s mode %04o uid %u size %lld\n", what, (unsigned)(st.st_mode & 07777), (unsigned)st.st_uid, (long long)st.st_size);
}

static long long SizeOf(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 ? (long long)st.st_size : -1;
}

// An open: O_TMPFILE refused, a temporary file made noted and watched.
static int Opened(int fd, const char* path, int flags) {
  if (fd >= 0 && (flags & O_CREAT) && IsTemporaryName(path)) {
    struct stat st;
    if (fstat(fd, &st) == 0) Log("create %s mode %04o uid %u\n", path, (unsigned)(st.st_mode & 07777), (unsigned)st.st_uid);
    Watch(fd);
  }
  return fd;
}

static int RefuseTmpfile(void) {
  Log("tmpfile refused\n");
  errno = EOPNOTSUPP;
  return -1;
}

int openat(int dirFd, const char* path, int flags, ...) {
  REAL(OpenAtFn, "openat");
  va_list args;
  va_start(args, flags);
  mode_t mode = flags & (O_CREAT | O_TMPFILE) ? (mode_t)va_arg(args, int) : 0;
  va_end(args);
  if ((flags & O_TMPFILE) == O_TMPFILE) return RefuseTmpfile();
  return Opened(real(dirFd, path, flags, mode), path, flags);
}
int openat64(int dirFd, const char* path, int flags, ...) __attribute__((alias("openat")));

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = flags & (O_CREAT | O_TMPFILE) ? (mode_t)va_arg(args, int) : 0;
  va_end(args);
  return openat(AT_FDCWD, path, flags, mode);
}
int open64(const char* path, int flags, ...) __attribute__((alias("open")));

ssize_t write(int fd, const void* buffer, size_t n) {
  REAL(WriteFn, "write");
  if (IsWatched(fd)) Note("write", fd);
  return real(fd, buffer, n);
}

ssize_t pwrite(int fd, const void* buffer, size_t n, off_t at) {
  REAL(PwriteFn, "pwrite");
  if (IsWatched(fd)) Note("write", fd);
  return real(fd, buffer, n, at);
}
ssize_t pwrite64(int fd, const void* buffer, size_t n, off_t at) __attribute__((alias("pwrite")));

ssize_t writev(int fd, const struct iovec* parts, int count) {
  REAL(WritevFn, "writev");
  if (IsWatched(fd)) Note("write", fd);
  return real(fd, parts, count);
}

int fchmod(int fd, mode_t mode) {
  REAL(FchmodFn, "fchmod");
  if (IsWatched(fd)) Log("fchmod %04o size %lld\n", (unsigned)(mode & 07777), SizeOf(fd));
  return real(fd, mode);
}

int fchown(int fd, uid_t owner, gid_t group) {
  REAL(FchownFn, "fchown");
  if (IsWatched(fd)) Log("fchown %d %d size %lld\n", (int)owner, (int)group, SizeOf(fd));
  return real(fd, owner, group);
}

int chmod(const char* path, mode_t mode) {
  REAL(ChmodFn, "chmod");
  if (IsTemporaryName(path)) Log("by-name chmod %s\n", path);
  return real(path, mode);
}

int fchmodat(int dirFd, const char* path, mode_t mode, int flags) {
  REAL(FchmodatFn, "fchmodat");
  if (IsTemporaryName(path)) Log("by-name fchmodat %s\n", path);
  return real(dirFd, path, mode, flags);
}

int chown(const char* path, uid_t owner, gid_t group) {
  REAL(ChownFn, "chown");
  if (IsTemporaryName(path)) Log("by-name chown %s\n", path);
  return real(path, owner, group);
}

int fchownat(int dirFd, const char* path, uid_t owner, gid_t group, int flags) {
  REAL(FchownatFn, "fchownat");
  if (IsTemporaryName(path)) Log("by-name fchownat %s\n", path);
  return real(dirFd, path, owner, group, flags);
}

int close(int fd) {
  REAL(CloseFn, "close");
  Unwatch(fd);
  return real(fd);
}
