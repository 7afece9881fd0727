// Brackenly.LuaPlayerPrefsHelper: the record operations, the schema read and
// the sound volumes. Records are Lua strings, zero bytes included.
#include "game/playerprefs/wrap_lua_player_prefs_helper.h"

#include "game/playerprefs/lua_player_prefs_helper.h"
#include "lua/binding/binding.h"

namespace Brackenly {

// The calls that grow the scratch buffer, report the file path and name or return the open
// container are not bound here; they are meant for C++ callers.
void RegisterLuaPlayerPrefsHelperLua(lua_State* L) {
  using H = LuaPlayerPrefsHelper;
  // Initialize must come before SaveData, LoadData and DestroySaveData, which raise while the
  // store is closed. It can return normally with the store still closed, for instance when the
  // file is busy, so a script learns of that only from its first record call. The schema read and
  // the two volume methods do not depend on the store and can be called before Initialize or after
  // Shutdown.
  lua::ClassBuilder<H>(L, "Brackenly.LuaPlayerPrefsHelper")
      .Doc(
          "The saved game: named records (Lua strings) in a container in the persistent folder, plus the sound-volume "
          "settings.")
      .Base<engine::Component>()
      .Method("Initialize", &H::Initialize)
      .Doc(
          "Opens the save container in the persistent folder, or creates it with these capacities; a damaged one is "
          "kept aside and replaced by an empty one.",
          {"maxFileCount", "maxBlockCount"})
      .Method("SaveData", &H::SaveData)
      .Doc(
          "Writes a record, replacing the old one atomically; raises when the store is closed or full (the old record "
          "stays).",
          {"name", "data"})
      .Method("LoadData", &H::LoadData)
      .Doc("The whole record, or nil when there is none; raises when the store is closed.", {"name"})
      .Method("DestroySaveData", &H::DestroySaveData)
      .Doc("Deletes the record if it exists; raises when the store is closed.", {"name"})
      .Method("LoadBinaryFromFileSystemToLua", &H::LoadBinaryFromFileSystemToLua)
      .Doc("The bytes of the player-prefs schema asset of that name, or nil when it is missing or empty.", {"fileName"})
      .Method("GetSystemSoundVolume", &H::GetSystemSoundVolume)
      .Doc("The sound group's volume (0 for an unknown group).", {"soundGroupName"})
      .Method("SetSystemSoundVolume", &H::SetSystemSoundVolume)
      .Doc("Sets the sound group's volume and stores it as setting \"Setting.<group>Volume\".",
           {"soundGroupName", "volume"})
      .Method("Shutdown", &H::Shutdown)
      .Doc("Forgets the container; record operations raise until the next Initialize.");
}

}  // namespace Brackenly
