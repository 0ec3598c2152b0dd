/*
 * Makes and recognises temporary file names, and keeps a table of the files still being written. A
 * name carries a process id, a hash of the boot and process-id namespace, and random digits, and
 * the recognisers split it into those parts again, so a leftover is judged without opening it. A
 * writer notes a name and later forgets it. A signal handler may walk the same table in between,
 * which is why it is a fixed array without locks or heap memory.
 */
#include "dos/temporary_files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace orbis {
namespace {

// These four must agree with the format string in TemporaryFileNameOf, which spells out the
// prefix, widths and suffix again; otherwise the program would not recognise its own names.
constexpr std::string_view kPrefix = ".orbisdisk-";
constexpr std::string_view kSuffix = ".tmp";
constexpr size_t kTagDigits = 8;
constexpr size_t kRandomDigits = 16;
constexpr int kSlots = 32;
constexpr size_t kNameBytes = 64;  // a temporary name of this machine has at most 48 bytes

struct Slot {
  // A sig_atomic_t is read and written whole between a handler and the code it interrupts. The
  // other two fields count only while this one is non-zero.
  volatile sig_atomic_t used = 0;
  int dirFd = -1;
  char name[kNameBytes] = {};
};

Slot slots[kSlots];
void (*beforeFirstNote)() = nullptr;

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

bool HexDigits(std::string_view s, size_t count) {
  if (s.size() != count) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// The parts of a name of the current form.
struct Parts {
  std::string_view pid, tag, random;
};

// What lies between the prefix and the suffix; false when the name has not both.
bool Middle(std::string_view name, std::string_view& middle) {
  // Names of 15 bytes or fewer are refused first, so prefix and suffix cannot overlap and the
  // middle holds at least one byte.
  if (name.size() <= kPrefix.size() + kSuffix.size() || name.substr(0, kPrefix.size()) != kPrefix ||
      name.substr(name.size() - kSuffix.size()) != kSuffix)
    return false;
  middle = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
  return true;
}

bool SplitCurrentForm(std::string_view name, Parts& parts) {
  std::string_view middle;
  if (!Middle(name, middle)) return false;
  size_t first = middle.find('-');
  if (first == std::string_view::npos) return false;
  size_t second = middle.find('-', first + 1);
  if (second == std::string_view::npos) return false;
  parts = {middle.substr(0, first), middle.substr(first + 1, second - first - 1), middle.substr(second + 1)};
  return AllDigits(parts.pid) && HexDigits(parts.tag, kTagDigits) && HexDigits(parts.random, kRandomDigits);
}

// ".orbisdisk-PID-N.tmp", as earlier versions named their temporary files.
bool IsOlderForm(std::string_view name) {
  std::string_view middle;
  if (!Middle(name, middle)) return false;
  size_t dash = middle.find('-');
  return dash != std::string_view::npos && AllDigits(middle.substr(0, dash)) && AllDigits(middle.substr(dash + 1));
}

// Up to `n` bytes of the file `path`, or of the link's text with `link`; 0 when it cannot be read.
size_t ReadSmall(const char* path, char* out, size_t n, bool link) {
  if (link) {
    ssize_t got = ::readlink(path, out, n);
    return got > 0 ? static_cast<size_t>(got) : 0;
  }
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  ssize_t got = ::read(fd, out, n);
  ::close(fd);
  return got > 0 ? static_cast<size_t>(got) : 0;
}

// A hash of this boot's id and of the process-id namespace; 0 when either is unknown (no /proc).
uint32_t ComputeMachineTag() {
  char boot[64], pidSpace[64];
  size_t bootBytes = ReadSmall("/proc/sys/kernel/random/boot_id", boot, sizeof boot, false);
  size_t spaceBytes = ReadSmall("/proc/self/ns/pid", pidSpace, sizeof pidSpace, true);
  if (bootBytes == 0 || spaceBytes == 0) return 0;
  uint32_t h = 2166136261u;  // FNV-1a
  auto add = [&h](const char* p, size_t n) {
    for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<unsigned char>(p[i])) * 16777619u;
  };
  add(boot, bootBytes);
  add("/", 1);
  add(pidSpace, spaceBytes);
  // Zero is kept for an unknown tag, so a hash that comes out as zero becomes 1.
  return h == 0 ? 1 : h;
}

uint32_t MachineTag() {
  static const uint32_t tag = ComputeMachineTag();
  return tag;
}

}  // namespace

uint64_t RandomBits() {
  uint64_t v = 0;
  // With GRND_NONBLOCK the call fails instead of waiting when the system's pool is not ready, and
  // the next source is tried.
  if (::getrandom(&v, sizeof v, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof v)) return v;
  int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    ssize_t got = ::read(fd, &v, sizeof v);
    ::close(fd);
    if (got == static_cast<ssize_t>(sizeof v)) return v;
  }
  static uint64_t counter = 0;
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  // Nanoseconds stay below 2^30, so the shifted seconds do not overlap them. The multiplier is
  // odd, so calls at the same clock reading still differ through the counter.
  return (static_cast<uint64_t>(now.tv_sec) << 30) ^ static_cast<uint64_t>(now.tv_nsec) ^
         (++counter * 0x9E3779B97F4A7C15ull);
}

std::string TemporaryFileNameOf(long pid) {
  char text[kNameBytes];
  std::snprintf(text, sizeof text, ".orbisdisk-%ld-%08x-%016llx.tmp", pid, static_cast<unsigned>(MachineTag()),
                static_cast<unsigned long long>(RandomBits()));
  return text;
}

std::string TemporaryFileName() { return TemporaryFileNameOf(static_cast<long>(::getpid())); }

bool IsTemporaryFileName(std::string_view name) {
  Parts parts;
  return SplitCurrentForm(name, parts) || IsOlderForm(name);
}

bool IsStaleTemporaryFileName(std::string_view name) {
  Parts parts;
  // At most nine digits keep the number below 1,000,000,000, which fits a 32-bit pid_t. The older
  // form carries no tag and so never counts as stale.
  if (!SplitCurrentForm(name, parts) || parts.pid.size() > 9 || MachineTag() == 0) return false;
  char tag[kTagDigits + 1];
  std::snprintf(tag, sizeof tag, "%08x", static_cast<unsigned>(MachineTag()));
  if (parts.tag != tag) return false;
  long pid = 0;
  for (char c : parts.pid) pid = pid * 10 + (c - '0');
  // For pid 0, kill would ask about the caller's own process group instead of one process.
  if (pid <= 0 || pid == static_cast<long>(::getpid())) return false;
  // Signal 0 only tests for the process. EPERM would mean that it exists under another user, so
  // ESRCH alone counts as gone.
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

void BeforeFirstNote(void (*step)()) { beforeFirstNote = step; }

bool NoteTemporaryFile(int dirFd, std::string_view name) {
  // The pointer is cleared before the call, so the step runs once even if it notes a file itself.
  if (void (*step)() = beforeFirstNote) {
    beforeFirstNote = nullptr;
    step();
  }
  if (name.empty() || name.size() >= kNameBytes) return false;
  for (Slot& s : slots) {
    if (s.used) continue;
    s.dirFd = dirFd;
    std::memcpy(s.name, name.data(), name.size());
    s.name[name.size()] = '\0';
    std::atomic_signal_fence(std::memory_order_seq_cst);  // the name is whole before a handler sees it
    s.used = 1;
    return true;
  }
  return false;
}

void ForgetTemporaryFile(int dirFd, std::string_view name) {
  for (Slot& s : slots) {
    if (s.used && s.dirFd == dirFd && name == s.name) {
      s.used = 0;
      std::atomic_signal_fence(std::memory_order_seq_cst);
      return;
    }
  }
}

// A noted file may not exist yet or may already be renamed; unlinkat then fails and the result is
// ignored. Each slot is cleared only after its attempt.
void RemoveNotedTemporaryFiles() {
  for (Slot& s : slots) {
    if (!s.used) continue;
    ::unlinkat(s.dirFd, s.name, 0);
    s.used = 0;
  }
}

int NotedTemporaryFileCount() {
  int n = 0;
  for (const Slot& s : slots) n += s.used ? 1 : 0;
  return n;
}

}  // namespace orbis
