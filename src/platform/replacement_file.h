// The file a write goes to until it replaces its target in the same directory, and the steps that
// put it in place or throw it away. Every step works on the directory opened once (`dirFd`) and
// names in it, never on a path looked up again.
//
// Where the file system allows, the file has no name while it is written (O_TMPFILE): a process
// killed outright leaves nothing behind. Once complete it is linked straight to the target's name
// when that is free, else linked to a fresh temporary name that is at once renamed over the
// target; only between those two calls can a kill leave a file behind. Elsewhere the file is
// written under a fresh temporary name and renamed over the target at the end. Temporary names
// (temporary_files.h) are random, tried afresh while taken, and noted for the signal handlers
// before they exist.
#pragma once

#include <sys/types.h>

#include <string>

namespace orbis {

struct ReplacementFile {
  int fd = -1;             // open until put in place or thrown away
  std::string name;        // its temporary name in the directory; empty while it has none
  bool replacing = false;  // a file stood at the target at the create: no try at its name alone
};

// Opens a new file without a name in the directory `dirFd`. 0, or the errno of the failure
// (EOPNOTSUPP also where unnamed files are not to be used).
int OpenUnnamedReplacementFile(int dirFd, ReplacementFile& file);
// Opens a new file under a fresh temporary name there: where there are no unnamed files. 0, or
// the errno of the failure: EEXIST when every fresh name tried was taken.
int OpenNamedReplacementFile(int dirFd, ReplacementFile& file);
// The file is written: what the system reports when a descriptor of it closes (a delayed write
// error) is asked now, before the file can replace anything. 0, or the errno.
int FinishReplacementFile(ReplacementFile& file);
// Puts the finished file in place of `target` (a name in `dirFd`) and closes it. 0, or the errno
// of the failure (EEXIST: every fresh name tried was taken), after which nothing is left of it.
int PutReplacementFileInPlace(int dirFd, ReplacementFile& file, const std::string& target);
// Closes the file and removes its temporary name, if any. Nothing replaces anything.
void DiscardReplacementFile(int dirFd, ReplacementFile& file);

// For tests: false writes every file under a temporary name, as on a file system without
// unnamed files.
void AllowUnnamedReplacementFiles(bool allowed);

}  // namespace orbis
