#include "console/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "dos/ending_signals.h"

namespace orbis {
namespace {

// --- State the signal handlers share; only async-signal-safe use inside them. ---
int signalPipe[2] = {-1, -1};
volatile sig_atomic_t endingSignal = 0;
volatile sig_atomic_t restoreArmed = 0;
char restoreBytes[512];
size_t restoreLength = 0;
struct termios restoreModes;

// Noted through the pipe and handled by the program's own thread.
constexpr int kNotedSignals[] = {SIGWINCH, SIGTSTP, SIGCONT};
struct sigaction previousNoted[3];
bool notedCaught[3] = {};

// Gives the terminal back from inside a signal handler; in the background too.
void EmergencyRestore() {
  if (!restoreArmed) return;
  restoreArmed = 0;
  const sigset_t before = HoldBackgroundOutputStops();
  WriteToTerminal(restoreBytes, restoreLength);
  tcsetattr(STDIN_FILENO, TCSANOW, &restoreModes);
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

void NotePipe(int sig) {
  int saved = errno;
  char byte = static_cast<char>(sig);
  if (signalPipe[1] >= 0) (void)!write(signalPipe[1], &byte, 1);
  errno = saved;
}

void OnEndingSignal(int sig) {
  if (endingSignal != 0) EndBySignal(sig);  // the program did not get round to ending: end now
  endingSignal = sig;
  NotePipe(sig);
}

// A write past the limit on the size of files (ulimit -f) raises SIGXFSZ in the writer itself:
// that one is left to the write, which fails with EFBIG and ends the program through the run-time
// error report, as a full disk does. SIGXFSZ sent by another process ends it like every other.
void OnFileSizeSignal(int sig, siginfo_t* info, void*) {
  if (info != nullptr && info->si_code == SI_USER && info->si_pid == getpid()) return;
  OnEndingSignal(sig);
}

void OpenSignalPipe() {
  if (signalPipe[0] >= 0) return;
  if (pipe(signalPipe) != 0) {
    signalPipe[0] = signalPipe[1] = -1;
    return;
  }
  for (int fd : signalPipe) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
}

}  // namespace

void InstallTerminalSignals() {
  OpenSignalPipe();
  endingSignal = 0;
  struct sigaction action {};
  action.sa_handler = NotePipe;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigset_t noted, before;
  sigemptyset(&noted);
  for (int sig : kNotedSignals) sigaddset(&noted, sig);
  sigprocmask(SIG_BLOCK, &noted, &before);
  for (int i = 0; i < 3; ++i) {
    sigaction(kNotedSignals[i], &action, &previousNoted[i]);
    // A stop that was ignored when the program started (no job control) stays ignored.
    notedCaught[i] = !(kNotedSignals[i] == SIGTSTP && previousNoted[i].sa_handler == SIG_IGN);
    if (!notedCaught[i]) sigaction(kNotedSignals[i], &previousNoted[i], nullptr);
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
  CatchEndingSignals(OnEndingSignal, SA_RESTART, OnFileSizeSignal);
  SetEmergencyStep(EmergencyRestore);
  CatchCrashSignals();
}

void RemoveTerminalSignals() {
  for (int i = 0; i < 3; ++i)
    if (notedCaught[i]) sigaction(kNotedSignals[i], &previousNoted[i], nullptr);
  RestoreEndingSignals();
  RestoreCrashSignals();
  SetEmergencyStep(nullptr);
}

int SignalPipe() { return signalPipe[0]; }

SignalNotes ReadSignalNotes() {
  SignalNotes notes;
  char bytes[64];
  ssize_t n;
  while (signalPipe[0] >= 0 && (n = read(signalPipe[0], bytes, sizeof bytes)) > 0) {
    for (ssize_t i = 0; i < n; ++i) {
      if (bytes[i] == SIGWINCH) notes.resized = true;
      if (bytes[i] == SIGTSTP) notes.stopped = true;
      if (bytes[i] == SIGCONT) notes.continued = true;
    }
  }
  return notes;
}

int EndingSignalNoted() { return endingSignal; }

bool StopsCaught() { return notedCaught[1]; }

void StopProcessGroup() {
  struct sigaction stopDefault {}, mine {};
  stopDefault.sa_handler = SIG_DFL;
  sigemptyset(&stopDefault.sa_mask);
  sigaction(SIGTSTP, &stopDefault, &mine);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  kill(0, SIGTSTP);  // the whole process group, as the terminal's own Ctrl+Z would; returns on SIGCONT
  sigaction(SIGTSTP, &mine, nullptr);
}

bool InForeground() {
  const pid_t owner = tcgetpgrp(STDIN_FILENO);
  return owner == -1 || owner == getpgrp();
}

void ArmEmergencyRestore(std::string_view bytes, const struct termios& modes) {
  restoreLength = bytes.size() < sizeof restoreBytes ? bytes.size() : sizeof restoreBytes;
  std::memcpy(restoreBytes, bytes.data(), restoreLength);
  restoreModes = modes;
  restoreArmed = 1;
}

void DisarmEmergencyRestore() { restoreArmed = 0; }

void WriteToTerminal(const char* data, size_t length) {
  while (length > 0) {
    ssize_t n = write(STDOUT_FILENO, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    length -= static_cast<size_t>(n);
  }
}

sigset_t HoldBackgroundOutputStops() {
  sigset_t ttou, before;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &before);
  return before;
}

}  // namespace orbis
