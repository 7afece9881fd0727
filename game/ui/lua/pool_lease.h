// Generation-checked handles of pooled helpers. A pooled object keeps a
// PoolLease; its generation moves on each time the object goes back to the
// pool. What Lua (or a late callback) holds is a PooledRef made for one
// generation: once the object was returned, the handle refuses to act, so
// it can never reach the object's next owner.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/core/exception.h"

namespace Brackenly::UI {

template <class T>
struct PoolLease {
  T* object = nullptr;
  std::uint32_t generation = 0;
};

// The lease part of a pooled object: make one member of this.
template <class T>
class PoolLeaseOwner {
 public:
  explicit PoolLeaseOwner(T* self) : m_Lease(std::make_shared<PoolLease<T>>(PoolLease<T>{self, 0})) {}
  ~PoolLeaseOwner() { m_Lease->object = nullptr; }
  PoolLeaseOwner(const PoolLeaseOwner&) = delete;
  PoolLeaseOwner& operator=(const PoolLeaseOwner&) = delete;

  // Ends the current generation (call from the pool reset).
  void Renew() { ++m_Lease->generation; }
  std::uint32_t Generation() const { return m_Lease->generation; }
  std::weak_ptr<const PoolLease<T>> Weak() const { return m_Lease; }

 private:
  std::shared_ptr<PoolLease<T>> m_Lease;
};

// `T` names itself with a static `kLuaName` and says when its handles end
// with a static `kLeaseEnd` ("when its opening ended").
template <class T>
class PooledRef {
 public:
  PooledRef() = default;
  PooledRef(const PoolLeaseOwner<T>& owner, std::int32_t formId, std::int32_t serialId)
      : m_Lease(owner.Weak()), m_Generation(owner.Generation()), m_FormID(formId), m_UISerialId(serialId) {}

  // The object while it still serves the generation this handle was made
  // for, else null.
  T* Current() const {
    auto lease = m_Lease.lock();
    if (!lease || !lease->object || lease->generation != m_Generation) return nullptr;
    return lease->object;
  }
  bool IsCurrent() const { return Current() != nullptr; }
  // Like Current, but throws framework::FrameworkException naming the form.
  T& Get() const {
    if (T* object = Current()) return *object;
    throw framework::FrameworkException(std::string("The ") + T::kLuaName + " of form " + std::to_string(m_FormID) +
                                        " (serial id " + std::to_string(m_UISerialId) +
                                        ") is no longer valid: it went back to the reference pool " + T::kLeaseEnd +
                                        ".");
  }

 private:
  std::weak_ptr<const PoolLease<T>> m_Lease;
  std::uint32_t m_Generation = 0;
  std::int32_t m_FormID = 0;
  std::int32_t m_UISerialId = 0;
};

}  // namespace Brackenly::UI
