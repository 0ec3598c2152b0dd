// Directories that whole files are written into by their names, for the command-line tool's
// extraction: each directory opened once and then used by its descriptor alone (the *at calls),
// never by a path looked up again, so that nothing lands outside it whatever is renamed meanwhile.
//
// A file is written as every file of the program is (replacement_file.h): what stands at the name
// is looked at first (Look), then the bytes go to a replacement file of mode 0600 that takes over
// the owner and mode of the file it replaces and takes its name only when complete. Leftovers of
// killed runs go at the first write in each directory (stale_temporaries.h), and the mode of new
// files (0666 less the umask) is asked once, at the first write.
//
// A sub-directory is made inside its parent, or taken where a directory already stands at that
// name; a file or a symbolic link in the way stays, and is said to be in the way.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "dos/replacement_file.h"

namespace orbis {

class OutputDirectories {
 public:
  OutputDirectories();
  ~OutputDirectories();
  OutputDirectories(const OutputDirectories&) = delete;
  OutputDirectories& operator=(const OutputDirectories&) = delete;

  // Opens the directory `path` (as a user names it: links followed); its handle, or -1 with the
  // errno in `err`.
  int Open(const std::string& path, int& err);

  enum class Made { kMade, kThere, kFileInTheWay, kLinkInTheWay, kFailed };
  // The sub-directory `name` of the directory `parent`: made, or the directory that stands there
  // already; its handle, or -1 with what is in the way (or the errno, for kFailed).
  int Subdirectory(int parent, const std::string& name, Made& how, int& err);

  // What stands at `name` in the directory `dir` (replacement_file.h).
  TargetLook Look(int dir, const std::string& name) const;

  struct Written {
    int err = 0;          // 0, or the errno of the failure (what stood at the name is as it was)
    bool opened = false;  // a failure came after the file to write was had: of the device, not of the name
    dev_t dev = 0;        // the file written, where that was learnt on the way (it replaced a
    ino_t ino = 0;        // file); 0 otherwise
  };
  // Writes the `n` bytes of `data` as the file `name` of `dir`, in place of what `look` found there.
  Written Write(int dir, const std::string& name, const TargetLook& look, const void* data, size_t n);

 private:
  struct Directory {
    int fd = -1;
    bool swept = false;  // settled whether to remove leftovers here
  };
  std::vector<Directory> directories_;
  std::vector<std::pair<dev_t, ino_t>> swept_;
  mode_t newFileMode_ = 0;
};

}  // namespace orbis
