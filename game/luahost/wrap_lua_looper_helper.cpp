// Brackenly.LuaLooperHelper.
#include "game/luahost/wrap_lua_looper_helper.h"
#include "game/luahost/lua_looper_helper.h"
#include "lua/binding/binding.h"

namespace Brackenly {

void RegisterLuaLooperHelperLua(lua_State* L) {
  lua::ClassBuilder<LuaLooperHelper>(L, "Brackenly.LuaLooperHelper")
      .Base<engine::Component>()
      .Method("LuaSetInit", &LuaLooperHelper::LuaSetInit)
      .Method("Shutdown", &LuaLooperHelper::Shutdown);
}

}  // namespace Brackenly
