// The web-request manager as a scene component: makes its agents when it
// wakes, from a registered agent-helper type, and fires its events to the
// event component.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/scene/component_types.h"
#include "framework/components/manager_component.h"
#include "framework/webrequest/web_request_manager.h"

namespace framework {

using WebRequestAgentHelperFactory = std::function<std::unique_ptr<WebRequestAgentHelper>()>;

class WebRequestComponent final : public UpdatedManagerComponent<WebRequestManager> {
 public:
  const char* TypeName() const override { return "WebRequestComponent"; }
  static engine::ComponentTypeInfo TypeInfo();

  // Makes agent helpers of type `typeName` for the field
  // "webRequestAgentHelperTypeName"; register before the boot scene loads.
  // "" (the default) is the framework's plain helper and can not be replaced.
  static void RegisterAgentHelperType(const std::string& typeName, WebRequestAgentHelperFactory factory);
  static void ResetAgentHelperTypesForTests();

  // Text a game agent helper may send as its authorization header. Kept in
  // memory only: never a template field, never logged.
  const std::string& Authorization() const { return m_Authorization; }
  void SetAuthorization(std::string authorization) { m_Authorization = std::move(authorization); }

 protected:
  void Awake() override;

 private:
  std::string m_AgentHelperTypeName;
  int m_AgentHelperCount = 1;
  float m_Timeout = 30.0F;
  std::string m_CaFile;  // "caFile": extra trusted roots for development servers
  std::string m_Authorization;
};

}  // namespace framework
