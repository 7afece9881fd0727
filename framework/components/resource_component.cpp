#include "framework/components/resource_component.h"

#include "engine/scene/world.h"
#include "engine/render/render_asset_decoders.h"
#include "engine/template/template_asset.h"
#include "engine/ui/ui_asset_decoders.h"
#include "framework/core/app_environment.h"

namespace framework {

ResourceComponent::ResourceComponent() : ResourceManager(AppEnvironment::Current().AssetRoot) {}

std::shared_ptr<engine::Asset> ResourceComponent::LoadAssetNow(std::string_view assetName) {
  return ResourceManager::LoadAssetNow(std::string(assetName));
}

void ResourceComponent::Awake() {
  RegisterTemplateDecoders(*this, GetWorld().TypesPtr(), this);
  FrameworkComponent::Awake();
}

void ResourceComponent::Update() {
  const auto& time = GetWorld().GetTime();
  ResourceManager::Update(static_cast<float>(time.DeltaTime()), static_cast<float>(time.UnscaledDeltaTime()));
}

void ResourceComponent::OnDestroy() {
  ResourceManager::Shutdown();
  FrameworkComponent::OnDestroy();
}

void RegisterTemplateDecoders(ResourceManager& resources, std::shared_ptr<engine::ComponentTypeRegistry> types,
                              engine::AssetSource* source) {
  auto decode = [types, source](const std::string& assetName, std::string bytes) -> std::shared_ptr<engine::Asset> {
    return engine::TemplateAsset::Parse(assetName, bytes, types, source);
  };
  resources.RegisterAssetDecoder(".template", decode);
  resources.RegisterAssetDecoder(".scene", decode);

  // Textures, atlases, materials, fonts and clips load the assets they name
  // synchronously through the same source.
  engine::AssetLoader load = [source](const std::string& name) { return source->LoadAssetNow(name); };
  for (auto& decoder : engine::RenderAssetDecoders(load)) resources.RegisterAssetDecoder(decoder.suffix, decoder.decode);
  for (auto& decoder : engine::UiAssetDecoders(load)) resources.RegisterAssetDecoder(decoder.suffix, decoder.decode);
}

}  // namespace framework
