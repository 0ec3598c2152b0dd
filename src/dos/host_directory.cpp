#include "dos/host_directory.h"

#include <grp.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <sys/statvfs.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <ctime>

#include "dos/host_calls.h"
#include "dos/short_names.h"
#include "dos/temporary_files.h"

namespace orbis::host {
namespace {

constexpr size_t kDentsBuffer = 64 * 1024;
constexpr size_t kManyNames = 1024;

bool InGroup(gid_t gid) {
  static std::vector<gid_t> groups = [] {
    int n = ::getgroups(0, nullptr);
    std::vector<gid_t> g(n > 0 ? n : 0);
    if (n > 0 && ::getgroups(n, g.data()) < 0) g.clear();
    return g;
  }();
  static gid_t egid = ::getegid();
  return gid == egid || std::find(groups.begin(), groups.end(), gid) != groups.end();
}

// Who the user is, asked once per listing.
struct User {
  uid_t uid = ::geteuid();
};

bool UserCanWrite(const struct stat& st, bool readOnlyFs, const User& user) {
  if (readOnlyFs) return false;
  if (user.uid == 0) return true;
  if (st.st_uid == user.uid) return (st.st_mode & S_IWUSR) != 0;
  if (InGroup(st.st_gid)) return (st.st_mode & S_IWGRP) != 0;
  return (st.st_mode & S_IWOTH) != 0;
}

HostEntry MakeEntry(const char* name, const struct stat& st, bool readOnlyFs, const User& user) {
  HostEntry e;
  e.hostName.text = name;
  bool dir = S_ISDIR(st.st_mode);
  e.attr = dir ? 0x10 : 0x20;
  if (!UserCanWrite(st, readOnlyFs, user)) e.attr |= 0x01;
  if (name[0] == '.' && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) e.attr |= 0x02;
  e.time = PackedDosTime(st.st_mtim.tv_sec);
  e.size = dir ? 0 : st.st_size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(st.st_size);
  return e;
}

// Reads every name of an open directory into the store, but "." and ".." and the program's own
// temporary files; names whose type shows they are neither files, directories nor links are left
// out. With `checkLinks`, names that are links or of unknown type are looked at (links followed)
// and kept only when they are regular files or directories.
std::vector<std::string_view> ReadNames(int fd, bool checkLinks, NameStore& store) {
  std::vector<std::string_view> names;
  std::vector<char> buffer(kDentsBuffer);
  for (;;) {
    ssize_t n = GetDents(fd, buffer.data(), buffer.size());
    if (n <= 0) return names;
    for (ssize_t at = 0; at < n;) {
      auto* d = reinterpret_cast<struct dirent64*>(buffer.data() + at);
      at += d->d_reclen;
      const char* name = d->d_name;
      if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
      if (name[0] == '.' && IsTemporaryFileName(name)) continue;
      unsigned char type = d->d_type;
      if (type != DT_REG && type != DT_DIR && type != DT_LNK && type != DT_UNKNOWN) continue;
      if (checkLinks && (type == DT_LNK || type == DT_UNKNOWN)) {
        struct stat st;
        if (StatAt(fd, name, &st) != 0 || (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))) continue;
      }
      names.emplace_back(store.Add(name));
    }
  }
}

// The first eight and the next four bytes of a short name as numbers, most significant first,
// zero past its end: no byte of a short name is 0, so the pairs sort as the names do.
struct ShortNameKey {
  uint64_t first;
  uint32_t second;
};
inline ShortNameKey KeyOf(const ShortName& n) {
  uint64_t first;
  uint32_t second;
  std::memcpy(&first, n.text, sizeof first);
  std::memcpy(&second, n.text + sizeof first, sizeof second);
  first = __builtin_bswap64(first);
  second = __builtin_bswap32(second);
  const unsigned length = n.length, rest = length > 8 ? length - 8 : 0;
  if (length < 8) first &= length == 0 ? 0 : ~uint64_t{0} << (8 * (8 - length));
  if (rest < 4) second &= rest == 0 ? 0 : ~uint32_t{0} << (8 * (4 - rest));
  return {first, second};
}

// Puts the entries in order of their short names, in place.
void SortByShortName(std::vector<HostEntry>& entries) {
  std::sort(entries.begin(), entries.end(), [](const HostEntry& a, const HostEntry& b) {
    const ShortNameKey x = KeyOf(a.shortName), y = KeyOf(b.shortName);
    return x.first != y.first ? x.first < y.first : x.second < y.second;
  });
}

DirectoryStamp StampOf(const struct stat& st) {
  DirectoryStamp s;
  s.dev = st.st_dev;
  s.ino = st.st_ino;
  s.mtime = st.st_mtim;
  s.ctime = st.st_ctim;
  return s;
}

}  // namespace

const HostEntry* HostDirectory::Find(std::string_view shortName) const {
  auto it = std::lower_bound(entries.begin(), entries.end(), shortName,
                             [](const HostEntry& e, std::string_view n) { return e.shortName.View() < n; });
  return it != entries.end() && it->shortName == shortName ? &*it : nullptr;
}

uint64_t MonotonicMs() {
  timespec t;
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1000 + static_cast<uint64_t>(t.tv_nsec) / 1000000;
}

uint32_t PackedDosTime(time_t t) {
  struct tm tm;
  if (::localtime_r(&t, &tm) == nullptr || tm.tm_year < 80) return (1u << 21) | (1u << 16);  // 1980-01-01
  if (tm.tm_year > 207) return 0xFF9FBF7Du;  // 2107-12-31 23:59:58
  return static_cast<uint32_t>(tm.tm_year - 80) << 25 | static_cast<uint32_t>(tm.tm_mon + 1) << 21 |
         static_cast<uint32_t>(tm.tm_mday) << 16 | static_cast<uint32_t>(tm.tm_hour) << 11 |
         static_cast<uint32_t>(tm.tm_min) << 5 | static_cast<uint32_t>(tm.tm_sec / 2);
}

const char* NameStore::Add(std::string_view name) {
  const size_t need = name.size() + 1;
  if (need > kBlock - used_) {
    // A name longer than a block (never on the usual systems) gets a block of its own.
    blocks_.push_back(std::make_unique<char[]>(std::max(kBlock, need)));
    used_ = 0;
  }
  char* at = blocks_.back().get() + used_;
  std::memcpy(at, name.data(), name.size());
  at[name.size()] = '\0';
  used_ += need;
  return at;
}

void GiveBackFreeMemory() {
#if defined(__GLIBC__)
  ::malloc_trim(0);
#endif
}

bool DirectoryStampOf(const char* path, DirectoryStamp& stamp) {
  struct stat st;
  if (StatAt(AT_FDCWD, path, &st) != 0) return false;
  stamp = StampOf(st);
  return true;
}

std::shared_ptr<HostDirectory> ListCurrentDirectory() {
  auto dir = std::make_shared<HostDirectory>();
  int fd = OpenAt(AT_FDCWD, ".", O_RDONLY | O_DIRECTORY);
  struct stat dotSt, dotDotSt;
  bool haveDot = fd >= 0 ? Fstat(fd, &dotSt) == 0 : StatAt(AT_FDCWD, ".", &dotSt) == 0;
  bool haveDotDot = StatAt(AT_FDCWD, "..", &dotDotSt) == 0;
  dir->unreadable = fd < 0;
  if (haveDot) dir->stamp = StampOf(dotSt);
  dir->isRoot = haveDot && haveDotDot && dotSt.st_dev == dotDotSt.st_dev && dotSt.st_ino == dotDotSt.st_ino;
  bool readOnlyFs = false;
  struct statvfs vfs;
  if (fd >= 0 && Fstatvfs(fd, &vfs) == 0) readOnlyFs = (vfs.f_flag & ST_RDONLY) != 0;
  User user;
  if (haveDot) dir->dot = MakeEntry(".", dotSt, readOnlyFs, user);
  if (haveDotDot) dir->dotDot = MakeEntry("..", dotDotSt, readOnlyFs, user);
  if (fd >= 0) {
    // The names first, then one look at each (links followed): the entries are made once, at
    // their full number, and each name is kept once, in the store.
    std::vector<std::string_view> names = ReadNames(fd, false, *dir->names);
    dir->entries.reserve(names.size());
    size_t kept = 0;
    for (std::string_view name : names) {
      struct stat st;
      if (StatAt(fd, name.data(), &st) != 0 || (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))) continue;
      dir->entries.push_back(MakeEntry(name.data(), st, readOnlyFs, user));
      names[kept++] = name;
    }
    Close(fd);
    names.resize(kept);
    std::vector<ShortName> shortNames(kept);
    AssignShortNames(names, shortNames);
    for (size_t i = 0; i < kept; ++i) dir->entries[i].shortName = shortNames[i];
  }
  dir->dot.shortName = ShortName::Of(".");
  dir->dotDot.shortName = ShortName::Of("..");
  SortByShortName(dir->entries);
  if (dir->entries.size() >= kManyNames) GiveBackFreeMemory();
  return dir;
}

std::vector<std::string_view> ListableNames(const std::string& path, NameStore& store) {
  int fd = OpenAt(AT_FDCWD, path.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return {};
  std::vector<std::string_view> names = ReadNames(fd, true, store);
  Close(fd);
  return names;
}

}  // namespace orbis::host
