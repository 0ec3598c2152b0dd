// Inside the DOS services: the state behind Dos (the cached listing of the current directory, the
// running search, the temporary files being written) and the helpers its two halves share. Not
// for use outside src/dos.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dos/directory_title.h"
#include "dos/dos_files.h"
#include "dos/host_directory.h"
#include "dos/replacement_file.h"
#include "dos/short_names.h"

namespace orbis {

struct Dos::Impl {
  std::shared_ptr<host::HostDirectory> listing;  // of the current directory, or none
  bool listingStale = true;                      // the program changed the directory since
  // The running search works on the listing it started with.
  std::shared_ptr<host::HostDirectory> search;
  size_t searchNext = 0;  // 0 ".", 1 "..", then entries[searchNext - 2]
  std::string searchPattern;
  const host::HostEntry* found = nullptr;  // the entry the search returned last (in `search`'s listing)
  uint8_t searchMask = 0;
  // host::callCount and the clock when the last search ran to its end: a search that follows it
  // with no system call in between (the scan's file pass after its directory pass), within the
  // reuse window of that end, may share its listing, however long the listing itself took.
  uint64_t searchEndedAt = UINT64_MAX;
  uint64_t searchEndedAtMs = 0;
  std::function<uint64_t()> clockMs = host::MonotonicMs;  // Dos::SetClock
  // What CurrentDirectory found out about the parents on the way.
  host::DirectoryTitles titles;
  // The current directory's host path as last found: kept for the title and for ".." when the
  // directory is removed under the program's feet.
  std::string lastCwd;
  // A directory opened for writing in it, shared by the files written there; closed with the last.
  struct Directory {
    int fd = -1;
    bool swept = false;  // settled whether to remove leftovers here
    explicit Directory(int descriptor) : fd(descriptor) {}
    ~Directory();
    Directory(const Directory&) = delete;
    Directory& operator=(const Directory&) = delete;
  };
  // The current directory, opened at a create and kept while the listing's stamp names the same
  // directory (device and inode): the files written one after another there all use it.
  std::shared_ptr<Directory> current;
  dev_t currentDev = 0;
  ino_t currentIno = 0;
  // Files being written, not yet in place of their target, thrown away at every end of the program.
  struct Temporary {
    ReplacementFile file;
    std::shared_ptr<Directory> dir;  // the directory opened at the create: every later step works in it
    std::string target;              // the name in that directory that the file replaces
  };
  std::vector<Temporary> temporaries;
  // The directories (device, inode) where it was settled whether to remove leftovers of killed runs.
  std::vector<std::pair<dev_t, ino_t>> swept;
  // Entries of the current directory that a listing showed and the next one of it did not (the
  // latest few): a file gone since it was listed is named in messages as the disk spelled it.
  struct Vanished {
    ShortName shortName;
    std::string hostName;
  };
  std::vector<Vanished> vanished;
};

// Lists the current directory again, noting the entries that have left it since the last listing.
void ListCurrentDirectoryAgain(Dos::Impl& impl);

struct DosAccess {
  static Dos::Impl& ImplOf(Dos& dos) { return *dos.impl_; }
  static bool Pending(const Dos& dos) { return dos.pending_ != 0; }
  // Stores the code (the first one wins); the host file and the system's text go with it.
  static void Fail(Dos& dos, int code, const std::string& hostFile, int err);
  // The listing of the current directory, listed again when the directory changed.
  static const host::HostDirectory& Listing(Dos& dos);
  // After the program's own change to the current directory: the file `hostName` (short name
  // `shortName`) was written complete, or nothing visible changed (a temporary file came or
  // went). The cached listing is brought up to date in place, so that writing many files into a
  // large directory does not list it again after each one.
  enum class Change { kWritten, kNothingVisible };
  static void NoteOwnChange(Dos& dos, Change change, const std::string& hostName = {},
                            const std::string& shortName = {});
  // Starts writing `f` through a new replacement file in the directory `dir` that replaces
  // `target`, a name in that directory (no slash), when `f` is closed complete; `shown` names the
  // file in messages. `replaced` is the file at the target now, whose owner and mode the new one
  // takes over as far as it may (replacement_file.h).
  static void StartTemporary(Dos& dos, DiskFile& f, int recordSize, const std::shared_ptr<Dos::Impl::Directory>& dir,
                             const std::string& target, const std::string& shown, const ReplacedFile& replaced);
  // FileCreate of a file bound by FileAssignHostPath (dos_host_paths.cpp).
  static void CreateAtHostPath(Dos& dos, DiskFile& f, int recordSize);
};


}  // namespace orbis
