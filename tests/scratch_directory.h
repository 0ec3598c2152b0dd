// A fresh temporary directory that is the current directory for the life of the object, removed
// afterwards (write permission given back first, so that tests may take it away).
//
// Its name is a valid 8.3 name, so the program's short path of it does not depend on which
// other temporary directories exist beside it while tests run in parallel.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace orbis::testing {

class ScratchDirectory {
 public:
  ScratchDirectory() {
    previous_ = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "od").string() + "XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
    std::filesystem::current_path(path_);
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    for (auto& e : std::filesystem::recursive_directory_iterator(path_, ignored))
      std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path previous_, path_;
};

}  // namespace orbis::testing
