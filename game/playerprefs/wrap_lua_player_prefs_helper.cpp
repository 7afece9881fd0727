// Brackenly.LuaPlayerPrefsHelper: the record operations, the schema read and
// the sound volumes. Records are Lua strings, zero bytes included.
#include "game/playerprefs/wrap_lua_player_prefs_helper.h"

#include "game/playerprefs/lua_player_prefs_helper.h"
#include "lua/binding/binding.h"

namespace Brackenly {

void RegisterLuaPlayerPrefsHelperLua(lua_State* L) {
  using H = LuaPlayerPrefsHelper;
  lua::ClassBuilder<H>(L, "Brackenly.LuaPlayerPrefsHelper")
      .Base<engine::Component>()
      .Method("Initialize", &H::Initialize)
      .Method("SaveData", &H::SaveData)
      .Method("LoadData", &H::LoadData)
      .Method("DestroySaveData", &H::DestroySaveData)
      .Method("LoadBinaryFromFileSystemToLua", &H::LoadBinaryFromFileSystemToLua)
      .Method("GetSystemSoundVolume", &H::GetSystemSoundVolume)
      .Method("SetSystemSoundVolume", &H::SetSystemSoundVolume)
      .Method("Shutdown", &H::Shutdown);
}

}  // namespace Brackenly
