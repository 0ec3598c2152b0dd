// The program heap: one arena. Large arenas are reserved address space that the system commits
// page by page as the heap grows; small ones (tests) come from the free store. Under
// AddressSanitizer the released part is poisoned, so that a pointer kept across a scan is caught.
#include "dos/heap.h"

#include <sys/mman.h>

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define ORBIS_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define ORBIS_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define ORBIS_POISON(p, n) ((void)(p), (void)(n))
#define ORBIS_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace orbis {
namespace {

constexpr size_t kAlignment = alignof(std::max_align_t);
constexpr size_t kMapThreshold = 1u << 20;

size_t AlignUp(size_t n) { return (n + kAlignment - 1) & ~(kAlignment - 1); }

}  // namespace

Heap::Heap(size_t bytes) : size_(bytes) {
  if (bytes >= kMapThreshold) {
    // Where the system will not reserve that much address space, a smaller arena still serves
    // every directory that fits in it.
    for (size_t want = bytes; base_ == nullptr && want >= kMapThreshold; want /= 2) {
      void* p = ::mmap(nullptr, want, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
      if (p != MAP_FAILED) {
        base_ = static_cast<uint8_t*>(p);
        size_ = want;
      }
    }
  } else if (bytes > 0) {
    base_ = static_cast<uint8_t*>(::operator new(bytes, std::align_val_t{kAlignment}, std::nothrow));
  }
  if (base_ == nullptr) size_ = 0;  // no arena: every allocation fails
}

Heap::~Heap() {
  if (base_ == nullptr) return;
  ORBIS_UNPOISON(base_, size_);
  if (size_ >= kMapThreshold)
    ::munmap(base_, size_);
  else
    ::operator delete(base_, std::align_val_t{kAlignment});
}

void* Heap::HeapAllocate(size_t n) {
  size_t start = AlignUp(top_);
  if (start > size_ || n > size_ - start) return nullptr;
  top_ = start + n;
  ORBIS_UNPOISON(base_ + start, n);
  return base_ + start;
}

uint32_t Heap::HeapLargestFree() const {
  size_t start = AlignUp(top_);
  size_t free = start >= size_ ? 0 : size_ - start;
  return free > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(free);
}

HeapMarker Heap::HeapSnapshot() const { return top_; }

void Heap::HeapRestore(HeapMarker mark) {
  if (mark > top_) return;
  ORBIS_POISON(base_ + mark, top_ - mark);
  top_ = mark;
}

}  // namespace orbis
