// The file a write goes to until it replaces its target in the same directory, and the steps that
// put it in place or throw it away. Every step works on the directory opened once (`dirFd`) and
// names in it, never on a path looked up again.
//
// Where the file system allows, the file has no name while it is written (O_TMPFILE): a process
// killed outright leaves nothing behind. Once complete it is linked straight to the target's name
// when that is free, else linked to a fresh temporary name that is at once renamed over the
// target; only between those two calls can a kill leave a file behind. It is linked by its
// descriptor where the system lets the writer (AT_EMPTY_PATH), else through /proc/self/fd. Elsewhere the file is
// written under a fresh temporary name and renamed over the target at the end. Temporary names
// (temporary_files.h) are random, tried afresh while taken, and noted for the signal handlers
// before they exist.
//
// Owner and mode, so that a replacement never gives anyone more than the file it replaces did:
// - on both ways the file is created readable and writable by its writer alone (0600), and keeps
//   that, and the writer as its owner, until FinishReplacementFile, when all its data is written;
// - then a replaced regular file passes on its owner and group where the writer may give them
//   (root may: fchown, before the mode, as a change of owner clears the set-id bits) and its
//   mode; where the owner or the group cannot be kept, the mode without its set-user-ID,
//   set-group-ID and sticky bits, and nothing is said;
// - a new file, or one in place of anything but a regular file, gets 0666 less the umask, as a
//   plain create gives.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace orbis {

// The regular file at the target when the write began: what the replacement takes over from it.
struct ReplacedFile {
  bool exists = false;  // false: nothing to take over (no file, or a link in the way)
  uid_t owner = 0;
  gid_t group = 0;
  mode_t mode = 0;  // permission bits with the set-user-ID, set-group-ID and sticky bits
};
// What a file of that status passes on (nothing unless it is a regular file).
ReplacedFile ReplacedFileOf(const struct stat& st);

struct ReplacementFile {
  int fd = -1;            // open until put in place or thrown away
  std::string name;       // its temporary name in the directory; empty while it has none
  ReplacedFile replaced;  // what stood at the target at the create; a file: no try at its name alone
  mode_t newFileMode = 0; // the mode a new file gets, where the writer knows it; 0: the umask is asked
  dev_t dev = 0;          // the file itself, once FinishReplacementFile has read its status (to
  ino_t ino = 0;          // pass on an owner); 0 otherwise
};

// What stands at a name that a new file is to replace, looked at in the directory by the name
// alone: nothing; a regular file the user may write (it passes on its owner and mode); a symbolic
// link to nothing or to such a file (the link is replaced, never written through). Anything else
// stays: a directory or a link to one (EISDIR), a file the user may not write or a link to one
// (EACCES, or the system's own reason), a device, a pipe or a socket (EACCES).
struct TargetLook {
  int err = 0;          // 0: the name may be replaced
  bool exists = false;  // something stands at the name
  dev_t dev = 0;        // the file there, links followed (0 when none)
  ino_t ino = 0;
  ReplacedFile replaced;
};
TargetLook LookAtTarget(int dirFd, const char* name);
// The mode of a plain create now: 0666 less the umask.
mode_t NewFileMode();

// Opens a new file in the directory `dirFd`, to replace `replaced`: without a name where the file
// system has unnamed files, else under a fresh temporary name. At the first write in the
// directory (`dirSwept` false) the leftovers of killed runs there go first (SweepOnce of
// stale_temporaries.h, with the writer's `swept`), before a file of this run has a name in it, so
// that a kill in between leaves at most that one; not where the first failure says no file can be
// made there at all. 0, or the errno of the failure: EEXIST when every fresh name tried was taken.
int OpenReplacementFile(int dirFd, const ReplacedFile& replaced, ReplacementFile& file, bool& dirSwept,
                        std::vector<std::pair<dev_t, ino_t>>& swept);
// The file is written: it gets its owner and mode (above), and what the system reports when a
// descriptor of it closes (a delayed write error) is asked now, before the file can replace
// anything. 0, or the errno. An owner or mode the file system refuses is no failure: the file
// then stays its writer's, or 0600.
int FinishReplacementFile(ReplacementFile& file);
// Puts the finished file in place of `target` (a name in `dirFd`) and closes it. 0, or the errno
// of the failure (EEXIST: every fresh name tried was taken), after which nothing is left of it.
int PutReplacementFileInPlace(int dirFd, ReplacementFile& file, const std::string& target);
// Closes the file and removes its temporary name, if any. Nothing replaces anything.
void DiscardReplacementFile(int dirFd, ReplacementFile& file);
// Writes all `n` bytes of `data` into the open file from its start; 0, or the errno (ENOSPC when
// the file system takes no more).
int WriteReplacementFile(ReplacementFile& file, const void* data, size_t n);

// For tests: false writes every file under a temporary name, as on a file system without
// unnamed files.
void AllowUnnamedReplacementFiles(bool allowed);

}  // namespace orbis
