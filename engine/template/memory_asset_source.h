// An asset source over texts and assets held in memory (tests, built-in
// defaults). Names ending in ".template" or ".scene" load as templates.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/scene/component_types.h"
#include "engine/template/asset_source.h"

namespace engine {

class MemoryAssetSource : public AssetSource {
 public:
  explicit MemoryAssetSource(std::shared_ptr<const ComponentTypeRegistry> types) : m_Types(std::move(types)) {}

  // Adds a text; it loads as a TemplateAsset or a BytesAsset by its name.
  void AddText(std::string name, std::string text);
  // Adds a ready asset under its own name.
  void AddAsset(std::shared_ptr<Asset> asset);

  // Loads (and keeps) the named asset; null when unknown. Throws
  // TemplateError for a bad template, EngineException when a template
  // includes itself.
  std::shared_ptr<Asset> LoadAssetNow(std::string_view name) override;

 private:
  std::shared_ptr<const ComponentTypeRegistry> m_Types;
  std::map<std::string, std::string, std::less<>> m_Texts;
  std::map<std::string, std::shared_ptr<Asset>, std::less<>> m_Loaded;
  std::set<std::string, std::less<>> m_Loading;  // templates being parsed (cycle check)
};

}  // namespace engine
