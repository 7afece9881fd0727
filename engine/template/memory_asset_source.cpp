/*
 * Serves assets by name from memory, parsing or wrapping a stored text on first request and
 * handing out the same object afterwards. Parsing a template can call back into LoadAssetNow for
 * the assets it names, and m_Loading holds the names still being parsed so that a cycle ends in an
 * exception.
 */
#include "engine/template/memory_asset_source.h"

#include <fmt/format.h>

#include "engine/template/template_asset.h"

namespace engine {
namespace {

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

void MemoryAssetSource::AddText(std::string name, std::string text) {
  // Drops the asset built from the old text, so the next load uses the new one.
  m_Loaded.erase(name);
  m_Texts[std::move(name)] = std::move(text);
}

void MemoryAssetSource::AddAsset(std::shared_ptr<Asset> asset) {
  std::string name = asset->GetName();
  m_Loaded[std::move(name)] = std::move(asset);
}

std::shared_ptr<Asset> MemoryAssetSource::LoadAssetNow(std::string_view name) {
  if (auto it = m_Loaded.find(name); it != m_Loaded.end()) return it->second;
  auto text = m_Texts.find(name);
  if (text == m_Texts.end()) return nullptr;
  std::shared_ptr<Asset> asset;
  if (EndsWith(name, ".template") || EndsWith(name, ".scene")) {
    if (m_Loading.count(name)) throw EngineException(fmt::format("Template '{}' includes itself.", name));
    m_Loading.emplace(name);
    try {
      asset = TemplateAsset::Parse(std::string(name), text->second, m_Types, this);
    } catch (...) {
      // Without this, a retry after a failed parse would be reported as a cycle.
      m_Loading.erase(m_Loading.find(name));
      throw;
    }
    m_Loading.erase(m_Loading.find(name));
  } else {
    asset = std::make_shared<BytesAsset>(std::string(name), text->second);
  }
  m_Loaded.emplace(std::string(name), asset);
  return asset;
}

}  // namespace engine
