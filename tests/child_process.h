// Child processes for tests of how a process ends: a child that runs a body with the ending
// handlers of orbisdisk-image and reports how it ended, and the pid of a process that is gone.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include "dos/ending_signals.h"

namespace orbis::testing {

// How a child process ended.
struct Ending {
  bool exited = false;
  int status = 0;  // exit status, or the signal that ended it
};

// Runs `body` in a child that starts with every ending signal at its default (then `before`), no
// core files, and the handlers of orbisdisk-image; the child exits 0 when `body` returns.
inline Ending RunChild(const std::function<void()>& body, const std::function<void()>& before = [] {}) {
  pid_t pid = ::fork();
  if (pid == 0) {
    struct rlimit noCore {0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    for (int sig : EndingSignals()) std::signal(sig, SIG_DFL);
    before();
    EndOnSignals();
    body();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  Ending e;
  e.exited = WIFEXITED(status);
  e.status = e.exited ? WEXITSTATUS(status) : WIFSIGNALED(status) ? WTERMSIG(status) : -1;
  return e;
}

// The pid of a child that has ended and been waited for: a process that no longer exists.
inline pid_t EndedProcess() {
  pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

}  // namespace orbis::testing
