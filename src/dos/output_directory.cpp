// The directories of an extraction: descriptors opened once, a replacement file for each file.
#include "dos/output_directory.h"

#include <cerrno>

#include "dos/host_calls.h"

namespace orbis {

// Hands out directories as indices into a list that only grows, so a handle from Open or
// Subdirectory stays valid until the object is destroyed, even when the list reallocates. Look and
// Write reach the directory through its descriptor, and the caller passes Look's result on to
// Write, which takes one file from creation to its final name.
OutputDirectories::OutputDirectories() = default;

OutputDirectories::~OutputDirectories() {
  for (const Directory& d : directories_) host::Close(d.fd);
}

int OutputDirectories::Open(const std::string& path, int& err) {
  int fd = host::OpenAt(AT_FDCWD, path.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return err = errno, -1;
  directories_.push_back({fd, false});
  return static_cast<int>(directories_.size()) - 1;
}

int OutputDirectories::Subdirectory(int parent, const std::string& name, Made& how, int& err) {
  const int at = directories_[static_cast<size_t>(parent)].fd;
  how = host::MkdirAt(at, name.c_str(), 0777) == 0 ? Made::kMade : Made::kThere;
  // EEXIST says only that something has the name; the open below settles whether it is a
  // directory.
  if (how == Made::kThere && errno != EEXIST) return how = Made::kFailed, err = errno, -1;
  // Taken only as a directory itself: a link is never followed out of the target.
  int fd = host::OpenAt(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
  if (fd < 0) {
    // Saved before the stat, which may overwrite errno.
    err = errno;
    struct stat st;
    if (host::StatAt(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return how = Made::kFailed, -1;
    // A real directory that would not open, say for lack of read permission (EACCES), is kFailed,
    // not in the way.
    how = S_ISLNK(st.st_mode) ? Made::kLinkInTheWay : S_ISDIR(st.st_mode) ? Made::kFailed : Made::kFileInTheWay;
    return -1;
  }
  directories_.push_back({fd, false});
  return static_cast<int>(directories_.size()) - 1;
}

TargetLook OutputDirectories::Look(int dir, const std::string& name) const {
  return LookAtTarget(directories_[static_cast<size_t>(dir)].fd, name.c_str());
}

OutputDirectories::Written OutputDirectories::Write(int dir, const std::string& name, const TargetLook& look,
                                                    const void* data, size_t n) {
  Directory& d = directories_[static_cast<size_t>(dir)];
  Written w;
  ReplacementFile file;
  if ((w.err = OpenReplacementFile(d.fd, look.replaced, file, d.swept, swept_)) != 0) return w;
  w.opened = true;
  if (newFileMode_ == 0) newFileMode_ = NewFileMode();  // asked once, at the first file
  file.newFileMode = newFileMode_;
  w.err = WriteReplacementFile(file, data, n);
  if (w.err == 0) w.err = FinishReplacementFile(file);
  if (w.err != 0) {
    DiscardReplacementFile(d.fd, file);
    return w;
  }
  w.dev = file.dev;
  w.ino = file.ino;
  // Needs no discard here: on failure the call discards the file itself.
  w.err = PutReplacementFileInPlace(d.fd, file, name);
  return w;
}

}  // namespace orbis
