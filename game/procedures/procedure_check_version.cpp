/*
 * Runs the online version check as a chain of callbacks: OnEnter subscribes and sends the request,
 * OnWebRequestSuccess parses the reply, and UpdateVersion compares the local version list with it
 * or fetches a new one. The callbacks do not change the procedure themselves; the chain ends by
 * setting m_LatestVersionComplete, which OnUpdate polls. A failed request, an unreadable reply or
 * a failed list update opens a dialog whose confirm button starts the request or the list update
 * again. m_Active is true from OnEnter to OnLeave, so list results and retry presses that come
 * later do nothing.
 */
#include "game/procedures/procedure_check_version.h"

#include <any>
#include <exception>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "framework/core/app_environment.h"
#include "engine/platform/platform_services.h"
#include "framework/components/base_component.h"
#include "framework/components/event_component.h"
#include "framework/components/localization_component.h"
#include "framework/components/resource_component.h"
#include "framework/components/web_request_component.h"
#include "framework/core/text_format.h"
#include "framework/webrequest/web_request_events.h"
#include "game/entry/builtin_data_component.h"
#include "game/entry/game_entry.h"
#include "game/procedures/procedure_update_resource.h"
#include "game/ui/ui_extension.h"
#include "game/webrequest/custom_send_message_data.h"

namespace Brackenly {
namespace {

// Without a localization component the key itself is shown, so a dialog still carries some text.
std::string Text(const char* key) {
  framework::LocalizationComponent* localization = GameEntry::Localization();
  return localization ? localization->GetString(key) : std::string(key);
}

}  // namespace

std::string ProcedureCheckVersion::GetResourceVersionName(const std::string& applicationVersion,
                                                          std::int32_t internalResourceVersion) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = applicationVersion.find('.', start);
    // On the last part dot is npos, and substr cuts the oversized count at the end of the string.
    // An empty version therefore gives one empty part and is turned down by the count below.
    parts.push_back(applicationVersion.substr(start, dot - start));
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  // Just the number of parts is checked, not that they are digits: "1.4" gives an empty name,
  // while "1.4.b" passes.
  if (parts.size() != 3) return {};
  return parts[0] + "_" + parts[1] + "_" + parts[2] + "_" + std::to_string(internalResourceVersion);
}

std::string ProcedureCheckVersion::GetPlatformPath() { return "Android"; }

void ProcedureCheckVersion::OnInit(ProcedureOwner& procedureOwner) {
  ProcedureBase::OnInit(procedureOwner);
  // The callbacks are built once and serve each later entry, so they test m_Active at call time
  // rather than being replaced. Success sets a flag because ChangeState needs the procedure owner,
  // which OnUpdate has and this callback does not.
  m_UpdateVersionListCallbacks.UpdateVersionListSuccess = [this](const std::string&, const std::string&) {
    if (m_Active) m_LatestVersionComplete = true;
  };
  // Left open by the procedure's own rules; a refused or broken list would
  // otherwise keep the player waiting with nothing said.
  m_UpdateVersionListCallbacks.UpdateVersionListFailure = [this](const std::string& uri, const std::string& message) {
    if (!m_Active) return;
    engine::LogError("The version list of '{}' could not be updated: {}", uri, message);
    ShowRetryDialog("UpdateVersionListFailed.Title", "UpdateVersionListFailed.Message", &ProcedureCheckVersion::UpdateVersion);
  };
}

void ProcedureCheckVersion::OnEnter(ProcedureOwner& procedureOwner) {
  ProcedureBase::OnEnter(procedureOwner);
  // The results of an earlier entry are dropped before anything is requested; a flag left true
  // would make the next OnUpdate move on without a check.
  m_LatestVersionComplete = false;
  m_VersionInfo.reset();
  m_Active = true;
  // Clears tokens that are still held, so that entering again can not leave two handlers answering
  // one event.
  Unsubscribe();
  if (framework::EventComponent* events = GameEntry::Event()) {
    m_Subscriptions.emplace_back(framework::WebRequestSuccessEventArgs::EventId,
                                 events->Subscribe(framework::WebRequestSuccessEventArgs::EventId,
                                                   [this](const void*, const framework::GameEventArgs& e) {
                                                     OnWebRequestSuccess(e);
                                                   }));
    m_Subscriptions.emplace_back(framework::WebRequestFailureEventArgs::EventId,
                                 events->Subscribe(framework::WebRequestFailureEventArgs::EventId,
                                                   [this](const void*, const framework::GameEventArgs& e) {
                                                     OnWebRequestFailure(e);
                                                   }));
  }
  if (framework::ResourceComponent* resources = GameEntry::Resource()) {
    const BuildInfo* build = GameEntry::BuiltinData() ? GameEntry::BuiltinData()->BuildInfo() : nullptr;
    // The updater learns the build's versions here, ahead of the request, so they are in place
    // when UpdateVersion asks it to check the list.
    if (build) resources->Updater().SetBuild(build->GameVersion, build->InternalGameVersion);
  }
  RequestVersion();
}

// Also the retry action after a failed request or an unreadable reply, which is why it first
// closes the dialog that may have called it.
void ProcedureCheckVersion::RequestVersion() {
  UI::UIExtension::CloseNativeDialog();
  const BuildInfo* build = GameEntry::BuiltinData() ? GameEntry::BuiltinData()->BuildInfo() : nullptr;
  framework::WebRequestComponent* web = GameEntry::WebRequest();
  if (!build || !web) {
    // Nothing would ever change: stop with the reason instead of waiting.
    if (!framework::AppEnvironment::FatalError()) {
      framework::AppEnvironment::ReportFatal(fmt::format(
          "The version check of updatable resources can not be made: {}.",
          !build ? "the built-in data has no build information (m_BuildInfoTextAsset)"
                 : "the boot scene has no WebRequestComponent"));
    }
    return;
  }
  // The address is a template from the build information, filled with the internal game version as
  // its one argument.
  const std::string uri =
      framework::FormatText(build->CheckVersionUrl, {std::to_string(build->InternalGameVersion)});
  // The message data is attached as user data, which OnWebRequestSuccess reads back from the event
  // to recognize the reply.
  web->AddWebRequest(uri, std::nullopt, {}, 0, {},
                     CustomSendMessageData{WebRequestMessageType::FrameSystem, -9999, {}});
}

void ProcedureCheckVersion::OnWebRequestSuccess(const framework::GameEventArgs& e) {
  const auto& args = static_cast<const framework::WebRequestSuccessEventArgs&>(e);
  // The pointer form of any_cast gives null for user data of another type instead of throwing, so
  // requests made elsewhere with their own data are passed over.
  const auto* data = std::any_cast<CustomSendMessageData>(&args.UserData);
  if (!data || (data->webRequestMessageType != WebRequestMessageType::FrameSystem && data->handleMessageID != -9999)) {
    return;
  }
  try {
    // If parsing throws, the assignment does not happen and m_VersionInfo keeps what it held
    // before.
    m_VersionInfo = JsonHelper::ToObject<VersionInfo>(args.WebResponseBytes);
  } catch (const std::exception& error) {
    engine::LogError("The version check reply of '{}' is not a version record: {}", args.WebRequestUri, error.what());
    ShowRetryDialog("Dialog.NoNetworkTitle", "Dialog.NoNetworkContent", &ProcedureCheckVersion::RequestVersion);
    return;
  }
  const BuildInfo* build = GameEntry::BuiltinData()->BuildInfo();
  // Both conditions are needed: build 5 against server version 7 is stopped with the flag set, but
  // goes on to the resources without it. A build equal to or newer than the server's is not held
  // back either way.
  if (m_VersionInfo->ForceGameUpdate && build->InternalGameVersion < m_VersionInfo->InternalGameVersion) {
    UI::DialogParams dialog;
    dialog.Mode = 1;
    dialog.Title = Text("ForceUpdate.Title");
    dialog.Message = Text("ForceUpdate.Message");
    dialog.ConfirmText = Text("ForceUpdate.UpdateButton");
    dialog.OnClickConfirm = [this](const std::any&) { GotoUpdateApp(); };
    dialog.CancelText = Text("ForceUpdate.QuitButton");
    dialog.OnClickCancel = [](const std::any&) {
      if (framework::BaseComponent* base = GameEntry::Base()) base->Shutdown(framework::ShutdownType::Quit);
    };
    UI::UIExtension::OpenNativeDialog(dialog);
    // m_LatestVersionComplete stays false here, so OnUpdate keeps this procedure current behind
    // the dialog.
    return;
  }
  // Joins base, version name and platform with single slashes: "cdn/game", version 1.4.2 and
  // resource version 37 give "cdn/game/1_4_2_37/Android". The folder uses the local application
  // version but the server's resource version.
  std::string prefix = m_VersionInfo->GameUpdateUrl;
  for (const std::string& part :
       {GetResourceVersionName(build->GameVersion, m_VersionInfo->InternalResourceVersion), GetPlatformPath()}) {
    // A version name that came back empty is left out rather than producing a double slash, giving
    // "cdn/game/Android".
    if (part.empty()) continue;
    if (!prefix.empty() && prefix.back() != '/' && prefix.back() != '\\') prefix += '/';
    prefix += part;
  }
  // Backslashes are turned only after joining, so the separator test above has to accept both
  // kinds.
  for (char& c : prefix) {
    if (c == '\\') c = '/';
  }
  // Has to come before UpdateVersion, which may start the list download at once.
  if (framework::ResourceComponent* resources = GameEntry::Resource()) resources->Updater().SetUpdatePrefixUri(prefix);
  UpdateVersion();
}

// Works from the stored m_VersionInfo, so a retry after a failed list update does not ask the
// version server again.
void ProcedureCheckVersion::UpdateVersion() {
  UI::UIExtension::CloseNativeDialog();
  framework::ResourceComponent* resources = GameEntry::Resource();
  if (!resources || !m_VersionInfo) return;
  framework::ResourceUpdater& updater = resources->Updater();
  // A list that is already current needs no download, and the flag is set directly; otherwise the
  // success callback from OnInit sets it.
  if (updater.CheckVersionList(m_VersionInfo->InternalResourceVersion) == framework::CheckVersionListResult::Updated) {
    m_LatestVersionComplete = true;
    return;
  }
  // The lengths and hash codes come from the server's reply and describe the list to be fetched.
  updater.UpdateVersionList(m_VersionInfo->VersionListLength, m_VersionInfo->VersionListHashCode,
                            m_VersionInfo->VersionListZipLength, m_VersionInfo->VersionListZipHashCode,
                            m_UpdateVersionListCallbacks);
}

void ProcedureCheckVersion::GotoUpdateApp() {
  if (!m_VersionInfo) return;
  try {
    // A page that can not be opened is logged and goes no further; the procedure does not move on
    // in either case.
    engine::Platform().OpenURL(m_VersionInfo->AndroidAppUrl);
  } catch (const std::exception& error) {
    engine::LogError("The store page '{}' can not be opened: {}", m_VersionInfo->AndroidAppUrl, error.what());
  }
}

void ProcedureCheckVersion::OnWebRequestFailure(const framework::GameEventArgs& e) {
  const auto& args = static_cast<const framework::WebRequestFailureEventArgs&>(e);
  engine::LogWarning("The version check '{}' failed: {}", args.WebRequestUri, args.ErrorMessage);
  ShowRetryDialog("Dialog.NoNetworkTitle", "Dialog.NoNetworkContent", &ProcedureCheckVersion::RequestVersion);
}

// The retry step is passed as a member pointer, so one dialog serves both the request and the list
// update.
void ProcedureCheckVersion::ShowRetryDialog(const char* titleKey, const char* messageKey,
                                            void (ProcedureCheckVersion::*retry)()) {
  UI::DialogParams dialog;
  dialog.Mode = 2;
  dialog.Title = Text(titleKey);
  dialog.Message = Text(messageKey);
  dialog.ConfirmText = Text("Dialog.ConfirmButton");
  dialog.OnClickConfirm = [this, retry](const std::any&) {
    // The dialog may be confirmed after the procedure was left; the retry is then dropped.
    if (m_Active) (this->*retry)();
  };
  UI::UIExtension::OpenNativeDialog(dialog);
}

void ProcedureCheckVersion::OnUpdate(ProcedureOwner& procedureOwner, float elapseSeconds, float realElapseSeconds) {
  ProcedureBase::OnUpdate(procedureOwner, elapseSeconds, realElapseSeconds);
  if (m_LatestVersionComplete) ChangeState<ProcedureUpdateResource>(procedureOwner);
}

void ProcedureCheckVersion::OnLeave(ProcedureOwner& procedureOwner, bool isShutdown) {
  // Cleared first, so that nothing set off by the steps below can start a retry or complete the
  // check.
  m_Active = false;
  Unsubscribe();
  UI::UIExtension::CloseNativeDialog();
  ProcedureBase::OnLeave(procedureOwner, isShutdown);
}

// Each token is stored with its event id because the event component needs both to remove a
// handler. The list is emptied even when that component is gone, so a second call does nothing.
void ProcedureCheckVersion::Unsubscribe() {
  if (framework::EventComponent* events = GameEntry::Event()) {
    for (auto [id, token] : m_Subscriptions) events->Unsubscribe(id, token);
  }
  m_Subscriptions.clear();
}

}  // namespace Brackenly
