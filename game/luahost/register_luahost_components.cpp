#include "game/luahost/register_luahost_components.h"

#include "game/localizationhelper/lua_localization_helper.h"
#include "game/luahost/lua_component.h"
#include "game/luahost/lua_looper_helper.h"

namespace Brackenly {

void RegisterLuaHostComponentTypes(engine::ComponentTypeRegistry& types) {
  types.Register(LuaComponent::TypeInfo());
  types.Register(LuaLooperHelper::TypeInfo());
  types.Register(LuaLocalizationHelper::TypeInfo());
}

}  // namespace Brackenly
