// Finding one name of a host directory as a listing would show it, for the command-line tool,
// without a listing's cost where the name itself settles the question:
// - a host name that is already its own short name (an ASCII 8.3 name in capitals) keeps it, as
//   no other name can come before it in byte order: nothing is looked at;
// - an ASCII 8.3 name in other case keeps its capitals unless a case variant before it in byte
//   order exists: those variants are looked at one by one where they are fewer than a listing of
//   the directory would cost (at most 256, and few against the directory's size);
// - any other question is answered from one list of the directory's names (no attributes), kept
//   for the next question about the same directory.
// The answers are those of a listing of the directory (host_directory.h, short_names.h).
#pragma once

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

namespace orbis::host {

class NameLookup {
 public:
  NameLookup();
  ~NameLookup();
  NameLookup(const NameLookup&) = delete;
  NameLookup& operator=(const NameLookup&) = delete;

  // The short name (code page 437 capitals, 8.3 with the dot) that a listing of `directory` gives
  // its entry `hostName`; empty when no listing shows that name.
  std::string ShortNameOf(const std::string& directory, const std::string& hostName);
  // The host name in `directory` whose short name is `shortName` (code page 437 capitals, no fill
  // blanks), or empty.
  std::string HostNameOf(const std::string& directory, const std::string& shortName);
  // The directories listed so far.
  int Listings() const;

 private:
  struct Listed;
  const Listed* Known(const struct stat& directory) const;
  const Listed* ListingOf(const std::string& directory);
  std::vector<std::unique_ptr<Listed>> listed_;
};

}  // namespace orbis::host
