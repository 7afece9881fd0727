/*
 * Checks the asset paths built by AssetUtility by running one table of cases. Each row pairs a
 * small function that calls one path builder with the exact string it must return, and a single
 * loop runs the rows and compares. The builders are called as plain static functions with no
 * setup, so the rows share no state and their order does not matter. A changed folder, extension
 * or argument order shows up as a mismatch in its row.
 */
#include "game/entry/asset_utility.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace Brackenly {
namespace {

// The call is stored as a function because the builders take different numbers and types of
// arguments, which would not fit one set of columns. The label goes into the failure message.
struct PathCase {
  const char* what;
  std::function<std::string()> build;
  const char* expected;
};

TEST(AssetUtility, EveryTemplate) {
  using A = AssetUtility;
  // The flag of the config, table and dictionary builders picks the extension: true gives .bytes,
  // false gives .txt. Some rows pin less obvious rules: the skeleton name is inserted twice ("Cat"
  // gives Cat/Cat_Atlas.asset), an empty name leaves just the extension (Music/.mp3), and an
  // argument goes in as it is, so slashes, a backslash, ".." and even "{1}" come out unchanged
  // instead of being normalised or filled in.
  const PathCase cases[] = {
      {"config bytes", [] { return A::GetConfigAsset("Game", true); }, "Assets/GameMain/ConfigData/GameConfigs/Game.bytes"},
      {"config text", [] { return A::GetConfigAsset("Game", false); }, "Assets/GameMain/ConfigData/GameConfigs/Game.txt"},
      {"table bytes", [] { return A::GetDataTableAsset("Base", "UIForm", true); }, "Assets/GameMain/DataTables/Base/UIForm.bytes"},
      {"table text", [] { return A::GetDataTableAsset("Base", "UIForm", false); }, "Assets/GameMain/DataTables/Base/UIForm.txt"},
      {"dictionary", [] { return A::GetDictionaryAsset("English", "Default", true); },
       "Assets/GameMain/Localization/English/Dictionaries/Default.bytes"},
      {"dictionary text", [] { return A::GetDictionaryAsset("PortugueseBrazil", "Story", false); },
       "Assets/GameMain/Localization/PortugueseBrazil/Dictionaries/Story.txt"},
      {"customs", [] { return A::GetCustomsTemplates("LuaComponent"); }, "Assets/GameMain/Templates/Component/LuaComponent.template"},
      {"model", [] { return A::GetModelTemplates("Role", "Boy"); }, "Assets/GameMain/Templates/Role/Boy.template"},
      {"game data", [] { return A::GetGameDataAsset("Data", "X"); }, "Assets/GameMain/Data/X.asset"},
      {"skeleton repeats", [] { return A::GetSkeletonItemAtlas("Cat"); }, "Assets/GameMain/SkeletonAnimations/Item/Cat/Cat_Atlas.asset"},
      {"lua keeps slashes", [] { return A::GetLuaScriptAsset("Base/LuaLaunch"); }, "Assets/GameMain/Lua/Base/LuaLaunch.lua.bytes"},
      {"lua pb", [] { return A::GetLuaPBAsset("Login"); }, "Assets/GameMain/Lua/Network/Protocol/Login.pb.bytes"},
      {"web pb", [] { return A::GetLuaWebPBAsset("Api"); }, "Assets/GameMain/Lua/WebRequest/Protocol/Api.pb.bytes"},
      {"prefs pb", [] { return A::GetLuaPlayerPrefsPBAsset("Save"); }, "Assets/GameMain/Lua/PlayerPrefs/Protocol/Save.pb.bytes"},
      {"ui sprite", [] { return A::GetUISpriteDataAsset("Common"); }, "Assets/GameMain/Texture/UITextures/Atlas/Common_scriptable.asset"},
      {"scene sprite", [] { return A::GetSceneSpriteDataAsset("Town"); }, "Assets/GameMain/Texture/Scene/Atlas/Town_scriptable.asset"},
      {"ui texture", [] { return A::GetUITextDataAsset("Texture/Big", "Bg", "png"); }, "Assets/GameMain/Texture/Big/Bg.png"},
      {"material", [] { return A::GetMaterialAsset("Materials", "Gray"); }, "Assets/GameMain/Materials/Gray.mat"},
      {"font", [] { return A::GetFontAsset("Main"); }, "Assets/GameMain/Fonts/Main.ttf"},
      {"rich font", [] { return A::GetRichTextFontAsset("Main"); }, "Assets/GameMain/FontRichText/Main.asset"},
      {"shader", [] { return A::GetShaderAsset("Blur"); }, "Assets/GameMain/Shaders/Blur.shader"},
      {"scene", [] { return A::GetSceneAsset("Invest"); }, "Assets/GameMain/Scenes/Invest.scene"},
      {"music", [] { return A::GetMusicAsset("Theme"); }, "Assets/GameMain/Music/Theme.mp3"},
      {"empty inserted as empty", [] { return A::GetMusicAsset(""); }, "Assets/GameMain/Music/.mp3"},
      {"sound actor", [] { return A::GetSoundActorAsset("Actor", "Bell"); }, "Assets/GameMain/Sounds/Actor/Bell.wav"},
      {"ui sound", [] { return A::GetUISoundAsset("Click"); }, "Assets/GameMain/Sounds/UISounds/Click.wav"},
      {"entity", [] { return A::GetEntityAsset("Entity", "Role"); }, "Assets/GameMain/Templates/Entity/Role.template"},
      {"ui form", [] { return A::GetUIFormAsset("DialogForm"); }, "Assets/GameMain/Templates/UI/UIPanel/DialogForm.template"},
      {"ui item", [] { return A::GetUIItemAsset("RoleItem"); }, "Assets/GameMain/Templates/UI/UIItem/RoleItem.template"},
      {"arguments unchanged", [] { return A::GetLuaScriptAsset("..\\A {1}"); }, "Assets/GameMain/Lua/..\\A {1}.lua.bytes"},
  };
  // The built std::string is compared with the literal by content. EXPECT_EQ lets the loop go on
  // after a mismatch, so one run reports each wrong path.
  for (const auto& c : cases) EXPECT_EQ(c.build(), c.expected) << c.what;
}

}  // namespace
}  // namespace Brackenly
