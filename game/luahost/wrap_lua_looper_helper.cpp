// Brackenly.LuaLooperHelper.
#include "game/luahost/wrap_lua_looper_helper.h"
#include "game/luahost/lua_looper_helper.h"
#include "lua/binding/binding.h"

namespace Brackenly {

// LuaTestRunner saves these beats before a test and puts them back after it, through GetBeats,
// which is not bound here and so stays out of the scripts' reach.
void RegisterLuaLooperHelperLua(lua_State* L) {
  // The parameter texts carry types as well as names, because each beat receives different
  // arguments. Their order is update, late, fixed.
  lua::ClassBuilder<LuaLooperHelper>(L, "Brackenly.LuaLooperHelper")
      .Doc("Calls the scripts' frame, late and fixed-step beats while its object is active.")
      .Base<engine::Component>()
      .Method("LuaSetInit", &LuaLooperHelper::LuaSetInit)
      .Doc("Stores the three beats (nil for one not needed); a later call replaces them.",
           {"updateBeat: fun(deltaTime: number, unscaledDeltaTime: number)", "lateUpdateBeat: fun()",
            "fixedUpdateBeat: fun(fixedDeltaTime: number)"})
      .Method("Shutdown", &LuaLooperHelper::Shutdown)
      .Doc("Forgets all three beats; nothing is called until the next LuaSetInit.");
}

}  // namespace Brackenly
