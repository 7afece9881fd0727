/*
 * Builds and resets the event objects that report how the opening or closing of a UI form went.
 * Each Create packs its arguments into the matching Args struct and hands that to
 * AcquireEventArgs, which supplies the event. Clear puts the values back to their defaults so that
 * the object holds nothing from its last use. The success event alone refers to a live form, and
 * weakly.
 */
#include "framework/ui/ui_events.h"

#include "framework/event/event_id.h"
#include "framework/event/event_args_record.h"
#include "framework/pool/reference_pool.h"
#include "framework/ui/ui_form.h"

namespace framework {

// Handlers tell the events apart by id alone; a clash must not compile.
static_assert(EventIdsAreDistinct({OpenUIFormSuccessEventArgs::EventId, OpenUIFormFailureEventArgs::EventId,
                                   OpenUIFormUpdateEventArgs::EventId, OpenUIFormDependencyAssetEventArgs::EventId,
                                   CloseUIFormCompleteEventArgs::EventId}));

// Assigning a fresh value brings back the defaults declared with the fields and lets go of
// whatever UserData held. A field added later is covered too.
void UIFormRequest::Reset() { *this = UIFormRequest(); }

// The cast limits the assignment to the Args base, so the GameEventArgs part keeps its state.
// Dropping UserData and the weak form reference here keeps an idle event from holding on to them.
void OpenUIFormSuccessEventArgs::Clear() { static_cast<OpenUIFormSuccessArgs&>(*this) = {}; }

// The serial id and asset name are copied out of the form, so handlers can still read them when
// GetUIForm already gives null.
OpenUIFormSuccessEventArgs* OpenUIFormSuccessEventArgs::Create(UIForm& uiForm, float duration,
                                                               const std::any& userData) {
  return AcquireEventArgs<OpenUIFormSuccessEventArgs>(OpenUIFormSuccessArgs{
      uiForm.SerialId(), uiForm.UIFormAssetName(), duration, userData, engine::WeakFrom(&uiForm)});
}

// A form can be marked dead while something still shares ownership of it, hence the IsAlive test
// after the lock. The returned pointer owns nothing, as the locked reference ends with this call.
UIForm* OpenUIFormSuccessEventArgs::GetUIForm() const {
  auto form = UIFormRef.lock();
  return form && form->IsAlive() ? form.get() : nullptr;
}

void OpenUIFormFailureEventArgs::Clear() { static_cast<OpenUIFormFailureArgs&>(*this) = {}; }

OpenUIFormFailureEventArgs* OpenUIFormFailureEventArgs::Create(const UIFormRequest& request,
                                                               const std::string& errorMessage) {
  return AcquireEventArgs<OpenUIFormFailureEventArgs>(OpenUIFormFailureArgs{request, errorMessage});
}

void OpenUIFormUpdateEventArgs::Clear() { static_cast<OpenUIFormUpdateArgs&>(*this) = {}; }

// The progress is stored as passed, without clamping, so keeping it within 0 to 1 is up to the
// caller.
OpenUIFormUpdateEventArgs* OpenUIFormUpdateEventArgs::Create(const UIFormRequest& request, float progress) {
  return AcquireEventArgs<OpenUIFormUpdateEventArgs>(OpenUIFormUpdateArgs{request, progress});
}

void OpenUIFormDependencyAssetEventArgs::Clear() { static_cast<OpenUIFormDependencyAssetArgs&>(*this) = {}; }

OpenUIFormDependencyAssetEventArgs* OpenUIFormDependencyAssetEventArgs::Create(const UIFormRequest& request,
                                                                               const std::string& dependencyAssetName,
                                                                               int loadedCount, int totalCount) {
  // The values are matched to fields by position. Both counts are int, so swapping them would
  // still compile; 2 of 5 loaded must arrive as 2, then 5.
  return AcquireEventArgs<OpenUIFormDependencyAssetEventArgs>(OpenUIFormDependencyAssetArgs{
      request, dependencyAssetName, loadedCount, totalCount});
}

void CloseUIFormCompleteEventArgs::Clear() { static_cast<CloseUIFormCompleteArgs&>(*this) = {}; }

CloseUIFormCompleteEventArgs* CloseUIFormCompleteEventArgs::Create(int serialId, const std::string& uiFormAssetName,
                                                                   const std::string& uiGroupName,
                                                                   const std::any& userData) {
  return AcquireEventArgs<CloseUIFormCompleteEventArgs>(CloseUIFormCompleteArgs{
      serialId, uiFormAssetName, uiGroupName, userData});
}

}  // namespace framework
