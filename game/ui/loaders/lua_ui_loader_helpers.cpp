/*
 * Loads sprite atlases, textures and materials by name through one shared pattern. A load method
 * passes the base's Load a name and what AssetUtility gives for it, Adopt checks the asset's type
 * and returns the object to keep, and a getter reads that object back through Stored. Atlases
 * differ: Adopt builds a sprite table from them, and OnForget clears it.
 */
#include "game/ui/loaders/lua_ui_loader_helpers.h"

#include "engine/render/sprite_atlas.h"
#include "game/entry/asset_utility.h"

namespace Brackenly::UI {

void LuaUISpriteHelper::LoadSpriteAtlas(const std::string& atlasName) {
  Load(atlasName, AssetUtility::GetUISpriteDataAsset(atlasName));
}

void LuaUISpriteHelper::LoadSceneSpriteAtlas(const std::string& atlasName) {
  Load(atlasName, AssetUtility::GetSceneSpriteDataAsset(atlasName));
}

std::shared_ptr<UISpriteDataDictionary> LuaUISpriteHelper::GetSpriteData(const std::string& atlasName) const {
  const Entry* entry = Stored(atlasName);
  // The cast is unchecked, so it relies on each stored value being a table built by Adopt; change
  // the two together.
  return entry ? std::static_pointer_cast<UISpriteDataDictionary>(entry->value) : nullptr;
}

std::shared_ptr<engine::Sprite> LuaUISpriteHelper::GetSprite(const std::string& atlasName,
                                                            const std::string& spriteName) const {
  // An atlas that is not stored ends in null here.
  auto data = GetSpriteData(atlasName);
  return data ? data->Find(spriteName) : nullptr;
}

std::shared_ptr<engine::Asset> LuaUISpriteHelper::Adopt(const std::shared_ptr<engine::Asset>& asset) {
  auto atlas = std::dynamic_pointer_cast<engine::SpriteAtlas>(asset);
  if (!atlas) return nullptr;
  // The table's two lists are the atlas's sprites in order.
  auto data = std::make_shared<UISpriteDataDictionary>(atlas->GetName());
  // Each pass adds one key and one value, so the same index in both lists means the same sprite.
  for (const auto& sprite : atlas->Sprites()) {
    data->keys.push_back(sprite->GetName());
    data->values.push_back(sprite);
  }
  data->InitSpriteDataDictionary();
  return data;
}

// Whoever got this table from GetSpriteData shares the object and sees it cleared too.
void LuaUISpriteHelper::OnForget(Entry& entry) {
  if (auto data = std::static_pointer_cast<UISpriteDataDictionary>(entry.value)) data->ClearTable();
}

void LuaUITextureHelper::LoadTexture(const std::string& directoryPath, const std::string& assetName,
                                     const std::string& suffix) {
  // Directory and suffix are not part of the key: "star" from two directories is one name.
  Load(assetName, AssetUtility::GetUITextDataAsset(directoryPath, assetName, suffix));
}

std::shared_ptr<engine::Texture2D> LuaUITextureHelper::GetTexture(const std::string& name) const {
  const Entry* entry = Stored(name);
  return entry ? std::static_pointer_cast<engine::Texture2D>(entry->value) : nullptr;
}

std::shared_ptr<engine::Asset> LuaUITextureHelper::Adopt(const std::shared_ptr<engine::Asset>& asset) {
  // An asset of another type gives null.
  return std::dynamic_pointer_cast<engine::Texture2D>(asset);
}

void LuaUIMaterialHelper::LoadMaterial(const std::string& directoryPath, const std::string& assetName) {
  Load(assetName, AssetUtility::GetMaterialAsset(directoryPath, assetName));
}

std::shared_ptr<engine::Material> LuaUIMaterialHelper::GetMaterial(const std::string& name) const {
  const Entry* entry = Stored(name);
  return entry ? std::static_pointer_cast<engine::Material>(entry->value) : nullptr;
}

std::shared_ptr<engine::Asset> LuaUIMaterialHelper::Adopt(const std::shared_ptr<engine::Asset>& asset) {
  return std::dynamic_pointer_cast<engine::Material>(asset);
}

}  // namespace Brackenly::UI
