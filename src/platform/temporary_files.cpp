#include "platform/temporary_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>

namespace orbis {
namespace {

constexpr std::string_view kPrefix = ".orbisdisk-";
constexpr std::string_view kSuffix = ".tmp";
constexpr int kSlots = 32;
constexpr size_t kNameBytes = 64;  // a temporary name is about 30 bytes

// The directory and name mean something only while used is set; a freed slot keeps its old text
// until it is filled again.
struct Slot {
  volatile sig_atomic_t used = 0;
  int dirFd = -1;
  char name[kNameBytes] = {};
};

Slot slots[kSlots];

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

std::string TemporaryFileName(unsigned counter) {
  return std::string(kPrefix) + std::to_string(::getpid()) + "-" + std::to_string(counter) + std::string(kSuffix);
}

bool IsTemporaryFileName(std::string_view name) {
  if (name.size() <= kPrefix.size() + kSuffix.size() || name.substr(0, kPrefix.size()) != kPrefix ||
      name.substr(name.size() - kSuffix.size()) != kSuffix)
    return false;
  std::string_view middle = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
  size_t dash = middle.find('-');
  return dash != std::string_view::npos && AllDigits(middle.substr(0, dash)) && AllDigits(middle.substr(dash + 1));
}

bool NoteTemporaryFile(int dirFd, std::string_view name) {
  // The longest name accepted is 63 bytes, which leaves room for the closing zero.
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
      // Keeps the compiler from moving the clearing of the flag past what the caller does next,
      // such as closing the descriptor.
      std::atomic_signal_fence(std::memory_order_seq_cst);
      return;
    }
  }
}

// Uses just unlinkat and the slots, with no allocation or lock. A failed unlink is ignored and its
// slot freed all the same, so a second pass does not try it again.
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
