// The UI manager: named groups of forms, forms opened from assets loaded
// through the resource manager, and a pool of form instances reused by
// asset name.
//
// Opening takes a serial id at once (1, 2, ...). A form whose asset has an
// unused instance in the pool opens inside OpenUIForm; otherwise the asset
// is loaded and the form opens when the resource manager delivers it.
// Closing hides the form at once; at the next Update the form is recycled
// and its instance becomes reusable. The pool releases instances beyond its
// capacity or unused for its expire time (checked every auto-release
// interval, on real time). Notifications go to the callbacks and, with an
// event pool set, are fired as events too.
#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/event/event_pool.h"
#include "framework/objectpool/object_pool.h"
#include "framework/resource/resource_manager.h"
#include "framework/ui/ui_events.h"
#include "framework/ui/ui_form.h"
#include "framework/ui/ui_group.h"
#include "framework/ui/ui_helpers.h"

namespace framework {

// Each optional; without a failure callback the message is logged.
struct UIManagerCallbacks {
  std::function<void(UIForm& uiForm, float duration, const std::any& userData)> OpenUIFormSuccess;
  std::function<void(const UIFormRequest& request, const std::string& errorMessage)> OpenUIFormFailure;
  std::function<void(const UIFormRequest& request, float progress)> OpenUIFormUpdate;
  std::function<void(const UIFormRequest& request, const std::string& dependencyAssetName, int loadedCount,
                     int totalCount)>
      OpenUIFormDependencyAsset;
  std::function<void(int serialId, const std::string& uiFormAssetName, const std::string& uiGroupName,
                     const std::any& userData)>
      CloseUIFormComplete;
};

class UIManager {
 public:
  UIManager();
  virtual ~UIManager();
  UIManager(const UIManager&) = delete;
  UIManager& operator=(const UIManager&) = delete;

  // Where form assets come from; required before OpenUIForm. Must outlive
  // the loads it was asked for.
  void SetResourceManager(ResourceManager* resourceManager) { m_ResourceManager = resourceManager; }
  // Makes, places and releases instances; required before OpenUIForm.
  void SetUIFormHelper(UIFormHelperBase* helper);
  UIFormHelperBase* GetUIFormHelper() const;
  void SetCallbacks(UIManagerCallbacks callbacks) { m_Callbacks = std::move(callbacks); }
  // Also fires every notification on `eventPool` with `sender` (null: none).
  void SetEventPool(EventPool* eventPool, const void* sender);

  // The instance pool (setters of capacity and expire time release at once).
  float InstanceAutoReleaseInterval() const;
  void SetInstanceAutoReleaseInterval(float seconds);
  int InstanceCapacity() const;
  void SetInstanceCapacity(int capacity);
  float InstanceExpireTime() const;
  void SetInstanceExpireTime(float seconds);
  int InstancePriority() const;
  void SetInstancePriority(int priority);
  // Instances in the pool, open or hidden.
  int InstanceCount() const;
  // A locked instance is never released; a lower priority goes first.
  void SetUIFormInstanceLocked(const engine::Object* uiFormInstance, bool locked);
  void SetUIFormInstancePriority(const engine::Object* uiFormInstance, int priority);

  // Groups. AddUIGroup is false when the name is taken; it tells the helper
  // the group's depth.
  int UIGroupCount() const { return static_cast<int>(m_Groups.size()); }
  bool HasUIGroup(const std::string& uiGroupName) const { return GetUIGroup(uiGroupName) != nullptr; }
  UIGroup* GetUIGroup(const std::string& uiGroupName) const;
  std::vector<UIGroup*> GetAllUIGroups() const;
  bool AddUIGroup(const std::string& uiGroupName, UIGroupHelperBase* uiGroupHelper);
  bool AddUIGroup(const std::string& uiGroupName, int uiGroupDepth, UIGroupHelperBase* uiGroupHelper);

  // Open forms.
  bool HasUIForm(int serialId) const { return GetUIForm(serialId) != nullptr; }
  bool HasUIForm(const std::string& uiFormAssetName) const { return GetUIForm(uiFormAssetName) != nullptr; }
  UIForm* GetUIForm(int serialId) const;
  UIForm* GetUIForm(const std::string& uiFormAssetName) const;
  std::vector<UIForm*> GetUIForms(const std::string& uiFormAssetName) const;
  // By group in the order they were added, topmost first within a group.
  std::vector<UIForm*> GetAllLoadedUIForms() const;
  // True when the form is open in one of the groups.
  bool IsValidUIForm(const UIForm* uiForm) const;

  // Forms whose asset is still loading.
  bool IsLoadingUIForm(int serialId) const { return m_UIFormsBeingLoaded.count(serialId) != 0; }
  bool IsLoadingUIForm(const std::string& uiFormAssetName) const;
  std::vector<int> GetAllLoadingUIFormSerialIds() const;

  // Opens a form of the asset in the group; returns its serial id. Throws
  // FrameworkException without a resource manager or helper, for an empty
  // asset name or a group that does not exist.
  int OpenUIForm(const std::string& uiFormAssetName, const std::string& uiGroupName, int priority = 0,
                 bool pauseCoveredUIForm = false, std::any userData = {});
  // Closes an open form, or cancels one still loading (nothing opens, no
  // notification). Throws FrameworkException for an unknown serial id.
  void CloseUIForm(int serialId, const std::any& userData = {});
  // Throws FrameworkException when the form is not open.
  void CloseUIForm(UIForm& uiForm, const std::any& userData = {});
  void CloseAllLoadedUIForms(const std::any& userData = {});
  void CloseAllLoadingUIForms();
  // Moves an open form to the top of its group, then OnRefocus.
  void RefocusUIForm(UIForm& uiForm, const std::any& userData = {});

  void Update(float elapseSeconds, float realElapseSeconds);
  // Closes every form (isShutdown true), forgets loads in flight (their
  // assets are given back on arrival), drops the groups and releases every
  // instance.
  void Shutdown();

 private:
  class InstanceObject;
  struct LoadRequest;
  struct Recycle {
    std::shared_ptr<UIForm> form;
    const void* instance;
  };

  UIFormHelperBase& RequireHelper() const;
  void OnLoadSuccess(const std::string& assetName, const std::shared_ptr<engine::Asset>& asset, float duration,
                     const LoadRequest& request);
  void OnLoadFailure(const std::string& assetName, LoadResourceStatus status, const std::string& message,
                     const LoadRequest& request);
  void InternalOpenUIForm(const UIFormRequest& request, UIGroup& group, InstanceObject& instance, bool isNewInstance,
                          float duration);
  void ReportFailure(const UIFormRequest& request, const std::string& message);

  ResourceManager* m_ResourceManager = nullptr;
  std::weak_ptr<UIFormHelperBase> m_Helper;
  UIManagerCallbacks m_Callbacks;
  EventPool* m_EventPool = nullptr;
  const void* m_EventSender = nullptr;
  std::unique_ptr<ObjectPool<InstanceObject>> m_InstancePool;
  std::vector<std::unique_ptr<UIGroup>> m_Groups;   // in the order added
  std::map<int, std::string> m_UIFormsBeingLoaded;  // serial id -> asset name
  std::vector<Recycle> m_RecycleQueue;
  int m_Serial = 0;
  bool m_IsShutdown = false;
  // Load callbacks check it: a manager gone before its loads arrive only
  // gives their assets back.
  std::shared_ptr<UIManager*> m_Alive;
};

}  // namespace framework
