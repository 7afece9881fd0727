/*
 * Creates the configured procedures from factories registered by name, hands them to the procedure
 * manager and starts the entrance procedure. Factories are kept in a process-wide map, so
 * RegisterProcedureType must have run for each configured name before Start. Later updates reach
 * the manager only while a procedure is current.
 */
#include "framework/components/procedure_component.h"

#include <map>
#include <typeinfo>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/scene/world.h"
#include "framework/core/app_environment.h"

namespace framework {
namespace {

std::map<std::string, ProcedureComponent::Factory, std::less<>>& ProcedureTypes() {
  static std::map<std::string, ProcedureComponent::Factory, std::less<>> types;
  return types;
}

}  // namespace

engine::ComponentTypeInfo ProcedureComponent::TypeInfo() {
  return engine::DescribeComponent<ProcedureComponent>(
      "ProcedureComponent",
      {
          engine::Field("availableProcedureTypeNames", &ProcedureComponent::m_AvailableProcedureTypeNames),
          engine::Field("entranceProcedureTypeName", &ProcedureComponent::m_EntranceProcedureTypeName),
      });
}

// The last registration of a name wins, but procedures already created by Start are not affected.
void ProcedureComponent::RegisterProcedureType(std::string name, Factory factory) {
  ProcedureTypes()[std::move(name)] = std::move(factory);
}

void ProcedureComponent::ClearProcedureTypesForTests() { ProcedureTypes().clear(); }

void ProcedureComponent::Start() {
  if (m_AvailableProcedureTypeNames.empty()) {
    engine::LogInfo("The procedure component has no procedures configured; nothing is started.");
    return;
  }
  // Held locally until every name is resolved, so an early return destroys those already built and
  // leaves the manager uninitialised.
  std::vector<std::unique_ptr<ProcedureBase>> procedures;
  const std::type_info* entrance = nullptr;
  for (const auto& name : m_AvailableProcedureTypeNames) {
    auto it = ProcedureTypes().find(name);
    if (it == ProcedureTypes().end()) {
      AppEnvironment::ReportFatal(fmt::format("Unknown procedure type '{}' in the procedure component.", name));
      return;
    }
    procedures.push_back(it->second());
    // typeid on the object gives its concrete class. The type_info lasts until the program ends,
    // so the pointer stays usable after the procedures are moved away. With procedures A and B and
    // entrance B, it refers to the class of the second object.
    if (name == m_EntranceProcedureTypeName) entrance = &typeid(*procedures.back());
  }
  // The entrance must also appear in the available list; being registered is not enough.
  if (!entrance) {
    AppEnvironment::ReportFatal(fmt::format("Entrance procedure '{}' is not one of the available procedures.",
                                            m_EntranceProcedureTypeName));
    return;
  }
  // The manager has to own the procedures before one can be started by its type.
  Initialize(std::move(procedures));
  StartProcedure(*entrance);
}

void ProcedureComponent::Update() {
  // Without a current procedure, as when Start returned early, there is nothing to update.
  if (!CurrentProcedure()) return;
  const auto& time = GetWorld().GetTime();
  ProcedureManager::Update(static_cast<float>(time.DeltaTime()), static_cast<float>(time.UnscaledDeltaTime()));
}

void ProcedureComponent::OnDestroy() {
  // The manager shuts down first, while the component is still in the registry.
  ProcedureManager::Shutdown();
  FrameworkComponent::OnDestroy();
}

}  // namespace framework
