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

// Scripts read the managers as plain fields and call only InitCustomsLuaComponents:
// Brackenly.GameEntry.UI takes no parentheses, while
// Brackenly.GameEntry.InitCustomsLuaComponents() needs them. Registration hands over the address
// of each static accessor and reads no manager itself, so it doesn't depend on the managers being
// there yet. This matters most for LuaMgr, which is filled in only after its template has loaded.
// Since a property can read as nil, a script has to test the value before it indexes it, as in
// "local ui = GameEntry.UI; if ui then ... end"; indexing nil raises a Lua error.
void RegisterGameEntryLua(lua_State* L) {
  // The chain depends on its order: the first Doc describes the class, and each later one
  // describes the entry registered just before it. A new property therefore goes in together with
  // its text, after the Doc of its predecessor; placed between Config and its Doc, it would take
  // over the description meant for Config. The string is the name scripts use and the address is
  // the C++ accessor, so renaming the accessor leaves scripts untouched, whereas changing the
  // string breaks each script that reads the old name, because the compiler can't check it. No
  // entry passes a setter.
  lua::ClassBuilder<GameEntry>(L, "Brackenly.GameEntry")
      .Doc("The game's managers and components as read-only static properties; one that is not there reads as nil.")
      .StaticProperty("Base", &GameEntry::Base)
      .Doc("The base manager: frame rate, game speed, pause and shutdown, or nil when the game has none.")
      .StaticProperty("Config", &GameEntry::Config)
      .Doc("The config manager: the game's read-only configuration values, or nil when the game has none.")
      .StaticProperty("DataNode", &GameEntry::DataNode)
      .Doc("The data-node manager, or nil when the game has none.")
      .StaticProperty("DataTable", &GameEntry::DataTable)
      .Doc("The data-table manager that holds the loaded tables, or nil when the game has none.")
      .StaticProperty("Debugger", &GameEntry::Debugger)
      .Doc("The debugger component, or nil when the game has none.")
      .StaticProperty("Download", &GameEntry::Download)
      .Doc("The download manager, or nil when the game has none.")
      .StaticProperty("Entity", &GameEntry::Entity)
      .Doc("The entity manager (show entities through LuaMgr.GetLuaEntityHelper), or nil when the game has none.")
      .StaticProperty("Event", &GameEntry::Event)
      .Doc("The event pool, or nil when the game has none.")
      .StaticProperty("FileSystem", &GameEntry::FileSystem)
      .Doc("The file-system manager (saved-game containers), or nil when the game has none.")
      .StaticProperty("Localization", &GameEntry::Localization)
      .Doc("The localization manager: the current language and its dictionary, or nil when the game has none.")
      .StaticProperty("Network", &GameEntry::Network)
      .Doc("The network manager (use LuaMgr.GetLuaNetworkHelper for channels), or nil when the game has none.")
      .StaticProperty("ObjectPool", &GameEntry::ObjectPool)
      .Doc("The object-pool manager, or nil when the game has none.")
      .StaticProperty("Procedure", &GameEntry::Procedure)
      .Doc("The procedure manager that runs the start-up procedures, or nil when the game has none.")
      .StaticProperty("Resource", &GameEntry::Resource)
      .Doc("The resource manager that loads assets, or nil when the game has none.")
      .StaticProperty("Scene", &GameEntry::Scene)
      .Doc("The scene manager, or nil when the game has none.")
      .StaticProperty("Setting", &GameEntry::Setting)
      .Doc("The settings store (values kept between runs), or nil when the game has none.")
      .StaticProperty("Sound", &GameEntry::Sound)
      .Doc("The sound manager; play sounds through Brackenly.SoundExtension, or nil when the game has none.")
      .StaticProperty("UI", &GameEntry::UI)
      .Doc("The UI manager; open forms through Brackenly.UIExtension, or nil when the game has none.")
      .StaticProperty("WebRequest", &GameEntry::WebRequest)
      .Doc("The web-request manager (use LuaMgr.GetLuaWebRequestHelper), or nil when the game has none.")
      .StaticProperty("BuiltinData", &GameEntry::BuiltinData)
      .Doc("The built-in data: build info and the built-in dictionary, or nil when the game has none.")
      .StaticProperty("LuaMgr", &GameEntry::LuaMgr)
      .Doc("The Lua host; its helper properties serve the scripts, or nil when the game has none.")
      .StaticProperty("ModelMgr", &GameEntry::ModelMgr)
      .Doc("The model component that loads and releases investment models, or nil when the game has none.")
      .StaticProperty("SdkBridge", &GameEntry::SdkBridge)
      .Doc("The bridge to the phone's SDK, or nil when the game has none.")
      .StaticProperty("CameraMgr", &GameEntry::CameraMgr)
      .Doc("The camera component, or nil when the game has none.")
      .StaticProperty("InputMgr", &GameEntry::InputMgr)
      .Doc("The input component: actions, touches and joysticks, or nil when the game has none.")
      .Function("InitCustomsLuaComponents", &GameEntry::InitCustomsLuaComponents)
      .Doc(
          "Builds the Lua host from its template unless a live one exists; LuaMgr is set once the template has "
          "loaded.");
}

}  // namespace Brackenly
