/*
 * Keeps a free list and counters per dynamic type, all guarded by one mutex. Acquire pops an
 * unused object or constructs one, and Release marks it, clears it and puts it back. Constructors,
 * Clear and destructors of pooled objects run with the mutex unlocked, so they may call the pool
 * again. Each reset raises an epoch that is stamped on objects as they are acquired, which lets
 * Release recognise those from before the reset.
 */
#include "framework/pool/reference_pool.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "framework/core/exception.h"
#include "framework/core/type_name.h"

namespace framework {
namespace {

struct Collection {
  ReferencePool::Factory factory = nullptr;         // null until the type's first Acquire/Add
  std::vector<std::unique_ptr<IReference>> unused;  // capacity only grows
  ReferencePoolInfo info;
};

// The pool's only statics. The epoch tells objects of an earlier reset apart.
struct PoolState {
  std::mutex mutex;
  std::unordered_map<std::type_index, Collection> collections;
  std::uint32_t epoch = 1;
};

// A function-local static is built on first use and its initialization is thread-safe, so code
// running during static initialization can use the pool.
PoolState& State() {
  static PoolState state;
  return state;
}

// Call with the mutex held. A missing entry is created, which makes the type count as seen; the
// returned reference survives later insertions because unordered_map does not move its elements.
Collection& CollectionOf(PoolState& state, std::type_index type) {
  auto [it, inserted] = state.collections.try_emplace(type);
  if (inserted) it->second.info.TypeName = TypeName(type);
  return it->second;
}

}  // namespace

IReference* ReferencePool::AcquireImpl(std::type_index type, Factory factory) {
  PoolState& state = State();
  std::unique_ptr<IReference> reference;
  std::uint32_t epoch = 0;
  {
    std::lock_guard lock(state.mutex);
    Collection& collection = CollectionOf(state, type);
    collection.factory = factory;
    collection.info.AcquireReferenceCount++;
    collection.info.UsingReferenceCount++;
    // Read under the same lock as the counting. If a reset happens while the constructor runs, the
    // object carries the old epoch, and its release cannot lower a counter in the new table.
    epoch = state.epoch;
    if (!collection.unused.empty()) {
      // Taking from the back shifts nothing. After Add(2), three Acquires pop two objects and
      // construct the third, leaving 0 unused and 3 in use.
      reference = std::move(collection.unused.back());
      collection.unused.pop_back();
      collection.info.UnusedReferenceCount--;
    }
  }
  if (!reference) reference.reset(factory());  // user constructor: outside the lock
  reference->m_PoolState = IReference::PoolState::Acquired;
  reference->m_PoolEpoch = epoch;
  return reference.release();
}

void ReferencePool::Release(IReference* reference) {
  if (reference == nullptr) throw FrameworkException("Reference is invalid.");
  // The dynamic type, so a release through a base pointer reaches the same collection that Acquire
  // used.
  const std::type_index type = typeid(*reference);
  PoolState& state = State();
  std::unique_lock lock(state.mutex);
  if (reference->m_PoolState == IReference::PoolState::Pooled) {
    throw FrameworkException("Reference '" + TypeName(type) + "' has already been released to the reference pool.");
  }
  // Objects refused here or above are not deleted, unlike those from an earlier epoch below.
  if (reference->m_PoolState != IReference::PoolState::Acquired) {
    throw FrameworkException("Reference '" + TypeName(type) + "' was not acquired from the reference pool.");
  }
  if (reference->m_PoolEpoch != state.epoch) {
    lock.unlock();
    delete reference;  // the caller gave it up; keeping it would leak
    throw FrameworkException("Reference '" + TypeName(type) + "' was acquired before the reference pool was reset.");
  }
  // Marked before Clear runs, so a second release racing this one is refused.
  reference->m_PoolState = IReference::PoolState::Pooled;
  // std::mutex is not recursive, so a Clear that releases a nested reference would deadlock if the
  // lock were still held.
  lock.unlock();
  try {
    reference->Clear();  // user code: may acquire or release other references
  } catch (...) {
    // Copied before the delete because it is needed afterwards. If a reset came in between, the
    // new counters never included this object and must not be lowered.
    const std::uint32_t epoch = reference->m_PoolEpoch;
    delete reference;  // half-cleared objects are not reused
    lock.lock();
    if (epoch == state.epoch) CollectionOf(state, type).info.UsingReferenceCount--;
    throw;
  }
  lock.lock();
  // No exception here: the release was valid when it began, so the object is just deleted.
  if (reference->m_PoolEpoch != state.epoch) {  // reset while Clear ran
    lock.unlock();
    delete reference;
    return;
  }
  Collection& collection = CollectionOf(state, type);
  collection.unused.emplace_back(reference);
  collection.info.ReleaseReferenceCount++;
  collection.info.UsingReferenceCount--;
  collection.info.UnusedReferenceCount++;
}

// All objects are built before any shared state changes, so a throwing constructor frees the
// earlier ones and leaves the counters alone. A count of 0 still registers the type.
void ReferencePool::AddImpl(std::type_index type, Factory factory, int count) {
  if (count < 0)
    throw FrameworkException("Reference count " + std::to_string(count) + " is invalid; expected 0 or more.");
  std::vector<std::unique_ptr<IReference>> created;
  created.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    created.emplace_back(factory());
    created.back()->m_PoolState = IReference::PoolState::Pooled;
  }
  PoolState& state = State();
  std::lock_guard lock(state.mutex);
  Collection& collection = CollectionOf(state, type);
  collection.factory = factory;
  for (auto& reference : created) collection.unused.push_back(std::move(reference));
  collection.info.AddReferenceCount += count;
  collection.info.UnusedReferenceCount += count;
}

void ReferencePool::RemoveImpl(std::type_index type, int count) {
  std::vector<std::unique_ptr<IReference>> removed;  // deleted outside the lock
  PoolState& state = State();
  {
    std::lock_guard lock(state.mutex);
    auto it = state.collections.find(type);
    if (it == state.collections.end()) return;
    Collection& collection = it->second;
    const int available = static_cast<int>(collection.unused.size());
    // A negative count means all, which is how RemoveAll calls it; a count of 5 with 3 available
    // removes 3.
    const int n = count < 0 ? available : std::min(count, available);
    for (int i = 0; i < n; ++i) {
      removed.push_back(std::move(collection.unused.back()));
      collection.unused.pop_back();
    }
    collection.info.RemoveReferenceCount += n;
    collection.info.UnusedReferenceCount -= n;
  }
}

void ReferencePool::ClearAll() {
  // Declared outside the locked block so that the objects are destroyed after the mutex is
  // released.
  std::vector<std::unique_ptr<IReference>> removed;
  PoolState& state = State();
  {
    std::lock_guard lock(state.mutex);
    for (auto& [type, collection] : state.collections) {
      collection.info.RemoveReferenceCount += static_cast<int>(collection.unused.size());
      collection.info.UnusedReferenceCount = 0;
      for (auto& reference : collection.unused) removed.push_back(std::move(reference));
      collection.unused.clear();
    }
  }
}

ReferencePoolInfo ReferencePool::GetInfoImpl(std::type_index type) {
  PoolState& state = State();
  std::lock_guard lock(state.mutex);
  auto it = state.collections.find(type);
  // An unseen type gets a zeroed record without being registered, so asking does not change Count.
  if (it == state.collections.end()) {
    ReferencePoolInfo info;
    info.TypeName = TypeName(type);
    return info;
  }
  return it->second.info;
}

std::vector<ReferencePoolInfo> ReferencePool::GetAllInfos() {
  std::vector<ReferencePoolInfo> infos;
  {
    PoolState& state = State();
    std::lock_guard lock(state.mutex);
    for (const auto& [type, collection] : state.collections) infos.push_back(collection.info);
  }
  std::sort(infos.begin(), infos.end(), [](const auto& a, const auto& b) { return a.TypeName < b.TypeName; });
  return infos;
}

int ReferencePool::Count() {
  PoolState& state = State();
  std::lock_guard lock(state.mutex);
  return static_cast<int>(state.collections.size());
}

// The table is swapped out and the epoch raised under one lock, so no Release can see one without
// the other. The old objects are destroyed on return, after unlocking.
void ReferencePool::ResetForTests() {
  std::unordered_map<std::type_index, Collection> old;
  PoolState& state = State();
  {
    std::lock_guard lock(state.mutex);
    old.swap(state.collections);
    state.epoch++;
  }
}

}  // namespace framework
