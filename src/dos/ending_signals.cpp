#include "dos/ending_signals.h"

#include <unistd.h>

#include <csignal>

#include "dos/temporary_files.h"

namespace orbis {
namespace {

constexpr int kFixedEndingSignals[] = {
    SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF,
    SIGIO,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};

// The dispositions replaced, by signal number, to give back.
struct sigaction replaced[NSIG];
bool haveReplaced[NSIG] = {};

void (*volatile emergencyStep)() = nullptr;

void RunEmergencyStep() {
  void (*step)() = emergencyStep;
  emergencyStep = nullptr;
  if (step != nullptr) step();
}

void Put(int sig, const struct sigaction& action) {
  if (sig <= 0 || sig >= NSIG) return;
  struct sigaction previous {};
  if (sigaction(sig, &action, &previous) != 0) return;
  if (!haveReplaced[sig]) {  // caught again: what was there first is what goes back
    replaced[sig] = previous;
    haveReplaced[sig] = true;
  }
}

void GiveBack(int sig) {
  if (sig <= 0 || sig >= NSIG || !haveReplaced[sig]) return;
  sigaction(sig, &replaced[sig], nullptr);
  haveReplaced[sig] = false;
}

void Unblock(int sig) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

bool IsHandler(const struct sigaction& a) { return a.sa_handler != SIG_DFL && a.sa_handler != SIG_IGN; }

bool IsIgnored(const struct sigaction& a) { return !(a.sa_flags & SA_SIGINFO) && a.sa_handler == SIG_IGN; }

void OnCrash(int sig, siginfo_t* info, void*) {
  RemoveNotedTemporaryFiles();
  RunEmergencyStep();
  struct sigaction next {};
  next.sa_handler = SIG_DFL;
  sigemptyset(&next.sa_mask);
  if (info == nullptr || info->si_code <= 0) {  // sent (kill, raise, abort), not a fault: the default
    sigaction(sig, &next, nullptr);
    Unblock(sig);
    raise(sig);
    return;
  }
  // A fault: the instruction runs again and meets the action that was there before (a
  // sanitizer's report), or the default.
  if (sig > 0 && sig < NSIG && haveReplaced[sig] && IsHandler(replaced[sig])) next = replaced[sig];
  sigaction(sig, &next, nullptr);
}

}  // namespace

std::vector<int> EndingSignals() {
  std::vector<int> all(std::begin(kFixedEndingSignals), std::end(kFixedEndingSignals));
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) all.push_back(sig);
  return all;
}

std::vector<int> CrashSignals() { return {std::begin(kCrashSignals), std::end(kCrashSignals)}; }

EndingSignalsHeld::EndingSignalsHeld() {
  static const sigset_t ending = [] {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : EndingSignals()) sigaddset(&set, sig);
    return set;
  }();
  sigprocmask(SIG_BLOCK, &ending, &before_);
}

EndingSignalsHeld::~EndingSignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }

void CatchEndingSignals(void (*handler)(int), int flags, void (*fileSizeHandler)(int, siginfo_t*, void*)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  struct sigaction fileSize = action;
  if (fileSizeHandler != nullptr) {
    fileSize.sa_sigaction = fileSizeHandler;
    fileSize.sa_flags = flags | SA_SIGINFO;
  }
  // One call a signal, the disposition it replaces read by that same call; a signal found ignored
  // gets its SIG_IGN back at once. They are held off meanwhile: one that comes in between is
  // handled, once the pass is done, by what the pass left (and an ignored one is discarded).
  const std::vector<int> signals = EndingSignals();
  sigset_t all, before;
  sigemptyset(&all);
  for (int sig : signals) sigaddset(&all, sig);
  sigprocmask(SIG_BLOCK, &all, &before);
  for (int sig : signals) {
    const bool caughtAgain = haveReplaced[sig];
    Put(sig, sig == SIGXFSZ ? fileSize : action);
    // Ignored by whoever started the program (nohup): it stays so.
    if (!caughtAgain && haveReplaced[sig] && IsIgnored(replaced[sig])) GiveBack(sig);
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

void RestoreEndingSignals() {
  for (int sig : EndingSignals()) GiveBack(sig);
}

void CatchCrashSignals() {
  struct sigaction action {};
  action.sa_sigaction = OnCrash;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_SIGINFO | SA_RESETHAND | SA_NODEFER;
  for (int sig : kCrashSignals) Put(sig, action);
}

void RestoreCrashSignals() {
  for (int sig : kCrashSignals) GiveBack(sig);
}

void SetEmergencyStep(void (*step)()) { emergencyStep = step; }

void EndBySignal(int sig) {
  RemoveNotedTemporaryFiles();
  RunEmergencyStep();
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, nullptr);
  Unblock(sig);
  raise(sig);
  _exit(128 + sig);  // only when the signal could not end the process
}

void EndOnSignals() {
  BeforeFirstNote([] {
    CatchEndingSignals(EndBySignal, 0);
    CatchCrashSignals();
  });
}

}  // namespace orbis
