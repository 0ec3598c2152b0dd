// The terminal back end's own signals: the resize, the stop and the continue that it answers in
// the program's own thread, and its handlers of the ending and crash signals (ending_signals.h).
//
// SIGWINCH, SIGTSTP and SIGCONT are noted through a pipe that the back end polls beside the
// terminal and reads with ReadSignalNotes; a SIGTSTP ignored when the program started stays
// ignored (StopsCaught is then false). An ending signal is noted (EndingSignalNoted) for the
// program to end through the exit chain at its next look at the input; a second one ends it at
// once (EndBySignal). A SIGXFSZ the program raised in itself by a write past the limit on the
// size of files is left to the write, which fails. Whenever the program ends on a signal, the
// emergency restore armed last gives the terminal back from the handler.
#pragma once

#include <termios.h>

#include <csignal>
#include <cstddef>
#include <string_view>

namespace orbis {

// Puts the handlers on; RemoveTerminalSignals gives back what they replaced.
void InstallTerminalSignals();
void RemoveTerminalSignals();

// The read end of the signal pipe, for poll; -1 when it could not be made.
int SignalPipe();

// What the signal pipe held since the last look.
struct SignalNotes {
  bool resized = false, stopped = false, continued = false;
};
SignalNotes ReadSignalNotes();

// The ending signal noted since InstallTerminalSignals, or 0.
int EndingSignalNoted();
// Whether stops are the program's to make (SIGTSTP was not ignored at the start).
bool StopsCaught();
// Stops the whole process group as the terminal's own Ctrl+Z would (SIGTSTP under its default
// action for the moment); returns when the program is continued, the handler back in place.
void StopProcessGroup();
// Whether the program's process group owns the terminal (or it cannot be told: as if it did).
bool InForeground();

// The terminal given back from a signal handler before the program ends on a signal: `bytes`
// written to standard output and the input modes `modes` put back, in the background too.
// ArmEmergencyRestore keeps what it is given (the bytes up to 512); the restore runs once.
void ArmEmergencyRestore(std::string_view bytes, const struct termios& modes);
void DisarmEmergencyRestore();

// Writes `length` bytes to standard output whole, again after a signal; async-signal-safe.
void WriteToTerminal(const char* data, size_t length);
// Holds SIGTTOU off, so that what goes to the terminal (bytes and modes) goes whole from the
// background too instead of stopping the program half way; returns the signal mask as it was,
// for sigprocmask(SIG_SETMASK) to put back. Async-signal-safe.
sigset_t HoldBackgroundOutputStops();

}  // namespace orbis
