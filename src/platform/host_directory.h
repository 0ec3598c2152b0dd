// One listing of a host directory as the DOS services show it: the regular files and
// sub-directories (links followed; broken links, devices, pipes and sockets left out), each with
// its short name, attribute, packed time and size, in order of the short names. A listing carries
// the directory's stamp (identity and change times), by which a cached listing is checked.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orbis::host {

struct HostEntry {
  std::string hostName;   // the name in the host directory
  std::string shortName;  // code page 437, capitals, 8.3 with the dot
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
  uint64_t listedAtMs = 0;  // monotonic clock
  bool isRoot = false;
  HostEntry dot, dotDot;    // "." and ".." (meaningless at the root)
  std::vector<HostEntry> entries;

  // The entry whose short name is `shortName` (already in capitals), or nullptr.
  const HostEntry* Find(std::string_view shortName) const;
};

// The stamp of the current directory; false when it cannot be read.
bool CurrentDirectoryStamp(DirectoryStamp& stamp);
// Lists the current directory. A directory that cannot be read gives an empty list (with "."
// and ".." when they can be looked at).
std::shared_ptr<HostDirectory> ListCurrentDirectory();
// The host names of a directory that a listing would show, without their attributes.
std::vector<std::string> ListableNames(const std::string& path);

uint32_t PackedDosTime(time_t t);
uint64_t MonotonicMs();

}  // namespace orbis::host
