// Idle cost of the real program: orbisdisk runs in a pseudo-terminal of 80 x 50 (TERM
// xterm-256color) in an empty directory and waits for a key. The CPU time it uses (user + system,
// from /proc/<pid>/stat) is measured over the start-up with its first message and then over ten
// seconds of waiting; the target is under 1 % of one core while waiting. Q ends the program.
// Usage: idle_cpu_bench [path/to/orbisdisk]   (default: orbisdisk next to this program)
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr double kStartupSeconds = 4.0;  // the first message waits about 3 s
constexpr double kIdleSeconds = 10.0;
constexpr double kTargetPercent = 1.0;
size_t outputBytes = 0;  // what the program wrote to its terminal

double Now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// User + system CPU seconds of a process, or -1.
double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return -1;
  size_t close = line.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(line.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::strtoull(field.c_str(), nullptr, 10);
    if (i == 15) stime = std::strtoull(field.c_str(), nullptr, 10);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Reads and throws away the program's output for `seconds`, so that it never blocks on a full
// terminal. Returns false when the terminal closed (the program ended).
bool Drain(int master, double seconds) {
  double end = Now() + seconds;
  char buffer[4096];
  for (double now = Now(); now < end; now = Now()) {
    struct pollfd p = {master, POLLIN, 0};
    int wait = static_cast<int>((end - now) * 1000) + 1;
    if (poll(&p, 1, wait) > 0) {
      ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) return false;
      outputBytes += static_cast<size_t>(n);
    }
  }
  return true;
}

std::string DefaultBinary() {
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "orbisdisk";
  self[n] = 0;
  std::string path(self);
  return path.substr(0, path.rfind('/') + 1) + "orbisdisk";
}

void Report(const char* phase, double cpu, double seconds, bool target) {
  double percent = 100.0 * cpu / seconds;
  std::printf("idle_cpu  %-28s %7.1f ms CPU in %4.1f s = %5.2f %% of one core", phase, cpu * 1000, seconds, percent);
  if (target) std::printf("  (target < %.0f %%: %s)", kTargetPercent, percent < kTargetPercent ? "met" : "MISSED");
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  std::string binary = argc > 1 ? argv[1] : DefaultBinary();
  if (access(binary.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "idle_cpu_bench: %s is not an executable program\n", binary.c_str());
    return 2;
  }
  char dir[] = "/tmp/orbis-idle-XXXXXX";
  if (!mkdtemp(dir)) {
    std::perror("idle_cpu_bench: mkdtemp");
    return 2;
  }
  struct winsize size {};
  size.ws_row = 50;
  size.ws_col = 80;
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) {
    std::perror("idle_cpu_bench: forkpty");
    return 2;
  }
  if (pid == 0) {
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    if (chdir(dir) != 0) _exit(126);
    execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }

  double startCpu = CpuSeconds(pid);
  bool running = Drain(master, kStartupSeconds);
  double afterStartup = CpuSeconds(pid);
  running = running && Drain(master, kIdleSeconds);
  double afterIdle = CpuSeconds(pid);
  int result = 0;
  if (!running || startCpu < 0 || afterStartup < 0 || afterIdle < 0 || outputBytes == 0) {
    std::fprintf(stderr, "idle_cpu_bench: the program ended early or drew nothing\n");
    result = 2;
  } else {
    Report("start-up (first message)", afterStartup - startCpu, kStartupSeconds, false);
    Report("waiting for a key", afterIdle - afterStartup, kIdleSeconds, true);
    std::printf("idle_cpu  (the program drew %zu bytes; CPU time counts in clock ticks of %ld ms)\n", outputBytes,
                1000 / sysconf(_SC_CLK_TCK));
    if (100.0 * (afterIdle - afterStartup) / kIdleSeconds >= kTargetPercent) result = 1;
  }

  // Q ends the program; it gets five seconds, then SIGTERM.
  (void)!write(master, "Q", 1);
  int status = 0;
  double deadline = Now() + 5;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Now() > deadline) {
      std::fprintf(stderr, "idle_cpu_bench: the program did not end after Q\n");
      kill(pid, SIGTERM);
      waitpid(pid, &status, 0);
      result = result ? result : 2;
      break;
    }
    Drain(master, 0.05);
  }
  close(master);
  rmdir(dir);
  return result;
}
