// The image of add and delete, held from its reading until its new version has replaced it.
//
// The image is opened by the path given and locked (flock, exclusive): a second add or delete of
// the same image waits there until the first has put its new image in place and let go. Once the
// lock is had, the path must still name the file locked; if it names another (the image was
// replaced while this one waited), that one is opened and locked instead. Where the path is a
// symbolic link, the new image is to replace the file it leads to, beside it, not the link: the
// link is followed to that file's own path. The image is then read whole through the locked
// descriptor, with one read. The lock is advisory: it keeps orbisdisk-image's own add and delete
// in turn, not other programs.
#pragma once

#include <sys/stat.h>

#include <string>

#include "image/loaded_image.h"

namespace orbis::tool {

class ImageLock {
 public:
  ImageLock() = default;
  ImageLock(const ImageLock&) = delete;
  ImageLock& operator=(const ImageLock&) = delete;
  ~ImageLock() { Release(); }

  // Locks and reads the image `path` names; "" when done, else why not (without the name), with
  // the errno in `openErr` when the path names no file that can be opened (0 otherwise).
  std::string LockAndRead(const std::string& path, LoadedImage& image, int& openErr);
  // Lets go of the image (also done at destruction).
  void Release();

  const std::string& RealPath() const { return realPath_; }  // of the file itself: as given, or where its link leads
  const struct stat& Status() const { return st_; }          // of the file locked

 private:
  int fd_ = -1;
  std::string realPath_;
  struct stat st_ {};
};

}  // namespace orbis::tool
