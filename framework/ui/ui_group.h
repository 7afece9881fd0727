// A UI group: an ordered stack of open forms (topmost first) with a depth.
// Refresh walks the stack from the top and decides which forms are covered
// (everything below the topmost visible one) and paused (everything below a
// form that pauses the forms it covers, or all of them while the group is
// paused), and hands each form its depth in the group.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/ui/ui_form.h"
#include "framework/ui/ui_helpers.h"

namespace framework {

class UIGroup {
 public:
  UIGroup(std::string name, int depth, UIGroupHelperBase* helper);

  const std::string& Name() const { return m_Name; }
  int Depth() const { return m_Depth; }
  // Tells the helper and every form of the group.
  void SetDepth(int depth);
  // A paused group pauses and covers every form in it.
  bool Pause() const { return m_Pause; }
  void SetPause(bool pause);
  int UIFormCount() const { return static_cast<int>(m_Infos.size()); }
  // The topmost form, or null.
  UIForm* CurrentUIForm() const;
  UIGroupHelperBase* Helper() const;

  bool HasUIForm(int serialId) const;
  bool HasUIForm(const std::string& uiFormAssetName) const;
  UIForm* GetUIForm(int serialId) const;
  UIForm* GetUIForm(const std::string& uiFormAssetName) const;
  std::vector<UIForm*> GetUIForms(const std::string& uiFormAssetName) const;
  // Topmost first.
  std::vector<UIForm*> GetAllUIForms() const;

  // The UI manager's operations on the stack.
  void AddUIForm(UIForm& uiForm);     // on top, not yet paused or covered
  bool RemoveUIForm(UIForm& uiForm);  // runs OnCover/OnPause first when due
  void RefocusUIForm(UIForm& uiForm);  // to the top
  void Refresh();
  void Update(float elapseSeconds, float realElapseSeconds);

 private:
  struct FormInfo {
    std::shared_ptr<UIForm> form;
    bool paused = true;   // a new form counts as paused and covered until the
    bool covered = true;  // first refresh resumes and reveals it
    bool removed = false;
  };
  std::shared_ptr<FormInfo> Find(const UIForm& uiForm) const;
  static bool Live(const FormInfo& info) { return !info.removed && info.form->IsAlive(); }
  static void UpdateForms(const std::vector<std::shared_ptr<FormInfo>>& infos, float elapseSeconds,
                          float realElapseSeconds);

  std::string m_Name;
  int m_Depth;
  bool m_Pause = false;
  std::weak_ptr<UIGroupHelperBase> m_Helper;
  std::vector<std::shared_ptr<FormInfo>> m_Infos;  // topmost first
  std::vector<std::shared_ptr<FormInfo>> m_Snapshot;  // Update's walk
  bool m_Updating = false;
};

}  // namespace framework
