/*
 * Prepares the UI manager for a scene and creates the objects it works with. Awake goes in a fixed
 * order: resource manager and events, instance pool settings, a canvas object as root, the form
 * helper, then the configured groups. A failed step is a fatal error and ends Awake before the
 * base class is told. AddUIGroup puts one object per group under the root, so it depends on the
 * root being there. Update and OnDestroy pass on to the manager.
 */
#include "framework/components/ui_component.h"

#include "engine/core/log.h"
#include "engine/scene/layers.h"
#include "engine/scene/rect_transform.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "framework/components/event_component.h"
#include "framework/components/resource_component.h"
#include "framework/core/app_environment.h"
#include "framework/registry/component_registry.h"

namespace framework {

engine::ComponentTypeInfo UIComponent::TypeInfo() {
  return engine::DescribeComponent<UIComponent>(
      "UIComponent", {
                         engine::Field("instanceAutoReleaseInterval", &UIComponent::m_InstanceAutoReleaseInterval),
                         engine::Field("instanceCapacity", &UIComponent::m_InstanceCapacity),
                         engine::Field("instanceExpireTime", &UIComponent::m_InstanceExpireTime),
                         engine::Field("instancePriority", &UIComponent::m_InstancePriority),
                         engine::Field("uiFormHelperTypeName", &UIComponent::m_UIFormHelperTypeName),
                         engine::Field("uiGroupHelperTypeName", &UIComponent::m_UIGroupHelperTypeName),
                         engine::Field("uiGroupNames", &UIComponent::m_UIGroupNames),
                         engine::Field("uiGroupDepths", &UIComponent::m_UIGroupDepths),
                         engine::Field("screenSize", &UIComponent::m_ScreenSize),
                     });
}

// Null until Awake has made the root and again once the root is destroyed, which is how AddUIGroup
// knows to refuse.
engine::Transform* UIComponent::InstanceRoot() const {
  auto root = m_InstanceRoot.lock();
  return root && root->IsAlive() ? root->GetTransform() : nullptr;
}

void UIComponent::Awake() {
  auto resources = ComponentRegistry::Get<ResourceComponent>();
  if (!resources) {
    AppEnvironment::ReportFatal("The UI component needs a resource component before it in the boot scene.");
    return;
  }
  SetResourceManager(resources.get());
  // Events are optional, unlike resources: without an event component the pool is simply not set.
  if (auto events = ComponentRegistry::Get<EventComponent>()) SetEventPool(events.get(), this);
  // The pool setters serve as the validation here: what they throw for a bad value becomes a fatal
  // start-up error with their message.
  try {
    SetInstanceAutoReleaseInterval(m_InstanceAutoReleaseInterval);
    SetInstanceCapacity(m_InstanceCapacity);
    SetInstanceExpireTime(m_InstanceExpireTime);
    SetInstancePriority(m_InstancePriority);
  } catch (const std::exception& e) {
    AppEnvironment::ReportFatal(std::string("The UI component's instance pool settings are invalid: ") + e.what());
    return;
  }

  engine::World& world = GetWorld();
  const int uiLayer = engine::Layers::NameToLayer("UI");
  engine::SceneObject* root = world.CreateObject("UI Form Instances", GetTransform(), engine::TransformKind::Rect);
  // Has to be set before groups are added, because each group object copies its layer from the
  // root.
  root->SetLayer(uiLayer);
  root->AddComponent<engine::Canvas>()->FitToScreen(m_ScreenSize);
  // Must be stored before the group loop, since AddUIGroup reaches the root only through
  // InstanceRoot().
  m_InstanceRoot = engine::WeakFrom(root);

  engine::SceneObject* helperObject = world.CreateObject("UI Form Helper", GetTransform());
  // The type is looked up first so that an unknown name gives null without calling AddComponent.
  // The cast then rejects a registered type that is not a form helper, and both cases end in the
  // same fatal error.
  auto* helper = dynamic_cast<UIFormHelperBase*>(
      world.Types().Find(m_UIFormHelperTypeName) ? helperObject->AddComponent(m_UIFormHelperTypeName) : nullptr);
  if (helper == nullptr) {
    AppEnvironment::ReportFatal("The UI form helper type '" + m_UIFormHelperTypeName +
                                "' is not a registered UI form helper.");
    return;
  }
  SetUIFormHelper(helper);

  // Three names with two depths are fatal, while two empty lists pass and simply add no groups.
  if (m_UIGroupNames.size() != m_UIGroupDepths.size()) {
    AppEnvironment::ReportFatal("The UI component has " + std::to_string(m_UIGroupNames.size()) +
                                " uiGroupNames but " + std::to_string(m_UIGroupDepths.size()) +
                                " uiGroupDepths; give one depth per group.");
    return;
  }
  for (std::size_t i = 0; i < m_UIGroupNames.size(); ++i) {
    // An empty or repeated name makes AddUIGroup return false, so a duplicate here is fatal,
    // whereas the sound component only warns about one.
    if (!AddUIGroup(m_UIGroupNames[i], m_UIGroupDepths[i])) {
      AppEnvironment::ReportFatal("Failed to add UI group '" + m_UIGroupNames[i] + "'.");
      return;
    }
  }
  FrameworkComponent::Awake();
}

bool UIComponent::AddUIGroup(const std::string& uiGroupName, int depth) {
  engine::Transform* root = InstanceRoot();
  // These refusals come before any object is created, so they leave nothing behind in the scene.
  if (root == nullptr || uiGroupName.empty() || HasUIGroup(uiGroupName)) return false;
  engine::World& world = GetWorld();
  // Checked before the group object is made, so an unregistered helper type needs no clean-up.
  if (world.Types().Find(m_UIGroupHelperTypeName) == nullptr) {
    engine::LogError("The UI group helper type '{}' is not registered; UI group '{}' is not added.",
                     m_UIGroupHelperTypeName, uiGroupName);
    return false;
  }
  engine::SceneObject* object = world.CreateObject("UI Group - " + uiGroupName, root, engine::TransformKind::Rect);
  object->SetLayer(root->GetSceneObject()->GetLayer());
  auto* helper = dynamic_cast<UIGroupHelperBase*>(object->AddComponent(m_UIGroupHelperTypeName));
  if (helper == nullptr) {
    engine::LogError("The UI group helper type '{}' is not a UI group helper; UI group '{}' is not added.",
                     m_UIGroupHelperTypeName, uiGroupName);
    // The group object already exists by now, so it is removed at once; otherwise an object
    // without a usable helper would stay under the root.
    world.DestroyImmediate(object);
    return false;
  }
  // Qualified to reach the manager's three-argument version, which this class's two-argument
  // function of the same name hides.
  return UIManager::AddUIGroup(uiGroupName, depth, helper);
}

void UIComponent::Update() {
  const auto& time = GetWorld().GetTime();
  UIManager::Update(static_cast<float>(time.DeltaTime()), static_cast<float>(time.UnscaledDeltaTime()));
}

void UIComponent::OnDestroy() {
  UIManager::Shutdown();
  FrameworkComponent::OnDestroy();
}

}  // namespace framework
