// The procedure manager as a scene component, configured with the type
// names of its procedures and of the entrance procedure. Procedure types are
// registered by name (the game registers its own) before the scene loads.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/component_types.h"
#include "framework/components/framework_component.h"
#include "framework/procedure/procedure_manager.h"

namespace framework {

class ProcedureComponent final : public FrameworkComponent, public ProcedureManager {
 public:
  using Factory = std::function<std::unique_ptr<ProcedureBase>()>;

  const char* TypeName() const override { return "ProcedureComponent"; }
  // Runs after the other managers, so a procedure sees this frame's events.
  int ExecutionOrder() const override { return -90; }
  static engine::ComponentTypeInfo TypeInfo();

  // Makes a procedure type known under `name` (process-wide).
  static void RegisterProcedureType(std::string name, Factory factory);
  static void ClearProcedureTypesForTests();

 protected:
  // Creates the configured procedures and enters the entrance one. A name
  // without a registered type, or an entrance outside the list, is a fatal
  // start-up error.
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  std::vector<std::string> m_AvailableProcedureTypeNames;
  std::string m_EntranceProcedureTypeName;
};

}  // namespace framework
