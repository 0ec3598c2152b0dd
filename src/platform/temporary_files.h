// The program's own temporary files: the name each gets, the test by which no listing shows one,
// and a table of those not yet renamed over their target that a signal handler may read.
//
// A temporary file is named ".orbisdisk-PID-N.tmp" (PID the process, N a counter). Listings hide
// every name of that form, also one left by another run that was killed outright.
//
// The table is fixed in size and written only by the program's own thread; a signal handler reads
// it and removes what it names (RemoveNotedTemporaryFiles is async-signal-safe). A name is noted
// before the file is created and forgotten after it was renamed or removed, while its directory
// descriptor is still open, so that no signal can fall between the two and leave a file behind.
#pragma once

#include <string>
#include <string_view>

namespace orbis {

// The name of this process's temporary file number `counter`.
std::string TemporaryFileName(unsigned counter);
// Whether `name` has the form of a temporary file of this program (any process's).
bool IsTemporaryFileName(std::string_view name);

// Notes the temporary file `name` in the directory `dirFd`; false when the table is full or the
// name too long (the file is then removed by the exit chain alone, not on a signal).
bool NoteTemporaryFile(int dirFd, std::string_view name);
// Takes that file out of the table (nothing when it is not in it).
void ForgetTemporaryFile(int dirFd, std::string_view name);
// Removes every noted file and empties the table. Async-signal-safe.
void RemoveNotedTemporaryFiles();
// The files noted now (for tests).
int NotedTemporaryFileCount();

}  // namespace orbis
