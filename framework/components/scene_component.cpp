/*
 * Connects a scene manager to the resource component, the world and, if there is one, the event
 * component. Awake gives the manager one function that turns a loaded asset into live objects and
 * another that destroys them; the handle made by the first is what the second receives. Update and
 * OnDestroy forward to the manager.
 */
#include "framework/components/scene_component.h"

#include <memory>

#include "engine/scene/world.h"
#include "engine/template/template_asset.h"
#include "framework/components/event_component.h"
#include "framework/components/resource_component.h"
#include "framework/core/app_environment.h"
#include "framework/core/exception.h"
#include "framework/registry/component_registry.h"

namespace framework {

void SceneComponent::Awake() {
  auto resources = ComponentRegistry::Get<ResourceComponent>();
  if (!resources) {
    AppEnvironment::ReportFatal("The scene component needs a resource component before it in the boot scene.");
    return;
  }
  m_Manager = std::make_unique<SceneManager>(*resources);
  engine::World* world = &GetWorld();
  SceneInstantiator instantiator;
  instantiator.Instantiate = [world](const std::string& sceneAssetName, const std::shared_ptr<engine::Asset>& asset,
                                     const UserData&) -> SceneHandle {
    auto scene = std::dynamic_pointer_cast<engine::TemplateAsset>(asset);
    if (!scene) throw FrameworkException("Scene asset '" + sceneAssetName + "' is not an object tree.");
    // The handle wraps a weak pointer, so it does not keep the scene's root alive. If the root has
    // gone by another path, lock() fails and Destroy does nothing.
    return std::make_shared<std::weak_ptr<engine::SceneObject>>(engine::WeakFrom(engine::LoadScene(*scene, *world)));
  };
  instantiator.Destroy = [world](const std::string&, const SceneHandle& handle, const UserData&) {
    // This cast is unchecked and must name exactly the type that Instantiate stored; change both
    // together.
    if (auto root = std::static_pointer_cast<std::weak_ptr<engine::SceneObject>>(handle)) {
      if (auto object = root->lock(); object && object->IsAlive()) world->Destroy(object.get());
    }
  };
  m_Manager->SetSceneInstantiator(std::move(instantiator));
  if (auto events = ComponentRegistry::Get<EventComponent>()) m_Manager->SetEventPool(events.get());
  FrameworkComponent::Awake();
}

void SceneComponent::Update() {
  // There is no manager if Awake stopped for want of a resource component.
  if (!m_Manager) return;
  const auto& time = GetWorld().GetTime();
  m_Manager->Update(static_cast<float>(time.DeltaTime()), static_cast<float>(time.UnscaledDeltaTime()));
}

void SceneComponent::OnDestroy() {
  if (m_Manager) m_Manager->Shutdown();
  FrameworkComponent::OnDestroy();
}

}  // namespace framework
