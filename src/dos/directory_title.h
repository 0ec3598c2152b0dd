// The DOS path of a host directory, C:\ then the short name of each directory on the way
// (C:\HOME\USER\ATARI), as a listing of each parent would name it, without listing every parent
// each time:
// - a component that is a valid 8.3 name in capitals keeps it at once (no spelling of it can
//   come before it in byte order, so no case twin can take its name);
// - another valid 8.3 name keeps it unless a case twin before it is listed: the few spellings
//   that could be one are looked up by name, and the parent is read only when they are many
//   (case_twins.h);
// - any other name needs the parent's names and their aliases.
// What was found by looking at a parent is kept by the parent's stamp, and used again while the
// parent's identity and change times stay the same.
#pragma once

#include <string>
#include <vector>

#include "dos/host_directory.h"
#include "dos/short_names.h"

namespace orbis::host {

class DirectoryTitles {
 public:
  // `hostPath` is absolute ("/" for the root, C:\).
  std::string TitleOf(const std::string& hostPath);

 private:
  struct Known {
    std::string parent, component;
    DirectoryStamp stamp;
    ShortName shortName;
  };
  ShortName ShortNameIn(const std::string& parent, const std::string& component);

  static constexpr size_t kMostKnown = 64;
  std::vector<Known> known_;  // the latest last
};

}  // namespace orbis::host
