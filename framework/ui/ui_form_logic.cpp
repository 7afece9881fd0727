/*
 * Default behaviour of a form's logic, which ties the form's life cycle to the active state of its
 * scene object. Open and close also switch the available flag; pause and resume change visibility
 * alone.
 */
#include "framework/ui/ui_form_logic.h"

#include "engine/scene/scene_object.h"
#include "framework/ui/ui_form.h"

namespace framework {

engine::ComponentTypeInfo UIFormLogic::TypeInfo() { return engine::DescribeComponent<UIFormLogic>("UIFormLogic", {}); }

UIForm* UIFormLogic::GetUIForm() const { return GetComponent<UIForm>(); }

bool UIFormLogic::Visible() const { return GetSceneObject() != nullptr && GetSceneObject()->ActiveSelf(); }

void UIFormLogic::SetVisible(bool visible) {
  // The object is touched only when its state really differs, so repeated calls cause no further
  // activation.
  if (GetSceneObject() != nullptr && GetSceneObject()->ActiveSelf() != visible) GetSceneObject()->SetActive(visible);
}

void UIFormLogic::OnInit(const std::any& userData, bool isItem) {
  (void)userData;
  (void)isItem;
}

// The flag is set before the object is activated, and OnClose clears it after hiding. An override
// must call the base, since nothing else sets the flag.
void UIFormLogic::OnOpen(const std::any& userData) {
  (void)userData;
  m_Available = true;
  SetVisible(true);
}

void UIFormLogic::OnClose(bool isShutdown, const std::any& userData) {
  (void)isShutdown;
  (void)userData;
  SetVisible(false);
  m_Available = false;
}

void UIFormLogic::OnPause() { SetVisible(false); }

void UIFormLogic::OnResume() { SetVisible(true); }

}  // namespace framework
