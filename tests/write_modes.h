// The two ways the file services write a file before it replaces its target: a file without a
// name (where the file system has them) and a file under a temporary name (elsewhere, and always
// while a NamedTemporariesOnly lives). Tests of replacement run in both.
#pragma once

#include <fcntl.h>
#include <unistd.h>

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

}  // namespace orbis::testing
