// Asks the version server which build and resource version are current:
// blocks behind the forced-update dialog, or points the resource updater at
// this resource version's folder and brings the version list up to date,
// then hands over to the resource update.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/event/event_pool.h"
#include "framework/resource/resource_updater.h"
#include "game/procedures/procedure_base.h"
#include "game/procedures/version_info.h"

namespace Brackenly {

class ProcedureCheckVersion final : public ProcedureBase {
 public:
  const char* ProcedureName() const override { return "ProcedureCheckVersion"; }
  bool UseNativeDialog() const override { return true; }

  // "{0}_{1}_{2}_{3}" of a three-part application version and the resource
  // version, else empty ("1.4.2", 37 -> "1_4_2_37").
  static std::string GetResourceVersionName(const std::string& applicationVersion, std::int32_t internalResourceVersion);
  // "Android" (this build serves no other phone platform).
  static std::string GetPlatformPath();

  // State, for tests.
  const std::optional<VersionInfo>& CurrentVersionInfo() const { return m_VersionInfo; }
  bool LatestVersionComplete() const { return m_LatestVersionComplete; }

 protected:
  void OnInit(ProcedureOwner& procedureOwner) override;
  void OnEnter(ProcedureOwner& procedureOwner) override;
  void OnUpdate(ProcedureOwner& procedureOwner, float elapseSeconds, float realElapseSeconds) override;
  void OnLeave(ProcedureOwner& procedureOwner, bool isShutdown) override;

 private:
  void RequestVersion();
  void UpdateVersion();
  void GotoUpdateApp();
  void OnWebRequestSuccess(const framework::GameEventArgs& e);
  void OnWebRequestFailure(const framework::GameEventArgs& e);
  // Tells the player the check can not go on and retries on confirm.
  void ShowRetryDialog(const char* titleKey, const char* messageKey, void (ProcedureCheckVersion::*retry)());
  void Unsubscribe();

  bool m_LatestVersionComplete = false;
  std::optional<VersionInfo> m_VersionInfo;
  framework::UpdateVersionListCallbacks m_UpdateVersionListCallbacks;
  std::vector<std::pair<int, framework::EventToken>> m_Subscriptions;
  bool m_Active = false;
};

}  // namespace Brackenly
