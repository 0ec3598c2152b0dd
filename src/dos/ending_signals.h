// The signals that end a process, and the one way both programs end on them without leaving a
// temporary file behind.
//
// The ending signals are the catchable ones whose default action ends the process: SIGHUP,
// SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGXCPU, SIGXFSZ, SIGVTALRM,
// SIGPROF, SIGIO, SIGPWR, SIGSTKFLT and the real-time signals. The crash signals (SIGSEGV, SIGBUS,
// SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP) end it with a core.
//
// EndOnSignals (orbisdisk-image, which has no terminal to give back): on any of them the handler
// removes the noted temporary files (temporary_files.h) and the process then ends by that same
// signal, so that whoever waits for it sees what it would have seen without the handler.
//
// The terminal back end puts its own handler on the ending signals (console/terminal_signals.h:
// the program ends through the exit chain at its next look at the input), and uses EndBySignal
// when it must end at once and CatchCrashSignals with its terminal restore as the emergency step.
#pragma once

#include <csignal>
#include <vector>

namespace orbis {

// Every ending signal (not the crash signals), in a fixed order.
std::vector<int> EndingSignals();
// The crash signals (a seam for tests, which send each of them).
std::vector<int> CrashSignals();

// Puts `handler` on every ending signal but those ignored when it is first called (nohup: a
// signal the caller of the program ignores stays ignored), in one pass of one call a signal (two
// for an ignored one); `fileSizeHandler`, when given, goes on SIGXFSZ instead (with SA_SIGINFO).
// RestoreEndingSignals gives back what it replaced.
void CatchEndingSignals(void (*handler)(int), int flags,
                        void (*fileSizeHandler)(int, siginfo_t*, void*) = nullptr);
void RestoreEndingSignals();

// The crash signals remove the noted temporary files, run the emergency step and then take their
// course: a fault is met again by the action that was there before (a sanitizer's report) or the
// default one (the core); a signal sent by kill is raised again under the default action.
void CatchCrashSignals();
void RestoreCrashSignals();

// Holds the ending signals off for its life (two calls: block, then the mask as it was): one sent
// meanwhile comes once it ends, by whatever handles it then. For the moment between two calls
// that must not be parted, never for a wait.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld();
  ~EndingSignalsHeld();
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t before_;
};

// An async-signal-safe step run once before the process ends on a signal (nullptr: none).
void SetEmergencyStep(void (*step)());

// Ends the process now by `sig`, as its default action would, after removing the noted temporary
// files and running the emergency step. Async-signal-safe; usable as a signal handler.
[[noreturn]] void EndBySignal(int sig);

// For a program without a terminal: every ending signal ends it through EndBySignal, and the
// crash signals are caught as above, from just before its first temporary file gets a name
// (temporary_files.h) on. Until then a signal's own default does all the handler would: a run
// that writes no file under a temporary name (no write, or only files without a name until they
// are complete) sets up no handler at all.
void EndOnSignals();

}  // namespace orbis
