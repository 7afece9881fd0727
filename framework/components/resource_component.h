// The resource manager as a scene component over the environment's asset
// root. It also serves the synchronous loads of template asset fields and
// turns ".template" and ".scene" assets into parsed object trees.
#pragma once

#include "engine/scene/component_types.h"
#include <functional>
#include <memory>
#include <string>

#include "engine/template/asset_source.h"
#include "framework/components/framework_component.h"
#include "framework/resource/resource_manager.h"
#include "framework/resource/resource_updater.h"

namespace framework {

// Where resources come from when editor resource mode is off.
enum class ResourceMode { Unspecified = 0, Package = 1, Updatable = 2, UpdatableWhilePlaying = 3 };

class ResourceComponent final : public FrameworkComponent, public ResourceManager, public engine::AssetSource {
 public:
  // Folder of downloaded resources inside the persistent data folder.
  static constexpr const char* kReadWriteFolderName = "Resources";

  ResourceComponent();
  ~ResourceComponent() override;
  const char* TypeName() const override { return "ResourceComponent"; }
  static engine::ComponentTypeInfo TypeInfo();

  std::shared_ptr<engine::Asset> LoadAssetNow(std::string_view assetName) override;

  // "resourceMode" of the boot scene (0 when absent).
  ResourceMode GetResourceMode() const { return static_cast<ResourceMode>(m_ResourceMode); }
  // Package mode: makes sure the asset root is packed and calls `done` from
  // a later Update; a request while one is under way is ignored. A loose
  // root is a fatal start-up error (it names the missing list).
  void InitResources(std::function<void()> done);
  // The updater of the persistent folder's resources ("versionListPublicKey"
  // and "updateRetryCount" of the boot scene), made on first use.
  ResourceUpdater& Updater();

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  int m_ResourceMode = 0;
  std::string m_VersionListPublicKey;  // 64 hex digits; empty: lists need no signature
  int m_UpdateRetryCount = 3;
  std::unique_ptr<ResourceUpdater> m_Updater;
  std::weak_ptr<engine::Component> m_UpdaterDownloads;  // what m_Updater points at
  std::weak_ptr<engine::Component> m_UpdaterEvents;
  std::function<void()> m_InitDone;
  bool m_InitRequested = false;
};

// Registers the template decoders on `resources`; parsed trees resolve their
// asset fields through `source` and their component types through `types`.
void RegisterTemplateDecoders(ResourceManager& resources, std::shared_ptr<engine::ComponentTypeRegistry> types,
                              engine::AssetSource* source);

}  // namespace framework
