// The Lua host's three image loaders: sprite atlases (as sprite tables),
// single textures and materials, kept by name until cleared.
#pragma once

#include <memory>
#include <string>

#include "engine/render/material.h"
#include "engine/render/sprite.h"
#include "engine/render/texture2d.h"
#include "engine/scene/component_types.h"
#include "game/ui/loaders/data_asset_dictionary.h"
#include "game/ui/loaders/lua_ui_asset_loader.h"

namespace Brackenly::UI {

class LuaUISpriteHelper final : public LuaUIAssetLoader {
 public:
  const char* TypeName() const override { return "LuaUISpriteHelper"; }
  static engine::ComponentTypeInfo TypeInfo() {
    return engine::DescribeComponent<LuaUISpriteHelper>("LuaUISpriteHelper", {});
  }

  // UI and scene atlases share one set of names.
  void LoadSpriteAtlas(const std::string& atlasName);
  void LoadSceneSpriteAtlas(const std::string& atlasName);
  // The sprite of that name in that loaded atlas, or null.
  std::shared_ptr<engine::Sprite> GetSprite(const std::string& atlasName, const std::string& spriteName) const;
  // The stored sprite table, or null.
  std::shared_ptr<UISpriteDataDictionary> GetSpriteData(const std::string& atlasName) const;
  void ClaerSpriteData(const std::string& atlasName) { ClearOne(atlasName); }
  void ClearAllSprite() { ClearAll(); }

 protected:
  std::shared_ptr<engine::Asset> Adopt(const std::shared_ptr<engine::Asset>& asset) override;
  void OnForget(Entry& entry) override;
  const char* KindName() const override { return "LuaUISpriteHelper"; }
};

class LuaUITextureHelper final : public LuaUIAssetLoader {
 public:
  const char* TypeName() const override { return "LuaUITextureHelper"; }
  static engine::ComponentTypeInfo TypeInfo() {
    return engine::DescribeComponent<LuaUITextureHelper>("LuaUITextureHelper", {});
  }

  // Keyed by `assetName` alone.
  void LoadTexture(const std::string& directoryPath, const std::string& assetName, const std::string& suffix);
  std::shared_ptr<engine::Texture2D> GetTexture(const std::string& name) const;
  void ClearTextureData(const std::string& name) { ClearOne(name); }
  void ClearAllTexture() { ClearAll(); }

 protected:
  std::shared_ptr<engine::Asset> Adopt(const std::shared_ptr<engine::Asset>& asset) override;
  const char* KindName() const override { return "LuaUITextureHelper"; }
};

class LuaUIMaterialHelper final : public LuaUIAssetLoader {
 public:
  const char* TypeName() const override { return "LuaUIMaterialHelper"; }
  static engine::ComponentTypeInfo TypeInfo() {
    return engine::DescribeComponent<LuaUIMaterialHelper>("LuaUIMaterialHelper", {});
  }

  // Keyed by `assetName` alone.
  void LoadMaterial(const std::string& directoryPath, const std::string& assetName);
  std::shared_ptr<engine::Material> GetMaterial(const std::string& name) const;
  void ClearMaterialData(const std::string& name) { ClearOne(name); }
  void ClearAllMaterial() { ClearAll(); }

 protected:
  std::shared_ptr<engine::Asset> Adopt(const std::shared_ptr<engine::Asset>& asset) override;
  const char* KindName() const override { return "LuaUIMaterialHelper"; }
};

}  // namespace Brackenly::UI
