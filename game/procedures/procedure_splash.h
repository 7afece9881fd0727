// Chooses where the resources come from: loose files (editor resource mode)
// go straight to the preload; packaged resources once the resource manager
// has opened its packs; updatable ones through the version check and the
// resource update.
#pragma once

#include "game/procedures/procedure_base.h"

namespace Brackenly {

class ProcedureSplash final : public ProcedureBase {
 public:
  bool UseNativeDialog() const override { return true; }
  const char* ProcedureName() const override { return "ProcedureSplash"; }

 protected:
  void OnUpdate(ProcedureOwner& procedureOwner, float elapseSeconds, float realElapseSeconds) override;

 private:
  bool m_InitResourcesComplete = false;
};

}  // namespace Brackenly
