// Every asset name the host loads is built here; the resource manager and
// the asset packs are keyed by exactly these names.
#pragma once

#include <string>
#include <string_view>

namespace Brackenly {

class AssetUtility {
 public:
  static std::string GetConfigAsset(std::string_view assetName, bool fromBytes);
  static std::string GetDataTableAsset(std::string_view directoryPath, std::string_view assetName, bool fromBytes);
  // Uses the localization manager's current language as the folder name.
  static std::string GetDictionaryAsset(std::string_view assetName, bool fromBytes);
  // Same, with the language name given (what the public form resolves to).
  static std::string GetDictionaryAsset(std::string_view languageName, std::string_view assetName, bool fromBytes);
  static std::string GetCustomsTemplates(std::string_view assetName);
  static std::string GetModelTemplates(std::string_view directoryPath, std::string_view assetName);
  static std::string GetGameDataAsset(std::string_view directoryPath, std::string_view assetName);
  static std::string GetSkeletonItemAtlas(std::string_view assetName);
  static std::string GetLuaScriptAsset(std::string_view assetName);
  static std::string GetLuaPBAsset(std::string_view assetName);
  static std::string GetLuaWebPBAsset(std::string_view assetName);
  static std::string GetLuaPlayerPrefsPBAsset(std::string_view assetName);
  static std::string GetUISpriteDataAsset(std::string_view assetName);
  static std::string GetSceneSpriteDataAsset(std::string_view assetName);
  static std::string GetUITextDataAsset(std::string_view directoryPath, std::string_view assetName, std::string_view suffix);
  static std::string GetMaterialAsset(std::string_view directoryPath, std::string_view assetName);
  static std::string GetFontAsset(std::string_view assetName);
  static std::string GetRichTextFontAsset(std::string_view assetName);
  static std::string GetShaderAsset(std::string_view assetName);
  static std::string GetSceneAsset(std::string_view assetName);
  static std::string GetMusicAsset(std::string_view assetName);
  static std::string GetSoundActorAsset(std::string_view directoryPath, std::string_view assetName);
  static std::string GetUISoundAsset(std::string_view assetName);
  static std::string GetEntityAsset(std::string_view directoryPath, std::string_view assetName);
  static std::string GetUIFormAsset(std::string_view assetName);
  static std::string GetUIItemAsset(std::string_view assetName);
};

}  // namespace Brackenly
