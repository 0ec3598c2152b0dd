// The program's own temporary files: the name each gets, the test by which no listing shows one,
// whether one was left by a process that no longer exists, and a table of those not yet renamed
// over their target that a signal handler may read.
//
// A temporary file is named ".orbisdisk-PID-TAG-RANDOM.tmp": PID the process, TAG eight hex digits
// that stand for this machine's boot and process-id namespace (the places where PID means that
// process), RANDOM sixteen hex digits from the system's random source, so that nobody can make a
// name before the program does. Listings hide every name of that form and of the older
// ".orbisdisk-PID-N.tmp", also one left by another run that was killed outright.
//
// The table is fixed in size and written only by the program's own thread; a signal handler reads
// it and removes what it names (RemoveNotedTemporaryFiles is async-signal-safe). A name is noted
// before the file is created and forgotten after it was renamed or removed, while its directory
// descriptor is still open, so that no signal can fall between the two and leave a file behind.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orbis {

// A fresh temporary name of this process (a new random part at every call).
std::string TemporaryFileName();
// The same for the process `pid` of this machine (tests make leftovers of other processes so).
std::string TemporaryFileNameOf(long pid);
// Whether `name` has the form of a temporary file of this program (any process's, any version's).
bool IsTemporaryFileName(std::string_view name);
// Whether `name` is a temporary name made on this machine since it started, in this process-id
// namespace, by another process that no longer exists: a leftover that may be removed. Never true
// for a process that still exists (a zombie included), nor when the machine's tag is unknown.
bool IsStaleTemporaryFileName(std::string_view name);

// 64 bits from the system's random source (where it has none, the clock and a counter, which keep
// names apart though not secret).
uint64_t RandomBits();

// Notes the temporary file `name` in the directory `dirFd`; false when the table is full or the
// name too long (the file is then removed by the exit chain alone, not on a signal).
bool NoteTemporaryFile(int dirFd, std::string_view name);
// Takes that file out of the table (nothing when it is not in it).
void ForgetTemporaryFile(int dirFd, std::string_view name);
// Runs `step` once, just before the next file is noted (nullptr: nothing): what must be in place
// before a temporary file has a name, and not sooner (the signal handlers of ending_signals.h).
void BeforeFirstNote(void (*step)());
// Removes every noted file and empties the table. Async-signal-safe.
void RemoveNotedTemporaryFiles();
// The files noted now (for tests).
int NotedTemporaryFileCount();

}  // namespace orbis
