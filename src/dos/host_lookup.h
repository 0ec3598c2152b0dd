// Finding names of a host directory as a listing of it would show them, for the command-line
// tool, with the least looking at the directory:
// - a host name that is already its own short name (an 8.3 name in capitals) keeps it, as no
//   twin can come before it: nothing is looked at;
// - other valid 8.3 names keep their capitals unless a case twin before them is listed: where the
//   spellings that could be one are few against the directory's size, they are looked up one by
//   one (case_twins.h), all the names asked about at once weighed together;
// - any other question is answered from the directory's names, read once (without looking at
//   each entry but links) and kept for the next question about the same directory.
// The answers are those of a listing (host_directory.h, short_names.h). A name the directory does
// not show (one that cannot be read lists nothing) gets the short name it would have were it among
// the names there, as the directory title names it.
#pragma once

#include <sys/stat.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace orbis::host {

class NameLookup {
 public:
  // How many spellings may be looked up one by one per byte of a directory's size, before its
  // names are read instead. The default weighs a look-up of a missing name (some 0.4
  // microseconds) against reading an entry (some 0.28, an entry taking some 36 bytes of the
  // directory on ext4, 20 on tmpfs); 0 reads the names for every question a name cannot settle
  // alone.
  static constexpr double kLookUpsPerByte = 1.0 / 64;
  explicit NameLookup(double lookUpsPerByte = kLookUpsPerByte);
  ~NameLookup();
  NameLookup(const NameLookup&) = delete;
  NameLookup& operator=(const NameLookup&) = delete;

  // The short name (code page 437 capitals, 8.3 with the dot) that a listing of `directory` gives
  // its entry `hostName`.
  std::string ShortNameOf(const std::string& directory, const std::string& hostName);
  // The same for several names of one directory: result[i] for hostNames[i].
  std::vector<std::string> ShortNamesOf(const std::string& directory, std::span<const std::string> hostNames);
  // The host name in `directory` whose short name is `shortName` (code page 437 capitals, no fill
  // blanks), or empty.
  std::string HostNameOf(const std::string& directory, const std::string& shortName);
  // The directories whose names have been read so far.
  int Listings() const;

 private:
  struct Listed;
  Listed* Known(const struct stat& directory) const;
  Listed& ListingOf(const std::string& directory);
  double lookUpsPerByte_;
  std::vector<std::unique_ptr<Listed>> listed_;
  std::unique_ptr<Listed> unreadable_;  // for a directory that cannot be looked at
};

}  // namespace orbis::host
