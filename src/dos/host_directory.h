// One listing of a host directory as the DOS services show it: the regular files and
// sub-directories (links followed; broken links, devices, pipes, sockets and the program's own
// temporary files left out), each with its short name, attribute, packed time and size, in order
// of the short names. A listing carries the directory's stamp (identity and change times), by
// which a cached listing is checked.
//
// Memory: an entry is 32 bytes; the host names sit in the listing's name store, which copies of
// the listing share and which only grows, so that a name stays where it is while any copy lives.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dos/short_names.h"

namespace orbis::host {

// The bytes of host names, NUL-terminated, in blocks that never move.
class NameStore {
 public:
  const char* Add(std::string_view name);

 private:
  static constexpr size_t kBlock = 64 * 1024;
  std::vector<std::unique_ptr<char[]>> blocks_;
  size_t used_ = kBlock;  // in the last block
};

// A host name in a name store (or a literal): valid while the store lives.
struct HostName {
  const char* text = "";

  std::string_view View() const { return text; }
  operator std::string_view() const { return text; }
  const char* c_str() const { return text; }
  friend bool operator==(const HostName& a, std::string_view b) { return a.View() == b; }
};

struct HostEntry {
  HostName hostName;      // the name in the host directory
  ShortName shortName;    // code page 437, capitals, 8.3 with the dot
  uint8_t attr = 0;       // 0x10 directory, 0x01 read-only, 0x02 hidden, 0x20 archive
  uint32_t time = 0;      // packed DOS date and time
  int32_t size = 0;       // bytes, at most INT32_MAX
};

struct DirectoryStamp {
  dev_t dev = 0;
  ino_t ino = 0;
  timespec mtime{}, ctime{};
  bool operator==(const DirectoryStamp& o) const {
    return dev == o.dev && ino == o.ino && mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec &&
           ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
  }
};

struct HostDirectory {
  DirectoryStamp stamp;
  bool isRoot = false;
  bool unreadable = false;  // it could not be opened for reading: no entries but "." and ".."
  HostEntry dot, dotDot;    // "." and ".." (meaningless at the root)
  std::vector<HostEntry> entries;
  std::shared_ptr<NameStore> names = std::make_shared<NameStore>();  // of the entries' host names

  // The entry whose short name is `shortName` (already in capitals), or nullptr.
  const HostEntry* Find(std::string_view shortName) const;
};

// The stamp of a directory (the current one by default); false when it cannot be read.
bool DirectoryStampOf(const char* path, DirectoryStamp& stamp);
inline bool CurrentDirectoryStamp(DirectoryStamp& stamp) { return DirectoryStampOf(".", stamp); }
// Lists the current directory. A directory that cannot be read gives an empty list (with "."
// and ".." when they can be looked at).
std::shared_ptr<HostDirectory> ListCurrentDirectory();
// The host names of a directory that a listing would show, without their attributes; the names
// go to `store`.
std::vector<std::string_view> ListableNames(const std::string& path, NameStore& store);

// Gives the memory the allocator holds free back to the system. A listing of many names does so
// once its scratch arrays are gone, so that a large directory leaves no more resident than the
// listing itself (the allocator keeps freed arrays of a few hundred kilobytes otherwise).
void GiveBackFreeMemory();

uint32_t PackedDosTime(time_t t);
uint64_t MonotonicMs();

}  // namespace orbis::host
