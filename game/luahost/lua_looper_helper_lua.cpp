// Brackenly.LuaLooperHelper.
#include "game/luahost/host_lua_bindings.h"
#include "game/luahost/lua_looper_helper.h"
#include "lua/binding/binding.h"

namespace Brackenly {

// GetBeats is not bound here, so through this class scripts can set or clear the beats but not
// read them back.
void BindLuaLooperHelper(lua_State* L) {
  lua::ClassBuilder<LuaLooperHelper>(L, "Brackenly.LuaLooperHelper")
      .Base<engine::Component>()
      .Method("LuaSetInit", &LuaLooperHelper::LuaSetInit)
      .Method("Shutdown", &LuaLooperHelper::Shutdown);
}

}  // namespace Brackenly
