// The program heap: one arena with mark and release. Nodes are never freed one by one; a scan
// returns the heap to the mark taken at start-up. Allocation never fails silently: it returns
// nullptr and the caller, which tests HeapLargestFree first, decides what that means.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orbis {

using HeapMarker = size_t;

class Heap {
 public:
  // Large enough for a directory of a million entries; tests pass small sizes.
  static constexpr size_t kDefaultSize = 512u << 20;
  explicit Heap(size_t bytes = kDefaultSize);
  ~Heap();
  Heap(const Heap&) = delete;
  Heap& operator=(const Heap&) = delete;

  // n bytes, aligned for any plain record; nullptr when there is no room (DOS error 203).
  void* HeapAllocate(size_t n);
  uint32_t HeapLargestFree() const;
  HeapMarker HeapSnapshot() const;
  void HeapRestore(HeapMarker mark);
  size_t Size() const { return size_; }

 private:
  uint8_t* base_ = nullptr;
  size_t size_ = 0;
  size_t top_ = 0;
};

}  // namespace orbis
