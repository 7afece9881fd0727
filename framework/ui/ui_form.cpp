/*
 * Connects the group's calls to the logic component found on the same scene object. OnInit binds
 * an instance to one opening and, for a new instance, looks the logic up; the later hooks reach
 * that logic through RunLogic. The form itself keeps just the binding and its depth, while the
 * logic is held weakly and checked at each use.
 */
#include "framework/ui/ui_form.h"

#include <exception>

#include "engine/core/log.h"
#include "engine/scene/scene_object.h"
#include "framework/ui/ui_form_logic.h"

namespace framework {

engine::ComponentTypeInfo UIForm::TypeInfo() { return engine::DescribeComponent<UIForm>("UIForm", {}); }

UIFormLogic* UIForm::Logic() const {
  auto logic = m_Logic.lock();
  return logic && logic->IsAlive() ? logic.get() : nullptr;
}

// All hooks pass through here. Without a live logic the call is skipped silently, and a
// std::exception stops at this point, so the caller carries on with its other forms. Anything else
// thrown passes through.
template <class F>
void UIForm::RunLogic(const char* hook, F&& call) {
  UIFormLogic* logic = Logic();
  if (logic == nullptr) return;
  try {
    call(*logic);
  } catch (const std::exception& e) {
    engine::LogError("UI form [{}] '{}' failed in {}: {}", m_SerialId, m_UIFormAssetName, hook, e.what());
  }
}

// The binding is stored before any hook runs, so the logic's OnInit can already read the serial
// id, asset name and group.
void UIForm::OnInit(int serialId, const std::string& uiFormAssetName, UIGroup* uiGroup, bool pauseCoveredUIForm,
                    bool isNewInstance, const std::any& userData) {
  m_SerialId = serialId;
  m_UIFormAssetName = uiFormAssetName;
  m_UIGroup = uiGroup;
  m_DepthInUIGroup = 0;
  m_PauseCoveredUIForm = pauseCoveredUIForm;
  // A reused instance keeps the m_Logic of its first init, and the logic's OnInit does not run
  // again.
  if (!isNewInstance) return;

  m_Logic = engine::WeakFrom(GetSceneObject()->GetComponent<UIFormLogic>());
  // The form stays bound even without logic; its later hooks then do nothing.
  if (Logic() == nullptr) {
    engine::LogError("UI form [{}] '{}' has no form logic component.", serialId, uiFormAssetName);
    return;
  }
  // The framework never opens item forms; those are marked by their template.
  RunLogic("OnInit", [&](UIFormLogic& logic) { logic.OnInit(userData, false); });
}

// The logic runs first and can still read the last depth. The serial id and asset name stay as
// they were until the next OnInit.
void UIForm::OnRecycle() {
  RunLogic("OnRecycle", [](UIFormLogic& logic) { logic.OnRecycle(); });
  m_DepthInUIGroup = 0;
}

void UIForm::OnOpen(const std::any& userData) {
  RunLogic("OnOpen", [&](UIFormLogic& logic) { logic.OnOpen(userData); });
}

void UIForm::OnClose(bool isShutdown, const std::any& userData) {
  RunLogic("OnClose", [&](UIFormLogic& logic) { logic.OnClose(isShutdown, userData); });
}

void UIForm::OnPause() {
  RunLogic("OnPause", [](UIFormLogic& logic) { logic.OnPause(); });
}

void UIForm::OnResume() {
  RunLogic("OnResume", [](UIFormLogic& logic) { logic.OnResume(); });
}

void UIForm::OnCover() {
  RunLogic("OnCover", [](UIFormLogic& logic) { logic.OnCover(); });
}

void UIForm::OnReveal() {
  RunLogic("OnReveal", [](UIFormLogic& logic) { logic.OnReveal(); });
}

void UIForm::OnRefocus(const std::any& userData) {
  RunLogic("OnRefocus", [&](UIFormLogic& logic) { logic.OnRefocus(userData); });
}

void UIForm::OnUpdate(float elapseSeconds, float realElapseSeconds) {
  RunLogic("OnUpdate", [&](UIFormLogic& logic) { logic.OnUpdate(elapseSeconds, realElapseSeconds); });
}

// The depth is stored before the hook, so DepthInUIGroup() already gives the new value inside it,
// and it is kept even when there is no logic.
void UIForm::OnDepthChanged(int uiGroupDepth, int depthInUIGroup) {
  m_DepthInUIGroup = depthInUIGroup;
  RunLogic("OnDepthChanged", [&](UIFormLogic& logic) { logic.OnDepthChanged(uiGroupDepth, depthInUIGroup); });
}

}  // namespace framework
