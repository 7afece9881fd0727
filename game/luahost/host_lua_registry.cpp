/*
 * Builds the scripts' view of the host: one function registers the bound classes in a Lua
 * environment, in an order set by their dependencies. The two generators each make an environment
 * of their own, run the same registration on it and read the recorded bindings back, one as
 * Markdown followed by fixed notes, the other as annotation files. Because they share
 * RegisterHostLuaClasses with the running game, a class added there reaches the scripts and both
 * kinds of documentation together.
 */
#include "game/luahost/host_lua_registry.h"

#include "game/camera/wrap_camera_component.h"
#include "game/datatablehelper/wrap_lua_data_table_helper.h"
#include "game/entity/wrap_brk_entity.h"
#include "game/entity/wrap_game_line_entity_model.h"
#include "game/entity/wrap_game_role_emoji_entity_model.h"
#include "game/entity/wrap_game_role_entity_model.h"
#include "game/entity/wrap_invest_building_entity.h"
#include "game/entity/wrap_lua_entity_helper.h"
#include "game/entity/wrap_model_component.h"
#include "game/environment/wrap_invest_scene_controller.h"
#include "game/input/wrap_input_component.h"
#include "game/localization/wrap_localization_extension.h"
#include "game/localizationhelper/wrap_lua_localization_helper.h"
#include "game/luahost/wrap_builtin_data_component.h"
#include "game/luahost/wrap_engine_gfx.h"
#include "game/luahost/wrap_engine_math.h"
#include "game/luahost/wrap_engine_scene.h"
#include "game/luahost/wrap_framework_components.h"
#include "game/luahost/wrap_game_entry.h"
#include "game/luahost/wrap_lua_component.h"
#include "game/luahost/wrap_lua_looper_helper.h"
#include "game/network/wrap_lua_network_helper.h"
#include "game/playerprefs/wrap_lua_player_prefs_helper.h"
#include "game/scenehelper/wrap_lua_scene_helper.h"
#include "game/sdk/wrap_sdk_bridge.h"
#include "game/sound/wrap_sound_extension.h"
#include "game/ui/binding/wrap_view_binding.h"
#include "game/ui/loaders/wrap_lua_ui_loader_helpers.h"
#include "game/ui/lua/wrap_dialog_params.h"
#include "game/ui/lua/wrap_engine_ui.h"
#include "game/ui/lua/wrap_lua_ugui_form.h"
#include "game/ui/lua/wrap_lua_ugui_helper.h"
#include "game/ui/lua/wrap_lua_ugui_list_item.h"
#include "game/ui/lua/wrap_lua_ugui_loop_scroll_view_helper.h"
#include "game/ui/lua/wrap_lua_ugui_tween_helper.h"
#include "game/ui/lua/wrap_ui_extension.h"
#include "game/utility/wrap_utility.h"
#include "game/webrequest/wrap_lua_web_request_helper.h"
#include "lua/binding/binding.h"

namespace Brackenly {

void RegisterHostLuaClasses(lua_State* L) {
  // A class is registered after every class its members return or take, so
  // the generated signatures name them; bases come before derived classes.
  RegisterEngineMathLua(L);
  // The scene types have to come before the helpers: LuaLocalizationHelper, for one, derives from
  // engine::Component, and a base is registered before its derived classes.
  RegisterEngineSceneLua(L);
  RegisterEngineGfxLua(L);
  // The managers come well before GameEntry, whose static properties hand them out to scripts.
  RegisterFrameworkComponentsLua(L);
  UI::RegisterEngineUiLua(L);  // before the utilities: their label overloads need Engine.RichTextLabel
  RegisterLocalizationExtensionLua(L);
  RegisterSoundExtensionLua(L);
  RegisterBuiltinDataComponentLua(L);
  // The Lua host returns this helper as `GetLuaLooperHelper`, so it has to come before
  // RegisterLuaComponentLua, as do the other helpers that scripts read from `LuaMgr`.
  RegisterLuaLooperHelperLua(L);
  RegisterLuaSceneHelperLua(L);
  RegisterLuaDataTableHelperLua(L);
  RegisterLuaPlayerPrefsHelperLua(L);
  // The methods of this helper take and return only strings, integers and Lua functions, so their
  // signatures need no other host class. What fixes its place is its base class above and the Lua
  // host below.
  RegisterLuaLocalizationHelperLua(L);
  Network::RegisterLuaNetworkHelperLua(L);
  Network::RegisterLuaWebRequestHelperLua(L);
  UI::RegisterLuaUILoaderHelpersLua(L);
  Entity::RegisterBRKEntityLua(L);
  Entity::RegisterGameRoleEntityModelLua(L);
  Entity::RegisterGameLineEntityModelLua(L);
  Entity::RegisterGameRoleEmojiEntityModelLua(L);
  Entity::RegisterInvestBuildingEntityLua(L);
  RegisterModelComponentLua(L);
  // Follows the entity model classes because the helper's `Get<Model>(id)` calls return them. A
  // new model that the helper can return belongs above this line.
  RegisterLuaEntityHelperLua(L);
  // The Lua host comes after the helpers it gives out as properties. A helper added to it later
  // has to be registered above this line, or the host's generated signature could not name it.
  RegisterLuaComponentLua(L);
  RegisterSDKBridgeLua(L);
  RegisterUtilityLua(L);
  UI::RegisterLuaUGuiHelperLua(L);
  UI::RegisterLuaUGuiTweenHelperLua(L);
  UI::RegisterLuaUGuiListItemLua(L);
  UI::RegisterLuaUGuiLoopScrollViewHelperLua(L);
  UI::Binding::RegisterViewBindingLua(L);
  UI::RegisterLuaUGuiFormLua(L);
  UI::RegisterDialogParamsLua(L);
  UI::RegisterUIExtensionLua(L);
  RegisterCameraComponentLua(L);
  RegisterInputComponentLua(L);
  Environment::RegisterInvestSceneControllerLua(L);
  // GameEntry stays last, since its static properties return classes registered above; `LuaMgr`,
  // for example, is the LuaComponent. A class that GameEntry is to return goes before this call.
  RegisterGameEntryLua(L);
}

namespace {

// Conventions that the class list cannot show.
constexpr const char* kHostNotes = R"(
## How scripts reach the host

- Host classes are fields of `Brackenly`, engine types fields of `Engine`, by
  their simple names. Enumerations are tables of named integers.
- Static properties read as fields of the class table. Every static property
  of `Brackenly.GameEntry` is read-only (writing one raises "static property
  'X' of GameEntry is read-only"); a manager that is not there reads as nil.
- Instance properties read as fields, the helper properties of the Lua host
  included: `Brackenly.GameEntry.LuaMgr.GetLuaLooperHelper`. A helper whose
  child object is missing from the host template raises "The Lua host
  'LuaComponent' has no child object named 'LuaLooperHelper'.".
- Entry: the host requires "Base/LuaLaunch" once, in a table whose lookups
  fall back to the globals, then calls its `InitLuaFramework`; when the host
  is destroyed it shuts every helper down and then calls
  `DestroyLuaFramework`. Either function may be missing.
- `require` finds the built-in modules "rapidjson" and "luaprotobuf", with
  its submodules "pb.slice", "pb.buffer", "pb.conv", "pb.io" and "pb.unsafe"
  (docs/lua-modules.md), and the scripts `Assets/GameMain/Lua/<module>.lua.bytes`
  of the asset root; an empty script counts as missing; source text only.
- Looper beats: `UpdateBeat(deltaTime, unscaledDeltaTime)` every frame,
  `LateUpdateBeat()` after the frame's updates, `FixedUpdateBeat(fixedDeltaTime)`
  at every fixed step, while the helper's object is active. A Lua error in a
  beat is logged with its traceback; the beats keep running.
- A `Brackenly.LuaUGuiHelper` serves one opening of a form. Once the form
  closes and the helper goes back to the reference pool, a kept handle
  raises "The LuaUGuiHelper of form <id> (serial id <n>) is no longer valid:
  it went back to the reference pool when its opening ended."; it never acts
  on the helper's next owner. A helper a script makes with
  `LuaUGuiHelper.Create` goes back to the pool when the script drops it.
- Host objects are weak: `Engine.IsValid(obj)` is false once destroyed, and
  using a destroyed one raises an error.
- Saved game: `GetLuaPlayerPrefsHelper:Initialize(maxFileCount, maxBlockCount)`
  opens the container "PlayerPrefs_PB_2048.dat" in the persistent folder
  (docs/formats/filesystem.md), or creates it with those capacities. Records
  are Lua strings (zero bytes kept); `SaveData` replaces a record atomically.
  On a closed store (before `Initialize`, without a file-system component,
  after `Shutdown`) record operations raise "LuaPlayerPrefsHelper.<operation>
  of record '<name>' failed: <why>."; writes beyond the capacities raise the
  container's "Failed to write file ..." error and keep the old record. A
  damaged container is kept aside as "<file>.corrupt-<UTC time>" (logged with
  both paths) and the game goes on with an empty store.
- Web messages: `GetLuaWebRequestHelper:LuaInit(function(code, id, bytes) end)`
  gets every reply of `SendMessage` (PUT of bytes) and `SendCustomMessage`
  (POST of JSON): `(0, id, bytes)` for `{"code":0,"data":"<Base64>"}`,
  `(code, id, nil)` for another code, `(-1, id, nil)` when the request failed.
- Scenes: `LuaMgr:StartLuaSceneHelper()` (once) subscribes the scene helper;
  `LoadScene(id)` / `UnLoadScene(id)` take the id of a row of the default
  `DRScene` table (an id without a row does nothing) and the four callbacks
  of `LuaSetInit` receive that id, whatever the outcome's message.
- Network: `GetLuaNetworkHelper:LuaSetInit(onPacket, onChannelMessage)`,
  then named TCP channels (`CreateNetworkChannel`, `Connect` to a numeric
  address, `SendMessage`, `Close`). Received bodies reach `onPacket(id, body)`
  one per frame; channel events reach `onChannelMessage(name, code)` with the
  codes of `Brackenly.MessagersTpye`. Frame format, settings and the queue's
  bound: docs/network.md.
- Entities: `LuaMgr.GetLuaEntityHelper:LuaSetInit(onShown, onFailed)` arms
  the helper; `Show<Model>(entityId, typeId, group, x, y, z)` shows a role
  card, vampire card, line, emoji or building of a `DREntity` row (a type id
  without a row does nothing); `Get<Model>(id)` gives it or nil;
  `HideEntity(id)`. Entity timers (`AddTimerTask(id, Brackenly.TimerType.Loop,
  seconds, fn)`) run on real frame time, each id once per frame
  (docs/entities.md). `GameEntry.ModelMgr` loads and releases investment
  models by `DRModel` row.

This file is generated: `BRK_UPDATE_LUA_API=1 ctest --test-dir <build folder>
-R game_luahost_test` rewrites it after a registration changes.
)";

}  // namespace

// Uses a local environment that ends with the call, so the list comes from the registrations
// alone: no script runs here and the environment of a running game is not touched. That lets a
// test rewrite the document, as the last lines of the notes describe.
void WriteHostLuaApi(std::ostream& out) {
  lua::LuaEnv env;
  RegisterHostLuaClasses(env.State());
  // The class list has to be written first, because the notes are meant to close the document.
  // Their literal begins with a line break, which keeps the "##" heading off the last line of the
  // list.
  lua::WriteApiMarkdown(env.GetBindings(), out);
  // Only the class list follows the registrations; the notes are fixed text. When a method,
  // message or file name quoted in them changes, they have to be edited by hand and the document
  // generated again. The literal ends at the first closing parenthesis directly followed by a
  // double quote, so the notes can not contain that pair.
  out << kHostNotes;
}

// Registers the same classes as WriteHostLuaApi, but in a separate environment, so neither call
// depends on the other or on their order.
std::vector<std::pair<std::string, std::string>> HostLuaAnnotationFiles() {
  lua::LuaEnv env;
  RegisterHostLuaClasses(env.State());
  // The pairs hold their own strings, so the result stays valid although `env` is destroyed on
  // return.
  return lua::LuaAnnotationFiles(env.GetBindings());
}

}  // namespace Brackenly
