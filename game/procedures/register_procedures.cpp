/*
 * Hands the procedure component one factory per start-up procedure, keyed by a name string.
 * RegisterProcedureTypes has to run before a procedure is created by one of these names.
 */
#include "game/procedures/register_procedures.h"

#include <memory>

#include "framework/components/procedure_component.h"
#include "game/procedures/procedure_check_version.h"
#include "game/procedures/procedure_launch.h"
#include "game/procedures/procedure_lua_framework.h"
#include "game/procedures/procedure_preload.h"
#include "game/procedures/procedure_splash.h"
#include "game/procedures/procedure_update_resource.h"

namespace Brackenly {
namespace {

// The factory captures nothing and builds a new instance on each call, owned by the caller.
// TProcedure must therefore be default constructible.
template <class TProcedure>
void Register(const char* name) {
  framework::ProcedureComponent::RegisterProcedureType(name, [] { return std::make_unique<TProcedure>(); });
}

}  // namespace

void RegisterProcedureTypes() {
  Register<ProcedureLaunch>("ProcedureLaunch");
  Register<ProcedureSplash>("ProcedureSplash");
  Register<ProcedureCheckVersion>("ProcedureCheckVersion");
  Register<ProcedureUpdateResource>("ProcedureUpdateResource");
  Register<ProcedurePreload>("ProcedurePreload");
  Register<ProcedureLua>("ProcedureLua");
}

}  // namespace Brackenly
