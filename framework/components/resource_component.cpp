#include "framework/components/resource_component.h"

#include "engine/scene/world.h"
#include "engine/template/template_asset.h"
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
}

}  // namespace framework
