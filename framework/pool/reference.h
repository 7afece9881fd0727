// Base of every object that is recycled through the reference pool.
#pragma once

#include <cstdint>

namespace framework {

class ReferencePool;

// A poolable record. The pool calls Clear() when the object comes back, so the
// next Acquire sees a fresh object without a new allocation.
class IReference {
 public:
  IReference() = default;
  virtual ~IReference() = default;
  IReference(const IReference&) = delete;
  IReference& operator=(const IReference&) = delete;

  // Returns the object to its freshly constructed state.
  virtual void Clear() = 0;

  // True while the object is handed out by the pool (acquired, not yet released).
  bool IsAcquiredFromPool() const { return m_PoolState == PoolState::Acquired; }

 private:
  friend class ReferencePool;
  enum class PoolState : std::uint8_t { Outside, Acquired, Pooled };
  // Only the pool writes these; they let Release reject foreign objects and
  // double releases without any lookup table.
  PoolState m_PoolState = PoolState::Outside;
  std::uint32_t m_PoolEpoch = 0;
};

}  // namespace framework
