/*
 * Ties the resource manager to the scene: it works over the environment's asset root, checks its
 * configured fields on waking and is driven by the world's frame. Awake registers decoders whose
 * nested loads come back through this component as the asset source. InitResources only stores a
 * callback, which a later Update delivers. The updater is built on first request and borrows the
 * download and event components, so OnDestroy checks whether they are still there before shutting
 * it down.
 */
#include "framework/components/resource_component.h"

#include "engine/scene/world.h"
#include "engine/render/render_asset_decoders.h"
#include "engine/template/template_asset.h"
#include "engine/ui/ui_asset_decoders.h"
#include "framework/components/download_component.h"
#include "framework/components/event_component.h"
#include "framework/core/app_environment.h"
#include "framework/core/exception.h"
#include "framework/registry/component_registry.h"

namespace framework {

// The asset root is taken once, at construction, so the environment has to be set up before this
// component is created.
ResourceComponent::ResourceComponent() : ResourceManager(AppEnvironment::Current().AssetRoot) {}

ResourceComponent::~ResourceComponent() = default;

engine::ComponentTypeInfo ResourceComponent::TypeInfo() {
  return engine::DescribeComponent<ResourceComponent>(
      "ResourceComponent", {
                               engine::Field("resourceMode", &ResourceComponent::m_ResourceMode),
                               engine::Field("versionListPublicKey", &ResourceComponent::m_VersionListPublicKey),
                               engine::Field("updateRetryCount", &ResourceComponent::m_UpdateRetryCount),
                           });
}

void ResourceComponent::InitResources(std::function<void()> done) {
  if (m_InitRequested) return;
  // Set before the packed check, so a repeated call neither reports the fatal error again nor
  // replaces the stored callback.
  m_InitRequested = true;
  if (!IsPacked()) {
    AppEnvironment::ReportFatal("Resource mode Package needs a packed asset root, but '" + AssetRoot().string() +
                                "' has no '" + kVersionListFileName + "' (make one with brk-pack).");
    return;
  }
  m_InitDone = std::move(done);
}

ResourceUpdater& ResourceComponent::Updater() {
  if (!m_Updater) {
    // The folder, key, retry count and both borrowed managers are read on the first call only;
    // changing a field afterwards does not reach an updater that already exists.
    m_Updater = std::make_unique<ResourceUpdater>(*this, AppEnvironment::Current().PersistentDataPath / kReadWriteFolderName);
    if (!m_VersionListPublicKey.empty()) {
      m_Updater->SetPublicKey(ParsePublicKeyHex(m_VersionListPublicKey, "versionListPublicKey of the ResourceComponent"));
    }
    m_Updater->SetUpdateRetryCount(m_UpdateRetryCount);
    auto downloads = ComponentRegistry::Get<DownloadComponent>();
    m_Updater->SetDownloadManager(downloads.get());
    // The updater holds raw pointers, so these weak handles are what tells OnDestroy whether their
    // targets still exist. An absent component gives a null pointer and an empty handle.
    m_UpdaterDownloads = downloads;
    auto events = ComponentRegistry::Get<EventComponent>();
    m_Updater->SetEventPool(events.get());
    m_UpdaterEvents = events;
  }
  return *m_Updater;
}

std::shared_ptr<engine::Asset> ResourceComponent::LoadAssetNow(std::string_view assetName) {
  // The qualified call is needed: an unqualified one would pick this override again and recurse
  // without end.
  return ResourceManager::LoadAssetNow(std::string(assetName));
}

void ResourceComponent::Awake() {
  // The bounds match the ResourceMode enumerators, so the cast in GetResourceMode() gives a named
  // value: 3 passes, while -1 or 4 is fatal.
  if (m_ResourceMode < 0 || m_ResourceMode > 3) {
    AppEnvironment::ReportFatal("Invalid resourceMode " + std::to_string(m_ResourceMode) +
                                " of the ResourceComponent; expected 0 to 3.");
  }
  if (!m_VersionListPublicKey.empty()) {
    try {
      // Parsed only as a check, with the result dropped, so that a malformed key stops start-up
      // instead of throwing later from Updater().
      ParsePublicKeyHex(m_VersionListPublicKey, "versionListPublicKey of the ResourceComponent");
    } catch (const FrameworkException& error) {
      AppEnvironment::ReportFatal(error.what());
    }
  }
  RegisterTemplateDecoders(*this, GetWorld().TypesPtr(), this);
  FrameworkComponent::Awake();
}

void ResourceComponent::Update() {
  const auto& time = GetWorld().GetTime();
  ResourceManager::Update(static_cast<float>(time.DeltaTime()), static_cast<float>(time.UnscaledDeltaTime()));
  if (m_Updater) m_Updater->Update();
  if (m_InitDone) {
    // Moved out and cleared before the call, because a moved-from std::function has an unspecified
    // state and could otherwise run again on the next frame.
    auto done = std::move(m_InitDone);
    m_InitDone = nullptr;
    done();
  }
}

void ResourceComponent::OnDestroy() {
  if (m_Updater) {
    // Locking alone is not enough, since a destroyed component can still be held by someone else.
    // An empty handle counts as not alive, so an updater made without one of the two is detached
    // as well.
    auto alive = [](const std::weak_ptr<engine::Component>& c) {
      auto locked = c.lock();
      return locked && locked->IsAlive();
    };
    // The managers may be destroyed before this component.
    if (!alive(m_UpdaterDownloads) || !alive(m_UpdaterEvents)) m_Updater->Detach();
    // The updater was built on this manager, so it stops before the manager does.
    m_Updater->Shutdown();
  }
  ResourceManager::Shutdown();
  FrameworkComponent::OnDestroy();
}

void RegisterTemplateDecoders(ResourceManager& resources, std::shared_ptr<engine::ComponentTypeRegistry> types,
                              engine::AssetSource* source) {
  // The decoder shares ownership of the type registry but holds `source` as a raw pointer, so the
  // source must outlive any decoding.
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
