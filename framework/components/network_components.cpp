// Awake of the network, web-request and download components.
#include <map>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "framework/components/download_component.h"
#include "framework/components/event_component.h"
#include "framework/components/network_component.h"
#include "framework/components/web_request_component.h"
#include "framework/core/app_environment.h"
#include "framework/core/exception.h"
#include "framework/registry/component_registry.h"

namespace framework {

namespace {

// Returns null, after a warning that names the caller, when no event component is registered. The
// callers look the pool up once in Awake and pass on the raw pointer, so the event component has
// to be registered before they wake.
EventPool* FindEventPool(const char* who) {
  auto events = ComponentRegistry::Get<EventComponent>();
  if (!events) engine::LogWarning("The {} has no event component before it in the boot scene; its events are dropped.", who);
  return events.get();
}

// Built on first call, so helper types can be registered before any component exists.
std::map<std::string, WebRequestAgentHelperFactory>& AgentHelperTypes() {
  static std::map<std::string, WebRequestAgentHelperFactory> types;
  return types;
}

}  // namespace

// The pool is set before registration, so code that finds this component in the registry finds it
// already connected.
void NetworkComponent::Awake() {
  SetEventPool(FindEventPool("network component"));
  FrameworkComponent::Awake();
}

engine::ComponentTypeInfo WebRequestComponent::TypeInfo() {
  return engine::DescribeComponent<WebRequestComponent>(
      "WebRequestComponent", {
                                 engine::Field("webRequestAgentHelperTypeName", &WebRequestComponent::m_AgentHelperTypeName),
                                 engine::Field("webRequestAgentHelperCount", &WebRequestComponent::m_AgentHelperCount),
                                 engine::Field("timeout", &WebRequestComponent::m_Timeout),
                                 engine::Field("caFile", &WebRequestComponent::m_CaFile),
                             });
}

// An empty name is refused because Awake reads an empty configured name as a request for the
// default helper, so such an entry could never be chosen. An empty factory is refused here rather
// than failing later when Awake calls it. A repeated name replaces the earlier factory.
void WebRequestComponent::RegisterAgentHelperType(const std::string& typeName, WebRequestAgentHelperFactory factory) {
  if (typeName.empty() || !factory) {
    throw FrameworkException("Invalid web-request agent helper type '" + typeName + "'; expected a name and a factory.");
  }
  AgentHelperTypes()[typeName] = std::move(factory);
}

// The default helper is not in this map, so components without a configured type name still work
// after a reset.
void WebRequestComponent::ResetAgentHelperTypesForTests() { AgentHelperTypes().clear(); }

// Checks the helper type, count and timeout before adding any helper. Each failed check reports a
// fatal error and returns, which leaves the component without helpers and out of the registry.
void WebRequestComponent::Awake() {
  SetEventPool(FindEventPool("web-request component"));
  // Stays in use when no type name is configured; otherwise the registered factory replaces it
  // below.
  WebRequestAgentHelperFactory factory = [] { return std::make_unique<WebRequestAgentHelper>(); };
  if (!m_AgentHelperTypeName.empty()) {
    auto it = AgentHelperTypes().find(m_AgentHelperTypeName);
    if (it == AgentHelperTypes().end()) {
      AppEnvironment::ReportFatal(
          fmt::format("Web-request agent helper type '{}' is not registered.", m_AgentHelperTypeName));
      return;
    }
    factory = it->second;
  }
  if (m_AgentHelperCount < 1) {
    AppEnvironment::ReportFatal(fmt::format("Invalid web-request agent helper count {}; expected 1 or more.",
                                            m_AgentHelperCount));
    return;
  }
  // SetTimeout signals a value it rejects by throwing; catching it here turns a bad setting into a
  // reported start-up error instead of an exception leaving Awake.
  try {
    SetTimeout(m_Timeout);
  } catch (const FrameworkException& error) {
    AppEnvironment::ReportFatal(error.what());
    return;
  }
  SetCaFile(m_CaFile);
  // The factory is called once per helper, so a count of 3 makes three separate calls and adds
  // three helpers.
  for (int i = 0; i < m_AgentHelperCount; ++i) AddWebRequestAgentHelper(factory());
  FrameworkComponent::Awake();
}

engine::ComponentTypeInfo DownloadComponent::TypeInfo() {
  return engine::DescribeComponent<DownloadComponent>(
      "DownloadComponent", {
                               engine::Field("downloadAgentHelperCount", &DownloadComponent::m_AgentHelperCount),
                               engine::Field("timeout", &DownloadComponent::m_Timeout),
                               engine::Field("caFile", &DownloadComponent::m_CaFile),
                           });
}

// Follows the same pattern as the web-request component, but has no helper type to choose: the
// manager is given only the number of agents. A count below 1 or a rejected timeout returns before
// any agent is added and before registration.
void DownloadComponent::Awake() {
  SetEventPool(FindEventPool("download component"));
  if (m_AgentHelperCount < 1) {
    AppEnvironment::ReportFatal(
        fmt::format("Invalid download agent helper count {}; expected 1 or more.", m_AgentHelperCount));
    return;
  }
  try {
    SetTimeout(m_Timeout);
  } catch (const FrameworkException& error) {
    AppEnvironment::ReportFatal(error.what());
    return;
  }
  SetCaFile(m_CaFile);
  AddDownloadAgents(m_AgentHelperCount);
  FrameworkComponent::Awake();
}

}  // namespace framework
