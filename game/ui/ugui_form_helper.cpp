/*
 * Takes a form instance from template to destruction. InstantiateUIForm builds the object,
 * CreateUIForm hangs it under its group and supplies the framework form, and ReleaseUIForm returns
 * the template asset and destroys the object. The resource manager needed for the release is held
 * weakly and looked up again if it has gone.
 */
#include "game/ui/ugui_form_helper.h"

#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/template/template_asset.h"
#include "framework/components/resource_component.h"
#include "framework/core/exception.h"
#include "framework/registry/component_registry.h"
#include "framework/ui/ui_form.h"
#include "framework/ui/ui_group.h"

namespace Brackenly::UI {

engine::ComponentTypeInfo UGuiFormHelper::TypeInfo() {
  return engine::DescribeComponent<UGuiFormHelper>("UGuiFormHelper", {});
}

// Called for its side effect: the lookup fills m_ResourceComponent ahead of the first release.
void UGuiFormHelper::Start() { ResourceManager(); }

framework::ResourceManager* UGuiFormHelper::ResourceManager() {
  auto held = m_ResourceComponent.lock();
  if (!held || !held->IsAlive()) {
    // Looked up once; a later lookup only replaces a resource component
    // that is gone.
    auto found = framework::ComponentRegistry::Get<framework::ResourceComponent>();
    m_ResourceComponent = found;
    held = found;
  }
  // The downcast holds because m_ResourceComponent is only ever assigned a ResourceComponent.
  // Callers must expect null when none is registered or alive.
  return held && held->IsAlive() ? static_cast<framework::ResourceComponent*>(held.get()) : nullptr;
}

std::shared_ptr<engine::Object> UGuiFormHelper::InstantiateUIForm(const std::shared_ptr<engine::Asset>& uiFormAsset) {
  auto tree = std::dynamic_pointer_cast<engine::TemplateAsset>(uiFormAsset);
  // A null asset fails the cast as well and is reported with an empty name.
  if (!tree) {
    throw framework::FrameworkException("UI form asset '" + (uiFormAsset ? uiFormAsset->GetName() : std::string()) +
                                        "' is not an object template.");
  }
  engine::SceneObject* instance = engine::Instantiate(*tree, GetWorld());
  return instance->shared_from_this();
}

framework::UIForm* UGuiFormHelper::CreateUIForm(const std::shared_ptr<engine::Object>& uiFormInstance,
                                                framework::UIGroup& uiGroup, const std::any& /*userData*/) {
  auto object = std::dynamic_pointer_cast<engine::SceneObject>(uiFormInstance);
  if (!object || !object->IsAlive()) return nullptr;
  framework::UIGroupHelperBase* groupHelper = uiGroup.Helper();
  if (groupHelper == nullptr) return nullptr;
  engine::Transform* transform = object->GetTransform();
  transform->SetParent(groupHelper->GetTransform());
  // Set after the parent change, so the local scale ends at 1 whatever the move did to it.
  transform->SetLocalScale({1.0F, 1.0F, 1.0F});
  // An instance that already carries a framework form keeps it, so reuse does not add a second
  // one.
  auto* form = object->GetComponent<framework::UIForm>();
  return form != nullptr ? form : object->AddComponent<framework::UIForm>();
}

void UGuiFormHelper::ReleaseUIForm(const std::shared_ptr<engine::Asset>& uiFormAsset,
                                   const std::shared_ptr<engine::Object>& uiFormInstance) {
  // A resource manager already shut down holds nothing to give back.
  framework::ResourceManager* resources = ResourceManager();
  // An asset with no counted references is not unloaded. The instance below is destroyed either
  // way, unless it is already dead.
  if (resources != nullptr && uiFormAsset && resources->GetAssetReferenceCount(uiFormAsset->GetName()) > 0) {
    resources->UnloadAsset(uiFormAsset);
  }
  if (auto object = std::dynamic_pointer_cast<engine::SceneObject>(uiFormInstance); object && object->IsAlive()) {
    GetWorld().Destroy(object.get());
  }
}

}  // namespace Brackenly::UI
