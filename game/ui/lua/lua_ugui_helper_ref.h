// What Lua holds for a LuaUGuiHelper: the helper's lease and the generation
// of the opening it was handed out for. Once the helper goes back to the
// pool (or is deleted by it) the handle refuses to act, so a script that kept
// it can never reach the helper's next owner.
#pragma once

#include <cstdint>
#include <memory>

#include "game/ui/lua/lua_ugui_helper.h"

namespace Brackenly::UI {

class LuaUGuiHelperRef {
 public:
  LuaUGuiHelperRef() = default;
  // A handle of the helper's current opening. An owning handle (the ones
  // scripts make with LuaUGuiHelper.Create) returns the helper to the pool
  // when it is destroyed, unless it went back already.
  explicit LuaUGuiHelperRef(const LuaUGuiHelper& helper, bool owning = false);
  // Copies never own; moves pass ownership on.
  LuaUGuiHelperRef(const LuaUGuiHelperRef& other);
  LuaUGuiHelperRef& operator=(const LuaUGuiHelperRef& other);
  LuaUGuiHelperRef(LuaUGuiHelperRef&& other) noexcept;
  LuaUGuiHelperRef& operator=(LuaUGuiHelperRef&& other) noexcept;
  ~LuaUGuiHelperRef();

  // The helper while it still serves the opening this handle was made for;
  // otherwise throws framework::FrameworkException naming the form and
  // serial id.
  LuaUGuiHelper& Get() const;
  // True while Get() would succeed.
  bool IsCurrent() const;
  bool IsOwning() const { return m_Owning; }

 private:
  LuaUGuiHelper* Current() const;
  void ReleaseOwned() noexcept;

  std::weak_ptr<const LuaUGuiHelper::Lease> m_Lease;
  std::uint32_t m_Generation = 0;
  std::int32_t m_FormID = 0;
  std::int32_t m_UISerialId = 0;
  bool m_Owning = false;
};

}  // namespace Brackenly::UI
