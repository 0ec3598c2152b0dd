// What create and add put into an image, in order: the host files named on the command line, each
// under the short name of its last component. create checks them against the limits of marking
// files by hand before anything is written.
#pragma once

#include <sys/stat.h>

#include <string>
#include <vector>

#include "image/image_writer.h"
#include "tool/tool_common.h"

namespace orbis::tool {

struct Selection {
  std::vector<ImageSource> sources;
  std::vector<std::string> labels;  // printable, one per source
};

// The image being written, for the refusal of a FILE that is that image (`exists` false: none).
struct ImageIdentity {
  bool exists = false;
  struct stat st {};
};

// Adds `fileArgs`, each by its host path, under the short name of its last component. `taken`:
// stored names already in the image. False (and a message) on a refusal.
bool AddFiles(Io& io, host::NameLookup& names, const std::vector<std::string>& fileArgs, const ImageIdentity& image,
              const std::vector<std::string>& taken, Selection& selection);
// The limits of marking files by hand, file by file in the order given, in `layout`; empty when
// they hold, else what is wrong ("X: too big: 184336 bytes take 1475 sectors; ...").
std::string LimitsRefusal(const DensityLayout& layout, const Selection& selection);

}  // namespace orbis::tool
