// Brackenly.LuaWebRequestHelper: the scripts' web messages. Byte arrays are
// Lua strings; a reply reaches the LuaInit callback as (code, id, bytes|nil).
#include "game/webrequest/wrap_lua_web_request_helper.h"

#include "game/webrequest/lua_web_request_helper.h"
#include "lua/binding/binding.h"

namespace Brackenly::Network {

void RegisterLuaWebRequestHelperLua(lua_State* L) {
  using H = LuaWebRequestHelper;
  lua::ClassBuilder<H>(L, "Brackenly.LuaWebRequestHelper")
      .Base<engine::Component>()
      .Method("LuaInit", &H::LuaInit)
      .Method("SetWebRequestUriRoot", &H::SetWebRequestUriRoot)
      .Method("SetAuthorization", &H::SetAuthorization)
      .Method("SendMessage", &H::SendMessage)
      .Method("SendCustomMessage", &H::SendCustomMessage)
      .Method("LoadBinaryFromFileSystemToLua", &H::LoadBinaryFromFileSystemToLua)
      .Method("Shutdown", &H::Shutdown);
}

}  // namespace Brackenly::Network
