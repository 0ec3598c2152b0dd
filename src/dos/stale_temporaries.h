// Leftovers of runs killed outright (SIGKILL, which no handler sees): the user's own temporary
// files of this program's processes that no longer exist, removed when the program next writes in
// their directory. A file of a process that still exists, or of another machine or process-id
// namespace sharing the directory, always stays (temporary_files.h tells them apart).
//
// Reading a directory costs in proportion to its size (some 2.5 ms for 10,000 entries), so a
// large one is not read at every first write in it: where files are written under temporary
// names (which a kill leaves behind at any moment of a write) it always is; where they have no
// name until complete (a kill leaves one only in the moment between two calls) it is read with a
// chance that keeps the expected cost that of reading one block, so that leftovers there are
// removed too, only later.
#pragma once

#include <sys/types.h>

#include <utility>
#include <vector>

namespace orbis {

// A directory up to this size (its st_size: one block, about a hundred entries) is always read.
constexpr off_t kQuickDirectoryBytes = 4096;

// Whether to read a directory of `directoryBytes` for leftovers at the first write in it.
bool TimeToSweep(off_t directoryBytes, bool writtenUnderNames);
// Removes every file of `dirFd` whose name is a stale temporary name, where it is a regular file of
// the user's own with no other name (never a link, a directory, or a hard link to another file);
// how many went.
// Reads the directory through `dirFd` from where it stands: a descriptor just opened.
int RemoveStaleTemporaryFiles(int dirFd);
// At the first write in the directory `dirFd` (a descriptor just opened) of those a writer keeps
// in `swept` (device and inode): settles, once, whether to remove the leftovers there, and does.
void SweepOnce(std::vector<std::pair<dev_t, ino_t>>& swept, int dirFd, bool writtenUnderNames);

}  // namespace orbis
