// The framework's form component: one per form instance, holding what the
// UI manager knows of the opening (serial id, asset, group, depth) and
// passing the life cycle on to the form's logic. A hook that throws a
// std::exception is logged with the form's serial id and asset name.
#pragma once

#include <any>
#include <string>

#include "engine/scene/component_types.h"

namespace framework {

class UIFormLogic;
class UIGroup;

class UIForm final : public engine::Component {
 public:
  const char* TypeName() const override { return "UIForm"; }
  static engine::ComponentTypeInfo TypeInfo();

  int SerialId() const { return m_SerialId; }
  const std::string& UIFormAssetName() const { return m_UIFormAssetName; }
  // The instance this form lives on (its scene object).
  engine::SceneObject* Handle() const { return GetSceneObject(); }
  UIGroup* GetUIGroup() const { return m_UIGroup; }
  // 1 for the lowest form of the group, the form count for the topmost.
  int DepthInUIGroup() const { return m_DepthInUIGroup; }
  bool PauseCoveredUIForm() const { return m_PauseCoveredUIForm; }
  // The logic found on the instance at its first init (null when it has none).
  UIFormLogic* Logic() const;

  // Called by the UI manager. OnInit binds the opening; a new instance also
  // finds its logic and runs the logic's OnInit.
  void OnInit(int serialId, const std::string& uiFormAssetName, UIGroup* uiGroup, bool pauseCoveredUIForm,
              bool isNewInstance, const std::any& userData);
  void OnRecycle();
  void OnOpen(const std::any& userData);
  void OnClose(bool isShutdown, const std::any& userData);
  void OnPause();
  void OnResume();
  void OnCover();
  void OnReveal();
  void OnRefocus(const std::any& userData);
  void OnUpdate(float elapseSeconds, float realElapseSeconds);
  void OnDepthChanged(int uiGroupDepth, int depthInUIGroup);

 private:
  // Runs `call` on the live logic; a std::exception is logged with `hook`.
  template <class F>
  void RunLogic(const char* hook, F&& call);

  int m_SerialId = 0;
  std::string m_UIFormAssetName;
  UIGroup* m_UIGroup = nullptr;
  int m_DepthInUIGroup = 0;
  bool m_PauseCoveredUIForm = false;
  std::weak_ptr<UIFormLogic> m_Logic;
};

}  // namespace framework
