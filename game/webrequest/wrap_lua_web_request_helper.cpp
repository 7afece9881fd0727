// Brackenly.LuaWebRequestHelper: the scripts' web messages. Byte arrays are
// Lua strings; a reply reaches the LuaInit callback as (code, id, bytes|nil).
#include "game/webrequest/wrap_lua_web_request_helper.h"

#include "game/webrequest/lua_web_request_helper.h"
#include "lua/binding/binding.h"

namespace Brackenly::Network {

// Every entry here lands in tables owned by the given lua_State, so a second environment needs its
// own call. The member names are the script-facing contract: renaming one breaks the scripts that
// use it, not the C++ build.
void RegisterLuaWebRequestHelperLua(lua_State* L) {
  using H = LuaWebRequestHelper;
  // The order of the chain matters. Base comes before the methods because inheriting copies the
  // base's entries into this class's tables and would overwrite a method of the same name placed
  // earlier. A Doc before any member describes the class; a later one describes the member
  // registered just above it, so a Method and its Doc have to move together, and a second Doc for
  // one member throws.
  lua::ClassBuilder<H>(L, "Brackenly.LuaWebRequestHelper")
      .Doc("Sends the scripts' web messages (PUT of bytes, POST of JSON) and hands every reply to one function.")
      .Base<engine::Component>()
      .Method("LuaInit", &H::LuaInit)
      .Doc(
          "Sets the function every reply reaches: (0, id, bytes) on success, (code, id, nil) for another code, (-1, "
          "id, nil) when the request failed.",
          {"onReply: fun(code: integer, messageId: integer, bytes: string?)"})
      .Method("SetWebRequestUriRoot", &H::SetWebRequestUriRoot)
      .Doc("Sets the address template of SendMessage; \"{0}\" becomes the route name.", {"uriRoot"})
      .Method("SetAuthorization", &H::SetAuthorization)
      .Doc("Sets the authorization of every later request; kept in memory only, never logged.", {"authorization"})
      .Method("SendMessage", &H::SendMessage)
      .Doc("PUTs the bytes to the template's address for the route; the reply comes back with messageId.",
           {"route", "messageId", "priority", "bytes"})
      .Method("SendCustomMessage", &H::SendCustomMessage)
      .Doc(
          "POSTs JSON text to an address (an empty text sends a PUT without body); the reply comes back with "
          "messageId.",
          {"uri", "messageId", "priority", "json"})
      .Method("LoadBinaryFromFileSystemToLua", &H::LoadBinaryFromFileSystemToLua)
      .Doc("The bytes of the web schema asset of that name, or nil.", {"fileName"})
      .Method("Shutdown", &H::Shutdown)
      .Doc("Forgets the reply function; later replies are dropped.");
}

}  // namespace Brackenly::Network
