#include "framework/ui/ui_events.h"

#include "framework/event/event_id.h"
#include "framework/pool/reference_pool.h"
#include "framework/ui/ui_form.h"

namespace framework {

// Handlers tell the events apart by id alone; a clash must not compile.
static_assert(EventIdsAreDistinct({OpenUIFormSuccessEventArgs::EventId, OpenUIFormFailureEventArgs::EventId,
                                   OpenUIFormUpdateEventArgs::EventId, OpenUIFormDependencyAssetEventArgs::EventId,
                                   CloseUIFormCompleteEventArgs::EventId}));

void UIFormRequest::Reset() { *this = UIFormRequest(); }

void OpenUIFormSuccessEventArgs::Clear() {
  m_UIForm.reset();
  SerialId = 0;
  UIFormAssetName.clear();
  Duration = 0.0F;
  UserData.reset();
}

OpenUIFormSuccessEventArgs* OpenUIFormSuccessEventArgs::Create(UIForm& uiForm, float duration,
                                                               const std::any& userData) {
  auto* e = ReferencePool::Acquire<OpenUIFormSuccessEventArgs>();
  e->m_UIForm = engine::WeakFrom(&uiForm);
  e->SerialId = uiForm.SerialId();
  e->UIFormAssetName = uiForm.UIFormAssetName();
  e->Duration = duration;
  e->UserData = userData;
  return e;
}

UIForm* OpenUIFormSuccessEventArgs::GetUIForm() const {
  auto form = m_UIForm.lock();
  return form && form->IsAlive() ? form.get() : nullptr;
}

void OpenUIFormFailureEventArgs::Clear() {
  Request.Reset();
  ErrorMessage.clear();
}

OpenUIFormFailureEventArgs* OpenUIFormFailureEventArgs::Create(const UIFormRequest& request,
                                                               const std::string& errorMessage) {
  auto* e = ReferencePool::Acquire<OpenUIFormFailureEventArgs>();
  e->Request = request;
  e->ErrorMessage = errorMessage;
  return e;
}

void OpenUIFormUpdateEventArgs::Clear() {
  Request.Reset();
  Progress = 0.0F;
}

OpenUIFormUpdateEventArgs* OpenUIFormUpdateEventArgs::Create(const UIFormRequest& request, float progress) {
  auto* e = ReferencePool::Acquire<OpenUIFormUpdateEventArgs>();
  e->Request = request;
  e->Progress = progress;
  return e;
}

void OpenUIFormDependencyAssetEventArgs::Clear() {
  Request.Reset();
  DependencyAssetName.clear();
  LoadedCount = 0;
  TotalCount = 0;
}

OpenUIFormDependencyAssetEventArgs* OpenUIFormDependencyAssetEventArgs::Create(const UIFormRequest& request,
                                                                               const std::string& dependencyAssetName,
                                                                               int loadedCount, int totalCount) {
  auto* e = ReferencePool::Acquire<OpenUIFormDependencyAssetEventArgs>();
  e->Request = request;
  e->DependencyAssetName = dependencyAssetName;
  e->LoadedCount = loadedCount;
  e->TotalCount = totalCount;
  return e;
}

void CloseUIFormCompleteEventArgs::Clear() {
  SerialId = 0;
  UIFormAssetName.clear();
  UIGroupName.clear();
  UserData.reset();
}

CloseUIFormCompleteEventArgs* CloseUIFormCompleteEventArgs::Create(int serialId, const std::string& uiFormAssetName,
                                                                   const std::string& uiGroupName,
                                                                   const std::any& userData) {
  auto* e = ReferencePool::Acquire<CloseUIFormCompleteEventArgs>();
  e->SerialId = serialId;
  e->UIFormAssetName = uiFormAssetName;
  e->UIGroupName = uiGroupName;
  e->UserData = userData;
  return e;
}

}  // namespace framework
