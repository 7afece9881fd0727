// Lua registration of the three loader helpers.
#pragma once

struct lua_State;

namespace Brackenly::UI {

// Registers Brackenly.LuaUISpriteHelper, Brackenly.LuaUITextureHelper and
// Brackenly.LuaUIMaterialHelper (after Engine.Sprite, Engine.Texture2D,
// Engine.Material and Engine.Component).
void RegisterLuaUILoaderHelpersLua(lua_State* L);

}  // namespace Brackenly::UI
