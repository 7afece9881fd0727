// The logic of a UI form: the component a form's template carries and the
// UI manager drives through its life cycle (init, open, cover and reveal,
// pause and resume, refocus, per-frame update, depth changes, close,
// recycle).
#pragma once

#include <any>

#include "engine/scene/component_types.h"

namespace framework {

class UIForm;

class UIFormLogic : public engine::Component {
 public:
  const char* TypeName() const override { return "UIFormLogic"; }
  static engine::ComponentTypeInfo TypeInfo();

  // The framework form on the same object (null before the first open).
  UIForm* GetUIForm() const;
  // True from open to close.
  bool Available() const { return m_Available; }
  // Whether the form's object is shown; setting it (de)activates the object.
  bool Visible() const;
  void SetVisible(bool visible);

  // Hooks, each called by the framework form. The base behaviour: open makes
  // the form available and visible; close and pause hide it; resume shows it
  // again; the others do nothing.
  virtual void OnInit(const std::any& userData, bool isItem);
  virtual void OnRecycle() {}
  virtual void OnOpen(const std::any& userData);
  virtual void OnClose(bool isShutdown, const std::any& userData);
  virtual void OnPause();
  virtual void OnResume();
  virtual void OnCover() {}
  virtual void OnReveal() {}
  virtual void OnRefocus(const std::any& userData) { (void)userData; }
  virtual void OnUpdate(float elapseSeconds, float realElapseSeconds) {
    (void)elapseSeconds;
    (void)realElapseSeconds;
  }
  virtual void OnDepthChanged(int uiGroupDepth, int depthInUIGroup) {
    (void)uiGroupDepth;
    (void)depthInUIGroup;
  }
  // Language switch: re-applies the main font to the form's labels.
  virtual void ChangeRichTextFont() {}

 private:
  bool m_Available = false;
};

}  // namespace framework
