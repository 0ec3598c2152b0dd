// Locking an image: open, flock, make sure the path still names the file, read it through the
// descriptor.
#include "tool/tool_image_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "tool/tool_common.h"

namespace orbis::tool {
namespace {

constexpr int kLockAttempts = 100;  // the image replaced this often while waiting: give up

}  // namespace

void ImageLock::Release() {
  if (fd_ >= 0) ::close(fd_);  // the lock goes with the last descriptor of the open file
  fd_ = -1;
}

std::string ImageLock::LockAndRead(const std::string& path, LoadedImage& image, int& openErr) {
  Release();
  openErr = 0;
  for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0) return openErr = errno, SystemErrorText(errno);
    if (::fstat(fd_, &st_) != 0) return SystemErrorText(errno);
    if (S_ISDIR(st_.st_mode)) return "is a directory";
    if (!S_ISREG(st_.st_mode)) return "not a regular file";
    int locked;
    while ((locked = ::flock(fd_, LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (locked != 0) return "cannot be locked: " + SystemErrorText(errno);
    // The path as it is now, the link itself where it is one: the file locked, or not any more.
    struct stat now;
    bool named = ::lstat(path.c_str(), &now) == 0;
    realPath_ = path;
    if (named && S_ISLNK(now.st_mode)) {
      char* real = ::realpath(path.c_str(), nullptr);
      named = real != nullptr;
      if (named) realPath_ = real;
      std::free(real);
      named = named && ::stat(realPath_.c_str(), &now) == 0;
    }
    if (named && SameFile(now, st_)) {
      st_ = now;  // its size as it is now
      if (GeometryOfSize(st_.st_size) == nullptr) return NotAnImageAt(fd_, st_.st_size);
      std::vector<uint8_t> bytes;
      if (int err = ReadWholeFile(fd_, bytes, static_cast<size_t>(st_.st_size))) return "cannot be read: " + SystemErrorText(err);
      return LoadedImageWords(std::move(bytes), image, true);
    }
    Release();  // replaced while waiting: the new file is the image now
  }
  return "was replaced again and again while waiting for it";
}

}  // namespace orbis::tool
