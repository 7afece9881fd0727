// The loader helpers for Lua: loads answer through the two LuaSetInit
// callbacks; lookups give nil for what is not stored.
#include "game/ui/loaders/wrap_lua_ui_loader_helpers.h"

#include "game/ui/loaders/lua_ui_loader_helpers.h"
#include "lua/binding/binding.h"

namespace Brackenly::UI {

void RegisterLuaUILoaderHelpersLua(lua_State* L) {
  lua::ClassBuilder<LuaUISpriteHelper>(L, "Brackenly.UI.LuaUISpriteHelper")
      .Base<engine::Component>()
      .Method("LuaSetInit", &LuaUISpriteHelper::LuaSetInit)
      .Method("LoadSpriteAtlas", &LuaUISpriteHelper::LoadSpriteAtlas)
      .Method("LoadSceneSpriteAtlas", &LuaUISpriteHelper::LoadSceneSpriteAtlas)
      .Method("GetSprite", &LuaUISpriteHelper::GetSprite)
      .Method("ClaerSpriteData", &LuaUISpriteHelper::ClaerSpriteData)
      .Method("ClearAllSprite", &LuaUISpriteHelper::ClearAllSprite)
      .Method("Shutdown", &LuaUISpriteHelper::Shutdown);
  lua::ClassBuilder<LuaUITextureHelper>(L, "Brackenly.UI.LuaUITextureHelper")
      .Base<engine::Component>()
      .Method("LuaSetInit", &LuaUITextureHelper::LuaSetInit)
      .Method("LoadTexture", &LuaUITextureHelper::LoadTexture)
      .Method("GetTexture", &LuaUITextureHelper::GetTexture)
      .Method("ClearTextureData", &LuaUITextureHelper::ClearTextureData)
      .Method("ClearAllTexture", &LuaUITextureHelper::ClearAllTexture)
      .Method("Shutdown", &LuaUITextureHelper::Shutdown);
  lua::ClassBuilder<LuaUIMaterialHelper>(L, "Brackenly.UI.LuaUIMaterialHelper")
      .Base<engine::Component>()
      .Method("LuaSetInit", &LuaUIMaterialHelper::LuaSetInit)
      .Method("LoadMaterial", &LuaUIMaterialHelper::LoadMaterial)
      .Method("GetMaterial", &LuaUIMaterialHelper::GetMaterial)
      .Method("ClearMaterialData", &LuaUIMaterialHelper::ClearMaterialData)
      .Method("ClearAllMaterial", &LuaUIMaterialHelper::ClearAllMaterial)
      .Method("Shutdown", &LuaUIMaterialHelper::Shutdown);
}

}  // namespace Brackenly::UI
