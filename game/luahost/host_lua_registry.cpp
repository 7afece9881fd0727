#include "game/luahost/host_lua_registry.h"

#include "game/luahost/host_lua_bindings.h"
#include "lua/binding/binding.h"

namespace Brackenly {

void RegisterHostLuaClasses(lua_State* L) {
  // A class is registered after every class its members return or take, so
  // the generated signatures name them; bases come before derived classes.
  BindEngineMath(L);
  BindEngineScene(L);
  BindFrameworkComponents(L);
  BindBuiltinData(L);
  BindLuaLooperHelper(L);
  BindLuaComponent(L);
  BindGameEntry(L);
}

void WriteHostLuaApi(std::ostream& out) {
  lua::LuaEnv env;
  RegisterHostLuaClasses(env.State());
  lua::WriteApiMarkdown(env.GetBindings(), out);
}

}  // namespace Brackenly
