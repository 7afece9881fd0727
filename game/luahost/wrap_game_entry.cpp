// Brackenly.GameEntry: every static property readable, none writable.
#include "game/entity/model_component.h"
#include "game/camera/camera_component.h"
#include "game/entry/builtin_data_component.h"
#include "game/entry/game_entry.h"
#include "game/input/input_component.h"
#include "game/luahost/wrap_game_entry.h"
#include "game/luahost/lua_component.h"
#include "game/sdk/sdk_bridge.h"
#include "lua/binding/binding.h"

namespace Brackenly {

void RegisterGameEntryLua(lua_State* L) {
  lua::ClassBuilder<GameEntry>(L, "Brackenly.GameEntry")
      .StaticProperty("Base", &GameEntry::Base)
      .StaticProperty("Config", &GameEntry::Config)
      .StaticProperty("DataNode", &GameEntry::DataNode)
      .StaticProperty("DataTable", &GameEntry::DataTable)
      .StaticProperty("Debugger", &GameEntry::Debugger)
      .StaticProperty("Download", &GameEntry::Download)
      .StaticProperty("Entity", &GameEntry::Entity)
      .StaticProperty("Event", &GameEntry::Event)
      .StaticProperty("FileSystem", &GameEntry::FileSystem)
      .StaticProperty("Localization", &GameEntry::Localization)
      .StaticProperty("Network", &GameEntry::Network)
      .StaticProperty("ObjectPool", &GameEntry::ObjectPool)
      .StaticProperty("Procedure", &GameEntry::Procedure)
      .StaticProperty("Resource", &GameEntry::Resource)
      .StaticProperty("Scene", &GameEntry::Scene)
      .StaticProperty("Setting", &GameEntry::Setting)
      .StaticProperty("Sound", &GameEntry::Sound)
      .StaticProperty("UI", &GameEntry::UI)
      .StaticProperty("WebRequest", &GameEntry::WebRequest)
      .StaticProperty("BuiltinData", &GameEntry::BuiltinData)
      .StaticProperty("LuaMgr", &GameEntry::LuaMgr)
      .StaticProperty("ModelMgr", &GameEntry::ModelMgr)
      .StaticProperty("SdkBridge", &GameEntry::SdkBridge)
      .StaticProperty("CameraMgr", &GameEntry::CameraMgr)
      .StaticProperty("InputMgr", &GameEntry::InputMgr)
      .Function("InitCustomsLuaComponents", &GameEntry::InitCustomsLuaComponents);
}

}  // namespace Brackenly
