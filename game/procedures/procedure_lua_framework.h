// The last procedure: hands the game to the scripts and stays current until
// the application ends.
#pragma once

#include "framework/procedure/procedure_base.h"
#include "game/procedures/procedure_base.h"

namespace Brackenly {

class ProcedureLua final : public framework::ProcedureBase {
 protected:
  // Starts the Lua framework on the host the preload made sure of.
  void OnEnter(ProcedureOwner& procedureOwner) override;
  void OnDestroy(ProcedureOwner& procedureOwner) override;
};

}  // namespace Brackenly
