/*
 * Opens, closes and recycles forms, with one pool of instances shared by all groups. OpenUIForm
 * either takes a pooled instance or starts a load that comes back through OnLoadSuccess or
 * OnLoadFailure; both ways of opening end in InternalOpenUIForm. The table of loading serial ids
 * decides what a finished load may do: an id no longer listed was cancelled, and its result is
 * dropped. CloseUIForm takes the form out of its group at once but leaves its instance in use
 * until Update works through the recycle queue. Shutdown depends on its order of steps, since
 * closing forms still needs the groups.
 */
#include "framework/ui/ui_manager.h"

#include <algorithm>
#include <exception>
#include <set>

#include "engine/core/log.h"
#include "engine/template/template_asset.h"
#include "framework/core/exception.h"

namespace framework {

// A pooled form instance: named by its asset, known to the pool by the
// instance object, holding one reference to the asset until released.
class UIManager::InstanceObject final : public ObjectBase {
 public:
  // Takes over the caller's reference to the asset, which OnRelease later hands to the helper
  // together with the instance. The helper is held weakly because the scene may destroy it first.
  InstanceObject(std::string assetName, std::shared_ptr<engine::Asset> asset, std::shared_ptr<engine::Object> instance,
                 UIFormHelperBase* helper)
      : ObjectBase(std::move(assetName)),
        m_Asset(std::move(asset)),
        m_Instance(std::move(instance)),
        m_Helper(engine::WeakFrom(helper)) {}

  // The instance's address is the key FindByTarget looks for, so callers can reach a pool entry
  // knowing just the engine object.
  const void* Target() const override { return m_Instance.get(); }
  const std::shared_ptr<engine::Object>& Instance() const { return m_Instance; }

 protected:
  void OnRelease(bool /*isShutdown*/) override {
    // Without its helper (torn down with the scene) there is nothing left
    // to destroy or give back.
    auto helper = m_Helper.lock();
    if (helper && helper->IsAlive()) helper->ReleaseUIForm(m_Asset, m_Instance);
  }

 private:
  std::shared_ptr<engine::Asset> m_Asset;
  std::shared_ptr<engine::Object> m_Instance;
  std::weak_ptr<UIFormHelperBase> m_Helper;
};

// Gives the request a type of its own inside the load's user data, so the callbacks can cast it
// back with any_cast.
struct UIManager::LoadRequest {
  UIFormRequest request;
};

namespace {

// Names of the nested templates and assets a form template was built from,
// each once, in the order the tree names them.
void CollectDependencies(const engine::TemplateNode& node, std::set<std::string>& seen,
                         std::vector<std::string>& names) {
  // The set filters repeats and the vector keeps the order. For the names A, B, A the second A
  // fails to insert, and the result is A, B.
  auto add = [&](const std::string& name) {
    if (!name.empty() && seen.insert(name).second) names.push_back(name);
  };
  // A nested template is named before the things inside it, so a node nesting P, whose component
  // refers to T, yields P, T.
  if (node.nested) {
    add(node.nested->GetName());
    CollectDependencies(node.nested->Root(), seen, names);
  }
  for (const auto& component : node.components) {
    for (const auto& field : component.fields) {
      // Fields of other types and null asset references are skipped.
      if (const auto* asset = std::get_if<std::shared_ptr<engine::Asset>>(&field.value); asset && *asset) {
        add((*asset)->GetName());
      }
    }
  }
  for (const auto& child : node.children) CollectDependencies(child, seen, names);
}

}  // namespace

// m_Alive is the manager's sign of life: load callbacks keep weak references to it, which expire
// when the manager is destroyed.
UIManager::UIManager()
    : m_InstancePool(std::make_unique<ObjectPool<InstanceObject>>("UI Instance Pool", false, 16, 60.0F, 0)),
      m_Alive(std::make_shared<UIManager*>(this)) {
  m_InstancePool->SetAutoReleaseInterval(60.0F);
}

// Defined here because destroying the pool needs the full InstanceObject type, which the header
// just declares. It closes no forms; that is left to Shutdown.
UIManager::~UIManager() = default;

void UIManager::SetUIFormHelper(UIFormHelperBase* helper) { m_Helper = engine::WeakFrom(helper); }

// Both tests are needed: the component may be freed, or destroyed in the engine while something
// still holds a reference to it.
UIFormHelperBase* UIManager::GetUIFormHelper() const {
  auto helper = m_Helper.lock();
  return helper && helper->IsAlive() ? helper.get() : nullptr;
}

UIFormHelperBase& UIManager::RequireHelper() const {
  UIFormHelperBase* helper = GetUIFormHelper();
  if (helper == nullptr) throw FrameworkException("You must set UI form helper first.");
  return *helper;
}

void UIManager::SetEventPool(EventPool* eventPool, const void* sender) {
  m_EventPool = eventPool;
  m_EventSender = sender;
}

float UIManager::InstanceAutoReleaseInterval() const { return m_InstancePool->AutoReleaseInterval(); }
void UIManager::SetInstanceAutoReleaseInterval(float seconds) { m_InstancePool->SetAutoReleaseInterval(seconds); }
int UIManager::InstanceCapacity() const { return m_InstancePool->Capacity(); }
void UIManager::SetInstanceCapacity(int capacity) { m_InstancePool->SetCapacity(capacity); }
float UIManager::InstanceExpireTime() const { return m_InstancePool->ExpireTime(); }
void UIManager::SetInstanceExpireTime(float seconds) { m_InstancePool->SetExpireTime(seconds); }
int UIManager::InstancePriority() const { return m_InstancePool->Priority(); }
// The cast selects the pool's own priority; SetPriority called on the derived pool takes an
// instance and a priority, as in SetUIFormInstancePriority.
void UIManager::SetInstancePriority(int priority) { static_cast<ObjectPoolBase&>(*m_InstancePool).SetPriority(priority); }
int UIManager::InstanceCount() const { return m_InstancePool->Count(); }

void UIManager::SetUIFormInstanceLocked(const engine::Object* uiFormInstance, bool locked) {
  m_InstancePool->SetLocked(m_InstancePool->FindByTarget(uiFormInstance), locked);
}

void UIManager::SetUIFormInstancePriority(const engine::Object* uiFormInstance, int priority) {
  m_InstancePool->SetPriority(m_InstancePool->FindByTarget(uiFormInstance), priority);
}

UIGroup* UIManager::GetUIGroup(const std::string& uiGroupName) const {
  for (const auto& group : m_Groups) {
    if (group->Name() == uiGroupName) return group.get();
  }
  return nullptr;
}

std::vector<UIGroup*> UIManager::GetAllUIGroups() const {
  std::vector<UIGroup*> groups;
  for (const auto& group : m_Groups) groups.push_back(group.get());
  return groups;
}

bool UIManager::AddUIGroup(const std::string& uiGroupName, UIGroupHelperBase* uiGroupHelper) {
  return AddUIGroup(uiGroupName, 0, uiGroupHelper);
}

// Bad arguments throw, while a taken name returns false and leaves the helper given here
// untouched. The helper hears its depth after the group is listed, so it can already look the
// group up.
bool UIManager::AddUIGroup(const std::string& uiGroupName, int uiGroupDepth, UIGroupHelperBase* uiGroupHelper) {
  if (uiGroupName.empty()) throw FrameworkException("UI group name is invalid.");
  if (uiGroupHelper == nullptr) throw FrameworkException("UI group '" + uiGroupName + "' has no group helper.");
  if (HasUIGroup(uiGroupName)) return false;
  m_Groups.push_back(std::make_unique<UIGroup>(uiGroupName, uiGroupDepth, uiGroupHelper));
  uiGroupHelper->SetDepth(uiGroupDepth);
  return true;
}

// Serial ids come from one counter for all groups, so the first match is the sole one.
UIForm* UIManager::GetUIForm(int serialId) const {
  for (const auto& group : m_Groups) {
    if (UIForm* form = group->GetUIForm(serialId)) return form;
  }
  return nullptr;
}

// The same asset may be open several times. The group added first wins here, whatever the depths
// of the groups are.
UIForm* UIManager::GetUIForm(const std::string& uiFormAssetName) const {
  for (const auto& group : m_Groups) {
    if (UIForm* form = group->GetUIForm(uiFormAssetName)) return form;
  }
  return nullptr;
}

std::vector<UIForm*> UIManager::GetUIForms(const std::string& uiFormAssetName) const {
  std::vector<UIForm*> forms;
  for (const auto& group : m_Groups) {
    auto found = group->GetUIForms(uiFormAssetName);
    forms.insert(forms.end(), found.begin(), found.end());
  }
  return forms;
}

std::vector<UIForm*> UIManager::GetAllLoadedUIForms() const {
  std::vector<UIForm*> forms;
  for (const auto& group : m_Groups) {
    auto found = group->GetAllUIForms();
    forms.insert(forms.end(), found.begin(), found.end());
  }
  return forms;
}

// Reads the form, so the pointer must still refer to an existing object. Membership is tested by
// serial id rather than by address.
bool UIManager::IsValidUIForm(const UIForm* uiForm) const {
  return uiForm != nullptr && uiForm->IsAlive() && HasUIForm(uiForm->SerialId());
}

bool UIManager::IsLoadingUIForm(const std::string& uiFormAssetName) const {
  return std::any_of(m_UIFormsBeingLoaded.begin(), m_UIFormsBeingLoaded.end(),
                     [&](const auto& entry) { return entry.second == uiFormAssetName; });
}

std::vector<int> UIManager::GetAllLoadingUIFormSerialIds() const {
  std::vector<int> ids;
  for (const auto& entry : m_UIFormsBeingLoaded) ids.push_back(entry.first);
  return ids;
}

int UIManager::OpenUIForm(const std::string& uiFormAssetName, const std::string& uiGroupName, int priority,
                          bool pauseCoveredUIForm, std::any userData) {
  if (m_ResourceManager == nullptr) throw FrameworkException("You must set resource manager first.");
  RequireHelper();
  if (uiFormAssetName.empty()) throw FrameworkException("UI form asset name is invalid.");
  if (uiGroupName.empty()) throw FrameworkException("UI group name is invalid.");
  UIGroup* group = GetUIGroup(uiGroupName);
  if (group == nullptr) throw FrameworkException("UI group '" + uiGroupName + "' is not exist.");

  // The serial id is taken after all checks, so a call that throws above uses none up.
  UIFormRequest request{++m_Serial, uiFormAssetName, uiGroupName, pauseCoveredUIForm, std::move(userData)};
  InstanceObject* instance = m_InstancePool->Spawn(uiFormAssetName);
  // An instance destroyed behind the pool's back is dropped, not reused.
  while (instance != nullptr && !instance->Instance()->IsAlive()) {
    // The spawn is undone before the entry is released. Each pass drops one dead instance, so the
    // loop ends at a live one or when the pool has none left under this name.
    m_InstancePool->Unspawn(instance);
    m_InstancePool->ReleaseObject(instance);
    instance = m_InstancePool->Spawn(uiFormAssetName);
  }
  if (instance != nullptr) {
    // The id is returned even if opening fails in here. The caller learns of that through the
    // failure callback, event or log, and GetUIForm finds nothing under the id.
    InternalOpenUIForm(request, *group, *instance, false, 0.0F);
    return request.SerialId;
  }

  // Listed before the load starts, so a callback that arrives during LoadAsset already finds its
  // id.
  m_UIFormsBeingLoaded[request.SerialId] = uiFormAssetName;
  std::weak_ptr<UIManager*> alive = m_Alive;
  // Copied out of the manager, because the success callback must give the asset back even when the
  // manager no longer exists.
  ResourceManager* resources = m_ResourceManager;
  LoadAssetCallbacks callbacks;
  callbacks.LoadAssetSuccess = [alive, resources](const std::string& assetName,
                                                  const std::shared_ptr<engine::Asset>& asset, float duration,
                                                  const UserData& data) {
    auto self = alive.lock();
    if (!self) {
      resources->UnloadAsset(asset);
      return;
    }
    (*self)->OnLoadSuccess(assetName, asset, duration, std::any_cast<const LoadRequest&>(data));
  };
  callbacks.LoadAssetFailure = [alive](const std::string& assetName, LoadResourceStatus status,
                                       const std::string& message, const UserData& data) {
    // With the manager gone there is no asset to return and nobody to tell, so the failure is
    // dropped.
    if (auto self = alive.lock()) (*self)->OnLoadFailure(assetName, status, message, std::any_cast<const LoadRequest&>(data));
  };
  // Saved first, since the request is moved into the load's user data on the next line.
  const int serialId = request.SerialId;
  m_ResourceManager->LoadAsset(uiFormAssetName, priority, std::move(callbacks), LoadRequest{std::move(request)});
  return serialId;
}

// Turns a delivered asset into an open form. Until the instance is registered in the pool, each
// early exit has to unload the asset itself.
void UIManager::OnLoadSuccess(const std::string& assetName, const std::shared_ptr<engine::Asset>& asset,
                              float duration, const LoadRequest& load) {
  const UIFormRequest& request = load.request;
  UIGroup* group = GetUIGroup(request.UIGroupName);
  UIFormHelperBase* helper = GetUIFormHelper();
  // Closed while loading, or the manager shut down: the asset goes back.
  if (m_UIFormsBeingLoaded.erase(request.SerialId) == 0 || group == nullptr || helper == nullptr) {
    m_ResourceManager->UnloadAsset(asset);
    return;
  }

  // Only template assets can list dependencies. They are already loaded by now, so the count
  // merely runs through them: three names are reported as 1 of 3, 2 of 3 and 3 of 3.
  if (auto tree = std::dynamic_pointer_cast<engine::TemplateAsset>(asset)) {
    std::set<std::string> seen;
    std::vector<std::string> dependencies;
    CollectDependencies(tree->Root(), seen, dependencies);
    const int total = static_cast<int>(dependencies.size());
    for (int i = 0; i < total; ++i) {
      if (m_Callbacks.OpenUIFormDependencyAsset) {
        m_Callbacks.OpenUIFormDependencyAsset(request, dependencies[i], i + 1, total);
      }
      if (m_EventPool) {
        m_EventPool->Fire(m_EventSender,
                          OpenUIFormDependencyAssetEventArgs::Create(request, dependencies[i], i + 1, total));
      }
    }
  }
  // The asset is read in one step.
  if (m_Callbacks.OpenUIFormUpdate) m_Callbacks.OpenUIFormUpdate(request, 1.0F);
  if (m_EventPool) m_EventPool->Fire(m_EventSender, OpenUIFormUpdateEventArgs::Create(request, 1.0F));

  std::shared_ptr<engine::Object> object;
  try {
    object = helper->InstantiateUIForm(asset);
    // Thrown into the handler below, so a null instance and a throwing helper share one path: the
    // asset goes back and the failure is reported once.
    if (!object) throw FrameworkException("the form helper made no instance");
  } catch (const std::exception& e) {
    m_ResourceManager->UnloadAsset(asset);
    ReportFailure(request, "Failed to instantiate UI form '" + assetName + "': " + e.what());
    return;
  }
  // From here the pool entry owns the asset reference. A later failure gives it back through
  // OnRelease, so unloading it here as well would return it twice.
  InstanceObject* instance =
      m_InstancePool->Register(std::make_unique<InstanceObject>(assetName, asset, std::move(object), helper), true);
  InternalOpenUIForm(request, *group, *instance, true, duration);
}

void UIManager::OnLoadFailure(const std::string& assetName, LoadResourceStatus status, const std::string& message,
                              const LoadRequest& load) {
  // A load cancelled by CloseUIForm, CloseAllLoadingUIForms or Shutdown fails silently.
  if (m_UIFormsBeingLoaded.erase(load.request.SerialId) == 0) return;
  ReportFailure(load.request, "Failed to load UI form '" + assetName + "' (" + LoadResourceStatusName(status) +
                                  "): " + message);
}

// The common last step for reused and new instances; a reused one reports a duration of 0. Any
// std::exception from the helper or the form's hooks is turned into a failure report instead of
// reaching the caller.
void UIManager::InternalOpenUIForm(const UIFormRequest& request, UIGroup& group, InstanceObject& instance,
                                   bool isNewInstance, float duration) {
  UIForm* form = nullptr;
  bool added = false;
  try {
    form = RequireHelper().CreateUIForm(instance.Instance(), group, request.UserData);
    if (form == nullptr) throw FrameworkException("the form helper can not make a UI form of its instance");
    // OnInit comes before AddUIForm so the group receives a form that knows its serial id and
    // asset name. OnOpen comes before Refresh because the group treats a new form as paused and
    // covered until that refresh, so it is resumed and revealed once open.
    form->OnInit(request.SerialId, request.UIFormAssetName, &group, request.PauseCoveredUIForm, isNewInstance,
                 request.UserData);
    group.AddUIForm(*form);
    added = true;
    form->OnOpen(request.UserData);
    group.Refresh();
  } catch (const std::exception& e) {
    // A half-made form is not kept: the instance leaves the pool for good.
    if (added) group.RemoveUIForm(*form);
    m_InstancePool->Unspawn(&instance);
    m_InstancePool->ReleaseObject(&instance);
    ReportFailure(request, "Failed to open UI form '" + request.UIFormAssetName + "': " + e.what());
    return;
  }
  engine::LogInfo("UI form '{}' opened (serial id {}, group '{}').", request.UIFormAssetName, request.SerialId,
                  group.Name());
  // Notified outside the try block, so an exception thrown by a subscriber does not undo a form
  // that has opened.
  if (m_Callbacks.OpenUIFormSuccess) m_Callbacks.OpenUIFormSuccess(*form, duration, request.UserData);
  if (m_EventPool) m_EventPool->Fire(m_EventSender, OpenUIFormSuccessEventArgs::Create(*form, duration, request.UserData));
}

void UIManager::ReportFailure(const UIFormRequest& request, const std::string& message) {
  // Logged unless the owner handles failures itself: a subscriber to the
  // event may be missing, and a form that never opens must not be silent.
  if (m_Callbacks.OpenUIFormFailure) {
    m_Callbacks.OpenUIFormFailure(request, message);
  } else {
    engine::LogError("{}", message);
  }
  if (m_EventPool) m_EventPool->Fire(m_EventSender, OpenUIFormFailureEventArgs::Create(request, message));
}

void UIManager::CloseUIForm(int serialId, const std::any& userData) {
  // Dropping the id is the whole cancellation. The load itself runs on, and OnLoadSuccess unloads
  // the asset when it finds the id missing.
  if (m_UIFormsBeingLoaded.erase(serialId) != 0) return;
  UIForm* form = GetUIForm(serialId);
  if (form == nullptr) throw FrameworkException("Can not find UI form '" + std::to_string(serialId) + "'.");
  CloseUIForm(*form, userData);
}

void UIManager::CloseUIForm(UIForm& uiForm, const std::any& userData) {
  UIGroup* group = uiForm.GetUIGroup();
  // The form leaves the group before OnClose runs, so a hook that tries to close it again gets the
  // exception below rather than a second close.
  if (group == nullptr || !group->RemoveUIForm(uiForm)) {
    throw FrameworkException("UI form [" + std::to_string(uiForm.SerialId()) + "] '" + uiForm.UIFormAssetName() +
                             "' is not open.");
  }
  // Keeps the form object alive through its own hook and the notifications, and then in the
  // recycle queue.
  auto keep = std::static_pointer_cast<UIForm>(uiForm.shared_from_this());
  // Read before OnClose runs. The address serves as a key for FindByTarget in Update and is not
  // followed there.
  const void* instance = uiForm.GetSceneObject();
  uiForm.OnClose(m_IsShutdown, userData);
  group->Refresh();
  engine::LogInfo("UI form '{}' closed (serial id {}).", keep->UIFormAssetName(), keep->SerialId());
  m_RecycleQueue.push_back(Recycle{keep, instance});
  // A copy, so the name stays valid for the event even if the callback drops the groups.
  const std::string groupName = group->Name();
  if (m_Callbacks.CloseUIFormComplete) {
    m_Callbacks.CloseUIFormComplete(keep->SerialId(), keep->UIFormAssetName(), groupName, userData);
  }
  if (m_EventPool) {
    m_EventPool->Fire(m_EventSender, CloseUIFormCompleteEventArgs::Create(keep->SerialId(), keep->UIFormAssetName(),
                                                                          groupName, userData));
  }
}

void UIManager::CloseAllLoadedUIForms(const std::any& userData) {
  // Walks a separate list, because closing changes the groups' stacks and hooks may open or close
  // further forms.
  for (UIForm* form : GetAllLoadedUIForms()) {
    // A hook may have closed it already.
    if (HasUIForm(form->SerialId())) CloseUIForm(*form, userData);
  }
}

void UIManager::CloseAllLoadingUIForms() { m_UIFormsBeingLoaded.clear(); }

void UIManager::RefocusUIForm(UIForm& uiForm, const std::any& userData) {
  UIGroup* group = uiForm.GetUIGroup();
  if (group == nullptr || !group->HasUIForm(uiForm.SerialId())) {
    throw FrameworkException("UI form [" + std::to_string(uiForm.SerialId()) + "] '" + uiForm.UIFormAssetName() +
                             "' is not open.");
  }
  group->RefocusUIForm(uiForm);
  // Refreshed before OnRefocus, so the form has its new cover and pause state when the hook runs.
  group->Refresh();
  uiForm.OnRefocus(userData);
}

void UIManager::Update(float elapseSeconds, float realElapseSeconds) {
  // Recycled forms become reusable only now, so a form closed and reopened
  // in one frame gets a fresh instance.
  if (!m_RecycleQueue.empty()) {
    // Swapped out because OnRecycle may close other forms. Those go into the emptied queue and
    // wait for the next Update.
    std::vector<Recycle> recycle;
    recycle.swap(m_RecycleQueue);
    for (const auto& entry : recycle) {
      entry.form->OnRecycle();
      // The entry may have left the pool or been unspawned since the close, so it is looked up
      // again and returned only while still in use.
      if (InstanceObject* instance = m_InstancePool->FindByTarget(entry.instance); instance && instance->IsInUse()) {
        m_InstancePool->Unspawn(instance);
      }
    }
  }
  // By index: a form's update may add a group (appended, updated from the
  // next frame on) and a copy of the list would allocate every frame.
  const std::size_t groupCount = m_Groups.size();
  // The second bound covers a form that shuts the manager down during its update, which empties
  // the list.
  for (std::size_t i = 0; i < groupCount && i < m_Groups.size(); ++i) m_Groups[i]->Update(elapseSeconds, realElapseSeconds);
  // Runs last, so instances returned above already count as unused in this pass.
  m_InstancePool->Update(elapseSeconds, realElapseSeconds);
}

// The flag is set first so that OnClose sees it, and forms close while their groups still exist.
// Loading ids are cleared after that, which also forgets loads started by closing hooks. Forms and
// groups are let go before the pool releases the instances.
void UIManager::Shutdown() {
  m_IsShutdown = true;
  CloseAllLoadedUIForms();
  m_UIFormsBeingLoaded.clear();
  m_RecycleQueue.clear();
  m_Groups.clear();
  m_InstancePool->Shutdown();
}

}  // namespace framework
