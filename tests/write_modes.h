// The two ways the file services write a file before it replaces its target: a file without a
// name (where the file system has them) and a file under a temporary name (elsewhere, and always
// while a NamedTemporariesOnly lives). Tests of replacement run in both. Beside them a whole
// file written through the file services, and the temporary files a write left behind.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_files.h"
#include "dos/replacement_file.h"

namespace orbis::testing {

struct WriteMode {
  const char* what;
  bool named;  // forced to temporary names
};

inline constexpr WriteMode kWriteModes[] = {{"unnamed where possible", false}, {"temporary names", true}};

// Every write goes through a temporary name for the life of the object (or only with `named`).
class NamedTemporariesOnly {
 public:
  explicit NamedTemporariesOnly(bool named = true) { AllowUnnamedReplacementFiles(!named); }
  ~NamedTemporariesOnly() { AllowUnnamedReplacementFiles(true); }
  NamedTemporariesOnly(const NamedTemporariesOnly&) = delete;
  NamedTemporariesOnly& operator=(const NamedTemporariesOnly&) = delete;
};

// Whether the file system of the current directory gives files without a name.
inline bool UnnamedFilesWorkHere() {
  int fd = ::open(".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// Whether a write in `mode` shows a temporary file in the directory while it is being written.
inline bool ShowsATemporaryFile(const WriteMode& mode) { return mode.named || !UnnamedFilesWorkHere(); }

// Writes `data` over `name` of the current directory through the file services; the DOS code
// (0 when it went well).
inline int DosWrite(Dos& dos, std::string_view name, std::string_view data) {
  DiskFile f;
  dos.FileAssign(f, name);
  dos.FileCreate(f, 1);
  dos.FileWriteBlock(f, data.data(), static_cast<uint32_t>(data.size()));
  dos.FileClose(f);
  return dos.FileIoError();
}

// The names in `dir` that start with a dot, sorted: temporary files left behind.
inline std::vector<std::string> DotNames(const std::filesystem::path& dir = ".") {
  std::vector<std::string> dots;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (const std::string n = e.path().filename().string(); n[0] == '.') dots.push_back(n);
  std::sort(dots.begin(), dots.end());
  return dots;
}

}  // namespace orbis::testing
