// LuaUGuiHelperRef: generation-checked handles of pooled helpers.
#include "game/ui/lua/lua_ugui_helper_ref.h"

#include <exception>
#include <string>
#include <utility>

#include "engine/core/log.h"
#include "framework/core/exception.h"
#include "framework/pool/reference_pool.h"

namespace Brackenly::UI {

// Copies the generation as it stands now; Current() later compares this copy with the lease's live
// value. The two ids are copied as well, so Get() can still name the form once the helper is out
// of reach.
LuaUGuiHelperRef::LuaUGuiHelperRef(const LuaUGuiHelper& helper, bool owning)
    : m_Lease(helper.GetLease()),
      m_Generation(helper.GetLease()->generation),
      m_FormID(helper.GetFormID()),
      m_UISerialId(helper.GetUISerialId()),
      m_Owning(owning) {}

// m_Owning is left to its default of false, so two handles never both return the same helper.
LuaUGuiHelperRef::LuaUGuiHelperRef(const LuaUGuiHelperRef& other)
    : m_Lease(other.m_Lease),
      m_Generation(other.m_Generation),
      m_FormID(other.m_FormID),
      m_UISerialId(other.m_UISerialId) {}

LuaUGuiHelperRef& LuaUGuiHelperRef::operator=(const LuaUGuiHelperRef& other) {
  if (this != &other) {
    // Must come before the new lease is stored: ReleaseOwned finds the owned helper through the
    // old lease and generation.
    ReleaseOwned();
    m_Lease = other.m_Lease;
    m_Generation = other.m_Generation;
    m_FormID = other.m_FormID;
    m_UISerialId = other.m_UISerialId;
    m_Owning = false;
  }
  return *this;
}

LuaUGuiHelperRef::LuaUGuiHelperRef(LuaUGuiHelperRef&& other) noexcept
    : m_Lease(std::move(other.m_Lease)),
      m_Generation(other.m_Generation),
      m_FormID(other.m_FormID),
      m_UISerialId(other.m_UISerialId),
      m_Owning(std::exchange(other.m_Owning, false)) {}

LuaUGuiHelperRef& LuaUGuiHelperRef::operator=(LuaUGuiHelperRef&& other) noexcept {
  if (this != &other) {
    ReleaseOwned();
    m_Lease = std::move(other.m_Lease);
    m_Generation = other.m_Generation;
    m_FormID = other.m_FormID;
    m_UISerialId = other.m_UISerialId;
    m_Owning = std::exchange(other.m_Owning, false);
  }
  return *this;
}

LuaUGuiHelperRef::~LuaUGuiHelperRef() { ReleaseOwned(); }

// Three things make the handle stale: the lease is gone, it no longer points at a helper, or its
// generation moved on. A handle made at generation 4 yields null once the lease reads 5.
LuaUGuiHelper* LuaUGuiHelperRef::Current() const {
  auto lease = m_Lease.lock();
  if (!lease || !lease->helper || lease->generation != m_Generation) return nullptr;
  return lease->helper;
}

bool LuaUGuiHelperRef::IsCurrent() const { return Current() != nullptr; }

LuaUGuiHelper& LuaUGuiHelperRef::Get() const {
  if (LuaUGuiHelper* helper = Current()) return *helper;
  throw framework::FrameworkException("The LuaUGuiHelper of form " + std::to_string(m_FormID) + " (serial id " +
                                      std::to_string(m_UISerialId) +
                                      ") is no longer valid: it went back to the reference pool when its opening "
                                      "ended.");
}

void LuaUGuiHelperRef::ReleaseOwned() noexcept {
  if (!m_Owning) return;
  // Cleared first, so a further call does nothing even when the release below fails.
  m_Owning = false;
  // A stale handle must not release: the helper may already serve another opening.
  LuaUGuiHelper* helper = Current();
  if (!helper) return;
  // An exception leaving this noexcept function would end the program, so a failed release is
  // logged instead.
  try {
    framework::ReferencePool::Release(helper);
  } catch (const std::exception& e) {
    engine::LogError("Failed to return the LuaUGuiHelper of form {} to the reference pool: {}", m_FormID, e.what());
  }
}

}  // namespace Brackenly::UI
