/*
 * Turns form table ids into calls on the UI manager and runs the single native dialog. Opening and
 * finding a form both start from its table row, which supplies the asset name; closing starts from
 * the form logic and goes to the framework form that owns it. The native dialog bypasses the
 * manager: two static weak references track its DialogForm and the root of its copy, and they are
 * set and cleared together.
 */
#include "game/ui/ui_extension.h"

#include "engine/core/log.h"
#include "engine/scene/world.h"
#include "engine/template/template_asset.h"
#include "framework/ui/ui_form.h"
#include "framework/ui/ui_group.h"
#include "game/entry/asset_utility.h"
#include "game/entry/builtin_data_component.h"
#include "game/entry/constant.h"
#include "game/entry/game_entry.h"

namespace Brackenly::UI {

std::optional<std::int32_t> UIExtension::OpenUIForm(framework::UIManager& uiComponent, std::int32_t uiFormId,
                                                    std::any userData) {
  auto row = GetUIFormRow(uiFormId);
  if (!row) {
    engine::LogWarning("Can not load UI form '{}' from data table.", uiFormId);
    return std::nullopt;
  }
  const std::string assetName = row->UIGroupName == ItemGroupName ? AssetUtility::GetUIItemAsset(row->AssetName)
                                                                  : AssetUtility::GetUIFormAsset(row->AssetName);
  if (!row->AllowMultiInstance) {
    // Both checks are needed: a form still loading is not open yet, so a quick second call would
    // otherwise start another load. This refusal is not logged, unlike a missing row.
    if (uiComponent.IsLoadingUIForm(assetName) || uiComponent.HasUIForm(assetName)) return std::nullopt;
  }
  return uiComponent.OpenUIForm(assetName, row->UIGroupName, Constant::AssetPriority::UIFormAsset,
                                row->PauseCoveredUIForm, std::move(userData));
}

namespace {

framework::UIForm* FindForm(const framework::UIManager& uiComponent, std::int32_t uiFormId,
                            const std::string& uiGroupName) {
  auto row = UIExtension::GetUIFormRow(uiFormId);
  if (!row) return nullptr;
  const std::string assetName = AssetUtility::GetUIFormAsset(row->AssetName);
  // An empty name means no group filter, while an unknown group name yields null rather than
  // falling back to the manager.
  if (uiGroupName.empty()) return uiComponent.GetUIForm(assetName);
  framework::UIGroup* group = uiComponent.GetUIGroup(uiGroupName);
  return group != nullptr ? group->GetUIForm(assetName) : nullptr;
}

}  // namespace

bool UIExtension::HasUIForm(const framework::UIManager& uiComponent, std::int32_t uiFormId,
                            const std::string& uiGroupName) {
  return FindForm(uiComponent, uiFormId, uiGroupName) != nullptr;
}

UGuiForm* UIExtension::GetUIForm(const framework::UIManager& uiComponent, std::int32_t uiFormId,
                                 const std::string& uiGroupName) {
  framework::UIForm* form = FindForm(uiComponent, uiFormId, uiGroupName);
  // A form whose logic is not a UGuiForm gives null here, even though HasUIForm reports true for
  // it.
  return form != nullptr ? dynamic_cast<UGuiForm*>(form->Logic()) : nullptr;
}

void UIExtension::CloseUIForm(framework::UIManager& uiComponent, UGuiForm& uiForm) {
  CloseUIForm(uiComponent, uiForm, std::any());
}

void UIExtension::CloseUIForm(framework::UIManager& uiComponent, UGuiForm& uiForm, const std::any& userData) {
  framework::UIForm* form = uiForm.GetUIForm();
  // The logic may sit on an object that no framework form owns; the manager needs that form, so
  // the call ends with a warning.
  if (form == nullptr) {
    engine::LogWarning("Form logic on '{}' belongs to no UI form; nothing to close.",
                       uiForm.GetSceneObject() != nullptr ? uiForm.GetSceneObject()->GetName() : std::string());
    return;
  }
  uiComponent.CloseUIForm(*form, userData);
}

engine::Transform* UIExtension::GetUIGroupTransform(const framework::UIManager& uiComponent,
                                                    const std::string& uiGroupName) {
  framework::UIGroup* group = uiComponent.GetUIGroup(uiGroupName);
  if (group == nullptr) return nullptr;
  framework::UIGroupHelperBase* helper = group->Helper();
  return helper != nullptr ? helper->GetTransform() : nullptr;
}

void UIExtension::OpenDialog(framework::UIManager& /*uiComponent*/, const DialogParams& dialogParams) {
  OpenNativeDialog(dialogParams);
}

DialogForm* UIExtension::NativeDialog() {
  auto dialog = m_DialogForm.lock();
  // A destroyed dialog counts as none, which makes the next OpenNativeDialog build a new copy.
  return dialog && dialog->IsAlive() ? dialog.get() : nullptr;
}

void UIExtension::OpenNativeDialog(const DialogParams& dialogParams) {
  DialogForm* dialog = NativeDialog();
  if (dialog == nullptr) {
    BuiltinDataComponent* builtin = GameEntry::BuiltinData();
    const auto* dialogTemplate = builtin != nullptr ? builtin->DialogFormTemplate().get() : nullptr;
    if (dialogTemplate == nullptr) {
      engine::LogError("The native dialog can not open: the built-in data has no dialog form template.");
      return;
    }
    engine::SceneObject* instance = engine::Instantiate(*dialogTemplate, builtin->GetWorld());
    // The search includes inactive objects and children, so the DialogForm need not be on the
    // root. That is why the root is tracked separately for destruction.
    dialog = instance->GetComponentInChildren<DialogForm>(true);
    if (dialog == nullptr) {
      // Removes the useless copy at once; neither weak reference has been set yet, so the next
      // call starts over from the template.
      builtin->GetWorld().DestroyImmediate(instance);
      engine::LogError("The dialog form template '{}' has no DialogForm component.", dialogTemplate->GetName());
      return;
    }
    m_DialogForm = engine::WeakFrom(dialog);
    m_DialogInstance = engine::WeakFrom(instance);
  }
  // Runs for a new and a reused dialog alike, so each call passes its own parameters to the form.
  dialog->OnOpen(std::any(dialogParams));
}

void UIExtension::CloseNativeDialog(framework::UIManager& /*uiComponent*/) { CloseNativeDialog(); }

void UIExtension::CloseNativeDialog() {
  // Locked before the resets, since the root is still needed below. With both references cleared
  // first, an open that follows builds a fresh copy instead of reusing the one being destroyed.
  // With no dialog, the call does nothing.
  auto instance = m_DialogInstance.lock();
  m_DialogForm.reset();
  m_DialogInstance.reset();
  if (instance && instance->IsAlive()) instance->GetWorld().Destroy(instance.get());
}

}  // namespace Brackenly::UI
