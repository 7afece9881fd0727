// Replaces the global operator new/delete of the test binary. Kept in its own
// file so the compiler never inlines a malloc/free pair across the boundary.
#include "tests/framework/event/allocation_counter.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> g_Counting{false};
std::atomic<long> g_Allocations{0};
std::atomic<long long> g_Total{0};
}  // namespace

// Called for every counted allocation: a debugger's breakpoint here shows
// where a frame allocates (`break framework::test::CountedAllocation`).
namespace framework::test {
[[gnu::noinline]] void CountedAllocation(std::size_t size) { asm volatile("" : : "r"(size) : "memory"); }
}  // namespace framework::test

void* operator new(std::size_t size) {
  g_Total.fetch_add(1, std::memory_order_relaxed);
  if (g_Counting.load(std::memory_order_relaxed)) {
    g_Allocations.fetch_add(1, std::memory_order_relaxed);
    framework::test::CountedAllocation(size);
  }
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
// The nothrow forms too (temporary buffers of std::stable_sort use them), so
// every block is freed by the allocator that made it.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
// Over-aligned blocks (data-table row blocks use them).
void* operator new(std::size_t size, std::align_val_t align) {
  g_Total.fetch_add(1, std::memory_order_relaxed);
  if (g_Counting.load(std::memory_order_relaxed)) {
    g_Allocations.fetch_add(1, std::memory_order_relaxed);
    framework::test::CountedAllocation(size);
  }
  const auto alignment = std::max(static_cast<std::size_t>(align), sizeof(void*));
  const std::size_t rounded = (std::max<std::size_t>(size, 1) + alignment - 1) / alignment * alignment;
  if (void* p = std::aligned_alloc(alignment, rounded)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) { return operator new(size, align); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace framework::test {

void StartCountingAllocations() {
  g_Allocations = 0;
  g_Counting = true;
}

long StopCountingAllocations() {
  g_Counting = false;
  return g_Allocations.load();
}

long long TotalAllocations() { return g_Total.load(std::memory_order_relaxed); }

}  // namespace framework::test
