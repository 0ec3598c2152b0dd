// The program heap: aligned allocation, the largest free block, mark and release.
#include "dos/heap.h"

#include <gtest/gtest.h>

#include <cstring>

namespace orbis {
namespace {

TEST(Heap, SmallArenaFillsUpAndFails) {
  Heap heap(1000);
  EXPECT_EQ(heap.HeapLargestFree(), 1000u);
  // 61 is odd, so the second block cannot start right where the first one ends: with an alignment
  // of 16 it starts 64 bytes on at the earliest.
  void* a = heap.HeapAllocate(61);
  void* b = heap.HeapAllocate(61);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % alignof(std::max_align_t), 0u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % alignof(std::max_align_t), 0u);
  EXPECT_GE(static_cast<uint8_t*>(b) - static_cast<uint8_t*>(a), 61);
  std::memset(a, 0xAA, 61);
  std::memset(b, 0xBB, 61);
  uint32_t free = heap.HeapLargestFree();
  EXPECT_LT(free, 1000u - 122u);
  // One byte too many must fail and leave the arena as it was, for the next request takes exactly
  // the size reported. HeapLargestFree therefore has to count any alignment loss already, and that
  // request then brings it down to 0.
  EXPECT_EQ(heap.HeapAllocate(free + 1), nullptr);
  EXPECT_NE(heap.HeapAllocate(free), nullptr);
  EXPECT_EQ(heap.HeapLargestFree(), 0u);
  EXPECT_EQ(heap.HeapAllocate(1), nullptr);
}

TEST(Heap, RestoreReleasesEverythingAfterTheMark) {
  Heap heap(4096);
  ASSERT_NE(heap.HeapAllocate(100), nullptr);
  // The first 100 bytes lie below the mark, so the restore must keep them: freeAtMark is less than
  // the whole arena.
  HeapMarker mark = heap.HeapSnapshot();
  uint32_t freeAtMark = heap.HeapLargestFree();
  void* first = heap.HeapAllocate(500);
  ASSERT_NE(heap.HeapAllocate(500), nullptr);
  heap.HeapRestore(mark);
  EXPECT_EQ(heap.HeapLargestFree(), freeAtMark);
  EXPECT_EQ(heap.HeapAllocate(500), first);  // the same memory is handed out again
  // A mark above the top is no release.
  heap.HeapRestore(heap.HeapSnapshot() + 1000);
  EXPECT_LT(heap.HeapLargestFree(), freeAtMark);
}

TEST(Heap, DefaultArenaHoldsAMillionNodes) {
  Heap heap;
  EXPECT_EQ(heap.HeapLargestFree(), Heap::kDefaultSize);
  HeapMarker mark = heap.HeapSnapshot();
  // A million blocks of 64 bytes need 64,000,000 bytes, so kDefaultSize cannot be smaller.
  for (int i = 0; i < 1000000; ++i) {
    auto* node = static_cast<uint8_t*>(heap.HeapAllocate(64));
    ASSERT_NE(node, nullptr);
    node[0] = static_cast<uint8_t>(i);
  }
  heap.HeapRestore(mark);
  EXPECT_EQ(heap.HeapLargestFree(), Heap::kDefaultSize);
}

TEST(Heap, EmptyArenaNeverAllocates) {
  Heap heap(0);
  EXPECT_EQ(heap.HeapLargestFree(), 0u);
  EXPECT_EQ(heap.HeapAllocate(1), nullptr);
}

}  // namespace
}  // namespace orbis
