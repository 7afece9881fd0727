// The loader helpers for Lua: loads answer through the two LuaSetInit
// callbacks; lookups give nil for what is not stored.
#include "game/ui/loaders/wrap_lua_ui_loader_helpers.h"

#include "game/ui/loaders/lua_ui_loader_helpers.h"
#include "lua/binding/binding.h"

namespace Brackenly::UI {

// Builds each Lua class in a single chain, where Doc describes whatever was added just before it:
// the class at first, then the latest Method. A new Method therefore goes after the previous one's
// Doc, not between the two. The registered base is engine::Component, not LuaUIAssetLoader, so the
// inherited LuaSetInit and Shutdown are listed again for each class.
void RegisterLuaUILoaderHelpersLua(lua_State* L) {
  // The quoted names are what scripts call, ClaerSpriteData included, so changing one breaks the
  // scripts that use it, while the C++ member can change independently. GetSpriteData is not
  // registered: scripts get single sprites through GetSprite and not the whole table.
  lua::ClassBuilder<LuaUISpriteHelper>(L, "Brackenly.UI.LuaUISpriteHelper")
      .Doc("Loads sprite atlases (UI and scene) and hands out their sprites by name until cleared.")
      .Base<engine::Component>()
      .Method("LuaSetInit", &LuaUISpriteHelper::LuaSetInit)
      .Doc("Sets the functions told about each load, by name; stored atlases stay loaded.",
           {"onLoaded: fun(name: string)", "onFailed: fun(name: string)"})
      .Method("LoadSpriteAtlas", &LuaUISpriteHelper::LoadSpriteAtlas)
      .Doc(
          "Loads the UI sprite atlas of that name; onLoaded or onFailed gets the name (at once when it is stored "
          "already).",
          {"atlasName"})
      .Method("LoadSceneSpriteAtlas", &LuaUISpriteHelper::LoadSceneSpriteAtlas)
      .Doc("Loads the scene sprite atlas of that name; UI and scene atlases share one set of names.", {"atlasName"})
      .Method("GetSprite", &LuaUISpriteHelper::GetSprite)
      .Doc("The sprite of that name in a loaded atlas, or nil.", {"atlasName", "spriteName"})
      .Method("ClaerSpriteData", &LuaUISpriteHelper::ClaerSpriteData)
      .Doc("Unloads and forgets one atlas.", {"atlasName"})
      .Method("ClearAllSprite", &LuaUISpriteHelper::ClearAllSprite)
      .Doc("Unloads and forgets every atlas.")
      .Method("Shutdown", &LuaUISpriteHelper::Shutdown)
      .Doc("Unloads every atlas and forgets both functions.");
  // LoadTexture returns nothing, so a script that wants to know how a load ended sets its
  // functions with LuaSetInit first. The name to use afterwards is the asset name alone: after
  // LoadTexture("icons", "star", ".png") the script asks GetTexture("star") and clears with
  // ClearTextureData("star").
  lua::ClassBuilder<LuaUITextureHelper>(L, "Brackenly.UI.LuaUITextureHelper")
      .Doc("Loads single textures and hands them out by asset name until cleared.")
      .Base<engine::Component>()
      .Method("LuaSetInit", &LuaUITextureHelper::LuaSetInit)
      .Doc("Sets the functions told about each load, by name; stored textures stay loaded.",
           {"onLoaded: fun(name: string)", "onFailed: fun(name: string)"})
      .Method("LoadTexture", &LuaUITextureHelper::LoadTexture)
      .Doc("Loads <directoryPath>/<assetName><suffix> as a texture, stored under assetName.",
           {"directoryPath", "assetName", "suffix"})
      .Method("GetTexture", &LuaUITextureHelper::GetTexture)
      .Doc("The loaded texture of that asset name, or nil.", {"assetName"})
      .Method("ClearTextureData", &LuaUITextureHelper::ClearTextureData)
      .Doc("Unloads and forgets one texture.", {"assetName"})
      .Method("ClearAllTexture", &LuaUITextureHelper::ClearAllTexture)
      .Doc("Unloads and forgets every texture.")
      .Method("Shutdown", &LuaUITextureHelper::Shutdown)
      .Doc("Unloads every texture and forgets both functions.");
  // LoadMaterial takes no suffix, unlike LoadTexture. ClearAllMaterial drops the materials, while
  // Shutdown also drops the two functions, so a script that goes on loading after Shutdown needs
  // LuaSetInit again to hear the results.
  lua::ClassBuilder<LuaUIMaterialHelper>(L, "Brackenly.UI.LuaUIMaterialHelper")
      .Doc("Loads materials and hands them out by asset name until cleared.")
      .Base<engine::Component>()
      .Method("LuaSetInit", &LuaUIMaterialHelper::LuaSetInit)
      .Doc("Sets the functions told about each load, by name; stored materials stay loaded.",
           {"onLoaded: fun(name: string)", "onFailed: fun(name: string)"})
      .Method("LoadMaterial", &LuaUIMaterialHelper::LoadMaterial)
      .Doc("Loads the material of that asset name from the directory, stored under assetName.",
           {"directoryPath", "assetName"})
      .Method("GetMaterial", &LuaUIMaterialHelper::GetMaterial)
      .Doc("The loaded material of that asset name, or nil.", {"assetName"})
      .Method("ClearMaterialData", &LuaUIMaterialHelper::ClearMaterialData)
      .Doc("Unloads and forgets one material.", {"assetName"})
      .Method("ClearAllMaterial", &LuaUIMaterialHelper::ClearAllMaterial)
      .Doc("Unloads and forgets every material.")
      .Method("Shutdown", &LuaUIMaterialHelper::Shutdown)
      .Doc("Unloads every material and forgets both functions.");
}

}  // namespace Brackenly::UI
