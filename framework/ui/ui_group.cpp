/*
 * Keeps the forms of one UI group as a stack, with the topmost at the front of m_Infos, and works
 * out which of them are covered or paused. Adding and refocusing only reorder the list; a Refresh
 * afterwards applies the depths and calls the hooks. Update then runs the forms from the top down
 * to the first paused one. Hooks may change the list at almost any step, so both walks go over a
 * copy of it that shares the entries.
 */
#include "framework/ui/ui_group.h"

#include <algorithm>

#include "framework/core/exception.h"

namespace framework {

UIGroup::UIGroup(std::string name, int depth, UIGroupHelperBase* helper)
    : m_Name(std::move(name)), m_Depth(depth), m_Helper(engine::WeakFrom(helper)) {
  // Tests the member because the parameter has already been moved from.
  if (m_Name.empty()) throw FrameworkException("UI group name is invalid.");
  if (helper == nullptr) throw FrameworkException("UI group '" + m_Name + "' has no group helper.");
}

UIGroupHelperBase* UIGroup::Helper() const {
  auto helper = m_Helper.lock();
  return helper && helper->IsAlive() ? helper.get() : nullptr;
}

// The new depth is stored before Refresh, which passes it to the forms. A helper that is already
// gone is skipped.
void UIGroup::SetDepth(int depth) {
  if (depth == m_Depth) return;
  m_Depth = depth;
  if (UIGroupHelperBase* helper = Helper()) helper->SetDepth(depth);
  Refresh();
}

void UIGroup::SetPause(bool pause) {
  if (pause == m_Pause) return;
  m_Pause = pause;
  Refresh();
}

UIForm* UIGroup::CurrentUIForm() const { return m_Infos.empty() ? nullptr : m_Infos.front()->form.get(); }

bool UIGroup::HasUIForm(int serialId) const { return GetUIForm(serialId) != nullptr; }

bool UIGroup::HasUIForm(const std::string& uiFormAssetName) const { return GetUIForm(uiFormAssetName) != nullptr; }

UIForm* UIGroup::GetUIForm(int serialId) const {
  for (const auto& info : m_Infos) {
    if (info->form->SerialId() == serialId) return info->form.get();
  }
  return nullptr;
}

// With several instances of one asset open, this finds the topmost.
UIForm* UIGroup::GetUIForm(const std::string& uiFormAssetName) const {
  for (const auto& info : m_Infos) {
    if (info->form->UIFormAssetName() == uiFormAssetName) return info->form.get();
  }
  return nullptr;
}

std::vector<UIForm*> UIGroup::GetUIForms(const std::string& uiFormAssetName) const {
  std::vector<UIForm*> forms;
  for (const auto& info : m_Infos) {
    if (info->form->UIFormAssetName() == uiFormAssetName) forms.push_back(info->form.get());
  }
  return forms;
}

std::vector<UIForm*> UIGroup::GetAllUIForms() const {
  std::vector<UIForm*> forms;
  forms.reserve(m_Infos.size());
  for (const auto& info : m_Infos) forms.push_back(info->form.get());
  return forms;
}

// Matches by object identity. The returned pointer keeps the entry alive after it is erased from
// the list, which removal and refocusing rely on.
std::shared_ptr<UIGroup::FormInfo> UIGroup::Find(const UIForm& uiForm) const {
  for (const auto& info : m_Infos) {
    if (info->form.get() == &uiForm) return info;
  }
  return nullptr;
}

// The entry shares ownership of the form, so the form exists at least as long as it is listed. Its
// depth and the state of the forms below stay unchanged until Refresh.
void UIGroup::AddUIForm(UIForm& uiForm) {
  auto info = std::make_shared<FormInfo>();
  info->form = std::static_pointer_cast<UIForm>(uiForm.shared_from_this());
  m_Infos.insert(m_Infos.begin(), std::move(info));
}

// Takes the form through cover and pause, as far as it has not been there yet, before it leaves
// the list. Returns false, with no hook called, when the form is not in this group.
bool UIGroup::RemoveUIForm(UIForm& uiForm) {
  auto info = Find(uiForm);
  if (!info) return false;
  if (!info->covered) {
    info->covered = true;
    uiForm.OnCover();
  }
  if (!info->paused) {
    info->paused = true;
    uiForm.OnPause();
  }
  // An update walk in progress may still hold this entry in its snapshot; the mark makes it skip
  // the form.
  info->removed = true;
  std::erase(m_Infos, info);
  return true;
}

// The entry moves to the front with its covered and paused flags intact, so the next Refresh calls
// just the hooks for what really changed.
void UIGroup::RefocusUIForm(UIForm& uiForm) {
  auto info = Find(uiForm);
  if (!info) throw FrameworkException("Can not find UI form [" + std::to_string(uiForm.SerialId()) + "] '" +
                                      uiForm.UIFormAssetName() + "' in UI group '" + m_Name + "'.");
  std::erase(m_Infos, info);
  m_Infos.insert(m_Infos.begin(), std::move(info));
}

// Example: A, B and C from the top, where B pauses what it covers, and the group is not paused. A
// gets depth 3 and is revealed, B gets 2 and is covered but runs, and C gets 1 and is both covered
// and paused.
void UIGroup::Refresh() {
  // Hooks may open, close or refocus forms, which refreshes again; the walk
  // over this snapshot then stops, the nested refresh having done the work.
  const auto snapshot = m_Infos;
  // Compares which entries are listed and in what order; a changed flag inside an entry does not
  // count.
  auto changed = [&] { return m_Infos != snapshot; };
  bool pause = m_Pause;
  bool cover = false;
  int depth = static_cast<int>(snapshot.size());
  for (const auto& info : snapshot) {
    UIForm& form = *info->form;
    if (!form.IsAlive()) {
      // A dead form still uses up its number, so with the middle one of three dead the others get
      // 3 and 1.
      --depth;
      continue;
    }
    form.OnDepthChanged(m_Depth, depth--);
    if (changed()) return;
    if (pause) {
      if (!info->covered) {
        // Each flag is set before its hook, so a nested refresh sees the step as done and does not
        // call the hook twice.
        info->covered = true;
        form.OnCover();
        if (changed()) return;
      }
      if (!info->paused) {
        info->paused = true;
        form.OnPause();
        if (changed()) return;
      }
      continue;
    }
    if (info->paused) {
      info->paused = false;
      form.OnResume();
      if (changed()) return;
    }
    // Read after the form's own pause state is settled, so it affects only the forms further down.
    if (form.PauseCoveredUIForm()) pause = true;
    if (cover) {
      if (!info->covered) {
        info->covered = true;
        form.OnCover();
        if (changed()) return;
      }
    } else {
      if (info->covered) {
        info->covered = false;
        form.OnReveal();
        if (changed()) return;
      }
      cover = true;
    }
  }
}

void UIGroup::Update(float elapseSeconds, float realElapseSeconds) {
  // Everything below the first paused form is paused too.
  // A form's update may open or close forms of this group, so the walk goes
  // over a snapshot; the snapshot's buffer is kept, so a steady frame
  // allocates nothing. A nested update (rare) takes a copy of its own.
  if (m_Updating) {
    const auto snapshot = m_Infos;
    UpdateForms(snapshot, elapseSeconds, realElapseSeconds);
    return;
  }
  m_Updating = true;
  m_Snapshot.assign(m_Infos.begin(), m_Infos.end());
  struct Done {
    UIGroup& group;
    // Runs even when an update throws, so the group does not stay marked as updating. Clearing the
    // snapshot releases removed forms now instead of at the next frame.
    ~Done() {
      group.m_Snapshot.clear();
      group.m_Updating = false;
    }
  } done{*this};
  UpdateForms(m_Snapshot, elapseSeconds, realElapseSeconds);
}

void UIGroup::UpdateForms(const std::vector<std::shared_ptr<FormInfo>>& infos, float elapseSeconds,
                          float realElapseSeconds) {
  for (const auto& info : infos) {
    // This test must come before the paused one: RemoveUIForm leaves an entry paused, and breaking
    // on it would skip the running forms below.
    if (info->removed || !info->form->IsAlive()) continue;
    if (info->paused) break;
    info->form->OnUpdate(elapseSeconds, realElapseSeconds);
  }
}

}  // namespace framework
