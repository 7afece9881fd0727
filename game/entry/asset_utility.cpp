/*
 * Builds the project paths of assets from short names, so callers need not know the folder layout
 * or the file endings. Each method fills one fixed pattern under Assets/GameMain and returns the
 * text; none checks that the asset exists. Names are given without ending, and directory parts
 * without a slash at either end, since the patterns supply both.
 */
#include "game/entry/asset_utility.h"

#include "framework/core/text_format.h"
#include "game/entry/current_language.h"

namespace Brackenly {
namespace {

using framework::FormatText;

// Data files come in two forms, and this picks the ending for config, table and dictionary paths
// alike. It has no dot, because the patterns carry it.
std::string_view Extension(bool fromBytes) { return fromBytes ? "bytes" : "txt"; }

}  // namespace

std::string AssetUtility::GetConfigAsset(std::string_view assetName, bool fromBytes) {
  return FormatText("Assets/GameMain/ConfigData/GameConfigs/{0}.{1}", {assetName, Extension(fromBytes)});
}
// The directory may span several levels: "Game/Role" and "Hero" with fromBytes set give
// Assets/GameMain/DataTables/Game/Role/Hero.bytes.
std::string AssetUtility::GetDataTableAsset(std::string_view directoryPath, std::string_view assetName, bool fromBytes) {
  return FormatText("Assets/GameMain/DataTables/{0}/{1}.{2}", {directoryPath, assetName, Extension(fromBytes)});
}
// Reads the current language at each call. The result is a finished string, so a path built before
// a language switch still names the old language.
std::string AssetUtility::GetDictionaryAsset(std::string_view assetName, bool fromBytes) {
  return GetDictionaryAsset(CurrentLanguageName(), assetName, fromBytes);
}
std::string AssetUtility::GetDictionaryAsset(std::string_view languageName, std::string_view assetName, bool fromBytes) {
  return FormatText("Assets/GameMain/Localization/{0}/Dictionaries/{1}.{2}", {languageName, assetName, Extension(fromBytes)});
}
// Gives the same path as GetModelTemplates with the directory "Component".
std::string AssetUtility::GetCustomsTemplates(std::string_view assetName) {
  return FormatText("Assets/GameMain/Templates/Component/{0}.template", {assetName});
}
std::string AssetUtility::GetModelTemplates(std::string_view directoryPath, std::string_view assetName) {
  return FormatText("Assets/GameMain/Templates/{0}/{1}.template", {directoryPath, assetName});
}
std::string AssetUtility::GetGameDataAsset(std::string_view directoryPath, std::string_view assetName) {
  return FormatText("Assets/GameMain/{0}/{1}.asset", {directoryPath, assetName});
}
// The name is used twice, as folder and as file prefix: "Sword" gives
// Item/Sword/Sword_Atlas.asset.
std::string AssetUtility::GetSkeletonItemAtlas(std::string_view assetName) {
  return FormatText("Assets/GameMain/SkeletonAnimations/Item/{0}/{0}_Atlas.asset", {assetName});
}
// Subfolders belong in the name with slashes: "Network/Login" gives
// Assets/GameMain/Lua/Network/Login.lua.bytes.
std::string AssetUtility::GetLuaScriptAsset(std::string_view assetName) {
  return FormatText("Assets/GameMain/Lua/{0}.lua.bytes", {assetName});
}
// The three protocol methods from here on differ in just one folder: Network, WebRequest or
// PlayerPrefs.
std::string AssetUtility::GetLuaPBAsset(std::string_view assetName) {
  return FormatText("Assets/GameMain/Lua/Network/Protocol/{0}.pb.bytes", {assetName});
}
std::string AssetUtility::GetLuaWebPBAsset(std::string_view assetName) {
  return FormatText("Assets/GameMain/Lua/WebRequest/Protocol/{0}.pb.bytes", {assetName});
}
std::string AssetUtility::GetLuaPlayerPrefsPBAsset(std::string_view assetName) {
  return FormatText("Assets/GameMain/Lua/PlayerPrefs/Protocol/{0}.pb.bytes", {assetName});
}
// The _scriptable part is added here, so "Common" gives Common_scriptable.asset.
std::string AssetUtility::GetUISpriteDataAsset(std::string_view assetName) {
  return FormatText("Assets/GameMain/Texture/UITextures/Atlas/{0}_scriptable.asset", {assetName});
}
std::string AssetUtility::GetSceneSpriteDataAsset(std::string_view assetName) {
  return FormatText("Assets/GameMain/Texture/Scene/Atlas/{0}_scriptable.asset", {assetName});
}
// The caller supplies the ending, without its dot: "txt", not ".txt".
std::string AssetUtility::GetUITextDataAsset(std::string_view directoryPath, std::string_view assetName, std::string_view suffix) {
  return FormatText("Assets/GameMain/{0}/{1}.{2}", {directoryPath, assetName, suffix});
}
std::string AssetUtility::GetMaterialAsset(std::string_view directoryPath, std::string_view assetName) {
  return FormatText("Assets/GameMain/{0}/{1}.mat", {directoryPath, assetName});
}
std::string AssetUtility::GetFontAsset(std::string_view assetName) {
  return FormatText("Assets/GameMain/Fonts/{0}.ttf", {assetName});
}
std::string AssetUtility::GetRichTextFontAsset(std::string_view assetName) {
  return FormatText("Assets/GameMain/FontRichText/{0}.asset", {assetName});
}
std::string AssetUtility::GetShaderAsset(std::string_view assetName) {
  return FormatText("Assets/GameMain/Shaders/{0}.shader", {assetName});
}
std::string AssetUtility::GetSceneAsset(std::string_view assetName) {
  return FormatText("Assets/GameMain/Scenes/{0}.scene", {assetName});
}
std::string AssetUtility::GetMusicAsset(std::string_view assetName) {
  return FormatText("Assets/GameMain/Music/{0}.mp3", {assetName});
}
std::string AssetUtility::GetSoundActorAsset(std::string_view directoryPath, std::string_view assetName) {
  return FormatText("Assets/GameMain/Sounds/{0}/{1}.wav", {directoryPath, assetName});
}
// The same path as GetSoundActorAsset with the directory "UISounds", so a change of the sound root
// or format concerns both.
std::string AssetUtility::GetUISoundAsset(std::string_view assetName) {
  return FormatText("Assets/GameMain/Sounds/UISounds/{0}.wav", {assetName});
}
// Uses the same pattern as GetModelTemplates; if the template root moves, both must change
// together.
std::string AssetUtility::GetEntityAsset(std::string_view directoryPath, std::string_view assetName) {
  return FormatText("Assets/GameMain/Templates/{0}/{1}.template", {directoryPath, assetName});
}
// Panels and items are both templates and differ in the folder alone, UIPanel here and UIItem
// below.
std::string AssetUtility::GetUIFormAsset(std::string_view assetName) {
  return FormatText("Assets/GameMain/Templates/UI/UIPanel/{0}.template", {assetName});
}
std::string AssetUtility::GetUIItemAsset(std::string_view assetName) {
  return FormatText("Assets/GameMain/Templates/UI/UIItem/{0}.template", {assetName});
}

}  // namespace Brackenly
