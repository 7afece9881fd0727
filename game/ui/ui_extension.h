// Static helpers on the UI manager: forms by the id of their DRUIForm row,
// group transforms, the native dialog, and three frame-stepped fades.
#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "engine/scene/rect_transform.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/slider.h"
#include "framework/ui/ui_manager.h"
#include "game/datatable/rows_presentation.h"
#include "game/ui/dialog_form.h"
#include "game/ui/frame_routines.h"
#include "game/ui/ugui_form.h"

namespace Brackenly::UI {

class UIExtension {
 public:
  // The group whose forms load from the UI item path.
  static constexpr const char* ItemGroupName = "Item";

  // The DRUIForm row with that id, or null (no table or no row).
  static std::shared_ptr<const DRUIForm> GetUIFormRow(std::int32_t uiFormId);

  // Opens the row's form in the row's group at the UI-form load priority;
  // the serial id, or nothing when the row is missing or a single-instance
  // form of that asset is already loading or open. Rows of group "Item"
  // load from the UI item path.
  static std::optional<std::int32_t> OpenUIForm(framework::UIManager& uiComponent, std::int32_t uiFormId,
                                                std::any userData = {});
  // Looked up under the UI form path whatever the row's group; an empty
  // group name asks the manager, otherwise only that group (missing: false).
  static bool HasUIForm(const framework::UIManager& uiComponent, std::int32_t uiFormId,
                        const std::string& uiGroupName = std::string());
  static UGuiForm* GetUIForm(const framework::UIManager& uiComponent, std::int32_t uiFormId,
                             const std::string& uiGroupName = std::string());
  // Closes the framework form that owns this logic, without user data.
  static void CloseUIForm(framework::UIManager& uiComponent, UGuiForm& uiForm);
  // The same close with `userData` for the form's logic (a Lua form's close
  // function).
  static void CloseUIForm(framework::UIManager& uiComponent, UGuiForm& uiForm, const std::any& userData);
  // The transform of the group's helper, or null when there is no such group.
  static engine::Transform* GetUIGroupTransform(const framework::UIManager& uiComponent,
                                                const std::string& uiGroupName);

  // The native dialog: built from the built-in template on first use and
  // reused; the UI manager argument is ignored.
  static void OpenDialog(framework::UIManager& uiComponent, const DialogParams& dialogParams);
  static void OpenNativeDialog(const DialogParams& dialogParams);
  // Destroys the dialog without closing it (a pause it set stays).
  static void CloseNativeDialog(framework::UIManager& uiComponent);
  static void CloseNativeDialog();
  // The live dialog, or null.
  static DialogForm* NativeDialog();

  // Routines not yet started: the value moves linearly from its value at
  // the first step to the target over `duration` seconds of scaled time,
  // one step per frame, and ends exactly on the target (at once for a
  // duration of 0). A destroyed target ends the routine.
  static std::unique_ptr<FrameRoutine> FadeToAlpha(engine::CanvasGroup& canvasGroup, float alpha, float duration);
  static std::unique_ptr<FrameRoutine> FadeToScale(engine::RectTransform& rectTransform, glm::vec3 scale,
                                                   float duration);
  static std::unique_ptr<FrameRoutine> SmoothValue(engine::Slider& slider, float value, float duration);
  // Runs FadeToScale on a routine runner of the transform's own object (added
  // when missing), replacing a scale fade started this way that is still
  // running there, so quick successive calls never fight. Returns the
  // routine's id on that runner.
  static int StartFadeToScale(engine::RectTransform& rectTransform, glm::vec3 scale, float duration);

 private:
  static inline std::weak_ptr<DialogForm> m_DialogForm;
  static inline std::weak_ptr<engine::SceneObject> m_DialogInstance;  // the template's root copy
};

}  // namespace Brackenly::UI
