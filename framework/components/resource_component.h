// The resource manager as a scene component over the environment's asset
// root. It also serves the synchronous loads of template asset fields and
// turns ".template" and ".scene" assets into parsed object trees.
#pragma once

#include "engine/scene/component_types.h"
#include "engine/template/asset_source.h"
#include "framework/components/framework_component.h"
#include "framework/resource/resource_manager.h"

namespace framework {

class ResourceComponent final : public FrameworkComponent, public ResourceManager, public engine::AssetSource {
 public:
  ResourceComponent();
  const char* TypeName() const override { return "ResourceComponent"; }
  static engine::ComponentTypeInfo TypeInfo() {
    return engine::DescribeComponent<ResourceComponent>("ResourceComponent", {});
  }

  std::shared_ptr<engine::Asset> LoadAssetNow(std::string_view assetName) override;

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;
};

// Registers the template decoders on `resources`; parsed trees resolve their
// asset fields through `source` and their component types through `types`.
void RegisterTemplateDecoders(ResourceManager& resources, std::shared_ptr<engine::ComponentTypeRegistry> types,
                              engine::AssetSource* source);

}  // namespace framework
