/*
 * Runs a resource update as a chain of callbacks: a check yields the count and compressed total,
 * one or more download requests follow, and a flag then lets OnUpdate move on to ProcedurePreload.
 * Meanwhile four update events keep one byte count per resource in m_UpdateLengthData, from which
 * RefreshProgress rebuilds the status line and feeds the view. A failed request leads through a
 * dialog back to the check. Callbacks given to the updater act only while the procedure exists and
 * is active, so OnEnter must set m_Active before it starts the check.
 */
#include "game/procedures/procedure_update_resource.h"

#include <any>
#include <array>
#include <exception>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/platform/platform_services.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/template/template_asset.h"
#include "framework/components/download_component.h"
#include "framework/components/event_component.h"
#include "framework/components/localization_component.h"
#include "framework/components/resource_component.h"
#include "framework/resource/resource_update_events.h"
#include "game/entry/builtin_data_component.h"
#include "game/entry/game_entry.h"
#include "game/procedures/procedure_preload.h"
#include "game/ui/ui_extension.h"
#include "game/ui/update_resource_form.h"

namespace Brackenly {
namespace {

// Without a localization component the key itself is shown, so a dialog never ends up blank for
// that reason.
std::string Text(const char* key) {
  framework::LocalizationComponent* localization = GameEntry::Localization();
  return localization ? localization->GetString(key) : std::string(key);
}

}  // namespace

// Each limit belongs to the larger unit: 1023 gives "1023 Bytes", 1024 gives "1.00 KB" and 1536
// gives "1.50 KB". Only the byte form prints the exact integer; the others go through float.
std::string ProcedureUpdateResource::GetLengthString(std::int64_t length) {
  const float value = static_cast<float>(length);
  if (length < 1024) return fmt::format("{} Bytes", length);
  if (length < 1024 * 1024) return fmt::format("{:.2f} KB", value / 1024.0F);
  if (length < 1024 * 1024 * 1024) return fmt::format("{:.2f} MB", value / 1024.0F / 1024.0F);
  return fmt::format("{:.2f} GB", value / 1024.0F / 1024.0F / 1024.0F);
}

// Null once the view is gone or no longer alive. The returned pointer does not own the form, so
// fetch it again for each use instead of storing it.
UI::UpdateResourceForm* ProcedureUpdateResource::Form() const {
  auto form = m_UpdateResourceForm.lock();
  return form && form->IsAlive() ? form.get() : nullptr;
}

void ProcedureUpdateResource::OnEnter(ProcedureOwner& procedureOwner) {
  ProcedureBase::OnEnter(procedureOwner);
  m_UpdateAllComplete = false;
  m_UpdateCount = 0;
  m_UpdateTotalZipLength = 0;
  m_UpdateSuccessCount = 0;
  m_UpdateLengthData.clear();
  m_UpdateResourceForm.reset();
  m_UpdateResourceFormObject.reset();
  m_LastStatus.clear();
  // Set before CheckResources below, because its completion callback does nothing while this is
  // false.
  m_Active = true;
  // Drops any tokens left from an earlier visit, so that no event is handled twice and counted
  // twice in the progress.
  Unsubscribe();
  if (framework::EventComponent* events = GameEntry::Event()) {
    using Handler = void (ProcedureUpdateResource::*)(const framework::GameEventArgs&);
    const std::array<std::pair<int, Handler>, 4> handlers = {
        std::pair{framework::ResourceUpdateStartEventArgs::EventId, &ProcedureUpdateResource::OnStart},
        std::pair{framework::ResourceUpdateChangedEventArgs::EventId, &ProcedureUpdateResource::OnChanged},
        std::pair{framework::ResourceUpdateSuccessEventArgs::EventId, &ProcedureUpdateResource::OnSuccess},
        std::pair{framework::ResourceUpdateFailureEventArgs::EventId, &ProcedureUpdateResource::OnFailure}};
    for (auto [id, handler] : handlers) {
      // The token is kept with its event id because Unsubscribe needs both. The handler captures
      // this directly, which is why OnLeave has to remove it.
      m_Subscriptions.emplace_back(
          id, events->Subscribe(id, [this, handler](const void*, const framework::GameEventArgs& e) { (this->*handler)(e); }));
    }
  }
  CheckResources();
}

void ProcedureUpdateResource::CheckResources() {
  framework::ResourceComponent* resources = GameEntry::Resource();
  if (!resources) return;
  // The weak pointer expires with the procedure. It is tested before m_Active, since reading that
  // member through a destroyed object would be invalid; m_Active then covers a procedure that
  // still exists but has been left.
  std::weak_ptr<int> life = m_Life;
  resources->Updater().CheckResources(
      [this, life](int, int, int updateCount, std::int64_t, std::int64_t updateTotalZipLength) {
        if (!life.expired() && m_Active) OnCheckResourcesComplete(updateCount, updateTotalZipLength);
      });
}

void ProcedureUpdateResource::OnCheckResourcesComplete(int updateCount, std::int64_t updateTotalZipLength) {
  m_UpdateCount = updateCount;
  m_UpdateTotalZipLength = updateTotalZipLength;
  // Nothing to download: the flag is enough, and OnUpdate makes the transition on its next run.
  if (updateCount <= 0) {
    m_UpdateAllComplete = true;
    return;
  }
  // On this value the download waits for the player: the method returns with the dialog open, and
  // only the confirm handler calls StartUpdateResources. Other values start at once.
  if (engine::Platform().InternetReachability() == 1) {
    UI::DialogParams dialog;
    dialog.Mode = 1;
    dialog.Message = Text("UpdateResourceViaCarrierDataNetwork.Message");
    dialog.ConfirmText = Text("UpdateResourceViaCarrierDataNetwork.UpdateButton");
    dialog.OnClickConfirm = [this](const std::any&) {
      if (!m_Active) return;
      UI::UIExtension::CloseNativeDialog();
      StartUpdateResources();
    };
    UI::UIExtension::OpenNativeDialog(dialog);
    return;
  }
  StartUpdateResources();
}

void ProcedureUpdateResource::StartUpdateResources() {
  framework::ResourceComponent* resources = GameEntry::Resource();
  if (!resources) return;
  // A retry comes through here again, so a view that is still alive is reused instead of adding a
  // second one. A missing template or component is logged and the download goes ahead without a
  // view.
  if (!Form()) {
    BuiltinDataComponent* builtin = GameEntry::BuiltinData();
    const auto* formTemplate = builtin ? builtin->UpdateResourceFormTemplate().get() : nullptr;
    if (formTemplate) {
      engine::SceneObject* instance = engine::Instantiate(*formTemplate, builtin->GetWorld());
      m_UpdateResourceFormObject = engine::WeakFrom(instance);
      if (auto* form = instance->GetComponentInChildren<UI::UpdateResourceForm>(true)) {
        m_UpdateResourceForm = engine::WeakFrom(form);
      } else {
        engine::LogError("The progress template '{}' has no UpdateResourceForm component.", formTemplate->GetName());
      }
    } else {
      engine::LogError("The built-in data has no update resource form template; the update runs without a view.");
    }
  }
  std::weak_ptr<int> life = m_Life;
  resources->Updater().UpdateResources(std::string(), [this, life](const std::string& group, bool result) {
    if (!life.expired() && m_Active) OnUpdateResourcesComplete(group, result);
  });
}

// Also the completion handler of the request it makes itself, so it repeats until a request fails
// or nothing is missing. If the first request succeeds with three resources still missing, a
// second is made; when that succeeds and the missing list is empty, the update is complete.
void ProcedureUpdateResource::OnUpdateResourcesComplete(const std::string& groupName, bool result) {
  if (!result) {
    // The update failed for good: say so and let the player try again
    // (the resources in use stay as they were).
    UI::DialogParams dialog;
    dialog.Mode = 2;
    dialog.Title = Text("UpdateResourceFailed.Title");
    dialog.Message = Text("UpdateResourceFailed.Message");
    dialog.ConfirmText = Text("Dialog.ConfirmButton");
    dialog.OnClickConfirm = [this](const std::any&) {
      if (!m_Active) return;
      UI::UIExtension::CloseNativeDialog();
      // The byte counts and successes of the failed attempt must go before the new check sets a
      // new count and total, or old bytes would be measured against the new total.
      m_UpdateLengthData.clear();
      m_UpdateSuccessCount = 0;
      CheckResources();
    };
    UI::UIExtension::OpenNativeDialog(dialog);
    return;
  }
  framework::ResourceComponent* resources = GameEntry::Resource();
  // The resources without a group come first; then every other group.
  if (resources && !resources->Updater().MissingResources().empty()) {
    std::weak_ptr<int> life = m_Life;
    resources->Updater().UpdateResources(std::nullopt, [this, life](const std::string& group, bool ok) {
      if (!life.expired() && m_Active) OnUpdateResourcesComplete(group, ok);
    });
    return;
  }
  (void)groupName;
  m_UpdateAllComplete = true;
}

// Linear search by name. The pointer is valid only until m_UpdateLengthData next grows, shrinks or
// is cleared.
ProcedureUpdateResource::UpdateLengthData* ProcedureUpdateResource::Find(const std::string& name) {
  for (auto& data : m_UpdateLengthData) {
    if (data.Name() == name) return &data;
  }
  return nullptr;
}

void ProcedureUpdateResource::OnStart(const framework::GameEventArgs& e) {
  const auto& args = static_cast<const framework::ResourceUpdateStartEventArgs&>(e);
  // A resource that starts again keeps its entry and returns to 0 bytes, so its earlier bytes are
  // not counted twice.
  if (UpdateLengthData* data = Find(args.Name)) {
    data->Length = 0;
    RefreshProgress();
    return;
  }
  // A new entry adds 0 bytes to the sum, so the progress needs no refresh here.
  m_UpdateLengthData.emplace_back(args.Name);
}

void ProcedureUpdateResource::OnChanged(const framework::GameEventArgs& e) {
  const auto& args = static_cast<const framework::ResourceUpdateChangedEventArgs&>(e);
  if (UpdateLengthData* data = Find(args.Name)) {
    data->Length = static_cast<std::int32_t>(args.CurrentLength);
    RefreshProgress();
  }
}

void ProcedureUpdateResource::OnSuccess(const framework::GameEventArgs& e) {
  const auto& args = static_cast<const framework::ResourceUpdateSuccessEventArgs&>(e);
  if (UpdateLengthData* data = Find(args.Name)) {
    // Set to the full compressed size whatever the last change event reported, because the total
    // it is compared with is a compressed length too.
    data->Length = static_cast<std::int32_t>(args.ZipLength);
    ++m_UpdateSuccessCount;
    // Must precede the log line, which prints the status this call rebuilds.
    RefreshProgress();
    engine::LogInfo("Resource '{}' is updated: {}", args.Name, m_LastStatus);
  }
}

void ProcedureUpdateResource::OnFailure(const framework::GameEventArgs& e) {
  const auto& args = static_cast<const framework::ResourceUpdateFailureEventArgs&>(e);
  // While retries remain, the entry is removed and its partial bytes leave the progress; the next
  // start event adds it again from 0.
  if (args.RetryCount >= args.TotalRetryCount) return;
  for (auto it = m_UpdateLengthData.begin(); it != m_UpdateLengthData.end(); ++it) {
    if (it->Name() == args.Name) {
      m_UpdateLengthData.erase(it);
      break;
    }
  }
  RefreshProgress();
}

// Sums the entries afresh each time, so a restart or removal can move the progress backwards. With
// entries of 300 and 200 bytes and a total of 1000, progress is 0.5; a total of 0 gives 0 instead
// of a division by zero.
void ProcedureUpdateResource::RefreshProgress() {
  std::int64_t current = 0;
  for (const auto& data : m_UpdateLengthData) current += data.Length;
  const float progress =
      m_UpdateTotalZipLength > 0 ? static_cast<float>(current) / static_cast<float>(m_UpdateTotalZipLength) : 0.0F;
  framework::DownloadComponent* downloads = GameEntry::Download();
  const float speed = downloads ? downloads->CurrentSpeed() : 0.0F;
  framework::LocalizationComponent* localization = GameEntry::Localization();
  // The order matters to the localized text, which receives these as its arguments: successes,
  // count, current length, total length, progress and speed.
  const std::array<std::string, 6> args = {std::to_string(m_UpdateSuccessCount), std::to_string(m_UpdateCount),
                                           GetLengthString(current), GetLengthString(m_UpdateTotalZipLength),
                                           fmt::format("{}", progress),
                                           GetLengthString(static_cast<std::int32_t>(speed))};
  // With no localization only the counts are shown, such as "1/4".
  m_LastStatus = localization ? localization->GetString("UpdateResource.Tips", args) : args[0] + "/" + args[1];
  if (UI::UpdateResourceForm* form = Form()) form->SetProgress(progress, m_LastStatus);
}

void ProcedureUpdateResource::OnUpdate(ProcedureOwner& procedureOwner, float elapseSeconds, float realElapseSeconds) {
  ProcedureBase::OnUpdate(procedureOwner, elapseSeconds, realElapseSeconds);
  if (m_UpdateAllComplete) ChangeState<ProcedurePreload>(procedureOwner);
}

void ProcedureUpdateResource::OnLeave(ProcedureOwner& procedureOwner, bool isShutdown) {
  // Cleared first, so that a completion or dialog confirmation arriving from here on does nothing.
  m_Active = false;
  if (auto object = m_UpdateResourceFormObject.lock(); object && object->IsAlive()) {
    object->GetWorld().Destroy(object.get());
  }
  m_UpdateResourceFormObject.reset();
  m_UpdateResourceForm.reset();
  Unsubscribe();
  UI::UIExtension::CloseNativeDialog();
  ProcedureBase::OnLeave(procedureOwner, isShutdown);
}

// The list is emptied even when the event component is gone, since its tokens are of no use then.
void ProcedureUpdateResource::Unsubscribe() {
  if (framework::EventComponent* events = GameEntry::Event()) {
    for (auto [id, token] : m_Subscriptions) events->Unsubscribe(id, token);
  }
  m_Subscriptions.clear();
}

}  // namespace Brackenly
